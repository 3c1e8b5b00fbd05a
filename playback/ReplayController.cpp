/*
 * Advance runs once a frame and moves the cursor by one record, by as many as are due at the set
 * rate, or not at all. AfterChange then updates the pacer and checks the stop time. Pacing and
 * stopping depend on running_, so RunningChanged has to report a start before Advance is called
 * for it. The cursor and clock are held by reference and must outlive the controller.
 */
#include "playback/ReplayController.h"

#include <algorithm>
#include <utility>

ReplayController::ReplayController(RecordCursor& cursor, ReplayClock& clock,
                                   ReplaySettings settings)
    : cursor_(cursor), clock_(clock), settings_(std::move(settings)), pacer_(clock) {
    if (settings_.rate) pacer_.SetRate(*settings_.rate);
}

void ReplayController::SetRate(std::optional<double> rate) {
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (rate && !(*rate > 0)) return;
    settings_.rate = rate;
    // A new rate gives pacing another try after value 0 once failed to increase.
    fellBack_ = false;
    if (rate) pacer_.SetRate(*rate);
    if (running_) Anchor();
}

std::optional<double> ReplayController::MeasuredRate() const {
    if (!Paced() || !running_) return std::nullopt;
    return pacer_.MeasuredRate();
}

// Before the first record there is no time to pace from, so anchoring waits until AfterChange sees
// one.
void ReplayController::Anchor() {
    anchorDue_ = cursor_.Current() == 0;
    if (!anchorDue_) pacer_.Anchor(cursor_.Time());
}

void ReplayController::RunningChanged(bool running) {
    if (running == running_) return;
    running_ = running;
    if (running) Anchor();
}

FrameOutcome ReplayController::Advance(bool running) {
    FrameOutcome out;
    // SeekTo has already moved the cursor; reading on here would skip past the sought record
    // before it was drawn.
    if (seekPending_) {
        seekPending_ = false;
        return out;
    }
    const long long k = cursor_.Current();
    if (!running && k > 0) return out;
    const long long n = cursor_.Count();
    if (k >= n) {
        if (!running) return out;
        if (!cursor_.CountFinal()) {
            // More records may come (a file being written, an index still building): wait a
            // little for them rather than redraw the same record as fast as drawing goes.
            clock_.SleepFor(kMaxFrameWait);
            return out;
        }
        if (settings_.loop && n > 0) {
            if (cursor_.SeekTo(1)) {
                out.changed = true;
                // Time drops back to the first record's here, so pacing must start afresh from it.
                Anchor();
                AfterChange(out);
            }
            return out;
        }
        out.stop = true;
        out.quit = settings_.quitAtEnd;
        return out;
    }
    if (k == 0 || !Paced()) {
        if (cursor_.ReadNext()) {
            out.changed = true;
            AfterChange(out);
        }
        return out;
    }
    ReadOnPaced(out);
    return out;
}

void ReplayController::ReadOnPaced(FrameOutcome& out) {
    const long long n = cursor_.Count();
    // Far behind (a slow frame, a high rate): from checkpoint to checkpoint without reading.
    for (;;) {
        const auto jump = cursor_.JumpTargetAfter(cursor_.Current());
        if (!jump || jump->first > n) break;
        const double time = jump->second;
        if (!(time > cursor_.Time()) || !pacer_.Due(time)) break;
        // A jump that reaches the stop time is left to the reading loop below, which finds the
        // first record at or after it.
        if (settings_.until && time >= *settings_.until) break;
        if (!cursor_.SeekTo(jump->first)) break;
        out.changed = true;
    }
    bool waited = false;
    while (cursor_.Current() < n) {
        const std::optional<double> next = cursor_.PeekNextTime();
        if (!next) break;
        // Equal times and NaN end pacing as well as falling ones. Paced() is false from then on,
        // until SetRate.
        if (!(*next > cursor_.Time())) {
            // Not a clock: play it as the plain viewer does.
            fellBack_ = true;
            out.message = "Value 0 does not increase after record " +
                          std::to_string(cursor_.Current()) +
                          ": playing one record a frame instead of in real time";
            if (!out.changed && cursor_.ReadNext()) out.changed = true;
            break;
        }
        if (!pacer_.Due(*next)) {
            // Drawing is faster than the records come due: this frame waits for the next one.
            if (out.changed || waited) break;
            // With 0.5 s to go, the frame sleeps 0.02 s, finds the record still not due and
            // returns unchanged, so input is not held up.
            clock_.SleepFor(std::min(pacer_.WaitFor(*next), kMaxFrameWait));
            waited = true;
            if (!pacer_.Due(*next)) break;
        }
        if (!cursor_.ReadNext()) break;
        out.changed = true;
        if (settings_.until && cursor_.Time() >= *settings_.until) break;
    }
    if (out.changed) AfterChange(out);
}

void ReplayController::AfterChange(FrameOutcome& out) {
    // While stopped, a record can still be shown, but it neither moves the pacer nor uses up the
    // stop time.
    if (!running_) return;
    const double time = cursor_.Time();
    if (Paced()) {
        if (anchorDue_)
            Anchor();
        else
            pacer_.Shown(time);
    }
    if (settings_.until && time >= *settings_.until) {
        // Cleared once reached; otherwise resuming would stop again at the next record.
        settings_.until.reset();
        out.stop = true;
        out.quit = settings_.quitAtEnd;
    }
}

bool ReplayController::SeekTo(long long k) {
    const long long n = cursor_.Count();
    if (n <= 0) return false;
    if (!cursor_.SeekTo(std::clamp(k, 1LL, n))) return false;
    seekPending_ = true;
    // Without a new anchor, the pacer would measure the sought record's time against the old
    // starting point.
    if (running_) Anchor();
    return true;
}

bool ReplayController::AtEnd() const {
    return cursor_.CountFinal() && cursor_.Current() >= cursor_.Count();
}

void ReplayController::Restarted() {
    seekPending_ = false;
    // The next record shown while running sets the anchor, as the old one belongs to the earlier
    // pass.
    anchorDue_ = true;
}
