#pragma once

// Flags the panels set for the next frame to read; plain ints holding 0 or 1.
struct PlaybackState {
    int frameDelayMs;    // pause after every frame, 0 to 100 ms
    int speedPanelOpen;  // a hold while the speed sheet is up
    int stopRequested;   // a hold set by the Information panel's Stop
};

extern PlaybackState g_playback;

// What the frame routine looks at to decide whether this frame may read a record.
struct HoldInputs {
    int firstFrame;
    int holdFrame;
    int zoomFly;
    int zoomReset;
    int speedPanelOpen;
    int stopRequested;
    int rotateSelect;
};

// True when the frame must redraw the current record and stop playback instead of reading.
bool HoldApplies(const HoldInputs& in);
