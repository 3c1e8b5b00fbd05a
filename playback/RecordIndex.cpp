/*
 * Reads the data file forward, counts its records and stores a checkpoint of offset and values
 * every spacing_ records, so that a record is reached by a short read from the checkpoint at or
 * before it. BuildSome does this on stream_ under buildMutex_, on the caller's thread or from the
 * StartBuilding loop, and Publish copies the results under stateMutex_ for readers on other
 * threads. Locate reads on a second stream, lookup_, under a lock of its own, so a lookup does not
 * move the builder's position. When the file grows after building ended, the next BuildSome goes
 * on from the cursor.
 */
#include "playback/RecordIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "playback/FileType.h"

namespace {

// Records per step of the background builder: a few milliseconds, so the count the UI sees
// grows smoothly and Cancel is prompt.
constexpr long long kBuilderStep = 4096;

FILE* OpenForReading(const std::string& path, struct stat& info, int& error, FileType& type) {
    // A pipe or a device would block the builder, or never end: the reader's own open.
    FILE* f = OpenRegularFileForReading(path.c_str(), &error, &type);
    if (f == nullptr) return nullptr;
    if (fstat(fileno(f), &info) != 0) {
        error = errno;
        std::fclose(f);
        return nullptr;
    }
    return f;
}

}  // namespace

bool ReadForward(FILE* stream, RecordPosition& at, long long to) {
    if (stream == nullptr || to < at.record) return false;
    std::clearerr(stream);
    // fseeko succeeds past the end; a file cut short before `at` has lost that record.
    struct stat info;
    if (fstat(fileno(stream), &info) != 0 || info.st_size < at.offset) return false;
    if (fseeko(stream, static_cast<off_t>(at.offset), SEEK_SET) != 0) return false;
    while (at.record < to) {
        (void)ReadSimRecord(stream, at.values);
        const std::int64_t next = ftello(stream);
        // Each record must move the offset on; this also catches ftello failing with -1.
        if (next <= at.offset) return false;
        at.offset = next;
        ++at.record;
    }
    return true;
}

RecordIndex::RecordIndex(std::string path, long long spacing, RecordCounting counting)
    : path_(std::move(path)), spacing_(std::max(1LL, spacing)), counting_(counting) {
    // Slot 0 stands for record 0, so Checkpoint finds an entry for any k below spacing_, even
    // before anything is built.
    checkpoints_.push_back(Stored{0, SimFrame{}});
    if (!Open()) {
        ended_ = true;
        publishedComplete_ = true;
    }
}

RecordIndex::~RecordIndex() {
    // The builder thread must be joined before the streams it reads are closed.
    Cancel();
    if (stream_ != nullptr) std::fclose(stream_);
    if (lookup_ != nullptr) std::fclose(lookup_);
}

bool RecordIndex::Open() {
    struct stat info = {};
    stream_ = OpenForReading(path_, info, openError_, openType_);
    if (stream_ == nullptr) return false;
    struct stat lookupInfo = {};
    lookup_ = OpenForReading(path_, lookupInfo, openError_, openType_);
    // Both streams must read the same file, not one replaced in between.
    if (lookup_ == nullptr || lookupInfo.st_dev != info.st_dev ||
        lookupInfo.st_ino != info.st_ino) {
        // The second open worked but found another file, so there is no errno of its own to
        // report.
        if (lookup_ != nullptr) openError_ = ESTALE;
        if (lookup_ != nullptr) std::fclose(lookup_);
        std::fclose(stream_);
        stream_ = lookup_ = nullptr;
        return false;
    }
    fd_ = fileno(stream_);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    openError_ = 0;
    return true;
}

void RecordIndex::SetRecordCallback(RecordCallback callback) {
    std::lock_guard<std::mutex> lock(buildMutex_);
    callback_ = std::move(callback);
}

bool RecordIndex::ResumeIfGrown() {
    struct stat info;
    if (stopped_ || fstat(fd_, &info) != 0 || info.st_size <= endOffset_) return false;
    if (tailOpen_) {
        // The record cut short by the end may read differently now: read it again.
        std::lock_guard<std::mutex> lock(stateMutex_);
        // The tail record may have stored a checkpoint, which goes along with it. Count and
        // checkpoints change under one lock, so no reader sees a count whose checkpoint is
        // missing.
        if (cursor_.record % spacing_ == 0) checkpoints_.pop_back();
        cursor_ = beforeTail_;
        publishedCount_ = cursor_.record;
        tailOpen_ = false;
    }
    ended_ = false;
    return true;
}

bool RecordIndex::EndsAfterWhitespace(std::int64_t end) {
    // BuildSome asks only after a full record was converted, so end is at least 1. Reading the
    // byte at end - 1 leaves the stream at end again, and the loop there can read on.
    if (fseeko(stream_, static_cast<off_t>(end - 1), SEEK_SET) != 0) return false;
    const int c = std::fgetc(stream_);
    return c != EOF && std::isspace(c);
}

