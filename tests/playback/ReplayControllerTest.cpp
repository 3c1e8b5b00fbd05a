// Which record each frame of a replay shows: one a frame, real-time pacing on a fake clock,
// the end, the loop, --until, seeks and a file still growing; over records held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "playback/ReplayController.h"

namespace {

// SleepFor moves now forward itself, so a wait passes at once in real time and each run gives the
// same frames. A test adds to now directly to stand for drawing time; slept counts just the waits
// the controller asked for.
class FakeClock : public ReplayClock {
public:
    double Now() override { return now; }
    void SleepFor(double seconds) override {
        // A failed ASSERT returns from this function at once, so a negative wait is reported and
        // never turns the clock back.
        ASSERT_GE(seconds, 0);
        slept += seconds;
        longestSleep = std::max(longestSleep, seconds);
        now += seconds;
    }
    double now = 1000;  // not 0: nothing may take the clock's origin for a start
    double slept = 0;
    double longestSleep = 0;
};

// Records in memory: value 0 is the time, value 1 the record's number.
class MemoryCursor : public RecordCursor {
public:
    explicit MemoryCursor(std::vector<double> times, long long spacing = 64)
        : count(static_cast<long long>(times.size())),
          times_(std::move(times)),
          spacing_(spacing) {}

    long long Count() const override { return count; }
    bool CountFinal() const override { return final; }
    long long Current() const override { return current_; }
    const SimFrame& Values() const override { return values_; }
    double Time() const override { return time_; }
    bool ReadNext() override {
        if (current_ >= count) return false;
        ++reads;
        Show(current_ + 1);
        return true;
    }
    std::optional<double> PeekNextTime() override {
        if (current_ >= count) return std::nullopt;
        ++peeks;
        return times_[static_cast<size_t>(current_)];
    }
    bool SeekTo(long long k) override {
        if (k < 1 || k > count) return false;
        ++seeks;
        Show(k);
        return true;
    }
    std::optional<std::pair<long long, double>> JumpTargetAfter(long long k) const override {
        const long long next = (k / spacing_ + 1) * spacing_;
        if (next > count) return std::nullopt;
        return std::make_pair(next, times_[static_cast<size_t>(next - 1)]);
    }

    double TimeOf(long long k) const { return times_[static_cast<size_t>(k - 1)]; }
    // The stream opened anew: nothing shown yet, the values kept.
    void Rewind() { current_ = 0; }

    // Tests set this by hand to make the file seem shorter or growing. It may not exceed the size
    // of times_, since the lookups rely on it and check no bounds themselves.
    long long count;
    bool final = true;
    int reads = 0;
    int peeks = 0;
    int seeks = 0;

private:
    void Show(long long k) {
        current_ = k;
        time_ = times_[static_cast<size_t>(k - 1)];
        values_.value[0] = static_cast<float>(time_);
        values_.value[1] = static_cast<float>(k);
    }

    std::vector<double> times_;
    long long spacing_;
    long long current_ = 0;
    SimFrame values_ = {};
    double time_ = 0;
};

// n records dt apart from t0, as the sample data has them.
std::vector<double> Times(int n, double dt = 0.01, double t0 = 0) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) t.push_back(t0 + i * dt);
    return t;
}

struct Replay {
    explicit Replay(std::vector<double> times, ReplaySettings settings = {}, long long spacing = 64)
        : cursor(std::move(times), spacing), controller(cursor, clock, settings) {}
    // The first frame (playback stopped), then Start.
    void ShowFirstAndStart() {
        controller.Advance(false);
        controller.RunningChanged(true);
    }
    FakeClock clock;
    MemoryCursor cursor;
    ReplayController controller;
};

}  // namespace

