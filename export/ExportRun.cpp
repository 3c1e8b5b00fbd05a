#include "export/ExportRun.h"

#include <signal.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "export/ExportProgress.h"
#include "platform/HeadlessGL.h"
#include "platform/StopSignals.h"
#include "playback/RecordIndex.h"
#include "playback/SimFrame.h"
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
    switch (job.kind) {
        case ExportJob::kPngSequence:
            return frames + " written to " + job.target;
        case ExportJob::kVideo:
            return job.target + " holds " + frames;
        case ExportJob::kScreenshot:
            return "picture written to " + job.target;
    }
    return frames;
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
    index.SetRecordCallback([&planner](long long record, const SimFrame&, double time) {
        planner.AddRecord(record, time);
    });
    while (index.BuildSome(kPlanStep) > 0) {
        if (const int signal = StopSignals::Received()) {
            ExportOutcome o = Outcome(ExportOutcome::kStopped,
                                      "stopped by " + SignalName(signal) + " before any frame");
            o.stopSignal = signal;
            *failed = o;
            return std::nullopt;
        }
    }
    std::string why;
    std::optional<ExportPlan> plan = planner.Finish(&why);
    if (!plan) *failed = Outcome(ExportOutcome::kFailed, why);
    return plan;
}
}  // namespace

std::unique_ptr<FrameSink> MakeFrameSink(const ExportJob& job, const ExportPlan& plan) {
    switch (job.kind) {
        case ExportJob::kPngSequence:
            return std::make_unique<PngSequenceSink>(job.target,
                                                     FrameNumberDigits(plan.totalFrames));
        case ExportJob::kVideo:
            return std::make_unique<VideoSink>(job.target, plan.frameRate);
        case ExportJob::kScreenshot:
            return std::make_unique<PngPictureSink>(job.target);
    }
    return nullptr;
}

ExportOutcome RunExport(const ExportJob& job, const ExportSettings& settings) {
    if (std::string problem = ExportJobProblem(job); !problem.empty())
        return Outcome(ExportOutcome::kBadRequest, problem);
    const StopSignals stopSignals;

    RecordIndex index(job.dataPath);
    ExportOutcome outcome;
    const std::optional<ExportPlan> plan = Plan(job, index, &outcome);
    if (!plan) return outcome;
    outcome.planned = plan->frames;

    std::string why;
    const std::unique_ptr<HeadlessGL> gl =
        HeadlessGL::Open(job.width, job.height, &why, settings.target);
    if (!gl) return Outcome(ExportOutcome::kFailed, "no OpenGL for the export: " + why);
    PrepareFrameContext(job.lightsUnder ? &*job.lightsUnder : nullptr);

    const std::unique_ptr<FrameSink> sink =
        settings.makeSink ? settings.makeSink(job, *plan) : MakeFrameSink(job, *plan);
    if (!sink->Begin(job.width, job.height, &why)) return Outcome(ExportOutcome::kFailed, why);

    const std::unique_ptr<FILE, FileCloser> stream(std::fopen(job.dataPath.c_str(), "r"));
    std::optional<RecordPosition> current =
        stream ? index.Seek(plan->firstRecord, stream.get()) : std::nullopt;
    const std::string changed = "the data file changed while it was exported";
    if (!current) {
        sink->Abandon();
        return Outcome(ExportOutcome::kFailed, changed);
    }

    // One picture needs no account of how far it has come.
    ExportProgress progress(job.kind == ExportJob::kScreenshot ? nullptr : settings.progress,
                            settings.progressOnTerminal, plan->frames);
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(job.width) * job.height);
    long long frame = plan->firstFrame;
    for (long long record = plan->firstRecord;
         outcome.written < plan->frames && record <= plan->lastRecord && !StopSignals::Received();
         ++record) {
        // A schedule by time needs the next record's time to know what this one shows.
        RecordPosition ahead = *current;
        std::optional<double> nextTime;
        if (record < plan->records) {
            if (!ReadForward(stream.get(), ahead, record + 1)) {
                sink->Abandon();
                progress.Close();
                return Outcome(ExportOutcome::kFailed, changed);
            }
            nextTime = ExactTime(ahead);
        }
        const long long shows = std::min(plan->schedule.FramesShowing(record, frame, nextTime),
                                         plan->frames - outcome.written);
        if (shows > 0) {
            DrawFramePicture(current->values, job.camera, job.width, job.height);
            gl->ReadPixels(pixels.data());
        }
        for (long long k = 0; k < shows && !(k > 0 && StopSignals::Received()); ++k) {
            if (!sink->Write(frame, pixels.data(), &why)) {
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

    if (!sink->Finish(&why)) {
        ExportOutcome failed = Outcome(ExportOutcome::kFailed, why);
        failed.planned = plan->frames;
        return failed;
    }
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
