/*
 * Moves through the records of g_pSimFile singly or by jumps, leaving the shown record in
 * g_simFrame and its time in time_. The record index gives the count that bounds reads and seeks,
 * and the positions that long jumps start from. A peek parses the next record, then puts the
 * stream back, and the following read takes over that result if nothing it rested on has changed.
 * Stream position, g_simFrame, time_ and current_ therefore have to move together.
 */
#include "playback/SimFileCursor.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

SimFileCursor::SimFileCursor(bool follow, long long spacing,
                             RecordIndex::TimedRecordCallback onIndexed)
    : follow_(follow),
      spacing_(spacing),
      onIndexed_(std::move(onIndexed)),
      time_(g_simFrame.value[0]) {
    // No record is shown yet: reading starts at the first, wherever the stream stood.
    if (g_pSimFile != nullptr) {
        std::clearerr(g_pSimFile);
        fseeko(g_pSimFile, 0, SEEK_SET);
    }
    MakeIndex();
}

void SimFileCursor::MakeIndex() {
    peeked_.reset();
    index_.reset();  // its builder stops before another one reads the file
    index_ = std::make_unique<RecordIndex>(
        SimFilePath(), spacing_, follow_ ? RecordCounting::kCompleteOnly : RecordCounting::kAsRead);
    if (onIndexed_) index_->SetRecordCallback(onIndexed_);
}

void SimFileCursor::Reopened() {
    current_ = 0;
    peeked_.reset();
    const FileChange change = index_->CheckFile();
    // Any other outcome keeps the index, so a plain restart does not read the whole file again.
    if (index_->OpenError() != 0 || change == FileChange::kShrunk ||
        change == FileChange::kReplaced)
        MakeIndex();
}

void SimFileCursor::StartOver() {
    CloseSimFile();
    OpenSimFile();
    current_ = 0;
    MakeIndex();
}

long long SimFileCursor::Count() const {
    // The 0 without a stream makes ReadNext and PeekNextTime return before they touch the null
    // pointer.
    return g_pSimFile != nullptr ? index_->RecordCount() : 0;
}

bool SimFileCursor::CountFinal() const {
    return !follow_ && (g_pSimFile == nullptr || index_->IsComplete());
}

// Values a read does not convert carry over from the record before, so a peek holds only over the
// same g_simFrame and time_. The bytes are compared because a NaN is unequal to itself.
bool SimFileCursor::PeekStillHolds() const {
    return peeked_ && g_pSimFile != nullptr && peeked_->stream == g_pSimFile &&
           peeked_->after == current_ &&
           std::memcmp(&peeked_->from, &g_simFrame, sizeof g_simFrame) == 0 &&
           peeked_->fromTime == time_ && ftello(g_pSimFile) == peeked_->start;
}

bool SimFileCursor::ReadNext() {
    if (current_ >= Count()) return false;
    // A file being written may have been read to its end before it grew.
    std::clearerr(g_pSimFile);
    if (PeekStillHolds() && fseeko(g_pSimFile, peeked_->end, SEEK_SET) == 0) {
        g_simFrame = peeked_->values;
        time_ = peeked_->time;
    } else {
        (void)ReadSimRecordTimed(g_pSimFile, g_simFrame, time_);
    }
    peeked_.reset();
    ++current_;
    return true;
}

std::optional<double> SimFileCursor::PeekNextTime() {
    if (current_ >= Count()) return std::nullopt;
    if (PeekStillHolds()) return peeked_->time;
    peeked_.reset();
    const off_t at = ftello(g_pSimFile);
    if (at < 0) return std::nullopt;
    SimFrame next = g_simFrame;
    double nextTime = time_;
    std::clearerr(g_pSimFile);
    (void)ReadSimRecordTimed(g_pSimFile, next, nextTime);
    // Taken before clearerr wipes the flags. The format's closing blank reads on to the next
    // character, so the file's last record meets the end too and is parsed again by ReadNext.
    const bool metTheEnd = std::feof(g_pSimFile) || std::ferror(g_pSimFile);
    const off_t end = ftello(g_pSimFile);
    std::clearerr(g_pSimFile);
    if (fseeko(g_pSimFile, at, SEEK_SET) != 0) return std::nullopt;
    if (!metTheEnd && end >= 0)
        peeked_ = Peeked{g_pSimFile, current_, at, end, g_simFrame, time_, next, nextTime};
    return nextTime;
}

bool SimFileCursor::SeekTo(long long k) {
    if (g_pSimFile == nullptr || k < 1 || k > Count()) return false;
    if (k == current_) return true;
    // Reading on is shorter than reading from the checkpoint before k.
    if (k > current_ && current_ >= k / spacing_ * spacing_) {
        // With spacing 1000 and record 2500 shown, 2900 is reached by reading on, since 2000 lies
        // behind; 3100 goes through the index, since 3000 lies ahead.
        while (current_ < k)
            if (!ReadNext()) return false;
        return true;
    }
    peeked_.reset();
    const std::optional<RecordPosition> at = index_->Seek(k, g_pSimFile);
    if (!at) return false;
    g_simFrame = at->values;
    time_ = ExactTime(*at);
    current_ = k;
    return true;
}

std::optional<std::pair<long long, double>> SimFileCursor::JumpTargetAfter(long long k) const {
    // The first multiple of the spacing strictly after k: with 1000, both 2000 and 2999 give 3000.
    const long long next = (k / spacing_ + 1) * spacing_;
    const std::optional<RecordPosition> at = index_->Checkpoint(next);
    if (!at || at->record != next) return std::nullopt;
    return std::make_pair(next, ExactTime(*at));
}
