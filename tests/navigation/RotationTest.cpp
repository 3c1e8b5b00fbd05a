// View rotation towards a clicked point and both resets, driven through the real view.
#include <QTest>
#include <QWindow>

#include "NavigationTestSupport.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace navigation_test;

namespace {
// With the near plane at 1 and the far plane at 100, this depth lies about 20 units in front of
// the eye: 200 / (101 - 99 * 0.92).
constexpr float kSceneDepth = 0.96f;
}

// A rotation is armed by a command, started by a press and then advanced by repaints. The cases
// either step it by hand with RedrawNow, to look at single steps, or let the event loop run it to
// its end.
class RotationTest : public NavigationFixture {
    Q_OBJECT

    // Arms a rotation, clicks with the given depth under the cursor and lets it run out.
    void Rotate(QPoint click, float depth) {
        // The order matters: a frame drawn after FillDepth would replace the planted depth. Arming
        // asks for no repaint, so the value lasts until the click. A check that fails in here only
        // leaves this helper; the calling case runs on, already marked as failed.
        frame->RouteCommand(cmd::kViewRotation);
        FillDepth(view, depth);
        Click(surface, click);
        QVERIFY(RunUntil([&] { return view->m_bRotateSelect == 0; }));
        QVERIFY(Settle(view));
    }
    void ResetRotation() {
        frame->RouteCommand(cmd::kRotateInitialState);
        QVERIFY(Settle(view));
    }

private slots:

    // Follows one rotation frame by frame. 101 frames cover 100 equal parts of the way, because
    // the first one is drawn at the starting point.
    void rotationDraws101FramesAndEndsAboveThePick() {
        const Vec3 eye0 = view->m_eye;
        const QVector3D centre = ToQt(view->m_center);
        const double fovy = view->m_dFovy;
        const QImage before = Grab(view);

        frame->RouteCommand(cmd::kViewRotation);
        QCOMPARE(view->m_bRotateSelect, 1);
        QCOMPARE(view->m_nRotateStep, 0);
        QCOMPARE(view->m_bRunning, 0);
        QVERIFY2(!view->Surface()->RepaintPending(), "View rotation asks for no repaint");

        FillDepth(view, kSceneDepth);
        const QVector3D pick = ExpectedPick(view, {300, 180}, kSceneDepth);
        // Taken before the press, because the press may already draw the first frame, which
        // belongs in the count.
        const unsigned long frames0 = view->FramesDrawn();
        // The press starts the rotation; QTest lets it paint the first step at once.
        Press(surface, {300, 180});
        QCOMPARE(view->m_bRotateFly, 1);
        QCOMPARE(view->m_ptAnchor.x, 300);
        QCOMPARE(view->m_ptAnchor.y, 180);
        // Whether the press has painted yet depends on the event loop. Drawing only when the step
        // is still 0 leaves exactly one step done either way.
        if (view->m_nRotateStep == 0) view->RedrawNow();
        QCOMPARE(view->m_nRotateStep, 1);
        QVERIFY_NEAR(ToQt(view->m_pick), pick);
        // Its first frame shows the view as it was before the click.
        QCOMPARE(view->m_eye.x, eye0.x);
        QCOMPARE(view->m_eye.z, eye0.z);
        QTRY_COMPARE(Grab(view), before);
        Release(surface, {300, 180});

        // Every later step moves the eye along the straight line at its own height.
        for (int guard = 0; view->m_bRotateFly && guard < 1000; ++guard) {
            // Read before the repaint, since that frame uses the old step number and then raises
            // it. The loop sees k from 1, a hundredth of the way, to 100, the whole way.
            const int k = view->m_nRotateStep;
            view->RedrawNow();
            const double t = k / 100.0;
            QCOMPARE_NEAR(view->m_eye.x, eye0.x + t * (pick.x() - eye0.x), 1e-4);
            QCOMPARE_NEAR(view->m_eye.z, eye0.z + t * (pick.z() - eye0.z), 1e-4);
            QCOMPARE(view->m_eye.y, eye0.y);
        }
        QCOMPARE(long(view->FramesDrawn() - frames0), 101L);
        QCOMPARE(view->m_nRotateStep, 101);
        QCOMPARE(view->m_bRotateSelect, 0);
        QCOMPARE(view->m_bHoldFrame, 1);
        QCOMPARE_NEAR(view->m_eye.x, pick.x(), 1e-4);
        QCOMPARE_NEAR(view->m_eye.z, pick.z(), 1e-4);
        // The bases take over the end position, while the centre and the field of view keep the
        // values noted at the start.
        QCOMPARE(view->m_eyeBase.x, view->m_eye.x);
        QCOMPARE(view->m_eyeBase.z, view->m_eye.z);
        QCOMPARE(ToQt(view->m_center), centre);
        QCOMPARE(view->m_dFovy, fovy);
    }

