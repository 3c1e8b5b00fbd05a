// What an export writes, worked out without drawing: which record each frame shows, how frames
// are numbered and split, the video's frame rate, the ffmpeg command and what a job may ask.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "export/ExportJob.h"
#include "export/ExportPlan.h"
#include "export/ExportProgress.h"
#include "export/FrameSchedule.h"
#include "export/VideoEncoding.h"

namespace {
// The bundled sample's times: record k at 0.01 (k - 1) seconds, as single precision.
std::vector<double> SampleTimes(int records = 3000) {
    // Index i holds the time of record i + 1, so the default 3000 records run from 0 to 29.99
    // seconds.
    std::vector<double> t;
    // Going through single precision leaves a time slightly off its decimal value: record 3000
    // gets about 29.9899998 instead of 29.99. A schedule that compared times exactly would miss
    // that record's frame at 100 or 200 frames a second, so the tests below also hold the rounding
    // tolerance in place.
    for (int k = 1; k <= records; ++k) t.push_back(static_cast<float>(0.01 * (k - 1)));
    return t;
}

// Feeds the planner one record at a time, in file order, and then asks it for the plan. An empty
// result means the export was refused, and the reason is then in `why` if the caller passed one.
std::optional<ExportPlan> PlanFor(const ExportJob& job, const std::vector<double>& times,
                                  std::string* why = nullptr) {
    ExportPlanner planner(job);
    // Records are numbered from 1 while the vector counts from 0, hence i + 1.
    for (size_t i = 0; i < times.size(); ++i)
        planner.AddRecord(static_cast<long long>(i + 1), times[i]);
    std::string reason;
    auto plan = planner.Finish(&reason);
    // The caller's string is overwritten on every call, so a string used for several plans never
    // keeps the reason of an earlier one.
    if (why) *why = reason;
    return plan;
}

// Frame number → record, as the export's second pass walks the records of a plan.
std::map<long long, long long> FramesOf(const ExportPlan& plan, const std::vector<double>& t) {
    // Frame numbers go up by one without gaps from the plan's first frame. A record that shows no
    // frame leaves no entry, and a record that shows several appears under several numbers.
    std::map<long long, long long> shown;
    long long frame = plan.firstFrame;
    for (long long r = plan.firstRecord; r <= plan.lastRecord; ++r) {
        std::optional<double> next;
        // Index r is record r + 1, the one after r. It is looked up even when it lies past the
        // plan's last record, because the time at which r stops being shown does not depend on
        // where a range is cut. Only the last record of the data has no next time.
        if (r < plan.records) next = t[static_cast<size_t>(r)];
        long long n = plan.schedule.FramesShowing(r, frame, next);
        // Caps the count at the frames the plan has left. With first frame 1, 30 frames and the
        // counter at 29, at most 2 more are entered, however many the schedule reports.
        n = std::min(n, plan.firstFrame + plan.frames - frame);
        for (long long k = 0; k < n; ++k) shown[frame++] = r;
    }
    return shown;
}

ExportJob Job(ExportJob::Kind kind = ExportJob::kPngSequence) {
    ExportJob job;
    job.kind = kind;
    // A video target needs an extension, since a job without one is refused (see
    // WhatAJobMayNotAsk); for PNG frames the target is a folder.
    job.target = kind == ExportJob::kVideo ? "out.mp4" : "out";
    return job;
}
}  // namespace

