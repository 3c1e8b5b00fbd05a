/*
 * Prepares the view for the navigation cases, feeds it input and works out what they should see.
 * The fixture's init hides the panel and fixes the view at 800 by 400 device pixels, so that the
 * pixel positions written in the cases hold. Input helpers take device points and convert them
 * through LogicalPoint before Qt gets them. FillDepth plants a depth for the next pick, and
 * ExpectedPick computes the matching world point from the view's current camera, so it has to be
 * called before that camera moves.
 */
#include "NavigationTestSupport.h"

#include <GL/gl.h>

#include <QCoreApplication>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace navigation_test {

// Values 1 to 3 grow with k: record 1 holds 0.01, 0.11 and 2, record 40 holds 0.4, 0.5 and 80.
// Value 18 is 0.05 in each. An n below 1 gives an empty list.
SimRecordList NumberedRecords(int n) {
    SimRecordList records;
    for (int k = 1; k <= n; ++k) {
        records.push_back({float(k), 0.01f * k, 0.1f + 0.01f * k,
                           2.0f * k, 5,         10,
                           10,       10,        5,
                           10,       10,        0.02f,
                           0.02f,    0.02f,     0.02f,
                           0.02f,    0.02f,     0.02f,
                           0.05f,    0.1f,      0.01f});
    }
    return records;
}

bool SetViewHeight(CMainFrame* frame, CPinzetView* view, int height) {
    // The tests' pixel positions assume a view 800 pixels wide, whatever the frame starts at.
    QWindow* surface = view->Surface();
    // Qt resizes in logical units: at ratio 2 a height of 400 becomes 400 by 200.
    const QSize logical = QSize(800, height) / surface->devicePixelRatio();
    // The frame changes by what the view lacks, so whatever surrounds the view must keep its size
    // for this to come out right.
    frame->resize(frame->width() + logical.width() - surface->width(),
                  frame->height() + logical.height() - surface->height());
    if (!RunUntil([&] { return DeviceSize(surface) == QSize(800, height); })) return false;
    // Draw once at the new size, so that the hold the resize sets is spent.
    view->Invalidate();
    return RunUntil([view] { return view->m_bHoldFrame == 0; }) && Settle(view);
}

bool HidePanel(CPinzetView* view) {
    if (!view->m_pInfoDlg || !view->m_pInfoDlg->isVisible()) return true;
    // Counted before hiding, so that the repaint that hiding causes cannot be missed.
    const unsigned long frames = view->FramesDrawn();
    view->m_pInfoDlg->hide();
    return RunUntil([&] { return view->FramesDrawn() > frames; }) && Settle(view);
}

bool Settle(CPinzetView* view) {
    return SettleView(view);
}

void FillDepth(CPinzetView* view, float depth) {
    view->m_hRC->makeCurrent(view->Surface());
    // Only depth is cleared, so the colours on the screen stay. The clear value is context state
    // and outlives this call, hence the return to 1.0 before the view draws again.
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glFinish();
    view->m_hRC->doneCurrent();
}

QVector3D ToQt(Vec3 v) {
    return QVector3D(float(v.x), float(v.y), float(v.z));
}

// In an 800 by 400 view, client (200, 150) at depth 0.96 becomes (-0.5, 0.25, 0.92). Mapping that
// through the inverse camera, with the division by w that map does, gives the world point.
QVector3D ExpectedPick(const CPinzetView* view, QPointF client, float depth) {
    const QSize size = DeviceSize(view->Surface());
    const float w = float(size.width());
    const float h = float(size.height());
    QMatrix4x4 projection;
    projection.perspective(float(view->m_dFovy), w / h, 1.0f, 100.0f);
    QMatrix4x4 look;
    look.lookAt(ToQt(view->m_eye), ToQt(view->m_center), QVector3D(0, 1, 0));
    // Window to normalised device coordinates; the window row counts from the bottom.
    const QVector3D ndc(2.0f * float(client.x()) / w - 1.0f,
                        2.0f * (h - float(client.y())) / h - 1.0f, 2.0f * depth - 1.0f);
    return (projection * look).inverted().map(ndc);
}

// Aborts the run instead of rounding: at ratio 2, (300, 180) becomes (150, 90), but 301 has no
// whole logical point.
QPoint LogicalPoint(const QWindow* window, QPoint device) {
    const qreal ratio = window->devicePixelRatio();
    const QPoint logical = (QPointF(device) / ratio).toPoint();
    if (QPointF(logical) * ratio != QPointF(device))
        qFatal("device point (%d, %d) lies between logical points at scale %g", device.x(),
               device.y(), ratio);
    return logical;
}

// A null point stays null, so callers can test for it after snapping.
QPoint OnLogicalGrid(const QWindow* window, QPoint device) {
    const qreal ratio = window->devicePixelRatio();
    return ((QPointF(device) / ratio).toPoint() * ratio);
}

QPoint GlobalOf(const QWindow* window, QPoint device) {
    return window->mapToGlobal(LogicalPoint(window, device));
}

QSize DeviceSize(const QWindow* window) {
    return window->size() * window->devicePixelRatio();
}

void Press(QWindow* window, QPoint device) {
    QTest::mousePress(window, Qt::LeftButton, {}, LogicalPoint(window, device));
}

void Move(QWindow* window, QPoint device) {
    QTest::mouseMove(window, LogicalPoint(window, device));
}

void Release(QWindow* window, QPoint device) {
    QTest::mouseRelease(window, Qt::LeftButton, {}, LogicalPoint(window, device));
}

void Click(QWindow* window, QPoint device) {
    QTest::mouseClick(window, Qt::LeftButton, {}, LogicalPoint(window, device));
}

void SendRelease(QWindow* window, QPoint device) {
    const QPoint client = LogicalPoint(window, device);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(client),
                        QPointF(window->mapToGlobal(client)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

void SendWheel(QWindow* window, QPoint global) {
    const QPoint client = window->mapFromGlobal(global);
    // The angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(client), QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

QImage Grab(CPinzetView* view) {
    return GrabWindow(view->Surface());
}

void NavigationFixture::init() {
    MainWindowFixture::init();
    // A failed check in the base init only returns from that function, so stop here before the
    // view is used.
    if (QTest::currentTestFailed()) return;
    surface = view->Surface();
    // A scaled run that Qt did not scale would pass without showing anything.
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QCOMPARE(surface->devicePixelRatio(), scale);
    QVERIFY(HidePanel(view));
    QVERIFY(SetViewHeight(frame, view, 400));
}

QPoint ObjectOnScreen(const QImage& picture) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // Red must be more than twice green and blue, which rules out white and greys at any
            // brightness.
            if (qRed(p) > 80 && qRed(p) > 2 * qGreen(p) && qRed(p) > 2 * qBlue(p)) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    return n ? QPoint(int(sx / n), int(sy / n)) : QPoint();
}

}  // namespace navigation_test
