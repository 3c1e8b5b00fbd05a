// Two recordings side by side against one at half the picture size, with the software
// rasteriser on the same number of threads, repetitions interleaved so both meet the same
// machine, medians of the repetitions' ratios:
//  - headless: the view's renderer into an offscreen surface of each case's own size;
//  - in the window: the real main window playing the sample (looping) with the replay bar, one
//    recording with its view at half the width, two with the view at the whole width.
// Besides frames a second it gives the CPU per frame of the main thread and of the whole process
// (the rasteriser's threads too), so a change shows where it saves.
//   tactilo_compare_bench [--size WxH] [--seconds S] [--reps N] [--threads N]
//                         [--headless-only | --window-only] [--only half|two|whole]
// The window part runs in a child process, under its own Xvfb when there is no display.
// --only plays that headless case alone for S seconds, for a profiler.
#include <GL/gl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowRun.h"
#include "Median.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "platform/Display.h"
#include "platform/GLSurfaceWindow.h"
#include "platform/HeadlessGL.h"
#include "playback/PlaybackState.h"
#include "playback/Run.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "view/CompareRenderer.h"
#include "view/FrameRenderer.h"
#include "view/PinzetView.h"

namespace {

struct Options {
    int width = 1600, height = 800;
    double seconds = 1.0;
    int reps = 7;
    int threads = 4;
    bool headless = true;
    bool window = true;
    std::string only;  // one headless case alone, for a profiler
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(next(), "%dx%d", &o.width, &o.height);
        else if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = std::atof(next());
        else if (!std::strcmp(argv[i], "--reps"))
            o.reps = std::max(1, std::atoi(next()));
        else if (!std::strcmp(argv[i], "--threads"))
            o.threads = std::atoi(next());
        else if (!std::strcmp(argv[i], "--headless-only"))
            o.window = false;
        else if (!std::strcmp(argv[i], "--window-only"))
            o.headless = false;
        else if (!std::strcmp(argv[i], "--only"))
            o.only = next();
    }
    return o;
}

// The machine's load average over the last minute, as the figures are only as good as it.
std::string LoadAverage() {
    char text[64] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%63s", text) != 1) text[0] = 0;
        std::fclose(f);
    }
    return text[0] ? text : "unknown";
}

double Seconds(clockid_t clock) {
    timespec t = {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One measured stretch of a loop.
struct LoopRun {
    long frames = 1;
    double wall = 1, mainCpu = 0, processCpu = 0;
    double Fps() const { return frames / wall; }
    double MainMs() const { return 1e3 * mainCpu / frames; }
    double ProcessMs() const { return 1e3 * processCpu / frames; }
};

class Meter {
public:
    Meter()
        : m_wall(Seconds(CLOCK_MONOTONIC)),
          m_main(Seconds(CLOCK_THREAD_CPUTIME_ID)),
          m_process(Seconds(CLOCK_PROCESS_CPUTIME_ID)) {}
    double Elapsed() const { return Seconds(CLOCK_MONOTONIC) - m_wall; }
    LoopRun Stop(long frames) const {
        LoopRun r;
        r.frames = std::max(frames, 1L);
        r.wall = Elapsed();
        r.mainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - m_main;
        r.processCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - m_process;
        return r;
    }

private:
    double m_wall, m_main, m_process;
};

template <class F>
std::vector<double> Each(const std::vector<LoopRun>& runs, F figure) {
    std::vector<double> v;
    for (const LoopRun& r : runs) v.push_back(figure(r));
    return v;
}

void PrintCase(const char* name, const std::vector<LoopRun>& runs) {
    const std::vector<double> fps = Each(runs, [](const LoopRun& r) { return r.Fps(); });
    std::printf(
        "  %-34s %7.1f frames/s (%.1f to %.1f); CPU per frame: main thread %.3f ms, process "
        "%.3f ms\n",
        name, Median(fps), *std::min_element(fps.begin(), fps.end()),
        *std::max_element(fps.begin(), fps.end()),
        Median(Each(runs, [](const LoopRun& r) { return r.MainMs(); })),
        Median(Each(runs, [](const LoopRun& r) { return r.ProcessMs(); })));
}

double MedianRatio(const std::vector<LoopRun>& over, const std::vector<LoopRun>& under) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < over.size() && i < under.size(); ++i)
        ratios.push_back(over[i].Fps() / under[i].Fps());
    return Median(ratios);
}

