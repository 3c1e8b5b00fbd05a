#pragma once

#include "analysis/Contact.h"
#include "analysis/HandChain.h"
#include "playback/RecordSignals.h"

// The tolerance the derived values use unless told otherwise: set once from the command line,
// before any of them is computed.
void SetContactTolerance(const ContactTolerance& tolerance);
const ContactTolerance& CurrentContactTolerance();

// Everything derived from one record and its neighbours, in double precision.
struct RecordDerivation {
    HandPose pose;
    TipContact contact[2];
    double tolerance;
    double omega;     // degrees per second; NaN without a neighbour or over no time
    double timeStep;  // to the record before; NaN for the first
};

// `before` and `after` are the neighbouring records, null where there is none.
RecordDerivation Derive(const SimFrame* before, const SimFrame& record, const SimFrame* after,
                        const ContactTolerance& tolerance);

void FillRow(const SimFrame& record, const RecordDerivation& d, SignalRow& row);

// The derived values of a recording, record after record, without allocating.
class ContactSignals : public RecordSignals {
public:
    explicit ContactSignals(const ContactTolerance& tolerance = CurrentContactTolerance())
        : tolerance_(tolerance) {}

    void Restart() override { taken_ = 0; }
    bool Take(const SimFrame& record, SignalRow& settled) override;
    bool Last(SignalRow& last) const override;

private:
    ContactTolerance tolerance_;
    SimFrame before_ = {}, current_ = {};
    long long taken_ = 0;
};