TEST(ReplayController, OneRecordAFrameWhilePlayingAndNoneWhilePaused) {
    Replay r(Times(5));
    EXPECT_TRUE(r.controller.Advance(false).changed) << "the first frame reads record 1";
    EXPECT_EQ(r.cursor.Current(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.controller.Advance(false).changed);
    EXPECT_EQ(r.cursor.Current(), 1) << "a paused replay does not creep on";
    r.controller.RunningChanged(true);
    // Record 1 was read by the first frame, so four playing frames lead to record 5, five reads in
    // all.
    for (long long k = 2; k <= 5; ++k) {
        const FrameOutcome out = r.controller.Advance(true);
        EXPECT_TRUE(out.changed);
        EXPECT_FALSE(out.stop);
        EXPECT_EQ(r.cursor.Current(), k);
    }
    EXPECT_EQ(r.cursor.reads, 5);
    EXPECT_EQ(r.cursor.peeks, 0) << "one record a frame reads nothing ahead";
}

TEST(ReplayController, TheEndStopsLoopsOrWaitsForMore) {
    struct Case {
        const char* what;
        bool loop, quitAtEnd, final;
        bool stop, quit;
        long long after;  // the record shown after the frame at the end
    };
    // Columns follow the fields of Case: loop, quitAtEnd, final, then the expected stop, quit and
    // record. The last two rows show that neither looping nor quitting happens while the count is
    // not final.
    const Case cases[] = {
        {"plain", false, false, true, true, false, 4},
        {"quit at end", false, true, true, true, true, 4},
        {"loop", true, false, true, false, false, 1},
        {"loop beats quit at end", true, true, true, false, false, 1},
        {"more to come", false, true, false, false, false, 4},
        {"more to come, loop", true, false, false, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaySettings s;
        s.loop = c.loop;
        s.quitAtEnd = c.quitAtEnd;
        Replay r(Times(4), s);
        r.cursor.final = c.final;
        r.ShowFirstAndStart();
        // Four records with the first already shown: three frames reach record 4, and the frame
        // after them is the one that meets the end.
        for (int i = 0; i < 3; ++i) ASSERT_FALSE(r.controller.Advance(true).stop);
        ASSERT_EQ(r.cursor.Current(), 4);
        // Standing on the last record is not enough for AtEnd; the count must be final too.
        EXPECT_EQ(r.controller.AtEnd(), c.final);
        const FrameOutcome out = r.controller.Advance(true);
        EXPECT_EQ(out.stop, c.stop);
        EXPECT_EQ(out.quit, c.quit);
        // Just the looping cases show another record, going from 4 back to 1.
        EXPECT_EQ(out.changed, c.after != 4);
        EXPECT_EQ(r.cursor.Current(), c.after);
    }
}

TEST(ReplayController, AFileThatGrowsIsPlayedOnAsItsRecordsCome) {
    ReplaySettings s;
    s.follow = true;
    Replay r(Times(10), s);
    r.cursor.final = false;
    // All ten times are in the cursor already; lowering count hides them, and the loop below
    // reveals one per round.
    r.cursor.count = 0;
    EXPECT_FALSE(r.controller.Advance(false).changed) << "nothing to show yet";
    r.controller.RunningChanged(true);
    for (long long count = 1; count <= 10; ++count) {
        const double slept = r.clock.slept;
        EXPECT_FALSE(r.controller.Advance(true).changed) << "waits at the end";
        // The difference is taken per round, so each wait at the end is checked by itself and not
        // as part of a growing sum.
        EXPECT_DOUBLE_EQ(r.clock.slept - slept, ReplayController::kMaxFrameWait);
        r.cursor.count = count;
        EXPECT_TRUE(r.controller.Advance(true).changed);
        EXPECT_EQ(r.cursor.Current(), count);
    }
}

// At every frame the shown record is the last one due: its time is at most the start time
// plus rate times the wall time since, and the next record's is later.
TEST(ReplayController, RealTimePaceShowsTheLastRecordDue) {
    struct Case {
        double rate;
        double frameSeconds;  // what drawing one frame takes
    };
    const Case cases[] = {{1, 0.004},  {1, 0.033},  {2, 0.004}, {2, 0.1},
                          {0.5, 0.05}, {10, 0.016}, {0.1, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + ", frame " +
                     std::to_string(c.frameSeconds));
        ReplaySettings s;
        s.rate = c.rate;
        Replay r(Times(3000), s);  // 29.99 s, as the bundled sample
        r.ShowFirstAndStart();
        const double start = r.clock.now;
        int frames = 0;
        while (!r.controller.AtEnd()) {
            // Bounds the loop, so a controller that stops making progress fails the test and does
            // not hang it.
            ASSERT_LT(++frames, 100000);
            r.controller.Advance(true);
            // Taken after Advance, because the frame may have slept and moved the clock. Record 1
            // has time 0, so at rate 2 a record is due at 2 * 0.1 = 0.2 s once 0.1 s has passed.
            const double due = c.rate * (r.clock.now - start);
            const long long k = r.cursor.Current();
            ASSERT_LE(r.cursor.TimeOf(k), due + 1e-9) << "record " << k << " shown early";
            if (k < r.cursor.count) {
                ASSERT_GT(r.cursor.TimeOf(k + 1), due - 1e-6) << "record " << k + 1 << " is due";
            }
            r.clock.now += c.frameSeconds;
        }
        // The last record comes due at 29.99 s / rate and is shown by the frame then running.
        const double played = r.clock.now - c.frameSeconds - start;
        // The last record can come due while a frame is being drawn and then shows one frame late,
        // hence the tolerance of a frame. At rate 0.5 the expected time is 59.98 s.
        EXPECT_NEAR(played, 29.99 / c.rate, c.frameSeconds + 1e-6);
        EXPECT_LE(r.clock.longestSleep, ReplayController::kMaxFrameWait + 1e-12);
        EXPECT_FALSE(r.controller.Advance(true).changed);
    }
}

TEST(ReplayController, AFrameFasterThanTheRecordsWaitsForTheNextOne) {
    ReplaySettings s;
    s.rate = 1;
    Replay r(Times(100, 0.01), s);
    r.ShowFirstAndStart();
    // Drawing takes no time: every frame waits the 10 ms to the next record, then shows it.
    for (long long k = 2; k <= 100; ++k) {
        ASSERT_TRUE(r.controller.Advance(true).changed);
        ASSERT_EQ(r.cursor.Current(), k);
    }
    // 99 waits of 10 ms, from record 1 at 0 s to record 100 at 0.99 s.
    EXPECT_NEAR(r.clock.slept, 0.99, 1e-4);
    // Records an hour apart: a frame waits at most kMaxFrameWait and shows the same record.
    Replay sparse(Times(3, 3600), s);
    sparse.ShowFirstAndStart();
    EXPECT_FALSE(sparse.controller.Advance(true).changed);
    EXPECT_DOUBLE_EQ(sparse.clock.slept, ReplayController::kMaxFrameWait);
}

TEST(ReplayController, FarBehindItJumpsByCheckpointsReadingLittle) {
    ReplaySettings s;
    s.rate = 1;
    Replay r(Times(100000, 0.001), s, 1024);
    r.ShowFirstAndStart();
    r.clock.now += 60;  // a minute of wall time in one frame: 60000 records due
    r.controller.Advance(true);
    EXPECT_EQ(r.cursor.TimeOf(r.cursor.Current()), r.cursor.TimeOf(60001));
    EXPECT_GE(r.cursor.seeks, 1);
    // The last checkpoint up to record 60001 is 58 * 1024 = 59392, which leaves 609 records to go.
    // Peeking at and reading each one costs two calls, so the limit is two spacings and a little
    // more, far below 60000 reads.
    EXPECT_LT(r.cursor.reads + r.cursor.peeks, 2 * 1024 + 2);
}

TEST(ReplayController, ATimeThatDoesNotIncreaseFallsBackToOneRecordAFrameWithOneMessage) {
    for (double repeated : {0.02, 0.01, double(NAN)}) {
        SCOPED_TRACE(repeated);
        std::vector<double> times = Times(10);
        times[3] = repeated;  // record 4
        ReplaySettings s;
        s.rate = 1;
        Replay r(times, s);
        r.ShowFirstAndStart();
        std::vector<std::string> messages;
        for (int frame = 0; frame < 40 && !r.controller.AtEnd(); ++frame) {
            const FrameOutcome out = r.controller.Advance(true);
            if (!out.message.empty()) messages.push_back(out.message);
            r.clock.now += 0.001;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Value 0 does not increase"), std::string::npos);
        EXPECT_FALSE(r.controller.Paced());
        EXPECT_TRUE(r.controller.AtEnd()) << "one record a frame after the fall-back";
        // Choosing a rate again tries real time once more.
        r.controller.SetRate(2);
        EXPECT_TRUE(r.controller.Paced());
    }
}

TEST(ReplayController, UntilStopsAtTheFirstRecordOfThatTimeOnce) {
    // An empty rate plays one record a frame, the other paces by the clock; the stop must fall on
    // the same record both ways.
    for (std::optional<double> rate : {std::optional<double>(), std::optional<double>(1)}) {
        for (bool quit : {false, true}) {
            SCOPED_TRACE(std::to_string(rate.has_value()) + std::to_string(quit));
            ReplaySettings s;
            s.rate = rate;
            s.until = 0.045;
            s.quitAtEnd = quit;
            Replay r(Times(100), s);
            r.ShowFirstAndStart();
            FrameOutcome out;
            for (int frame = 0; frame < 1000 && !out.stop; ++frame) {
                out = r.controller.Advance(true);
                r.clock.now += 0.004;
            }
            EXPECT_TRUE(out.stop);
            EXPECT_EQ(out.quit, quit);
            EXPECT_EQ(r.cursor.Current(), 6) << "0.05 s is the first time from 0.045 s";
            // Played on, it goes to the end.
            out = {};
            // out was cleared because this loop also ends on out.stop. Every later record lies
            // past 0.045 s too, so reaching record 100 proves that the limit fires once.
            for (int frame = 0; frame < 1000 && !out.stop; ++frame) {
                out = r.controller.Advance(true);
                r.clock.now += 0.004;
            }
            EXPECT_EQ(r.cursor.Current(), 100);
        }
    }
}

TEST(ReplayController, ASoughtRecordIsShownWithoutReadingAndPacingGoesOnFromIt) {
    ReplaySettings s;
    s.rate = 1;
    Replay r(Times(1000), s);
    r.ShowFirstAndStart();
    for (auto [k, shown] :
         {std::pair{500LL, 500LL}, {0LL, 1LL}, {-7LL, 1LL}, {2000LL, 1000LL}, {999LL, 999LL}}) {
        ASSERT_TRUE(r.controller.SeekTo(k));
        EXPECT_EQ(r.cursor.Current(), shown);
        const int reads = r.cursor.reads;
        EXPECT_FALSE(r.controller.Advance(true).changed) << "the sought record is shown";
        EXPECT_EQ(r.cursor.reads, reads);
    }
    // Pacing starts again from the sought record: 0.5 s later, 50 records on.
    ASSERT_TRUE(r.controller.SeekTo(200));
    r.controller.Advance(true);
    r.clock.now += 0.505;
    r.controller.Advance(true);
    EXPECT_EQ(r.cursor.Current(), 250);

    Replay empty(std::vector<double>{});
    EXPECT_FALSE(empty.controller.SeekTo(1));
}

TEST(ReplayController, TheMeasuredRateIsWhatWasPlayed) {
    for (double rate : {0.5, 1.0, 4.0}) {
        ReplaySettings s;
        s.rate = rate;
        Replay r(Times(5000), s);
        r.ShowFirstAndStart();
        EXPECT_FALSE(r.controller.MeasuredRate().has_value()) << "nothing seen yet";
        // At least 150 * 16 ms = 2.4 s of play. Even at rate 4 that stays well inside the 49.99 s
        // of records, so the end does not distort the measurement.
        for (int frame = 0; frame < 150; ++frame) {
            r.controller.Advance(true);
            r.clock.now += 0.016;
        }
        ASSERT_TRUE(r.controller.MeasuredRate().has_value());
        EXPECT_NEAR(*r.controller.MeasuredRate(), rate, 0.05 * rate);
        r.controller.RunningChanged(false);
        EXPECT_FALSE(r.controller.MeasuredRate().has_value()) << "paused";
    }
}

TEST(ReplayController, RestartReadsTheFirstRecordAgainAndPacesFromIt) {
    ReplaySettings s;
    s.rate = 1;
    Replay r(Times(100), s);
    r.ShowFirstAndStart();
    r.clock.now += 0.5;
    r.controller.Advance(true);
    ASSERT_EQ(r.cursor.Current(), 51);
    // The cursor goes back before the controller is told, so the next frame finds nothing shown
    // and reads record 1.
    r.cursor.Rewind();
    r.controller.Restarted();
    EXPECT_TRUE(r.controller.Advance(true).changed);
    EXPECT_EQ(r.cursor.Current(), 1);
    r.clock.now += 0.205;  // the times are floats: 0.2 may lie a little above
    r.controller.Advance(true);
    // Counted from the restart, 0.205 s lies between record 21 at 0.20 s and 22 at 0.21 s. Had the
    // old start time been kept, a record far beyond 51 would be due.
    EXPECT_EQ(r.cursor.Current(), 21);
}

// Frames take no time: the clock moves only by what a frame waits.
TEST(ReplayController, ALoopedRunAtRateOnePlaysItsSecondPassAsLongAsItsFirst) {
    ReplaySettings s;
    s.rate = 1;
    s.loop = true;
    Replay r(Times(100, 0.01), s);
    r.ShowFirstAndStart();
    // When record 1 and record 100 were shown, pass by pass.
    std::vector<double> firstShown{r.clock.now}, lastShown;
    for (int frame = 0; frame < 2000 && lastShown.size() < 2; ++frame) {
        const long long before = r.cursor.Current();
        if (!r.controller.Advance(true).changed) continue;
        if (r.cursor.Current() == 1 && before != 1) firstShown.push_back(r.clock.now);
        if (r.cursor.Current() == 100) lastShown.push_back(r.clock.now);
    }
    ASSERT_EQ(lastShown.size(), 2u);
    ASSERT_GE(firstShown.size(), 2u);
    const double firstPass = lastShown[0] - firstShown[0];
    const double secondPass = lastShown[1] - firstShown[1];
    EXPECT_NEAR(firstPass, 0.99, 1e-6);
    EXPECT_NEAR(secondPass, firstPass, 1e-6) << "the wrap starts the pace anew";
    EXPECT_NEAR(firstShown[1] - lastShown[0], 0, ReplayController::kMaxFrameWait);
}

TEST(ReplayController, UntilFarBehindStopsAtTheFirstRecordOfThatTimeAcrossCheckpoints) {
    const struct {
        const char* what;
        double until;
        long long stop;  // the first record at or after it
    } cases[] = {
        {"between records", 50.005, 5002},        // record 5002 is at 50.01 s
        {"at a checkpoint's time", 51.19, 5120},  // 5120 = 80 × 64
        {"just after a checkpoint", 51.1901, 5121},
        {"within the first checkpoint", 0.3, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaySettings s;
        s.rate = 1;
        s.until = c.until;
        Replay r(Times(10000, 0.01), s, 64);
        r.ShowFirstAndStart();
        r.clock.now += 90;  // ninety seconds behind in one frame: 9000 records due
        const FrameOutcome out = r.controller.Advance(true);
        EXPECT_TRUE(out.stop);
        EXPECT_EQ(r.cursor.Current(), c.stop);
        EXPECT_GE(r.cursor.TimeOf(r.cursor.Current()), c.until);
        EXPECT_LT(r.cursor.TimeOf(r.cursor.Current() - 1), c.until);
    }
}

TEST(ReplayController, RealTimeAtOtherRatesSkipsNoRecordAndRepeatsNoneWithInstantFrames) {
    for (double rate : {0.5, 2.0}) {
        SCOPED_TRACE(rate);
        ReplaySettings s;
        s.rate = rate;
        Replay r(Times(200, 0.01), s);
        r.ShowFirstAndStart();
        const double start = r.clock.now;
        int unchanged = 0;
        long long shown = 1;
        for (int frame = 0; frame < 5000 && r.cursor.Current() < 200; ++frame) {
            if (!r.controller.Advance(true).changed) {
                ++unchanged;
                continue;
            }
            // Each frame waits for its record and shows it: the next one, not one later.
            ASSERT_EQ(r.cursor.Current(), shown + 1);
            shown = r.cursor.Current();
        }
        EXPECT_EQ(r.cursor.Current(), 200);
        // A record 10 ms of simulated time on is due 10 ms / rate later; a frame waits at most
        // kMaxFrameWait, so at rate 0.5 (20 ms) every frame still shows a new record.
        EXPECT_EQ(unchanged, 0);
        EXPECT_NEAR(r.clock.now - start, 1.99 / rate, 1e-6);
    }
}
