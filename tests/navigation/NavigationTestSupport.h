#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QVector3D>
#include <algorithm>

#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/NumericChecks.h"
#include "view/ViewTypes.h"

class CMainFrame;
class CPinzetView;
class QWindow;

namespace navigation_test {

// Records numbered 1..n in value 0, each in a slightly different pose.
testing_support::SimRecordList NumberedRecords(int n);

// Resizes the main window until the view's GL window is 800 device pixels wide and the given
// number of device pixels high, and the view has drawn at that size.
bool SetViewHeight(CMainFrame* frame, CPinzetView* view, int height);
// Hides the Information panel, which floats over the picture, and waits for the repaint of
// what it covered.
bool HidePanel(CPinzetView* view);
// Runs the event loop until no repaint of the view is pending.
bool Settle(CPinzetView* view);

// Fills the depth buffer of the frame last drawn with one value, as if something had been
// drawn there at that depth all over the view; the next pick reads it.
void FillDepth(CPinzetView* view, float depth);

// The world point under a client device point at a window depth, for the camera the view draws with
// now, worked out with Qt's own matrices.
QVector3D ExpectedPick(const CPinzetView* view, QPointF client, float depth);
QVector3D ToQt(Vec3 v);
// How far a picked point may lie from where it is worked out to be: what single-precision
// depth and matrices allow, relative to the point's distance from the origin.
inline double PickTolerance(QVector3D expected) {
    return 2e-3 * std::max(1.0f, expected.length());
}
#define QVERIFY_NEAR(actual, expected)                                                   \
    do {                                                                                 \
        const QVector3D expected_ = (expected);                                          \
        QCOMPARE_NEAR((actual), expected_, ::navigation_test::PickTolerance(expected_)); \
    } while (false)

// The tests speak in device pixels, the pixels the view works in and the screen shows, at any
// scale (the suite also runs at QT_SCALE_FACTOR=2). Qt's mouse input takes logical points:
// the logical point of a device point, which must be one (a whole device pixel of a whole
// logical one).
QPoint LogicalPoint(const QWindow* window, QPoint device);
// The nearest device point that is a whole logical point.
QPoint OnLogicalGrid(const QWindow* window, QPoint device);
// The desktop position (logical, as Qt's global positions are) of a client device point.
QPoint GlobalOf(const QWindow* window, QPoint device);
QSize DeviceSize(const QWindow* window);

// QTest's left-button input at client device points.
void Press(QWindow* window, QPoint device);
void Move(QWindow* window, QPoint device);
void Release(QWindow* window, QPoint device);
void Click(QWindow* window, QPoint device);

// A left-button release delivered straight to the window. Unlike QTest's, it runs no events
// afterwards, so the frame that the release asks for has not been painted yet when it returns.
void SendRelease(QWindow* window, QPoint device);
// A wheel turn at a desktop position (see GlobalOf), delivered the same way.
void SendWheel(QWindow* window, QPoint global);

// What the screen shows of the view's GL window.
QImage Grab(CPinzetView* view);

// The main window on 40 numbered records, the panel hidden and the view 800 × 400 device
// pixels, before each case; surface is the view's GL window.
class NavigationFixture : public testing_support::MainWindowFixture {
    Q_OBJECT
public:
    NavigationFixture() : MainWindowFixture(NumberedRecords(40)) {}

protected:
    QWindow* surface = nullptr;

protected slots:
    void init();
};
// The middle of the object's red in a picture of the scene, or a null point.
QPoint ObjectOnScreen(const QImage& picture);

inline constexpr QRgb kWhite = 0xffffffff;
inline constexpr QRgb kBlue = 0xff0000ff;
inline constexpr QRgb kYellow = 0xffffff00;
inline constexpr QRgb kBlack = 0xff000000;
// What an XOR of the yellow pen makes of a pixel.
inline QRgb XorYellow(QRgb pixel) {
    return pixel ^ 0x00ffff00;
}

}  // namespace navigation_test
