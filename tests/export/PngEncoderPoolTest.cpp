// PNG encoding on a pool of threads: every picture handed on once, in the order it came, with the
// bytes one encoder makes; no more pictures in flight than the pool holds; a failure stops all
// that follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "export/FrameSinks.h"
#include "export/PngEncoderPool.h"

namespace {
constexpr int kWidth = 37, kHeight = 23;

// A picture that differs from frame to frame, in every pixel.
std::vector<std::uint32_t> Picture(long long frame) {
    std::vector<std::uint32_t> p(kWidth * kHeight);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = 0xff000000u |
               static_cast<std::uint32_t>((i * 2654435761u + frame * 40503u) & 0xffffffu);
    return p;
}

QByteArray OneEncoder(long long frame) {
    QByteArray png;
    std::string why;
    EXPECT_TRUE(EncodePng(Picture(frame).data(), kWidth, kHeight, &png, &why)) << why;
    return png;
}
}  // namespace

TEST(PngEncoderPool, HandsOnEveryPictureInOrderWithTheBytesOfOneEncoder) {
    for (const int threads : {1, 2, 8}) {
        std::mutex mutex;
        std::vector<long long> frames;
        std::vector<QByteArray> pngs;
        std::atomic<long long> submitted{0};
        std::atomic<int> mostInFlight{0};
        std::atomic<int> committing{0};
        long long committed = 0;
        int inFlight = 0;
        {
            PngEncoderPool pool(threads, 2 * threads, kWidth, kHeight,
                                [&](long long frame, const QByteArray& png, std::string*) {
                                    // One call at a time.
                                    EXPECT_EQ(committing.fetch_add(1), 0);
                                    const std::lock_guard lock(mutex);
                                    frames.push_back(frame);
                                    pngs.push_back(png);
                                    // Submitted and not yet handed on, this one included.
                                    const int held = static_cast<int>(submitted - committed);
                                    mostInFlight = std::max(mostInFlight.load(), held);
                                    ++committed;
                                    committing.fetch_sub(1);
                                    return true;
                                });
            inFlight = pool.InFlight();
            EXPECT_EQ(pool.Threads(), threads);
            std::string why;
            // Frames numbered over a whole run: they need not start at 1.
            for (long long frame = 101; frame <= 300; ++frame) {
                const auto picture = Picture(frame);
                ASSERT_TRUE(pool.Submit(frame, picture.data(), &why)) << why;
                ++submitted;
            }
            ASSERT_TRUE(pool.Drain(&why)) << why;
            EXPECT_EQ(committed, 200);
        }
        ASSERT_EQ(frames.size(), 200u) << threads;
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i], 101 + static_cast<long long>(i)) << threads;
            ASSERT_EQ(pngs[i], OneEncoder(frames[i])) << "frame " << frames[i] << " on " << threads;
        }
        // A Submit returns once its picture is copied in, so a commit sees at most every slot
        // taken and the one submit that may have just returned.
        EXPECT_LE(mostInFlight.load(), inFlight + 1) << threads;
    }
}

TEST(PngEncoderPool, PicturesDrawnWhereItSaysAndRepeatedKeepTheirBytes) {
    // As an export draws: into the place the pool gives, each picture handed over once or, for
    // a frame shown again, twice or three times from that same place.
    for (const int threads : {1, 3, 8}) {
        std::vector<long long> frames;
        std::vector<QByteArray> pngs;
        std::vector<long long> expectedFrames;
        std::vector<long long> drawnFor;  // the picture each frame should show
        {
            PngEncoderPool pool(threads, 2 * threads, kWidth, kHeight,
                                [&](long long frame, const QByteArray& png, std::string*) {
                                    frames.push_back(frame);
                                    pngs.push_back(png);
                                    return true;
                                });
            std::string why;
            long long frame = 1;
            for (long long picture = 1; picture <= 60; ++picture) {
                std::uint32_t* into = pool.NextPicture();
                ASSERT_NE(into, nullptr);
                // Asking again before handing over gives the same place.
                ASSERT_EQ(pool.NextPicture(), into);
                const auto drawn = Picture(picture);
                std::copy(drawn.begin(), drawn.end(), into);
                for (long long k = 0; k <= picture % 3; ++k, ++frame) {
                    ASSERT_TRUE(pool.Submit(frame, into, &why)) << why;
                    expectedFrames.push_back(frame);
                    drawnFor.push_back(picture);
                }
            }
            ASSERT_TRUE(pool.Drain(&why)) << why;
        }
        ASSERT_EQ(frames, expectedFrames) << threads;
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(pngs[i], OneEncoder(drawnFor[i]))
                << "frame " << frames[i] << " on " << threads;
    }
}