// Frame n stands (n - 1) / fps seconds after the first record and shows the latest record whose
// time has come. At 30 frames a second frame 2 is at 0.0333, so it shows record 4 at 0.03, and
// frame 900 is at 29.9667, so it shows record 2997 at 29.96.
TEST(FrameSchedule, BySampleTimeEachFrameShowsTheLastRecordReached) {
    const auto times = SampleTimes();
    const struct {
        double fps;
        long long frames;
        long long recordOfFrame2;
        long long recordOfLastFrame;
    } cases[] = {
        {50, 1500, 3, 2999},   // 0.01 + 1/50 = 0.03; the last frame at 29.99
        {100, 3000, 2, 3000},  // one frame a record, whatever the rounding of the times
        {30, 900, 4, 2997},    // 0.01 + 1/30 = 0.0433: record 4 at 0.04 is the last reached
        {200, 5999, 1, 3000},  // two frames a record: 0.015 has not reached record 2
        {1, 30, 101, 2901},
    };
    for (const auto& c : cases) {
        ExportJob job = Job();
        job.fps = c.fps;
        const auto plan = PlanFor(job, times);
        // Must stop the test here on failure, because the plan is dereferenced right below.
        ASSERT_TRUE(plan) << c.fps;
        EXPECT_EQ(plan->frames, c.frames) << c.fps;
        // Without a range the job's own frames and the frames of the whole export are the same
        // number; they part only when a range is set.
        EXPECT_EQ(plan->totalFrames, c.frames) << c.fps;
        EXPECT_EQ(plan->frameRate, c.fps);
        const auto shown = FramesOf(*plan, times);
        // The size has to be right before the lookups below, as at() throws for a frame that was
        // never shown.
        ASSERT_EQ(static_cast<long long>(shown.size()), c.frames) << c.fps;
        EXPECT_EQ(shown.at(1), 1) << c.fps;
        EXPECT_EQ(shown.at(2), c.recordOfFrame2) << c.fps;
        EXPECT_EQ(shown.at(c.frames), c.recordOfLastFrame) << c.fps;
    }
}

TEST(FrameSchedule, ByRecordsEveryKthRecordFromTheFirst) {
    const auto times = SampleTimes();
    // The last two steps reach the end of the data and beyond it: both leave only record 1, as
    // 2999 / 3000 and 2999 / 5000 are 0 in whole numbers.
    for (long long every : {1LL, 2LL, 7LL, 3000LL, 5000LL}) {
        ExportJob job = Job();
        job.every = every;
        const auto plan = PlanFor(job, times);
        ASSERT_TRUE(plan);
        // Whole-number division counts the steps that fit after record 1. For every 7th record
        // that is 2999 / 7 = 428 steps, so 429 frames, the last one showing record 1 + 428 * 7 =
        // 2997.
        EXPECT_EQ(plan->frames, (3000 - 1) / every + 1) << every;
        const auto shown = FramesOf(*plan, times);
        for (const auto& [frame, record] : shown) EXPECT_EQ(record, 1 + (frame - 1) * every);
    }
}

// Exports the sample once whole and once in four ranges, and requires the same frame numbers with
// the same records. This is what lets several runs write into one folder: a part numbers its
// frames as the whole does, not from 1.
TEST(ExportPlan, AdjoiningRangesMakeTheFramesOfTheWhole) {
    const auto times = SampleTimes();
    for (const bool byTime : {false, true}) {
        ExportJob whole = Job();
        if (byTime)
            whole.fps = 30;
        else
            whole.every = 7;
        const auto all = FramesOf(*PlanFor(whole, times), times);
        std::map<long long, long long> joined;
        // The second part is a single record. At 30 frames a second record 1001, at 10 s, shows
        // frame 301; with every 7th record it is skipped, since 1000 is no multiple of 7, and the
        // part is refused. The third part then begins exactly on frame 144, because 1 + 143 * 7 =
        // 1002.
        for (const auto& part : {std::pair(1LL, 1000LL), std::pair(1001LL, 1001LL),
                                 std::pair(1002LL, 2222LL), std::pair(2223LL, 3000LL)}) {
            ExportJob job = whole;
            job.range = part;
            std::string why;
            const auto plan = PlanFor(job, times, &why);
            if (!plan) {
                // A part too short for any frame says so; the whole has none there either.
                EXPECT_NE(why.find("no frame"), std::string::npos) << why;
                continue;
            }
            // A part also reports how many frames the whole export has, not just its own share.
            EXPECT_EQ(plan->totalFrames, PlanFor(whole, times)->totalFrames);
            for (const auto& [frame, record] : FramesOf(*plan, times)) {
                EXPECT_GE(record, part.first);
                EXPECT_LE(record, part.second);
                // emplace refuses a key that is already there, so a frame claimed by two parts
                // fails here instead of silently replacing the first.
                EXPECT_TRUE(joined.emplace(frame, record).second) << "frame " << frame << " twice";
            }
        }
        // Comparing the whole maps also finds a frame that no part made, which the checks inside
        // the loop cannot see.
        EXPECT_EQ(joined, all) << (byTime ? "by time" : "by records");
    }
}

