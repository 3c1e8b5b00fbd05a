#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "playback/FileType.h"
#include "playback/RecordScanner.h"
#include "playback/SimFrame.h"

// Where reading a data file stands after record k: the byte offset where the read of record
// k + 1 starts and the 21 values after record k (record 0: offset 0, all values zero). `time`
// is value 0 as the double its text says (values.value[0] is the same text read as a float,
// which is what the player shows); it carries over with value 0 when a read leaves it.
struct RecordPosition {
    long long record = 0;
    std::int64_t offset = 0;
    SimFrame values = {};
    double time = 0.0;
};

// The exact time of a record or checkpoint: value 0 as the double the text says.
inline double ExactTime(const RecordPosition& at) {
    return at.time;
}

// Something in the data that the reading rules take other than as one record a line.
struct DataProblem {
    long long line = 0;    // from 1
    long long column = 0;  // in bytes, from 1
    long long record = 0;  // the record it concerns
    std::string text;      // the data there, up to 40 characters of its line
    std::string what;      // what the reading rules make of it
};

// "line 1500, column 9 ("garbage"): record 1500 takes 2 values and carries 19 over; ..."
std::string DescribeProblem(const DataProblem& problem);

// Positions `stream` at `at` and reads records on it up to record `to` (not before at.record),
// advancing `at`; the stream is left where the read of record to + 1 starts. Returns false when
// a read takes nothing from the stream: the file is no longer the one the position came from.
bool ReadForward(FILE* stream, RecordPosition& at, long long to);

// Which reads count as records. Either way a read that converts a value counts, and so does one
// that takes characters without converting any (a lone sign before another number): record k is
// what k reads in a row leave. A read that takes nothing, or that only ran into the end of the
// file, does not; no read after the last record changes anything.
enum class RecordCounting {
    // As the player reads them, a last record cut short by the end of the file included.
    kAsRead,
    // Only records that appending to the file can no longer change: the last value is followed
    // by whitespace, or the read stopped at a character. For following a file being written.
    kCompleteOnly,
};

// What became of the data file since it was indexed.
enum class FileChange {
    kUnchanged,
    kGrew,      // the index had reached the end and the file holds more: build on to continue
    kShrunk,    // shorter than the index has read: its records may be gone, index anew
    kReplaced,  // another file, or none, at the path: index anew
};

// A sparse index of the records of one data file, read on streams of its own: one checkpoint
// every `spacing` records, each with the full values (unconverted values carry over, so an
// offset alone cannot restore a record). Record k is found from the checkpoint at or before it
// by reading the rest forward. Building may run in steps on the caller's thread or on a
// background thread; the count and checkpoints it publishes may be read from any thread.
class RecordIndex {
public:
    // 10^7 records take under 2 MB of checkpoints; a seek reads at most 1023 records.
    static constexpr long long kDefaultSpacing = 1024;
    // Called once for every record as it is indexed, on the building thread, in record order.
    // Under kAsRead a last record cut short is reported again when the file grows.
    using RecordCallback = std::function<void(long long record, const SimFrame& values)>;
    // The same with value 0 as the double its text says.
    using TimedRecordCallback =
        std::function<void(long long record, const SimFrame& values, double time)>;
    // The first problems are kept with where they are; beyond that they are only counted.
    static constexpr std::size_t kMaxProblems = 200;

    explicit RecordIndex(std::string path, long long spacing = kDefaultSpacing,
                         RecordCounting counting = RecordCounting::kAsRead);
    // Cancels the background builder and waits for it.
    ~RecordIndex();
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;

    // errno of opening the file, 0 when it is open. An index that could not open holds no
    // records and is complete.
    int OpenError() const { return openError_; }
    // Why opening failed, for messages.
    std::string OpenFailure() const { return OpenFailureReason(openError_, openType_); }

    // Set before building; it must not call back into the index's building.
    void SetRecordCallback(RecordCallback callback);
    void SetRecordCallback(TimedRecordCallback callback);

    // Indexes up to maxRecords more records on the calling thread and returns how many it
    // added. Once the end of the data is reached it adds none until the file grows.
    long long BuildSome(long long maxRecords);

    // Indexes the rest on a thread of its own until the end of the data or Cancel; does
    // nothing while that thread runs. Start again after the file grew to continue.
    void StartBuilding();
    // Stops the background builder at its next step and waits for it; what it indexed stays.
    void Cancel();
    // Waits until the background builder has stopped.
    void Wait();

