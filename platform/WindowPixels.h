#pragma once

#include <cstdint>

struct xcb_connection_t;

// Puts pixels straight onto a window of the X display, over whatever the window shows, until the
// window system paints it again. Requests go out on the application's own connection, so they
// keep their order with the toolkit's own drawing, and making one allocates nothing.
class WindowPixels {
public:
    // window: the X window id (QWindow::winId()). Without an X display, or for a window whose
    // pixels are not 8-8-8 TrueColor held in 32-bit words of this machine's byte order, nothing
    // can be put.
    explicit WindowPixels(unsigned long window);
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    bool IsValid() const { return m_gc != 0; }
    unsigned long Window() const { return m_window; }

    // Puts a width x height block of 0xffRRGGBB words, row after row, at (x, y) of the window.
    // False, with nothing put, when the block is empty or too large for one request. The request
    // waits on the connection until something sends it: a request of the toolkit or of GL that
    // must reach the display at once (a buffer swap), or the event loop's next pass.
    bool Put(const std::uint32_t* pixels, int x, int y, int width, int height);

private:
    xcb_connection_t* m_connection = nullptr;
    unsigned long m_window = 0;
    std::uint32_t m_gc = 0;
    std::uint8_t m_depth = 0;
    std::uint64_t m_maxRequestBytes = 0;
};
