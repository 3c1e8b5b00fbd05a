#pragma once

#include "platform/PlatformTypes.h"

// What the native GL window reports to the view, as plain calls in client coordinates of
// device pixels.
class SurfaceClient {
public:
    virtual ~SurfaceClient() = default;
    // An expose or a requested repaint: paint one frame now.
    virtual void OnSurfacePaint() = 0;
    virtual void OnSize(int cx, int cy) = 0;
    virtual void OnLButtonDown(unsigned flags, Point point) = 0;
    virtual void OnLButtonUp(unsigned flags, Point point) = 0;
    virtual void OnMouseMove(unsigned flags, Point point) = 0;
    // The cursor position arrives in screen coordinates (device pixels), as the wheel reports it.
    virtual bool OnMouseWheel(unsigned flags, short delta, Point screenPoint) = 0;
    // The other buttons and the double click, for clients that use them.
    virtual void OnLButtonDblClk(unsigned, Point) {}
    virtual void OnRButtonDown(unsigned, Point) {}
    virtual void OnRButtonUp(unsigned, Point) {}
    virtual void OnMButtonDown(unsigned, Point) {}
    virtual void OnMButtonUp(unsigned, Point) {}
};
