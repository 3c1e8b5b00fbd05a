// Pacing: the pause after every frame bounds the frame rate and shows the frame's picture and
// panel together; input is handled between two frames while playback runs back to back.
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "ScreenWatcher.h"
#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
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

    void aPausedFrameShowsItsPictureAndFieldsThroughThePause_data() {
        QTest::addColumn<bool>("playing");
        QTest::newRow("stopped") << false;
        QTest::newRow("playing") << true;
    }
    void aPausedFrameShowsItsPictureAndFieldsThroughThePause() {
        QFETCH(bool, playing);
        // Records whose fingers swing far from one to the next, so every picture differs.
        CloseMainWindow();
        QByteArray records;
        for (int k = 1; k <= 20; ++k) {
            const float swing = k % 2 ? 40.0f : -40.0f;
            records += RecordLine({float(k), 0.04f, 0.08f,  3 * swing, swing,  -swing, swing,
                                   -swing,   swing, 0.078f, 0.055f,    0.022f, 0.02f,  0.0165f,
                                   0.008f,   0.03f, 0.024f, 0.01f,     0.04f,  0.08f,  0.006f});
        }
        WriteSimFile(records);
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        QVERIFY(view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen);
        view->Invalidate();
        QVERIFY(RunFrames(1));  // the panel's fields filled

        const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
        ScreenWatcher watcher(area);
        QVERIFY(watcher.Start());
        QVERIFY(RunUntil([&] { return watcher.SightingCount() > 0; }));
        constexpr int kPauseMs = 1500;
        g_playback.frameDelayMs = kPauseMs;
        // Playing, the fields put their texts on screen themselves; the pump stays off, so the
        // frame asked for is the only one.
        if (playing) view->m_bRunning = 1;
        const auto start = std::chrono::steady_clock::now();
        view->RedrawNow();  // one frame: the record read, drawn, put on screen, and the pause
        const auto end = std::chrono::steady_clock::now();
        watcher.Stop();
        g_playback.frameDelayMs = 0;
        QVERIFY(end - start >= std::chrono::milliseconds(kPauseMs));

        // What the frame left on screen, once the display has everything the program sent.
        QCoreApplication::processEvents();
        const QImage final = ScreenWatcher::Grab(area);
        // Long before the pause ended (drawing the frame takes a small part of it), the screen
        // already showed the new picture and the new fields together.
        const auto early = end - std::chrono::milliseconds(kPauseMs / 3);
        bool shownEarly = false;
        const auto sightings = watcher.Sightings();
        for (const ScreenWatcher::Sighting& s : sightings)
            shownEarly = shownEarly || (s.at <= early && s.picture == final);
        if (!shownEarly) {
            for (std::size_t i = 0; i < sightings.size(); ++i)
                sightings[i].picture.save(QStringLiteral("%1/paused_frame_seen_%2.png")
                                              .arg(QCoreApplication::applicationDirPath())
                                              .arg(i));
            final.save(QCoreApplication::applicationDirPath() + "/paused_frame_final.png");
        }
        QVERIFY2(shownEarly, qPrintable(QString("%1 pictures seen in the pause, none of them the "
                                                "frame's own early enough")
                                            .arg(sightings.size())));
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
