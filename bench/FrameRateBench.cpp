// Frame rate of the application's playback path against a bare loop that draws the same
// scene into a plain double-buffered GL window, both measured in this one run; and the peak
// resident memory after playing a small and a large generated file.
//
//   tactilo_frame_rate [--size WxH] [--seconds S] [--reps N] [--records-small N]
//                      [--records-large N] [--no-memory]
// The last line is the ratio application / bare.
#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLContext>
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

struct Options {
    int width = 800;
    int height = 600;
    double seconds = 3.0;
    int reps = 5;
    long recordsSmall = 1000;
    long recordsLarge = 1000000;
    bool memory = true;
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
            o.reps = std::atoi(next());
        else if (!std::strcmp(argv[i], "--records-small"))
            o.recordsSmall = std::atol(next());
        else if (!std::strcmp(argv[i], "--records-large"))
            o.recordsLarge = std::atol(next());
        else if (!std::strcmp(argv[i], "--no-memory"))
            o.memory = false;
    }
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RunEventLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// The reference: the same scene code, size and fixed state, nothing around it.
double BareLoopFps(const Options& o) {
    QWindow window;
    window.setSurfaceType(QWindow::OpenGLSurface);
    RequestPixelFormat(&window);
    window.resize(o.width, o.height);
    window.show();
    std::string reason;
    QOpenGLContext* rc = CreateRenderingContext(&window, &reason);
    if (!rc) {
        std::fprintf(stderr, "bare loop: %s\n", reason.c_str());
        std::exit(1);
    }
    RunEventLoopFor(0.2);  // mapped and exposed
    MakeCurrent(rc, &window);
    ApplyFixedGLState();
    glViewport(0, 0, o.width, o.height);
    CloseSimFile();
    OpenSimFile();
    long frames = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < static_cast<qint64>(o.seconds * 1e9)) {
        ReadSimFrame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(20.0, double(o.width) / o.height, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(10, -2, 20, 0, -1, 0, 0, 1, 0);
        DrawScene();
        SwapBuffers(rc, &window);
        ++frames;
    }
    const double fps = frames / (clock.nsecsElapsed() / 1e9);
    ReleaseCurrent();
    DeleteContext(rc);
    return fps;
}

// The application's own path: idle pump, paint routine, frame routine, scene, panel open.
double ApplicationFps(const Options& o) {
    CPinzetApp* app = CPinzetApp::Instance();
    if (!app->InitInstance()) std::exit(1);
    CMainFrame* frame = app->MainFrame();
    CPinzetView* view = frame->GetActiveView();
    RunEventLoopFor(0.3);
    // Size the frame so that the GL window itself is the requested size.
    const QSize surface = view->Surface()->size();
    frame->resize(frame->width() + o.width - surface.width(),
                  frame->height() + o.height - surface.height());
    RunEventLoopFor(0.3);
    if (view->Surface()->size() != QSize(o.width, o.height))
        std::fprintf(stderr, "note: view is %dx%d\n", view->Surface()->width(),
                     view->Surface()->height());
    if (!view->m_pInfoDlg || !view->m_pInfoDlg->m_bOpen) std::fprintf(stderr, "note: no panel\n");
    frame->RouteCommand(cmd::kStart);
    const unsigned long frames0 = view->FramesDrawn();
    QElapsedTimer clock;
    clock.start();
    RunEventLoopFor(o.seconds);
    const double fps = (view->FramesDrawn() - frames0) / (clock.nsecsElapsed() / 1e9);
    frame->RouteCommand(cmd::kStop);
    app->CloseMainWindow();
    CloseSimFile();
    g_simFrame = {};
    g_playback = {};
    return fps;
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

    // The frame routine itself (record read, projection and camera, scene, panel refresh and
    // the paint of the changed fields),
    // called as the paint routine calls it, with the context current.
    auto countFrames = [&] {
        MakeCurrent(view->m_hRC, view->Surface());
        for (int i = 0; i < 50; ++i) view->RenderFrame();  // steady state
        StartCountingAllocations();
        for (int i = 0; i < frames; ++i) view->RenderFrame();
        const long n = StopCountingAllocations();
        ReleaseCurrent();
        return n;
    };
    const long withPanel = countFrames();
    StartCountingAllocations();
    for (int i = 0; i < frames; ++i) {
        g_simFrame.value[0] += 0.001f;
        g_simFrame.value[4] += 0.1f;
        panel->RefreshFields();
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
    app->CloseMainWindow();
    CloseSimFile();
    g_simFrame = {};
    g_playback = {};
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

}  // namespace

int main(int argc, char** argv) {
    PrepareDisplayEnvironment();  // as the program itself does
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && !std::strcmp(argv[1], "--memory-child"))
        return MemoryChild(argc, argv, std::atol(argv[2]));

    const Options o = Parse(argc, argv);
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

    ReportAllocations();

    std::vector<double> bare, application;
    for (int r = 0; r < o.reps; ++r) {
        bare.push_back(BareLoopFps(o));
        application.push_back(ApplicationFps(o));
        std::printf("repetition %d: bare %.1f fps, application %.1f fps\n", r + 1, bare.back(),
                    application.back());
    }
    const double b = Median(bare), a = Median(application);
    std::printf("bare loop: %.1f frames per second (median of %d, %dx%d)\n", b, o.reps, o.width,
                o.height);
    std::printf("application: %.1f frames per second (median of %d, panel open, pause 0)\n", a,
                o.reps);
    std::printf("ratio application/bare: %.3f\n", a / b);
    return 0;
}
