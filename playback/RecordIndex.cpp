/*
 * Reads a file of records from front to back and keeps a checkpoint every spacing_ records, so any
 * counted record can be reached by reading fewer than spacing_ records on. BuildSome reads under
 * buildMutex_, called directly or by the builder thread, and Publish copies its progress into the
 * fields the queries read under stateMutex_. Lookups use a second stream under lookupMutex_ and
 * leave the builder's position alone. stateMutex_ is the innermost lock: it may be taken while
 * holding either of the others, not the other way round. A build that ended can go on when the
 * file grows.
 */
#include "playback/RecordIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "playback/FileType.h"

namespace {

// Records per step of the background builder: a few milliseconds, so the count the UI sees
// grows smoothly and Cancel is prompt.
constexpr long long kBuilderStep = 4096;

// On success the caller owns the stream and info describes the opened file itself, not whatever
// the path names later. On null, error holds the reason.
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

// Moves at on to record to and leaves the stream positioned right after it. On failure at may
// already have advanced while its values have not, so the caller must discard it.
bool ReadForward(FILE* stream, RecordPosition& at, long long to) {
    if (stream == nullptr || to < at.record) return false;
    // An end-of-file mark from an earlier read would otherwise stick, even after the file has
    // grown.
    std::clearerr(stream);
    // A file cut short before `at` has lost that record.
    struct stat info;
    if (fstat(fileno(stream), &info) != 0 || info.st_size < at.offset) return false;
    if (at.record < to) {
        // Enough for the records asked, as they run, up to a seek's worth.
        const std::size_t window = static_cast<std::size_t>(
            std::clamp<long long>((to - at.record) * 256, 4096, 256 * 1024));
        // The window is 256 bytes a record within limits: 10 records give 2560, raised to 4096;
        // 100 give 25600; 2000 give 512000, cut to 262144.
        ScanInput input(fileno(stream), window);
        RecordScanner scanner(input);
        scanner.SeekTo(at.offset);
        while (at.record < to) {
            const ScannedRead read = scanner.Next();
            // A read that does not move forward would repeat forever; the record asked for is not
            // there.
            if (read.next <= at.offset) return false;
            scanner.Accept();
            at.offset = read.next;
            ++at.record;
        }
        // Values are converted once, for the record asked, not for those passed on the way.
        scanner.ConvertInto(at.values, at.time);
    }
    // The scanner works on the descriptor, so the stream has to be told where reading goes on.
    return fseeko(stream, static_cast<off_t>(at.offset), SEEK_SET) == 0;
}

std::string DescribeProblem(const DataProblem& problem) {
    std::string s =
        "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column);
    if (!problem.text.empty()) s += " (\"" + problem.text + "\")";
    return s + ": " + problem.what;
}

RecordIndex::RecordIndex(std::string path, long long spacing, RecordCounting counting)
    : path_(std::move(path)), spacing_(std::max(1LL, spacing)), counting_(counting) {
    // Record 0, before any data, is the first checkpoint. With it, k / spacing_ names an existing
    // slot for every k up to the published count.
    checkpoints_.push_back(Stored{0, SimFrame{}, 0.0});
    if (!Open()) {
        // A file that did not open counts as a finished, empty index, so nothing waits for a build
        // that cannot happen.
        ended_ = true;
        publishedComplete_ = true;
    }
}

RecordIndex::~RecordIndex() {
    // The builder thread reads through stream_, so it must be joined before the streams close.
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
        // ESTALE is set only when the second open worked but found another file; if that open
        // failed, openError_ already has its reason.
        if (lookup_ != nullptr) openError_ = ESTALE;
        if (lookup_ != nullptr) std::fclose(lookup_);
        std::fclose(stream_);
        stream_ = lookup_ = nullptr;
        return false;
    }
    fd_ = fileno(stream_);
    input_ = std::make_unique<ScanInput>(fd_);
    scanner_ = std::make_unique<RecordScanner>(*input_);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    openError_ = 0;
    return true;
}

void RecordIndex::SetRecordCallback(RecordCallback callback) {
    // An empty callback wrapped in the lambda would look set and throw when called, so it is
    // passed on as an empty one.
    if (!callback) return SetRecordCallback(TimedRecordCallback());
    SetRecordCallback(TimedRecordCallback(
        [callback = std::move(callback)](long long record, const SimFrame& values, double) {
            callback(record, values);
        }));
}

void RecordIndex::SetRecordCallback(TimedRecordCallback callback) {
    // Waits for a running BuildSome to return, so the callback does not change in the middle of a
    // step.
    std::lock_guard<std::mutex> lock(buildMutex_);
    callback_ = std::move(callback);
}

