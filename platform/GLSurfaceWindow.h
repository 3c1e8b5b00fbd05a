#pragma once

#include <QWindow>

class SurfaceClient;

// The native OpenGL window inside the view. It turns window-system events into plain calls on
// its client and delivers coalesced repaint requests.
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

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool Inside(const QMouseEvent* e) const;

    SurfaceClient* m_client;
    bool m_repaintPending = false;
    QSize m_lastSize;
};
