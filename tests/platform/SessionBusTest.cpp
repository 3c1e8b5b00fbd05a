// Whether the D-Bus library's look-up of the session bus can find or start one: only where it
// cannot is it told so before the toolkit asks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/SessionBus.h"

namespace {
// One environment with the answer expected for it. The lookup goes into SessionBusFindable as it
// stands, while sockets and programs list the only paths to which the two probes answer yes, so
// the probes never depend on what the machine running the test has installed.
struct Case {
    const char* name;
    SessionBusLookup lookup;
    std::set<std::string> sockets;
    std::set<std::string> programs;
    bool findable;
};

TEST(SessionBus, FindableWhereTheLibraryWouldFindOrStartABus) {
    // Each lookup gives the address, the runtime folder and PATH, in that order. Null and "" are
    // different inputs: an empty address still counts as findable, while an empty runtime folder
    // must not turn into a probe that accepts "/bus".
    const Case cases[] = {
        {"an address given", {"unix:path=/run/user/0/bus", nullptr, "/usr/bin"}, {}, {}, true},
        {"an empty address is left as it is set", {"", nullptr, "/usr/bin"}, {}, {}, true},
        {"the user's bus socket",
         {nullptr, "/run/user/1000", "/usr/bin"},
         {"/run/user/1000/bus"},
         {},
         true},
        {"a runtime folder without a bus", {nullptr, "/run/user/1000", "/usr/bin"}, {}, {}, false},
        {"an empty runtime folder is none", {nullptr, "", "/usr/bin"}, {"/bus"}, {}, false},
        {"dbus-launch where the library is installed",
         {nullptr, nullptr, "/opt/x"},
         {},
         {"/usr/bin/dbus-launch"},
         true},
        {"dbus-launch on PATH",
         {nullptr, nullptr, "/root/bin:/opt/dbus/bin:/sbin"},
         {},
         {"/opt/dbus/bin/dbus-launch"},
         true},
        {"an empty PATH entry is the current folder",
         {nullptr, nullptr, "/sbin::/opt"},
         {},
         {"./dbus-launch"},
         true},
        {"no PATH: the default search path",
         {nullptr, nullptr, nullptr},
         {},
         {"/bin/dbus-launch"},
         true},
        {"nothing to find or start",
         {nullptr, "/run/user/0", "/usr/local/bin:/usr/sbin:/bin"},
         {"/run/user/0/other"},
         {"/usr/local/bin/dbus-daemon"},
         false},
    };
    for (const Case& c : cases) {
        // The probes compare whole path strings, so the spelling asked for matters: the empty
        // entry in "/sbin::/opt" has to be looked up as "./dbus-launch".
        const auto isSocket = [&c](const std::string& p) { return c.sockets.count(p) > 0; };
        const auto isProgram = [&c](const std::string& p) { return c.programs.count(p) > 0; };
        EXPECT_EQ(SessionBusFindable(c.lookup, isSocket, isProgram), c.findable) << c.name;
    }
}
}  // namespace
