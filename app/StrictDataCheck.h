#pragma once

struct ReplayOptions;

// With --strict, reads the whole data file before anything is shown: a problem in it is told on
// stderr in one line and the run ends with status 1. Returns the status to end with, or 0 to go
// on (no --strict, no problem, or a file that cannot be opened, which the window tells itself).
int CheckDataBeforeStart(const ReplayOptions& options);
