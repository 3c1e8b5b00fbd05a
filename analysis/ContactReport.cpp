/*
 * Turns a recording, or a part of one, into a contact report and writes reports as JSON or CSV.
 * ReportRun builds a record index whose callback hands the records to a RunReportBuilder, which
 * holds only the current record and its neighbours. A record is evaluated one step late, when its
 * successor arrives, because the turning rate looks at both sides; Finish evaluates the last one.
 * The index's data problems are then added to the finished report. ReportJson and ReportCsv share
 * the number writers, so both print the same digits.
 */
#include "analysis/ContactReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/HandChain.h"
#include "playback/RecordIndex.h"

RunReportBuilder::RunReportBuilder(const ContactTolerance& tolerance) : tolerance_(tolerance) {
    firstSteps_.reserve(kUsualStepSample);
}

// Evaluates the previous record now that its successor is known. Settle still needs before_ and
// current_ as they were, so both shift only afterwards, and taken_ goes up last because Settle
// numbers the record by it.
void RunReportBuilder::Take(const SimFrame& record, double time) {
    if (taken_ == 0) {
        firstTime_ = time;
        firstAngle_ = record.value[3];
    } else {
        CountStep(time - currentTime_);
        Settle(&record, time);
        before_ = current_;
        beforeTime_ = currentTime_;
    }
    current_ = record;
    currentTime_ = time;
    ++taken_;
}

// Has to come before the second Take, which reads before_ and then overwrites it.
void RunReportBuilder::NeighbourBefore(const SimFrame& record, double time) {
    before_ = record;
    beforeTime_ = time;
    neighbourBefore_ = true;
}

// Finish reads this, so it has to come first; without it the last record gets a one-sided rate at
// best.
void RunReportBuilder::NeighbourAfter(const SimFrame& record, double time) {
    after_ = record;
    afterTime_ = time;
}

namespace {

// Takes the element at index size / 2 in sorted order, so an even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3. With nothing finite the result is NaN.
double MedianOfFinite(const std::vector<double>& values) {
    std::vector<double> finite;
    for (double v : values)
        if (std::isfinite(v)) finite.push_back(v);
    if (finite.empty()) return std::nan("");
    std::nth_element(finite.begin(), finite.begin() + finite.size() / 2, finite.end());
    return finite[finite.size() / 2];
}

// Both tests are negated so that a NaN step or a NaN usual step counts as irregular. With a usual
// step of 0.1 the allowance is 0.001: 0.1005 passes, 0.102 does not.
bool Irregular(double step, double usual) {
    return !(step > 0.0) || !(std::fabs(step - usual) <= kIrregularShare * usual);
}

}  // namespace

// Steps that are not finite stay out of the minimum and maximum but still count as irregular.
// Until the sample is full the steps are only collected, since there is no usual step to compare
// them with yet.
void RunReportBuilder::CountStep(double step) {
    if (std::isfinite(step)) {
        report_.dtMin = report_.dtMin ? std::min(*report_.dtMin, step) : step;
        report_.dtMax = report_.dtMax ? std::max(*report_.dtMax, step) : step;
    }
    if (usualKnown_) {
        report_.irregularSteps += Irregular(step, report_.usualStep);
        return;
    }
    firstSteps_.push_back(step);
    if (firstSteps_.size() == static_cast<std::size_t>(kUsualStepSample)) FixUsualStep();
}

void RunReportBuilder::FixUsualStep() {
    // The steps so far are counted against the usual one too.
    report_.usualStep = MedianOfFinite(firstSteps_);
    for (double s : firstSteps_) report_.irregularSteps += Irregular(s, report_.usualStep);
    usualKnown_ = true;
}

