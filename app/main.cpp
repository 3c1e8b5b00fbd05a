#include <cstdio>
#include <string>
#include <vector>

#include "analysis/Signals.h"
#include "app/CommandLine.h"
#include "app/CompareSetup.h"
#include "app/ExportCommand.h"
#include "app/PinzetApp.h"
#include "app/ReportCommand.h"
#include "app/StrictDataCheck.h"
#include "app/WindowSystemCheck.h"
#include "platform/Display.h"
#include "platform/UserHome.h"

int main(int argc, char** argv) {
    // Help and the version need no display, so they are answered before anything else.
    const std::vector<std::string> raw(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLineInfo early = ParseCommandLine(WithoutQtOptions(raw));
    if (early.action == CommandLineInfo::kHelp) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (early.action == CommandLineInfo::kVersion) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    // A mistake is told before a display is looked for: a headless run has none.
    if (early.action == CommandLineInfo::kError) {
        std::fprintf(stderr, "tactilo: %s\n", early.error.c_str());
        if (early.suggestHelp) std::fputs("Try 'tactilo --help'.\n", stderr);
        return 2;
    }
    SetContactTolerance(ToleranceFromCommandLine(early));
    // A report reads the recordings only: no display, no application object. A recording it
    // cannot read is its own failure, told like the data file's.
    if (!early.analysis.report.empty()) return RunReportCommand(early);
    // A recording to compare that cannot be read is a mistake on the command line.
    if (const std::string problem = CompareFileProblem(early.compare); !problem.empty()) {
        std::fprintf(stderr, "tactilo: %s\n", problem.c_str());
        return 2;
    }
    // An export draws offscreen: no display, no application object.
    if (early.exporting.kind != ExportOptions::kNone) return RunExportCommand(early);
    // --strict: a problem in the data ends the run before any window shows a frame.
    if (const int status = CheckDataBeforeStart(early.replay); status != 0) return status;

    PrepareDisplayEnvironment();
    EnsureHomeEnvironment();
    // Qt would take --name and --sync (and the value after them) for its own: they are kept
    // from it and put back in their places among what it leaves.
    const std::vector<char*> given(argv, argv + argc);
    std::vector<char*> forQt;
    std::vector<bool> own(given.size(), false);
    for (std::size_t n = 0; n < given.size(); ++n) {
        const std::string arg = given[n];
        if (n > 0 && arg == "--") {
            forQt.insert(forQt.end(), given.begin() + static_cast<long>(n), given.end());
            break;
        }
        if (n > 0 && arg.rfind("--", 0) == 0 && IsOwnOptionQtTakes(arg.substr(2))) {
            own[n] = true;
            if (arg.find('=') == std::string::npos && n + 1 < given.size()) own[++n] = true;
            continue;
        }
        forQt.push_back(given[n]);
    }
    argc = static_cast<int>(forQt.size());
    forQt.push_back(nullptr);
    argv = forQt.data();
    if (const int status = CheckWindowSystemBeforeStart(argc, argv); status != 0) return status;
    CPinzetApp app(argc, argv);
    EndPlatformStart();
    // Qt has taken its own options out of argv by now: what is left is a file, or a mistake,
    // in its own bytes (a file name need not be valid text). Qt only takes arguments out, so
    // what is left keeps its order and its pointers.
    std::vector<std::string> args;
    for (std::size_t n = 1, left = 1; n < given.size(); ++n) {
        if (own[n]) {
            args.emplace_back(given[n]);
        } else if (left < static_cast<std::size_t>(argc) && argv[left] == given[n]) {
            args.emplace_back(given[n]);
            ++left;
        }
    }
    const CommandLineInfo info = ParseCommandLine(args);
    if (info.action == CommandLineInfo::kError) {
        std::fprintf(stderr, "tactilo: %s\n", info.error.c_str());
        if (info.suggestHelp) std::fputs("Try 'tactilo --help'.\n", stderr);
        return 2;
    }
    app.SetRawCommandLine(args);
    if (!app.InitInstance()) return app.StartFailureStatus();
    return app.exec();
}
