/*
 * Defines the zeroed shared flags and a hold test that firstFrame overrides.
 */
#include "playback/PlaybackState.h"

PlaybackState g_playback = {};

bool HoldApplies(const HoldInputs& in) {
    if (in.firstFrame) return false;
    return in.holdFrame || in.zoomFly || in.zoomReset || in.speedPanelOpen || in.stopRequested ||
           in.rotateSelect;
}