    // Snapshots, valid on any thread while building goes on.
    long long RecordCount() const;
    // Building has reached the end of the data the file holds.
    bool IsComplete() const;
    // Bytes the index holds: the object and its checkpoint storage.
    std::size_t MemoryBytes() const;
    FileChange CheckFile() const;

    // The checkpoint at or before record k, without reading; empty when k is not indexed.
    std::optional<RecordPosition> Checkpoint(long long k) const;
    // Record k read on `stream`, an open stream on the same file, which is left where the read
    // of record k + 1 starts: the player's stream, so its next read continues from k. Empty when
    // k is not indexed or the file changed under the read.
    std::optional<RecordPosition> Seek(long long k, FILE* stream) const;
    // Record k read on the index's own lookup stream, leaving every other stream alone.
    std::optional<RecordPosition> Locate(long long k) const;
    // Value 0 of record k as the double its text says; empty when k is not indexed. Asking for
    // records in order reads each one once.
    std::optional<double> TimeOf(long long k) const;

    // Looks, while building, for the first record whose time (value 0 as the double its text
    // says) is `t` or later. Set before building; records indexed before are not looked at.
    void FindTime(double t);
    // That record, once building has met it.
    std::optional<long long> FoundTime() const;

    // The first kMaxProblems problems met in the data so far, in file order, and how many
    // there are in all.
    std::vector<DataProblem> Problems() const;
    long long ProblemCount() const;

private:
    struct Stored {
        std::int64_t offset;
        SimFrame values;
        double time;
    };
    // Where a line of the file starts, for telling where problems are.
    struct LinePlace {
        long long line = 1;
        std::int64_t start = 0;
        long long lastValueLine = 0;  // of the last value of the record before, when whole
    };

    bool Open();
    // With buildMutex_ held: whether the file now holds data past where building ended.
    bool ResumeIfGrown();
    void Publish(bool withCheckpoint);
    // With buildMutex_ held: the problems of a read just counted as cursor_.record (or, when
    // not counted, of the read that ended the data).
    void NoteProblems(const ScannedRead& read, bool counted);
    void AddProblem(long long line, long long column, std::int64_t at, std::string what);

    const std::string path_;
    const long long spacing_;
    const RecordCounting counting_;
    int openError_ = 0;
    FileType openType_ = FileType::kMissing;
    int fd_ = -1;  // of stream_, fixed once open, for checks from any thread
    dev_t device_ = 0;
    ino_t inode_ = 0;

    // The building side, under buildMutex_.
    mutable std::mutex buildMutex_;
    FILE* stream_ = nullptr;
    std::unique_ptr<ScanInput> input_;
    std::unique_ptr<RecordScanner> scanner_;
    RecordPosition cursor_;  // after the last record counted
    LinePlace cursorLine_;
    RecordPosition beforeTail_;  // before it, while it was cut short by the end of the file
    LinePlace beforeTailLine_;
    // Problems of that last record (counted, and kept), taken back when it is read again.
    long long tailProblems_ = 0;
    std::size_t tailKept_ = 0;
    std::int64_t endedAt_ = -1;  // where a problem said that reading ends
    std::optional<double> findTime_;
    bool tailOpen_ = false;
    bool ended_ = false;
    bool stopped_ = false;  // ended at a character no read gets past; growth changes nothing
    std::int64_t endOffset_ = 0;
    std::int64_t readOffset_ = 0;  // furthest any read went
    TimedRecordCallback callback_;

    // What readers see, under stateMutex_.
    mutable std::mutex stateMutex_;
    std::vector<Stored> checkpoints_;
    long long publishedCount_ = 0;
    bool publishedComplete_ = false;
    bool publishedStopped_ = false;
    std::int64_t publishedEnd_ = 0;
    std::int64_t publishedRead_ = 0;
    std::vector<DataProblem> problems_;
    long long problemCount_ = 0;
    std::optional<long long> foundTime_;

    mutable std::mutex lookupMutex_;
    FILE* lookup_ = nullptr;
    mutable std::optional<RecordPosition> lastLocated_;

    std::thread builder_;
    std::atomic<bool> cancel_{false};
};

// One line for messages: the first problem of the file at `path` and how many there are in
// all; empty when the index has met none.
std::string DataProblemsLine(const std::string& path, const RecordIndex& index);
