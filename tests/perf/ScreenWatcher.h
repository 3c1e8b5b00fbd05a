#pragma once

#include <QImage>
#include <QRect>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Takes pictures of an area of the screen on a connection and a thread of its own, so it keeps
// looking while the UI thread is busy, say in the pause of a frame. Keeps every picture that
// differs from the one before, with the time it was first seen.
class ScreenWatcher {
public:
    struct Sighting {
        std::chrono::steady_clock::time_point at;
        QImage picture;
    };

    // area: in the coordinates of the screen.
    explicit ScreenWatcher(QRect area);
    ~ScreenWatcher();
    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

    // False when there is no X display to look at.
    bool Start();
    void Stop();
    // How many distinct pictures were seen so far.
    std::size_t SightingCount() const;
    // What was seen, in order; complete once stopped.
    std::vector<Sighting> Sightings() const;

    // The area as the display shows it now to a client of its own.
    static QImage Grab(QRect area);

private:
    void Watch();

    QRect m_area;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Sighting> m_sightings;
};
