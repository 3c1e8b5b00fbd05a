// The application's playback path against a bare loop that draws the same scene into a plain
// double-buffered GL window, both measured in this one run: frame rate, CPU per frame of the main
// thread and of the whole process, and allocations per frame, with the Information panel open
// and closed, at several window sizes; and the peak resident memory after playing a small and a
// large generated file.
//
//   tactilo_frame_rate [--size WxH]... [--seconds S] [--reps N] [--threads N]
//                      [--records-small N] [--records-large N] [--no-memory] [--no-docks]
//                      [--only-docks] [--docks-options "OPTIONS"]
// Without --size it measures at 320x240, 800x600, 1024x697 and 1600x1000. The last line is the
// ratio of CPU per frame, bare / application with the panel open, at each size, beside the
// ratio of frame rates, application / bare; then the same with the replay bar and the Plot and
// Values docks (or the options given). Both windows must be wholly on the screen (a window
// partly off it swaps less): the bench target gives Xvfb a screen large enough for them side by
// side, and a note says when one is not.
#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "MainWindowRun.h"
#include "Median.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/Display.h"
#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "scene/Scene.h"
#include "view/GLState.h"
#include "view/PinzetView.h"

namespace {

struct Size {
    int width;
    int height;
};

// The sizes the frame rates are measured at when no --size is given: a small window, the
// default one, the frame's own start size and a large one.
constexpr Size kDefaultSizes[] = {{320, 240}, {800, 600}, {1024, 697}, {1600, 1000}};

struct Options {
    std::vector<Size> sizes;
    double seconds = 0.6;
    int reps = 15;
    int rasterThreads = 4;
    long recordsSmall = 1000;
    long recordsLarge = 1000000;
    bool memory = true;
    bool docks = true;
    bool onlyDocks = false;
    // The options of the docks' case.
    QStringList docksOptions = {"--plot", "angle,f1j1,f2j1", "--values"};
};

Options Parse(int argc, char** argv) {
    Options o;
    if (const char* threads = std::getenv("LP_NUM_THREADS")) o.rasterThreads = std::atoi(threads);
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--size")) {
            Size size = {0, 0};
            if (std::sscanf(next(), "%dx%d", &size.width, &size.height) == 2 && size.width > 0 &&
                size.height > 0)
                o.sizes.push_back(size);
        } else if (!std::strcmp(argv[i], "--seconds")) {
            o.seconds = std::atof(next());
        } else if (!std::strcmp(argv[i], "--reps")) {
            o.reps = std::max(1, std::atoi(next()));
        } else if (!std::strcmp(argv[i], "--threads")) {
            o.rasterThreads = std::atoi(next());
        } else if (!std::strcmp(argv[i], "--records-small")) {
            o.recordsSmall = std::atol(next());
        } else if (!std::strcmp(argv[i], "--records-large")) {
            o.recordsLarge = std::atol(next());
        } else if (!std::strcmp(argv[i], "--no-memory")) {
            o.memory = false;
        } else if (!std::strcmp(argv[i], "--no-docks")) {
            o.docks = false;
        } else if (!std::strcmp(argv[i], "--only-docks")) {
            o.onlyDocks = true;
        } else if (!std::strcmp(argv[i], "--docks-options")) {
            o.docksOptions = QString::fromLocal8Bit(next()).split(' ', Qt::SkipEmptyParts);
        }
    }
    if (o.sizes.empty()) o.sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
    return o;
}

// A record line per step, moving enough that every frame draws a different pose.
void WriteDataFile(const char* path, long records) {
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    for (long r = 0; r < records; ++r) {
        const double t = r * 0.001;
        const double a = 20.0 * ((r % 600) / 600.0 - 0.5);
        std::fprintf(f,
                     "%.3f 0.083 0.2 %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f "
                     "0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.1 0.166 0.02\n",
                     t, a, 30 + a, 20 - a, 10 + a, 5.0, 30 - a, 20 + a, 10 - a);
    }
    std::fclose(f);
}

