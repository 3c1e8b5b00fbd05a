/*
 * Checks the hand's geometry and its contacts against numbers worked out by hand. Hand fills a
 * record, HandPoseOf turns it into a pose, and the pose tests compare the fingertips, their poles
 * and the object's centre and axes. The gap test goes one step further: Square makes a pose with a
 * turned object, and ContactOf measures a fingertip against it, giving gap, state and closest
 * point. The last test needs no pose; it pins the tolerance rule and the borders between the three
 * contact states. Records hold floats in fixed slots, which tests may overwrite after Hand has
 * filled them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/Contact.h"
#include "analysis/HandChain.h"

namespace {

// Half-lengths and spacing that floats hold exactly, so every expected point is exact too.
SimFrame Hand(std::vector<float> finger1Angles, std::vector<float> finger2Angles) {
    // Slots not written below stay zero, so the object lies unturned at the origin until a test
    // sets slots 1 to 3.
    SimFrame f = {};
    // The lists are indexed unchecked: callers must pass at least four angles for the first finger
    // and three for the second.
    for (size_t k = 0; k < 4; ++k) f.value[4 + k] = finger1Angles[k];
    for (size_t k = 0; k < 3; ++k) f.value[8 + k] = finger2Angles[k];
    // Base to tip, the first four go to slots 11-14 for the first finger, the other three to slots
    // 15-17 for the second.
    const float links[7] = {0.5f, 0.25f, 0.125f, 0.0625f, 0.75f, 0.5f, 0.25f};
    for (int k = 0; k < 7; ++k) f.value[11 + k] = links[k];
    // This slot holds the object's full side, while the pose gives half of it: 0.5 here comes back
    // as objectHalfSide 0.25.
    f.value[18] = 0.5f;
    f.value[19] = 3.0f;
    f.value[20] = 0.125f;
    return f;
}

// A pole is the unit vector along a finger's last link, pointing outward, so it shows the sum of
// all the finger's joint angles.
struct TipCase {
    const char* what;
    std::vector<float> finger1, finger2;
    PlanePoint tip1, tip2;  // worked out by hand: each link is twice its half-length
    PlanePoint pole1, pole2;
};

// Joint angles add up along a finger. With 90 at every joint the first finger's links point along
// +x, +y, -x and -y, so the tip is at (1 - 0.25, 0.5 - 0.125) = (0.75, 0.375), and its pole is
// back at (0, -1) after a full turn.
TEST(HandPose, FingertipCentresWorkedOutByHand) {
    // First finger: 1, 0.5, 0.25, 0.125 long (1.875 in all), from the origin. Second finger:
    // 1.5, 1, 0.5 long (3 in all), from (3, 0). Angle 0 points along -y; the first finger's
    // angles turn counter-clockwise, the second's clockwise.
    const TipCase cases[] = {
        {"zero angles: both straight down",
         {0, 0, 0, 0},
         {0, 0, 0},
         {0, -1.875},
         {3, -3},
         {0, -1},
         {0, -1}},
        {"base joints at a right angle: toward each other",
         {90, 0, 0, 0},
         {90, 0, 0},
         {1.875, 0},
         {0, 0},
         {1, 0},
         {-1, 0}},
        {"base joints at minus a right angle: away from each other",
         {-90, 0, 0, 0},
         {-90, 0, 0},
         {-1.875, 0},
         {6, 0},
         {-1, 0},
         {1, 0}},
        {"second joints at a right angle",
         {0, 90, 0, 0},
         {0, 90, 0},
         {0.875, -1},
         {1.5, -1.5},
         {1, 0},
         {-1, 0}},
        {"every joint at a right angle: the first finger curls round",
         {90, 90, 90, 90},
         {90, 90, 90},
         {1 - 0.25, 0.5 - 0.125},
         {3 - 1.5 + 0.5, 1},
         {0, -1},
         {1, 0}},
        {"half turn at the base: straight up",
         {180, 0, 0, 0},
         {180, 0, 0},
         {0, 1.875},
         {3, 3},
         {0, 1},
         {0, 1}},
    };
    for (const TipCase& c : cases) {
        const HandPose pose = HandPoseOf(Hand(c.finger1, c.finger2));
        const PlanePoint tip[2] = {c.tip1, c.tip2}, pole[2] = {c.pole1, c.pole2};
        for (int t = 0; t < 2; ++t) {
            const std::string what = std::string(c.what) + ", fingertip " + std::to_string(t + 1);
            // The lengths are exact but the sines and cosines are not: the cosine of a right angle
            // comes out near 1e-17 in doubles, hence a small margin instead of equality.
            EXPECT_NEAR(pose.tip[t].centre.x, tip[t].x, 1e-12) << what;
            EXPECT_NEAR(pose.tip[t].centre.y, tip[t].y, 1e-12) << what;
            EXPECT_NEAR(pose.tip[t].pole.x, pole[t].x, 1e-12) << what;
            EXPECT_NEAR(pose.tip[t].pole.y, pole[t].y, 1e-12) << what;
        }
        EXPECT_DOUBLE_EQ(pose.tipRadius, 0.125) << c.what;
        EXPECT_DOUBLE_EQ(pose.objectHalfSide, 0.25) << c.what;
    }
}

TEST(HandPose, SecondFingerStartsAtTheBaseSpacing) {
    SimFrame f = Hand({0, 0, 0, 0}, {0, 0, 0});
    // Zero and negative spacings are taken as they stand: at -2.5 the second finger hangs to the
    // left of the first.
    for (float spacing : {0.0f, 3.0f, -2.5f}) {
        f.value[19] = spacing;
        const HandPose pose = HandPoseOf(f);
        EXPECT_NEAR(pose.tip[1].centre.x, spacing, 1e-12) << spacing;
        EXPECT_NEAR(pose.tip[1].centre.y, -3.0, 1e-12) << spacing;
        EXPECT_NEAR(pose.tip[0].centre.x, 0.0, 1e-12) << "the first finger stays: " << spacing;
    }
}

TEST(HandPose, ObjectCentreAndTurn) {
    // The record's second coordinate grows along -y; the angle turns counter-clockwise.
    struct {
        float x, y, angle;
        PlanePoint centre, xAxis;
    } cases[] = {
        {0.5f, 0.25f, 0.0f, {0.5, -0.25}, {1, 0}},
        {-1.0f, 2.0f, 90.0f, {-1.0, -2.0}, {0, 1}},
        {0.0f, 0.0f, 30.0f, {0, 0}, {std::sqrt(3.0) / 2, 0.5}},
        {0.0f, 0.0f, -45.0f, {0, 0}, {std::sqrt(0.5), -std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        SimFrame f = Hand({0, 0, 0, 0}, {0, 0, 0});
        f.value[1] = c.x, f.value[2] = c.y, f.value[3] = c.angle;
        const HandPose pose = HandPoseOf(f);
        EXPECT_NEAR(pose.objectCentre.x, c.centre.x, 1e-12) << c.angle;
        EXPECT_NEAR(pose.objectCentre.y, c.centre.y, 1e-12) << c.angle;
        EXPECT_NEAR(pose.objectAxis[0].x, c.xAxis.x, 1e-7) << c.angle;
        EXPECT_NEAR(pose.objectAxis[0].y, c.xAxis.y, 1e-7) << c.angle;
        // The half turn about x mirrors the square's frame: its local y axis is the x axis
        // turned a right angle clockwise.
        EXPECT_NEAR(pose.objectAxis[1].x, c.xAxis.y, 1e-7) << c.angle;
        // At 30 degrees the x axis is about (0.866, 0.5), so the local y axis must be about (0.5,
        // -0.866).
        EXPECT_NEAR(pose.objectAxis[1].y, -c.xAxis.x, 1e-7) << c.angle;
    }
}

// A square of side 2 (half side 1) about (cx, cy) turned by `angle` degrees, fingertips of
// radius 0.25.
HandPose Square(double cx, double cy, double angle) {
    SimFrame f = Hand({0, 0, 0, 0}, {0, 0, 0});
    f.value[1] = static_cast<float>(cx);
    // Negated to undo the record's downward second coordinate: a cy of -2.5 is stored as 2.5 and
    // becomes -2.5 again in the pose.
    f.value[2] = static_cast<float>(-cy);
    f.value[3] = static_cast<float>(angle);
    f.value[18] = 2.0f;
    f.value[20] = 0.25f;
    return HandPoseOf(f);
}

// The expected gap is the distance from the fingertip's centre to the square's outline, less the
// radius 0.25, with that distance counted negative inside. Past a corner it is the straight
// distance: offsets 0.3 and 0.4 give 0.5 - 0.25 = 0.25. For the centre inside at (0.5, 0.1) the
// right side is nearest, 0.5 away, so the gap is -0.5 - 0.25 = -0.75.
TEST(Contact, GapsAtSidesAndCornersOfATurnedSquare) {
    struct Case {
        const char* what;
        double angle;
        // The fingertip's centre in the square's own frame, before the turn.
        double u, v;
        double gap;
        ContactState state;
        double closestU, closestV;
    };
    const double r2 = std::sqrt(2.0);
    // Wider than the gaps of 0.015 and -0.015 below, which must therefore still count as touching.
    const double tol = 0.02;
    const Case cases[] = {
        {"right side, apart", 0, 1.5, 0, 0.25, ContactState::kApart, 1, 0},
        {"right side, touching", 0, 1.25, 0, 0, ContactState::kTouching, 1, 0},
        {"right side, just within the tolerance outside", 0, 1.265, 0.3, 0.015,
         ContactState::kTouching, 1, 0.3},
        {"right side, just within the tolerance inside", 0, 1.235, -0.3, -0.015,
         ContactState::kTouching, 1, -0.3},
        {"right side, reaching in", 0, 1.1, 0.5, -0.15, ContactState::kPenetrating, 1, 0.5},
        {"left side, apart", 0, -1.75, 0.2, 0.5, ContactState::kApart, -1, 0.2},
        {"top side, touching", 0, 0.4, 1.25, 0, ContactState::kTouching, 0.4, 1},
        {"bottom side, reaching in", 0, -0.4, -1.05, -0.2, ContactState::kPenetrating, -0.4, -1},
        {"centre inside the square", 0, 0.5, 0.1, -0.75, ContactState::kPenetrating, 1, 0.1},
        {"corner, apart: 3-4-5 from the corner", 0, 1.3, 1.4, 0.25, ContactState::kApart, 1, 1},
        {"corner, touching", 0, -1 - 0.15, 1 + 0.2, 0, ContactState::kTouching, -1, 1},
        {"corner, reaching in", 0, 1 + 0.06, -1 - 0.08, -0.15, ContactState::kPenetrating, 1, -1},
        {"turned 30, right side apart", 30, 1.5, 0.25, 0.25, ContactState::kApart, 1, 0.25},
        {"turned 30, top side reaching in", 30, 0.5, 1.1, -0.15, ContactState::kPenetrating, 0.5,
         1},
        {"turned 30, corner touching", 30, 1.15, 1.2, 0, ContactState::kTouching, 1, 1},
        {"turned 45, corner on the diagonal, apart", 45, 1 + 0.5 / r2, 1 + 0.5 / r2, 0.25,
         ContactState::kApart, 1, 1},
        {"turned 45, corner on the diagonal, reaching in", 45, 1 + 0.1 / r2, 1 + 0.1 / r2, -0.15,
         ContactState::kPenetrating, 1, 1},
        {"turned 45, left side touching", 45, -1.25, -0.5, 0, ContactState::kTouching, -1, -0.5},
    };
    for (const Case& c : cases) {
        // The second place shows whether the object's centre is taken into account; at the origin
        // a missing offset or a wrong sign would go unnoticed.
        for (PlanePoint at : {PlanePoint{0, 0}, PlanePoint{0.75, -2.5}}) {
            const HandPose pose = Square(at.x, at.y, c.angle);
            // The turned frame worked out by hand: counter-clockwise by the angle.
            const double a = c.angle * 3.14159265358979323846 / 180.0;
            // The second axis points down when the angle is 0, so the cases' "top" means positive
            // v, not higher in the plane: v = 1.25 then lies at y = -1.25 for a square at the
            // origin.
            const PlanePoint ex = {std::cos(a), std::sin(a)}, ey = {std::sin(a), -std::cos(a)};
            auto world = [&](double u, double v) {
                return PlanePoint{at.x + u * ex.x + v * ey.x, at.y + u * ex.y + v * ey.y};
            };
            const TipContact contact = ContactOf(world(c.u, c.v), 0.25, pose, tol);
            const std::string what = std::string(c.what) + " at (" + std::to_string(at.x) + ", " +
                                     std::to_string(at.y) + ")";
            EXPECT_NEAR(contact.gap, c.gap, 1e-6) << what;
            EXPECT_EQ(contact.state, c.state) << what;
            // ContactOf answers in the plane's coordinates, so the expected point goes through the
            // same mapping as the fingertip.
            const PlanePoint closest = world(c.closestU, c.closestV);
            EXPECT_NEAR(contact.closest.x, closest.x, 1e-6) << what;
            EXPECT_NEAR(contact.closest.y, closest.y, 1e-6) << what;
        }
    }
}

TEST(Contact, ToleranceIsAShareOfTheSideUnlessGiven) {
    ContactTolerance byDefault;
    EXPECT_DOUBLE_EQ(byDefault.For(2.0), 0.02);
    // The size of the side counts, not its sign; a negative tolerance would leave no gap that
    // could count as touching.
    EXPECT_DOUBLE_EQ(byDefault.For(-2.0), 0.02) << "a negative side is drawn as its size";
    ContactTolerance absolute;
    // A given absolute tolerance replaces the share: side 2 would otherwise yield 0.02.
    absolute.absolute = 0.1;
    EXPECT_DOUBLE_EQ(absolute.For(2.0), 0.1);
    ContactTolerance share;
    share.ofSide = 0.05;
    EXPECT_DOUBLE_EQ(share.For(4.0), 0.2);

    // Both borders belong to touching: a gap of exactly plus or minus the tolerance touches, and
    // 1e-7 beyond it is already apart or penetrating.
    EXPECT_EQ(StateOf(0.1, 0.1), ContactState::kTouching);
    EXPECT_EQ(StateOf(-0.1, 0.1), ContactState::kTouching);
    EXPECT_EQ(StateOf(-0.1000001, 0.1), ContactState::kPenetrating);
    EXPECT_EQ(StateOf(0.1000001, 0.1), ContactState::kApart);
    // NaN compares false with every number, so its state would otherwise hang on how the
    // comparisons are written.
    EXPECT_EQ(StateOf(std::nan(""), 0.1), ContactState::kApart) << "no gap, no contact";
}

}  // namespace
