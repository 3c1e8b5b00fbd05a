// The Plot dock's cost, measured in this one run:
//  1. playback frames per second of the real application on the bundled sample (looping), with
//     the Plot dock open on three values against without it, the GL view the same size in
//     both, repetitions interleaved, medians compared;
//  2. one redraw of the dock (decimation and drawing) over the whole run of 10^6 and 10^7
//     records, and after a zoom, with the memory the series takes.
//
//   tactilo_plot_dock_bench [--sample PATH] [--seconds S] [--reps N] [--size WxH]
// The last line of part 1 is the ratio open / closed.
#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MainWindowRun.h"
#include "Median.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "platform/Display.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "playback/RecordSeries.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "res/CommandIds.h"
#include "view/PinzetView.h"

namespace {

struct Options {
    QString sample = QStringLiteral(TACTILO_SAMPLE_DATA);
    double seconds = 1.5;
    int reps = 9;
    int width = 800;
    int height = 450;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--sample"))
            o.sample = QString::fromLocal8Bit(next());
        else if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = std::atof(next());
        else if (!std::strcmp(argv[i], "--reps"))
            o.reps = std::max(1, std::atoi(next()));
        else if (!std::strcmp(argv[i], "--size"))
            std::sscanf(next(), "%dx%d", &o.width, &o.height);
    }
    return o;
}

void RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(10);
    if (!done()) loop.exec();
}

// Frames per second of the application playing the sample in a loop.
double PlaybackFps(const Options& o, const QStringList& dockOptions) {
    QStringList args = {QStringLiteral("--data"), o.sample, QStringLiteral("--loop")};
    args << dockOptions;
    const bool withPlot = dockOptions.contains(QStringLiteral("--plot"));
    // The GL window the same size with the dock as without.
    CMainFrame* frame = StartSizedMainWindow(args, o.width, o.height);
    CPinzetView* view = frame->GetActiveView();
    if (withPlot) {
        CPlotDock* plot = PlotDockOf(frame);
        if (!plot || !plot->isVisible()) std::fprintf(stderr, "note: no plot shown\n");
        RunUntil([plot] { return plot == nullptr || plot->RecordCount() == 3000; });
        RunEventLoopFor(0.2);
    }
    // A resize holds the next frame, which then stops playback: let that frame come first.
    view->RedrawNow();
    frame->RouteCommand(cmd::kStart);
    RunEventLoopFor(0.2);  // steady state
    if (!view->m_bRunning) std::fprintf(stderr, "note: playback stopped\n");
    const unsigned long frames0 = view->FramesDrawn();
    QElapsedTimer clock;
    clock.start();
    RunEventLoopFor(o.seconds);
    const double fps = (view->FramesDrawn() - frames0) / (clock.nsecsElapsed() / 1e9);
    frame->RouteCommand(cmd::kStop);
    CloseMainWindowForNextRun();
    return fps;
}

// Milliseconds of one redraw of a dock holding `records` records of three values.
void RedrawCost(long long records, int reps) {
    QMainWindow window;
    window.resize(1000, 400);
    auto* dock = new CPlotDock({3, 4, 8});
    window.setCentralWidget(new QWidget);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.show();
    RunEventLoopFor(0.2);
    QElapsedTimer fill;
    fill.start();
    std::vector<std::pair<long long, SimFrame>> batch;
    constexpr long long kBatch = 100000;
    batch.reserve(kBatch);
    for (long long k = 1; k <= records; ++k) {
        SimFrame f = {};
        f.value[0] = static_cast<float>(k * 1e-3);
        f.value[3] = static_cast<float>(30 * std::sin(k * 1e-5) + std::sin(k * 0.37));
        f.value[4] = static_cast<float>(-40 + 20 * std::cos(k * 3e-6));
        f.value[8] = static_cast<float>(-30 + 10 * std::sin(k * 7e-6));
        batch.emplace_back(k, f);
        if (static_cast<long long>(batch.size()) == kBatch) {
            dock->Series().AddBatch(batch);
            batch.clear();
        }
    }
    dock->Series().AddBatch(batch);
    const double fillMs = fill.nsecsElapsed() / 1e6;
    std::size_t points = 0, bytes = 0;
    dock->Series().Read([&](const RecordSeries& s) {
        points = s.Size();
        bytes = s.MemoryBytes();
    });
    // The decimation, then the drawing.
    double decimateMs = 0;
    auto redraw = [&](const std::function<void()>& change) {
        std::vector<double> ms, decimate;
        for (int r = 0; r < reps; ++r) {
            QElapsedTimer clock;
            clock.start();
            change();
            decimate.push_back(clock.nsecsElapsed() / 1e6);
            dock->Plot()->replot(QCustomPlot::rpImmediateRefresh);
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        decimateMs = Median(decimate);
        return Median(ms);
    };
    const double whole = redraw([&] { dock->Refresh(); });
    const double wholeDecimate = decimateMs;
    int step = 0;
    const double zoomed = redraw([&] { dock->ZoomTime(step++ % 2 ? 2.0 : 0.5, records * 0.5e-3); });
    int drawn = 0;
    for (int s = 0; s < 3; ++s) drawn += dock->Graph(s)->data()->size();
    std::printf(
        "%9lld records: whole run %.2f ms (decimation %.2f), zoom %.2f ms (decimation %.2f) per "
        "redraw (median of %d); %d points drawn, series %zu points, %.1f MiB; collected in %.0f "
        "ms\n",
        records, whole, wholeDecimate, zoomed, decimateMs, reps, drawn, points, bytes / 1048576.0,
        fillMs);
}

}  // namespace

int main(int argc, char** argv) {
    PrepareDisplayEnvironment();  // as the program itself does
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options o = Parse(argc, argv);
    CPinzetApp app(argc, argv);

    std::printf("plot redraw, three values, 1000 x 400 window:\n");
    for (long long records : {1000000LL, 10000000LL}) RedrawCost(records, o.reps);

    // Interleaved: the machine's load changes alike for each.
    const QStringList plot = {QStringLiteral("--plot"), QStringLiteral("3,4,8")};
    const QStringList values = {QStringLiteral("--values")};
    std::vector<double> closed, open, valuesOpen, ratios;
    for (int r = 0; r < o.reps; ++r) {
        closed.push_back(PlaybackFps(o, {}));
        open.push_back(PlaybackFps(o, plot));
        valuesOpen.push_back(PlaybackFps(o, values));
        ratios.push_back(open.back() / closed.back());
        std::printf(
            "repetition %d: docks closed %.1f fps, Plot dock open %.1f fps, Values dock "
            "open %.1f fps\n",
            r + 1, closed.back(), open.back(), valuesOpen.back());
    }
    const double c = Median(closed), p = Median(open), v = Median(valuesOpen);
    std::printf("playback, docks closed: %.1f frames per second (median of %d, %dx%d)\n", c, o.reps,
                o.width, o.height);
    std::printf("playback, Values dock open: %.1f frames per second, ratio %.3f\n", v, v / c);
    std::printf("playback, Plot dock open on 3 values: %.1f frames per second (median of %d)\n", p,
                o.reps);
    std::printf("median of the repetitions' ratios open/closed: %.3f\n", Median(ratios));
    std::printf("ratio open/closed: %.3f\n", p / c);
    return 0;
}
