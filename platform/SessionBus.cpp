/*
 * Decides whether a D-Bus session bus could be reached and, if not, sets an address that makes the
 * library give up at once. The decision takes its environment values and file checks as arguments,
 * so it can run without touching the real system; the last function supplies the real ones.
 */
#include "platform/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {
bool IsSocket(const std::string& path) {
    struct stat s = {};
    return ::stat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
}

bool IsExecutable(const std::string& path) {
    struct stat s = {};
    // Folders can carry the execute bit too, hence the test for a regular file.
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

bool SessionBusFindable(const SessionBusLookup& lookup,
                        const std::function<bool(const std::string&)>& isSocket,
                        const std::function<bool(const std::string&)>& isExecutable) {
    if (lookup.address != nullptr) return true;
    if (lookup.runtimeDir != nullptr && *lookup.runtimeDir != '\0' &&
        isSocket(std::string(lookup.runtimeDir) + "/bus"))
        return true;
    // The library tries its own installation's dbus-launch, then every PATH entry (an empty one
    // is the current folder; no PATH: the C library's default search path).
    if (isExecutable("/usr/bin/dbus-launch")) return true;
    const std::string_view path = lookup.path != nullptr ? lookup.path : "/bin:/usr/bin";
    std::size_t start = 0;
    // "/a::/b" tries /a, the current folder and /b. Using <= gives an empty PATH, or one ending in
    // a colon, its empty entry.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string_view dir = path.substr(start, end - start);
        if (isExecutable((dir.empty() ? std::string(".") : std::string(dir)) + "/dbus-launch"))
            return true;
        start = end + 1;
    }
    return false;
}

// Changes the process environment, so call it before other threads may read it.
void SkipHopelessSessionBusLookup() {
    const SessionBusLookup lookup = {std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                     std::getenv("XDG_RUNTIME_DIR"), std::getenv("PATH")};
    if (!SessionBusFindable(lookup, IsSocket, IsExecutable))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}
