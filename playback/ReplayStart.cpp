/*
 * Brings the cursor to the start record or time and leaves it as a pending seek, so the next frame
 * draws it without reading on. A start record takes precedence over a start time, and the index
 * grows only as the search calls for it.
 */
#include "playback/ReplayStart.h"

#include <charconv>

#include "playback/SimFileCursor.h"

namespace {
constexpr long long kIndexStep = RecordIndex::kDefaultSpacing;
}  // namespace

std::string GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                      ReplayController& controller) {
    RecordIndex& index = cursor.Index();
    if (start.startRecord) {
        const long long k = *start.startRecord;
        // Asks for just the records still lacking; a result of 0 ends the loop when k is never
        // reached.
        while (index.RecordCount() < k && index.BuildSome(k - index.RecordCount()) > 0) {
        }
        if (!controller.SeekTo(k)) return "There is no record " + std::to_string(k);
        // SeekTo clamps, so a k past the end lands on the last record, below k.
        if (cursor.Current() < k)
            return "There is no record " + std::to_string(k) + ": the last one, " +
                   std::to_string(cursor.Current()) + ", is shown";
    } else if (start.startTime) {
        // Value 0 need not grow, so the records are read in order up to the first due.
        const double t = *start.startTime;
        bool found = false;
        while (!found) {
            // Indexes further only when the cursor has used up the records counted so far.
            if (cursor.Current() >= cursor.Count() && index.BuildSome(kIndexStep) == 0) break;
            while (!found && cursor.ReadNext()) found = cursor.Values().value[0] >= t;
        }
        // The cursor is already there; this call only marks the record as pending.
        if (cursor.Current() > 0) controller.SeekTo(cursor.Current());
        if (!found) {
            char number[32];
            const std::string time(number, std::to_chars(number, number + sizeof number, t).ptr);
            return "No record has a time of " + time + " s or later" +
                   (cursor.Current() > 0 ? ": the last one is shown" : "");
        }
    }
    return {};
}