TEST(ExportPlan, WhereAnExportStartsAndWhatItCannotDo) {
    const auto times = SampleTimes();
    const struct {
        const char* name;
        ExportJob job;
        // Records count from 1, so 0 is free to mark a refusal.
        long long firstRecord;  // 0: refused
        long long frames;
        const char* told;
    } cases[] = {
        {"start record",
         [] {
             auto j = Job();
             // From record 2900 through 3000, both included, is 101 frames.
             j.startRecord = 2900;
             return j;
         }(),
         2900, 101, ""},
        {"start time",
         [] {
             auto j = Job();
             // Record k is at 0.01 (k - 1), so 29.5 s is record 2951, and 50 records remain from
             // there.
             j.startTime = 29.5;
             return j;
         }(),
         2951, 50, ""},
        {"range past the end is cut",
         [] {
             auto j = Job();
             j.range = {{2991, 4000}};
             return j;
         }(),
         2991, 10, ""},
        {"screenshot at a time",
         [] {
             auto j = Job(ExportJob::kScreenshot);
             j.startTime = 15;
             return j;
         }(),
         1501, 1, ""},
        {"screenshot of the first", Job(ExportJob::kScreenshot), 1, 1, ""},
        {"range after the end",
         [] {
             auto j = Job();
             j.range = {{3001, 3005}};
             return j;
         }(),
         0, 0, "--range 3001:3005 starts past the last record, 3000"},
        {"screenshot after the end",
         [] {
             auto j = Job(ExportJob::kScreenshot);
             j.startRecord = 3001;
             return j;
         }(),
         0, 0, "there is no record 3001: the last record, 3000, is at 29.9"},
        {"time after the last",
         [] {
             auto j = Job();
             j.startTime = 31;
             return j;
         }(),
         0, 0, "no record has a time of 31"},
        {"no frame in the range",
         [] {
             auto j = Job();
             // Every 10th record means 1, 11, 21 and so on; the range from 2 to 10 falls between
             // the first two.
             j.every = 10;
             j.range = {{2, 10}};
             return j;
         }(),
         0, 0, "no frame of this export"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto plan = PlanFor(c.job, times, &why);
        if (c.firstRecord == 0) {
            EXPECT_FALSE(plan) << c.name;
            // Only a piece of the reason is compared. The text ending in "29.9" therefore matches
            // whether the last time is printed as 29.99 or with the digits of its single-precision
            // value.
            EXPECT_NE(why.find(c.told), std::string::npos) << c.name << ": " << why;
            continue;
        }
        ASSERT_TRUE(plan) << c.name << ": " << why;
        EXPECT_EQ(plan->firstRecord, c.firstRecord) << c.name;
        EXPECT_EQ(plan->frames, c.frames) << c.name;
    }
}

TEST(ExportPlan, TimesThatDoNotIncrease) {
    // By records the video falls back on 30 frames a second; by time there is nothing to go by.
    const std::vector<double> still(5, 0.0);
    // Counting by records needs no clock, so five records at the same time still give five frames.
    const auto byRecords = PlanFor(Job(ExportJob::kVideo), still);
    ASSERT_TRUE(byRecords);
    EXPECT_EQ(byRecords->frameRate, 30);
    EXPECT_EQ(byRecords->frames, 5);
    ExportJob job = Job(ExportJob::kVideo);
    job.fps = 25;
    std::string why;
    EXPECT_FALSE(PlanFor(job, still, &why));
    EXPECT_NE(why.find("--fps needs the time"), std::string::npos) << why;
    // The job still asks for 25 frames a second. A time that is not a number cannot be placed
    // among the frames, and 1e30 seconds would need far more frames than a long long can count, so
    // only the refusal is checked, not its wording.
    EXPECT_FALSE(PlanFor(job, {0.0, NAN, 1e30}, &why));
    EXPECT_FALSE(PlanFor(Job(), {}, &why));
    EXPECT_NE(why.find("no records"), std::string::npos) << why;
}

// A record shows the frames that come before the next record's time. Record 3 is at 0.2 but is
// followed by 0.05, and record 4 by 0.15, so neither shows the frame at 0.2; it waits for record
// 5, followed by 0.3.
TEST(ExportPlan, TimeRunningBackwardsKeepsFramesInOrder) {
    // The clock jumps back at record 4: frames follow the records in file order.
    const std::vector<double> times = {0.0, 0.1, 0.2, 0.05, 0.15, 0.3};
    ExportJob job = Job();
    job.fps = 10;
    const auto plan = PlanFor(job, times);
    ASSERT_TRUE(plan);
    const auto shown = FramesOf(*plan, times);
    ASSERT_EQ(shown.size(), 4u);  // 0, 0.1, 0.2, 0.3
    EXPECT_EQ(shown.at(1), 1);
    EXPECT_EQ(shown.at(2), 2);
    EXPECT_EQ(shown.at(3), 5);  // 0.2 is reached again at record 5 (0.15 < 0.2 < 0.3)
    EXPECT_EQ(shown.at(4), 6);
}

TEST(ExportPlan, VideoFrameRateAndFrameNumbers) {
    // The recording's own pace: 2999 steps in 29.99 s make 100 records a second. Taking every 4th
    // record, as on the next line, divides that by 4.
    EXPECT_NEAR(VideoFrameRate(3000, 0, 29.99f, 1, 0), 100, 1e-4);
    EXPECT_NEAR(VideoFrameRate(3000, 0.01f, 30.0f, 4, 0), 25, 1e-6);
    // A rate given as the last argument wins over the one worked out from the times.
    EXPECT_EQ(VideoFrameRate(3000, 0.01f, 30.0f, 4, 12.5), 12.5);
    // One record spans no time, and on the next line the times run backwards from 5 to 2. Neither
    // yields a pace, so both fall back on 30.
    EXPECT_EQ(VideoFrameRate(1, 5, 5, 1, 0), 30);
    EXPECT_EQ(VideoFrameRate(10, 5, 2, 1, 0), 30);
    // The single-precision end time makes the rate a tiny bit more than 100; the text must round
    // that away.
    EXPECT_EQ(FrameRateText(VideoFrameRate(3000, 0, 29.99f, 1, 0)), "100");
    EXPECT_EQ(FrameRateText(29.97), "29.97");
    EXPECT_EQ(FrameRateText(1.0 / 3), "0.333333");
    // Six digits is the least, and a seventh is added only when the number needs it.
    EXPECT_EQ(FrameNumberDigits(1), 6);
    EXPECT_EQ(FrameNumberDigits(999999), 6);
    EXPECT_EQ(FrameNumberDigits(1000000), 7);
}

TEST(VideoEncoding, ArgumentsForTheContainer) {
    // Looks for one whole argument anywhere in the list, so the order of the arguments is left
    // unchecked except for the output file, which must be last.
    auto has = [](const std::vector<std::string>& args, const std::string& what) {
        return std::find(args.begin(), args.end(), what) != args.end();
    };
    const auto mp4 = FfmpegArguments("/tmp/a.mp4", 160, 120, 100);
    EXPECT_TRUE(has(mp4, "libx264"));
    EXPECT_TRUE(has(mp4, "yuv420p"));
    EXPECT_TRUE(has(mp4, "+faststart"));
    EXPECT_FALSE(has(mp4, "-vf"));
    EXPECT_TRUE(has(mp4, "160x120"));
    EXPECT_TRUE(has(mp4, "100"));
    EXPECT_EQ(mp4.back(), "file:/tmp/a.mp4");  // never read as an option or a protocol
    // The upper-case extension must be recognised too. The yuv420p format stores colour at half
    // size in both directions, so both sides must be even: the filter turns 697 into ceil(348.5) *
    // 2 = 698 and leaves 1024 alone.
    const auto odd = FfmpegArguments("/tmp/b.MKV", 1024, 697, 25);
    EXPECT_TRUE(has(odd, "pad=ceil(iw/2)*2:ceil(ih/2)*2:color=white"));
    EXPECT_FALSE(has(odd, "+faststart"));
    // Both sides are odd here, yet no padding is wanted because this container is not encoded with
    // libx264.
    const auto webm = FfmpegArguments("/tmp/-c.webm", 161, 121, 25);
    EXPECT_FALSE(has(webm, "libx264"));
    EXPECT_FALSE(has(webm, "-vf"));
    EXPECT_EQ(webm.back(), "file:/tmp/-c.webm");
    EXPECT_TRUE(has(webm, "-xerror"));
}

TEST(ExportJob, WhatAJobMayNotAsk) {
    const struct {
        const char* name;
        ExportJob job;
        const char* told;  // empty: fine
    } cases[] = {
        {"png defaults", Job(), ""},
        {"video", Job(ExportJob::kVideo), ""},
        {"video without extension",
         [] {
             auto j = Job(ExportJob::kVideo);
             j.target = "talk";
             return j;
         }(),
         "extension"},
        {"range and start",
         [] {
             auto j = Job();
             j.range = {{1, 5}};
             j.startRecord = 2;
             return j;
         }(),
         "--range"},
        {"screenshot with every",
         [] {
             auto j = Job(ExportJob::kScreenshot);
             j.every = 3;
             return j;
         }(),
         "--every"},
        {"eye at the centre",
         [] {
             auto j = Job();
             j.camera.eye = j.camera.center;
             return j;
         }(),
         "different points"},
        {"straight down",
         [] {
             auto j = Job();
             // The eye is exactly above the centre, so the line of sight runs along the vertical
             // and leaves no way to tell which side of the picture is up.
             j.camera.eye = {0, 10, 0};
             j.camera.center = {0, 0, 0};
             return j;
         }(),
         "straight up or down"},
        {"nearly straight down is fine",
         [] {
             auto j = Job();
             // A sideways shift of 0.01 over a height of 10 already gives the view a direction, so
             // the check must not refuse more than the exact vertical.
             j.camera.eye = {0.01, 10, 0};
             j.camera.center = {0, 0, 0};
             return j;
         }(),
         ""},
    };
    for (const auto& c : cases) {
        const std::string problem = ExportJobProblem(c.job);
        // An empty text needs its own branch: searching for it would succeed in any message and so
        // accept a job that was refused.
        if (*c.told == '\0')
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.told), std::string::npos) << c.name << ": " << problem;
    }
}