// Evaluates current_, with `after` as the record following it, or null when there is none. Runs
// once for each record taken, in order, since the spans rely on consecutive numbers.
void RunReportBuilder::Settle(const SimFrame* after, double afterTime) {
    // taken_ already counts current_: with firstRecord_ 101 and taken_ 1 this is record 101.
    const long long record = firstRecord_ - 1 + taken_;
    const HandPose pose = HandPoseOf(current_);
    const double tolerance = tolerance_.For(current_.value[18]);
    report_.tolerance = tolerance;
    for (int t = 0; t < 2; ++t) {
        RunReport::Tip& tip = report_.tips[t];
        const TipContact contact = ContactOf(pose, t, tolerance);
        if (contact.state == ContactState::kApart) {
            inSpan_[t] = false;
            continue;
        }
        ++tip.contactRecords;
        if (!tip.firstContactTime) tip.firstContactTime = currentTime_;
        // Merely touching counts as contact but ends a run of penetration, just as being apart
        // does.
        if (contact.state != ContactState::kPenetrating) {
            inSpan_[t] = false;
            continue;
        }
        const double depth = -contact.gap;
        // Strictly greater, so the earliest record keeps the place when depths are equal.
        if (!tip.deepest || depth > tip.deepest->depth)
            tip.deepest = RunReport::Deepest{depth, record, currentTime_};
        if (!inSpan_[t]) {
            inSpan_[t] = true;
            ++tip.penetrationSpans;
            // The count goes on after the list is full, so penetrationSpans can exceed
            // spans.size().
            if (tip.spans.size() < RunReport::kMaxSpansKept)
                tip.spans.push_back({record, record, currentTime_, currentTime_});
        } else if (!tip.spans.empty() && tip.spans.back().last == record - 1) {
            // A span beyond the kept ones does not get here: the last kept span ended at least two
            // records before it began, so its `last` cannot be record - 1.
            tip.spans.back().last = record;
            tip.spans.back().lastTime = currentTime_;
        }
    }
    // The turning rate: central inside, one-sided at the ends.
    double rate = std::nan("");
    // before_ holds a real record from the second Take on, or from the first when a neighbour was
    // given. An angle going from 10 to 16 over 0.2 between the two neighbours gives a rate of 30.
    const bool before = taken_ > 1 || neighbourBefore_;
    if (before && after)
        rate =
            (after->value[3] - static_cast<double>(before_.value[3])) / (afterTime - beforeTime_);
    else if (after)
        rate =
            (after->value[3] - static_cast<double>(current_.value[3])) / (afterTime - currentTime_);
    else if (before)
        rate = (current_.value[3] - static_cast<double>(before_.value[3])) /
               (currentTime_ - beforeTime_);
    // A lone record has no rate, and equal times divide by zero; neither may reach the maximum.
    if (std::isfinite(rate))
        report_.omegaMax =
            report_.omegaMax ? std::max(*report_.omegaMax, std::fabs(rate)) : std::fabs(rate);
}

// Settles the last record, which no further Take will do. With no records taken the report keeps
// its defaults apart from name and path.
RunReport RunReportBuilder::Finish(std::string name, std::string path) {
    if (taken_ > 0) {
        Settle(after_ ? &*after_ : nullptr, afterTime_);
        if (!usualKnown_) FixUsualStep();  // fewer steps than the sample: all of them
        report_.duration = currentTime_ - firstTime_;
        report_.rotationTotal = current_.value[3] - firstAngle_;
    }
    report_.records = taken_;
    report_.name = std::move(name);
    report_.path = std::move(path);
    // A member is not moved implicitly on return, so the explicit move spares copying the spans
    // and problems.
    return std::move(report_);
}

namespace {

// Builds the index to its end; false when cancelled.
bool BuildAll(RecordIndex& index, const std::atomic<bool>* cancel, std::string* error) {
    while (!index.IsComplete()) {
        // Checked between batches, so a cancel takes effect after the batch under way. Relaxed is
        // enough because no other data is read on the strength of the flag.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            if (error) *error = "cancelled";
            return false;
        }
        // A batch that returns 0 also ends the loop, which would otherwise spin on an index that
        // never completes.
        if (index.BuildSome(1 << 16) == 0) break;
    }
    return true;
}

}  // namespace

// Leaves `report` untouched when it returns false, since it is assigned only after the index is
// built.
bool ReportRun(const std::string& path, const std::string& name, const ContactTolerance& tolerance,
               RunReport& report, std::string* error, const std::atomic<bool>* cancel,
               const std::optional<RunPart>& part) {
    // All records unless a part asks for fewer: then they are counted first, on an index of
    // their own that keeps no checkpoints.
    PartSpan span{1, std::numeric_limits<long long>::max()};
    if (part) {
        RecordIndex counter(path, std::numeric_limits<long long>::max());
        if (counter.OpenError() != 0) {
            if (error)
                *error = "cannot read " + PathForMessages(path) + ": " + counter.OpenFailure();
            return false;
        }
        if (!BuildAll(counter, cancel, error)) return false;
        const long long records = counter.RecordCount();
        span = SpanOfPart(*part, records);
        if (span.Empty()) {
            if (error)
                *error = records == 0
                             ? PathForMessages(path) + " holds no records"
                             : "part " + std::to_string(part->index) + " of " +
                                   std::to_string(part->count) + " of " + PathForMessages(path) +
                                   " holds no record: it holds only " + std::to_string(records);
            return false;
        }
    }
    RecordIndex index(path);
    if (index.OpenError() != 0) {
        if (error) *error = "cannot read " + PathForMessages(path) + ": " + index.OpenFailure();
        return false;
    }
    RunReportBuilder builder(tolerance);
    builder.NumberFrom(span.first);
    // The records arrive while BuildAll runs, so the callback has to be in place first. It refers
    // to the local builder, whose life covers the build.
    index.SetRecordCallback(RecordIndex::TimedRecordCallback(
        [&builder, span](long long record, const SimFrame& values, double time) {
            // Without a part this branch takes the records from 1 on, so span.last + 1, which
            // would overflow, is not evaluated.
            if (record >= span.first && record <= span.last)
                builder.Take(values, time);
            else if (record == span.first - 1)
                builder.NeighbourBefore(values, time);
            else if (record == span.last + 1)
                builder.NeighbourAfter(values, time);
        }));
    if (!BuildAll(index, cancel, error)) return false;
    report = builder.Finish(name, path);
    // These come after Finish, whose result replaces the whole report. The index covers the whole
    // file, so the problems do too, even when only a part is reported.
    report.problemCount = index.ProblemCount();
    report.problemsLine = DataProblemsLine(path, index);
    for (const DataProblem& p : index.Problems())
        report.problems.push_back({p.line, p.column, p.record, p.text, p.what});
    return true;
}

