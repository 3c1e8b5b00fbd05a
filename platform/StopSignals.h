#pragma once

// While one of these lives, SIGINT (Ctrl+C) and SIGTERM only note that a stop was asked for,
// so a long run can end in order, and writing to a pipe whose reader has gone fails with an
// error instead of ending the program (SIGPIPE is ignored). Each signal also makes the wake
// descriptor readable, so a wait in poll ends at once. The handlers that were there before come
// back when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked for a stop, 0 while none has.
    static int Received();
    // How many stop signals came: a second one means now, without waiting for anything.
    static int Count();
    // Readable once a stop signal came; -1 while no StopSignals lives.
    static int WakeDescriptor();
};
