/*
 * Derives each record's pose, contacts, rate and time step and lays them out as a row of signals.
 * Derive does the computing from a record and its neighbours, and FillRow stores the result.
 * ContactSignals feeds them a recording in order, one record behind, because a row needs the
 * record after it.
 */
#include "analysis/Signals.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ContactSignals copies this when it is constructed by default, so setting it later does not reach
// an existing object.
ContactTolerance g_tolerance;

// Change of value 3 over the change of value 0.
double Rate(const SimFrame& from, const SimFrame& to) {
    const double dt = static_cast<double>(to.value[0]) - from.value[0];
    if (dt == 0.0) return kNaN;
    return (static_cast<double>(to.value[3]) - from.value[3]) / dt;
}

}  // namespace

void SetContactTolerance(const ContactTolerance& tolerance) {
    g_tolerance = tolerance;
}

const ContactTolerance& CurrentContactTolerance() {
    return g_tolerance;
}

// With both neighbours omega is taken across them, not through the record itself: value 3 at 10
// and 14, times 1.0 and 1.2, give 4 / 0.2 = 20. At either end of a recording the one-sided
// difference is used.
RecordDerivation Derive(const SimFrame* before, const SimFrame& record, const SimFrame* after,
                        const ContactTolerance& tolerance) {
    RecordDerivation d;
    d.pose = HandPoseOf(record);
    d.tolerance = tolerance.For(record.value[18]);
    for (int tip = 0; tip < 2; ++tip) d.contact[tip] = ContactOf(d.pose, tip, d.tolerance);
    if (before && after)
        d.omega = Rate(*before, *after);
    else if (after)
        d.omega = Rate(record, *after);
    else if (before)
        d.omega = Rate(*before, record);
    else
        d.omega = kNaN;
    d.timeStep = before ? static_cast<double>(record.value[0]) - before->value[0] : kNaN;
    return d;
}

// The record's own values go in first and the derived ones after. Each tip needs four adjacent
// places from its X on: x, y, gap and state.
void FillRow(const SimFrame& record, const RecordDerivation& d, SignalRow& row) {
    for (int v = 0; v < kSimFrameValueCount; ++v) row.value[v] = record.value[v];
    const int first[2] = {kTip1X, kTip2X};
    for (int tip = 0; tip < 2; ++tip) {
        float* at = row.value + first[tip];
        at[0] = static_cast<float>(d.pose.tip[tip].centre.x);
        at[1] = static_cast<float>(d.pose.tip[tip].centre.y);
        at[2] = static_cast<float>(d.contact[tip].gap);
        at[3] = static_cast<float>(static_cast<int>(d.contact[tip].state));
    }
    row.value[kOmega] = static_cast<float>(d.omega);
    row.value[kTimeStep] = static_cast<float>(d.timeStep);
}

// The first call gives no row and leaves `settled` alone; call n settles record n - 1.
bool ContactSignals::Take(const SimFrame& record, SignalRow& settled) {
    const bool ready = taken_ > 0;
    if (ready) {
        FillRow(current_, Derive(taken_ > 1 ? &before_ : nullptr, current_, &record, tolerance_),
                settled);
        before_ = current_;
    }
    current_ = record;
    ++taken_;
    return ready;
}

// Settles the record Take still holds back, without a record after it. Nothing is changed, so Take
// can go on afterwards.
bool ContactSignals::Last(SignalRow& last) const {
    if (taken_ == 0) return false;
    FillRow(current_, Derive(taken_ > 1 ? &before_ : nullptr, current_, nullptr, tolerance_), last);
    return true;
}
