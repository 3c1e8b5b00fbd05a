#include "app/ReportCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/ContactReport.h"
#include "analysis/ReportFile.h"
#include "app/CommandLine.h"
#include "playback/Run.h"
#include "playback/SimFrame.h"

ContactTolerance ToleranceFromCommandLine(const CommandLineInfo& info) {
    ContactTolerance tolerance;
    if (info.analysis.tolerance) tolerance.absolute = *info.analysis.tolerance;
    if (info.analysis.toleranceShare) tolerance.ofSide = *info.analysis.toleranceShare;
    return tolerance;
}

namespace {

bool EndsWithCsv(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".csv";
}

// --strict comes with the data problems' own options.
template <class Replay>
bool Strict(const Replay& replay) {
    if constexpr (requires { replay.strict; })
        return replay.strict;
    else
        return false;
}

}  // namespace

int RunReportCommand(const CommandLineInfo& info) {
    std::vector<std::string> paths = {info.replay.dataPath.empty() ? std::string(kSimFileName)
                                                                   : info.replay.dataPath};
    for (const std::string& p : info.compare.paths) paths.push_back(p);
    const ContactTolerance tolerance = ToleranceFromCommandLine(info);
    std::vector<RunReport> runs;
    long long problems = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string given = i < info.compare.names.size() ? info.compare.names[i] : "";
        const std::string name = given.empty() ? RunNameFor(paths[i]) : given;
        RunReport report;
        std::string error;
        if (!ReportRun(paths[i], name, tolerance, report, &error)) {
            std::fprintf(stderr, "tactilo: %s\n", error.c_str());
            return 1;
        }
        problems += report.problemCount;
        if (report.problemCount > 0)
            std::fprintf(stderr, "tactilo: %s: %lld data problem%s, the first at line %lld\n",
                         paths[i].c_str(), report.problemCount, report.problemCount == 1 ? "" : "s",
                         report.problems.empty() ? 0LL : report.problems.front().line);
        runs.push_back(std::move(report));
    }
    const std::string& target = info.analysis.report;
    const std::string text = EndsWithCsv(target) ? ReportCsv(runs) : ReportJson(runs);
    std::string error;
    if (!WriteReportFile(target, text, &error)) {
        std::fprintf(stderr, "tactilo: %s\n", error.c_str());
        return 1;
    }
    if (problems > 0 && Strict(info.replay)) return 1;
    return 0;
}
