// The playback loop through the real main window: the idle pump, holds, Start/Stop/Restart.
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {
// Records numbered 1..n in value 0.
SimRecordList NumberedRecords(int n) {
    SimRecordList records;
    // Value 3 repeats the number, so a test can see that the rest of the record moved along with
    // value 0. Record 5 is 5, 0.5, 1.0, 5.
    for (int k = 1; k <= n; ++k) records.push_back({float(k), 0.1f * k, 0.2f * k, float(k)});
    return records;
}
CPinzetApp* App() {
    return CPinzetApp::Instance();
}
// The rule that the pump tests check: the view is registered with the application for idle
// repaints exactly while m_bRunning is 1. Comparing the two booleans catches a mismatch in either
// direction.
bool PumpMatchesRunning() {
    return (App()->m_pAnimView == View()) == (View()->m_bRunning == 1);
}
}  // namespace

class PlaybackLoopTest : public MainWindowFixture {
    Q_OBJECT
public:
    // Forty records leave room for tests that match records against painted frames; past the last
    // record the number would stop rising.
    PlaybackLoopTest() : MainWindowFixture(NumberedRecords(40)) {}

private slots:

    void firstPaintReadsRecordOneAndLeavesPlaybackStopped() {
        // The window has already painted once, which used up the first-frame flag and read record
        // 1 without the pump.
        QCOMPARE(view->m_bFirstFrame, 0);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(App()->m_pAnimView, nullptr);
        QCOMPARE(CurrentRecordNumber(), 1);
        QCOMPARE(g_simFrame.value[3], 1.0f);
        frame->UpdateCommandStates();
        QVERIFY(frame->Action(cmd::kStop)->isChecked());
        QVERIFY(!frame->Action(cmd::kStart)->isChecked());
    }

    void startAdvancesOneRecordPerIdleFrame() {
        const int record0 = CurrentRecordNumber();
        const long frames0 = PaintedFrames();
        frame->RouteCommand(cmd::kStart);
        QVERIFY(view->m_bRunning);
        QCOMPARE(App()->m_pAnimView, view);
        QVERIFY(frame->Action(cmd::kStart)->isChecked());
        QVERIFY(RunFrames(10));
        frame->RouteCommand(cmd::kStop);
        // RunFrames(10) may let more than ten frames through, so the record count is compared with
        // the frames really painted, not with 10.
        QCOMPARE(long(CurrentRecordNumber() - record0), PaintedFrames() - frames0);
        QVERIFY(PaintedFrames() - frames0 >= 10);
        QVERIFY(frame->Action(cmd::kStop)->isChecked());
    }