long long RecordIndex::BuildSome(long long maxRecords) {
    std::lock_guard<std::mutex> lock(buildMutex_);
    if (stream_ == nullptr || maxRecords <= 0) return 0;
    if (ended_ && !ResumeIfGrown()) return 0;
    // The stream may stand past the cursor after a read that was not counted.
    std::clearerr(stream_);
    if (fseeko(stream_, static_cast<off_t>(cursor_.offset), SEEK_SET) != 0) {
        ended_ = true;
        Publish(false);
        return 0;
    }

    long long added = 0;
    while (added < maxRecords) {
        // Reads into a copy: values that are not converted carry over from the record before, and
        // a read that does not count leaves the cursor as it was.
        SimFrame next = cursor_.values;
        const int converted = ReadSimRecord(stream_, next);
        const std::int64_t end = ftello(stream_);
        const bool ranOut = std::feof(stream_) || std::ferror(stream_);
        readOffset_ = std::max(readOffset_, end);
        const bool took = end > cursor_.offset;
        const bool counts = converted > 0 || (took && !ranOut);
        // A read that stopped at a character keeps its meaning whatever is appended; one that
        // ran into the end may have taken a number, or a record, that is still being written.
        const bool settled =
            !ranOut || (converted == kSimFrameValueCount && EndsAfterWhitespace(end));
        // If the file ends after 5 of the 21 values, the read counts but is not settled: kAsRead
        // adds the record with 16 values carried over, kCompleteOnly stops before it.
        if (counts && (settled || counting_ == RecordCounting::kAsRead)) {
            if (!settled) {
                // Kept so that ResumeIfGrown can step back and read this record again.
                beforeTail_ = cursor_;
                tailOpen_ = true;
            }
            cursor_.values = next;
            cursor_.offset = end;
            ++cursor_.record;
            ++added;
            if (cursor_.record % spacing_ == 0) Publish(true);
            if (callback_) callback_(cursor_.record, cursor_.values);
        }
        if (!counts || !settled) {
            ended_ = true;
            stopped_ = !took && !ranOut;
            endOffset_ = end;
            break;
        }
    }
    Publish(false);
    return added;
}

void RecordIndex::Publish(bool withCheckpoint) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (withCheckpoint) checkpoints_.push_back(Stored{cursor_.offset, cursor_.values});
    publishedCount_ = cursor_.record;
    publishedComplete_ = ended_;
    publishedStopped_ = stopped_;
    publishedEnd_ = endOffset_;
    publishedRead_ = readOffset_;
}

void RecordIndex::StartBuilding() {
    // Assigning to a joinable std::thread ends the program, so a finished builder is joined first.
    if (builder_.joinable()) {
        if (!IsComplete()) return;
        builder_.join();
    }
    cancel_.store(false);
    builder_ = std::thread([this] {
        while (!cancel_.load(std::memory_order_relaxed)) {
            // A step that adds records and reaches the end is followed by another, which takes up
            // what was appended meanwhile; the loop ends once a step adds nothing.
            if (BuildSome(kBuilderStep) == 0 && IsComplete()) break;
        }
    });
}

void RecordIndex::Cancel() {
    cancel_.store(true);
    Wait();
}

void RecordIndex::Wait() {
    if (builder_.joinable()) builder_.join();
}

long long RecordIndex::RecordCount() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return publishedCount_;
}

bool RecordIndex::IsComplete() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return publishedComplete_;
}

std::size_t RecordIndex::MemoryBytes() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return sizeof(*this) + checkpoints_.capacity() * sizeof(Stored);
}

FileChange RecordIndex::CheckFile() const {
    struct stat now;
    const bool there = ::stat(path_.c_str(), &now) == 0;
    // The index never had a file, so one appearing at the path counts as a replacement.
    if (stream_ == nullptr) return there ? FileChange::kReplaced : FileChange::kUnchanged;
    if (!there || now.st_dev != device_ || now.st_ino != inode_) return FileChange::kReplaced;
    struct stat open;
    if (fstat(fd_, &open) != 0) return FileChange::kReplaced;
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Shrinking is measured against the furthest byte read, also while building goes on; growth
    // only against the end where building finished.
    if (open.st_size < publishedRead_) return FileChange::kShrunk;
    if (publishedComplete_ && !publishedStopped_ && open.st_size > publishedEnd_)
        return FileChange::kGrew;
    return FileChange::kUnchanged;
}

std::optional<RecordPosition> RecordIndex::Checkpoint(long long k) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (k < 0 || k > publishedCount_) return std::nullopt;
    // With a spacing of 1024, record 3000 falls in slot 2, the checkpoint of record 2048, and Seek
    // reads the other 952 records.
    const long long slot = k / spacing_;
    const Stored& stored = checkpoints_[static_cast<std::size_t>(slot)];
    return RecordPosition{slot * spacing_, stored.offset, stored.values};
}

std::optional<RecordPosition> RecordIndex::Seek(long long k, FILE* stream) const {
    std::optional<RecordPosition> at = Checkpoint(k);
    if (!at || !ReadForward(stream, *at, k)) return std::nullopt;
    return at;
}

std::optional<RecordPosition> RecordIndex::Locate(long long k) const {
    // Lookups share the position of lookup_, so they take turns. Checkpoint releases stateMutex_
    // before the file is read, so a slow read does not hold up the builder's Publish.
    std::lock_guard<std::mutex> lock(lookupMutex_);
    return Seek(k, lookup_);
}
