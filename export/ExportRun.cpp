/*
 * Carries out one export, from checking its options to the finished picture, folder or video, and
 * reports how it ended. RunExport refuses what it can before costly work, reads the data file
 * through to index and plan it, opens OpenGL and the sink, then walks the planned records again,
 * drawing each shown record once and handing it over for each of its frames. The planning helpers
 * report failure by an empty return and a filled ExportOutcome. Stop signals are polled between
 * steps and frames; a stop during the writing still lets the sink finish, so that the frames so
 * far can be kept.
 */
#include "export/ExportRun.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "export/ExportProgress.h"
#include "export/ExportTarget.h"
#include "export/RunLabels.h"
#include "platform/Cores.h"
#include "platform/HeadlessGL.h"
#include "platform/MemoryLimit.h"
#include "platform/SafeFile.h"
#include "platform/StopSignals.h"
#include "playback/RecordIndex.h"
#include "playback/RunSet.h"
#include "playback/SimFrame.h"
#include "view/CompareRenderer.h"
#include "view/FrameRenderer.h"

namespace {
// Records planned between looks at the stop signals: a few milliseconds of reading.
constexpr long long kPlanStep = 65536;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

ExportOutcome Outcome(ExportOutcome::Status status, std::string message) {
    ExportOutcome o;
    o.status = status;
    o.message = std::move(message);
    return o;
}

std::string SignalName(int signal) {
    return signal == SIGINT ? "SIGINT (Ctrl+C)" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

std::string WhatWasWritten(const ExportJob& job, long long written) {
    const std::string frames = std::to_string(written) + (written == 1 ? " frame" : " frames");
    const std::string target = PrintableName(job.target);
    if (written == 0) return "nothing written";
    switch (job.kind) {
        case ExportJob::kPngSequence:
            return frames + " written to " + target;
        case ExportJob::kVideo:
            return target + " holds " + frames;
        case ExportJob::kScreenshot:
            return "picture written to " + target;
    }
    return frames;
}

// Empty when the pictures fit, or when the headroom is negative, which switches the check off. The
// need is rounded up to whole MiB and the headroom down, so the message never understates the
// shortage: 1024x697 pixels at 20 bytes are 13.6 MiB and read as 14.
std::string MemoryProblem(const ExportJob& job) {
    const long long needed = ExportMemoryBytes(job);
    const long long headroom = MemoryHeadroomBytes();
    if (headroom < 0 || needed <= headroom) return {};
    constexpr long long kMiB = 1024 * 1024;
    return "not enough memory for pictures of " + std::to_string(job.width) + "x" +
           std::to_string(job.height) + ": they need about " +
           std::to_string((needed + kMiB - 1) / kMiB) + " MiB, and this process can have " +
           std::to_string(headroom / kMiB) + " MiB more; choose a smaller --size";
}

ExportOutcome Stopped(int signal, const std::string& when) {
    ExportOutcome o = Outcome(ExportOutcome::kStopped, "stopped by " + SignalName(signal) + when);
    o.stopSignal = signal;
    return o;
}

// The job with a part turned into its range of records: the records are counted first, on an
// index of their own that keeps no checkpoints.
std::optional<ExportJob> WithPartAsRange(const ExportJob& job, ExportOutcome* failed) {
    if (!job.part) return job;
    RecordIndex counter(job.dataPath, std::numeric_limits<long long>::max());
    if (counter.OpenError() != 0) {
        *failed = Outcome(ExportOutcome::kFailed, "cannot open the data file \"" +
                                                      PathForMessages(job.dataPath) +
                                                      "\": " + counter.OpenFailure());
        return std::nullopt;
    }
    // BuildSome is called until it has nothing more to read; reading in steps lets a signal end
    // the count between two of them.
    while (counter.BuildSome(kPlanStep) > 0) {
        if (const int signal = StopSignals::Received()) {
            *failed = Stopped(signal, " before any frame");
            return std::nullopt;
        }
    }
    const long long records = counter.RecordCount();
    const PartSpan span = SpanOfPart(*job.part, records);
    if (records == 0 || span.Empty()) {
        *failed = Outcome(ExportOutcome::kFailed,
                          records == 0 ? "the data file holds no records"
                                       : "part " + std::to_string(job.part->index) + " of " +
                                             std::to_string(job.part->count) +
                                             " holds no record: the data file holds only " +
                                             std::to_string(records));
        return std::nullopt;
    }
    // The planner looks only at the range, so the part has to become one. The part is cleared
    // because a job may not hold both.
    ExportJob ranged = job;
    ranged.part.reset();
    ranged.range = std::pair(span.first, span.last);
    return ranged;
}

// Reads the records once; the plan, or why there is nothing to export.
std::optional<ExportPlan> Plan(const ExportJob& job, RecordIndex& index, ExportOutcome* failed) {
    if (index.OpenError() != 0) {
        *failed = Outcome(ExportOutcome::kFailed, "cannot open the data file \"" +
                                                      PathForMessages(job.dataPath) +
                                                      "\": " + index.OpenFailure());
        return std::nullopt;
    }
    ExportPlanner planner(job);
    // One pass serves both: while BuildSome builds the index, the callback hands the record times
    // to the planner, which needs them in order from 1.
    index.SetRecordCallback([&planner](long long record, const SimFrame&, double time) {
        planner.AddRecord(record, time);
    });
    while (index.BuildSome(kPlanStep) > 0) {
        if (const int signal = StopSignals::Received()) {
            *failed = Stopped(signal, " before any frame");
            return std::nullopt;
        }
    }
    std::string why;
    std::optional<ExportPlan> plan = planner.Finish(&why);
    if (!plan)
        *failed = Outcome(
            planner.StartPastEnd() ? ExportOutcome::kNotInData : ExportOutcome::kFailed, why);
    return plan;
}
// The runs an export compares: the first run again, for the times, and the others.
std::unique_ptr<RunSet> CompareRuns(const ExportJob& job, ExportOutcome* failed) {
    const ExportCompare& c = *job.compare;
    auto runs = std::make_unique<RunSet>(c.byRecord ? RunSync::kRecord : RunSync::kTime);
    // The loop includes paths.size() because index 0 is the job's own data file and index i the
    // path i - 1: two paths give three runs. A run without an entry in names gets an empty one.
    for (std::size_t i = 0; i <= c.paths.size(); ++i) {
        const std::string& path = i == 0 ? job.dataPath : c.paths[i - 1];
        auto run = std::make_unique<Run>(path, i < c.names.size() ? c.names[i] : std::string());
        if (!run->Readable()) {
            *failed = Outcome(ExportOutcome::kFailed, run->Problem());
            return nullptr;
        }
        runs->Add(std::move(run));
    }
    runs->MakeNamesDistinct();
    return runs;
}

// The picture of the first run's record `record` (its values at hand) with the other runs at
// the record each shows then, read into `pixels`; false when a run's file changed under the
// export. Side by side, each pane is drawn as a picture of its own size and put in its place,
// so that it is the single-run export of its record at that size, pixel for pixel.
bool DrawComparedRuns(RunSet& runs, const ExportJob& job, long long record, const SimFrame& first,
                      const HeadlessGL& gl, std::uint32_t* pixels) {
    // Moves the whole set to this record first: the calls of Shown below read the result.
    runs.ShowRecordOf(0, record);
    // Sized once and never grown, because records keeps pointers into it; growing it could move
    // the values and leave those pointers dangling.
    std::vector<SimFrame> others(runs.Size());
    std::vector<const SimFrame*> records{&first};
    for (std::size_t i = 1; i < runs.Size(); ++i) {
        const std::optional<SimFrame> values = runs.At(i).Record(runs.Shown(i).record);
        if (!values) return false;
        others[i] = *values;
        records.push_back(&others[i]);
    }
    const int n = static_cast<int>(records.size());
    std::vector<RunLabel> labels;
    if (job.compare->labels) {
        for (int i = 0; i < n; ++i) {
            const RunShown shown = runs.Shown(static_cast<std::size_t>(i));
            const OverlayColour c = OverlayColourOf(i);
            // Rounds 0..1 to 0..255, so 0.5 becomes 128. The three channels are then packed with
            // red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            const auto channel = [](float v) { return static_cast<std::uint32_t>(v * 255 + 0.5f); };
            labels.push_back(RunLabel{runs.At(static_cast<std::size_t>(i)).Name(), shown.ended,
                                      shown.waiting, PaneOf(i, n, job.width).x,
                                      channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b)});
        }
    }
    if (job.compare->overlay) {
        DrawRunsPicture(records, RunsLayout::kOverlay, job.camera, job.width, job.height);
        gl.ReadPixels(pixels);
        if (!labels.empty()) PaintRunLabels(pixels, job.width, job.height, labels, true);
        return true;
    }
    std::vector<std::uint32_t> pane;
    for (int i = 0; i < n; ++i) {
        const PaneSpan span = PaneOf(i, n, job.width);
        DrawFramePicture(*records[static_cast<std::size_t>(i)], job.camera, span.width, job.height);
        pane.resize(static_cast<std::size_t>(span.width) * job.height);
        gl.ReadPixels(pane.data(), span.width, job.height);
        // Rows are span.width apart in pane but job.width apart in pixels. In a picture 900 wide,
        // row 2 of a pane at x 300 starts at 2 * 900 + 300 = 2100.
        for (int y = 0; y < job.height; ++y)
            std::copy_n(pane.data() + static_cast<std::size_t>(y) * span.width, span.width,
                        pixels + static_cast<std::size_t>(y) * job.width + span.x);
    }
    // Last, because copying the panes would overwrite labels painted earlier.
    if (!labels.empty()) PaintRunLabels(pixels, job.width, job.height, labels, false);
    return true;
}
}  // namespace

