#pragma once

#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/PngEncoder.h"

// Encodes pictures as PNG on a pool of threads and hands them on in the order they came, one at
// a time: a file sequence written this way grows frame by frame, whatever order the encoders
// finish in. A fixed number of pictures is in flight, so memory stays bounded however long the
// export; Submit waits while all of them are taken. Pictures and encoders are taken last freed
// first, so the few that keep up with the drawing stay in the processor's cache however many
// threads and slots there are.
class PngEncoderPool {
public:
    // Called in submission order, one call at a time, on one of the pool's threads: false, with
    // the reason, stops every later picture from being handed on.
    using Commit = std::function<bool(long long frame, const QByteArray& png, std::string* why)>;
    // The part of handing on that must keep the order (a rename, say), made by Stage.
    using Finisher = std::function<bool(std::string* why)>;
    // Called on the encoding thread right after the encode, side by side with the others (to
    // write and sync a temporary file, say); its finisher is then called in submission order,
    // one at a time, instead of Commit. Empty, with the reason, when it failed; a finisher never
    // called (after a failure or a discard) is dropped. While a thread is in its stage, which
    // mostly waits for the disk, another may encode: with a stage the pool has twice as many
    // threads, `threads` of them encoding at once.
    using Stage = std::function<Finisher(long long frame, const QByteArray& png, std::string* why)>;

    // width × height pixels 0xffRRGGBB, top row first; `inFlight` pictures at most (at least
    // threads), deflated at `level` (see PngEncoder). With a stage, commit is not called.
    PngEncoderPool(int threads, int inFlight, int width, int height, Commit commit,
                   Stage stage = {}, int level = PngEncoder::kDefaultLevel);
    // Drops what was not handed on yet and ends the threads.
    ~PngEncoderPool();
    PngEncoderPool(const PngEncoderPool&) = delete;
    PngEncoderPool& operator=(const PngEncoderPool&) = delete;

    // Where the next picture can be put so that Submit need not copy it: waits for a free slot;
    // null once an encode or a commit failed. It is kept for the next Submit.
    std::uint32_t* NextPicture();
    // Copies the picture in (unless it is already where NextPicture said) and queues it; false,
    // with the first failure's reason, once an encode or a commit failed.
    bool Submit(long long frame, const std::uint32_t* pixels, std::string* why);
    // Waits until everything submitted was handed on; false with the first failure's reason.
    bool Drain(std::string* why);
    // Hands nothing more on; what is queued is dropped.
    void Discard();

    // Threads encoding at once.
    int Threads() const { return m_encoders; }
    int InFlight() const { return static_cast<int>(m_slots.size()); }

private:
    struct Slot {
        long long frame = 0;
        std::vector<std::uint32_t> pixels;  // from submission until encoded
        QByteArray png;
        std::string error;  // of the encode or the stage
        Finisher finisher;
        bool encoded = false;
    };

    void Work();
    // With m_mutex held (through `lock`): waits until the next slot is free; false on a failure.
    bool WaitForFreeSlot(std::unique_lock<std::mutex>& lock);
    // With m_mutex held: the picture for the next Submit, made when none was freed yet.
    std::vector<std::uint32_t>& ReservePicture();
    // With m_mutex held (through `lock`): hands on the encoded pictures that are next in order.
    void CommitReady(std::unique_lock<std::mutex>& lock);
    Slot& SlotOf(long long sequence) { return m_slots[sequence % m_slots.size()]; }

    const int m_width, m_height;
    const int m_level;
    const int m_encoders;  // made at most
    const Commit m_commit;
    const Stage m_stage;
    std::vector<Slot> m_slots;
    // Pictures not in a slot, the last freed at the back; as many as slots in all.
    std::vector<std::vector<std::uint32_t>> m_freePictures;
    std::vector<std::uint32_t> m_reserved;  // taken by NextPicture for the next Submit
    bool m_hasReserved = false;
    std::vector<std::unique_ptr<PngEncoder>> m_idleEncoders;  // the last used at the back
    int m_encodersMade = 0;

    std::mutex m_mutex;
    std::condition_variable m_work;  // a picture was queued, an encoder freed, or the pool ends
    std::condition_variable m_done;  // a picture was handed on (its slot is free)
    long long m_submitted = 0;       // sequence numbers from 0, in submission order
    long long m_nextToEncode = 0;
    long long m_nextToCommit = 0;
    bool m_committing = false;
    bool m_failed = false;
    bool m_ending = false;
    std::string m_failure;

    std::vector<std::thread> m_threads;
};
