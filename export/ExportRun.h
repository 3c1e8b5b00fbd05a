#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "export/ExportJob.h"
#include "export/ExportPlan.h"
#include "export/FrameSinks.h"
#include "platform/HeadlessGL.h"

// How a headless export ended.
struct ExportOutcome {
    enum Status {
        kDone,
        kStopped,     // by a signal: what was written is complete
        kBadRequest,  // the job contradicts itself, before anything was read
        kFailed,
        kNotInData,  // the start asked for is past the end of the data
    };
    Status status = kDone;
    std::string message;    // one line: what was written, or why not
    long long written = 0;  // frames
    long long planned = 0;  // frames
    int stopSignal = 0;     // kStopped: the signal
};

struct ExportSettings {
    std::FILE* progress = stderr;  // null: no progress
    bool progressOnTerminal = false;
    // What the pictures are drawn into; a pbuffer falls back on a framebuffer object.
    HeadlessGL::Target target = HeadlessGL::kPbuffer;
    // Where the pictures go; by default what the job's kind says.
    std::function<std::unique_ptr<FrameSink>(const ExportJob&, const ExportPlan&)> makeSink;
};

// About how much memory an export at the job's size takes.
long long ExportMemoryBytes(const ExportJob& job);

// The sink for the job's kind: PNG files, a video or one picture.
std::unique_ptr<FrameSink> MakeFrameSink(const ExportJob& job, const ExportPlan& plan);

// Reads the data file once to plan, then draws each frame with the frame renderer into an
// offscreen framebuffer of its own (no window, no display server) and hands it to the sink.
// SIGINT and SIGTERM stop it before the next frame, with the sink finished so what was
// written stays whole.
ExportOutcome RunExport(const ExportJob& job, const ExportSettings& settings = {});