bool RecordIndex::ResumeIfGrown() {
    struct stat info;
    // Called with buildMutex_ held. After a character that no read gets past, more data at the end
    // changes nothing, so stopped_ rules out going on.
    if (stopped_ || fstat(fd_, &info) != 0 || info.st_size <= endOffset_) return false;
    if (tailOpen_) {
        // The record cut short by the end may read differently now: read it again.
        std::lock_guard<std::mutex> lock(stateMutex_);
        // If the tail record was itself a checkpoint, that goes too. With a spacing of 100 and
        // record 300 as the tail, slot 3 is removed here and stored again when 300 is read again.
        if (cursor_.record % spacing_ == 0) checkpoints_.pop_back();
        if (foundTime_ == cursor_.record) foundTime_.reset();
        cursor_ = beforeTail_;
        cursorLine_ = beforeTailLine_;
        // The published count drops by one here until the tail is read again, so callers can see
        // it fall.
        publishedCount_ = cursor_.record;
        problemCount_ -= tailProblems_;
        // Fewer problems may have been kept than counted once the list was full, hence the two
        // separate tail counters.
        problems_.resize(problems_.size() - tailKept_);
        tailOpen_ = false;
    }
    tailProblems_ = 0;
    tailKept_ = 0;
    ended_ = false;
    return true;
}

long long RecordIndex::BuildSome(long long maxRecords) {
    std::lock_guard<std::mutex> lock(buildMutex_);
    if (stream_ == nullptr || maxRecords <= 0) return 0;
    if (ended_ && !ResumeIfGrown()) return 0;
    // The scanner may stand past the cursor after a read that was not counted.
    RecordScanner& scanner = *scanner_;
    scanner.SeekTo(cursor_.offset, cursorLine_.line, cursorLine_.start);

    long long added = 0;
    while (added < maxRecords) {
        const ScannedRead read = scanner.Next();
        const int converted = read.converted;
        const std::int64_t end = read.next;
        const bool ranOut = read.ranOut;
        readOffset_ = std::max(readOffset_, end);
        const bool took = end > cursor_.offset;
        // A read that converts nothing still makes a record if it got past some text before the
        // end of the file; all its values are then carried over.
        const bool counts = converted > 0 || (took && !ranOut);
        // A read that stopped at a character keeps its meaning whatever is appended; one that
        // ran into the end may have taken a number, or a record, that is still being written.
        const bool settled =
            !ranOut || (converted == kSimFrameValueCount && end > read.lastValueEnd);
        // If the file ends right after the digits 12, the number may yet become 123, so the record
        // is not settled. With a newline behind it, end lies past lastValueEnd and a full record
        // is settled. Unsettled records are counted only with kAsRead.
        if (counts && (settled || counting_ == RecordCounting::kAsRead)) {
            if (!settled) {
                // cursor_ may hold values from an older record, since they are converted only on
                // demand. They are brought up to date before Accept takes the new record, so that
                // beforeTail_ is a complete state to return to.
                scanner.ConvertInto(cursor_.values, cursor_.time);
                beforeTail_ = cursor_;
                beforeTailLine_ = cursorLine_;
                tailOpen_ = true;
            }
            scanner.Accept();
            cursor_.offset = end;
            ++cursor_.record;
            ++added;
            const bool checkpoint = cursor_.record % spacing_ == 0;
            // Conversion is skipped for records that are neither stored nor reported.
            if (checkpoint || callback_) scanner.ConvertInto(cursor_.values, cursor_.time);
            if (findTime_ && !foundTime_) {
                scanner.ConvertTimeInto(cursor_.values, cursor_.time);
                // The first record at or past the time wins; a nan time never matches.
                if (cursor_.time >= *findTime_) {
                    std::lock_guard<std::mutex> state(stateMutex_);
                    foundTime_ = cursor_.record;
                }
            }
            // Must run before cursorLine_ is updated, because it compares this record's line with
            // the one where the previous record ended.
            NoteProblems(read, true);
            cursorLine_.line = scanner.Line();
            cursorLine_.start = scanner.LineStart();
            // A record that follows a short one is no problem of its own where it starts.
            cursorLine_.lastValueLine = read.end == ReadEnd::kComplete ? read.lastLine : 0;
            if (checkpoint) Publish(true);
            if (callback_) callback_(cursor_.record, cursor_.values, cursor_.time);
        } else if (counting_ == RecordCounting::kAsRead || !ranOut) {
            // Without kAsRead, an incomplete end is not reported, as it may still be being
            // written.
            NoteProblems(read, false);
        }
        if (!counts || !settled) {
            ended_ = true;
            // No progress although the data had not run out: reading is stuck for good, and
            // ResumeIfGrown will refuse to go on.
            stopped_ = !took && !ranOut;
            endOffset_ = end;
            break;
        }
    }
    // Brings cursor_ up to date with the last counted record, whose values may not have been
    // converted in the loop.
    scanner.ConvertInto(cursor_.values, cursor_.time);
    Publish(false);
    return added;
}

