/*
 * Reads a data file on a background thread and hands its records in batches to a series that
 * another thread looks at. Each change to the series is made under the mutex and then raises the
 * version, so a reader can poll for news without locking. Run has two loops: plain records go over
 * as read, derived rows one record late. Start, Cancel and Wait use thread_ without a lock and so
 * belong to one controlling thread.
 */
#include "playback/ValuePass.h"

#include <cstdio>

#include "playback/FileType.h"

SharedRecordSeries::SharedRecordSeries(std::vector<int> values, std::size_t limit)
    : series_(std::move(values), limit) {}

void SharedRecordSeries::Add(long long record, const SimFrame& values, double time) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        series_.Add(record, values, time);
    }
    // Raised after the change, so whoever sees the new number finds the records in place. A reader
    // that gets in between merely looks once more than needed.
    version_.fetch_add(1, std::memory_order_release);
}

void SharedRecordSeries::AddBatch(const std::vector<std::pair<long long, SimFrame>>& records) {
    // An empty batch leaves the version alone. Run's closing call can bring one: after exactly
    // 8192 records both full batches have already gone.
    if (records.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [record, values] : records) series_.Add(record, values);
    }
    version_.fetch_add(1, std::memory_order_release);
}

void SharedRecordSeries::AddBatch(const std::vector<std::pair<long long, SignalRow>>& rows) {
    if (rows.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [record, row] : rows) series_.Add(record, row);
    }
    version_.fetch_add(1, std::memory_order_release);
}

void SharedRecordSeries::AddBatch(const std::vector<TimedRecord>& records) {
    if (records.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const TimedRecord& r : records) series_.Add(r.record, r.values, r.time);
    }
    version_.fetch_add(1, std::memory_order_release);
}

void SharedRecordSeries::AddBatch(const std::vector<TimedRow>& rows) {
    if (rows.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const TimedRow& r : rows) series_.Add(r.record, r.row, r.time);
    }
    version_.fetch_add(1, std::memory_order_release);
}

void SharedRecordSeries::Clear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        series_.Clear();
    }
    version_.fetch_add(1, std::memory_order_release);
}

// The series is held by reference and has to outlive the pass, whose thread writes to it.
ValuePass::ValuePass(std::string path, SharedRecordSeries& into,
                     std::unique_ptr<RecordSignals> deriver)
    : path_(std::move(path)), into_(into), deriver_(std::move(deriver)) {}

// The thread uses this object's members, and destroying a std::thread that is still joinable ends
// the program.
ValuePass::~ValuePass() {
    Cancel();
}

void ValuePass::Start() {
    // A finished thread stays joinable until joined, so another pass needs Wait or Cancel first.
    if (thread_.joinable()) return;
    cancel_ = false;
    done_ = false;
    thread_ = std::thread([this] { Run(); });
}

void ValuePass::Cancel() {
    cancel_ = true;
    Wait();
}

void ValuePass::Wait() {
    if (thread_.joinable()) thread_.join();
}

void ValuePass::Run() {
    // A pipe or a device would block the pass, and the window that waits for it, for ever.
    int error = 0;
    FileType type = FileType::kMissing;
    FILE* stream = OpenRegularFileForReading(path_.c_str(), &error, &type);
    if (stream == nullptr) {
        // Stored before done_, so a caller that sees Done also sees the reason.
        openError_.store(error, std::memory_order_release);
        done_.store(true, std::memory_order_release);
        return;
    }
    // Records go over in batches, so the reader's lock is taken rarely and held briefly.
    constexpr std::size_t kBatch = 4096;
    // Kept across reads, since a short record leaves its unconverted values as the record before
    // had them.
    SimFrame frame = {};
    double time = 0, timeBefore = 0;
    long long record = 0;
    // A read that converts nothing either met the end or a character no read gets past: the
    // player's later reads change nothing either, so the pass ends there.
    if (!deriver_) {
        std::vector<SharedRecordSeries::TimedRecord> batch;
        batch.reserve(kBatch);
        while (!cancel_.load(std::memory_order_relaxed) &&
               ReadSimRecordTimed(stream, frame, time) > 0) {
            batch.push_back({++record, frame, time});
            if (batch.size() == kBatch) {
                into_.AddBatch(batch);
                batch.clear();
                read_.store(record, std::memory_order_relaxed);
            }
        }
        // Sends the remainder below a full batch, after a cancel as well.
        into_.AddBatch(batch);
    } else {
        // Each row is settled once the record after it is read; the last one at the end.
        std::vector<SharedRecordSeries::TimedRow> batch;
        batch.reserve(kBatch);
        deriver_->Restart();
        SignalRow row;
        while (!cancel_.load(std::memory_order_relaxed) &&
               ReadSimRecordTimed(stream, frame, time) > 0) {
            // Reading record 2 settles row 1: record is still 1 here and timeBefore still holds
            // record 1's time. Both move on just below.
            if (deriver_->Take(frame, row)) batch.push_back({record, row, timeBefore});
            timeBefore = time;
            ++record;
            if (batch.size() == kBatch) {
                into_.AddBatch(batch);
                batch.clear();
                read_.store(record, std::memory_order_relaxed);
            }
        }
        // The failed read left time alone, so it is still the last record's own. After a cancel
        // the row is left out, because its successor may exist unread.
        if (!cancel_.load(std::memory_order_relaxed) && deriver_->Last(row))
            batch.push_back({record, row, time});
        into_.AddBatch(batch);
    }
    // Brings the count up to date past the last multiple of 4096.
    read_.store(record, std::memory_order_relaxed);
    std::fclose(stream);
    done_.store(true, std::memory_order_release);
}
