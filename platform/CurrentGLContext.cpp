/*
 * Both lookups ask the toolkit first and fall back to EGL, so identity and entry points come from
 * the same context.
 */
#include "platform/CurrentGLContext.h"

#include <EGL/egl.h>

#include <QOpenGLContext>

const void* CurrentGLContext() {
    if (const QOpenGLContext* context = QOpenGLContext::currentContext()) return context;
    // eglGetCurrentContext answers EGL_NO_CONTEXT without initialising anything.
    const EGLContext egl = eglGetCurrentContext();
    return egl != EGL_NO_CONTEXT ? egl : nullptr;
}

void* GLFunction(const char* name) {
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        return reinterpret_cast<void*>(context->getProcAddress(name));
    // eglGetProcAddress can return a non-null pointer with no context current, so that case is
    // turned into null here.
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
