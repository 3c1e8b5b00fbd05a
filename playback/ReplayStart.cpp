#include "playback/ReplayStart.h"

#include <charconv>

#include "playback/RecordValues.h"
#include "playback/SimFileCursor.h"

namespace {
constexpr long long kIndexStep = RecordIndex::kDefaultSpacing;
}  // namespace

std::string TimeText(double t) {
    return FormatTime(t);
}

namespace {
std::string LastRecord(const SimFileCursor& cursor) {
    if (cursor.Current() == 0) return "the data file holds no records";
    return "the last record, " + std::to_string(cursor.Current()) + ", is at " +
           TimeText(cursor.Time()) + " s";
}
}  // namespace

StartOutcome GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                       ReplayController& controller) {
    RecordIndex& index = cursor.Index();
    const bool following = start.settings.follow;
    StartOutcome out;
    if (start.startRecord) {
        const long long k = *start.startRecord;
        while (index.RecordCount() < k && index.BuildSome(k - index.RecordCount()) > 0) {
        }
        const bool there = controller.SeekTo(k) && cursor.Current() == k;
        if (!there) {
            if (!following) {
                out.refused = true;
                out.message = "there is no record " + std::to_string(k) + ": " + LastRecord(cursor);
                return out;
            }
            out.message =
                "There is no record " + std::to_string(k) +
                (cursor.Current() > 0
                     ? ": the last one, " + std::to_string(cursor.Current()) + ", is shown"
                     : std::string());
            return out;
        }
    } else if (start.startTime) {
        // Value 0 need not grow, so the records are read in order up to the first due.
        const double t = *start.startTime;
        bool found = false;
        while (!found) {
            if (cursor.Current() >= cursor.Count() && index.BuildSome(kIndexStep) == 0) break;
            while (!found && cursor.ReadNext()) found = cursor.Time() >= t;
        }
        if (cursor.Current() > 0) controller.SeekTo(cursor.Current());
        if (!found) {
            if (!following) {
                out.refused = true;
                out.message =
                    "no record has a time of " + TimeText(t) + " s or later: " + LastRecord(cursor);
                return out;
            }
            out.message = "No record has a time of " + TimeText(t) + " s or later" +
                          (cursor.Current() > 0 ? ": the last one is shown" : "");
            return out;
        }
    }
    if (start.settings.until) {
        // The first record, when no start is asked for.
        if (index.RecordCount() == 0) index.BuildSome(1);
        if (cursor.Current() == 0 && cursor.Count() > 0) {
            cursor.ReadNext();
            controller.SeekTo(1);
        }
        if (cursor.Current() > 0 && *start.settings.until <= cursor.Time()) {
            out.refused = true;
            out.message = "--until " + TimeText(*start.settings.until) +
                          " is at or before the start: record " + std::to_string(cursor.Current()) +
                          " at " + TimeText(cursor.Time()) + " s";
        }
    }
    return out;
}
