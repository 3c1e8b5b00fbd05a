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

// Where the keyboard map keeps each lock indicator; -1 when it has none of that name.
struct IndicatorIndices {
    Display* display = nullptr;
    int kana = -1;
    int caps = -1;
    int num = -1;
    int scroll = -1;
};

int IndicatorIndex(Display* dpy, const char* name) {
    // Only an indicator the keyboard map defines has a name atom already.
    const Atom atom = XInternAtom(dpy, name, True);
    int index = -1;
    if (atom == None || !XkbGetNamedIndicator(dpy, atom, &index, nullptr, nullptr, nullptr))
        return -1;
    return index;
}

const IndicatorIndices& Indices(Display* dpy) {
    static IndicatorIndices indices;
    if (indices.display != dpy) {
        indices = {dpy, IndicatorIndex(dpy, "Kana"), IndicatorIndex(dpy, "Caps Lock"),
                   IndicatorIndex(dpy, "Num Lock"), IndicatorIndex(dpy, "Scroll Lock")};
    }
    return indices;
}

bool Lit(unsigned state, int index) {
    return index >= 0 && index < 32 && (state >> index & 1u);
}
}  // namespace

LockKeyState QueryLockKeys() {
    LockKeyState keys;
    Display* dpy = XDisplay();
    if (dpy == nullptr) return keys;
    const IndicatorIndices& at = Indices(dpy);
    unsigned state = 0;
    if (XkbGetIndicatorState(dpy, XkbUseCoreKbd, &state) != Success) return keys;
    keys.kana = Lit(state, at.kana);
    keys.caps = Lit(state, at.caps);
    keys.num = Lit(state, at.num);
    keys.scroll = Lit(state, at.scroll);
    return keys;
}
