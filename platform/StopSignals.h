#pragma once

// While one of these lives, the first Ctrl+C (SIGINT) or SIGTERM only notes that a stop was
// asked for, so a long run can end after the piece of work it is doing (a second one ends the
// program as usual), and writing to a pipe whose reader has
// gone fails with an error instead of ending the program (SIGPIPE is ignored). The handlers
// that were there before come back when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked for a stop, 0 while none has.
    static int Received();
};
