/*
 * Gives drawing a framebuffer of its own, with colour and depth renderbuffers, and reads the
 * result back as an image. The constructor leaves that framebuffer bound, so what is drawn next
 * lands in it; the destructor binds the context's default again. The same context has to be
 * current throughout.
 */
#include "view/OffscreenTarget.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {
constexpr GLenum kRgb8 = 0x8051;     // GL_RGB8
constexpr GLenum kDepth16 = 0x81A5;  // GL_DEPTH_COMPONENT16
constexpr GLenum kDepth24 = 0x81A6;  // GL_DEPTH_COMPONENT24
constexpr GLenum kDepth32 = 0x81A7;  // GL_DEPTH_COMPONENT32
}  // namespace

OffscreenTarget::OffscreenTarget(QOpenGLFunctions* gl, int width, int height)
    : m_gl(gl), m_width(width), m_height(height) {
    // Asked before the new framebuffer is bound, so the answer describes the surface in use until
    // then; 24 bits there select kDepth24 here.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return;
    const GLenum depthFormat = depthBits >= 32 ? kDepth32 : depthBits >= 24 ? kDepth24 : kDepth16;
    m_gl->glGenFramebuffers(1, &m_fbo);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_gl->glGenRenderbuffers(2, m_buffers);
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[0]);
    m_gl->glRenderbufferStorage(GL_RENDERBUFFER, kRgb8, width, height);
    m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    m_buffers[0]);
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[1]);
    m_gl->glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                    m_buffers[1]);
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    m_ok = m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

OffscreenTarget::~OffscreenTarget() {
    // Under Qt the default framebuffer need not be number 0, so the context is asked.
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER,
                            QOpenGLContext::currentContext()->defaultFramebufferObject());
    if (m_fbo != 0) m_gl->glDeleteFramebuffers(1, &m_fbo);
    // GL ignores names that are 0.
    m_gl->glDeleteRenderbuffers(2, m_buffers);
}

QImage OffscreenTarget::Read() const {
    QImage image(m_width, m_height, QImage::Format_RGBX8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL returns the bottom row first, while QImage starts at the top.
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
}
