#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QVector3D>

#include "view/ViewTypes.h"

class CMainFrame;
class CPinzetView;
class QWindow;

namespace navigation_test {

// Records numbered 1..n in value 0, each in a slightly different pose.
QByteArray NumberedRecords(int n);
// Value 0 of the current record.
int Record();

// Resizes the main window until the view's GL window is the given number of pixels high and
// the view has drawn at that size.
bool SetViewHeight(CMainFrame* frame, CPinzetView* view, int height);
// Hides the Information panel, which floats over the picture, and waits for the repaint of
// what it covered.
// Starts the main window on 40 numbered records with the panel hidden and the view 800 × 400.
bool StartNavigationWindow(CMainFrame** frame, CPinzetView** view, QWindow** surface);
bool HidePanel(CPinzetView* view);
// Runs the event loop until no repaint of the view is pending.
bool Settle(CPinzetView* view);

// Fills the depth buffer of the frame last drawn with one value, as if something had been
// drawn there at that depth all over the view; the next pick reads it.
void FillDepth(CPinzetView* view, float depth);

// The world point under a client point at a window depth, for the camera the view draws with
// now, worked out with Qt's own matrices.
QVector3D ExpectedPick(const CPinzetView* view, QPointF client, float depth);
QVector3D ToQt(Vec3 v);
// Coordinates agree to within what single-precision depth and matrices allow.
bool Near(QVector3D a, QVector3D b, float tolerance = 2e-3f);
QByteArray Describe(QVector3D actual, QVector3D expected);
#define QVERIFY_NEAR(actual, expected)                      \
    QVERIFY2(::navigation_test::Near((actual), (expected)), \
             ::navigation_test::Describe((actual), (expected)).constData())

// A left-button release delivered straight to the window. Unlike QTest's, it runs no events
// afterwards, so the frame that the release asks for has not been painted yet when it returns.
void SendRelease(QWindow* window, QPoint client);
// A wheel turn at a screen position, delivered the same way.
void SendWheel(QWindow* window, QPoint global);

// What the screen shows of the view's GL window.
QImage Grab(CPinzetView* view);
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