namespace {

// JSON has no NaN or infinity, hence null. to_chars ignores the locale, gives the shortest text
// that reads back as the same double, and adds no terminator, so the end pointer sets the length.
void Number(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    out.append(text, ec == std::errc() ? end : text);
}

void Number(std::string& out, const std::optional<double>& v) {
    if (v)
        Number(out, *v);
    else
        out += "null";
}

void Integer(std::string& out, long long v) {
    out += std::to_string(v);
}

// A JSON string: quotes, backslashes and control characters escaped, bytes that are not UTF-8
// (data text may hold anything) as U+FFFD.
void String(std::string& out, const std::string& s) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++p;
        } else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
            ++p;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else {
            // The lead byte gives the sequence length; 0 marks the bytes 0x80 to 0xC1, which
            // cannot begin one.
            int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            // Bytes from 0xF5 up passed the test for length 3 above, so they are ruled out here.
            if (c >= 0xF5) length = 0;
            // The length is checked before the continuation bytes are read, so a sequence cut off
            // by the end of the string does not lead past it.
            bool ok = length > 0 && end - p >= length;
            for (int i = 1; ok && i < length; ++i) ok = (p[i] & 0xC0) == 0x80;
            // Overlong forms and surrogates are not UTF-8 either.
            if (ok && length == 3) ok = !(c == 0xE0 && p[1] < 0xA0) && !(c == 0xED && p[1] >= 0xA0);
            // 0xF4 followed by 0x90 or more would lie beyond U+10FFFF, the last code point.
            if (ok && length == 4) ok = !(c == 0xF0 && p[1] < 0x90) && !(c == 0xF4 && p[1] >= 0x90);
            if (ok) {
                out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
                p += length;
            } else {
                // Only one byte is skipped, so valid text right after a broken sequence survives:
                // the bytes E2 82 41 give two replacements and then A.
                out += "\\ufffd";
                ++p;
            }
        }
    }
    out += '"';
}

// Counts records, not time: 25 contact records of 100 give 0.25 whatever their steps. A run
// without records gives 0 instead of dividing by zero.
double TouchingFraction(const RunReport& run, int tip) {
    return run.records > 0 ? static_cast<double>(run.tips[tip].contactRecords) /
                                 static_cast<double>(run.records)
                           : 0.0;
}

}  // namespace

