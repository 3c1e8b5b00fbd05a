// Time from exec to the first frame on the screen: the program against a bare Xlib + GLX
// program that draws the same record with the same frame renderer and no toolkit, started in
// turn (interleaved), each watched from outside on the X display: the first frame is there when
// the window of the view's size shows the picture of the scene it settles on. Medians over --reps
// N; --replay starts the program with the replay bar (a smaller view: the bare program's window
// takes the view's size, found in the first run as the largest window in the program's main
// window). --toolkit-floor adds the toolkit alone (application object and one GL window, no
// widgets) as a third program: the part of the time the program's own start-up can act on lies
// between it and the program. Needs a display (the bench target gives it an Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Median.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
// The view's size: the specified window's by default, measured in the first run with --replay.
int g_viewWidth = 1024, g_viewHeight = 697;

struct Area {
    int x = 0, y = 0;
};

// The window of the view's size, wherever it is: its place on the screen.
std::optional<Area> FindView(Display* display, Window window, int x, int y) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return std::nullopt;
    x += a.x;
    y += a.y;
    if (a.map_state == IsViewable && a.width == g_viewWidth && a.height == g_viewHeight)
        return Area{x, y};
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return std::nullopt;
    std::optional<Area> found;
    for (unsigned i = 0; i < count && !found; ++i)
        if (a.map_state == IsViewable || window == DefaultRootWindow(display))
            found = FindView(display, children[i], x, y);
    if (children) XFree(children);
    return found;
}

// Three rows across the right two thirds of the view, as the screen shows them: the hand and
// the floor, beside the Information panel, which opens at the top left of the view.
std::vector<unsigned long> Rows(Display* display, const Area& at) {
    std::vector<unsigned long> pixels;
    const int left = g_viewWidth / 3, width = g_viewWidth - left;
    for (int k = 1; k <= 3; ++k) {
        XImage* row = XGetImage(display, DefaultRootWindow(display), at.x + left,
                                at.y + k * g_viewHeight / 4, width, 1, AllPlanes, ZPixmap);
        if (!row) return {};
        for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(row, i, 0) & 0xffffff);
        XDestroyImage(row);
    }
    return pixels;
}

// The largest window one level inside a main window on the screen: the view.
std::optional<std::pair<int, int>> ViewSize(Display* display) {
    Window rootReturn, parent, *tops = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &tops, &count))
        return std::nullopt;
    std::optional<std::pair<int, int>> best;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes top;
        if (!XGetWindowAttributes(display, tops[i], &top) || top.map_state != IsViewable) continue;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display, tops[i], &rootReturn, &parent, &children, &n)) continue;
        for (unsigned k = 0; k < n; ++k) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[k], &a) && a.map_state == IsViewable &&
                (!best || a.width * a.height > best->first * best->second))
                best = std::make_pair(a.width, a.height);
        }
        if (children) XFree(children);
    }
    if (tops) XFree(tops);
    return best;
}

pid_t Start(const std::vector<std::string>& command, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    std::filesystem::current_path(here);
    return failed ? -1 : pid;
}

