/*
 * Passes frames between two threads by moving buffer indexes from m_free to m_queued and back. An
 * index taken off a list belongs to the thread that took it, so pixels are copied and consumed
 * without the mutex. One condition variable announces every change of state.
 */
#include "export/FrameHandOff.h"

#include <chrono>
#include <cstring>

#include "platform/StopSignals.h"

FrameHandOff::FrameHandOff(std::size_t words, int buffers, Consume consume)
    : m_consume(std::move(consume)) {
    for (int i = 0; i < buffers; ++i) {
        m_buffers.emplace_back(words);
        m_free.push_back(i);
    }
    // Started last, since Run uses the buffers at once.
    m_thread = std::thread([this] { Run(); });
}

FrameHandOff::~FrameHandOff() {
    Close();
}

bool FrameHandOff::Put(const std::uint32_t* pixels) {
    std::unique_lock lock(m_mutex);
    // A stop signal is looked at every little while: the writer may be held by its reader.
    while (m_free.empty() && !m_failed && !m_cancelled) {
        if (StopSignals::Received()) return false;
        // A signal does not notify m_changed, hence the timeout.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    // Tested again because a failing writer also returns its buffer, so a free one does not mean
    // the frame will be consumed.
    if (m_failed || m_cancelled || m_closing) return false;
    const int buffer = m_free.back();
    m_free.pop_back();
    lock.unlock();
    std::vector<std::uint32_t>& into = m_buffers[static_cast<std::size_t>(buffer)];
    std::memcpy(into.data(), pixels, into.size() * sizeof(std::uint32_t));
    lock.lock();
    m_queued.push_back(buffer);
    m_changed.notify_all();
    return true;
}

void FrameHandOff::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queued.empty() || m_closing || m_cancelled; });
        // Closing alone does not end the loop: with two frames queued, both are consumed first.
        if (m_cancelled || m_queued.empty()) break;
        const int buffer = m_queued.front();
        m_queued.pop_front();
        lock.unlock();
        const bool ok = m_consume(m_buffers[static_cast<std::size_t>(buffer)].data());
        lock.lock();
        m_free.push_back(buffer);
        if (!ok) {
            m_failed = true;
            m_changed.notify_all();
            break;
        }
        ++m_consumed;
        m_changed.notify_all();
    }
}

void FrameHandOff::Close() {
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
    }
    // Joined after the mutex is released, because Run needs it to finish.
    if (m_thread.joinable()) m_thread.join();
}

void FrameHandOff::Cancel() {
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_queued.clear();
    m_changed.notify_all();
}
