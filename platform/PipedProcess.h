#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

// Another program fed through a pipe on its standard input: started without a shell, in a
// process group of its own (a Ctrl+C at the terminal reaches only this program, which then ends
// the input in order), with what it prints on its standard output and error kept in an
// anonymous file for the message when it fails.
class PipedProcess {
public:
    PipedProcess() = default;
    // Ends its input and waits for it, if it still runs.
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // program is looked up on PATH; args do not include it. False, with the reason (for
    // instance that there is no such program), when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string* why);
    // Writes all of data; false, with the reason, when the program no longer reads it.
    bool Write(const void* data, std::size_t size, std::string* why);
    // Ends its input and waits for it to end: its exit status, or 128 + the signal that ended it.
    int Finish();
    // What it printed, at most the last maxBytes.
    std::string Output(std::size_t maxBytes = 4096) const;

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};
