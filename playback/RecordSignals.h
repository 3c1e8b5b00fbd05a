#pragma once

#include <vector>

#include "playback/SimFrame.h"

// Values derived from the records, numbered on from the record's own 21: each fingertip's
// centre, its gap to the object and its contact (0 apart, 1 touching, 2 reaching in), the
// object's turning rate and the time step. They are named, plotted and exported like values.
enum DerivedValue : int {
    kTip1X = kSimFrameValueCount,
    kTip1Y,
    kTip1Gap,
    kTip1Contact,
    kTip2X,
    kTip2Y,
    kTip2Gap,
    kTip2Contact,
    kOmega,
    kTimeStep,
    kSignalCount,
};
inline constexpr int kDerivedValueCount = kSignalCount - kSimFrameValueCount;

// A record's own values followed by the derived ones.
struct SignalRow {
    float value[kSignalCount];
};

inline bool IsDerivedValue(int index) {
    return index >= kSimFrameValueCount && index < kSignalCount;
}
bool AnyDerivedValue(const std::vector<int>& values);

// The record's values with every derived value NaN: for where nothing derives them.
void RecordOnlyRow(const SimFrame& record, SignalRow& row);

// Derives the rows of the records of one recording, taken in order. The turning rate is a
// central difference, so a row is settled only once the record after it is known; the last
// record's row uses the record before it alone.
class RecordSignals {
public:
    virtual ~RecordSignals() = default;
    // The recording is read anew from its first record.
    virtual void Restart() = 0;
    // The next record. True when the row of the record before it is settled, in `settled`.
    virtual bool Take(const SimFrame& record, SignalRow& settled) = 0;
    // The row of the last record taken, as the last of the recording; false when none was.
    virtual bool Last(SignalRow& last) const = 0;
};