// At once and for sure: a window left behind would be taken for the next run's.
void End(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Starts the program and returns the seconds until its view first shows `settled` (or, with
// settled empty, waits `settle` seconds and fills it in).
double Run(Display* display, const std::vector<std::string>& command, const std::string& folder,
           std::vector<unsigned long>& settled, double settle) {
    const auto start = Clock::now();
    const pid_t pid = Start(command, folder);
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", command[0].c_str());
        std::exit(1);
    }
    double seconds = -1;
    std::optional<Area> view;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (!view) view = FindView(display, DefaultRootWindow(display), 0, 0);
        if (view && !settled.empty() && Rows(display, *view) == settled) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        if (view && settled.empty() &&
            Clock::now() - start > std::chrono::duration<double>(settle)) {
            settled = Rows(display, *view);
            seconds = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    End(pid);
    // Its window gone before the next run looks for one.
    for (int i = 0; i < 5000 && FindView(display, DefaultRootWindow(display), 0, 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (seconds < 0) {
        std::fprintf(stderr, "%s showed no first frame in 30 s\n", command[0].c_str());
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 15;
    bool replay = false, floor = false;
    std::string program = TACTILO_PROGRAM, bare = TACTILO_BARE_PROGRAM, other;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--program") && i + 1 < argc)
            program = argv[++i];
        else if (!std::strcmp(argv[i], "--vs") && i + 1 < argc)
            other = argv[++i];
        else if (!std::strcmp(argv[i], "--replay"))
            replay = true;
        else if (!std::strcmp(argv[i], "--toolkit-floor"))
            floor = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--reps N] [--replay] [--toolkit-floor] [--program PATH] "
                         "[--vs PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display: run it under xvfb-run\n");
        return 1;
    }
    // Windows come and go while the tree is walked: a window gone meanwhile is no error here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // A window of the view's size already there would be taken for the runs' own.
    if (FindView(display, DefaultRootWindow(display), 0, 0)) {
        std::fprintf(stderr, "a window of %dx%d is already on this display: close it first\n",
                     g_viewWidth, g_viewHeight);
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tactilo-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "home");
    std::filesystem::copy_file(TACTILO_SAMPLE_DATA, folder / "gl.dat");
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "home" / ".config").c_str(), 1);

    std::vector<std::string> app = {program}, second = {other};
    if (replay) {
        app.push_back("--replay");
        second.push_back("--replay");
        // The view's size with the bar, from a first run (which also warms the file cache).
        const pid_t pid = Start(app, folder);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::optional<std::pair<int, int>> size = ViewSize(display);
        End(pid);
        for (int i = 0; i < 5000 && ViewSize(display); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!size) {
            std::fprintf(stderr, "%s --replay showed no main window in 3 s\n", program.c_str());
            return 1;
        }
        g_viewWidth = size->first;
        g_viewHeight = size->second;
    }
    const std::vector<std::string> reference = {bare, std::to_string(g_viewWidth),
                                                std::to_string(g_viewHeight)};
    const std::vector<std::string> toolkit = {TACTILO_QT_FLOOR_PROGRAM, std::to_string(g_viewWidth),
                                              std::to_string(g_viewHeight)};
    std::vector<unsigned long> appPicture, barePicture, otherPicture, floorPicture;
    // What each settles on; the first runs also warm the file cache.
    Run(display, app, folder, appPicture, 3.0);
    Run(display, reference, folder, barePicture, 1.0);
    if (!other.empty()) Run(display, second, folder, otherPicture, 3.0);
    if (floor) Run(display, toolkit, folder, floorPicture, 1.0);
    std::vector<double> appTimes, bareTimes, otherTimes, floorTimes;
    for (int r = 0; r < reps; ++r) {
        appTimes.push_back(Run(display, app, folder, appPicture, 0));
        bareTimes.push_back(Run(display, reference, folder, barePicture, 0));
        if (!other.empty()) otherTimes.push_back(Run(display, second, folder, otherPicture, 0));
        if (floor) floorTimes.push_back(Run(display, toolkit, folder, floorPicture, 0));
    }
    std::filesystem::remove_all(folder);
    const double a = Median(appTimes), b = Median(bareTimes);
    std::printf("first frame after exec%s (view %dx%d), median of %d interleaved runs:\n",
                replay ? " with --replay" : "", g_viewWidth, g_viewHeight, reps);
    std::printf("  bare Xlib + GLX program: %.1f ms (%.1f to %.1f)\n", 1000 * b,
                1000 * *std::min_element(bareTimes.begin(), bareTimes.end()),
                1000 * *std::max_element(bareTimes.begin(), bareTimes.end()));
    std::printf("  tactilo:                 %.1f ms (%.1f to %.1f)\n", 1000 * a,
                1000 * *std::min_element(appTimes.begin(), appTimes.end()),
                1000 * *std::max_element(appTimes.begin(), appTimes.end()));
    std::printf("  ratio bare / tactilo:    %.2f\n", b / a);
    if (!other.empty()) {
        const double o = Median(otherTimes);
        std::printf("  %s: %.1f ms, ratio bare / it %.2f\n", other.c_str(), 1000 * o, b / o);
    }
    if (floor) {
        const double f = Median(floorTimes);
        std::printf("  the toolkit alone (no widgets): %.1f ms, ratio bare / it %.2f\n", 1000 * f,
                    b / f);
    }
    return 0;
}
