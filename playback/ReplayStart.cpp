/*
 * Takes a replay to the record or time it is asked to start at and says what came of it in a
 * StartOutcome. GoToStart does this in one call, indexing as it goes; StartSearch is asked again
 * and again through TryNow and itself waits for an index that is built elsewhere. In both, a start
 * record takes precedence over a start time, and a start past the end is refused unless the file
 * is followed. Once a start is reached, CheckUntil compares the stop time with the record the
 * cursor then stands on, so it has to run last.
 */
#include "playback/ReplayStart.h"

#include <cctype>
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
// Describes the record the cursor stands on, so the caller must have moved the cursor to the last
// record first.
std::string LastRecord(const SimFileCursor& cursor) {
    if (cursor.Current() == 0) return "the data file holds no records";
    return "the last record, " + std::to_string(cursor.Current()) + ", is at " +
           TimeText(cursor.Time()) + " s";
}

// A stop time at or before the start's is refused; with no start asked, record 1 is the start.
void CheckUntil(const std::optional<double>& until, SimFileCursor& cursor,
                ReplayController& controller, StartOutcome* out) {
    if (!until) return;
    RecordIndex& index = cursor.Index();
    // With no start asked nothing may be indexed yet, and record 1 is needed for its time to be
    // compared.
    if (index.RecordCount() == 0) index.BuildSome(1);
    if (cursor.Current() == 0 && cursor.Count() > 0) {
        cursor.ReadNext();
        controller.SeekTo(1);
    }
    if (cursor.Current() > 0 && *until <= cursor.Time()) {
        out->refused = true;
        out->message = "--until " + TimeText(*until) + " is at or before the start: record " +
                       std::to_string(cursor.Current()) + " at " + TimeText(cursor.Time()) + " s";
    }
}

// Past the end: refused, naming the last record, unless the file is followed (more may come).
void PastTheEnd(const std::string& asked, const std::string& shown, bool following,
                const SimFileCursor& cursor, StartOutcome* out) {
    if (!following) {
        out->refused = true;
        out->message = asked + ": " + LastRecord(cursor);
        return;
    }
    // With the cursor on no record there is nothing shown, so the second half is left off.
    out->message = asked + (cursor.Current() > 0 ? shown : std::string());
    // The text begins in lower case to suit a refusal; here it stands as a sentence, so "there is
    // no record 12" becomes "There is no record 12". It must not be empty.
    out->message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out->message[0])));
}
}  // namespace

StartOutcome GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                       ReplayController& controller) {
    RecordIndex& index = cursor.Index();
    const bool following = start.settings.follow;
    StartOutcome out;
    if (start.startRecord) {
        const long long k = *start.startRecord;
        // Indexes just as many records as are still lacking; a build that adds none means the file
        // ends before k, and the seek below then fails.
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
            // The index grows by one batch only when the cursor has used up the records already
            // counted, so no more than a batch is indexed beyond the record found. With times 0,
            // 2, 1, 3 and a start of 1.5, reading stops at record 2. A NaN time compares false and
            // is passed over.
            if (cursor.Current() >= cursor.Count() && index.BuildSome(kIndexStep) == 0) break;
            while (!found && cursor.ReadNext()) found = cursor.Time() >= t;
        }
        // The loop moved the cursor directly, so the controller is now sent to the same record.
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
            // Returns before CheckUntil: the record shown is only a stand-by, not the start to
            // measure the stop time against.
            return out;
        }
    }
    CheckUntil(start.settings.until, cursor, controller, &out);
    return out;
}

StartSearch::StartSearch(const ReplayStart& start, RecordIndex& index)
    : record_(start.startRecord),
      time_(start.startTime),
      until_(start.settings.until),
      following_(start.settings.follow) {
    // The time is dropped before the index is asked to look for it, so a start record leaves no
    // search running.
    if (record_) time_.reset();
    if (time_) index.FindTime(*time_);
}

// Returns false while the index has neither reached the start nor read the whole file, and is then
// to be called again. Each call clears *out first, so nothing is left over from an earlier one.
// With neither a record nor a time to find, the first call is already the last.
bool StartSearch::TryNow(SimFileCursor& cursor, ReplayController& controller, StartOutcome* out) {
    *out = StartOutcome();
    const RecordIndex& index = cursor.Index();
    // Whether the file is read to its end is asked first: the count may grow in between.
    const bool complete = index.IsComplete();
    if (record_) {
        const long long k = *record_;
        if (index.RecordCount() < k && !complete) return false;
        if (!(controller.SeekTo(k) && cursor.Current() == k)) {
            PastTheEnd("there is no record " + std::to_string(k),
                       ": the last one, " + std::to_string(cursor.Current()) + ", is shown",
                       following_, cursor, out);
            return true;
        }
    } else if (time_) {
        // Asked after `complete`, so that "not found" together with "complete" is final. The other
        // way round, an index that finished between the two questions could have its find taken
        // for a start past the end.
        const std::optional<long long> found = index.FoundTime();
        if (!found && !complete) return false;
        if (found) {
            controller.SeekTo(*found);
        } else {
            // PastTheEnd reports the record the cursor is on, so the cursor goes to the last one
            // before the message is made.
            if (index.RecordCount() > 0) controller.SeekTo(index.RecordCount());
            PastTheEnd("no record has a time of " + TimeText(*time_) + " s or later",
                       ": the last one is shown", following_, cursor, out);
            return true;
        }
    }
    CheckUntil(until_, cursor, controller, out);
    return true;
}

// Empty when neither a record nor a time is being looked for.
std::string StartSearch::Progress(const RecordIndex& index) const {
    const std::string read = std::to_string(index.RecordCount()) + " records read so far";
    if (record_) return "Going to record " + std::to_string(*record_) + ": " + read;
    if (time_)
        return "Looking for the first record at " + TimeText(*time_) + " s or later: " + read;
    return {};
}
