#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/CompareSetup.h"
#include "app/ExportCommand.h"
#include "app/PinzetApp.h"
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
        std::fprintf(stderr, "tactilo: %s\nTry 'tactilo --help'.\n", early.error.c_str());
        return 2;
    }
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
    // Qt would take --name and --sync (and the value after them) for its own; they were read.
    std::vector<char*> forQt;
    for (int n = 0; n < argc; ++n) {
        const std::string arg = argv[n];
        if (n > 0 && arg == "--") {
            forQt.insert(forQt.end(), argv + n, argv + argc);
            break;
        }
        if (n > 0 && arg.rfind("--", 0) == 0 && IsOwnOptionQtTakes(arg.substr(2))) {
            if (arg.find('=') == std::string::npos) ++n;
            continue;
        }
        forQt.push_back(argv[n]);
    }
    argc = static_cast<int>(forQt.size());
    forQt.push_back(nullptr);
    argv = forQt.data();
    if (const int status = CheckWindowSystemBeforeStart(argc, argv); status != 0) return status;
    CPinzetApp app(argc, argv);
    EndPlatformStart();
    // Qt has taken its own options out of argv by now: what is left is a file, or a mistake,
    // in its own bytes (a file name need not be valid text).
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLineInfo info = ParseCommandLine(args);
    // Qt takes --name for a window-class name as well: the recordings' names were read before.
    info.compare = early.compare;
    if (info.action == CommandLineInfo::kError) {
        std::fprintf(stderr, "tactilo: %s\nTry 'tactilo --help'.\n", info.error.c_str());
        return 2;
    }
    app.SetRawCommandLine(args);
    if (!app.InitInstance()) return 1;
    return app.exec();
}