TEST(ExportProgress, TerminalBarAndLogLines) {
    EXPECT_EQ(ClockText(7.4), "0:07");
    EXPECT_EQ(ClockText(750), "12:30");
    EXPECT_EQ(ClockText(3723), "1:02:03");
    // 50 of 200 fills 2 of the 8 places; 50 frames in 5 s is 10 a second, and the 150 still to
    // come take 15 s. Once everything is done, the next line gives the time spent instead of the
    // time left.
    EXPECT_EQ(ProgressBarLine(50, 200, 5, 8), "[##......] 50/200 frames, 10.0 frames/s, 0:15 left");
    EXPECT_EQ(ProgressBarLine(200, 200, 20, 4),
              "[####] 200/200 frames, 10.0 frames/s, 0:20 in all");
    EXPECT_EQ(ProgressLogLine(20, 200, 2),
              "tactilo: 20 of 200 frames (10 %), 10.0 frames/s, 0:18 left");

    // Elsewhere than on a terminal: one line at each tenth, however often it is told.
    char* text = nullptr;
    // The memory stream sets the text and its size when it is flushed or closed, so they are read
    // only after fclose. The buffer is then the test's to free.
    size_t size = 0;
    FILE* log = open_memstream(&text, &size);
    {
        // The inner block ends the progress object's life before its stream is closed.
        ExportProgress progress(log, false, 95);
        // Elapsed time is passed in as a number, so the test needs no waiting and gives the same
        // result on a slow machine. The total of 95 does not divide by ten: the first tenth is
        // passed at frame 10, which is 10.5 % and must be shown as 10.
        for (int done = 1; done <= 95; ++done) progress.Update(done, done * 0.1);
        progress.Close();
    }
    std::fclose(log);
    const std::string logged(text, size);
    std::free(text);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 10) << logged;
    EXPECT_EQ(logged.find('\r'), std::string::npos);
    EXPECT_NE(logged.find("(10 %)"), std::string::npos) << logged;
    EXPECT_NE(logged.find("95 of 95 frames (100 %)"), std::string::npos) << logged;

    // On a terminal: the line is drawn again in place, at most ten times a second, and the
    // last state always; one newline at the end.
    log = open_memstream(&text, &size);
    {
        ExportProgress progress(log, true, 1000);
        // A thousand updates within one second of told time, of which nearly all must be dropped.
        for (int done = 1; done <= 1000; ++done) progress.Update(done, done * 0.001);
        progress.Close();
    }
    std::fclose(log);
    const std::string drawn(text, size);
    std::free(text);
    const auto redraws = std::count(drawn.begin(), drawn.end(), '\r');
    // Ten redraws a second over one second gives about ten; the margin up to 12 leaves room for
    // the first and the last state.
    EXPECT_GE(redraws, 10);
    EXPECT_LE(redraws, 12);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n'), 1);
    EXPECT_NE(drawn.find("1000/1000 frames"), std::string::npos);
}
