/*
 * Draws made-up records through DrawScene into a recording GL and compares the solids found there
 * with positions worked out separately. A typical test starts from HandRecord, changes a few
 * values and calls Draw, which sets the global record, resets the recorder, draws, and takes the
 * recorded calls apart into a SceneShape. DrawScene also fills g_sceneParams, and many
 * expectations are built from it, so it has to be read after the draw it belongs to. Record,
 * parameters and recorder are shared state, so a test that needs one draw's calls or vertices
 * after a second draw copies them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "GLRecorder.h"
#include "RecorderAssertions.h"
#include "SceneCapture.h"
#include "playback/SimFrame.h"
#include "scene/Scene.h"

using namespace glrec;

namespace {

// Record lengths for a wanted length in drawing units.
constexpr float Units(double drawing) {
    // The scene multiplies record lengths by 30, so Units(1.2) stores 0.04 and is drawn as 1.2.
    // Rounding to float keeps only about seven digits, which is why tight comparisons use
    // g_sceneParams and not the literal.
    return static_cast<float>(drawing / 30.0);
}

// Tests overwrite single values by index: 0 is the time, 1 and 2 the object's position, 3 its
// angle in degrees, 4 to 7 and 8 to 10 the two fingers' angles, 11 to 14 and 15 to 17 their half
// link lengths, 18 the object's side, 19 the gap between the finger bases, 20 the fingertip
// radius.
SimFrame HandRecord() {
    SimFrame f = {};
    float* v = f.value;
    v[0] = 1.25f;
    v[1] = Units(1.2);
    v[2] = Units(2.5);
    v[3] = 12.0f;
    const float angles[7] = {-30, 40, 35, 30, -25, 50, 45};
    for (int k = 0; k < 7; ++k) v[4 + k] = angles[k];
    const double links[7] = {0.6, 0.5, 0.45, 0.25, 0.8, 0.7, 0.3};
    for (int k = 0; k < 7; ++k) v[11 + k] = Units(links[k]);
    v[18] = Units(1.2);
    v[19] = Units(2.4);
    v[20] = Units(0.18);
    return f;
}

// A view transform like the camera's: turned and moved, nothing special about it.
Mat4 SomeView() {
    return Rotation(25, 0.3, 1, 0.2) * Translation(-1.5, 0.5, -22);
}

// The reset comes after storing is switched on and before the draw, so the recorder holds this
// frame alone, starting from the given view. With the default identity view, recorded world
// coordinates are the scene's own coordinates.
SceneShape Draw(const SimFrame& record, const Mat4& view = Mat4::Identity()) {
    g_simFrame = record;
    Gl().SetStoring(true);
    Gl().Reset(view);
    DrawScene();
    return TakeApartScene(Gl());
}

void ExpectNear(const Vec3& actual, const Vec3& expected, double tolerance,
                const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

Colour AsColour(const float (&rgb)[3]) {
    return {rgb[0], rgb[1], rgb[2], 1.0};
}

// Planar chain worked out by hand: a finger starts along -y; the first finger's angles add
// counter-clockwise, the second's clockwise. Returns the joints, then the rim centre.
std::vector<Vec3> ChainPoints(double baseX, double turn, const double* angles,
                              const double* halfLengths, int links) {
    // Each angle joins the heading before its link is walked, so a turn at one joint swings the
    // later links too. Half lengths are doubled: with base 2.4, turn -1, angle 90 and half length
    // 0.8 the heading is -90 degrees and the next point is (0.8, 0). The result has links + 1
    // points.
    std::vector<Vec3> points;
    double x = baseX, y = 0.0, heading = 0.0;  // heading 0 is -y
    for (int k = 0; k < links; ++k) {
        points.push_back({x, y, 0});
        heading += turn * angles[k] * std::numbers::pi / 180.0;
        x += 2 * halfLengths[k] * std::sin(heading);
        y -= 2 * halfLengths[k] * std::cos(heading);
    }
    points.push_back({x, y, 0});
    return points;
}

TEST(Scene, DrawsTheSolidsInOrderInTheirColours) {
    const SceneShape s = Draw(HandRecord());
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.floorColourFirst, (Colour{1.0, 1.0, 0.5, 1.0}));
    const Colour hand = AsColour(kHandColour);
    for (const JointShape& j : s.joints) EXPECT_EQ(j.colour, hand);
    for (const BoxShape& b : s.links) EXPECT_EQ(b.colour, hand);
    for (const TipShape& t : s.tips) EXPECT_EQ(t.colour, hand);
    EXPECT_EQ(s.object.colour, AsColour(kObjectColour));
    // The object's colour stays current because the object is the last solid coloured; the next
    // test relies on the same end state.
    EXPECT_EQ(Gl().CurrentColour(), AsColour(kObjectColour));
    ASSERT_FALSE(Gl().Calls().empty());
    EXPECT_EQ(Gl().Calls().back().call, Call::Flush);
    EXPECT_EQ(Gl().FlushCount(), 1);
}

// The recorder is reset once and not between frames, so a push without its pop or a leftover
// transform would carry into the next frame and show there. The records include all zeros and
// negated lengths (values 11 to 20), which must not lead to an early exit that skips a pop.
TEST(Scene, LeavesTheStackAndTheViewTransformAsFoundAfterAnyNumberOfFrames) {
    const Mat4 view = SomeView();
    SimFrame negative = HandRecord();
    for (int k = 11; k <= 20; ++k) negative.value[k] = -negative.value[k];
    const SimFrame records[] = {HandRecord(), SimFrame{}, negative, HandRecord()};
    Gl().SetStoring(true);
    Gl().Reset(view);
    int frames = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (const SimFrame& r : records) {
            g_simFrame = r;
            DrawScene();
            ++frames;
            EXPECT_EQ(Gl().StackDepth(), 1) << "frame " << frames;
            EXPECT_EQ(Gl().Modelview(), view) << "frame " << frames;
            EXPECT_EQ(Gl().ErrorCount(), 0) << "frame " << frames;
            EXPECT_EQ(Gl().CurrentColour(), AsColour(kObjectColour)) << "frame " << frames;
        }
    }
    EXPECT_EQ(Gl().FlushCount(), frames);
}

// Exact comparison works because a float has 24 significant bits and 30 needs five, so the product
// fits a double without rounding. Scaling in float would round and could fail here.
TEST(Scene, FillsTheSceneParametersFromTheCurrentRecord) {
    const SimFrame r = HandRecord();
    Draw(r);
    const SceneParams& p = g_sceneParams;
    const float* v = r.value;
    EXPECT_EQ(p.objectX, v[1] * 30.0);
    EXPECT_EQ(p.objectY, v[2] * 30.0);
    EXPECT_EQ(p.objectAngle, static_cast<double>(v[3]));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.finger1Angle[k], static_cast<double>(v[4 + k]));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.finger2Angle[k], static_cast<double>(v[8 + k]));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.finger1Link[k], v[11 + k] * 30.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.finger2Link[k], v[15 + k] * 30.0);
    EXPECT_EQ(p.objectSide, v[18] * 30.0);
    EXPECT_EQ(p.baseSpacing, v[19] * 30.0);
    EXPECT_EQ(p.tipRadius, v[20] * 30.0);
}

// The joint axis keeps its 0.4 along z even for an empty record, because the joints' size does not
// come from the record. The object's z is left unchecked for a like reason: its thickness is
// fixed, and only its sides shrink to nothing.
TEST(Scene, ARecordOfZerosPutsEveryJointAtTheOriginAndShrinksTheRest) {
    const SceneShape s = Draw(SimFrame{});
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.joints.size(), 7u);
    for (const JointShape& j : s.joints) {
        ExpectNear(j.centre, {0, 0, 0}, 1e-7, "joint");
        ExpectNear(j.axis, {0, 0, 0.4}, 1e-7, "joint axis");
    }
    // Links of zero length: a square of the link width seen along the finger.
    for (std::size_t k = 0; k < s.links.size(); ++k) {
        ExpectNear(s.links[k].centre, {0, 0, 0}, 1e-12, "link " + std::to_string(k));
    }
    // The floor is told apart by its height alone, which works because Draw used the identity
    // view. The remaining vertices may lie up to 0.2 from y = 0, since joints and link widths keep
    // their size.
    for (const RecordedVertex& v : Gl().Vertices()) {
        if (std::fabs(v.world.y - kFloorHeight) < 1e-12) continue;  // the floor
        EXPECT_NEAR(v.world.y, 0.0, 0.2);
    }
    for (const TipShape& t : s.tips) {
        for (const Vec3& p : t.point) ExpectNear(p, {0, 0, 0}, 1e-12, "fingertip of radius 0");
    }
    for (const Vec3& c : s.object.faceCentre) {
        EXPECT_NEAR(c.x, 0.0, 1e-12);
        EXPECT_NEAR(c.y, 0.0, 1e-12);
    }
}

// Record lengths are half lengths, so unit links put the joints at y = 0, -2, -4 and -6, the link
// centres at -1, -3, -5 and -7, and the rim at -8. These are literals while the record went
// through float, hence the tolerance of 1e-5.
TEST(Scene, AStraightFirstFingerOfUnitLinksHasItsJointsTwoApart) {
    SimFrame r = HandRecord();
    for (int k = 0; k < 4; ++k) {
        r.value[4 + k] = 0.0f;
        r.value[11 + k] = Units(1.0);
    }
    const double radius = Units(0.25) * 30.0;
    r.value[20] = Units(0.25);
    const SceneShape s = Draw(r);
    ASSERT_TRUE(s.ok) << s.error;
    for (int k = 0; k < 4; ++k) {
        ExpectNear(s.joints[k].centre, {0, -2.0 * k, 0}, 1e-5, "joint " + std::to_string(k));
        ExpectNear(s.links[k].centre, {0, -2.0 * k - 1, 0}, 1e-5, "link " + std::to_string(k));
    }
    ExpectNear(s.tips[0].rimCentre, {0, -8, 0}, 1e-5, "rim centre");
    ExpectNear(s.tips[0].pole, {0, -8 - radius, 0}, 1e-5, "pole");
}

// Angles in degrees, base joint first, each relative to the link before it.
struct FingerCase {
    double finger1[4];
    double finger2[3];
};

std::ostream& operator<<(std::ostream& os, const FingerCase& c) {
    return os << "first " << c.finger1[0] << " " << c.finger1[1] << " " << c.finger1[2] << " "
              << c.finger1[3] << ", second " << c.finger2[0] << " " << c.finger2[1] << " "
              << c.finger2[2];
}

class FingerAngles : public ::testing::TestWithParam<FingerCase> {};

// The expected chains use the parameters of this very draw, so rounding in the record affects both
// sides alike and 1e-6 is enough. Joints and links come in one list: 0 to 3 belong to the first
// finger, 4 to 6 to the second.
TEST_P(FingerAngles, JointsAndFingertipsFollowEveryTurnInOrder) {
    const FingerCase c = GetParam();
    SimFrame r = HandRecord();
    for (int k = 0; k < 4; ++k) r.value[4 + k] = static_cast<float>(c.finger1[k]);
    for (int k = 0; k < 3; ++k) r.value[8 + k] = static_cast<float>(c.finger2[k]);
    const SceneShape s = Draw(r);
    ASSERT_TRUE(s.ok) << s.error;
    const SceneParams& p = g_sceneParams;

    const auto first = ChainPoints(0.0, 1.0, p.finger1Angle, p.finger1Link, 4);
    const auto second = ChainPoints(p.baseSpacing, -1.0, p.finger2Angle, p.finger2Link, 3);
    for (int k = 0; k < 4; ++k) {
        ExpectNear(s.joints[k].centre, first[k], 1e-6, "first finger joint " + std::to_string(k));
        ExpectNear(s.links[k].centre, 0.5 * (first[k] + first[k + 1]), 1e-6,
                   "first finger link " + std::to_string(k));
    }
    for (int k = 0; k < 3; ++k) {
        ExpectNear(s.joints[4 + k].centre, second[k], 1e-6,
                   "second finger joint " + std::to_string(k));
        ExpectNear(s.links[4 + k].centre, 0.5 * (second[k] + second[k + 1]), 1e-6,
                   "second finger link " + std::to_string(k));
    }
    // The fingertip sits on the last link's end, its pole one radius further along the link.
    const std::vector<Vec3>* chains[2] = {&first, &second};
    for (int f = 0; f < 2; ++f) {
        const auto& chain = *chains[f];
        const Vec3 end = chain.back();
        // This is the whole last link, so it is divided by its length before the radius is
        // applied. With a half length of 0.25 and a radius of 0.18 the factor is 0.18 / 0.5 =
        // 0.36. A last link of zero length would divide by zero, so the poses change angles only.
        const Vec3 along = end - chain[chain.size() - 2];
        ExpectNear(s.tips[f].rimCentre, end, 1e-6, "rim centre");
        ExpectNear(s.tips[f].pole, end + (p.tipRadius / Length(along)) * along, 1e-6, "pole");
    }
    for (const JointShape& j : s.joints) ExpectNear(j.axis, {0, 0, 0.4}, 1e-6, "joint axis");
}

// The last pose goes past full turns: the first finger's headings add up to 400, 215, 215.5 and
// -504.5 degrees, so clamping an angle would show.
INSTANTIATE_TEST_SUITE_P(
    Poses, FingerAngles,
    ::testing::Values(FingerCase{{0, 0, 0, 0}, {0, 0, 0}},
                      // Base angles alone: the first finger swings to +x, the second to -x.
                      FingerCase{{90, 0, 0, 0}, {90, 0, 0}},
                      FingerCase{{-30, 40, 35, 30}, {-25, 50, 45}},
                      FingerCase{{10, -20, 70, 95}, {-60, 120, -15}},
                      FingerCase{{400, -185, 0.5, -720}, {181, -90, 359}}));

// Checks the turning directions without ChainPoints, whose sign argument could hide the same
// mistake on both sides. The first finger's second joint lands at x = 1.2 and the second finger's
// at 2.4 - 1.6 = 0.8, both at y = 0.
TEST(Scene, FingersTurnTowardsEachOther) {
    SimFrame r = HandRecord();
    for (int k = 0; k < 7; ++k) r.value[4 + k] = 0.0f;
    r.value[4] = 90.0f;
    r.value[8] = 90.0f;
    const SceneShape s = Draw(r);
    ASSERT_TRUE(s.ok) << s.error;
    const double spacing = g_sceneParams.baseSpacing;
    EXPECT_NEAR(s.joints[1].centre.x, 2 * g_sceneParams.finger1Link[0], 1e-6);
    EXPECT_NEAR(s.joints[1].centre.y, 0.0, 1e-6);
    EXPECT_NEAR(s.joints[5].centre.x, spacing - 2 * g_sceneParams.finger2Link[0], 1e-6);
    EXPECT_NEAR(s.joints[5].centre.y, 0.0, 1e-6);
}

struct ObjectCase {
    double x, y, angle;
};

std::ostream& operator<<(std::ostream& os, const ObjectCase& c) {
    return os << "at (" << c.x << ", " << c.y << ") turned " << c.angle;
}

class ObjectPlacement : public ::testing::TestWithParam<ObjectCase> {};

// The record's y points down, so an object at y = 2.5 is drawn at -2.5. Scaling the face offset by
// 2 / side must give a unit vector, which checks the face's distance as well as its direction: for
// side 1.2 the face lies 0.6 from the centre.
TEST_P(ObjectPlacement, CentreGrowsDownwardsAndTheSquareTurnsCounterClockwise) {
    const ObjectCase c = GetParam();
    SimFrame r = HandRecord();
    r.value[1] = Units(c.x);
    r.value[2] = Units(c.y);
    r.value[3] = static_cast<float>(c.angle);
    const SceneShape s = Draw(r);
    ASSERT_TRUE(s.ok) << s.error;
    const double side = g_sceneParams.objectSide;
    ExpectNear(s.object.centre, {g_sceneParams.objectX, -g_sceneParams.objectY, 0}, 1e-6,
               "object centre");
    // Face 1 is the object's +x side.
    const Vec3 xAxis = (2.0 / side) * (s.object.faceCentre[1] - s.object.centre);
    const double a = c.angle * std::numbers::pi / 180.0;
    ExpectNear(xAxis, {std::cos(a), std::sin(a), 0}, 1e-6, "object x axis");
    // Face 2 is the object's +z side, turned to -z by the half turn; it is 1 unit thick.
    ExpectNear(s.object.faceCentre[2] - s.object.centre, {0, 0, -0.5}, 1e-6, "object +z side");
}

INSTANTIATE_TEST_SUITE_P(Poses, ObjectPlacement,
                         ::testing::Values(ObjectCase{0, 0, 90}, ObjectCase{1.2, 2.5, 0},
                                           ObjectCase{-0.5, -1.0, 30}, ObjectCase{1.2, 2.5, -30},
                                           ObjectCase{0.3, 0.7, 200}));

TEST(Scene, ObjectTurnedNinetyDegreesHasItsXAxisAlongPlusY) {
    SimFrame r = HandRecord();
    r.value[3] = 90.0f;
    const SceneShape s = Draw(r);
    ASSERT_TRUE(s.ok) << s.error;
    const Vec3 toPlusX = s.object.faceCentre[1] - s.object.centre;
    EXPECT_NEAR(toPlusX.x, 0.0, 1e-6);
    EXPECT_NEAR(toPlusX.y, g_sceneParams.objectSide / 2, 1e-6);
}

TEST(Scene, TheTimeAloneChangesNothingDrawn) {
    SimFrame r = HandRecord();
    Draw(r);
    // A copy, because the draws in the loop overwrite the recorder's list.
    const std::vector<RecordedCall> before = Gl().Calls();
    for (float t : {0.0f, 99.5f, -3.0f}) {
        r.value[0] = t;
        Draw(r);
        EXPECT_TRUE(SameCalls(Gl().Calls(), before)) << "time " << t;
    }
}

// Catches anything DrawScene might carry over from one frame to the next, since the recorder
// starts afresh both times.
TEST(Scene, TheSameRecordTwiceDrawsTheSame) {
    Draw(HandRecord(), SomeView());
    const std::vector<RecordedCall> first = Gl().Calls();
    Draw(HandRecord(), SomeView());
    EXPECT_TRUE(SameCalls(Gl().Calls(), first));
}

TEST(Scene, AChangeOfViewMovesEverythingTogether) {
    Draw(HandRecord());
    const std::vector<RecordedVertex> plain = Gl().Vertices();
    const Mat4 view = SomeView();
    Draw(HandRecord(), view);
    const std::vector<RecordedVertex>& viewed = Gl().Vertices();
    // The loop indexes both lists by k, so unequal sizes have to end the test here.
    ASSERT_EQ(viewed.size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
        ExpectNear(viewed[k].world, view.TransformPoint(plain[k].world), 1e-6,
                   "vertex " + std::to_string(k));
        // One wrong transform would fail for nearly every vertex, so the first report is enough.
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
