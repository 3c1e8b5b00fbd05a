/*
 * Turns the recordings named on a command line into one CSV or JSON text, written in a single step
 * at the end. RunReportCommand gathers the paths, has ReportRun fill a RunReport for each, and
 * passes the finished text to WriteReport. The first recording that fails ends the run before any
 * output, so an earlier report stays as it was.
 */
#include "app/ReportCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/ContactReport.h"
#include "app/CommandLine.h"
#include "platform/SafeFile.h"
#include "playback/Run.h"
#include "playback/SimFrame.h"

ContactTolerance ToleranceFromCommandLine(const CommandLineInfo& info) {
    ContactTolerance tolerance;
    // The test is whether the option was given, not its value, so an explicit 0 replaces the
    // default too.
    if (info.analysis.tolerance) tolerance.absolute = *info.analysis.tolerance;
    if (info.analysis.toleranceShare) tolerance.ofSide = *info.analysis.toleranceShare;
    return tolerance;
}

namespace {

bool EndsWithCsv(const std::string& path) {
    // Keeps the subtraction below from wrapping; "-" is this short, so a report to standard output
    // is JSON.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".csv";
}

// The whole report or nothing: beside its place, then renamed over it; "-" is standard output.
bool WriteReport(const std::string& target, const std::string& text, std::string* why) {
    if (target != "-") return WriteFileSafely(target, text.data(), text.size(), why);
    // Without the flush, buffered bytes could fail to go out after success was already returned.
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return true;
    *why = "cannot write the report to standard output";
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
        // Names pair with paths by position, the data file first: with two paths and one name, the
        // second takes its name from RunNameFor.
        const std::string given = i < info.compare.names.size() ? info.compare.names[i] : "";
        const std::string name = given.empty() ? RunNameFor(paths[i]) : given;
        RunReport report;
        std::string error;
        if (!ReportRun(paths[i], name, tolerance, report, &error, nullptr, info.exporting.part)) {
            std::fprintf(stderr, "tactilo: %s\n", error.c_str());
            return 1;
        }
        problems += report.problemCount;
        // Told as a run with the data tells them; the report lists them all the same.
        if (report.problemCount > 0 && !report.problemsLine.empty())
            std::fprintf(stderr, "tactilo: data problem: %s\n", report.problemsLine.c_str());
        runs.push_back(std::move(report));
    }
    const std::string& target = info.analysis.report;
    const std::string text = EndsWithCsv(target) ? ReportCsv(runs) : ReportJson(runs);
    std::string error;
    if (!WriteReport(target, text, &error)) {
        std::fprintf(stderr, "tactilo: %s\n", error.c_str());
        return 1;
    }
    // Tested after the write, so a strict run that fails still leaves its report.
    if (problems > 0 && info.replay.strict) return 1;
    return 0;
}