// ---- headless: the renderer alone ----------------------------------------------------------

// Plays on for `seconds`: each frame the next record of each run, drawn and finished as a
// swap would.
LoopRun PlayHeadless(std::vector<Run*>& runs, long long& next, double seconds, int width,
                     int height) {
    std::vector<SimFrame> records(runs.size());
    std::vector<const SimFrame*> pointers;
    for (SimFrame& r : records) pointers.push_back(&r);
    const Meter meter;
    long frames = 0;
    while (meter.Elapsed() < seconds) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const long long k = 1 + (next % runs[i]->Count());
            records[i] = runs[i]->Record(k).value_or(SimFrame{});
        }
        ++next;
        if (runs.size() == 1)
            DrawFramePicture(records[0], kInitialCamera, width, height);
        else
            DrawRunsPicture(pointers, RunsLayout::kSide, kInitialCamera, width, height);
        glFinish();
        ++frames;
    }
    return meter.Stop(frames);
}

// A surface of the case's own size (as a window of that size has), its context made and
// warmed up outside the measurement.
LoopRun HeadlessCase(std::vector<Run*> runs, long long& next, double seconds, int width,
                     int height) {
    std::string why;
    const std::unique_ptr<HeadlessGL> gl = HeadlessGL::Open(width, height, &why);
    if (!gl) {
        std::fprintf(stderr, "no OpenGL: %s\n", why.c_str());
        std::exit(1);
    }
    PrepareFrameContext();
    PlayHeadless(runs, next, 0.2, width, height);
    return PlayHeadless(runs, next, seconds, width, height);
}

int Headless(const Options& o) {
    Run first(TACTILO_SAMPLE_DATA), second(TACTILO_SAMPLE_DATA);
    if (first.Count() == 0) {
        std::fprintf(stderr, "%s\n", first.Problem().c_str());
        return 1;
    }
    const int half = o.width / 2;
    long long nextOne = 0, nextTwo = 0;
    if (!o.only.empty()) {
        const bool two = o.only == "two";
        const LoopRun r =
            HeadlessCase(two ? std::vector<Run*>{&first, &second} : std::vector<Run*>{&first},
                         nextOne, o.seconds, o.only == "half" ? half : o.width, o.height);
        std::printf("%s: %.1f frames/s, main thread %.3f ms, process %.3f ms a frame\n",
                    o.only.c_str(), r.Fps(), r.MainMs(), r.ProcessMs());
        return 0;
    }
    std::vector<LoopRun> alone, sideBySide, whole;
    for (int r = 0; r < o.reps; ++r) {
        // The order turns, so a slow spell of a shared machine falls on every case alike.
        for (int k = 0; k < 3; ++k) {
            switch ((r + k) % 3) {
                case 0:
                    alone.push_back(HeadlessCase({&first}, nextOne, o.seconds, half, o.height));
                    break;
                case 1:
                    sideBySide.push_back(
                        HeadlessCase({&first, &second}, nextTwo, o.seconds, o.width, o.height));
                    break;
                default:
                    whole.push_back(HeadlessCase({&first}, nextOne, o.seconds, o.width, o.height));
                    break;
            }
        }
    }
    char name[3][64];
    std::snprintf(name[0], sizeof name[0], "one recording at %dx%d", half, o.height);
    std::snprintf(name[1], sizeof name[1], "two side by side at %dx%d", o.width, o.height);
    std::snprintf(name[2], sizeof name[2], "one recording at %dx%d", o.width, o.height);
    std::printf("headless (the renderer into an offscreen surface of each size):\n");
    PrintCase(name[0], alone);
    PrintCase(name[1], sideBySide);
    PrintCase(name[2], whole);
    std::printf("  ratio side by side / one at half size: %.3f (wanted at least 0.9)\n",
                MedianRatio(sideBySide, alone));
    std::printf("  ratio side by side / one in the same picture: %.3f\n",
                MedianRatio(sideBySide, whole));
    std::printf("  load average %s\n", LoadAverage().c_str());
    return 0;
}

