/*
 * Gives HOME a value from the user database when the environment has none, accepting only an
 * absolute path.
 */
#include "platform/UserHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

void EnsureHomeEnvironment() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no fixed limit to suggest.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return;
    ::setenv("HOME", found->pw_dir, 1);
}
