// A long run keeps memory flat: playback frame after frame (the file streamed again and again
// through Restart), then Information panels opened, refreshed and closed again and again. The
// resident set (/proc/self/statm) and the bytes in use (mallinfo2) are read at checkpoints; in
// the sanitizer build, where neither means much, the leak check at exit covers the run.
//
// CI plays 20,000 frames and makes 2,000 panel cycles, in both builds (about 60 s here, 90 s
// under the sanitizers). The full run is a million frames and ten thousand cycles, about 50
// minutes:
//   TACTILO_LONG_FRAMES=1000000 TACTILO_LONG_PANEL_CYCLES=10000 ./long_run_test
// or, configured with -DTACTILO_LONG_RUN=ON, `ctest -L long`.
#include <malloc.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

#include "RunScale.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "res/CommandIds.h"
#include "support/AppChecks.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessMemory.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace reliability;

namespace {

// A memory figure at three points of a run: after the warm-up (the first tenth), half-way
// through the rest, and at the end. Flat: whatever grows settles in the first half. A leak grows
// by the same amount in both halves, so the second half must grow by less than half of the
// first, or by no more than a slack below which the figure is noise.
struct MemoryCurve {
    long warm = 0, middle = 0, end = 0;

    long FirstHalf() const { return middle - warm; }
    long SecondHalf() const { return end - middle; }
    bool FlatWithin(long slackKiB) const {
        return SecondHalf() <= std::max(slackKiB, FirstHalf() / 2);
    }
};

// What the program holds from malloc right now, over all arenas, the GL driver's included.
long HeapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// The bytes in use move by some 70 KiB from one reading to the next (the panels' text layouts,
// the driver's per-frame buffers); 256 KiB is well above that and, over the CI run's second
// half, still less than 30 bytes a frame.
constexpr long kHeapSlackKiB = 256;
// Panel cycles: Qt's caches for the new windows take up to ~0.5 KiB a cycle for the first few
// thousand cycles in a fast run (seen in CI), and then settle (flat over 10,000 in the full run;
// heaptrack finds nothing left per cycle at exit). A panel never released costs ~4 KiB a cycle,
// so 1 KiB a cycle over the second half still tells the two apart.
constexpr long kHeapSlackPerPanelCycleKiB = 1;
// The resident set grows in steps while the bytes in use stay flat: the heap top moves up in
// 512 KiB steps as freed blocks of the driver's per-frame buffers cannot be reused for the next
// ones, and such steps of up to 4 MiB have been seen within a run. 8 MiB holds two of those.
constexpr long kResidentSlackKiB = 8 * 1024;

QString Describe(const char* what, const MemoryCurve& rss, const MemoryCurve& heap) {
    return QStringLiteral(
               "%1: resident %2 KiB after warm-up, %3 KiB half-way, %4 KiB at the end (%5 KiB, "
               "then %6 KiB); in use %7, %8, %9 KiB (%10 KiB, then %11 KiB); peak resident %12 "
               "KiB")
        .arg(what)
        .arg(rss.warm)
        .arg(rss.middle)
        .arg(rss.end)
        .arg(rss.FirstHalf())
        .arg(rss.SecondHalf())
        .arg(heap.warm)
        .arg(heap.middle)
        .arg(heap.end)
        .arg(heap.FirstHalf())
        .arg(heap.SecondHalf())
        .arg(PeakRssKiB());
}

}  // namespace

class LongRunTest : public QObject {
    Q_OBJECT

public:
    LongRunTest() {
        // The full run spends most of an hour in one test function, far past QtTest's default
        // five minutes a function; CTest's own timeout still ends a run that hangs.
        if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", "14400000");
    }

private:
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;

