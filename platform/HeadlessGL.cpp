/*
 * Sets up desktop OpenGL through EGL without a window and copies the drawn picture into memory.
 * Open works in a fixed order: display, context and surface first, then the drawing target,
 * because the target's GL calls need a current context. Whether a pbuffer of the picture's size
 * was obtained decides the second step: drawing goes to its back buffer, or to a framebuffer
 * object with colour and depth renderbuffers. The EGL and GL handles sit in one struct whose
 * initial values mean "none", so the destructor can also undo a set-up that stopped halfway.
 * Reading back expects the context still current on the calling thread.
 */
#include "platform/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

namespace {
// The framebuffer entry points are not part of OpenGL 1.1: they are looked up on the context.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    // Needs a current context, and only the framebuffer object path calls it; with a pbuffer these
    // pointers stay null. One missing entry point fails the whole set, so later code calls them
    // without checking.
    bool Load() {
        genFramebuffers =
            reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        bindFramebuffer =
            reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(
            eglGetProcAddress("glDeleteFramebuffers"));
        genRenderbuffers =
            reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        bindRenderbuffer =
            reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(
            eglGetProcAddress("glDeleteRenderbuffers"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(
            eglGetProcAddress("glRenderbufferStorage"));
        framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
            eglGetProcAddress("glFramebufferRenderbuffer"));
        checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
            eglGetProcAddress("glCheckFramebufferStatus"));
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers &&
               bindRenderbuffer && deleteRenderbuffers && renderbufferStorage &&
               framebufferRenderbuffer && checkFramebufferStatus;
    }
};

// Reading the EGL error also resets it, and it describes the latest EGL call on this thread, so
// this has to run before any other EGL call follows the failed one. A code of 12291 comes out as
// 0x3003.
std::string EglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// Matches whole names in a space-separated list. A bare strstr would take "EGL_KHR_image" as
// present when the list only has "EGL_KHR_image_base", so both neighbours of a hit are checked and
// the search goes on behind a false one. A null list, which the query functions return on failure,
// counts as having nothing.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + n, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}
}  // namespace

struct HeadlessGL::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    FramebufferCalls gl;
    GLuint framebuffer = 0;
    // Colour is at index 0, depth at index 1.
    GLuint renderbuffers[2] = {0, 0};
    // Scratch space for one row while ReadPixels flips the picture, kept so that repeated reads
    // reuse the allocation.
    mutable std::vector<unsigned char> row;
};

HeadlessGL::HeadlessGL(int width, int height)
    : m_width(width), m_height(height), m_egl(std::make_unique<Egl>()) {}

// The object exists before anything is opened, so a failure in either step destroys it on return
// and releases whatever was already made. The reason is gathered locally because the caller may
// pass null for it.
std::unique_ptr<HeadlessGL> HeadlessGL::Open(int width, int height, std::string* why,
                                             Target preferred) {
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<HeadlessGL> gl(new HeadlessGL(width, height));
    gl->m_preferred = preferred;
    std::string reason;
    if (width <= 0 || height <= 0) {
        reason = "the picture size is empty";
    } else if (gl->CreateContext(&reason) && gl->CreateFramebuffer(&reason)) {
        return gl;
    }
    if (why) *why = reason;
    return nullptr;
}

