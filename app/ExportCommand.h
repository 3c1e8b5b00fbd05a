#pragma once

struct CommandLineInfo;
struct ExportJob;

// The export the command line asks for, in the export's own terms.
ExportJob ExportJobFromCommandLine(const CommandLineInfo& info);

// Runs it without a window, a display or an application object, tells the outcome on stderr in
// one line and returns the exit status: 0 done, 1 failed, 2 a contradictory request, 128 + the
// signal that stopped it.
int RunExportCommand(const CommandLineInfo& info);
