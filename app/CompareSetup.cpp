/*
 * Tries to open each recording named for the comparison, closing it again at once, and returns a
 * message for the first that fails; later paths are then not looked at.
 */
#include "app/CompareSetup.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "playback/FileType.h"
#include "playback/SimFrame.h"

std::string CompareFileProblem(const CompareOptions& compare) {
    for (const std::string& path : compare.paths) {
        int error = 0;
        FileType type = FileType::kMissing;
        FILE* f = OpenRegularFileForReading(path.c_str(), &error, &type);
        if (f != nullptr) {
            std::fclose(f);
            continue;
        }
        return "cannot read the recording to compare \"" + PathForMessages(path) +
               "\": " + OpenFailureReason(error, type);
    }
    return {};
}
