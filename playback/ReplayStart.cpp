#include "playback/ReplayStart.h"

#include <charconv>

#include "playback/SimFileCursor.h"

namespace {
constexpr long long kIndexStep = RecordIndex::kDefaultSpacing;

std::string Number(double t) {
    char number[32];
    return std::string(number, std::to_chars(number, number + sizeof number, t).ptr);
}
}  // namespace

StartSearch::StartSearch(const ReplayStart& start, RecordIndex& index)
    : record_(start.startRecord), time_(start.startTime) {
    if (record_) time_.reset();
    if (time_) index.FindTime(*time_);
}

bool StartSearch::TryNow(SimFileCursor& cursor, ReplayController& controller, std::string* told) {
    told->clear();
    if (Empty()) return true;
    const RecordIndex& index = cursor.Index();
    // Whether the file is read to its end is asked first: the count may grow in between.
    const bool complete = index.IsComplete();
    if (record_) {
        const long long k = *record_;
        if (index.RecordCount() < k && !complete) return false;
        if (!controller.SeekTo(k))
            *told = "There is no record " + std::to_string(k);
        else if (cursor.Current() < k)
            *told = "There is no record " + std::to_string(k) + ": the last one, " +
                    std::to_string(cursor.Current()) + ", is shown";
        return true;
    }
    if (const std::optional<long long> found = index.FoundTime()) {
        controller.SeekTo(*found);
        return true;
    }
    if (!complete) return false;
    const bool shown = controller.SeekTo(index.RecordCount());
    *told = "No record has a time of " + Number(*time_) + " s or later" +
            (shown ? ": the last one is shown" : "");
    return true;
}

std::string StartSearch::Progress(const RecordIndex& index) const {
    const std::string read = std::to_string(index.RecordCount()) + " records read so far";
    if (record_) return "Going to record " + std::to_string(*record_) + ": " + read;
    if (time_) return "Looking for the first record at " + Number(*time_) + " s or later: " + read;
    return {};
}

std::string GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                      ReplayController& controller) {
    StartSearch search(start, cursor.Index());
    std::string told;
    while (!search.TryNow(cursor, controller, &told)) {
        if (cursor.Index().BuildSome(kIndexStep) == 0 && !cursor.Index().IsComplete()) break;
    }
    return told;
}