long long ExportMemoryBytes(const ExportJob& job) {
    // The picture read back, the offscreen framebuffer's colour and depth (front and back),
    // and for a PNG its encoding.
    const long long perPixel = job.kind == ExportJob::kVideo ? 12 : 20;
    // The first factor is widened before multiplying: 100000 by 100000 pixels would overflow a
    // 32-bit int.
    return static_cast<long long>(job.width) * job.height * perPixel;
}

std::unique_ptr<FrameSink> MakeFrameSink(const ExportJob& job, const ExportPlan& plan) {
    switch (job.kind) {
        // The digits come from the frames of the whole run, not of this export, so parts of one
        // run exported separately get numbers of equal width. With 10000000 frames in all, a part
        // of 500 frames still uses 8 digits.
        case ExportJob::kPngSequence:
            return std::make_unique<PngSequenceSink>(
                job.target, FrameNumberDigits(plan.totalFrames),
                job.threads > 0 ? job.threads : UsableCores(),
                job.pngCompression >= 0 ? job.pngCompression : PngEncoder::kDefaultLevel);
        case ExportJob::kVideo:
            return std::make_unique<VideoSink>(job.target, plan.frameRate, "ffmpeg", job.video);
        case ExportJob::kScreenshot: {
            const std::string format = PictureFormatFor(job.target);
            // JPEG's own default of 75 shows its blocks on the hand's smooth shading.
            const int quality = job.quality >= 0 ? job.quality : format == "jpeg" ? 90 : -1;
            return std::make_unique<PngPictureSink>(job.target, format, quality);
        }
    }
    return nullptr;
}

