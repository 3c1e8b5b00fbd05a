#pragma once

#include "platform/PlatformTypes.h"

struct _XDisplay;
struct _XGC;

struct Rgb {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

// A solid pen.
struct Pen {
    int width;
    Rgb colour;
};

// What a fresh device context draws with: black, one pixel wide.
inline constexpr Pen kDefaultPen = {1, {0, 0, 0}};

enum class RasterOp {
    kCopyPen,  // the pen's colour replaces the pixel
    kXorPen,   // the pen's colour is XORed into the pixel; drawing twice restores it
};

// Drawing with pens and raster operations straight onto a window of the X display, over
// whatever the window shows; for the GL window the next buffer swap paints it away.
class ClientDC {
public:
    // window: the X window id (QWindow::winId()). Without an X display nothing is drawn.
    explicit ClientDC(unsigned long window);
    ~ClientDC();
    ClientDC(const ClientDC&) = delete;
    ClientDC& operator=(const ClientDC&) = delete;

    bool IsValid() const { return m_gc != nullptr; }
    void SelectPen(const Pen& pen);
    void SetROP2(RasterOp op);
    void MoveTo(Point p);
    // Draws from the current position up to p, p itself left out; p becomes the current
    // position. A line onto its own start draws nothing.
    void LineTo(Point p);

private:
    unsigned long PixelOf(Rgb colour) const;

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    _XGC* m_gc = nullptr;
    unsigned long m_redMask = 0, m_greenMask = 0, m_blueMask = 0;
    Pen m_pen = kDefaultPen;
    Point m_position = {0, 0};
};
