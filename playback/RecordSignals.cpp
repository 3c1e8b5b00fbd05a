/*
 * Checks chosen indices for derived values, and pads a bare record with NaN in the derived slots,
 * which RecordSeries::AddValues skips as missing.
 */
#include "playback/RecordSignals.h"

#include <limits>

bool AnyDerivedValue(const std::vector<int>& values) {
    for (int v : values)
        if (IsDerivedValue(v)) return true;
    return false;
}

void RecordOnlyRow(const SimFrame& record, SignalRow& row) {
    for (int v = 0; v < kSimFrameValueCount; ++v) row.value[v] = record.value[v];
    for (int v = kSimFrameValueCount; v < kSignalCount; ++v)
        row.value[v] = std::numeric_limits<float>::quiet_NaN();
}