ExportOutcome RunExport(const ExportJob& asked, const ExportSettings& settings) {
    if (std::string problem = ExportJobProblem(asked); !problem.empty())
        return Outcome(ExportOutcome::kBadRequest, problem);
    // Where the pictures go is looked at before the data file is read, however long that takes.
    if (const TargetCheck target = CheckExportTarget(asked); target.result != TargetCheck::kFine)
        return Outcome(target.result == TargetCheck::kBadName ? ExportOutcome::kBadRequest
                                                              : ExportOutcome::kFailed,
                       target.why);
    // What this ffmpeg can do of the encoding asked for, before the data file is read.
    if (asked.kind == ExportJob::kVideo && asked.video.Any() && !settings.makeSink)
        if (std::string problem = VideoEncoderProblem(asked.video, asked.target); !problem.empty())
            return Outcome(ExportOutcome::kFailed, problem);
    // A named local, so that it lives until the export returns: a temporary would be gone before
    // the first poll below.
    const StopSignals stopSignals;

    ExportOutcome outcome;
    const std::optional<ExportJob> ranged = WithPartAsRange(asked, &outcome);
    if (!ranged) return outcome;
    // From here on job has a range where asked had a part; asked is kept for the note about the
    // range as it was given.
    const ExportJob& job = *ranged;
    RecordIndex index(job.dataPath);
    const std::optional<ExportPlan> plan = Plan(job, index, &outcome);
    if (!plan) return outcome;
    outcome.planned = plan->frames;
    // asked is tested rather than job, because a range made from a part is computed from the
    // record count and is not something the user typed.
    if (asked.range && asked.range->second > plan->records && settings.progress != nullptr)
        std::fprintf(settings.progress,
                     "tactilo: --range %lld:%lld goes past the last record, %lld: records %lld "
                     "to %lld are exported\n",
                     asked.range->first, asked.range->second, plan->records, plan->firstRecord,
                     plan->lastRecord);
    // The whole file has been read: its problems are known before the first frame.
    if (const std::string problems = DataProblemsLine(job.dataPath, index); !problems.empty()) {
        // Returned before OpenGL is opened and the target folder made, so no picture is begun from
        // data with problems.
        if (job.strict) return Outcome(ExportOutcome::kFailed, "data problem: " + problems);
        if (settings.progress != nullptr)
            std::fprintf(settings.progress, "tactilo: data problem: %s\n", problems.c_str());
    }
    std::unique_ptr<RunSet> compared;
    if (job.compare && !(compared = CompareRuns(job, &outcome))) return outcome;

    // What the size asks for is checked before any of it is taken.
    if (std::string problem = MemoryProblem(job); !problem.empty())
        return Outcome(ExportOutcome::kFailed, problem);

    std::string why;
    const std::unique_ptr<HeadlessGL> gl =
        HeadlessGL::Open(job.width, job.height, &why, settings.target);
    if (!gl) return Outcome(ExportOutcome::kFailed, "no OpenGL for the export: " + why);
    // Comes after the context is open and before the first picture is drawn; a null pointer asks
    // for lights in eye space.
    PrepareFrameContext(job.lightsUnder ? &*job.lightsUnder : nullptr);

    // Comes after the refusals above, so none of them leaves a newly made folder behind.
    if (!MakeTargetFolder(job, &why)) return Outcome(ExportOutcome::kFailed, why);
    const std::unique_ptr<FrameSink> sink =
        settings.makeSink ? settings.makeSink(job, *plan) : MakeFrameSink(job, *plan);
    if (!sink->Begin(job.width, job.height, &why)) return Outcome(ExportOutcome::kFailed, why);

    // A second pass over the file, starting at the first record to show. A file that no longer
    // opens is reported as changed as well.
    const std::unique_ptr<FILE, FileCloser> stream(std::fopen(job.dataPath.c_str(), "r"));
    std::optional<RecordPosition> current =
        stream ? index.Seek(plan->firstRecord, stream.get()) : std::nullopt;
    const std::string changed = "the data file changed while it was exported";
    // Once the sink has begun, each failing return up to Finish calls Abandon first; a new one
    // added here must do the same.
    if (!current) {
        sink->Abandon();
        return Outcome(ExportOutcome::kFailed, changed);
    }

    // One picture needs no account of how far it has come.
    ExportProgress progress(job.kind == ExportJob::kScreenshot ? nullptr : settings.progress,
                            settings.progressOnTerminal, plan->frames);
    // Taken after planning, so the elapsed time given to the progress covers only the drawing and
    // writing.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(job.width) * job.height);
    // Starts at the planned number, not at 1: FramesShowing must be asked with the same frame
    // number as during planning to give the same answer.
    long long frame = plan->firstFrame;
    // lastRecord is only an upper bound; the loop can end earlier, once the planned frames are
    // written. Records that show no frame are still read, since current has to step through them.
    for (long long record = plan->firstRecord;
         outcome.written < plan->frames && record <= plan->lastRecord && !StopSignals::Received();
         ++record) {
        // A schedule by time needs the next record's time to know what this one shows.
        RecordPosition ahead = *current;
        std::optional<double> nextTime;
        // The file's last record has no successor, so nextTime stays empty, as it does in the
        // planner's last step.
        if (record < plan->records) {
            // ahead is a copy, so current still holds this record's values for drawing while the
            // next one is read.
            if (!ReadForward(stream.get(), ahead, record + 1)) {
                sink->Abandon();
                progress.Close();
                return Outcome(ExportOutcome::kFailed, changed);
            }
            nextTime = ExactTime(ahead);
        }
        // Cut to what is left of the plan: with 98 of 100 frames written, a record that would show
        // 5 is written only twice.
        const long long shows = std::min(plan->schedule.FramesShowing(record, frame, nextTime),
                                         plan->frames - outcome.written);
        // Drawn where the sink takes it without a copy, where it has such a place.
        std::uint32_t* picture = nullptr;
        if (shows > 0) {
            picture = sink->NextPicture();
            if (picture == nullptr) picture = pixels.data();
            if (!compared) {
                DrawFramePicture(current->values, job.camera, job.width, job.height);
                gl->ReadPixels(picture);
            } else if (!DrawComparedRuns(*compared, job, record, current->values, *gl, picture)) {
                sink->Abandon();
                progress.Close();
                return Outcome(ExportOutcome::kFailed,
                               "a compared data file changed while it was exported");
            }
        }
        // A record drawn once is written for each frame it shows. The stop is looked at only from
        // the second copy on, so a picture already drawn is handed over at least once.
        for (long long k = 0; k < shows && !(k > 0 && StopSignals::Received()); ++k) {
            if (!sink->Write(frame, picture, &why)) {
                // An interrupted write is not treated as an error: it leaves the loop without
                // Abandon, so that Finish can still deal with what was written.
                if (sink->Interrupted()) break;
                sink->Abandon();
                progress.Close();
                ExportOutcome failed = Outcome(ExportOutcome::kFailed, why);
                failed.written = outcome.written;
                failed.planned = plan->frames;
                return failed;
            }
            ++frame;
            ++outcome.written;
            const std::chrono::duration<double> elapsed =
                std::chrono::steady_clock::now() - started;
            progress.Update(outcome.written, elapsed.count());
        }
        *current = ahead;
    }
    progress.Close();

    // Runs after a stop as well as after the last frame, since the sink has yet to complete its
    // output.
    if (!sink->Finish(&why)) {
        ExportOutcome failed = Outcome(ExportOutcome::kFailed, why);
        failed.planned = plan->frames;
        // Ended by the stop while it was being finished: the stop is the outcome.
        if (const int signal = StopSignals::Received()) {
            failed.status = ExportOutcome::kStopped;
            failed.stopSignal = signal;
            failed.message = "stopped by " + SignalName(signal) + ", nothing written: " + why;
        }
        return failed;
    }
    // Frames handed over are not all kept when a stop cut the video short before its first.
    if (const std::optional<long long> kept = sink->KeptFrames()) outcome.written = *kept;
    // A signal that comes when all planned frames are in does not change the outcome: 100 of 100
    // counts as done, 40 of 100 is reported as stopped. The count tested is the kept one set just
    // above, where the sink gives it.
    if (const int signal = StopSignals::Received(); signal != 0 && outcome.written < plan->frames) {
        outcome.status = ExportOutcome::kStopped;
        outcome.stopSignal = signal;
        outcome.message = "stopped by " + SignalName(signal) + " after " +
                          std::to_string(outcome.written) + " of " + std::to_string(plan->frames) +
                          " frames: " + WhatWasWritten(job, outcome.written);
        return outcome;
    }
    outcome.message = WhatWasWritten(job, outcome.written);
    return outcome;
}
