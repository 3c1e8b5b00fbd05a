/*
 * Runs a child program with its input and its merged output and error streams on pipes, and ends
 * it when it stays silent too long or a stop is asked for. Start makes the pipes and the process,
 * Write feeds it, and Finish closes the input and waits; Kill ends it without waiting for it to
 * finish by itself. Each wait also collects the child's output, because a child blocked on a full
 * output pipe would stop reading or never exit. The process number is the shared state: it is
 * positive from Start until Reap, and the ending calls do nothing without it.
 */
#include "platform/PipedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/StopSignals.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

int MillisecondsSince(Clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Empties the wake descriptor, or the next poll would return at once for a signal already noticed.
void DrainWake() {
    const int fd = StopSignals::WakeDescriptor();
    char bytes[64];
    if (fd >= 0)
        while (read(fd, bytes, sizeof bytes) > 0) {
        }
}

// Follows the shell's convention: exit code 3 gives 3, death by signal 9 gives 128 + 9 = 137.
int StatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
}  // namespace

// May block, since a child still running is given the usual time to finish. The cancel pipe is
// closed only here because later starts use it again.
PipedProcess::~PipedProcess() {
    if (m_pid > 0) Finish();
    if (m_output >= 0) close(m_output);
    for (const int fd : m_cancelWake)
        if (fd >= 0) close(fd);
}

// The flag is set before the byte is written, so a Write woken from its poll finds it. The result
// of the write can be ignored: a full pipe already wakes the poll.
void PipedProcess::Cancel() {
    m_cancelled = true;
    if (m_cancelWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(m_cancelWake[1], &byte, 1);
    }
}

bool PipedProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         std::string* why, const std::vector<int>& passed) {
    int input[2], output[2];
    // Close-on-exec keeps the parent's ends out of the child. If the child held the writing end of
    // its own input, it would never see that input end.
    if (pipe2(input, O_CLOEXEC) != 0) {
        *why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        *why = std::string("no pipe: ") + std::strerror(errno);
        close(input[0]);
        close(input[1]);
        return false;
    }
    // Out of the way of the numbers they are given in the child.
    std::vector<int> moved;
    // Passed descriptors become 3, 4 and so on in the child. With two of them the copies are
    // numbered 5 or higher, so placing the first on 3 cannot overwrite the source of the second.
    for (const int fd : passed) moved.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 3 + passed.size()));

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The standard streams come first because a pipe end may itself be numbered 3 or higher and be
    // replaced by the passed descriptors that follow.
    posix_spawn_file_actions_adddup2(&files, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, output[1], STDERR_FILENO);
    for (std::size_t i = 0; i < moved.size(); ++i)
        posix_spawn_file_actions_adddup2(&files, moved[i], static_cast<int>(3 + i));
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    // Ignored and blocked signals are inherited through exec. Resetting them makes sure the child
    // reacts to SIGTERM by default, whatever this process has set.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The child leads a new group whose number is its own process number, so a signal sent to
    // -m_pid also reaches the processes it starts in that group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int failed =
        posix_spawnp(&m_pid, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: while this process held the writing end of the output,
    // reading would never come to an end.
    close(input[0]);
    close(output[1]);
    for (const int fd : moved)
        if (fd >= 0) close(fd);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (failed != 0) {
        m_pid = -1;
        close(input[1]);
        close(output[0]);
        *why = failed == ENOENT
                   ? "the program " + program + " was not found on PATH"
                   : "the program " + program + " could not be started: " + std::strerror(failed);
        return false;
    }
    m_input = input[1];
    m_output = output[0];
    // The two ends of a pipe have separate status flags, so the child's ends still block as
    // ordinary programs expect.
    fcntl(m_input, F_SETFL, O_NONBLOCK);
    fcntl(m_output, F_SETFL, O_NONBLOCK);
    // This descriptor becomes readable when the child exits. On failure it is -1, and WaitForExit
    // polls at short intervals instead.
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_cancelWake[0] < 0 && pipe2(m_cancelWake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_cancelWake[0] = m_cancelWake[1] = -1;
    m_cancelled = false;
    m_exited = false;
    m_stopped = false;
    m_killed.clear();
    m_said.clear();
    return true;
}

// Takes what is in the pipe now without waiting. At the end of the output the descriptor becomes
// -1, which poll skips.
void PipedProcess::ReadOutput() {
    if (m_output < 0) return;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) {
                close(m_output);
                m_output = -1;
            }
            return;
        }
        m_said.append(buffer, static_cast<std::size_t>(n));
        // Trimming only at twice the kept size avoids moving the whole text on each read; between
        // trims it may be up to that long.
        if (m_said.size() > 2 * kOutputKept) m_said.erase(0, m_said.size() - kOutputKept);
    }
}