// Builds the text by hand. Each separating comma is written ahead of an element other than the
// first, so no list ends in one.
std::string ReportJson(const std::vector<RunReport>& runs) {
    std::string out = "{\n  \"version\": 1,\n  \"runs\": [";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunReport& run = runs[r];
        out += r ? ",\n    {" : "\n    {";
        out += "\n      \"name\": ";
        String(out, run.name);
        out += ",\n      \"path\": ";
        String(out, run.path);
        out += ",\n      \"records\": ";
        Integer(out, run.records);
        out += ",\n      \"duration\": ";
        Number(out, run.duration);
        out += ",\n      \"dt\": {\"min\": ";
        Number(out, run.dtMin);
        out += ", \"max\": ";
        Number(out, run.dtMax);
        out += ", \"irregular\": ";
        Integer(out, run.irregularSteps);
        out += ", \"usual\": ";
        // A usual step needs at least two records. A report with none still has the default 0
        // here, which would read as a real value.
        Number(out, run.records > 1 ? std::optional<double>(run.usualStep) : std::nullopt);
        out += "},\n      \"problems\": [";
        for (std::size_t i = 0; i < run.problems.size(); ++i) {
            const RunReport::Problem& p = run.problems[i];
            out += i ? ",\n        {\"line\": " : "\n        {\"line\": ";
            Integer(out, p.line);
            out += ", \"column\": ";
            Integer(out, p.column);
            out += ", \"record\": ";
            Integer(out, p.record);
            out += ", \"text\": ";
            String(out, p.text);
            out += ", \"what\": ";
            String(out, p.what);
            out += "}";
        }
        out += run.problems.empty() ? "]" : "\n      ]";
        out += ",\n      \"problem_count\": ";
        Integer(out, run.problemCount);
        out += ",\n      \"tolerance\": ";
        Number(out, run.tolerance);
        out += ",\n      \"tips\": [";
        for (int t = 0; t < 2; ++t) {
            const RunReport::Tip& tip = run.tips[t];
            out += t ? ",\n        {" : "\n        {";
            out += "\"first_contact_time\": ";
            Number(out, tip.firstContactTime);
            out += ", \"touching_fraction\": ";
            Number(out, TouchingFraction(run, t));
            out += ",\n         \"deepest\": ";
            if (tip.deepest) {
                out += "{\"depth\": ";
                Number(out, tip.deepest->depth);
                out += ", \"record\": ";
                Integer(out, tip.deepest->record);
                out += ", \"time\": ";
                Number(out, tip.deepest->time);
                out += "}";
            } else {
                out += "null";
            }
            out += ",\n         \"penetration_spans\": ";
            Integer(out, tip.penetrationSpans);
            // Each span becomes a pair of record numbers, first and last; its times are not
            // written.
            out += ", \"spans\": [";
            for (std::size_t i = 0; i < tip.spans.size(); ++i) {
                out += i ? ", [" : "[";
                Integer(out, tip.spans[i].first);
                out += ", ";
                Integer(out, tip.spans[i].last);
                out += "]";
            }
            out += "]}";
        }
        out += "\n      ],\n      \"object\": {\"rotation_total\": ";
        Number(out, run.rotationTotal);
        out += ", \"omega_max\": ";
        Number(out, run.omegaMax);
        out += "}\n    }";
    }
    out += runs.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break.
void Field(std::string& out, const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        // A quote inside is doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Empty for nothing: a missing value.
void CsvNumber(std::string& out, const std::optional<double>& v) {
    // Number would write null for NaN or infinity, so such values stop here and leave the field
    // empty.
    if (v && std::isfinite(*v)) Number(out, *v);
}

}  // namespace

// The fields have to follow the header's order: 8 for the run, 6 for each tip, then 2 for the
// object, 22 in all. An absent value still gets its comma, which keeps the columns aligned.
std::string ReportCsv(const std::vector<RunReport>& runs) {
    std::string out =
        "name,path,records,duration,dt_min,dt_max,dt_irregular,problems,"
        "tip1_first_contact_time,tip1_touching_fraction,tip1_deepest,tip1_deepest_record,"
        "tip1_deepest_time,tip1_penetration_spans,"
        "tip2_first_contact_time,tip2_touching_fraction,tip2_deepest,tip2_deepest_record,"
        "tip2_deepest_time,tip2_penetration_spans,rotation_total,omega_max\n";
    for (const RunReport& run : runs) {
        Field(out, run.name);
        out += ',';
        Field(out, run.path);
        out += ',';
        Integer(out, run.records);
        out += ',';
        CsvNumber(out, run.duration);
        out += ',';
        CsvNumber(out, run.dtMin);
        out += ',';
        CsvNumber(out, run.dtMax);
        out += ',';
        Integer(out, run.irregularSteps);
        out += ',';
        Integer(out, run.problemCount);
        for (int t = 0; t < 2; ++t) {
            const RunReport::Tip& tip = run.tips[t];
            out += ',';
            CsvNumber(out, tip.firstContactTime);
            out += ',';
            CsvNumber(out, TouchingFraction(run, t));
            out += ',';
            CsvNumber(out, tip.deepest ? std::optional<double>(tip.deepest->depth) : std::nullopt);
            out += ',';
            if (tip.deepest) Integer(out, tip.deepest->record);
            out += ',';
            CsvNumber(out, tip.deepest ? std::optional<double>(tip.deepest->time) : std::nullopt);
            out += ',';
            Integer(out, tip.penetrationSpans);
        }
        out += ',';
        CsvNumber(out, run.rotationTotal);
        out += ',';
        CsvNumber(out, run.omegaMax);
        out += '\n';
    }
    return out;
}
