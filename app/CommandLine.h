#pragma once

#include <span>
#include <string>

// What the command line asks for, by the usual rules of a Linux program: options first, then
// at most one file, which is opened as the document.
struct CommandLineInfo {
    enum Action { kRun, kHelp, kVersion, kError };
    Action action = kRun;
    std::string fileName;  // empty: a new, empty document
    std::string error;     // kError only
};

// args without the program name. Help and version win over anything else; Qt's own options
// must have been taken out before a file or a mistake can be told apart.
CommandLineInfo ParseCommandLine(std::span<const std::string> args);

std::string HelpText();
std::string VersionText();