// The time limit runs from the last bytes accepted, not from the start, so a large transfer may
// take as long as it likes while it moves. On failure part of the data may already have been
// written, and the child is left running.
bool PipedProcess::Write(const void* data, std::size_t size, std::string* why) {
    const char* p = static_cast<const char*>(data);
    auto lastProgress = Clock::now();
    while (size > 0) {
        if (m_input < 0) {
            *why = "its input is closed";
            return false;
        }
        if (m_cancelled) {
            *why = "given up";
            return false;
        }
        const ssize_t n = write(m_input, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        // The failure arrives as an error only where SIGPIPE does not end this process first.
        if (n < 0 && errno == EPIPE) {
            *why = "it stopped reading its input";
            return false;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            *why = std::string("writing to it failed: ") + std::strerror(errno);
            return false;
        }
        // Its input is full: wait for room, its messages, or a stop.
        const bool stopAsked = StopSignals::Received() != 0;
        // A stop switches to the other limit, but the clock keeps running from the last progress,
        // so the wait can be over at once.
        const int limit = stopAsked ? m_leash.afterStop : m_leash.inputIdle;
        const int left = limit - MillisecondsSince(lastProgress);
        if (left <= 0) {
            if (stopAsked) {
                m_stopped = true;
                *why = "stopped while it took no input";
            } else {
                *why = "it took no input for " + std::to_string(limit / 1000) + " s";
            }
            return false;
        }
        pollfd fds[4] = {{m_input, POLLOUT, 0},
                         {m_output, POLLIN, 0},
                         {stopAsked ? -1 : StopSignals::WakeDescriptor(), POLLIN, 0},
                         {m_cancelWake[0], POLLIN, 0}};
        poll(fds, 4, left);
        if (fds[1].revents) ReadOutput();
        if (fds[2].revents) DrainWake();
        if (StopSignals::Count() > 1) {
            m_stopped = true;
            *why = "stopped";
            return false;
        }
    }
    return true;
}

// True when the child has ended, false when the time is up or a second signal arrives. The status
// is checked before the time, so 0 ms is a single look.
bool PipedProcess::WaitForExit(int ms) {
    if (m_pid <= 0) return true;
    const auto start = Clock::now();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG | __WALL);
        if (done == m_pid) {
            m_status = StatusOf(status);
            m_exited = true;
            return true;
        }
        // There is no such child to wait for, so it counts as ended with status -1 rather than
        // being waited for again.
        if (done < 0 && errno != EINTR) {
            m_exited = true;
            m_status = -1;
            return true;
        }
        const int left = ms - MillisecondsSince(start);
        if (left <= 0) return false;
        // Without a process descriptor, look again every 50 ms.
        pollfd fds[3] = {
            {m_pidfd, POLLIN, 0},
            {m_output, POLLIN, 0},
            {StopSignals::Count() > 1 ? -1 : StopSignals::WakeDescriptor(), POLLIN, 0}};
        // Once a second signal has been counted its descriptor is left out of the poll, so the
        // grace period in EndGroup runs its full length.
        poll(fds, 3, m_pidfd >= 0 ? left : std::min(left, 50));
        if (fds[1].revents) ReadOutput();
        if (fds[2].revents) {
            DrainWake();
            if (StopSignals::Count() > 1) return false;
        }
    }
}

// Asks with SIGTERM, allows the grace period, then lets Reap use SIGKILL. The first reason given
// is kept.
void PipedProcess::EndGroup(const std::string& why) {
    if (m_pid <= 0) return;
    if (m_killed.empty()) m_killed = why;
    if (!m_exited) {
        kill(-m_pid, SIGTERM);
        WaitForExit(m_leash.killGrace);
    }
    Reap();
}

void PipedProcess::Reap() {
    if (m_pid <= 0) return;
    // Its group goes with it: the group keeps its number while the leader is not reaped.
    kill(-m_pid, SIGKILL);
    if (!m_exited) {
        int status = 0;
        while (waitpid(m_pid, &status, __WALL) < 0 && errno == EINTR) {
        }
        m_status = StatusOf(status);
        m_exited = true;
    }
    // Output written just before the end can still be in the pipe.
    ReadOutput();
    m_pid = -1;
    if (m_pidfd >= 0) close(m_pidfd);
    m_pidfd = -1;
}

void PipedProcess::Kill() {
    if (m_input >= 0) close(m_input);
    m_input = -1;
    EndGroup("it was ended");
}

// Waits as long as the child shows life: a changed value from signOfLife or more output restarts
// the idle clock, so there is no limit on the total time. Returns the exit status, or -1 if the
// child had to be ended. Once it has been reaped, further calls return the stored status.
int PipedProcess::Finish(const std::function<long long()>& signOfLife) {
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
    if (m_pid <= 0) return m_status;
    long long life = signOfLife ? signOfLife() : 0;
    std::size_t said = m_said.size();
    auto lastLife = Clock::now();
    for (;;) {
        if (StopSignals::Count() > 1) {
            EndGroup("stopped by a second signal");
            return -1;
        }
        const bool stopAsked = StopSignals::Received() != 0;
        const int limit = stopAsked ? m_leash.afterStop : m_leash.finishIdle;
        const int left = limit - MillisecondsSince(lastLife);
        if (left <= 0) {
            EndGroup(stopAsked ? "it did not end after the stop"
                               : "it did not end within " + std::to_string(limit / 1000) +
                                     " s of its last sign of life");
            return -1;
        }
        // Waiting at most 250 ms at a time lets signOfLife and the stop signals be checked again
        // in between.
        if (WaitForExit(std::min(left, 250))) break;
        const long long now = signOfLife ? signOfLife() : 0;
        if (now != life || m_said.size() != said) {
            life = now;
            said = m_said.size();
            lastLife = Clock::now();
        }
    }
    Reap();
    return m_status;
}

// Gives the end of the text, where a failing program's last messages are: with 10 bytes kept and a
// maximum of 4, the last 4.
std::string PipedProcess::Output(std::size_t maxBytes) const {
    return m_said.size() <= maxBytes ? m_said : m_said.substr(m_said.size() - maxBytes);
}
