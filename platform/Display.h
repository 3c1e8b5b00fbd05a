#pragma once

#include <string>

// True when an X display can be opened; otherwise says why.
bool XDisplayAvailable(std::string* why);

// Chooses how Qt talks to the display, before the application object exists: X (the rubber
// band draws on the X window; XWayland on Wayland), and the window contents sent without
// shared memory. The Information panel repaints a few small fields every frame; with shared
// memory each of those paints first waits for the server to finish reading the last one, a
// round trip per frame. Settings already in the environment are kept.
void PrepareDisplayEnvironment();
