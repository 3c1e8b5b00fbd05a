#include "platform/GLSurfaceWindow.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/SurfaceClient.h"

namespace {
const QEvent::Type kRepaintEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

unsigned KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned f = 0;
    if (buttons & Qt::LeftButton) f |= kMouseLeftButton;
    if (buttons & Qt::RightButton) f |= kMouseRightButton;
    if (buttons & Qt::MiddleButton) f |= kMouseMiddleButton;
    if (mods & Qt::ShiftModifier) f |= kMouseShift;
    if (mods & Qt::ControlModifier) f |= kMouseControl;
    return f;
}

// The device pixel a position lies in. Qt hands over the window system's pixels divided by the
// scale; the small allowance undoes the rounding of that division, so whole pixels come back
// whole, and a position within a pixel stays in it.
int ToPixel(double v) {
    const double pixel = std::floor(v + 1e-6);
    if (std::isnan(pixel)) return 0;
    return static_cast<int>(std::clamp(pixel, -2147483648.0, 2147483647.0));
}
}  // namespace

GLSurfaceWindow::GLSurfaceWindow(SurfaceClient* client) : m_client(client) {
    setSurfaceType(QWindow::OpenGLSurface);
}

void GLSurfaceWindow::RequestRepaint() {
    if (m_repaintPending) return;
    m_repaintPending = true;
    QCoreApplication::postEvent(this, new QEvent(kRepaintEvent));
}

bool GLSurfaceWindow::event(QEvent* e) {
    if (e->type() == kRepaintEvent) {
        // A synchronous paint since the request has already drawn what it asked for.
        if (m_repaintPending && m_client && isExposed()) {
            m_repaintPending = false;
            // A repaint the paint itself asks for (the next navigation step) stays pending.
            m_client->OnSurfacePaint();
        } else {
            m_repaintPending = false;
        }
        return true;
    }
    return QWindow::event(e);
}

void GLSurfaceWindow::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    if (!m_mapExposuresMerged && !m_repaintPending) {
        // A newly mapped window is exposed twice on X (by the toolkit when it is mapped, then by
        // the server), and the two can come apart by a paint: one round trip brings the
        // server's in before the first paint, so both are one repaint, as one uncovering is.
        m_mapExposuresMerged = true;
        m_repaintPending = true;
        QGuiApplication::sync();
        m_repaintPending = false;
    }
    // Like an invalidated region: exposes that arrive together are painted once.
    RequestRepaint();
}

Point GLSurfaceWindow::DevicePoint(const QPointF& local) const {
    const qreal dpr = devicePixelRatio();
    return {ToPixel(local.x() * dpr), ToPixel(local.y() * dpr)};
}

Point GLSurfaceWindow::DeviceScreenPoint(const QPointF& global) const {
    // Qt scales the desktop about each screen's top left, which it keeps in device pixels.
    const QPointF origin = screen() ? QPointF(screen()->geometry().topLeft()) : QPointF();
    const QPointF device = origin + (global - origin) * devicePixelRatio();
    return {ToPixel(device.x()), ToPixel(device.y())};
}

Point GLSurfaceWindow::ScreenToClient(Point screenPoint) const {
    const Point origin = DeviceScreenPoint(QPointF(mapToGlobal(QPoint(0, 0))));
    return {screenPoint.x - origin.x, screenPoint.y - origin.y};
}

QSize GLSurfaceWindow::DeviceSize() const {
    const qreal dpr = devicePixelRatio();
    return QSize(static_cast<int>(width() * dpr), static_cast<int>(height() * dpr));
}

void GLSurfaceWindow::resizeEvent(QResizeEvent* e) {
    if (!m_client) return;
    const qreal dpr = devicePixelRatio();
    const QSize size(static_cast<int>(e->size().width() * dpr),
                     static_cast<int>(e->size().height() * dpr));
    // The window system repeats sizes that did not change; only a change is a resize.
    if (size == m_lastSize) return;
    m_lastSize = size;
    m_client->OnSize(size.width(), size.height());
}

void GLSurfaceWindow::mousePressEvent(QMouseEvent* e) {
    if (!m_client) return;
    const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
    const Point point = DevicePoint(e->position());
    if (e->button() == Qt::LeftButton)
        m_client->OnLButtonDown(flags, point);
    else if (e->button() == Qt::RightButton)
        m_client->OnRButtonDown(flags, point);
    else if (e->button() == Qt::MiddleButton)
        m_client->OnMButtonDown(flags, point);
}

void GLSurfaceWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press has been told as a press already; this only adds that it was a double.
    if (m_client && e->button() == Qt::LeftButton)
        m_client->OnLButtonDblClk(KeyFlags(e->buttons(), e->modifiers()),
                                  DevicePoint(e->position()));
}

bool GLSurfaceWindow::Inside(const QMouseEvent* e) const {
    const Point p = DevicePoint(e->position());
    const QSize size = DeviceSize();
    return p.x >= 0 && p.y >= 0 && p.x < size.width() && p.y < size.height();
}

// The view does not capture the mouse: what happens outside its window while the button is
// held (the window system reports it all the same) is not the view's to see.
void GLSurfaceWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_client || !Inside(e)) return;
    const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
    const Point point = DevicePoint(e->position());
    if (e->button() == Qt::LeftButton)
        m_client->OnLButtonUp(flags, point);
    else if (e->button() == Qt::RightButton)
        m_client->OnRButtonUp(flags, point);
    else if (e->button() == Qt::MiddleButton)
        m_client->OnMButtonUp(flags, point);
}

void GLSurfaceWindow::mouseMoveEvent(QMouseEvent* e) {
    if (m_client && Inside(e))
        m_client->OnMouseMove(KeyFlags(e->buttons(), e->modifiers()), DevicePoint(e->position()));
}

void GLSurfaceWindow::wheelEvent(QWheelEvent* e) {
    if (!m_client) return;
    // With Shift held some systems report the turn as a horizontal one.
    const QPoint turn = e->angleDelta();
    m_client->OnMouseWheel(KeyFlags(e->buttons(), e->modifiers()),
                           static_cast<short>(turn.y() != 0 ? turn.y() : turn.x()),
                           DeviceScreenPoint(e->globalPosition()));
    e->accept();
}