namespace {
// A failed query leaves the value at 0, so the attribute is treated as absent.
EGLint ConfigValue(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

// The view's format: 8 bits of red, green and blue, no multisampling, the deepest depth buffer
// up to the 32 bits it asks for, no stencil. An alpha channel is preferred all the same: nothing
// blends, so the colours are the same, and pixels read back from a buffer with one are copied
// rather than converted (a quarter of the frame's time at 1280 x 720 in llvmpipe).
EGLConfig ChooseConfig(EGLDisplay display) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_NONE};
    EGLint count = 0;
    // With no array given, this call only reports how many configurations match; the second call
    // fills an array of that size.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count < 1) return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    EGLConfig best = nullptr;
    // Below the lowest possible score, so the first configuration with the right colours is taken
    // even if it scores 0. Later ones must score strictly higher, so ties keep EGL's own order.
    long bestScore = -1;
    for (EGLint i = 0; i < count; ++i) {
        const EGLConfig c = configs[static_cast<size_t>(i)];
        if (ConfigValue(display, c, EGL_RED_SIZE) != 8 ||
            ConfigValue(display, c, EGL_GREEN_SIZE) != 8 ||
            ConfigValue(display, c, EGL_BLUE_SIZE) != 8 ||
            ConfigValue(display, c, EGL_SAMPLES) != 0)
            continue;
        const EGLint depth = ConfigValue(display, c, EGL_DEPTH_SIZE);
        // A bit of depth weighs 4, more than alpha and missing stencil together (2 + 1), so those
        // two only decide between equal depths. Depth 24 with alpha and a stencil scores 96 + 2 =
        // 98, depth 24 with neither 96 + 1 = 97, and depth 32 at least 128. Depths over 32 count
        // as 0.
        const long score = (depth <= 32 ? depth * 4 : 0) +
                           (ConfigValue(display, c, EGL_ALPHA_SIZE) == 8 ? 2 : 0) +
                           (ConfigValue(display, c, EGL_STENCIL_SIZE) == 0 ? 1 : 0);
        if (score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    // Without an 8-8-8 single-sampled match, the first one EGL listed still gives a working
    // context, though colours may then differ from the view's.
    return best != nullptr ? best : configs[0];
}
}  // namespace

// Leaves the context current on success. On failure it returns at once without cleaning up; the
// handles stored so far are left to the destructor.
bool HeadlessGL::CreateContext(std::string* why) {
    Egl& e = *m_egl;
    // Mesa's surfaceless platform needs neither a display server nor a GPU device node.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        e.display =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // Covers both a missing surfaceless platform and one that does not initialise; either way the
    // default display gets a try.
    if (e.display == EGL_NO_DISPLAY || !eglInitialize(e.display, &major, &minor)) {
        e.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (e.display == EGL_NO_DISPLAY || !eglInitialize(e.display, &major, &minor)) {
            // Tells the destructor that there is no initialised display to terminate.
            e.display = EGL_NO_DISPLAY;
            *why = EglErrorText("no EGL display could be opened");
            return false;
        }
    }
    // EGL creates OpenGL ES contexts unless told otherwise, and the choice is per thread, so this
    // must come before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *why = EglErrorText("this EGL has no desktop OpenGL");
        return false;
    }
    const EGLConfig config = ChooseConfig(e.display);
    if (config == nullptr) {
        *why = EglErrorText("no EGL configuration offers desktop OpenGL offscreen");
        return false;
    }
    // Fixed-function calls need the compatibility profile; an EGL that cannot be asked for a
    // profile gives a legacy context, which has them too.
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    e.context = eglCreateContext(e.display, config, EGL_NO_CONTEXT, compatibility);
    if (e.context == EGL_NO_CONTEXT)
        e.context = eglCreateContext(e.display, config, EGL_NO_CONTEXT, nullptr);
    if (e.context == EGL_NO_CONTEXT) {
        *why = EglErrorText("no OpenGL context could be created");
        return false;
    }
    // A pbuffer of the picture's size is drawn the way the view's window is, pixel for pixel:
    // Mesa keeps a window-system buffer upside down against a framebuffer object, and a
    // triangle's edge pixel can fall to the other side under the flipped rasterisation.
    if (m_preferred == kPbuffer) {
        const EGLint size[] = {EGL_WIDTH, m_width, EGL_HEIGHT, m_height, EGL_NONE};
        e.pbuffer = eglCreatePbufferSurface(e.display, config, size);
        // The kind changes only when the surface really exists. After a refusal it stays at
        // kFramebufferObject, and CreateFramebuffer takes the other path.
        if (e.pbuffer != EGL_NO_SURFACE) m_kind = kPbuffer;
    }
    // A framebuffer object needs no surface of its own, but without this extension a context
    // cannot be made current without one. The 1 x 1 pbuffer serves only that purpose and receives
    // none of the picture. With the extension, EGL_NO_SURFACE is passed to eglMakeCurrent instead.
    if (e.pbuffer == EGL_NO_SURFACE &&
        !HasExtension(eglQueryString(e.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        const EGLint pbufferSize[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        e.pbuffer = eglCreatePbufferSurface(e.display, config, pbufferSize);
        if (e.pbuffer == EGL_NO_SURFACE) {
            *why = EglErrorText("no offscreen surface could be created");
            return false;
        }
    }
    if (!eglMakeCurrent(e.display, e.pbuffer, e.pbuffer, e.context)) {
        *why = EglErrorText("the OpenGL context cannot be made current");
        return false;
    }
    return true;
}

// Expects the context from CreateContext to be current. The row order is settled before the two
// targets part, so it applies to both.
bool HeadlessGL::CreateFramebuffer(std::string* why) {
    Egl& e = *m_egl;
    // Mesa hands the rows over top first when asked, saving a pass over the picture.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (HasExtension(extensions, "GL_MESA_pack_invert")) {
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        // ReadPixels relies on this flag matching the pack state set above; if only one of them
        // changed, pictures would come out upside down.
        m_readsTopFirst = true;
    }
    if (m_kind == kPbuffer) {
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glViewport(0, 0, m_width, m_height);
        return true;
    }
    if (!e.gl.Load()) {
        *why = "this OpenGL has no framebuffer objects";
        return false;
    }
    // Checked up front so that an oversized picture gets a reason naming the limit rather than a
    // failed allocation.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (m_width > maxSize || m_height > maxSize) {
        *why = "the picture size is larger than this OpenGL's largest framebuffer (" +
               std::to_string(maxSize) + " pixels a side)";
        return false;
    }
    e.gl.genFramebuffers(1, &e.framebuffer);
    e.gl.bindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
    e.gl.genRenderbuffers(2, e.renderbuffers);
    e.gl.bindRenderbuffer(GL_RENDERBUFFER, e.renderbuffers[0]);
    e.gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGB8, m_width, m_height);
    e.gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 e.renderbuffers[0]);
    // The view asks its window for a 32-bit depth buffer: the far floor, where depth decides
    // between nearly coplanar faces, comes out the same only at the same precision.
    e.gl.bindRenderbuffer(GL_RENDERBUFFER, e.renderbuffers[1]);
    bool complete = false;
    // Tries the deepest format first and steps down. Each attempt gives the same renderbuffer new
    // storage, so nothing has to be freed between attempts.
    for (const GLenum depth : {GLenum{GL_DEPTH_COMPONENT32}, GLenum{GL_DEPTH_COMPONENT24},
                               GLenum{GL_DEPTH_COMPONENT16}}) {
        e.gl.renderbufferStorage(GL_RENDERBUFFER, depth, m_width, m_height);
        e.gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     e.renderbuffers[1]);
        // A refused format shows up either as a GL error or as an incomplete framebuffer. Reading
        // the error also clears it, so it does not count against the next format.
        complete = glGetError() == GL_NO_ERROR &&
                   e.gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) break;
    }
    e.gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        *why = "no offscreen framebuffer of " + std::to_string(m_width) + "x" +
               std::to_string(m_height) + " pixels could be made";
        return false;
    }
    m_kind = kFramebufferObject;
    // A context first made current without a surface, or with the 1 x 1 one, does not start with a
    // viewport of the picture's size, so it has to be set here.
    glViewport(0, 0, m_width, m_height);
    return true;
}

