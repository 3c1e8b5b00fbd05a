#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Contact.h"
#include "playback/RunPart.h"
#include "playback/SimFrame.h"

// Consecutive records, both included (1-based), and their times.
struct RecordSpan {
    long long first = 0, last = 0;
    double firstTime = 0, lastTime = 0;
};

// What a whole recording says about its contacts: filled record by record, without keeping the
// records.
struct RunReport {
    struct Deepest {
        double depth = 0;  // how deep the fingertip reaches in, above 0
        long long record = 0;
        double time = 0;
    };
    struct Tip {
        std::optional<double> firstContactTime;  // first record touching or reaching in
        long long contactRecords = 0;            // records touching or reaching in
        std::optional<Deepest> deepest;          // over the records reaching in
        long long penetrationSpans = 0;
        std::vector<RecordSpan> spans;  // the first kMaxSpansKept of them
    };
    struct Problem {
        long long line = 0, column = 0, record = 0;
        std::string text, what;
    };
    static constexpr std::size_t kMaxSpansKept = 10000;

    std::string name;
    std::string path;
    long long records = 0;
    double duration = 0;                 // last time - first time
    std::optional<double> dtMin, dtMax;  // over the steps between records
    long long irregularSteps = 0;
    double usualStep = 0;           // what a step counts against
    std::vector<Problem> problems;  // the first ones, in file order
    long long problemCount = 0;     // all of them
    std::string problemsLine;       // one line telling them, for messages
    Tip tips[2];
    double rotationTotal = 0;        // value 3 of the last record - of the first
    std::optional<double> omegaMax;  // largest |angular velocity|, degrees per second
    double tolerance = 0;            // of the last record, for the reader
};

// A step is irregular when it is not positive or differs by more than this share from the
// usual step: the median of the first kUsualStepSample steps.
inline constexpr double kIrregularShare = 0.01;
inline constexpr int kUsualStepSample = 64;

// Takes the records of one recording in order, with value 0 as the double its text says.
class RunReportBuilder {
public:
    explicit RunReportBuilder(const ContactTolerance& tolerance);
    void Take(const SimFrame& record, double time);
    // For a part of a recording: the number of the first record taken (1 otherwise), and the
    // records just outside it, which only the turning rate at its edges reads.
    void NumberFrom(long long firstRecord) { firstRecord_ = firstRecord; }
    void NeighbourBefore(const SimFrame& record, double time);
    void NeighbourAfter(const SimFrame& record, double time);
    // The report of the records taken; the builder is spent.
    RunReport Finish(std::string name, std::string path);

private:
    void Settle(const SimFrame* after, double afterTime);
    void CountStep(double step);
    void FixUsualStep();

    ContactTolerance tolerance_;
    RunReport report_;
    long long taken_ = 0;
    SimFrame before_ = {}, current_ = {};
    double beforeTime_ = 0, currentTime_ = 0, firstTime_ = 0, firstAngle_ = 0;
    std::vector<double> firstSteps_;
    bool usualKnown_ = false;
    bool inSpan_[2] = {false, false};
    long long firstRecord_ = 1;
    bool neighbourBefore_ = false;
    std::optional<SimFrame> after_;
    double afterTime_ = 0;
};

// Reads the data file at `path` through the record index (its data problems included) and
// reports it, or only the records of `part` (numbered over the whole file; the records are
// counted first). False with `error` set when the file cannot be read at all, the part holds
// no record, or `cancel` was set.
bool ReportRun(const std::string& path, const std::string& name, const ContactTolerance& tolerance,
               RunReport& report, std::string* error, const std::atomic<bool>* cancel = nullptr,
               const std::optional<RunPart>& part = std::nullopt);

// The report as JSON (schema version 1) and as CSV (a header and one row per run), numbers
// with '.' whatever the locale.
std::string ReportJson(const std::vector<RunReport>& runs);
std::string ReportCsv(const std::vector<RunReport>& runs);