TEST(PngEncoderPool, PicturesAreEncodedWhileFilesWaitForTheDisk) {
    // Two encoders; the first two frames' stages (a file being synced, say) wait until frames 3
    // and 4 have been encoded too: the waiting files must not hold the encoders.
    std::mutex mutex;
    std::condition_variable changed;
    int staged = 0;
    bool released = false;
    std::vector<long long> handedOn;
    std::string why;
    {
        PngEncoderPool pool(2, 8, kWidth, kHeight, nullptr,
                            [&](long long frame, const QByteArray&,
                                std::string* stuck) -> PngEncoderPool::Finisher {
                                std::unique_lock lock(mutex);
                                ++staged;
                                changed.notify_all();
                                if (frame <= 2 && !changed.wait_for(lock, std::chrono::seconds(60),
                                                                    [&] { return staged >= 4; })) {
                                    *stuck = "frames 3 and 4 were not encoded while 1 and 2 waited";
                                    return {};
                                }
                                if (frame == 4) released = true;
                                return [&handedOn, frame](std::string*) {
                                    handedOn.push_back(frame);
                                    return true;
                                };
                            });
        EXPECT_EQ(pool.Threads(), 2);
        for (long long frame = 1; frame <= 6; ++frame) {
            const auto picture = Picture(frame);
            ASSERT_TRUE(pool.Submit(frame, picture.data(), &why)) << why;
        }
        EXPECT_TRUE(pool.Drain(&why)) << why;
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(handedOn, (std::vector<long long>{1, 2, 3, 4, 5, 6}));
}

TEST(PngEncoderPool, AFailureStopsEverythingAfterIt) {
    std::vector<long long> handedOn;
    PngEncoderPool pool(4, 8, kWidth, kHeight,
                        [&](long long frame, const QByteArray&, std::string* why) {
                            if (frame == 7) {
                                *why = "cannot write frame-7: No space left on device";
                                return false;
                            }
                            handedOn.push_back(frame);
                            return true;
                        });
    std::string why;
    bool refused = false;
    for (long long frame = 1; frame <= 100 && !refused; ++frame) {
        const auto picture = Picture(frame);
        refused = !pool.Submit(frame, picture.data(), &why);
    }
    if (refused) {
        EXPECT_EQ(why, "cannot write frame-7: No space left on device");
    }
    why.clear();
    EXPECT_FALSE(pool.Drain(&why));
    EXPECT_EQ(why, "cannot write frame-7: No space left on device");
    // Only the frames before the failing one: the files stay a run from the first.
    EXPECT_EQ(handedOn, (std::vector<long long>{1, 2, 3, 4, 5, 6}));
}

TEST(PngEncoderPool, DiscardDropsWhatIsQueued) {
    std::atomic<int> handedOn{0};
    {
        PngEncoderPool pool(2, 4, kWidth, kHeight, [&](long long, const QByteArray&, std::string*) {
            ++handedOn;
            return true;
        });
        std::string why;
        for (long long frame = 1; frame <= 4; ++frame) {
            const auto picture = Picture(frame);
            ASSERT_TRUE(pool.Submit(frame, picture.data(), &why)) << why;
        }
        pool.Discard();
        const int after = handedOn;
        const auto picture = Picture(5);
        EXPECT_FALSE(pool.Submit(5, picture.data(), &why));
        EXPECT_FALSE(pool.Drain(&why));
        EXPECT_EQ(handedOn, after);  // nothing more once discarded
    }
    EXPECT_LE(handedOn, 4);
}

TEST(PngEncoderPool, PicturesInFlightStayWithinMemory) {
    EXPECT_EQ(PicturesInFlight(1, 1280, 720), 2);
    EXPECT_EQ(PicturesInFlight(8, 1280, 720), 16);
    // 16384 × 16384 pixels are 1 GiB each: two, whatever the threads.
    EXPECT_EQ(PicturesInFlight(64, 16384, 16384), 2);
    // 4096 × 4096 (64 MiB): eight fit in 512 MiB.
    EXPECT_EQ(PicturesInFlight(64, 4096, 4096), 8);
    // Each waits with an open file: never more than 256.
    EXPECT_EQ(PicturesInFlight(1024, 64, 48), 256);
}
