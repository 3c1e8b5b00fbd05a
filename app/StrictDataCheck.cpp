/*
 * Under --strict, indexes the whole recording up front and turns the problems found into an exit
 * status.
 */
#include "app/StrictDataCheck.h"

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "playback/RecordIndex.h"
#include "playback/SimFrame.h"

int CheckDataBeforeStart(const ReplayOptions& options) {
    if (!options.strict) return 0;
    const std::string path = options.dataPath.empty() ? kSimFileName : options.dataPath;
    RecordIndex index(path);
    if (index.OpenError() != 0) return 0;
    index.StartBuilding();
    // The problems are asked for only after this wait, so that those in late records count too.
    index.Wait();
    const std::string problems = DataProblemsLine(path, index);
    if (problems.empty()) return 0;
    std::fprintf(stderr, "tactilo: data problem: %s\n", problems.c_str());
    return 1;
}
