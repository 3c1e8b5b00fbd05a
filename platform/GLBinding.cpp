#include "platform/GLBinding.h"

#include <QtGui/qopenglcontext_platform.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

// Xlib last: its macros clash with Qt's headers.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
QSurfaceFormat RequestedFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(1, 1);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    f.setAlphaBufferSize(0);
    f.setDepthBufferSize(32);
    f.setStencilBufferSize(0);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    f.setSwapInterval(0);  // frames follow each other as fast as they are drawn
    return f;
}

Display* XDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
}  // namespace

void RequestPixelFormat(QWindow* surface) {
    surface->setFormat(RequestedFormat());
}

QOpenGLContext* CreateRenderingContext(QWindow* surface, std::string* reason) {
    auto* rc = new QOpenGLContext;
    rc->setFormat(surface->requestedFormat());
    if (!rc->create()) {
        delete rc;
        if (reason) *reason = "no OpenGL rendering context could be created on this display";
        return nullptr;
    }
    // A context can exist and still not suit this window, so it is bound once as a test and
    // released again; callers must use MakeCurrent before drawing.
    if (!rc->makeCurrent(surface)) {
        delete rc;
        if (reason) *reason = "the OpenGL rendering context cannot draw into the view's window";
        return nullptr;
    }
    rc->doneCurrent();
    return rc;
}

// The handle is null until the native window exists, and then the result is false, so callers must
// check it before issuing GL calls.
bool MakeCurrent(QOpenGLContext* rc, QWindow* surface) {
    return rc != nullptr && surface != nullptr && surface->handle() != nullptr &&
           rc->makeCurrent(surface);
}

bool IsCurrent(QOpenGLContext* rc, QWindow* surface) {
    if (rc == nullptr || surface == nullptr || QOpenGLContext::currentContext() != rc ||
        rc->surface() != surface)
        return false;
    // Qt's word alone is not enough: an EGL context made current in between (a picture
    // exported in the process) takes the thread's GL without Qt knowing. Asked every frame:
    // the native context is looked up once per context.
    static const QOpenGLContext* s_context = nullptr;
    static void* s_native = nullptr;
    if (s_context != rc) {
        const auto* glx = rc->nativeInterface<QNativeInterface::QGLXContext>();
        s_native = glx != nullptr ? static_cast<void*>(glx->nativeContext()) : nullptr;
        s_context = rc;
    }
    return s_native != nullptr && static_cast<void*>(glXGetCurrentContext()) == s_native;
}

void ReleaseCurrent() {
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
}

void SwapBuffers(QOpenGLContext* rc, QWindow* surface) {
    if (rc && surface) rc->swapBuffers(surface);
}

void DeleteContext(QOpenGLContext* rc) {
    delete rc;
}

PixelFormatDescription DescribePixelFormat(QWindow* surface, QOpenGLContext* rc) {
    PixelFormatDescription d = {};
    // A created context reports the format it was granted, which may differ from the one
    // requested.
    const QSurfaceFormat f = rc ? rc->format() : surface->format();
    d.redBits = f.redBufferSize();
    d.greenBits = f.greenBufferSize();
    d.blueBits = f.blueBufferSize();
    d.colorBits = d.redBits + d.greenBits + d.blueBits;
    // Only an indexed-colour visual needs a palette; true-colour X visuals never do.
    Display* dpy = XDisplay();
    // The handle is tested first because winId() would otherwise create the native window as a
    // side effect of this query.
    if (dpy && surface->handle()) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(dpy, static_cast<Window>(surface->winId()), &attrs) &&
            attrs.visual &&
            (attrs.visual->c_class == PseudoColor || attrs.visual->c_class == GrayScale))
            d.flags |= kPfdNeedPalette;
    }
    return d;
}