    // Plays until the view has drawn `frames` more, restarting the file every 2,500 frames (the
    // sample has 3,000 records); checks the program every 1,000 frames.
    void PlayFrames(long frames) {
        const unsigned long end = view->FramesDrawn() + static_cast<unsigned long>(frames);
        while (view->FramesDrawn() < end) {
            frame->RouteCommand(view->FramesDrawn() % 2500 < 1000 ? cmd::kRestart : cmd::kStart);
            const unsigned long chunk = std::min<unsigned long>(end, view->FramesDrawn() + 1000);
            QVERIFY2(
                RunUntil([&] { return view->FramesDrawn() >= chunk || !view->m_bRunning; }, 60000),
                "playback stalled");
            QVERIFY2(view->m_bRunning, "playback stopped by itself");
            const QString problem = ConsistencyProblem(view);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        frame->RouteCommand(cmd::kStop);
    }

    // One user cycle: Information Dialog, a frame that refreshes the new panel, its Close.
    void PanelCycle() {
        frame->RouteCommand(cmd::kInformationDialog);
        CEnergyDlg* panel = view->m_pInfoDlg;
        QVERIFY(panel && panel->m_bOpen);
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QPushButton* close = panel->Button(idc::kCloseButton);
        QVERIFY(close);
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(panel, close->rect().center()));
        QCOMPARE(panel->m_bOpen, 0);
        FlushDeferredDeletes();
    }
    void PanelCycles(long n) {
        for (long i = 0; i < n; ++i) {
            PanelCycle();
            if (QTest::currentTestFailed()) return;
        }
    }

    // Runs `total` units of work in twentieths, reading the memory figures after each, and
    // checks that they stay flat after the first tenth (the warm-up): the growth from there to
    // 55 % is compared with the growth from 55 % to the end.
    void Measure(const char* what, long total, long heapSlackKiB,
                 const std::function<void(long)>& run) {
        QElapsedTimer clock;
        clock.start();
        QString series;
        MemoryCurve rss, heap;
        long done = 0;
        for (int part = 1; part <= 20; ++part) {
            const long upTo = total * part / 20;
            run(upTo - done);
            if (QTest::currentTestFailed()) return;
            done = upTo;
            const long resident = CurrentRssKiB();
            const long inUse = HeapInUseKiB();
            series += QStringLiteral(" %1/%2").arg(resident).arg(inUse);
            long MemoryCurve::*point = part == 2    ? &MemoryCurve::warm
                                       : part == 11 ? &MemoryCurve::middle
                                       : part == 20 ? &MemoryCurve::end
                                                    : nullptr;
            if (point) {
                rss.*point = resident;
                heap.*point = inUse;
            }
        }
        const QString figures = Describe(what, rss, heap);
        qInfo("%ld %s in %.0f s; resident/in-use KiB by twentieths:%s; %s", total, what,
              clock.elapsed() / 1000.0, qPrintable(series), qPrintable(figures));
        QVERIFY(rss.warm > 0);
        if (SanitizerBuild()) {
            // Freed memory waits in the address sanitizer's quarantine and its allocator keeps no
            // figures malloc can report: the leak check at exit covers this run.
            return;
        }
        QVERIFY2(heap.FlatWithin(heapSlackKiB), qPrintable(figures));
        QVERIFY2(rss.FlatWithin(kResidentSlackKiB), qPrintable(figures));
    }

private slots:
    void initTestCase() {
        WriteSimFile(SampleSimFile());
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        // A small window draws faster; the frames are the same. The bars keep the frame from
        // becoming quite as small as asked.
        const int before = view->Surface()->width();
        frame->resize(200, 200);
        QVERIFY(RunUntil([&] { return view->Surface()->width() < before; }));
        qInfo("view %dx%d", view->Surface()->width(), view->Surface()->height());
        // The frame after a resize holds; let it pass before playing. On a busy display the
        // window system may deliver the new size in more than one step, each of them a resize
        // that holds the next frame again, so frames run until one no longer holds.
        QVERIFY(RunUntil([&] {
            view->Invalidate();
            return RunFrames(1) && view->m_bHoldFrame == 0;
        }));
    }
    void cleanupTestCase() { CloseMainWindow(); }

    void playbackKeepsMemoryFlat() {
        const long frames = EnvCount("TACTILO_LONG_FRAMES", 20000);
        Measure("playback", frames, kHeapSlackKiB, [this](long n) { PlayFrames(n); });
    }

    void panelCyclesKeepMemoryFlat() {
        const long cycles = EnvCount("TACTILO_LONG_PANEL_CYCLES", 2000);
        // The second half: from 55 % of the cycles to the end.
        const long slack = std::max(kHeapSlackKiB, kHeapSlackPerPanelCycleKiB * cycles * 45 / 100);
        Measure("panel cycles", cycles, slack, [this](long n) { PanelCycles(n); });
        const QString problem = ConsistencyProblem(view);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

TACTILO_GUI_TEST_MAIN(LongRunTest)
#include "LongRunTest.moc"
