#pragma once

#include <string>

#include "platform/PixelFormat.h"

class QOpenGLContext;
class QWindow;

// Binding OpenGL to the view's native window: format, context, make-current, swap.

// Asks the window for RGBA 8-8-8 without alpha, depth 32, double buffer, no stencil, the
// fixed-function (compatibility) profile; the closest format the display offers is accepted.
void RequestPixelFormat(QWindow* surface);

// Creates the window's rendering context, or returns null and says why in reason.
QOpenGLContext* CreateRenderingContext(QWindow* surface, std::string* reason);
bool MakeCurrent(QOpenGLContext* rc, QWindow* surface);
// The context is current on this thread, on that window.
bool IsCurrent(QOpenGLContext* rc, QWindow* surface);
// Leaves no context current on this thread.
void ReleaseCurrent();
void SwapBuffers(QOpenGLContext* rc, QWindow* surface);
void DeleteContext(QOpenGLContext* rc);

// The format actually set on the window, in the terms the palette code needs.
PixelFormatDescription DescribePixelFormat(QWindow* surface, QOpenGLContext* rc);
