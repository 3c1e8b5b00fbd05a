#include "support/GuiTestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "platform/Display.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "view/PinzetView.h"

// Xlib last: its macros clash with Qt's headers.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace testing_support {

void WriteSimFile(const QByteArray& text) {
    QFile f(QString::fromLatin1(kSimFileName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write gl.dat");
    f.write(text);
}

void RemoveSimFile() {
    QFile::remove(QString::fromLatin1(kSimFileName));
}

QByteArray RecordLine(std::initializer_list<float> values) {
    return RecordLine(SimRecord(values));
}

QByteArray RecordLine(const SimRecord& values) {
    QByteArray line;
    int i = 0;
    for (float v : values) {
        if (i++) line += ' ';
        line += QByteArray::number(v, 'g', 9);
    }
    for (; i < kSimFrameValueCount; ++i) line += " 0";
    return line + '\n';
}

QByteArray SimFileText(const SimRecordList& records) {
    QByteArray text;
    for (const SimRecord& record : records) text += RecordLine(record);
    return text;
}

SimRecordList CountingRecords(int n) {
    SimRecordList records;
    for (int k = 1; k <= n; ++k) records.push_back({float(k)});
    return records;
}

QByteArray SampleSimFile() {
    QFile f(QStringLiteral(TACTILO_SAMPLE_DATA));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", TACTILO_SAMPLE_DATA);
    return f.readAll();
}

int CurrentRecordNumber() {
    return static_cast<int>(g_simFrame.value[0]);
}

CMainFrame* StartMainWindow() {
    CPinzetApp* app = CPinzetApp::Instance();
    if (!app->InitInstance()) return nullptr;
    CPinzetView* view = View();
    if (!RunUntil([view] { return view->m_bFirstFrame == 0; })) return nullptr;
    return app->MainFrame();
}

void CloseMainWindow() {
    CPinzetApp::Instance()->CloseMainWindow();
    CloseSimFile();
    g_simFrame = {};
    g_playback = {};
}

CPinzetView* View() {
    CMainFrame* frame = CPinzetApp::Instance()->MainFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

bool RunUntil(const std::function<bool()>& cond, int timeoutMs) {
    if (cond()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    // The loop finishes the pass it is in after quit(), and that pass may change what cond()
    // says again (a repaint asked for by an expose, say): once met counts.
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!met && cond()) {
            met = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return met || cond();
}

bool RunFrames(int n, int timeoutMs) {
    CPinzetView* view = View();
    const unsigned long target = view->FramesDrawn() + static_cast<unsigned long>(n);
    // The limit is on a stall, not on the whole run: on a busy machine hundreds of frames may
    // take longer than it, but a frame that never comes is caught all the same.
    unsigned long drawn = view->FramesDrawn();
    for (;;) {
        const auto progressed = [view, target, drawn] {
            return view->FramesDrawn() >= target || view->FramesDrawn() != drawn;
        };
        if (!RunUntil(progressed, timeoutMs)) return false;
        if (view->FramesDrawn() >= target) return true;
        drawn = view->FramesDrawn();
    }
}

long PaintedFrames() {
    return static_cast<long>(View()->FramesDrawn());
}

QImage GrabWindow(QWindow* window) {
    QScreen* screen = window->screen();
    return screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void FlushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool SettleView(CPinzetView* view) {
    // The wait ends on a pass of the event loop that may itself take a late expose and ask for a
    // repaint again, and the window system may still be sending one; painted later, it would be
    // a frame the test did not ask for (and overwrite a depth buffer the test filled). So: a
    // round trip to the X server, its events handled, and no repaint pending when this
    // returns, twice over.
    int quietRounds = 0;
    for (int round = 0; round < 100 && quietRounds < 2; ++round) {
        SyncWithWindowSystem();
        if (!RunUntil([view] { return !view->Surface()->RepaintPending(); })) return false;
        quietRounds = view->Surface()->RepaintPending() ? 0 : quietRounds + 1;
    }
    return quietRounds >= 2;
}

namespace {

// A message this process sends itself through the X server. The server hands a client its
// events in the order it made them, so once the marker has come through the toolkit's own event
// handling, so has every event before it (a round trip alone is not enough: the toolkit reads
// the connection on a thread of its own and may not have taken them in yet).
class RoundTripMarker : public QAbstractNativeEventFilter {
public:
    explicit RoundTripMarker(Display* display)
        : m_display(display),
          m_type(XInternAtom(display, "TACTILO_TEST_ROUND_TRIP", False)),
          m_window(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)) {
        qApp->installNativeEventFilter(this);
    }

    bool RoundTrip() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = m_type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(++m_sent);
        // No event mask: the message goes to the client that made the window, this one.
        if (!XSendEvent(m_display, m_window, False, NoEventMask, &event)) return false;
        XFlush(m_display);
        const unsigned long awaited = m_sent;
        return RunUntil([this, awaited] { return m_seen == awaited; });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->window != m_window || client->type != m_type) return false;
        m_seen = client->data.data32[0];
        return true;
    }

private:
    Display* m_display;
    Atom m_type;
    Window m_window;
    unsigned long m_sent = 0;
    unsigned long m_seen = 0;
};

}  // namespace

void SyncWithWindowSystem() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        QCoreApplication::processEvents();
        return;
    }
    static RoundTripMarker* const marker = new RoundTripMarker(x11->display());
    if (!marker->RoundTrip()) XSync(x11->display(), False);
    // What the toolkit queued on the way (an expose) is delivered now.
    QCoreApplication::processEvents();
}

}  // namespace testing_support

int RunGuiTestSuite(int argc, char** argv, QObject* suite) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PrepareDisplayEnvironment();  // as the program itself does
    CPinzetApp app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "cannot make a working directory\n");
        return 1;
    }
    const int failed = QTest::qExec(suite, argc, argv);
    app.CloseMainWindow();
    QDir::setCurrent(QDir::tempPath());
    return failed;
}

QString testing_support::SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