namespace {
// Control characters as \xNN, so that a message stays one line and the terminal's own.
std::string Printable(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // A tab becomes \x09 and an escape \x1b. Bytes from 0x80 up pass unchanged, so UTF-8 text
        // stays readable.
        if (b < 0x20 || b == 0x7f) {
            s += "\\x";
            s += kHex[b >> 4];
            s += kHex[b & 15];
        } else {
            s += c;
        }
    }
    return s;
}
}  // namespace

void RecordIndex::AddProblem(long long line, long long column, std::int64_t at, std::string what) {
    DataProblem problem{line, column, cursor_.record, Printable(scanner_->TextAt(at)),
                        Printable(what)};
    std::lock_guard<std::mutex> lock(stateMutex_);
    ++problemCount_;
    if (tailOpen_) ++tailProblems_;
    // Past the limit problems are still counted, but their text is no longer kept.
    if (problems_.size() >= kMaxProblems) return;
    problems_.push_back(std::move(problem));
    if (tailOpen_) ++tailKept_;
}

// With counted set, cursor_.record is already the record just read; otherwise it is the last one
// before the end, which is why those messages say "after".
void RecordIndex::NoteProblems(const ScannedRead& read, bool counted) {
    // A whole record on a line of its own: the way nearly every one reads.
    if (counted && read.end == ReadEnd::kComplete && read.firstLine == read.lastLine &&
        read.firstLine != cursorLine_.lastValueLine)
        return;
    const std::string record = "record " + std::to_string(cursor_.record);
    // A read that converted 18 of the 21 values carries 3 over from the record before.
    const int carried = kSimFrameValueCount - read.converted;
    const std::string takes =
        record + (read.converted == 0 ? " takes no value and carries all 21 over"
                                      : " takes " + std::to_string(read.converted) +
                                            (read.converted == 1 ? " value" : " values") +
                                            " and carries " + std::to_string(carried) + " over");
    // What the conversion that failed took, quoted.
    const auto token = [&] {
        // Cuts the text to the bytes between where the conversion stopped and where the next read
        // starts.
        return "\"" +
               scanner_->TextAt(read.stopOffset)
                   .substr(0, static_cast<std::size_t>(read.next - read.stopOffset)) +
               "\"";
    };
    if (!counted) {
        // The read that ends the data: at a character no read gets past, or a sign at the end.
        if (read.end == ReadEnd::kStuck && read.stopOffset != endedAt_) {
            AddProblem(read.stopLine, read.stopColumn, read.stopOffset,
                       "reading ends here, after " + record);
            endedAt_ = read.stopOffset;
        } else if (read.end == ReadEnd::kRanOut && read.next > read.start && read.stopLine > 0) {
            AddProblem(read.stopLine, read.stopColumn, read.stopOffset,
                       "the file ends in " + token() + ", which converts nothing, after " + record);
        }
        return;
    }
    switch (read.end) {
        case ReadEnd::kComplete:
            if (read.firstLine != read.lastLine) {
                AddProblem(read.firstLine, read.firstColumn, read.firstOffset,
                           record + " takes its 21 values from lines " +
                               std::to_string(read.firstLine) + " to " +
                               std::to_string(read.lastLine));
            } else if (read.firstLine == cursorLine_.lastValueLine) {
                AddProblem(read.firstLine, read.firstColumn, read.firstOffset,
                           record + " starts inside the line of record " +
                               std::to_string(cursor_.record - 1));
            }
            return;
        case ReadEnd::kStuck:
            AddProblem(read.stopLine, read.stopColumn, read.stopOffset,
                       takes + "; reading ends here");
            // The next read stops at this same offset without being counted; remembering it keeps
            // the spot from being reported twice.
            endedAt_ = read.stopOffset;
            return;
        case ReadEnd::kConvertedNothing:
            AddProblem(read.stopLine, read.stopColumn, read.stopOffset,
                       takes + "; " + token() + " converts nothing");
            return;
        case ReadEnd::kRanOut:
            // A stop line above 0 means a token failed at the end of the file; otherwise the data
            // just ran out inside the record.
            if (read.stopLine > 0)
                AddProblem(read.stopLine, read.stopColumn, read.stopOffset,
                           takes + "; the file ends in " + token() + ", which converts nothing");
            else
                AddProblem(read.firstLine, read.firstColumn, read.firstOffset,
                           takes + "; the file ends inside it");
            return;
    }
}

