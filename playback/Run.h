#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playback/RecordIndex.h"
#include "playback/SimFrame.h"

// The short name of a recording: its file name, or its folder's name when the file is gl.dat
// (runs are usually kept one to a folder).
std::string RunNameFor(const std::string& path);

// One recording: its path and name, its record index and its times (value 0 of every record,
// in file order, as the double its text says). Plain data for the view, the docks and the export
// alike.
// How a run indexes its file when that may take long (a run made on a thread of its own): told
// how far it got, and stopped when asked.
struct RunIndexing {
    // Records indexed so far, and the share of the file's bytes they hold (0 to 1).
    std::function<void(long long records, double share)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

class Run {
public:
    // Opens and indexes the whole file on the calling thread. An empty name takes RunNameFor.
    Run(std::string path, std::string name = {}, const RunIndexing& indexing = {});
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Why the file could not be read, empty when it was: the path and the system's reason.
    const std::string& Problem() const { return problem_; }
    bool Readable() const { return problem_.empty(); }
    // Indexing was stopped by RunIndexing::cancel before the end: the run is not to be used.
    bool Cancelled() const { return cancelled_; }

    long long Count() const { return static_cast<long long>(times_.size()); }
    // Value 0 of record k, 1 <= k <= Count().
    double TimeOf(long long k) const { return times_[static_cast<std::size_t>(k - 1)]; }
    const std::vector<double>& Times() const { return times_; }
    double FirstTime() const { return times_.empty() ? 0 : times_.front(); }
    double LastTime() const { return times_.empty() ? 0 : reached_.back(); }

    // The record shown at time t when the run is played from its start: the last record
    // before the first one whose time is later than t; 0 when even record 1 is later.
    long long RecordAtTime(double t) const;
    // The nearest time after (before) t at which the record shown by RecordAtTime changes.
    std::optional<double> NextChangeAfter(double t) const;
    // (Or at t, when `orAt`.)
    std::optional<double> LastChangeBefore(double t, bool orAt = false) const;
    // The distinct times at which the record shown by RecordAtTime changes, in order.
    std::vector<double> ChangeTimes() const;
    // The first record whose time is t or later; 0 when there is none.
    long long FirstRecordFrom(double t) const;

    // Record k's 21 values as the player reads them; empty when k is out of range or the file
    // changed since it was indexed. Read on a stream of the run's own, on from the record
    // asked for last when k comes after it: one thread at a time.
    std::optional<SimFrame> Record(long long k);

    RecordIndex& Index() { return *index_; }
    const RecordIndex& Index() const { return *index_; }

private:
    std::string path_;
    std::string name_;
    std::string problem_;
    bool cancelled_ = false;
    std::unique_ptr<RecordIndex> index_;
    struct StreamCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, StreamCloser> stream_;
    RecordPosition at_;  // where stream_ stands
    std::vector<double> times_;
    // The latest time reached by each record: what playing forward has passed.
    std::vector<double> reached_;
};
