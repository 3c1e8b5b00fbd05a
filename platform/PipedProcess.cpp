/*
 * Starts a child program, feeds its standard input and collects its exit status and messages.
 * Start sets up the pipe and the message file, Write pushes data into the pipe, and Finish closes
 * the pipe and reaps the child. Output works from the message file, which stays open until the
 * destructor, so it can still be read after Finish. A negative descriptor or process id means
 * there is nothing to close or wait for.
 */
#include "platform/PipedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

PipedProcess::~PipedProcess() {
    if (m_pid > 0) Finish();
    if (m_output >= 0) close(m_output);
}

bool PipedProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         std::string* why) {
    int pipeFds[2];
    // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
    // seeing the end of its input. The copies made by dup2 do not carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    FILE* output = std::tmpfile();
    if (output == nullptr) {
        *why = std::string("no file for its messages: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    // tmpfile's file has no name left, so this duplicate keeps it alive after fclose.
    m_output = dup(fileno(output));
    std::fclose(output);
    fcntl(m_output, F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, m_output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, m_output, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals and the signal mask survive exec, so a SIGPIPE ignored by StopSignals would
    // otherwise be ignored in the child too.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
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
    // With the parent's read end closed, writing fails once the child is gone instead of filling
    // the pipe and blocking.
    close(pipeFds[0]);
    if (failed != 0) {
        m_pid = -1;
        close(pipeFds[1]);
        *why = failed == ENOENT
                   ? "the program " + program + " was not found on PATH"
                   : "the program " + program + " could not be started: " + std::strerror(failed);
        return false;
    }
    m_input = pipeFds[1];
    return true;
}

// A pipe may take only part of the data, so the loop advances by what was accepted. EPIPE is seen
// only while SIGPIPE is ignored or handled.
bool PipedProcess::Write(const void* data, std::size_t size, std::string* why) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (m_input < 0) {
            *why = "its input is closed";
            return false;
        }
        const ssize_t n = write(m_input, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = errno == EPIPE ? std::string("it stopped reading its input")
                                  : std::string("writing to it failed: ") + std::strerror(errno);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int PipedProcess::Finish() {
    // Must precede waitpid: a child that reads to the end of its input would otherwise never exit.
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
    if (m_pid <= 0) return -1;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    m_pid = -1;
    if (done < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string PipedProcess::Output(std::size_t maxBytes) const {
    if (m_output < 0) return {};
    const off_t end = lseek(m_output, 0, SEEK_END);
    if (end <= 0) return {};
    // With 10000 bytes printed and a limit of 4096, reading starts at 5904.
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(maxBytes));
    std::string text(static_cast<std::size_t>(end - start), '\0');
    const ssize_t n = pread(m_output, text.data(), text.size(), start);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}
