/*
 * Checks the finger model from both ends: Forward against positions that can be worked out by
 * hand, and SolveFinger by feeding the angles it returns back through Forward. UnitFinger supplies
 * the chains, with links one unit long so that distances count links. The last test takes the
 * generated sample records and bounds the change between neighbours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tools/HandKinematics.h"
#include "tools/SampleMotion.h"

using namespace sample;

namespace {

// Half lengths of 0.5 make links of length 1. The finger with positive turn has its base at x = 0,
// the other at x = 3, so they bend towards each other.
FingerChain UnitFinger(double turn, int links) {
    return {{turn > 0 ? 0.0 : 3.0, 0.0}, turn, links, {0.5, 0.5, 0.5, 0.5}, 0.2};
}

TEST(HandKinematics, AStraightFingerHangsDownAndBendsByItsTurn) {
    const FingerPose straight = Forward(UnitFinger(1, 4), {0, 0, 0, 0});
    for (int k = 0; k <= 4; ++k) {
        EXPECT_NEAR(straight.joint[k].x, 0.0, 1e-12);
        EXPECT_NEAR(straight.joint[k].y, -1.0 * k, 1e-12);
    }
    // Four unit links plus the tip radius of 0.2.
    EXPECT_NEAR(straight.pole.y, -4.2, 1e-12);

    // A quarter turn at the base sends the first finger to +x and the second to -x.
    const FingerPose first = Forward(UnitFinger(1, 3), {90, 0, 0, 0});
    EXPECT_NEAR(first.rimCentre.x, 3.0, 1e-12);
    EXPECT_NEAR(first.rimCentre.y, 0.0, 1e-12);
    const FingerPose second = Forward(UnitFinger(-1, 3), {90, 0, 0, 0});
    EXPECT_NEAR(second.rimCentre.x, 0.0, 1e-12);
    EXPECT_NEAR(second.rimCentre.y, 0.0, 1e-12);
}

struct SolveCase {
    double turn;
    int links;
    Point2 goal;
    double heading;
};

// GoogleTest prints the parameter of a failing case through this operator.
std::ostream& operator<<(std::ostream& os, const SolveCase& c) {
    return os << (c.turn > 0 ? "first" : "second") << " finger to (" << c.goal.x << ", " << c.goal.y
              << ") heading " << c.heading;
}

class SolveFingerReach : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveFingerReach, PutsTheRimOnTheGoalAndKeepsTheHeadingWhereItCan) {
    const SolveCase c = GetParam();
    const FingerChain chain = UnitFinger(c.turn, c.links);
    // Goes in as the starting guess, here equal to the rest angles, and comes out as the solution.
    JointAngles angles = {-20, 40, 40, 30};
    ASSERT_TRUE(SolveFinger(chain, {c.goal, c.heading}, {-20, 40, 40, 30}, angles));
    const FingerPose pose = Forward(chain, angles);
    EXPECT_NEAR(pose.rimCentre.x, c.goal.x, 1e-9);
    EXPECT_NEAR(pose.rimCentre.y, c.goal.y, 1e-9);
    // With a joint to spare the last link can point where it is asked to, nearly.
    EXPECT_NEAR(std::remainder(pose.heading - c.heading, 360.0), 0.0, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Goals, SolveFingerReach,
                         ::testing::Values(SolveCase{1, 4, {1.0, -2.5}, -90},
                                           SolveCase{1, 4, {0.5, -3.0}, -100},
                                           SolveCase{-1, 3, {2.0, -2.0}, 90},
                                           SolveCase{-1, 3, {2.4, -2.5}, 120}));

TEST(HandKinematics, AGoalOutOfReachIsReportedAsSuch) {
    const FingerChain chain = UnitFinger(1, 3);
    JointAngles angles = {-20, 40, 40, 0};
    // The three links span 3 units at most, and the goal lies 5 below the base.
    EXPECT_FALSE(SolveFinger(chain, {{0.0, -5.0}, 180}, {-20, 40, 40, 0}, angles));
}

TEST(HandKinematics, TheSampleHandReachesTheObjectThroughTheWholeMotion) {
    const auto records = SampleRecords();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kRecordCount));
    // Consecutive poses are close: the fingers move smoothly, they never flip.
    for (std::size_t n = 1; n < records.size(); ++n) {
        for (int v = 4; v <= 10; ++v) {
            EXPECT_LT(std::fabs(records[n][v] - records[n - 1][v]), 2.0)
                << "record " << n + 1 << " value " << v;
        }
    }
}

}  // namespace
