#pragma once

#include <string>

// True when the X display of that name (DISPLAY's when the name is empty) can be opened;
// otherwise says why. The connection stays open until EndPlatformStart.
bool XDisplayAvailable(const std::string& name, std::string* why);

// True when a Wayland compositor takes connections where Qt's Wayland platform would look
// (WAYLAND_SOCKET, or WAYLAND_DISPLAY, "wayland-0" by default, in XDG_RUNTIME_DIR).
bool WaylandCompositorRunning(std::string* why);
// True when the device can be opened for reading and writing, as a platform that draws on it
// opens it; otherwise says why.
bool DeviceOpenable(const std::string& path, std::string* why);
// True when a DRM card (/dev/dri/card*) can be opened.
bool DrmCardAvailable();

// From here until EndPlatformStart, a fatal message while Qt starts its platform (a plugin that
// is missing or cannot reach its window system) ends the process with one line of the
// program's own naming the platform, and status 1, instead of an abort.
void BeginPlatformStart(const std::string& platform);
void EndPlatformStart();

// Chooses how Qt talks to the display, before the application object exists: X (the rubber
// band draws on the X window; XWayland on Wayland), and the window contents sent without
// shared memory. The Information panel repaints a few small fields every frame; with shared
// memory each of those paints first waits for the server to finish reading the last one, a
// round trip per frame. Settings already in the environment are kept. Where no session bus can
// be found or started, the D-Bus library is told so (SkipHopelessSessionBusLookup).
void PrepareDisplayEnvironment();
