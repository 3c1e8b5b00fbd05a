#include "platform/Display.h"

#include <QByteArray>
#include <cstdlib>

// After Qt: Xlib defines names Qt uses.
#include <X11/Xlib.h>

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

void PrepareDisplayEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}
