#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Another program fed through a pipe on its standard input, on a leash: started without a
// shell, in a process group of its own (a Ctrl+C at the terminal reaches only this program,
// which then ends the input in order), and never waited for without a deadline. Writes and the
// wait are made in poll, which a stop signal (StopSignals) ends at once; a program that takes
// no input or does not end is ended with its whole process group (SIGTERM, then SIGKILL after a
// grace period), so nothing of it is left running. What it prints on its standard output and
// error is read as it comes and only the last kOutputKept bytes are kept.
class PipedProcess {
public:
    static constexpr std::size_t kOutputKept = 64 * 1024;

    // Deadlines, in milliseconds.
    struct Leash {
        int inputIdle = 120000;  // a write that the program takes nothing of for this long fails
        int finishIdle = 60000;  // after its input ended: no sign of life for this long
        int afterStop = 3000;    // the same, once a stop was asked for
        int killGrace = 2000;    // between SIGTERM and SIGKILL
    };

    PipedProcess() = default;
    // Ends its input and waits for it (on the leash), if it still runs.
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    void SetLeash(const Leash& leash) { m_leash = leash; }

    // program is looked up on PATH; args do not include it. passed[i] becomes its descriptor
    // 3 + i. False, with the reason (for instance that there is no such program), when it
    // could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string* why,
               const std::vector<int>& passed = {});
    // Writes all of data; false, with the reason, when the program no longer reads it, took
    // nothing for the leash's time, or a stop signal came and it took nothing more for a
    // little while (Stopped() tells that case).
    bool Write(const void* data, std::size_t size, std::string* why);
    // Ends its input and waits for it to end: its exit status, or 128 + the signal that ended
    // it, or -1 when it had to be ended (Killed() tells why). signOfLife, when given, is polled
    // while it runs and counts as life when its value changes (the size of its output file).
    int Finish(const std::function<long long()>& signOfLife = {});
    // Ends it and its process group at once.
    void Kill();
    // From another thread: a Write under way (or to come) gives up at once.
    void Cancel();
    // What it printed, at most the last maxBytes.
    std::string Output(std::size_t maxBytes = kOutputKept) const;
    bool Stopped() const { return m_stopped; }
    // Why it was ended, empty when it ended by itself.
    const std::string& Killed() const { return m_killed; }

private:
    void ReadOutput();
    // Waits up to ms for it to end; true when it has (m_status set).
    bool WaitForExit(int ms);
    void EndGroup(const std::string& why);
    void Reap();

    Leash m_leash;
    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_input = -1;
    int m_output = -1;
    int m_status = -1;
    bool m_exited = false;
    bool m_stopped = false;
    std::string m_killed;
    std::string m_said;
    int m_cancelWake[2] = {-1, -1};
    std::atomic<bool> m_cancelled{false};
};