double Seconds(clockid_t clock) {
    timespec t = {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What one measured run of a loop cost: its frames, the wall time, the CPU time of the main
// thread and of the whole process (the rasteriser's threads too), and the heap allocations made
// anywhere in the process.
struct LoopRun {
    long frames = 0;
    double wall = 0;
    double mainCpu = 0;
    double processCpu = 0;
    long allocations = 0;

    double Fps() const { return frames / wall; }
    double MainCpuMsPerFrame() const { return 1e3 * mainCpu / frames; }
    double ProcessCpuMsPerFrame() const { return 1e3 * processCpu / frames; }
    double AllocationsPerFrame() const { return double(allocations) / frames; }
};

// Reads the clocks and the allocation counter at the start and the end of a measured run.
class RunMeter {
public:
    void Start() {
        m_wall = Seconds(CLOCK_MONOTONIC);
        m_main = Seconds(CLOCK_THREAD_CPUTIME_ID);
        m_process = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        StartCountingAllocations();
    }
    LoopRun Stop(long frames) const {
        LoopRun run;
        run.allocations = StopCountingAllocations();
        run.frames = std::max(frames, 1L);
        run.wall = Seconds(CLOCK_MONOTONIC) - m_wall;
        run.mainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - m_main;
        run.processCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - m_process;
        return run;
    }

private:
    double m_wall = 0, m_main = 0, m_process = 0;
};

// The reference: the same scene code, size and fixed state in a plain GL window, nothing
// around it.
class BareLoop {
public:
    // at: where the window goes, beside the application's so that neither covers the other.
    BareLoop(Size size, QPoint at) : m_size(size) {
        m_window.setSurfaceType(QWindow::OpenGLSurface);
        RequestPixelFormat(&m_window);
        m_window.setGeometry(QRect(at, QSize(size.width, size.height)));
        m_window.show();
        std::string reason;
        m_rc = CreateRenderingContext(&m_window, &reason);
        if (!m_rc) {
            std::fprintf(stderr, "bare loop: %s\n", reason.c_str());
            std::exit(1);
        }
        RunEventLoopFor(0.2);  // mapped and exposed
        MakeCurrent(m_rc, &m_window);
        ApplyFixedGLState();
        glViewport(0, 0, size.width, size.height);
        ReleaseCurrent();
    }
    ~BareLoop() { DeleteContext(m_rc); }
    QRect Geometry() const { return m_window.frameGeometry(); }

    LoopRun Play(double seconds) {
        MakeCurrent(m_rc, &m_window);
        for (int i = 0; i < 5; ++i) Frame();  // steady state
        RunMeter meter;
        long frames = 0;
        meter.Start();
        const double end = Seconds(CLOCK_MONOTONIC) + seconds;
        while (Seconds(CLOCK_MONOTONIC) < end) {
            Frame();
            ++frames;
        }
        const LoopRun run = meter.Stop(frames);
        ReleaseCurrent();
        return run;
    }

private:
    void Frame() {
        ReadSimFrame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(20.0, double(m_size.width) / m_size.height, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(10, -2, 20, 0, -1, 0, 0, 1, 0);
        DrawScene();
        SwapBuffers(m_rc, &m_window);
    }

    Size m_size;
    QWindow m_window;
    QOpenGLContext* m_rc = nullptr;
};

// The application's own path: the real main window, idle pump, paint routine, frame routine,
// scene, and the Information panel open (as start-up leaves it) or closed by its Close button.
class ApplicationLoop {
public:
    // args: the command line, e.g. the options that dock the replay bar, plots and values.
    explicit ApplicationLoop(Size size, const QStringList& args = {}) {
        m_frame = StartSizedMainWindow(args, size.width, size.height);
        m_view = m_frame->GetActiveView();
    }
    // Where a window beside the main window's right edge goes.
    QPoint Beside() const { return QPoint(m_frame->frameGeometry().right() + 1, 0); }
    QRect Geometry() const { return m_frame->frameGeometry(); }
    // The GL window's size as it came out (docks beside it may keep it smaller).
    Size ViewSize() const { return {m_view->Surface()->width(), m_view->Surface()->height()}; }

    ~ApplicationLoop() { CloseMainWindowForNextRun(); }

    LoopRun Play(double seconds, bool panelOpen) {
        CEnergyDlg* panel = m_view->m_pInfoDlg;
        const bool open = panel && panel->m_bOpen;
        // Display > Information Dialog opens a new panel, which the next frame fills.
        if (panelOpen && !open) m_frame->RouteCommand(cmd::kInformationDialog);
        if (!panelOpen && open) panel->OnBnClickedClose();
        if (panelOpen && !(m_view->m_pInfoDlg && m_view->m_pInfoDlg->m_bOpen))
            std::fprintf(stderr, "note: no panel\n");
        m_frame->RouteCommand(cmd::kStart);
        RunEventLoopFor(std::min(0.1, seconds / 4));  // steady state
        RunMeter meter;
        const unsigned long frames0 = m_view->FramesDrawn();
        meter.Start();
        RunEventLoopFor(seconds);
        const LoopRun run = meter.Stop(static_cast<long>(m_view->FramesDrawn() - frames0));
        m_frame->RouteCommand(cmd::kStop);
        return run;
    }

private:
    CMainFrame* m_frame = nullptr;
    CPinzetView* m_view = nullptr;
};

// Heap allocations in `frames` calls of the frame routine itself (record read, projection and
// camera, scene, panel refresh and the paint of the changed fields), called as the paint routine
// calls it, with the context current and playback running (no event loop runs meanwhile, so the
// pump draws nothing).
long FrameRoutineAllocations(CMainFrame* frame, CPinzetView* view, int frames) {
    frame->RouteCommand(cmd::kStart);
    MakeCurrent(view->m_hRC, view->Surface());
    for (int i = 0; i < 50; ++i) view->RenderFrame();  // steady state
    StartCountingAllocations();
    for (int i = 0; i < frames; ++i) view->RenderFrame();
    const long n = StopCountingAllocations();
    ReleaseCurrent();
    frame->RouteCommand(cmd::kStop);
    return n;
}

// Heap allocations per frame in the frame's own code, measured through the real view.
void ReportAllocations() {
    CPinzetApp* app = CPinzetApp::Instance();
    if (!app->InitInstance()) std::exit(1);
    CMainFrame* frame = app->MainFrame();
    CPinzetView* view = frame->GetActiveView();
    RunEventLoopFor(0.3);
    CEnergyDlg* panel = view->m_pInfoDlg;
    const int frames = 500;

    const auto countFrames = [&] { return FrameRoutineAllocations(frame, view, frames); };
    const long withPanel = countFrames();
    StartCountingAllocations();
    for (int i = 0; i < frames; ++i) {
        g_simFrame.value[0] += 0.001f;
        g_simFrame.value[4] += 0.1f;
        panel->RefreshFields(true);
    }
    const long refresh = StopCountingAllocations();
    panel->OnBnClickedClose();
    RunEventLoopFor(0.1);
    const long withoutPanel = countFrames();
    // The same GL work without the frame routine around it: what the GL driver allocates itself.
    MakeCurrent(view->m_hRC, view->Surface());
    StartCountingAllocations();
    for (int i = 0; i < frames; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(20.0, 4.0 / 3.0, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(10, -2, 20, 0, -1, 0, 0, 1, 0);
        DrawScene();
    }
    const long driver = StopCountingAllocations();
    ReleaseCurrent();
    std::printf("allocations per frame inside the GL driver (same calls, no frame routine): %.3f\n",
                double(driver) / frames);
    std::printf("allocations per frame, reading + camera + scene, beyond the driver's: %.3f\n",
                double(withoutPanel - driver) / frames);
    std::printf("allocations per frame, the same with the panel refreshed and painted: %.3f\n",
                double(withPanel) / frames);
    std::printf("allocations per panel refresh (two values changing): %.3f\n",
                double(refresh) / frames);
    CloseMainWindowForNextRun();
}

// The same frame routine with the replay bar, Plot and Values docks: what telling them of each
// record costs beyond the frame itself (no event loop runs, so what they show waits for their
// next paint, as it does between two refreshes of the screen while playing).
void ReportDockAllocations(const QStringList& options) {
    CPinzetApp* app = CPinzetApp::Instance();
    auto countFrames = [&](const QStringList& args) {
        app->SetCommandLine(args);
        if (!app->InitInstance()) std::exit(1);
        CMainFrame* frame = app->MainFrame();
        CPinzetView* view = frame->GetActiveView();
        RunEventLoopFor(0.5);
        const int frames = 500;
        const long n = FrameRoutineAllocations(frame, view, frames);
        CloseMainWindowForNextRun();
        return double(n) / frames;
    };
    const double plain = countFrames({});
    const double docks = countFrames(options);
    std::printf(
        "allocations per frame of the frame routine with the replay bar, Plot and Values docks: "
        "%.3f (without them %.3f)\n",
        docks, plain);
}

// Child process: play `records` records through the real application and report peak RSS.
int MemoryChild(int argc, char** argv, long records) {
    CPinzetApp app(argc, argv);
    if (!app.InitInstance()) return 1;
    CMainFrame* frame = app.MainFrame();
    CPinzetView* view = frame->GetActiveView();
    frame->resize(160, 160);  // small, so a million frames take minutes, not hours
    RunEventLoopFor(0.3);
    frame->RouteCommand(cmd::kStart);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (view->FramesDrawn() >= static_cast<unsigned long>(records)) loop.quit();
    });
    poll.start(5);
    loop.exec();
    frame->RouteCommand(cmd::kStop);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %ld\n", static_cast<long>(view->FramesDrawn()), usage.ru_maxrss);
    return 0;
}

long PeakRssAfter(const char* self, long records, const QString& dir) {
    const QString file = dir + "/" + QString::number(records);
    QDir().mkpath(file);
    WriteDataFile((file + "/gl.dat").toLocal8Bit().constData(), records);
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        if (chdir(file.toLocal8Bit().constData()) != 0) _exit(1);
        const std::string n = std::to_string(records);
        execl(self, self, "--memory-child", n.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipefd[1]);
    char buf[128] = {};
    ssize_t got = read(pipefd[0], buf, sizeof buf - 1);
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long frames = 0, rss = -1;
    if (got > 0) std::sscanf(buf, "%ld %ld", &frames, &rss);
    std::printf("peak resident memory after %ld records: %ld KiB (%ld frames played)\n", records,
                rss, frames);
    return rss;
}

// The median of one figure over the repetitions, with the lowest and the highest.
struct Spread {
    double median;
    double low;
    double high;
};

Spread SpreadOf(const std::vector<double>& values) {
    return {Median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

std::vector<double> Figures(const std::vector<LoopRun>& runs, double (LoopRun::*figure)() const) {
    std::vector<double> values;
    for (const LoopRun& run : runs) values.push_back((run.*figure)());
    return values;
}

void PrintLoop(const char* name, const std::vector<LoopRun>& runs) {
    const Spread fps = SpreadOf(Figures(runs, &LoopRun::Fps));
    const Spread main = SpreadOf(Figures(runs, &LoopRun::MainCpuMsPerFrame));
    const Spread process = SpreadOf(Figures(runs, &LoopRun::ProcessCpuMsPerFrame));
    const Spread allocations = SpreadOf(Figures(runs, &LoopRun::AllocationsPerFrame));
    std::printf(
        "  %-27s %7.1f fps (%.1f-%.1f); CPU per frame: main thread %.3f ms (%.3f-%.3f), "
        "process %.3f ms (%.3f-%.3f); allocations per frame %.1f (%.1f-%.1f)\n",
        name, fps.median, fps.low, fps.high, main.median, main.low, main.high, process.median,
        process.low, process.high, allocations.median, allocations.low, allocations.high);
}

// Ratios of two loops run side by side, repetition by repetition.
std::vector<double> PairedRatios(const std::vector<LoopRun>& over,
                                 const std::vector<LoopRun>& under,
                                 double (LoopRun::*figure)() const) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < over.size(); ++i)
        ratios.push_back((over[i].*figure)() / (under[i].*figure)());
    return ratios;
}

struct RatioSummary {
    double cpuOpen;
    double fpsOpen;
    double mainOpen;  // CPU per frame of the main thread alone
};

// A window partly off the screen swaps less than it shows: the figures would flatter it.
void CheckOnScreen(const char* name, QRect window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && !screen->geometry().contains(window))
        std::printf(
            "  note: the %s (%dx%d at %d,%d) is not wholly on the %dx%d screen: give the "
            "display a larger screen\n",
            name, window.width(), window.height(), window.x(), window.y(),
            screen->geometry().width(), screen->geometry().height());
}

// The bare loop and the application with the panel open and closed, interleaved in one run
// with both windows up: every repetition runs each once, in an order that turns, so slow spells
// of a shared machine fall on all three alike.
RatioSummary MeasureAtSize(const Options& o, Size size) {
    std::vector<LoopRun> bare, open, closed;
    {
        ApplicationLoop application(size);
        BareLoop reference(size, application.Beside());
        CheckOnScreen("main window", application.Geometry());
        CheckOnScreen("bare loop's window", reference.Geometry());
        for (int r = 0; r < o.reps; ++r) {
            for (int k = 0; k < 3; ++k) {
                switch ((r + k) % 3) {
                    case 0:
                        bare.push_back(reference.Play(o.seconds));
                        break;
                    case 1:
                        open.push_back(application.Play(o.seconds, true));
                        break;
                    default:
                        closed.push_back(application.Play(o.seconds, false));
                        break;
                }
            }
        }
    }
    std::printf("%dx%d:\n", size.width, size.height);
    PrintLoop("bare loop", bare);
    PrintLoop("application, panel open", open);
    PrintLoop("application, panel closed", closed);
    const Spread cpuOpen = SpreadOf(PairedRatios(bare, open, &LoopRun::ProcessCpuMsPerFrame));
    const Spread mainOpen = SpreadOf(PairedRatios(bare, open, &LoopRun::MainCpuMsPerFrame));
    const Spread cpuClosed = SpreadOf(PairedRatios(bare, closed, &LoopRun::ProcessCpuMsPerFrame));
    const Spread mainClosed = SpreadOf(PairedRatios(bare, closed, &LoopRun::MainCpuMsPerFrame));
    const Spread fpsOpen = SpreadOf(PairedRatios(open, bare, &LoopRun::Fps));
    const Spread fpsClosed = SpreadOf(PairedRatios(closed, bare, &LoopRun::Fps));
    std::printf(
        "  ratio CPU per frame bare/application, process (main thread): panel open %.3f "
        "(%.3f-%.3f) (%.3f), panel closed %.3f (%.3f-%.3f) (%.3f); fps ratio "
        "application/bare: panel open %.3f (%.3f-%.3f), panel closed %.3f (%.3f-%.3f)\n",
        cpuOpen.median, cpuOpen.low, cpuOpen.high, mainOpen.median, cpuClosed.median, cpuClosed.low,
        cpuClosed.high, mainClosed.median, fpsOpen.median, fpsOpen.low, fpsOpen.high,
        fpsClosed.median, fpsClosed.low, fpsClosed.high);
    return {cpuOpen.median, fpsOpen.median, mainOpen.median};
}

// The same with the replay bar, the Plot dock (three values) and the Values dock docked, the
// panel open as start-up leaves it: against a bare loop of its own, interleaved.
RatioSummary MeasureDocksAtSize(const Options& o, Size size) {
    std::vector<LoopRun> bare, docks;
    Size shown = size;
    {
        ApplicationLoop application(size, o.docksOptions);
        // Against a bare loop of the view's own size: where the docks keep the view smaller, a
        // larger bare window would flatter the application.
        shown = application.ViewSize();
        BareLoop reference(shown, application.Beside());
        CheckOnScreen("main window with docks", application.Geometry());
        CheckOnScreen("bare loop's window", reference.Geometry());
        for (int r = 0; r < o.reps; ++r) {
            for (int k = 0; k < 2; ++k) {
                if ((r + k) % 2 == 0)
                    bare.push_back(reference.Play(o.seconds));
                else
                    docks.push_back(application.Play(o.seconds, true));
            }
        }
    }
    std::printf(
        "%dx%d with the replay bar, Plot and Values docks (the view %dx%d, the bare loop "
        "as large):\n",
        size.width, size.height, shown.width, shown.height);
    PrintLoop("bare loop", bare);
    PrintLoop("application with docks", docks);
    const Spread cpu = SpreadOf(PairedRatios(bare, docks, &LoopRun::ProcessCpuMsPerFrame));
    const Spread main = SpreadOf(PairedRatios(bare, docks, &LoopRun::MainCpuMsPerFrame));
    const Spread fps = SpreadOf(PairedRatios(docks, bare, &LoopRun::Fps));
    std::printf(
        "  ratio CPU per frame bare/application with docks, process (main thread): %.3f "
        "(%.3f-%.3f) (%.3f); fps ratio application with docks/bare: %.3f (%.3f-%.3f)\n",
        cpu.median, cpu.low, cpu.high, main.median, fps.median, fps.low, fps.high);
    return {cpu.median, fps.median, main.median};
}

}  // namespace

