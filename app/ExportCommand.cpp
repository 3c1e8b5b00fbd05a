#include "app/ExportCommand.h"

#include <unistd.h>

#include <cstdio>

#include "app/CommandLine.h"
#include "export/ExportJob.h"
#include "export/ExportRun.h"
#include "playback/SimFrame.h"

ExportJob ExportJobFromCommandLine(const CommandLineInfo& info) {
    const ExportOptions& o = info.exporting;
    ExportJob job;
    job.kind = o.kind == ExportOptions::kVideo        ? ExportJob::kVideo
               : o.kind == ExportOptions::kScreenshot ? ExportJob::kScreenshot
                                                      : ExportJob::kPngSequence;
    job.target = o.target;
    job.dataPath = info.replay.dataPath.empty() ? kSimFileName : info.replay.dataPath;
    if (o.width > 0 && o.height > 0) {
        job.width = o.width;
        job.height = o.height;
    }
    if (o.center) job.camera.center = {(*o.center)[0], (*o.center)[1], (*o.center)[2]};
    if (o.eye) job.camera.eye = {(*o.eye)[0], (*o.eye)[1], (*o.eye)[2]};
    if (o.fovy) job.camera.fovy = *o.fovy;
    if (o.range) job.range = std::pair((*o.range)[0], (*o.range)[1]);
    if (o.every > 0) job.every = o.every;
    job.fps = o.fps;
    job.startRecord = info.replay.startRecord;
    job.startTime = info.replay.startTime;
    job.strict = info.replay.strict;
    return job;
}

int RunExportCommand(const CommandLineInfo& info) {
    ExportSettings settings;
    settings.progress = stderr;
    settings.progressOnTerminal = isatty(STDERR_FILENO) != 0;
    const ExportOutcome outcome = RunExport(ExportJobFromCommandLine(info), settings);
    std::fprintf(stderr, "tactilo: %s\n", outcome.message.c_str());
    switch (outcome.status) {
        case ExportOutcome::kDone:
            return 0;
        case ExportOutcome::kStopped:
            return 128 + outcome.stopSignal;
        case ExportOutcome::kBadRequest:
            std::fputs("Try 'tactilo --help'.\n", stderr);
            return 2;
        case ExportOutcome::kFailed:
            break;
    }
    return 1;
}
