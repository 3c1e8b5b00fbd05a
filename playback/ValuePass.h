#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "playback/RecordSeries.h"

// A RecordSeries filled on one thread and read on another: the filling side adds records, the
// reading side (the user interface) looks at a consistent series under the same lock and
// watches Version to know when there is more to draw.
class SharedRecordSeries {
public:
    explicit SharedRecordSeries(std::vector<int> values,
                                std::size_t limit = RecordSeries::kDefaultLimit);

    // Any thread; records in order, as RecordSeries::Add takes them.
    void Add(long long record, const SimFrame& values) { Add(record, values, values.value[0]); }
    void Add(long long record, const SimFrame& values, double time);
    void AddBatch(const std::vector<std::pair<long long, SimFrame>>& records);
    void AddBatch(const std::vector<std::pair<long long, SignalRow>>& rows);
    // Records and rows with value 0 as the double its text says.
    struct TimedRecord {
        long long record;
        SimFrame values;
        double time;
    };
    struct TimedRow {
        long long record;
        SignalRow row;
        double time;
    };
    void AddBatch(const std::vector<TimedRecord>& records);
    void AddBatch(const std::vector<TimedRow>& rows);
    void Clear();
    // Changes whenever the series changed.
    unsigned long long Version() const { return version_.load(std::memory_order_acquire); }

    template <class Reader>
    void Read(Reader&& reader) const {
        std::lock_guard<std::mutex> lock(mutex_);
        reader(series_);
    }

private:
    mutable std::mutex mutex_;
    RecordSeries series_;
    std::atomic<unsigned long long> version_{0};
};

// One pass over a data file on a stream and a thread of its own, reading record after record
// as the player does (ReadSimRecord) into a SharedRecordSeries, until the end of the data or
// Cancel. The player's stream and the current record are never touched. With `deriver`, which
// the pass then owns, the series gets the derived values as well.
class ValuePass {
public:
    ValuePass(std::string path, SharedRecordSeries& into,
              std::unique_ptr<RecordSignals> deriver = nullptr);
    // Cancels and waits for the thread.
    ~ValuePass();
    ValuePass(const ValuePass&) = delete;
    ValuePass& operator=(const ValuePass&) = delete;

    void Start();
    void Cancel();
    void Wait();
    // The pass has read everything there is (or could not open the file).
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Why opening the file failed, as OpenRegularFileForReading tells it; 0 when it opened.
    // Valid once Done.
    int OpenError() const { return openError_.load(std::memory_order_acquire); }
    long long RecordsRead() const { return read_.load(std::memory_order_relaxed); }

private:
    void Run();

    std::string path_;
    SharedRecordSeries& into_;
    std::unique_ptr<RecordSignals> deriver_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> openError_{0};
    std::atomic<long long> read_{0};
};