    void rotationTowardsTheDrawnObjectEndsInFrontOfIt() {
        // Snapped to the logical grid because Click aborts on a device point that falls between
        // logical ones.
        const QPoint target = OnLogicalGrid(surface, ObjectOnScreen(Grab(view)));
        QVERIFY2(!target.isNull(), "the object is in the picture");
        const double eyeY = view->m_eye.y;
        frame->RouteCommand(cmd::kViewRotation);
        // No depth is planted here: the pick reads what the scene itself drew.
        Click(surface, target);
        QVERIFY(RunUntil([&] { return view->m_bRotateSelect == 0; }));
        // The pick lies on the object's front face, z = 0.5; the eye stands at its x and z.
        QCOMPARE_NEAR(view->m_pick.z, 0.5, 0.05);
        // The object's centre lies at value 1 times 30. Its face is 0.05 * 30 = 1.5 wide, so no
        // point of it is more than about 1.06 from the centre, however it is turned.
        QCOMPARE_NEAR(view->m_pick.x, g_simFrame.value[1] * 30.0, 1.1);
        QCOMPARE_NEAR(view->m_eye.x, view->m_pick.x, 1e-4);
        QCOMPARE_NEAR(view->m_eye.z, view->m_pick.z, 1e-4);
        QCOMPARE(view->m_eye.y, eyeY);
    }

    void clickDuringARotationDoesNotRetargetIt() {
        frame->RouteCommand(cmd::kViewRotation);
        FillDepth(view, kSceneDepth);
        const QVector3D pick = ExpectedPick(view, {300, 180}, kSceneDepth);
        Click(surface, {300, 180});
        while (view->m_nRotateStep < 5) view->RedrawNow();

        // 0.5 is a depth that a pick would accept, and it differs from the first one. If the
        // second click picked again, the eye would end somewhere else.
        FillDepth(view, 0.5f);
        Click(surface, {40, 40});
        // The click does move the anchor; only the pick and the path that is under way stay as
        // they were.
        QCOMPARE(view->m_ptAnchor.x, 40);
        QCOMPARE(view->m_ptAnchor.y, 40);
        QVERIFY(RunUntil([&] { return view->m_bRotateFly == 0; }));
        QCOMPARE(view->m_nRotateStep, 101);
        QVERIFY_NEAR(ToQt(view->m_pick), pick);
        QCOMPARE_NEAR(view->m_eye.x, pick.x(), 1e-4);
        QCOMPARE_NEAR(view->m_eye.z, pick.z(), 1e-4);
    }

    void pickOnTheBackgroundKeepsThePreviousPick() {
        // Before any pick the rotation heads for the centre shown at start.
        const Vec3 startCentre = view->m_center;
        Rotate({300, 180}, 1.0f);
        QCOMPARE(view->m_eye.x, startCentre.x);
        QCOMPARE(view->m_eye.z, startCentre.z);

        ResetRotation();
        // Worked out after the reset, because ExpectedPick uses the camera as it stands and the
        // rotation has to start from that same camera.
        const QVector3D pick = ExpectedPick(view, {300, 180}, kSceneDepth);
        Rotate({300, 180}, kSceneDepth);
        QVERIFY_NEAR(ToQt(view->m_pick), pick);

        // Both ends of the depth range count as background. The click is at another place than the
        // first, so a pick taken by mistake would show as a different point.
        for (float background : {0.0f, 1.0f}) {
            // Without the reset the eye would already stand at the old pick, and the checks below
            // would hold without any movement.
            ResetRotation();
            Rotate({60, 350}, background);
            QVERIFY_NEAR(ToQt(view->m_pick), pick);
            QCOMPARE_NEAR(view->m_eye.x, pick.x(), 1e-4);
            QCOMPARE_NEAR(view->m_eye.z, pick.z(), 1e-4);
        }
    }