void RecordIndex::Publish(bool withCheckpoint) {
    // The checkpoint and the count change under one lock, so a reader that sees the new count also
    // finds its checkpoint.
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (withCheckpoint)
        checkpoints_.push_back(Stored{cursor_.offset, cursor_.values, cursor_.time});
    publishedCount_ = cursor_.record;
    publishedComplete_ = ended_;
    publishedStopped_ = stopped_;
    publishedEnd_ = endOffset_;
    publishedRead_ = readOffset_;
}

void RecordIndex::StartBuilding() {
    if (builder_.joinable()) {
        // A builder still at work is left alone. A finished one is joined first, because assigning
        // to a joinable std::thread ends the program.
        if (!IsComplete()) return;
        builder_.join();
    }
    cancel_.store(false);
    builder_ = std::thread([this] {
        while (!cancel_.load(std::memory_order_relaxed)) {
            // After the step that reaches the end, one more runs and looks for growth; only when
            // that adds nothing does the thread finish.
            if (BuildSome(kBuilderStep) == 0 && IsComplete()) break;
        }
    });
}

void RecordIndex::Cancel() {
    // The flag is looked at between steps, so this may wait for up to kBuilderStep records.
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
    // The file was never opened, so anything found at the path now is new.
    if (stream_ == nullptr) return there ? FileChange::kReplaced : FileChange::kUnchanged;
    if (!there || now.st_dev != device_ || now.st_ino != inode_) return FileChange::kReplaced;
    struct stat open;
    if (fstat(fd_, &open) != 0) return FileChange::kReplaced;
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (open.st_size < publishedRead_) return FileChange::kShrunk;
    // Growth is reported only once the build has ended; until then the builder reaches the added
    // data by itself.
    if (publishedComplete_ && !publishedStopped_ && open.st_size > publishedEnd_)
        return FileChange::kGrew;
    return FileChange::kUnchanged;
}

std::optional<RecordPosition> RecordIndex::Checkpoint(long long k) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (k < 0 || k > publishedCount_) return std::nullopt;
    // With a spacing of 100, k 250 gives slot 2, which is record 200; the caller reads the other
    // 50.
    const long long slot = k / spacing_;
    const Stored& stored = checkpoints_[static_cast<std::size_t>(slot)];
    return RecordPosition{slot * spacing_, stored.offset, stored.values, stored.time};
}

std::optional<RecordPosition> RecordIndex::Seek(long long k, FILE* stream) const {
    // The stream is moved, so the caller must hold whatever lock guards it.
    std::optional<RecordPosition> at = Checkpoint(k);
    if (!at || !ReadForward(stream, *at, k)) return std::nullopt;
    return at;
}

std::optional<RecordPosition> RecordIndex::Locate(long long k) const {
    std::lock_guard<std::mutex> lock(lookupMutex_);
    return Seek(k, lookup_);
}

std::optional<double> RecordIndex::TimeOf(long long k) const {
    std::lock_guard<std::mutex> lock(lookupMutex_);
    if (k < 0 || k > RecordCount()) return std::nullopt;
    // Reading on from the last record asked is shorter than from its checkpoint.
    std::optional<RecordPosition> at;
    // Only settled records: the last one may still be read again as the file grows.
    if (lastLocated_ && lastLocated_->record <= k && k - lastLocated_->record < spacing_ &&
        lastLocated_->record < RecordCount()) {
        at = lastLocated_;
        // A failed read leaves the position half advanced; it is dropped and the checkpoint tried
        // instead.
        if (!ReadForward(lookup_, *at, k)) at.reset();
    }
    if (!at) at = Seek(k, lookup_);
    // Also forgets the old position when the lookup failed.
    lastLocated_ = at;
    if (!at) return std::nullopt;
    return at->time;
}

void RecordIndex::FindTime(double t) {
    // Waits for a running build step. Records already read are not looked at again, so only those
    // read from now on can match.
    std::lock_guard<std::mutex> lock(buildMutex_);
    findTime_ = t;
    std::lock_guard<std::mutex> state(stateMutex_);
    foundTime_.reset();
}

std::optional<long long> RecordIndex::FoundTime() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return foundTime_;
}

std::vector<DataProblem> RecordIndex::Problems() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return problems_;
}

long long RecordIndex::ProblemCount() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return problemCount_;
}

std::string DataProblemsLine(const std::string& path, const RecordIndex& index) {
    const std::vector<DataProblem> problems = index.Problems();
    if (problems.empty()) return {};
    // Taken under a second lock, so while a build runs the count may already include problems
    // newer than the list.
    const long long count = index.ProblemCount();
    std::string line = path + ", " + DescribeProblem(problems.front());
    if (count > 1) line += " (" + std::to_string(count) + " problems in all)";
    return line;
}
