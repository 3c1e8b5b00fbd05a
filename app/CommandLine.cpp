#include "app/CommandLine.h"

CommandLineInfo ParseCommandLine(std::span<const std::string> args) {
    // Help and the version answer whatever else is there, options Qt takes included.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") return {CommandLineInfo::kHelp, {}, {}};
        if (arg == "-v" || arg == "--version") return {CommandLineInfo::kVersion, {}, {}};
    }
    CommandLineInfo info;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return {CommandLineInfo::kError, {}, "unknown option '" + arg + "'"};
        } else if (!info.fileName.empty()) {
            return {CommandLineInfo::kError, {}, "only one file can be opened"};
        } else if (arg.empty()) {
            return {CommandLineInfo::kError, {}, "the file name is empty"};
        } else {
            info.fileName = arg;
        }
    }
    return info;
}

std::string HelpText() {
    return "Usage: tactilo [OPTION]... [FILE]\n"
           "Replays the robot-hand simulation in gl.dat, read from the directory tactilo is\n"
           "started in. FILE, if given, is opened as the document, as File > Open does;\n"
           "its content is not read.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "\n"
           "Qt's own options (for example -platform or -display) are accepted as well.\n"
           "The recent-file list is kept in\n"
           "~/.config/Local AppWizard-Generated Applications/Pinzet.conf.\n";
}

std::string VersionText() {
    return std::string("tactilo ") + TACTILO_VERSION + "\n";
}
