/*
 * Turns SIGINT and SIGTERM into process-wide state that the static accessors read: the first
 * signal, a count, and a byte in a non-blocking pipe for poll. The state and the saved handlers
 * exist once, so only one object may live at a time.
 */
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {
volatile sig_atomic_t g_received = 0;
volatile sig_atomic_t g_count = 0;
int g_wake[2] = {-1, -1};
struct sigaction g_oldInterrupt, g_oldTerminate, g_oldPipe;

void NoteStop(int signal) {
    // write may change errno, and the code this handler interrupts may be about to read it.
    const int saved = errno;
    if (g_received == 0) g_received = signal;
    g_count = g_count + 1;
    if (g_wake[1] >= 0) {
        const char byte = 1;
        // A full pipe drops the byte, which loses nothing: the read end is readable already.
        [[maybe_unused]] const ssize_t n = write(g_wake[1], &byte, 1);
    }
    errno = saved;
}
}  // namespace

StopSignals::StopSignals() {
    g_received = 0;
    g_count = 0;
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction stop = {};
    stop.sa_handler = NoteStop;
    sigemptyset(&stop.sa_mask);
    // Waits are made in poll on the wake descriptor, so they need not be restarted by hand.
    stop.sa_flags = SA_RESTART;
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
    for (int& fd : g_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int StopSignals::Received() {
    return g_received;
}

int StopSignals::Count() {
    return g_count;
}

int StopSignals::WakeDescriptor() {
    return g_wake[0];
}
