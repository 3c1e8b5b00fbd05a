#pragma once

#include <QWindow>

#include "platform/PlatformTypes.h"

class SurfaceClient;

// The native OpenGL window inside the view. It turns window-system events into plain calls on
// its client and delivers coalesced repaint requests. Every point it reports is in device
// pixels, the pixels of the viewport, the depth buffer and X drawing, whatever Qt's scale.
class GLSurfaceWindow : public QWindow {
    Q_OBJECT
public:
    explicit GLSurfaceWindow(SurfaceClient* client);

    // Asks for one repaint; requests made before it runs are merged into it.
    void RequestRepaint();
    // Drops a pending request: the caller is painting right now.
    void ValidateRepaint() { m_repaintPending = false; }
    bool RepaintPending() const { return m_repaintPending; }
    // Stops all further calls to the client (the view is going away).
    void Detach() { m_client = nullptr; }

    // Qt's logical window and desktop positions in device pixels.
    Point DevicePoint(const QPointF& local) const;
    Point DeviceScreenPoint(const QPointF& global) const;
    // A point on the screen, in device pixels, in client device pixels of this window.
    Point ScreenToClient(Point screenPoint) const;
    QSize DeviceSize() const;

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool Inside(const QMouseEvent* e) const;

    SurfaceClient* m_client;
    bool m_repaintPending = false;
    bool m_mapExposuresMerged = false;
    QSize m_lastSize;
};