// ---- the window: the real main window and view ----------------------------------------------

// The main window with the given options, its GL window sized to width × height, playing for
// `seconds` after a short run-in.
LoopRun WindowCase(const QStringList& args, int width, int height, double seconds) {
    CMainFrame* frame = StartSizedMainWindow(args, width, height);
    CPinzetView* view = frame->GetActiveView();
    frame->RouteCommand(cmd::kStart);
    RunEventLoopFor(0.3);
    const unsigned long frames0 = view->FramesDrawn();
    const Meter meter;
    RunEventLoopFor(seconds);
    const LoopRun run = meter.Stop(static_cast<long>(view->FramesDrawn() - frames0));
    frame->RouteCommand(cmd::kStop);
    CloseMainWindowForNextRun();
    return run;
}

int Window(int argc, char** argv, const Options& o) {
    PrepareDisplayEnvironment();
    CPinzetApp app(argc, argv);
    const QString sample = QStringLiteral(TACTILO_SAMPLE_DATA);
    const QStringList one = {QStringLiteral("--data"), sample, QStringLiteral("--loop")};
    const QStringList two = {QStringLiteral("--data"), sample, QStringLiteral("--compare"), sample,
                             QStringLiteral("--loop")};
    const int half = o.width / 2;
    std::vector<LoopRun> alone, sideBySide;
    for (int r = 0; r < o.reps; ++r) {
        for (int k = 0; k < 2; ++k) {
            if ((r + k) % 2 == 0)
                alone.push_back(WindowCase(one, half, o.height, o.seconds));
            else
                sideBySide.push_back(WindowCase(two, o.width, o.height, o.seconds));
        }
    }
    char name[2][64];
    std::snprintf(name[0], sizeof name[0], "one recording, view %dx%d", half, o.height);
    std::snprintf(name[1], sizeof name[1], "two side by side, view %dx%d", o.width, o.height);
    std::printf("in the window (the main window with the replay bar, playing in a loop):\n");
    PrintCase(name[0], alone);
    PrintCase(name[1], sideBySide);
    std::printf("  ratio side by side / one at half size: %.3f (wanted at least 0.9)\n",
                MedianRatio(sideBySide, alone));
    std::printf("  load average %s\n", LoadAverage().c_str());
    return 0;
}

// The window part in a child of its own, under a fresh Xvfb when there is no display.
int WindowInChild(int argc, char** argv) {
    std::vector<std::string> words;
    if (std::getenv("DISPLAY") == nullptr || !*std::getenv("DISPLAY"))
        words = {"xvfb-run", "-a", "-s", "-screen 0 2560x1600x24"};
    words.push_back("/proc/self/exe");
    for (int i = 1; i < argc; ++i) words.push_back(argv[i]);
    words.push_back("--window-only");
    std::vector<char*> childArgv;
    for (std::string& w : words) childArgv.push_back(w.data());
    childArgv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // /proc/self/exe of the parent, read before exec replaces it.
        static char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = 0;
            for (char*& w : childArgv)
                if (w && !std::strcmp(w, "/proc/self/exe")) w = self;
        }
        execvp(childArgv[0], childArgv.data());
        std::perror(childArgv[0]);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("LP_NUM_THREADS", std::to_string(o.threads).c_str(), 1);
    if (!o.headless) return Window(argc, argv, o);
    std::printf(
        "LP_NUM_THREADS %d, %d repetitions of %.1f s per case, interleaved; load average %s\n",
        o.threads, o.reps, o.seconds, LoadAverage().c_str());
    const int status = Headless(o);
    if (status != 0 || !o.window || !o.only.empty()) return status;
    return WindowInChild(argc, argv);
}
