#include "platform/ClientDC.h"

// Qt's headers go before Xlib's, whose macros (Bool, Status, None) they cannot stand.
#include <QtGui/qguiapplication.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace {

_XDisplay* AppDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Scales an 8-bit component into the bits of a TrueColor mask.
unsigned long Component(unsigned char value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return ((value * max + 127) / 255) << shift;
}

short ToShort(int v) {
    return static_cast<short>(std::clamp(v, -32768, 32767));
}

}  // namespace

ClientDC::ClientDC(unsigned long window) : m_display(AppDisplay()), m_window(window) {
    if (!m_display || !window) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return;
    m_redMask = attributes.visual->red_mask;
    m_greenMask = attributes.visual->green_mask;
    m_blueMask = attributes.visual->blue_mask;
    m_gc = XCreateGC(m_display, window, 0, nullptr);
    if (!m_gc) return;
    // Thin lines with CapNotLast leave the end point out, as a line-to does.
    XSetLineAttributes(m_display, m_gc, 0, LineSolid, CapNotLast, JoinMiter);
    SetROP2(RasterOp::kCopyPen);
    SelectPen(kDefaultPen);
}

ClientDC::~ClientDC() {
    if (!m_gc) return;
    XFreeGC(m_display, m_gc);
    XFlush(m_display);
}

unsigned long ClientDC::PixelOf(Rgb colour) const {
    return Component(colour.red, m_redMask) | Component(colour.green, m_greenMask) |
           Component(colour.blue, m_blueMask);
}

void ClientDC::SelectPen(const Pen& pen) {
    m_pen = pen;
    if (m_gc) XSetForeground(m_display, m_gc, PixelOf(pen.colour));
}

void ClientDC::SetROP2(RasterOp op) {
    if (m_gc) XSetFunction(m_display, m_gc, op == RasterOp::kXorPen ? GXxor : GXcopy);
}

void ClientDC::MoveTo(Point p) {
    m_position = p;
}

void ClientDC::LineTo(Point p) {
    const Point from = m_position;
    m_position = p;
    if (!m_gc || (from.x == p.x && from.y == p.y)) return;
    // A wide pen is drawn as parallel thin lines, side by side across the line's minor axis.
    // They share no pixel, so an XOR pen crosses every pixel exactly once.
    const bool xMajor = std::abs(p.x - from.x) >= std::abs(p.y - from.y);
    const int width = std::max(m_pen.width, 1);
    std::vector<XSegment> segments;
    segments.reserve(width);
    for (int i = 0; i < width; ++i) {
        const int offset = i - width / 2;
        const int dx = xMajor ? 0 : offset;
        const int dy = xMajor ? offset : 0;
        segments.push_back(
            {ToShort(from.x + dx), ToShort(from.y + dy), ToShort(p.x + dx), ToShort(p.y + dy)});
    }
    XDrawSegments(m_display, m_window, m_gc, segments.data(), static_cast<int>(segments.size()));
}
