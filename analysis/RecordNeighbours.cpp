/*
 * Produces the signal row of a record, which needs the records just before and after it. Row keeps
 * a file stream and the last three records read, so rows asked for in ascending order simply read
 * on; going back or far ahead restarts from a checkpoint of the index.
 */
#include "analysis/RecordNeighbours.h"

#include <algorithm>
#include <limits>

#include "playback/FileType.h"

namespace {
// Further than this ahead, a jump through the index is quicker than reading on.
constexpr long long kMaxReadOn = 2048;
}  // namespace

// Success is judged by whether the stream moved, not by ReadSimRecord's result. A stream that does
// not stand at at.offset is refused.
bool ReadNextRecord(FILE* stream, RecordPosition& at) {
    const off_t before = ftello(stream);
    if (before < 0 || before != at.offset) return false;
    (void)ReadSimRecord(stream, at.values);
    const off_t after = ftello(stream);
    if (after <= before) return false;
    at.offset = after;
    ++at.record;
    return true;
}

RecordNeighbours::RecordNeighbours(std::string path) : path_(std::move(path)) {}

RecordNeighbours::~RecordNeighbours() {
    if (stream_ != nullptr) std::fclose(stream_);
}

bool RecordNeighbours::Step() {
    if (!ReadNextRecord(stream_, at_)) return false;
    // Consecutive numbers fall in different slots: after record 7, slots 2, 0 and 1 hold records
    // 5, 6 and 7.
    held_[at_.record % 3] = at_.values;
    oldest_ = std::max(oldest_, at_.record - 2);
    return true;
}

bool RecordNeighbours::Row(long long k, const RecordIndex& index, const ContactTolerance& tolerance,
                           SignalRow& row) {
    const long long count = index.RecordCount();
    if (k < 1 || k > count) return false;
    if (stream_ == nullptr) {
        int error = 0;
        FileType type = FileType::kMissing;
        stream_ = OpenRegularFileForReading(path_.c_str(), &error, &type);
        if (stream_ == nullptr) return false;
        at_ = RecordPosition{};
        oldest_ = 1;
    }
    const long long last = std::min(k + 1, count);
    const long long first = std::max(1LL, k - 1);
    if (first < oldest_ || last - at_.record > kMaxReadOn) {
        // Row 10 needs records 9 to 11, so the checkpoint is asked for 8 and reading on delivers
        // 9.
        std::optional<RecordPosition> from = index.Checkpoint(std::max(0LL, first - 1));
        if (!from) return false;
        at_ = *from;
        if (!ReadForward(stream_, at_, at_.record)) return false;  // stands where it goes on
        oldest_ = at_.record + 1;
        if (at_.record > 0) {
            held_[at_.record % 3] = at_.values;
            oldest_ = at_.record;
        }
    }
    while (at_.record < last)
        if (!Step()) {
            // The file changed under the read: the next row starts again from the index.
            oldest_ = std::numeric_limits<long long>::max();
            return false;
        }
    // The first record has none before it and the last none after, which Derive is told by null.
    const SimFrame* before = k > 1 ? &Held(k - 1) : nullptr;
    const SimFrame* after = k < count ? &Held(k + 1) : nullptr;
    FillRow(Held(k), Derive(before, Held(k), after, tolerance), row);
    return true;
}