int main(int argc, char** argv) {
    PrepareDisplayEnvironment();  // as the program itself does
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && !std::strcmp(argv[1], "--memory-child"))
        return MemoryChild(argc, argv, std::atol(argv[2]));

    const Options o = Parse(argc, argv);
    // Read once, when the first context is made: every loop, and the memory runs, draw with the
    // same number of rasteriser threads.
    setenv("LP_NUM_THREADS", std::to_string(o.rasterThreads).c_str(), 1);
    CPinzetApp app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    WriteDataFile("gl.dat", 200000);

    if (o.memory) {
        const std::string self = QCoreApplication::applicationFilePath().toStdString();
        const long small = PeakRssAfter(self.c_str(), o.recordsSmall, work.path());
        const long large = PeakRssAfter(self.c_str(), o.recordsLarge, work.path());
        std::printf("peak resident memory, large minus small: %ld KiB (limit 2048)\n",
                    large - small);
    }

    if (!o.onlyDocks) ReportAllocations();
    if (o.docks) ReportDockAllocations(o.docksOptions);

    std::printf(
        "frame rates: %d repetitions of %.2g s per loop, interleaved; software rasteriser "
        "threads (LP_NUM_THREADS) %d in every loop; CPU per frame of the main thread and "
        "of the whole process\n",
        o.reps, o.seconds, o.rasterThreads);
    std::string cpuRatios, fpsRatios, mainRatios, cpuDocks, fpsDocks, mainDocks;
    const auto add = [](std::string& list, const std::string& at, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%s %.3f", list.empty() ? "" : ", ", at.c_str(), value);
        list += text;
    };
    for (const Size size : o.sizes) {
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        if (!o.onlyDocks) {
            const RatioSummary ratio = MeasureAtSize(o, size);
            add(cpuRatios, at, ratio.cpuOpen);
            add(fpsRatios, at, ratio.fpsOpen);
            add(mainRatios, at, ratio.mainOpen);
        }
        if (o.docks) {
            const RatioSummary docks = MeasureDocksAtSize(o, size);
            add(cpuDocks, at, docks.cpuOpen);
            add(fpsDocks, at, docks.fpsOpen);
            add(mainDocks, at, docks.mainOpen);
        }
    }
    if (!o.onlyDocks)
        std::printf(
            "ratio CPU per frame bare/application (panel open): %s; main thread alone: %s; fps "
            "ratio application/bare: %s\n",
            cpuRatios.c_str(), mainRatios.c_str(), fpsRatios.c_str());
    if (o.docks)
        std::printf(
            "ratio CPU per frame bare/application with docks: %s; main thread alone: %s; fps "
            "ratio application with docks/bare: %s\n",
            cpuDocks.c_str(), mainDocks.c_str(), fpsDocks.c_str());
    return 0;
}
