/*
 * Checks HoldApplies on HoldInputs values filled by hand, without a window or a data file: a hold
 * keeps the frame from being read unless firstFrame is set.
 */
#include <gtest/gtest.h>

#include "playback/PlaybackState.h"

namespace {

TEST(HoldRules, EachHoldStopsAFrameExceptTheFirst) {
    // One hold at a time, by its place in HoldInputs after firstFrame.
    int HoldInputs::*holds[] = {&HoldInputs::holdFrame,     &HoldInputs::zoomFly,
                                &HoldInputs::zoomReset,     &HoldInputs::speedPanelOpen,
                                &HoldInputs::stopRequested, &HoldInputs::rotateSelect};
    for (int i = 0; i < 6; ++i) {
        HoldInputs in = {};
        in.*holds[i] = 1;
        EXPECT_TRUE(HoldApplies(in)) << "hold " << i;
        in.firstFrame = 1;
        EXPECT_FALSE(HoldApplies(in)) << "the first frame always reads, hold " << i;
    }
}

TEST(HoldRules, NoHoldReads) {
    EXPECT_FALSE(HoldApplies(HoldInputs{}));
    // Seven ones set firstFrame and the six holds together, so firstFrame has to win over them
    // combined.
    HoldInputs all = {1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(HoldApplies(all));
    all.firstFrame = 0;
    EXPECT_TRUE(HoldApplies(all));
}

}  // namespace
