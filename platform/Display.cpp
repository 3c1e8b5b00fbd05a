#include "platform/Display.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool XDisplayAvailable(std::string* why) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        if (why) *why = "no display: the DISPLAY environment variable is not set";
        return false;
    }
    Display* dpy = XOpenDisplay(name);
    if (dpy == nullptr) {
        if (why) *why = std::string("cannot open the X display \"") + name + "\"";
        return false;
    }
    XCloseDisplay(dpy);
    return true;
}
