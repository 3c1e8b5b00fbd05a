#include "export/PngEncoderPool.h"

#include <algorithm>
#include <cstring>

PngEncoderPool::PngEncoderPool(int threads, int inFlight, int width, int height, Commit commit,
                               Stage stage, int level)
    : m_width(width),
      m_height(height),
      m_level(level),
      m_encoders(std::max(1, threads)),
      m_commit(std::move(commit)),
      m_stage(std::move(stage)) {
    threads = std::max(1, threads);
    m_slots.resize(static_cast<std::size_t>(std::max(inFlight, threads)));
    // Made when first needed: where the encoders keep up, only a few ever are.
    m_freePictures.resize(m_slots.size());
    const int workers = m_stage ? 2 * threads : threads;
    m_threads.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) m_threads.emplace_back([this] { Work(); });
}

PngEncoderPool::~PngEncoderPool() {
    Discard();
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads) t.join();
}

bool PngEncoderPool::WaitForFreeSlot(std::unique_lock<std::mutex>& lock) {
    m_done.wait(lock, [this] {
        return m_failed || m_submitted - m_nextToCommit < static_cast<long long>(m_slots.size());
    });
    return !m_failed;
}

std::vector<std::uint32_t>& PngEncoderPool::ReservePicture() {
    if (!m_hasReserved) {
        if (!m_freePictures.empty()) {
            m_reserved = std::move(m_freePictures.back());
            m_freePictures.pop_back();
        }
        m_hasReserved = true;
    }
    m_reserved.resize(static_cast<std::size_t>(m_width) * m_height);
    return m_reserved;
}

std::uint32_t* PngEncoderPool::NextPicture() {
    std::unique_lock lock(m_mutex);
    return WaitForFreeSlot(lock) ? ReservePicture().data() : nullptr;
}

bool PngEncoderPool::Submit(long long frame, const std::uint32_t* pixels, std::string* why) {
    std::unique_lock lock(m_mutex);
    if (!WaitForFreeSlot(lock)) {
        *why = m_failure;
        return false;
    }
    // The slot is free: no thread touches it until it is queued below.
    Slot& slot = SlotOf(m_submitted);
    slot.pixels = std::move(ReservePicture());
    m_hasReserved = false;
    lock.unlock();
    slot.frame = frame;
    // Nothing writes a freed picture but this thread: the same picture again may come from
    // one that was freed meanwhile, even from this very one.
    if (pixels != slot.pixels.data())
        std::memcpy(slot.pixels.data(), pixels, slot.pixels.size() * sizeof(std::uint32_t));
    slot.encoded = false;
    slot.error.clear();
    lock.lock();
    ++m_submitted;
    lock.unlock();
    m_work.notify_one();
    return true;
}

bool PngEncoderPool::Drain(std::string* why) {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_nextToCommit == m_submitted; });
    if (!m_failed) return true;
    *why = m_failure;
    return false;
}

void PngEncoderPool::Discard() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failed) {
            m_failed = true;
            m_failure = "the export was abandoned";
        }
    }
    m_done.notify_all();
    // Pictures being encoded finish, and are dropped in order like the rest.
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_nextToCommit == m_nextToEncode; });
    m_nextToEncode = m_nextToCommit = m_submitted;
}

void PngEncoderPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Pictures are taken in order, each when an encoder is free for it.
        m_work.wait(lock, [this] {
            const bool encoderFree = !m_idleEncoders.empty() || m_encodersMade < m_encoders;
            return (m_nextToEncode < m_submitted && encoderFree) ||
                   (m_ending && m_nextToEncode == m_submitted);
        });
        if (m_nextToEncode == m_submitted) return;  // ending, nothing left
        const long long sequence = m_nextToEncode++;
        Slot& slot = SlotOf(sequence);
        const bool skip = m_failed;
        std::unique_ptr<PngEncoder> encoder;
        if (!m_idleEncoders.empty()) {
            encoder = std::move(m_idleEncoders.back());
            m_idleEncoders.pop_back();
        } else {
            ++m_encodersMade;
        }
        lock.unlock();
        if (!encoder) encoder = std::make_unique<PngEncoder>(m_level);
        std::string why;
        const bool encoded =
            skip || encoder->Encode(slot.pixels.data(), m_width, m_height, &slot.png, &why);
        if (!encoded) slot.error = "cannot encode frame " + std::to_string(slot.frame) + ": " + why;
        // The picture and the encoder are free for the next frame while the file is written.
        lock.lock();
        m_idleEncoders.push_back(std::move(encoder));
        m_freePictures.push_back(std::move(slot.pixels));
        lock.unlock();
        m_work.notify_one();
        if (encoded && !skip && m_stage) {
            slot.finisher = m_stage(slot.frame, slot.png, &why);
            if (!slot.finisher)
                slot.error = why.empty() ? "cannot write frame " + std::to_string(slot.frame) : why;
        }
        lock.lock();
        slot.encoded = true;
        CommitReady(lock);
    }
}

void PngEncoderPool::CommitReady(std::unique_lock<std::mutex>& lock) {
    if (m_committing) return;  // the thread handing on now will take this one too
    m_committing = true;
    while (m_nextToCommit < m_nextToEncode && SlotOf(m_nextToCommit).encoded) {
        Slot& slot = SlotOf(m_nextToCommit);
        if (!m_failed) {
            std::string why;
            bool ok = slot.error.empty();
            if (!ok) why = slot.error;
            lock.unlock();
            if (ok) ok = m_stage ? slot.finisher(&why) : m_commit(slot.frame, slot.png, &why);
            lock.lock();
            if (!ok && !m_failed) {
                m_failed = true;
                m_failure = why;
            }
        }
        slot.encoded = false;
        // Dropped unused after a failure: what it staged is undone.
        slot.finisher = nullptr;
        ++m_nextToCommit;
        m_done.notify_all();
    }
    m_committing = false;
}
