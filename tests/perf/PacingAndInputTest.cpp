// Pacing: the pause after every frame bounds the frame rate; input is handled between two frames
// while playback runs back to back.
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "app/MainFrame.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {
// Notes how many frames had been drawn when the first mouse press reached the view's window.
class PressWatcher : public QObject {
public:
    explicit PressWatcher(CPinzetView* view) : m_view(view) {}
    long framesAtPress = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && framesAtPress < 0)
            framesAtPress = static_cast<long>(m_view->FramesDrawn());
        return false;
    }

private:
    CPinzetView* m_view;
};
}  // namespace

class PacingAndInputTest : public MainWindowFixture {
    Q_OBJECT
public:
    PacingAndInputTest() : MainWindowFixture(CountingRecords(2000)) {}

private slots:

    void aPauseOfOneHundredMillisecondsGivesAtMostTenFramesASecond() {
        g_playback.frameDelayMs = 100;
        frame->RouteCommand(cmd::kStart);
        QElapsedTimer clock;
        clock.start();
        const long frames0 = PaintedFrames();
        RunUntil([] { return false; }, 1200);
        const long frames = PaintedFrames() - frames0;
        const qint64 elapsed = clock.elapsed();
        frame->RouteCommand(cmd::kStop);
        g_playback.frameDelayMs = 0;
        // Every frame sleeps 100 ms, so no more frames than whole tenths of a second went by
        // (one more for the frame under way when the clock started).
        QVERIFY2(frames <= elapsed / 100 + 1,
                 qPrintable(QString("%1 frames in %2 ms").arg(frames).arg(elapsed)));
        QVERIFY(frames >= 1);
    }

    void aClickDuringPlaybackIsHandledBeforeTheNextFrameButOne() {
        for (int pause : {0, 30}) {
            g_playback.frameDelayMs = pause;
            frame->RouteCommand(cmd::kStart);
            QVERIFY(RunFrames(5));
            PressWatcher watcher(view);
            view->Surface()->installEventFilter(&watcher);
            const long posted = PaintedFrames();
            const QPointF at(50, 50);
            QCoreApplication::postEvent(
                view->Surface(),
                new QMouseEvent(QEvent::MouseButtonPress, at, at, view->Surface()->mapToGlobal(at),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QVERIFY(RunUntil([&] { return watcher.framesAtPress >= 0; }));
            view->Surface()->removeEventFilter(&watcher);
            QCoreApplication::postEvent(
                view->Surface(), new QMouseEvent(QEvent::MouseButtonRelease, at, at,
                                                 view->Surface()->mapToGlobal(at), Qt::LeftButton,
                                                 Qt::NoButton, Qt::NoModifier));
            RunUntil([&] { return view->m_bLButtonDown == 0; });
            frame->RouteCommand(cmd::kStop);
            // At most the frame already being drawn when the click came finishes first.
            QVERIFY2(watcher.framesAtPress - posted <= 1,
                     qPrintable(QString("pause %1: %2 frames before the press was handled")
                                    .arg(pause)
                                    .arg(watcher.framesAtPress - posted)));
            QCOMPARE(view->m_bLButtonDown, 0);
        }
        g_playback.frameDelayMs = 0;
    }
};

TACTILO_GUI_TEST_MAIN(PacingAndInputTest)
#include "PacingAndInputTest.moc"
