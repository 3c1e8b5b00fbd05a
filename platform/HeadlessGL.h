#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Desktop OpenGL with no window and no display server: EGL on Mesa's surfaceless platform (or
// the default EGL display where that platform is missing), a compatibility context in the
// view's colour and depth format, and an offscreen buffer of a fixed size that everything drawn
// lands in: a pbuffer, or a framebuffer object where no pbuffer of that size can be had.
class HeadlessGL {
public:
    enum Target { kPbuffer, kFramebufferObject };

    // Creates the context and the buffer and leaves them current on the calling thread; null,
    // with the reason, when there is no OpenGL to be had or the size is too large.
    static std::unique_ptr<HeadlessGL> Open(int width, int height, std::string* why,
                                            Target preferred = kPbuffer);
    // Releases the context from the thread and destroys it.
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // What was drawn, top row first, into width × height pixels 0xffRRGGBB: the buffer's own
    // layout, copied rather than converted. Waits for the drawing to finish.
    void ReadPixels(std::uint32_t* out) const;
    // The same for the width × height pixels at the lower left corner, which a picture drawn
    // smaller than the surface fills.
    void ReadPixels(std::uint32_t* out, int width, int height) const;
    // Waits until everything drawn so far is finished.
    void Finish() const;

private:
    struct Egl;
    HeadlessGL(int width, int height);
    bool CreateContext(std::string* why);
    bool CreateFramebuffer(std::string* why);

    int m_width;
    int m_height;
    bool m_readsTopFirst = false;  // GL_MESA_pack_invert
    Target m_preferred = kPbuffer;
    Target m_kind = kFramebufferObject;
    std::unique_ptr<Egl> m_egl;
};
