#pragma once

// What the tests against hostile file systems share: another user to act as, and a folder's
// state to compare before and after.

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace testing_support {

inline constexpr uid_t kOtherUser = 65534;  // nobody

// Runs what as another, unprivileged user in a child process; true when it succeeded.
inline bool AsOtherUser(const std::function<bool()>& what) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(2);
        _exit(what() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Everything a folder holds, as lstat sees it: kind, mode, owner, inode, a link's target, a
// device's number and a regular file's bytes, by the names' bytes.
inline std::map<std::string, std::string> FolderSnapshot(const std::string& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(dir)) {
        struct stat st;
        const std::string path = e.path().string();
        if (lstat(path.c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                           std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(e.path()).string();
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            what += " rdev " + std::to_string(st.st_rdev);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            what += " " + bytes.str();
        }
        entries[e.path().filename().string()] = what;
    }
    return entries;
}

}  // namespace testing_support
