#pragma once

#include <optional>
#include <string>

#include "playback/RealTimePacer.h"
#include "playback/RecordCursor.h"
#include "playback/ReplayClock.h"

// How a replay plays.
struct ReplaySettings {
    std::optional<double> rate;   // simulated seconds per wall second; empty: one record a frame
    bool loop = false;            // after the last record go on from the first
    bool follow = false;          // the file is still being written: its end is never final
    std::optional<double> until;  // stop at the first record whose value 0 is this or later
    bool quitAtEnd = false;       // playing stopped at the end or at `until` ends the program
};

// What one frame of a replay did.
struct FrameOutcome {
    bool changed = false;  // another record is shown
    bool stop = false;     // playback stops here: the end of the records, or `until`
    bool quit = false;     // and the program ends
    std::string message;   // for the status bar, empty for none
};

// Decides which record each frame of a replay shows: one record a frame, or the last record
// due at real-time pace; loops, stops at the end or at a time, and shows sought records.
// Plain C++ over a RecordCursor and a clock, so it runs without a window.
class ReplayController {
public:
    // The longest a frame waits for its record to come due, or at the end of records still
    // to come; input is handled between frames.
    static constexpr double kMaxFrameWait = 0.02;

    ReplayController(RecordCursor& cursor, ReplayClock& clock, ReplaySettings settings);

    const ReplaySettings& Settings() const { return settings_; }
    void SetRate(std::optional<double> rate);
    void SetLoop(bool loop) { settings_.loop = loop; }
    // A rate is set and value 0 has kept increasing.
    bool Paced() const { return settings_.rate.has_value() && !fellBack_; }
    std::optional<double> MeasuredRate() const;

    // The frame routine's read: shows what this frame shows. While playback does not run only
    // the very first record is read; the shown record otherwise stays.
    FrameOutcome Advance(bool running);
    // Playback started or stopped.
    void RunningChanged(bool running);
    // Shows record k, clamped to the records there are; the next frame shows it without
    // reading. False when there is no record.
    bool SeekTo(long long k);
    // A sought record the next frame is still to show.
    bool SeekPending() const { return seekPending_; }
    void DropPendingSeek() { seekPending_ = false; }
    // The last record is shown and no more will come.
    bool AtEnd() const;
    // Playing a followed file has shown every record there is: nothing changes until the file
    // grows, so no frame need be drawn meanwhile.
    bool WaitingForRecords() const {
        return running_ && settings_.follow && !seekPending_ &&
               cursor_.Current() >= cursor_.Count() && !cursor_.CountFinal();
    }
    // The player's stream was opened anew: the next frame reads the first record.
    void Restarted();

private:
    void ReadOnPaced(FrameOutcome& out);
    void AfterChange(FrameOutcome& out);
    void Anchor();

    RecordCursor& cursor_;
    ReplayClock& clock_;
    ReplaySettings settings_;
    RealTimePacer pacer_;
    bool running_ = false;
    bool seekPending_ = false;
    bool fellBack_ = false;
    bool anchorDue_ = false;  // pacing starts from the next record shown
};
