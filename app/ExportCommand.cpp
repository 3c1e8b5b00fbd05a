/*
 * Turns a parsed command line into an ExportJob, runs it and reports the result as one line on
 * stderr and an exit status. RunExportCommand first creates an offscreen application if labels
 * need fonts, because it has to exist while the export runs. Running out of memory becomes a
 * failed outcome, so it takes the same path to the message and the status as other failures.
 */
#include "app/ExportCommand.h"

#include <unistd.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <memory>
#include <new>

#include "app/CommandLine.h"
#include "export/ExportJob.h"
#include "export/ExportRun.h"
#include "platform/SafeFile.h"
#include "playback/SimFrame.h"

ExportJob ExportJobFromCommandLine(const CommandLineInfo& info) {
    const ExportOptions& o = info.exporting;
    ExportJob job;
    // Kinds other than video and screenshot fall through to the PNG sequence.
    job.kind = o.kind == ExportOptions::kVideo        ? ExportJob::kVideo
               : o.kind == ExportOptions::kScreenshot ? ExportJob::kScreenshot
                                                      : ExportJob::kPngSequence;
    job.target = o.target;
    job.dataPath = info.replay.dataPath.empty() ? kSimFileName : info.replay.dataPath;
    // A size counts only with both sides positive; otherwise the job keeps the values it was built
    // with, as it does for an unset range or step.
    if (o.width > 0 && o.height > 0) {
        job.width = o.width;
        job.height = o.height;
    }
    job.camera = StartCamera(info);
    if (o.range) job.range = std::pair((*o.range)[0], (*o.range)[1]);
    job.part = o.part;
    job.threads = o.threads;
    job.pngCompression = o.pngCompression;
    if (o.every > 0) job.every = o.every;
    job.fps = o.fps;
    job.video.codec = o.codec;
    job.video.preset = o.preset;
    job.video.crf = o.crf;
    job.video.pixFmt = o.pixFmt;
    job.startRecord = info.replay.startRecord;
    job.startTime = info.replay.startTime;
    job.strict = info.replay.strict;
    job.quality = info.exporting.quality;
    const CompareOptions& c = info.compare;
    // Without paths job.compare stays as constructed; layouts other than the overlay pass false.
    if (!c.paths.empty()) {
        job.compare = ExportCompare{c.paths, c.names, c.layout == CompareOptions::kOverlay,
                                    c.byRecord, c.labels};
    }
    return job;
}

int RunExportCommand(const CommandLineInfo& info) {
    // Names written into the pictures need fonts, which come with an application object; one
    // without a display of any kind.
    std::unique_ptr<QGuiApplication> fonts;
    if (info.compare.labels && QGuiApplication::instance() == nullptr) {
        // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "tactilo";
        static char* argv[] = {name, nullptr};
        // Has to be set before the constructor, which picks the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Its start-up chatter (no runtime folder, and the like) is not the export's to tell.
        const QtMessageHandler told =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        fonts = std::make_unique<QGuiApplication>(argc, argv);
        // Restored at once, so Qt's messages during the export reach the earlier handler again.
        qInstallMessageHandler(told);
        // It takes the user's locale for everything; the data are read with "." whatever that is.
        std::setlocale(LC_NUMERIC, "C");
    }
    ExportSettings settings;
    settings.progress = stderr;
    settings.progressOnTerminal = isatty(STDERR_FILENO) != 0;
    ExportOutcome outcome;
    try {
        outcome = RunExport(ExportJobFromCommandLine(info), settings);
    } catch (const std::bad_alloc&) {
        // Where the estimate was not enough: told, never an abort.
        outcome.status = ExportOutcome::kFailed;
        outcome.message = "not enough memory for the export; choose a smaller --size";
    }
    std::fprintf(stderr, "tactilo: %s\n", OneLine(outcome.message).c_str());
    switch (outcome.status) {
        case ExportOutcome::kDone:
            return 0;
        case ExportOutcome::kStopped:
            // SIGINT, number 2, gives 130, as shells report it.
            return 128 + outcome.stopSignal;
        case ExportOutcome::kBadRequest:
            std::fputs("Try 'tactilo --help'.\n", stderr);
            return 2;
        case ExportOutcome::kNotInData:
            return 2;
        case ExportOutcome::kFailed:
            break;
    }
    return 1;
}
