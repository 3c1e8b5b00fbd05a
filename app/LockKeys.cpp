#include "app/LockKeys.h"

#include <QGuiApplication>

// Xlib last: its macros clash with Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {
Display* XDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool IndicatorOn(Display* dpy, const char* name) {
    // Only an indicator the keyboard map defines has a name atom already.
    const Atom atom = XInternAtom(dpy, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(dpy, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on != False;
}
}  // namespace

LockKeyState QueryLockKeys() {
    LockKeyState state;
    Display* dpy = XDisplay();
    if (dpy == nullptr) return state;
    state.kana = IndicatorOn(dpy, "Kana");
    state.caps = IndicatorOn(dpy, "Caps Lock");
    state.num = IndicatorOn(dpy, "Num Lock");
    state.scroll = IndicatorOn(dpy, "Scroll Lock");
    return state;
}
