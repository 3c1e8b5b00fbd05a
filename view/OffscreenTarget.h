#pragma once

#include <QImage>

class QOpenGLFunctions;

// An offscreen framebuffer bound on the current context while it lives, with the current
// surface's own depth precision: the far floor, where depth decides between nearly coplanar
// faces, comes out as on the screen.
class OffscreenTarget {
public:
    OffscreenTarget(QOpenGLFunctions* gl, int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool IsValid() const { return m_ok; }
    // What was drawn, top row first.
    QImage Read() const;

private:
    QOpenGLFunctions* m_gl;
    int m_width;
    int m_height;
    unsigned m_fbo = 0;
    unsigned m_buffers[2] = {0, 0};
    bool m_ok = false;
};
