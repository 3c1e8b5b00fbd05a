#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Frames handed from the drawing thread to a writer thread of its own through a few buffers, so
// writing one frame (to a pipe, an encoder) overlaps drawing and reading back the next. Frames
// are consumed in the order they were put, each exactly once.
class FrameHandOff {
public:
    // consume runs on the writer thread; false stops it (it failed), and it takes no more.
    using Consume = std::function<bool(const std::uint32_t* pixels)>;

    FrameHandOff(std::size_t words, int buffers, Consume consume);
    // Closes it: what was put is consumed first.
    ~FrameHandOff();
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    // Copies the frame into a free buffer and queues it, waiting for one to become free. False
    // when the writer has stopped, or a stop signal came while it waited (the frame is not put).
    bool Put(const std::uint32_t* pixels);
    // Waits for every queued frame to be consumed (or the writer to stop), then ends the thread.
    void Close();
    // Frames queued from here on are dropped, not consumed.
    void Cancel();
    // The writer has stopped on a failure.
    bool Failed() const { return m_failed.load(); }
    long long Consumed() const { return m_consumed.load(); }

private:
    void Run();

    std::vector<std::vector<std::uint32_t>> m_buffers;
    Consume m_consume;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_free;
    std::deque<int> m_queued;
    bool m_closing = false;
    bool m_cancelled = false;
    std::atomic<bool> m_failed{false};
    std::atomic<long long> m_consumed{0};
    std::thread m_thread;
};
