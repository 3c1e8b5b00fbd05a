#pragma once

#include <functional>
#include <string>

// Where the D-Bus library looks for the session bus when the toolkit asks for it (for the menu
// bar and the accessibility bridge, before the first frame): DBUS_SESSION_BUS_ADDRESS, else the
// user's bus socket XDG_RUNTIME_DIR/bus, else it forks the program to start dbus-launch.
struct SessionBusLookup {
    const char* address = nullptr;     // DBUS_SESSION_BUS_ADDRESS
    const char* runtimeDir = nullptr;  // XDG_RUNTIME_DIR
    const char* path = nullptr;        // PATH
};

// False when that look-up can only fail: no address, no bus socket and no dbus-launch to start.
bool SessionBusFindable(const SessionBusLookup& lookup,
                        const std::function<bool(const std::string&)>& isSocket,
                        const std::function<bool(const std::string&)>& isExecutable);

// Before the application object: where no session bus can be found or started, the D-Bus
// library is told so at once (an address it refuses without trying), rather than forking the
// whole program to look for a dbus-launch that is not there. A bus that can be found or started
// is left to be found, so accessibility works wherever a bus is.
void SkipHopelessSessionBusLookup();
