#pragma once

struct CommandLineInfo;
struct ContactTolerance;

// The contact tolerance the command line asks for (the default share of the side otherwise).
ContactTolerance ToleranceFromCommandLine(const CommandLineInfo& info);

// Reports every recording the command line names (the data file, then each --compare) without
// a window or a display, writes the report and returns the exit status: 0 done, 1 a recording
// could not be read or the report not written (one line on stderr, nothing half-written), or
// data problems under --strict.
int RunReportCommand(const CommandLineInfo& info);
