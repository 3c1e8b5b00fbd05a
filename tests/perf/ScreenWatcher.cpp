/*
 * Grabs a screen rectangle through Xlib and records its changes over time. Start launches a thread
 * that loops in Watch until Stop sets the flag and joins it. That thread and the reading callers
 * share the sightings list under a mutex.
 */
#include "ScreenWatcher.h"

// Qt before Xlib: Xlib's macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

QImage GrabOn(Display* display, QRect area) {
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(),
                             static_cast<unsigned>(area.width()),
                             static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!shot) return {};
    QImage picture(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // RGB32 expects 0xff in the top byte, which the X pixel need not carry.
        for (int x = 0; x < area.width(); ++x) row[x] = 0xff000000u | XGetPixel(shot, x, y);
    }
    XDestroyImage(shot);
    return picture;
}

}  // namespace

ScreenWatcher::ScreenWatcher(QRect area) : m_area(area) {}

ScreenWatcher::~ScreenWatcher() {
    Stop();
}

bool ScreenWatcher::Start() {
    // Watch cannot report a failed connection, so it is tried here first.
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    m_stop = false;
    m_thread = std::thread([this] { Watch(); });
    return true;
}

void ScreenWatcher::Stop() {
    m_stop = true;
    // Not joinable before Start or after an earlier Stop, so the destructor may call this again.
    if (m_thread.joinable()) m_thread.join();
}

std::size_t ScreenWatcher::SightingCount() const {
    std::lock_guard lock(m_mutex);
    return m_sightings.size();
}

std::vector<ScreenWatcher::Sighting> ScreenWatcher::Sightings() const {
    std::lock_guard lock(m_mutex);
    return m_sightings;
}

QImage ScreenWatcher::Grab(QRect area) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    QImage picture = GrabOn(display, area);
    XCloseDisplay(display);
    return picture;
}

void ScreenWatcher::Watch() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    QImage last;
    while (!m_stop) {
        // Taken before the grab, so never later than the moment the screen was read.
        const auto at = std::chrono::steady_clock::now();
        QImage picture = GrabOn(display, m_area);
        // Compares with the last kept picture only: A, A, B, A gives three sightings.
        if (picture.isNull() || picture == last) continue;
        last = picture;
        std::lock_guard lock(m_mutex);
        m_sightings.push_back({at, std::move(picture)});
    }
    XCloseDisplay(display);
}
