// Zoom to a dragged rectangle and the zoom reset, driven through the real view with the mouse.
#include <GL/gl.h>

#include <QOpenGLContext>
#include <QTest>
#include <QVector2D>
#include <QWindow>
#include <cmath>

#include "NavigationTestSupport.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/Camera.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace navigation_test;

namespace {
// A depth inside the scene's range: the picked point lies near the camera's centre.
constexpr float kSceneDepth = 0.96f;
// Both the centre that a zoom reset restores and the base from which the first fly starts.
const QVector3D kResetCentre(0, 1, 0);

}  // namespace

// A zoom is armed by a command, given its rectangle by press and release, and then flown in ten
// repaints. Each step adds a tenth of the way from the base camera to the target: the point picked
// at the rectangle's middle, and a field of view scaled by the rectangle's height over the view's.
class ZoomTest : public NavigationFixture {
    Q_OBJECT

    void Drag(QPoint from, QPoint to) {
        // Both ends and the point halfway between them must be whole logical points, or
        // LogicalPoint aborts. From (100, 100) to (300, 200) the middle is (200, 150), which also
        // fits a scale of 2.
        Press(surface, from);
        Move(surface, (from + to) / 2);
        Move(surface, to);
        // QTest's release would run events and could draw the first step at once. Sent directly,
        // it leaves the fly at step 0 with the repaint still pending, so the caller can look at
        // both.
        SendRelease(surface, to);
    }
    // Repaints one at a time until the fly has ended; the number of frames drawn.
    long FlyToEnd() {
        const unsigned long frames0 = view->FramesDrawn();
        // The guard ends the loop when a fly never finishes; the caller's check of the frame count
        // or of the flag then fails instead of the run hanging.
        for (int guard = 0; view->m_bZoomFly && guard < 100; ++guard) view->RedrawNow();
        return long(view->FramesDrawn() - frames0);
    }
    void ResetZoom() {
        frame->RouteCommand(cmd::kZoomInitialState);
        // The flag clears in a repaint that draws no frame itself, so Settle is needed afterwards
        // to get the reset view drawn.
        QVERIFY(RunUntil([&] { return view->m_bZoomReset == 0; }));
        QVERIFY(Settle(view));
    }

private slots:

    void dragZoomsToThePickedPointInTenRepaints() {
        const QVector3D eye = ToQt(view->m_eye);
        frame->RouteCommand(cmd::kManualScaling);
        QCOMPARE(view->m_bZoomSelect, 1);
        // The fly flag is set as soon as the zoom is armed, but the camera stays put until the
        // release clears the selection flag.
        QCOMPARE(view->m_bZoomFly, 1);
        QCOMPARE(view->m_nZoomStep, 0);
        QVERIFY2(!view->Surface()->RepaintPending(), "Manual Scaling asks for no repaint");

        // Planted after the command and before the drag. A repaint in between would write the
        // scene's own depths over it, which is why the check above matters.
        FillDepth(view, kSceneDepth);
        // The pick is taken at the middle of the rectangle, not at either of its corners.
        const QVector3D pick = ExpectedPick(view, {200, 150}, kSceneDepth);
        Drag({100, 100}, {300, 200});
        QCOMPARE(view->m_ptAnchor.x, 100);
        QCOMPARE(view->m_ptAnchor.y, 100);
        QCOMPARE(view->m_ptRelease.x, 300);
        QCOMPARE(view->m_ptRelease.y, 200);
        QCOMPARE(view->m_bZoomSelect, 0);
        QVERIFY2(view->Surface()->RepaintPending(), "the release asks for the first step");

        // The first zoom flies from (0, 1, 0), not from the centre shown at start.
        view->RedrawNow();
        QCOMPARE(view->m_nZoomStep, 1);
        QVERIFY_NEAR(ToQt(view->m_pick), pick);
        QVERIFY_NEAR(ToQt(g_centerStep), (pick - kResetCentre) / 10);
        QVERIFY_NEAR(ToQt(view->m_center), kResetCentre + (pick - kResetCentre) / 10);
        // The target is 20 * 100 / 400 = 5 degrees, so each of the ten steps takes (5 - 20) / 10 =
        // -1.5 and the first one leaves 18.5.
        QCOMPARE(g_dFovyStep, -1.5);
        QCOMPARE(view->m_dFovy, 18.5);

        // The one added is the frame already drawn by RedrawNow above.
        QCOMPARE(FlyToEnd() + 1, 10L);
        QCOMPARE(view->m_nZoomStep, 10);
        QCOMPARE(view->m_bZoomFly, 0);
        QCOMPARE_NEAR(view->m_dFovy, 5, 1e-12);
        QVERIFY_NEAR(ToQt(view->m_center), pick);
        QCOMPARE(ToQt(view->m_eye), eye);
        // The bases take the end values only now, at the last step, so the next fly would start
        // from here.
        QCOMPARE(view->m_dFovyBase, view->m_dFovy);
        QCOMPARE(ToQt(view->m_centerBase), ToQt(view->m_center));
        QCOMPARE(view->m_bHoldFrame, 1);
    }