    void menuStopStopsButARepaintWithoutHoldStillAdvances() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(3));
        frame->RouteCommand(cmd::kStop);
        QCOMPARE(App()->m_pAnimView, nullptr);
        const int stopped = CurrentRecordNumber();
        const long frames = PaintedFrames();
        // Here the wait has to run out: a frame within the 300 ms would mean that something still
        // repaints.
        QVERIFY2(!RunUntil([&] { return PaintedFrames() > frames; }, 300), "the pump is off");
        view->Invalidate();
        QVERIFY(RunUntil([&] { return PaintedFrames() == frames + 1; }));
        // Stopping ends the pump but sets no hold. Stopped at record 4, one repaint would read
        // record 5 while m_bRunning stays 0.
        QCOMPARE(CurrentRecordNumber(), stopped + 1);
        QCOMPARE(view->m_bRunning, 0);
    }

    void resizeHoldsTheNextFrameAndStops() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(3));
        view->OnSize(640, 400);
        QCOMPARE(view->m_bHoldFrame, 1);
        // Taken before the event loop runs again, so the held frame has not been painted yet. That
        // frame keeps this record, clears the hold and stops playback.
        const int held = CurrentRecordNumber();
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QCOMPARE(CurrentRecordNumber(), held);
        QCOMPARE(view->m_bHoldFrame, 0);
        QVERIFY(PumpMatchesRunning());

        // A real resize of the window does the same while running.
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(2));
        const double aspect = view->m_dAspect;
        // Wider and lower at once, so the aspect has to change whatever the starting size was.
        frame->resize(frame->width() + 120, frame->height() - 60);
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QVERIFY(view->m_dAspect != aspect);
    }

    void restartMakesTheNextReadReturnRecordOne() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(6));
        // Being well past record 1 makes sure that finding it again below is the work of Restart.
        QVERIFY(CurrentRecordNumber() > 3);
        frame->RouteCommand(cmd::kRestart);
        QVERIFY(view->m_bRunning);
        QCOMPARE(g_playback.stopRequested, 0);
        // Restart leaves playback running. Without this Stop the pump could paint a second frame
        // before the check, and record 2 would be showing.
        frame->RouteCommand(cmd::kStop);
        const long frames = PaintedFrames();
        QVERIFY(RunUntil([&] { return PaintedFrames() > frames; }));
        QCOMPARE(CurrentRecordNumber(), 1);
        QCOMPARE(view->m_bFirstFrame, 0);
    }

    void pastTheLastRecordTheLastStaysAndThePumpRuns() {
        // With five records, thirty frames run well past the end; the reads after the fifth record
        // must leave its values in place.
        Restart(NumberedRecords(5));
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(30));
        QCOMPARE(CurrentRecordNumber(), 5);
        QCOMPARE(g_simFrame.value[3], 5.0f);
        QVERIFY(view->m_bRunning);
        QVERIFY2(RunFrames(5), "the pump keeps repainting at the end of the file");
    }

    void pumpIsRegisteredExactlyWhileRunning() {
        // The list repeats Stop and Start and restarts after a stop, so commands that change
        // nothing must keep the registration right as well.
        const int commands[] = {cmd::kStart, cmd::kStop,  cmd::kStop, cmd::kRestart,
                                cmd::kStart, cmd::kStart, cmd::kStop, cmd::kRestart};
        for (int id : commands) {
            frame->RouteCommand(id);
            QVERIFY2(PumpMatchesRunning(), qPrintable(QString::number(id)));
            // The result is ignored on purpose: after Stop no frames come and the wait just runs
            // out, while after Start two frames pass.
            RunFrames(2, 2000);
            QVERIFY2(PumpMatchesRunning(), qPrintable(QString::number(id)));
        }
        g_playback.stopRequested = 1;  // a hold: the next frame unregisters the view
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QVERIFY(PumpMatchesRunning());
    }

    void stopRequestHoldsUntilStart() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(2));
        g_playback.stopRequested = 1;
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        const int held = CurrentRecordNumber();
        // Unlike after the menu's Stop, this repaint reads nothing, because stopRequested is a
        // hold that outlasts the frame which stopped playback.
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(CurrentRecordNumber(), held);
        // Start clears the request, and the next frame reads on from the held record.
        frame->RouteCommand(cmd::kStart);
        QCOMPARE(g_playback.stopRequested, 0);
        QVERIFY(RunFrames(1));
        QVERIFY(CurrentRecordNumber() > held);
    }

    void aDestroyedViewIsNeverRepainted() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(2));
        CloseMainWindow();
        QCOMPARE(App()->m_pAnimView, nullptr);
        // With no view registered there is no idle work left, so OnIdle returns false.
        QVERIFY(!App()->OnIdle(0));
        // The condition is never true, so the loop runs for the full 200 ms.
        RunUntil([] { return false; }, 200);  // the loop idles without touching the old view
        // Opens a main window again before the test ends, since the one closed above is gone.
        Start(NumberedRecords(40));
    }

    void playbackWaitsWhileAModalDialogRuns() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(2));
        QDialog dialog(frame);
        // The -1 in during makes the comparison below fail if the second timer never fires.
        long before = -1, during = -1;
        // Counting starts 100 ms in, once the dialog's own event loop is running, and covers about
        // 300 ms. The dialog is the context of both timers, so neither can fire after it is
        // destroyed.
        QTimer::singleShot(100, &dialog, [&] { before = PaintedFrames(); });
        QTimer::singleShot(400, &dialog, [&] {
            during = PaintedFrames() - before;
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(during, 0L);
        QVERIFY(view->m_bRunning);
        QVERIFY2(RunFrames(3), "playback goes on once the dialog is closed");
    }

    void playbackWaitsWhileAMenuIsOpen() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(2));
        // Opened as the user opens it: a click on its title in the menu bar.
        QMenuBar* bar = frame->menuBar();
        QAction* execute = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == QStringLiteral("Execute")) execute = a;
        QVERIFY(execute && execute->menu());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(execute).center());
        QVERIFY(RunUntil([&] { return execute->menu()->isVisible(); }));

        // Forty passes of the event loop, each one waiting for the next tick.
        const long before = PaintedFrames();
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(5);
        // Forty ticks of 5 ms take about 200 ms, ample time for a running pump to paint.
        QVERIFY(RunUntil([&] { return ticks >= 40; }));
        QCOMPARE(PaintedFrames() - before, 0L);
        QVERIFY(view->m_bRunning);

        execute->menu()->close();
        QVERIFY2(RunFrames(3), "playback goes on once the menu is closed");
    }

    void framePauseAppliesToEveryFrame() {
        // The pause lives in the global playback state, so it is set back to 0 at the end for the
        // tests that follow.
        g_playback.frameDelayMs = 40;
        frame->RouteCommand(cmd::kStart);
        QElapsedTimer clock;
        clock.start();
        // The clock starts after the Start command, so the first counted frame may have begun
        // before it. One frame is therefore left out of the bound: five frames must take at least
        // 160 ms.
        const long frames0 = PaintedFrames();
        QVERIFY(RunFrames(5));
        const long frames = PaintedFrames() - frames0;
        frame->RouteCommand(cmd::kStop);
        // A lower bound only: every frame sleeps at least the pause.
        QVERIFY2(clock.elapsed() >= 40 * (frames - 1),
                 qPrintable(QString("%1 ms for %2 frames").arg(clock.elapsed()).arg(frames)));
        g_playback.frameDelayMs = 0;
    }
};

TACTILO_GUI_TEST_MAIN(PlaybackLoopTest)
#include "PlaybackLoopTest.moc"
