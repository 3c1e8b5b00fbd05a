#include "platform/Display.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SessionBus.h"

// After Qt: Xlib defines names Qt uses.
#include <X11/Xlib.h>

namespace {
// The connection that found the display, kept until the toolkit has its own.
Display* g_probeConnection = nullptr;

void CloseProbeConnection() {
    if (g_probeConnection != nullptr) XCloseDisplay(g_probeConnection);
    g_probeConnection = nullptr;
}
}  // namespace

bool XDisplayAvailable(const std::string& name, std::string* why) {
    // Xlib itself takes DISPLAY's value for an empty name.
    Display* dpy = XOpenDisplay(name.c_str());
    if (dpy == nullptr) {
        if (why) *why = "cannot connect to display \"" + name + "\"";
        return false;
    }
    // Open until the platform has started (EndPlatformStart): an X server that loses its last
    // client resets itself, and the toolkit's connection would wait for that (some 20 ms, on a
    // server started for this program alone, as by xvfb-run).
    CloseProbeConnection();
    g_probeConnection = dpy;
    return true;
}

// An inherited WAYLAND_SOCKET is taken at its word without a connection attempt. Variables that
// are set but empty count as unset.
bool WaylandCompositorRunning(std::string* why) {
    // A socket handed down by the compositor that started us.
    if (const char* fd = std::getenv("WAYLAND_SOCKET"); fd != nullptr && *fd != '\0') return true;
    const char* env = std::getenv("WAYLAND_DISPLAY");
    const std::string name = env != nullptr && *env != '\0' ? env : "wayland-0";
    std::string path = name;
    // An absolute name is used as it stands and needs no runtime directory; with
    // XDG_RUNTIME_DIR=/run/user/1000 and no WAYLAND_DISPLAY the path becomes
    // /run/user/1000/wayland-0.
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            if (why) *why = "no Wayland compositor: XDG_RUNTIME_DIR is not set";
            return false;
        }
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Equality is refused too, because the copy below includes the terminating null: with a
    // 108-byte sun_path, 107 characters are the most that fit.
    if (path.size() >= sizeof address.sun_path) {
        if (why) *why = "no Wayland compositor: the socket path " + path + " is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Saved before close, which may overwrite errno; it is socket's error when no descriptor was
    // made, otherwise connect's.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!connected && why)
        *why = "no Wayland compositor at " + path + " (" + std::strerror(error) + ")";
    return connected;
}

bool DeviceOpenable(const std::string& path, std::string* why) {
    // Non-blocking: a device that waits on its open must not hold up start-up.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    return true;
}

bool DrmCardAvailable() {
    DIR* dir = ::opendir("/dev/dri");
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        // The prefix passes card0 but not renderD128. A card that will not open does not end the
        // search.
        if (std::strncmp(entry->d_name, "card", 4) == 0 &&
            DeviceOpenable(std::string("/dev/dri/") + entry->d_name, nullptr)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

namespace {
std::string g_startingPlatform;
QtMessageHandler g_previousHandler = nullptr;

void PlatformStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (g_previousHandler) g_previousHandler(type, context, text);
        return;
    }
    // Qt's first sentence says what failed; its advice to reinstall does not apply.
    const QByteArray first =
        text.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(". "), 0, 0).toLocal8Bit();
    std::fprintf(stderr, "tactilo: platform %s is not available (%s)\n", g_startingPlatform.c_str(),
                 first.constData());
    std::fflush(stderr);
    // Straight out: the platform is half made, and nothing has been written that needs saving.
    ::_exit(1);
}
}  // namespace

// Calls must not nest: a second one before EndPlatformStart would save PlatformStartHandler as its
// own predecessor, and the next non-fatal message would recurse without end.
void BeginPlatformStart(const std::string& platform) {
    g_startingPlatform = platform;
    g_previousHandler = qInstallMessageHandler(PlatformStartHandler);
}

void EndPlatformStart() {
    CloseProbeConnection();
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

void PrepareDisplayEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    SkipHopelessSessionBusLookup();
}