    void aReleaseOutsideTheViewIsNotSeen() {
        frame->RouteCommand(cmd::kManualScaling);
        Press(surface, QPoint(100, 100));
        Move(surface, QPoint(150, 150));
        // The window system still reports the button while it is held; the view takes no
        // notice of it outside its window, so the selection stays open.
        Release(surface, QPoint(DeviceSize(surface).width() + 30, 150));
        // The release at x = 830 lies outside the 800 pixel view, so for the view the button is
        // still down.
        QCOMPARE(view->m_bLButtonDown, 1);
        QCOMPARE(view->m_bZoomSelect, 1);
        Move(surface, QPoint(-6, 150));
        // The move to x = -6 is ignored as well; the corner keeps the last position inside.
        QCOMPARE(view->m_ptCorner.x, 150);
        Press(surface, QPoint(120, 120));
        Release(surface, QPoint(300, 200));
        QCOMPARE(view->m_bZoomSelect, 0);
        // The second press does not replace the anchor while the selection is open. The rectangle
        // therefore runs from the first press at 100 to the first release inside the view.
        QCOMPARE(view->m_ptAnchor.x, 100);
        QCOMPARE(view->m_ptRelease.x, 300);
    }

    void upwardDragAndClickAreMended_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<double>("fovy");
        // The first three rows drag the same 200 by 100 rectangle in different directions, so they
        // must give the same middle and the same 5 degrees.
        QTest::newRow("downward") << QPoint(100, 100) << QPoint(300, 200) << QPoint(200, 150)
                                  << 5.0;
        QTest::newRow("upward") << QPoint(300, 200) << QPoint(100, 100) << QPoint(200, 150) << 5.0;
        QTest::newRow("up and right")
            << QPoint(100, 200) << QPoint(300, 100) << QPoint(200, 150) << 5.0;
        // A height of 0 would scale the field of view to 0. It stays at 20 instead, while the
        // middle of the line still becomes the centre.
        QTest::newRow("flat drag")
            << QPoint(100, 120) << QPoint(300, 120) << QPoint(200, 120) << 20.0;
    }
    void upwardDragAndClickAreMended() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, centre);
        QFETCH(double, fovy);
        ResetZoom();  // every row starts from the same camera
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        // Has to come before the drag, while the camera is still the one the pick will be read
        // through.
        const QVector3D pick = ExpectedPick(view, centre, kSceneDepth);
        Drag(from, to);
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QCOMPARE_NEAR(view->m_dFovy, fovy, 1e-12);
        QVERIFY_NEAR(ToQt(view->m_center), pick);
    }

    // A click is a rectangle of no size: its only point serves as the middle, and the field of
    // view has no height to scale by.
    void clickRecentresAndKeepsTheFieldOfView() {
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        const QVector3D pick = ExpectedPick(view, {250, 120}, kSceneDepth);
        Click(surface, {250, 120});
        for (int guard = 0; view->m_bZoomFly && guard < 100; ++guard) {
            view->RedrawNow();
            // Checked after each step, not just at the end, so a field of view that strayed and
            // came back would be noticed.
            QCOMPARE(view->m_dFovy, 20.0);
        }
        QCOMPARE(view->m_bZoomFly, 0);
        QVERIFY_NEAR(ToQt(view->m_center), pick);
    }

    void secondManualScalingWaitsForTheNewRectangle() {
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        Drag({100, 100}, {300, 200});
        while (view->m_nZoomStep < 3) view->RedrawNow();
        QCOMPARE(view->m_nZoomStep, 3);
        // Three steps of -1.5 from 20.
        QCOMPARE(view->m_dFovy, 15.5);
        const QVector3D partway = ToQt(view->m_center);

        frame->RouteCommand(cmd::kManualScaling);
        // Arming again drops the step count to 0 but leaves the camera where the third step put
        // it.
        QCOMPARE(view->m_nZoomStep, 0);
        QCOMPARE(view->m_bZoomSelect, 1);
        // The fly waits: repaints draw frames but do not move the camera.
        const unsigned long frames0 = view->FramesDrawn();
        for (int i = 0; i < 3; ++i) view->RedrawNow();
        QCOMPARE(view->FramesDrawn() - frames0, 3UL);
        QCOMPARE(view->m_nZoomStep, 0);
        QCOMPARE(view->m_dFovy, 15.5);
        QCOMPARE(ToQt(view->m_center), partway);
        Press(surface, {100, 150});
        Move(surface, {200, 250});
        // An unfinished drag does not set the fly going either; only the release does.
        view->RedrawNow();
        QCOMPARE(view->m_nZoomStep, 0);

        // It restarts from the bases of the last completed fly, aiming at a field of view
        // scaled from the partly flown one.
        FillDepth(view, 0.9f);
        // The repaints above have drawn new depths, so a value had to be planted again. The
        // expected point uses the partly flown camera, since that is the one on the screen when
        // the pick is made.
        const QVector3D pick = ExpectedPick(view, {150, 200}, 0.9f);
        SendRelease(surface, {200, 250});
        view->RedrawNow();
        // 3.875 degrees: the partly flown 15.5 is scaled, not the base of 20.
        const double target = 15.5 / 400 * 100;
        // The start is still the base of 20, so this step gives 20 + (3.875 - 20) / 10 = 18.3875,
        // wider than the 15.5 shown just before.
        QCOMPARE(view->m_dFovy, 20 + (target - 20) / 10);
        QVERIFY_NEAR(ToQt(view->m_center), kResetCentre + (pick - kResetCentre) / 10);
        QCOMPARE(FlyToEnd() + 1, 10L);
        QCOMPARE_NEAR(view->m_dFovy, target, 1e-12);
        QVERIFY_NEAR(ToQt(view->m_center), pick);
    }

    // The reset command only leaves a request behind. A fly that is under way goes through its
    // remaining steps first, and the reset takes the repaint after the last one.
    void zoomResetDuringAFlyWaitsForItsLastStep() {
        const QVector3D eye = ToQt(view->m_eye);
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        const QVector3D pick = ExpectedPick(view, {200, 150}, kSceneDepth);
        Drag({100, 100}, {300, 200});
        while (view->m_nZoomStep < 3) view->RedrawNow();

        frame->RouteCommand(cmd::kZoomInitialState);
        QCOMPARE(view->m_bZoomReset, 1);
        // Stops as soon as the fly flag clears, which is before the repaint that carries out the
        // reset.
        FlyToEnd();
        QCOMPARE(view->m_nZoomStep, 10);
        QCOMPARE_NEAR(view->m_dFovy, 5, 1e-12);
        QVERIFY_NEAR(ToQt(view->m_center), pick);
        QCOMPARE(view->m_bZoomReset, 1);

        // The reset pass draws no frame; it asks for one that shows the reset view.
        const unsigned long frames0 = view->FramesDrawn();
        view->RedrawNow();
        QCOMPARE(view->FramesDrawn(), frames0);
        QCOMPARE(view->m_bZoomReset, 0);
        QCOMPARE(view->m_bHoldFrame, 1);
        QVERIFY(view->Surface()->RepaintPending());
        QCOMPARE(view->m_dFovy, 20.0);
        QCOMPARE(view->m_dFovyBase, 20.0);
        QCOMPARE(ToQt(view->m_center), kResetCentre);
        QCOMPARE(ToQt(view->m_centerBase), kResetCentre);
        // Nothing else: the eye, the step count and the last pick stay.
        QCOMPARE(ToQt(view->m_eye), eye);
        QCOMPARE(view->m_nZoomStep, 10);
        QVERIFY_NEAR(ToQt(view->m_pick), pick);
        // Noted before the frame that the reset asked for, to show that this frame stays on the
        // same record.
        const int record = CurrentRecordNumber();
        QVERIFY(RunFrames(1));
        QCOMPARE(CurrentRecordNumber(), record);
    }

    void pickOnTheBackgroundKeepsThePreviousPick() {
        // Before any pick the zoom heads for the centre shown at start.
        const QVector3D startCentre = ToQt(view->m_center);
        frame->RouteCommand(cmd::kManualScaling);
        // Depth 1.0 is no pick, so the fly heads for what the pick held at the start, and the
        // centre ends exactly where it was first shown.
        FillDepth(view, 1.0f);
        Drag({100, 100}, {300, 200});
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QCOMPARE(ToQt(view->m_center), startCentre);

        ResetZoom();
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        const QVector3D pick = ExpectedPick(view, {200, 150}, kSceneDepth);
        Drag({100, 100}, {300, 200});
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QVERIFY_NEAR(ToQt(view->m_pick), pick);

        for (float background : {0.0f, 1.0f}) {
            // Puts the centre back to (0, 1, 0), so that it has to travel to the old pick again
            // for the last check to hold.
            ResetZoom();
            frame->RouteCommand(cmd::kManualScaling);
            FillDepth(view, background);
            // The middle of this rectangle is (70, 340), away from the earlier (200, 150), so a
            // new pick would give another point.
            Drag({20, 300}, {120, 380});
            QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
            QVERIFY_NEAR(ToQt(view->m_pick), pick);
            QVERIFY_NEAR(ToQt(view->m_center), pick);
        }
    }

    void zoomOnTheDrawnObjectPicksItsFrontFace() {
        const QPoint target = OnLogicalGrid(surface, ObjectOnScreen(Grab(view)));
        QVERIFY2(!target.isNull(), "the object is in the picture");
        frame->RouteCommand(cmd::kManualScaling);
        // A rectangle 40 pixels high around the target: 20 * 40 / 400 = 2 degrees.
        Drag(target - QPoint(30, 20), target + QPoint(30, 20));
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QCOMPARE_NEAR(view->m_dFovy, 2, 1e-12);
        QCOMPARE(ToQt(view->m_center), ToQt(view->m_pick));

        // The object's front face is the plane z = 0.5, within its square about its centre.
        const QVector3D pick = ToQt(view->m_pick);
        // Values 1 and 2 place the object, scaled by 30 and with y negated: record 1, with 0.01
        // and 0.11, has its centre at (0.3, -3.3).
        const QVector2D centre(g_simFrame.value[1] * 30.0f, -g_simFrame.value[2] * 30.0f);
        // The side is 0.05 * 30 = 1.5, so half the diagonal is about 1.06. That is the farthest a
        // point of the square can be from its centre, so the bound holds at any angle.
        const float halfDiagonal = g_simFrame.value[18] * 30.0f / std::sqrt(2.0f);
        QCOMPARE_NEAR(pick.z(), 0.5f, 0.05f);
        QVERIFY2((pick.toVector2D() - centre).length() < halfDiagonal,
                 qPrintable(Shown(pick) + QStringLiteral(", the face's centre ") +
                            Shown(QVector3D(centre, 0.5f))));

        // A click on the white background keeps that pick.
        ResetZoom();
        const QPoint background(60, 380);
        // Makes sure that the pixel really shows background before the click relies on it.
        QCOMPARE(Grab(view).pixel(background), kWhite);
        frame->RouteCommand(cmd::kManualScaling);
        Click(surface, background);
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QCOMPARE(ToQt(view->m_pick), pick);
        QCOMPARE(ToQt(view->m_center), pick);
        QCOMPARE(view->m_dFovy, 20.0);
    }

    void depthIsReadFromTheRowViewportHeightMinusY_data() {
        // The columns are doubles because some rows lie between pixels, where cutting off the
        // fraction decides the result.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("inside");
        // Client row y is window row 400 - y, so client row 0 falls just outside the window
        // and reads as the background; the bottom client row 400 is window row 0.
        QTest::newRow("top row") << 200.0 << 0.0 << false;
        // 400 - 1 is window row 399, the topmost one that exists.
        QTest::newRow("second row") << 200.0 << 1.0 << true;
        QTest::newRow("bottom row") << 200.0 << 400.0 << true;
        // 400 - 401 is row -1, just below the lowest row.
        QTest::newRow("below the window") << 200.0 << 401.0 << false;
        // The row is truncated after the subtraction: 400 - 0.5 is row 399.
        QTest::newRow("half a row down") << 200.0 << 0.5 << true;
        // 799.9 is cut to column 799, the last one; 800 is already one past it.
        QTest::newRow("last column") << 799.9 << 10.0 << true;
        QTest::newRow("right of the window") << 800.0 << 10.0 << false;
        // Truncation would take these onto column 0 and row 0; they lie outside all the same.
        QTest::newRow("half a column left") << -0.5 << 10.0 << false;
        // 400 - 400.5 is -0.5, which truncation alone would turn into row 0, so the range has to
        // be tested before the fraction is cut off.
        QTest::newRow("half a row below") << 200.0 << 400.5 << false;
        QTest::newRow("far away") << 5000.0 << -3000.0 << false;
    }
    void depthIsReadFromTheRowViewportHeightMinusY() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, inside);
        QCOMPARE(DeviceSize(surface).width(), 800);
        FillDepth(view, 0.25f);
        // FillDepth released the context, and both calls on the view below need it current. They
        // are made directly because mouse input through whole device points could not carry these
        // fractions.
        view->m_hRC->makeCurrent(surface);
        const float depth = view->ReadDepthAt(x, y);
        double X = 0, Y = 0, Z = 0;
        // Given the planted depth instead of the one just read, so the mapping is also checked for
        // points where no depth can be read.
        view->UnProjectPoint(x, y, 0.25, &X, &Y, &Z);
        view->m_hRC->doneCurrent();

        QCOMPARE(IsPickDepth(depth), inside);
        // The depth buffer may store 0.25 slightly rounded, hence a tolerance instead of equality.
        if (inside) QCOMPARE_NEAR(depth, 0.25f, 1e-6f);
        QVERIFY_NEAR(QVector3D(float(X), float(Y), float(Z)),
                     ExpectedPick(view, QPointF(x, y), 0.25f));
    }

    void noRecordIsReadWhileZoomingAndPlaybackStaysStopped() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(3));
        frame->RouteCommand(cmd::kManualScaling);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
        // Frames still outstanding from playback are drawn first, so the record number noted next
        // no longer changes by itself.
        QVERIFY(Settle(view));
        const int record = CurrentRecordNumber();

        // Start while the zoom is armed: the next frame holds and stops again.
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QCOMPARE(CurrentRecordNumber(), record);

        FillDepth(view, kSceneDepth);
        // The whole fly repaints the view while the record must stay the same, so none of its
        // frames may read on.
        Drag({100, 100}, {300, 200});
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QVERIFY(Settle(view));
        QCOMPARE(CurrentRecordNumber(), record);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
    }

    void commandsAreInTheViewsMessageMap() {
        for (int id : {cmd::kManualScaling, cmd::kZoomInitialState, cmd::kViewRotation,
                       cmd::kRotateInitialState}) {
            CommandState state;
            // Starts as disabled, so that finding it enabled afterwards proves that the view's
            // handler set it.
            state.enabled = false;
            QVERIFY2(view->OnUpdateCommand(id, state), qPrintable(QString::number(id)));
            QVERIFY(state.enabled);
            QVERIFY(!state.checked);
        }
        // Sent to the view itself, not through the frame as in the other cases; the flag shows
        // that the command was carried out and not just accepted.
        QVERIFY(view->OnCommand(cmd::kViewRotation));
        QCOMPARE(view->m_bRotateSelect, 1);
    }
};

TACTILO_GUI_TEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
