#pragma once

#include <optional>
#include <utility>

#include "playback/SimFrame.h"

// The records as a replay moves through them: one shown record, reading on to the next, and
// jumps to any record already known.
class RecordCursor {
public:
    virtual ~RecordCursor() = default;

    // Records that may be shown now; it grows while the file is indexed or grows.
    virtual long long Count() const = 0;
    // No record will be added to Count().
    virtual bool CountFinal() const = 0;
    // The record shown, from 1; 0 before the first.
    virtual long long Current() const = 0;
    virtual const SimFrame& Values() const = 0;
    // Value 0 of the record shown as the double its text says (Values() holds it as a float,
    // which cannot tell apart times such as 1700000000.00 and 1700000000.01).
    virtual double Time() const = 0;
    // Shows record Current() + 1 by reading on; false past Count().
    virtual bool ReadNext() = 0;
    // The exact value 0 of record Current() + 1, leaving what is shown and where reading goes
    // on alone; empty past Count().
    virtual std::optional<double> PeekNextTime() = 0;
    // Shows record k, 1 <= k <= Count(); false when it cannot be had.
    virtual bool SeekTo(long long k) = 0;
    // The first record after k that a jump reaches without reading any record on the way,
    // with its exact value 0; empty when there is none.
    virtual std::optional<std::pair<long long, double>> JumpTargetAfter(long long k) const = 0;
};
