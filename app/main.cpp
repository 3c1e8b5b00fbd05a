#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ExportCommand.h"
#include "app/PinzetApp.h"
#include "platform/Display.h"

namespace {
std::vector<std::string> Arguments(const QStringList& args) {
    std::vector<std::string> out;
    for (qsizetype i = 1; i < args.size(); ++i)
        out.push_back(QFile::encodeName(args[i]).toStdString());
    return out;
}
}  // namespace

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
    // An export draws offscreen: no display, no application object.
    if (early.exporting.kind != ExportOptions::kNone) return RunExportCommand(early);

    PrepareDisplayEnvironment();
    std::string why;
    if (!XDisplayAvailable(&why)) {
        std::fprintf(
            stderr,
            "tactilo: %s\n"
            "tactilo needs an X display: run it on a desktop session, or without one\n"
            "under a virtual display, e.g. xvfb-run -a -s \"-screen 0 1280x1024x24\" tactilo\n",
            why.c_str());
        return 2;
    }
    CPinzetApp app(argc, argv);
    // Qt has taken its own options out by now: what is left is a file, or a mistake.
    const CommandLineInfo info = ParseCommandLine(Arguments(app.arguments()));
    if (info.action == CommandLineInfo::kError) {
        std::fprintf(stderr, "tactilo: %s\nTry 'tactilo --help'.\n", info.error.c_str());
        return 2;
    }
    app.SetCommandLine(app.arguments().mid(1));
    if (!app.InitInstance()) return 1;
    return app.exec();
}
