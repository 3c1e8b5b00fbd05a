#include "playback/RunSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool RunSet::Add(std::unique_ptr<Run> run) {
    if (runs_.size() >= kMaxRuns) return false;
    const bool first = runs_.empty();
    runs_.push_back(std::move(run));
    if (first) ToStart();
    return true;
}

void RunSet::MakeNamesDistinct() {
    for (std::size_t i = 1; i < runs_.size(); ++i) {
        const std::string base = runs_[i]->Name();
        std::string name = base;
        for (int n = 2;; ++n) {
            bool taken = false;
            for (std::size_t j = 0; j < i; ++j) taken = taken || runs_[j]->Name() == name;
            if (!taken) break;
            name = base + " (" + std::to_string(n) + ")";
        }
        runs_[i]->SetName(name);
    }
}

void RunSet::SetCursorTime(double t) {
    if (std::isnan(t)) return;
    cursorTime_ = t;
    // The record number that goes with the time: the first run's record there.
    if (!runs_.empty()) cursorRecord_ = std::max(1LL, runs_[0]->RecordAtTime(t));
}

void RunSet::SetCursorRecord(long long k) {
    cursorRecord_ = std::clamp(k, 1LL, std::max(1LL, MostRecords()));
    // The time that goes with the record: the longest run's time of it (the first of the
    // longest), so that stepping by record steps through one run's times.
    if (const Run* longest = LongestRun(); longest != nullptr && longest->Count() > 0)
        cursorTime_ = longest->TimeOf(std::min(cursorRecord_, longest->Count()));
}

void RunSet::ShowRecordOf(std::size_t i, long long k) {
    if (i >= runs_.size() || runs_[i]->Count() == 0) return;
    k = std::clamp(k, 1LL, runs_[i]->Count());
    if (sync_ == RunSync::kRecord) {
        SetCursorRecord(k);
        return;
    }
    const double t = runs_[i]->TimeOf(k);
    cursorTime_ = std::isnan(t) ? cursorTime_ : t;
    cursorRecord_ = i == 0 ? k : std::max(1LL, runs_[0]->RecordAtTime(cursorTime_));
}

RunShown RunSet::Shown(std::size_t i) const {
    RunShown shown;
    const Run& run = *runs_[i];
    const long long count = run.Count();
    if (count == 0) return shown;
    if (sync_ == RunSync::kRecord) {
        shown.record = std::min(cursorRecord_, count);
        shown.ended = cursorRecord_ > count;
        return shown;
    }
    const long long k = run.RecordAtTime(cursorTime_);
    shown.record = std::max(1LL, k);
    shown.waiting = k == 0;
    // Past the last time, or on the last record with another run still going on.
    shown.ended = k == count && cursorTime_ > run.LastTime();
    return shown;
}

bool RunSet::AllEnded() const {
    if (runs_.empty()) return true;
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (!Shown(i).ended) return false;
    return true;
}

double RunSet::FirstTime() const {
    double t = std::numeric_limits<double>::infinity();
    for (const auto& run : runs_)
        if (run->Count() > 0) t = std::min(t, run->FirstTime());
    return std::isfinite(t) ? t : 0;
}

double RunSet::LastTime() const {
    double t = -std::numeric_limits<double>::infinity();
    for (const auto& run : runs_)
        if (run->Count() > 0) t = std::max(t, run->LastTime());
    return std::isfinite(t) ? t : 0;
}

const Run* RunSet::LongestRun() const {
    const Run* longest = nullptr;
    for (const auto& run : runs_)
        if (longest == nullptr || run->Count() > longest->Count()) longest = run.get();
    return longest;
}

long long RunSet::MostRecords() const {
    long long most = 0;
    for (const auto& run : runs_) most = std::max(most, run->Count());
    return most;
}

bool RunSet::StepForward() {
    if (sync_ == RunSync::kRecord) {
        if (cursorRecord_ >= MostRecords()) return false;
        SetCursorRecord(cursorRecord_ + 1);
        return true;
    }
    // The earliest time past the cursor at which some run shows another record.
    std::optional<double> next;
    for (const auto& run : runs_) {
        const std::optional<double> t = run->NextChangeAfter(cursorTime_);
        if (t && (!next || *t < *next)) next = t;
    }
    if (!next) return false;
    SetCursorTime(*next);
    return true;
}

bool RunSet::StepBack() {
    if (sync_ == RunSync::kRecord) {
        if (cursorRecord_ <= 1) return false;
        SetCursorRecord(cursorRecord_ - 1);
        return true;
    }
    // Where the latest of the shown records began to be shown; the step goes to the change
    // before that, so a cursor between two changes steps back a whole record.
    std::optional<double> latest, previous;
    for (const auto& run : runs_) {
        const std::optional<double> t = run->LastChangeBefore(cursorTime_, true);
        if (t && (!latest || *t > *latest)) latest = t;
    }
    if (!latest) return false;
    for (const auto& run : runs_) {
        const std::optional<double> t = run->LastChangeBefore(*latest);
        if (t && (!previous || *t > *previous)) previous = t;
    }
    if (!previous) return false;
    SetCursorTime(*previous);
    return true;
}

void RunSet::ToStart() {
    if (sync_ == RunSync::kRecord || runs_.empty()) {
        SetCursorRecord(1);
        return;
    }
    SetCursorTime(FirstTime());
}

void RunSet::ToEnd() {
    if (sync_ == RunSync::kRecord) {
        SetCursorRecord(MostRecords());
        return;
    }
    SetCursorTime(LastTime());
}

bool RunSet::AtEnd() const {
    if (sync_ == RunSync::kRecord) return cursorRecord_ >= MostRecords();
    for (const auto& run : runs_)
        if (run->NextChangeAfter(cursorTime_)) return false;
    return true;
}