HeadlessGL::~HeadlessGL() {
    Egl& e = *m_egl;
    if (e.display == EGL_NO_DISPLAY) return;
    // Deleting GL objects acts on the current context, so it is done only while that is this one;
    // otherwise they go with the context. A non-zero framebuffer also proves that Load succeeded
    // and the pointers are usable.
    if (e.context != EGL_NO_CONTEXT && eglGetCurrentContext() == e.context) {
        if (e.framebuffer != 0) {
            e.gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
            e.gl.deleteFramebuffers(1, &e.framebuffer);
            e.gl.deleteRenderbuffers(2, e.renderbuffers);
        }
    }
    // The context is released first because EGL puts off destroying a context or surface that is
    // still current.
    eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (e.context != EGL_NO_CONTEXT) eglDestroyContext(e.display, e.context);
    if (e.pbuffer != EGL_NO_SURFACE) eglDestroySurface(e.display, e.pbuffer);
    eglTerminate(e.display);
    eglReleaseThread();
}

void HeadlessGL::ReadPixels(std::uint32_t* out) const {
    ReadPixels(out, m_width, m_height);
}

// The output must hold width * height values, packed without gaps between rows.
void HeadlessGL::ReadPixels(std::uint32_t* out, int width, int height) const {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // This format and type put blue in the low byte and alpha in the high byte of each 32-bit
    // value, which gives 0xAARRGGBB whatever the machine's byte order.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    if (m_readsTopFirst) return;
    // OpenGL's rows run bottom to top.
    const size_t stride = static_cast<size_t>(width) * sizeof(std::uint32_t);
    std::vector<unsigned char>& row = m_egl->row;
    row.resize(stride);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    // Swaps rows in place from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3
    // change places and row 2 stays; a height of 0 or 1 swaps nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = bytes + static_cast<size_t>(top) * stride;
        unsigned char* b = bytes + static_cast<size_t>(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

void HeadlessGL::Finish() const {
    glFinish();
}