    void rotationResetRestoresTheEyesXAndZOnly() {
        Rotate({300, 180}, kSceneDepth);
        // The zoom moves the centre and the field of view off their initial values, so that a
        // reset touching them would be noticed.
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        Press(surface, {100, 100});
        Release(surface, {300, 200});
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QVERIFY(Settle(view));
        view->m_eye.y = -5;  // nothing else moves the eye's height; the reset must not either
        const QVector3D centre = ToQt(view->m_center);
        const double fovy = view->m_dFovy;
        // Playback runs again here so that the check after the reset can show that the reset stops
        // it.
        frame->RouteCommand(cmd::kStart);

        frame->RouteCommand(cmd::kRotateInitialState);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(ToQt(view->m_eye), QVector3D(10, -5, 20));
        QCOMPARE(view->m_eyeBase.x, 10.0);
        QCOMPARE(view->m_eyeBase.z, 20.0);
        QCOMPARE(ToQt(view->m_center), centre);
        QCOMPARE(view->m_dFovy, fovy);
        QCOMPARE(view->m_bHoldFrame, 1);
        QVERIFY(view->Surface()->RepaintPending());
        const int record = CurrentRecordNumber();
        // The frame that shows the reset view is a held one: it is drawn without going on to the
        // next record.
        QVERIFY(RunFrames(1));
        QCOMPARE(CurrentRecordNumber(), record);
        QCOMPARE(view->m_bRunning, 0);
    }

    void zoomResetRestoresTheCentreAndFieldOfViewOnly() {
        Rotate({300, 180}, kSceneDepth);
        const QVector3D eye = ToQt(view->m_eye);
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, kSceneDepth);
        Press(surface, {100, 100});
        Release(surface, {300, 200});
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QVERIFY(Settle(view));
        // The field of view scales with the dragged height: 20 * 100 / 400 = 5 degrees.
        QCOMPARE_NEAR(view->m_dFovy, 5, 1e-12);

        frame->RouteCommand(cmd::kStart);
        const unsigned long frames0 = view->FramesDrawn();
        frame->RouteCommand(cmd::kZoomInitialState);
        QCOMPARE(view->m_bRunning, 0);
        // The command only sets this flag. The camera is put back during a later repaint, so the
        // case has to wait for the flag to clear.
        QCOMPARE(view->m_bZoomReset, 1);
        QVERIFY(RunUntil([&] { return view->m_bZoomReset == 0; }));
        QCOMPARE(view->m_dFovy, 20.0);
        QCOMPARE(view->m_dFovyBase, 20.0);
        QCOMPARE(ToQt(view->m_center), QVector3D(0, 1, 0));
        QCOMPARE(ToQt(view->m_centerBase), QVector3D(0, 1, 0));
        QCOMPARE(ToQt(view->m_eye), eye);
        // Still the count left by the finished fly; the reset does not touch it.
        QCOMPARE(view->m_nZoomStep, 10);
        const int record = CurrentRecordNumber();
        QVERIFY(Settle(view));
        QVERIFY(view->FramesDrawn() > frames0);
        QCOMPARE(CurrentRecordNumber(), record);
        QCOMPARE(view->m_bRunning, 0);
    }

    void noRecordIsReadWhileRotatingAndPlaybackStaysStopped() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(3));
        frame->RouteCommand(cmd::kViewRotation);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
        // Lets any outstanding frame finish first, so that the record number noted next is a
        // stable one to compare with.
        QVERIFY(Settle(view));
        const int record = CurrentRecordNumber();

        // Start while the rotation is armed: the next frame holds and stops again.
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QCOMPARE(CurrentRecordNumber(), record);

        FillDepth(view, kSceneDepth);
        Click(surface, {300, 180});
        QVERIFY(RunUntil([&] { return view->m_bRotateFly == 0; }));
        QVERIFY(Settle(view));
        QCOMPARE(CurrentRecordNumber(), record);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
    }
};

// The test class with Q_OBJECT is defined in this .cpp, so its moc output is included below, after
// the class.
TACTILO_GUI_TEST_MAIN(RotationTest)
#include "RotationTest.moc"
