#include "X11Stacking.h"

// Qt before Xlib: Xlib's macros (Bool, Status, None) would break Qt's headers.
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>

#include <QGuiApplication>

std::vector<unsigned long> X11ChildrenBottomFirst(unsigned long window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return {};
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x11->display(), window, &root, &parent, &children, &count)) return {};
    std::vector<unsigned long> result(children, children + count);
    if (children) XFree(children);
    return result;
}
