#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playback/Run.h"

// How the runs of a set keep in step.
enum class RunSync {
    kTime,    // the cursor is a time of value 0; each run shows its record at that time
    kRecord,  // the cursor is a record number, the same for every run
};

// What one run of a set shows at the cursor.
struct RunShown {
    long long record = 0;  // from 1; 0 when the run has no record
    bool ended = false;    // the cursor is past the run's last record, which it holds
    bool waiting = false;  // the cursor is before the run's first record, which it shows
};

// One to four runs in step on one cursor. Every place that shows runs asks the set which record
// of each run is shown now; none keeps its own copy of where the replay stands.
class RunSet {
public:
    static constexpr std::size_t kMaxRuns = 4;

    explicit RunSet(RunSync sync = RunSync::kTime) : sync_(sync) {}

    // Takes the run; false (and the run is dropped) when the set is full.
    bool Add(std::unique_ptr<Run> run);
    std::size_t Size() const { return runs_.size(); }
    Run& At(std::size_t i) { return *runs_[i]; }
    const Run& At(std::size_t i) const { return *runs_[i]; }
    RunSync Sync() const { return sync_; }
    // Names told apart: a name that an earlier run has already gets " (2)", " (3)", ...
    void MakeNamesDistinct();

    // The cursor, kept in both units: the time and, by record, the record number.
    double CursorTime() const { return cursorTime_; }
    long long CursorRecord() const { return cursorRecord_; }
    void SetCursorTime(double t);
    void SetCursorRecord(long long k);
    // The cursor on record k of run i: by time at that record's time, by record at k.
    void ShowRecordOf(std::size_t i, long long k);

    RunShown Shown(std::size_t i) const;
    // Every run's record ended: the cursor stands at or past the end of all of them.
    bool AllEnded() const;

    // The range the cursor moves over: the union of the runs' times (by record: 1 to the
    // longest run's count).
    double FirstTime() const;
    double LastTime() const;
    long long MostRecords() const;
    // The run with the most records (the first of them); null without runs.
    const Run* LongestRun() const;

    // Steps of the cursor: to the next (or previous) time any run has a record at, or the next
    // record number. False when there is none; the cursor then stays.
    bool StepForward();
    bool StepBack();
    void ToStart();
    void ToEnd();
    // The cursor is at the last place it can step to.
    bool AtEnd() const;

private:
    RunSync sync_;
    std::vector<std::unique_ptr<Run>> runs_;
    double cursorTime_ = 0;
    long long cursorRecord_ = 1;
};
