#include "platform/StopSignals.h"

#include <signal.h>

namespace {
volatile sig_atomic_t g_received = 0;
struct sigaction g_oldInterrupt, g_oldTerminate, g_oldPipe;

void NoteStop(int signal) {
    g_received = signal;
}
}  // namespace

StopSignals::StopSignals() {
    g_received = 0;
    struct sigaction stop = {};
    stop.sa_handler = NoteStop;
    sigemptyset(&stop.sa_mask);
    // A frame being written is finished, not cut short; a second Ctrl+C ends the program at once.
    stop.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &stop, &g_oldInterrupt);
    sigaction(SIGTERM, &stop, &g_oldTerminate);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_oldPipe);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &g_oldInterrupt, nullptr);
    sigaction(SIGTERM, &g_oldTerminate, nullptr);
    sigaction(SIGPIPE, &g_oldPipe, nullptr);
}

int StopSignals::Received() {
    return g_received;
}
