/*
 * Checks the joint, box, fingertip and floor solids by drawing them into the recorder and reading
 * back the calls they made. The expected points come from formulas and tables kept here, apart
 * from the drawing code, and winding is checked through polygon normals computed from the recorded
 * vertices. Recorder and g_sceneParams are shared globals: the fixture resets both before each
 * test, and a test that draws several times resets the recorder in between, because recorded calls
 * add up. The fingertip also needs tipRadius set before it is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "GLRecorder.h"
#include "RecorderAssertions.h"
#include "SceneCapture.h"
#include "scene/Primitives.h"
#include "scene/Scene.h"

using namespace glrec;

namespace {

// The angle constants the solids are built with, not the full-precision ones.
constexpr double kPi = 3.141592;
// About 1.3e-6 short of a full turn, so the last column of fingertip points does not land exactly
// on the first.
constexpr double kTwoPi = 6.283184;

class PrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset leaves the storing switch alone, so it is turned on here in case an earlier test
        // switched it off.
        Gl().SetStoring(true);
        Gl().Reset();
        g_sceneParams = {};
    }
    // A reference to the shared recorder, so it shows the state after each later Reset or draw
    // without being fetched again.
    const Recorder& rec = Gl();
};

// Sum of the cross products of consecutive vertices: twice the signed area, along the normal
// of a counter-clockwise polygon.
Vec3 NewellNormal(const RecordedVertex* v, std::size_t count) {
    Vec3 n = {0, 0, 0};
    for (std::size_t k = 0; k < count; ++k) {
        const Vec3& a = v[k].world;
        // The index wraps so that the last vertex is joined to the first. For the unit square
        // (0,0), (1,0), (1,1), (0,1) at z = 0 the sum is (0, 0, 2), twice its area; seen clockwise
        // it would be (0, 0, -2).
        const Vec3& b = v[(k + 1) % count].world;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Returns a copy of the calls, since the next Reset empties the recorder's list. The recorder
// still holds the drawing afterwards, so its counters can be read too.
std::vector<RecordedCall> CallsOf(const std::function<void()>& draw) {
    Gl().Reset();
    draw();
    return Gl().Calls();
}

// Exact comparison, for coordinates that come out of the arithmetic without rounding.
void ExpectAt(const Vec3& actual, double x, double y, double z, const std::string& where) {
    EXPECT_EQ(actual.x, x) << where;
    EXPECT_EQ(actual.y, y) << where;
    EXPECT_EQ(actual.z, z) << where;
}

// A coordinate the solid holds in single precision: it must be a float, and that float must
// be the expected one or a neighbour (libm's cos and sincos may differ in the last bit).
::testing::AssertionResult IsFloatNear(double actual, double expected) {
    const float a = static_cast<float>(actual);
    // A value that survives the trip through float was a float already: 0.75 passes, while the
    // double 0.1 does not.
    if (static_cast<double>(a) != actual) {
        return ::testing::AssertionFailure() << actual << " is not single precision";
    }
    const float e = static_cast<float>(expected);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // One step either way is allowed. Around an expected 0 the neighbours are the smallest
    // denormals, so a zero is in effect checked exactly.
    if (a == e || a == std::nextafter(e, -kInf) || a == std::nextafter(e, kInf)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << std::hexfloat << actual << " is not " << expected << std::defaultfloat;
}

void ExpectFloatAt(const Vec3& actual, double x, double y, double z, const std::string& where) {
    EXPECT_TRUE(IsFloatNear(actual.x, x)) << where;
    EXPECT_TRUE(IsFloatNear(actual.y, y)) << where;
    EXPECT_TRUE(IsFloatNear(actual.z, z)) << where;
}

// ---- Joint ---------------------------------------------------------------------------------

struct RingPoint {
    double x, y;
};

// Ring point k of an n-sided joint, rounded to single precision as the ring table holds it.
RingPoint JointRing(int n, int k) {
    // c is half a step, so point k lies at (2k - 1) * kPi / n. With n = 8 points 0 and 1 are at
    // about -22.5 and 22.5 degrees, which centres side 0 on the x axis.
    const double c = kPi / n;
    const double a = k * (c + c) - c;
    return {static_cast<float>(0.15 * std::cos(a)), static_cast<float>(0.15 * std::sin(a))};
}

class JointSides : public PrimitivesTest, public ::testing::WithParamInterface<int> {};

TEST_P(JointSides, CapsAndSidesFollowTheRing) {
    const int n = GetParam();
    DrawJoint(static_cast<short>(n));
    const double top = static_cast<float>(0.2);
    const double bottom = static_cast<float>(-0.2);

    // Two caps and n sides. The check has to stop the test, because the blocks are indexed below.
    ASSERT_EQ(rec.Blocks().size(), static_cast<std::size_t>(n + 2));
    const RecordedBlock& topCap = rec.Blocks()[0];
    const RecordedBlock& bottomCap = rec.Blocks()[1];
    ASSERT_EQ(topCap.mode, static_cast<GLenum>(GL_POLYGON));
    ASSERT_EQ(topCap.count, static_cast<std::size_t>(n));
    ASSERT_EQ(bottomCap.mode, static_cast<GLenum>(GL_POLYGON));
    ASSERT_EQ(bottomCap.count, static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const RingPoint t = JointRing(n, k);
        const RecordedVertex& vt = rec.BlockVertices(topCap)[k];
        ExpectFloatAt(vt.local, t.x, t.y, top, "top cap vertex " + std::to_string(k));
        ExpectFloatAt(vt.normal, 0, 0, 1, "top cap normal");
        // The bottom cap walks the ring backwards so it faces -z.
        const RingPoint b = JointRing(n, n - 1 - k);
        const RecordedVertex& vb = rec.BlockVertices(bottomCap)[k];
        ExpectFloatAt(vb.local, b.x, b.y, bottom, "bottom cap vertex " + std::to_string(k));
        ExpectFloatAt(vb.normal, 0, 0, -1, "bottom cap normal");
    }

    for (int k = 0; k < n; ++k) {
        // Blocks 0 and 1 are the caps, so side k is block 2 + k.
        const RecordedBlock& side = rec.Blocks()[2 + k];
        ASSERT_EQ(side.mode, static_cast<GLenum>(GL_POLYGON));
        ASSERT_EQ(side.count, 4u);
        const RecordedVertex* v = rec.BlockVertices(side);
        const RingPoint p = JointRing(n, k);
        // The modulo closes the ring: the last side ends at point 0. With n = 1 both edges of the
        // only side are the same point, and it still has four vertices.
        const RingPoint q = JointRing(n, (k + 1) % n);
        const std::string where = "side " + std::to_string(k);
        ExpectFloatAt(v[0].local, p.x, p.y, top, where);
        ExpectFloatAt(v[1].local, p.x, p.y, bottom, where);
        ExpectFloatAt(v[2].local, q.x, q.y, bottom, where);
        ExpectFloatAt(v[3].local, q.x, q.y, top, where);
        // Unnormalised: the side normals are the ring points, 0.15 long.
        ExpectFloatAt(v[0].normal, p.x, p.y, 0, where);
        ExpectFloatAt(v[1].normal, p.x, p.y, 0, where);
        ExpectFloatAt(v[2].normal, q.x, q.y, 0, where);
        ExpectFloatAt(v[3].normal, q.x, q.y, 0, where);
        EXPECT_NEAR(Length(v[0].normal), 0.15, 1e-7) << where;
    }
}

TEST_P(JointSides, EveryFaceIsCounterClockwiseFromOutside) {
    const int n = GetParam();
    if (n < 3) GTEST_SKIP() << "fewer than three sides enclose nothing";
    DrawJoint(static_cast<short>(n));
    const auto& blocks = rec.Blocks();
    EXPECT_GT(NewellNormal(rec.BlockVertices(blocks[0]), blocks[0].count).z, 0.0);
    EXPECT_LT(NewellNormal(rec.BlockVertices(blocks[1]), blocks[1].count).z, 0.0);
    for (std::size_t k = 2; k < blocks.size(); ++k) {
        const RecordedVertex* v = rec.BlockVertices(blocks[k]);
        // Vertices 0 and 3 lie on the two edges of the side, so the sum of their normals points
        // outwards through its middle. A positive dot product means the winding agrees with that
        // direction.
        EXPECT_GT(Dot(NewellNormal(v, 4), v[0].normal + v[3].normal), 0.0) << "side " << k - 2;
    }
}

// One and two sides are flat shapes that must still follow the ring; sixteen is the largest count
// that is drawn as given.
INSTANTIATE_TEST_SUITE_P(Counts, JointSides, ::testing::Values(1, 2, 3, 5, 8, 16));

TEST_F(PrimitivesTest, JointAboveSixteenSidesDrawsAsSixteen) {
    const auto sixteen = CallsOf([] { DrawJoint(16); });
    // Two caps of 16 vertices and 16 sides of 4, 96 in all. This reads what the CallsOf above left
    // in the recorder.
    ASSERT_EQ(Gl().VertexCount(), 2u * 16 + 16 * 4);
    // Up to the largest short, where a count used without the limit would run far past sixteen.
    for (short n : {17, 40, 1000, 32767}) {
        EXPECT_TRUE(SameCalls(CallsOf([n] { DrawJoint(n); }), sixteen)) << "n = " << n;
    }
}

TEST_F(PrimitivesTest, JointWithNoSidesEmitsNoVertex) {
    // Down to the smallest short, whose negation does not fit in a short.
    for (short n : {0, -1, -16, -32768}) {
        Gl().Reset();
        DrawJoint(n);
        EXPECT_EQ(rec.VertexCount(), 0u) << "n = " << n;
        EXPECT_EQ(rec.ErrorCount(), 0) << "n = " << n;
    }
}

// ---- Box -----------------------------------------------------------------------------------

// Corner k of a box with half extents (ha, hb, hc).
Vec3 BoxCorner(int k, double ha, double hb, double hc) {
    // Corners 0 to 3 go round the face at -z, counter-clockwise seen from +z; corner k + 4 lies
    // straight above corner k.
    static constexpr int kSign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    return {kSign[k][0] * ha, kSign[k][1] * hb, kSign[k][2] * hc};
}

struct BoxFace {
    Vec3 normal;
    // Indices into BoxCorner, in the order the vertices are sent.
    int emitted[4];
};
// The order of the faces and of the corners within a face are both part of what is checked. Face 0
// runs 3, 2, 1, 0, the reverse of the corner numbering, so that it is counter-clockwise seen from
// below.
constexpr BoxFace kBoxFaces[6] = {
    {{0, 0, -1}, {3, 2, 1, 0}}, {{1, 0, 0}, {2, 6, 5, 1}},  {{0, 0, 1}, {6, 7, 4, 5}},
    {{-1, 0, 0}, {7, 3, 0, 4}}, {{0, -1, 0}, {0, 1, 5, 4}}, {{0, 1, 0}, {7, 6, 2, 3}},
};

struct BoxCase {
    double a, b, c;
};

// Lets Google Test print the extents of a failing case.
std::ostream& operator<<(std::ostream& os, const BoxCase& c) {
    return os << c.a << " x " << c.b << " x " << c.c;
}

class BoxExtents : public PrimitivesTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxExtents, SixFacesInTableOrderWithOneNormalEach) {
    const auto [a, b, c] = GetParam();
    DrawBox(a, b, c);

    const auto& calls = rec.Calls();
    // Begin and End, and for each of six faces one normal and four vertices: 32 calls. Face f
    // therefore starts at call 1 + 5 * f.
    ASSERT_EQ(calls.size(), 2u + 6 * 5);
    EXPECT_EQ(calls.front().call, Call::Begin);
    EXPECT_EQ(calls.front().arg[0], GL_QUADS);
    EXPECT_EQ(calls.back().call, Call::End);
    for (int f = 0; f < 6; ++f) {
        const RecordedCall& normal = calls[1 + 5 * f];
        ASSERT_EQ(normal.call, Call::Normal) << "face " << f;
        const Vec3& n = kBoxFaces[f].normal;
        EXPECT_EQ(normal.arg[0], n.x);
        EXPECT_EQ(normal.arg[1], n.y);
        EXPECT_EQ(normal.arg[2], n.z);
        for (int e = 0; e < 4; ++e) {
            const RecordedCall& vertex = calls[2 + 5 * f + e];
            ASSERT_EQ(vertex.call, Call::Vertex);
            const Vec3 p = BoxCorner(kBoxFaces[f].emitted[e], a / 2, b / 2, c / 2);
            // Exact equality holds because halving does not round here. With a zero extent a
            // corner may be -0.0, which compares equal to 0.0.
            EXPECT_EQ(vertex.arg[0], p.x) << "face " << f << " vertex " << e;
            EXPECT_EQ(vertex.arg[1], p.y) << "face " << f << " vertex " << e;
            EXPECT_EQ(vertex.arg[2], p.z) << "face " << f << " vertex " << e;
        }
    }
}

TEST_P(BoxExtents, FacesHaveTheirAreaAndFaceOutwards) {
    const auto [a, b, c] = GetParam();
    DrawBox(a, b, c);
    ASSERT_EQ(rec.Blocks().size(), 1u);
    const RecordedVertex* v = rec.BlockVertices(rec.Blocks()[0]);
    // A face's area is the product of the two extents across its normal.
    const double extent[3] = {a, b, c};
    for (int f = 0; f < 6; ++f) {
        const Vec3& n = kBoxFaces[f].normal;
        // The one component of the normal that is not zero tells the axis; the next two indices
        // modulo 3 are the extents that span the face. For 2 x 4 x 6 the +x face has area 4 * 6 =
        // 24, so the vector below is 48 long.
        const int axis = n.x != 0 ? 0 : n.y != 0 ? 1 : 2;
        const double area = extent[(axis + 1) % 3] * extent[(axis + 2) % 3];
        const Vec3 newell = NewellNormal(v + 4 * f, 4);
        EXPECT_DOUBLE_EQ(Dot(newell, n), 2.0 * area) << "face " << f;
        // Length and dot product being equal means the vector has no part across the normal, so
        // the face is square to its axis.
        EXPECT_DOUBLE_EQ(Length(newell), 2.0 * area) << "face " << f;
    }
}

// Boxes with one extent or all three at zero must still send six faces, with areas that shrink to
// zero where they should.
INSTANTIATE_TEST_SUITE_P(Extents, BoxExtents,
                         ::testing::Values(BoxCase{2, 4, 6}, BoxCase{0.15, 3.5, 0.15},
                                           BoxCase{0, 4, 6}, BoxCase{2, 0, 6}, BoxCase{2, 4, 0},
                                           BoxCase{0, 0, 0}));

TEST_F(PrimitivesTest, BoxWithAZeroExtentHasCoincidingFacesAcrossIt) {
    DrawBox(2, 0, 6);
    const RecordedVertex* v = rec.BlockVertices(rec.Blocks()[0]);
    // Faces 4 (-y) and 5 (+y) lie in the same plane and cover the same rectangle.
    for (int e = 0; e < 4; ++e) {
        // Four vertices a face: face 4 begins at vertex 16 and face 5 at vertex 20.
        EXPECT_EQ(v[16 + e].local.y, 0.0);
        EXPECT_EQ(v[20 + e].local.y, 0.0);
    }
    // The same rectangle wound in opposite directions, so the two normals cancel.
    EXPECT_EQ(NewellNormal(v + 16, 4).y, -NewellNormal(v + 20, 4).y);
}

TEST_F(PrimitivesTest, BoxIsPlacedInTheCurrentModelviewFrame) {
    // The rotation acts first. Corner (-1, 2, -3) turns to (-2, -1, -3) and then moves to (-1, 1,
    // 0), the values expected below. They are compared with a tolerance because the cosine of 90
    // degrees does not come out as exactly 0.
    const Mat4 frame = Translation(1, 2, 3) * Rotation(90, 0, 0, 1);
    Gl().Reset(frame);
    DrawBox(2, 4, 6);
    const RecordedVertex& first = rec.Vertices()[0];  // C3 = (-1, 2, -3)
    EXPECT_NEAR(first.world.x, 1 - 2, 1e-12);
    EXPECT_NEAR(first.world.y, 2 - 1, 1e-12);
    EXPECT_NEAR(first.world.z, 3 - 3, 1e-12);
    EXPECT_EQ(rec.Modelview(), frame);
}

// ---- Fingertip -----------------------------------------------------------------------------

struct TipPoint {
    double x, y, z;
};

// P(i, j) of an n-step fingertip of radius r: trigonometric factors in single precision,
// scaled by the radius and stored in single precision.
TipPoint TipVertex(int n, int i, int j, double r) {
    // Integer division: n = 7 gives 3 latitude steps, the same as n = 6.
    const int half = n / 2;
    const double theta = i * kTwoPi / n;
    // j = 0 is the pole at a quarter turn and j = half is the rim at 0. With n = 20, j = 5 is
    // halfway, about 45 degrees.
    const double phi = (1.0 - static_cast<double>(j) / half) * kPi * 0.5;
    // Rounded to float before the radius is applied and again after it. Rounding only once could
    // change the last bit.
    const float fx = static_cast<float>(std::cos(phi) * std::cos(theta));
    const float fy = static_cast<float>(std::cos(phi) * std::sin(theta));
    const float fz = static_cast<float>(std::sin(phi));
    return {static_cast<float>(r * fx), static_cast<float>(r * fy), static_cast<float>(r * fz)};
}

class FingertipSteps : public PrimitivesTest, public ::testing::WithParamInterface<int> {};

TEST_P(FingertipSteps, PatchesAndBaseFollowThePointTable) {
    const int n = GetParam();
    const int half = n / 2;
    const double r = 0.75;
    g_sceneParams.tipRadius = r;
    DrawFingertip(static_cast<short>(n));

    // A block for each patch and one for the base: n = 7 gives 7 * 3 + 1 = 22.
    ASSERT_EQ(rec.Blocks().size(), static_cast<std::size_t>(n * half + 1));
    std::size_t block = 0;
    for (int i = 0; i < n; ++i) {
        // The patches run from pole to rim in one column before the next column starts.
        for (int j = 1; j <= half; ++j, ++block) {
            const RecordedBlock& patch = rec.Blocks()[block];
            ASSERT_EQ(patch.mode, static_cast<GLenum>(GL_QUADS));
            ASSERT_EQ(patch.count, 4u);
            // Column i + 1 is not wrapped, so the last patch uses column n, whose angle is kTwoPi
            // and not 0.
            const TipPoint expected[4] = {TipVertex(n, i, j - 1, r), TipVertex(n, i, j, r),
                                          TipVertex(n, i + 1, j, r), TipVertex(n, i + 1, j - 1, r)};
            for (int e = 0; e < 4; ++e) {
                const RecordedVertex& v = rec.BlockVertices(patch)[e];
                const std::string where = "patch (" + std::to_string(i) + ", " + std::to_string(j) +
                                          ") vertex " + std::to_string(e);
                ExpectFloatAt(v.local, expected[e].x, expected[e].y, expected[e].z, where);
                // On a sphere about the origin the position is also the outward direction, so the
                // same point serves as normal and is as long as the radius.
                ExpectFloatAt(v.normal, expected[e].x, expected[e].y, expected[e].z, where);
            }
        }
    }

    // The loops leave block at n * half, the one after the last patch.
    const RecordedBlock& base = rec.Blocks()[block];
    ASSERT_EQ(base.mode, static_cast<GLenum>(GL_POLYGON));
    ASSERT_EQ(base.count, static_cast<std::size_t>(n));
    for (int e = 0; e < n; ++e) {
        // Walks the rim from column n down to column 1, against the direction of the patches, so
        // that the base faces -z.
        const TipPoint p = TipVertex(n, n - e, half, r);
        const RecordedVertex& v = rec.BlockVertices(base)[e];
        ExpectFloatAt(v.local, p.x, p.y, p.z, "base vertex " + std::to_string(e));
        ExpectFloatAt(v.normal, 0, 0, -1, "base normal");
    }
}

TEST_P(FingertipSteps, LatitudeStepsSpanPoleToRim) {
    const int n = GetParam();
    const int half = n / 2;  // an odd count loses its last half step
    const double r = 0.75;
    g_sceneParams.tipRadius = r;
    DrawFingertip(static_cast<short>(n));
    ASSERT_FALSE(rec.Blocks().empty());
    // Along the first meridian: pole first, rim last, latitude rising by pi / (2 * half).
    const RecordedVertex* firstPatch = rec.BlockVertices(rec.Blocks()[0]);
    EXPECT_NEAR(firstPatch[0].local.z, r, 1e-6);
    // Patch half - 1 is the last one of the first column, and its vertex 1 is on the rim.
    const RecordedVertex* rimPatch = rec.BlockVertices(rec.Blocks()[half - 1]);
    EXPECT_NEAR(rimPatch[1].local.z, 0.0, 1e-6);
    // The first step down from the pole: with n = 20 it is 9 degrees, which leaves a latitude of
    // 81.
    EXPECT_NEAR(std::asin(firstPatch[1].local.z / r), kPi / 2 - kPi / (2 * half), 1e-6);
    // Every surface normal is as long as the radius.
    for (std::size_t k = 0; k + 1 < rec.Blocks().size(); ++k) {
        // The last block is left out of this loop because the base has a unit normal, not one as
        // long as the radius.
        for (std::size_t e = 0; e < 4; ++e) {
            EXPECT_NEAR(Length(rec.BlockVertices(rec.Blocks()[k])[e].normal), r, 1e-6);
        }
    }
}

TEST_P(FingertipSteps, EveryFaceIsCounterClockwiseFromOutside) {
    const int n = GetParam();
    if (n < 3) GTEST_SKIP() << "two steps enclose nothing";
    g_sceneParams.tipRadius = 0.75;
    DrawFingertip(static_cast<short>(n));
    const auto& blocks = rec.Blocks();
    for (std::size_t k = 0; k + 1 < blocks.size(); ++k) {
        const RecordedVertex* v = rec.BlockVertices(blocks[k]);
        // The solid is centred on the origin, so a patch's centre also points outwards. This holds
        // at the pole too, where two corners nearly meet and the patch is close to a triangle.
        const Vec3 centre = 0.25 * (v[0].local + v[1].local + v[2].local + v[3].local);
        EXPECT_GT(Dot(NewellNormal(v, 4), centre), 0.0) << "patch " << k;
    }
    EXPECT_LT(NewellNormal(rec.BlockVertices(blocks.back()), blocks.back().count).z, 0.0);
}

// Two is the smallest count that draws anything and twenty the largest drawn as given; the odd
// ones check the halving.
INSTANTIATE_TEST_SUITE_P(Counts, FingertipSteps, ::testing::Values(2, 3, 4, 7, 9, 19, 20));

TEST_F(PrimitivesTest, FingertipOfTwentyStepsHasTwoHundredPatchesOnTwoHundredThirtyOnePoints) {
    g_sceneParams.tipRadius = 1.0;
    DrawFingertip(20);
    // 20 columns of 10 patches, and the base.
    ASSERT_EQ(rec.Blocks().size(), 201u);
    EXPECT_EQ(rec.Blocks().back().count, 20u);
    // Patches visit every point of the 21 x 11 table and no other.
    std::vector<std::array<double, 3>> points;
    for (const RecordedVertex& v : rec.Vertices()) {
        const std::array<double, 3> p = {v.local.x, v.local.y, v.local.z};
        // Exact comparison is enough, since a table point used by several patches is sent with the
        // same bits each time.
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    EXPECT_LE(points.size(), 21u * 11u);
    // The pole row counts in full as well: kPi / 2 is slightly less than a right angle, so the
    // cosine there is about 3e-7 and the pole points of different columns stay apart.
    EXPECT_GE(points.size(), 20u * 11u);  // column 20 may repeat column 0
}

TEST_F(PrimitivesTest, FingertipAboveTwentyStepsDrawsAsTwenty) {
    g_sceneParams.tipRadius = 0.4;
    const auto twenty = CallsOf([] { DrawFingertip(20); });
    for (short n : {21, 64, 32767}) {
        EXPECT_TRUE(SameCalls(CallsOf([n] { DrawFingertip(n); }), twenty)) << "n = " << n;
    }
}

TEST_F(PrimitivesTest, FingertipBelowTwoStepsDrawsNothing) {
    g_sceneParams.tipRadius = 0.4;
    // A count of 1 halves to no latitude steps at all; zero and the negative counts must be turned
    // away as well.
    for (short n : {1, 0, -1, -20, -32768}) {
        Gl().Reset();
        DrawFingertip(n);
        EXPECT_EQ(rec.VertexCount(), 0u) << "n = " << n;
        EXPECT_EQ(rec.ErrorCount(), 0) << "n = " << n;
    }
}

TEST_F(PrimitivesTest, FingertipReadsTheRadiusOnEveryCall) {
    g_sceneParams.tipRadius = 0.5;
    DrawFingertip(20);
    // The first vertex is the pole, so its z is the radius. A radius kept from the first drawing
    // would still give 0.5 after the change below.
    EXPECT_NEAR(rec.Vertices()[0].local.z, 0.5, 1e-7);
    Gl().Reset();
    g_sceneParams.tipRadius = 2.0;
    DrawFingertip(20);
    EXPECT_NEAR(rec.Vertices()[0].local.z, 2.0, 1e-6);
}

// ---- Floor ---------------------------------------------------------------------------------

class FloorHeight : public PrimitivesTest, public ::testing::WithParamInterface<double> {};

TEST_P(FloorHeight, SquaresCoverTheBoardInRowsWithAlternatingColours) {
    const double h = GetParam();
    DrawFloor(h);
    ASSERT_EQ(rec.Blocks().size(), 1u);
    ASSERT_EQ(rec.Blocks()[0].mode, static_cast<GLenum>(GL_QUADS));
    // 41 rows along z, i from -20 to 20, of 40 squares along x, j from -20 to 19.
    ASSERT_EQ(rec.Blocks()[0].count, 1640u * 4);

    // One normal, before the first square; one colour per square.
    int normals = 0, colours = 0;
    for (const RecordedCall& c : rec.Calls()) {
        if (c.call == Call::Normal) {
            ++normals;
            // No colour has been seen yet, so the normal comes before the first square.
            EXPECT_EQ(colours, 0);
            EXPECT_EQ(c.arg[0], 0.0);
            EXPECT_EQ(c.arg[1], 1.0);
            EXPECT_EQ(c.arg[2], 0.0);
        }
        if (c.call == Call::Colour) ++colours;
    }
    EXPECT_EQ(normals, 1);
    EXPECT_EQ(colours, 1640);

    const Colour even = {1.0, 1.0, 0.5, 1.0};
    const Colour odd = {0.5, 1.0, 1.0, 1.0};
    const RecordedVertex* v = rec.Vertices().data();
    std::size_t square = 0;
    for (int i = -20; i <= 20; ++i) {
        for (int j = -20; j <= 19; ++j, ++square) {
            const RecordedVertex* q = v + 4 * square;
            const std::string where = "square i " + std::to_string(i) + " j " + std::to_string(j);
            // A square goes along z first and then along x, which makes it counter-clockwise seen
            // from above.
            ExpectAt(q[0].local, j, h, i, where);
            ExpectAt(q[1].local, j, h, i + 1, where);
            ExpectAt(q[2].local, j + 1, h, i + 1, where);
            ExpectAt(q[3].local, j + 1, h, i, where);
            // Compared with 0 because the remainder of a negative odd sum is -1: i = -20, j = -19
            // gives -39 % 2 = -1, which must count as odd.
            EXPECT_EQ(q[0].colour, ((i + j) % 2 == 0) ? even : odd) << where;
            EXPECT_GT(NewellNormal(q, 4).y, 0.0) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, FloorHeight, ::testing::Values(2.0, 0.0, -3.5));

TEST_F(PrimitivesTest, FloorCornerSquareAndItsNeighboursAndTheColourLeftCurrent) {
    DrawFloor(2.0);
    const auto& v = rec.Vertices();
    const Colour yellowish = {1.0, 1.0, 0.5, 1.0};
    const Colour cyanish = {0.5, 1.0, 1.0, 1.0};
    ExpectAt(v[0].local, -20, 2.0, -20, "corner square");
    EXPECT_EQ(v[0].colour, yellowish);
    ExpectAt(v[4].local, -19, 2.0, -20, "next along x");
    EXPECT_EQ(v[4].colour, cyanish);
    // A row is 40 squares of 4 vertices, so vertex 160 starts the second row.
    ExpectAt(v[40 * 4].local, -20, 2.0, -19, "next along z");
    EXPECT_EQ(v[40 * 4].colour, cyanish);
    // The last square has i = 20 and j = 19, an odd sum, and its colour stays current after the
    // drawing.
    EXPECT_EQ(rec.CurrentColour(), cyanish);

    double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    for (const RecordedVertex& p : v) {
        minX = std::min(minX, p.local.x);
        maxX = std::max(maxX, p.local.x);
        minZ = std::min(minZ, p.local.z);
        maxZ = std::max(maxZ, p.local.z);
    }
    EXPECT_EQ(minX, -20.0);
    EXPECT_EQ(maxX, 20.0);
    EXPECT_EQ(minZ, -20.0);
    // One more than the x limit, because there are 41 rows along z but 40 squares in each.
    EXPECT_EQ(maxZ, 21.0);
}

// ---- What every primitive leaves alone -----------------------------------------------------

struct PrimitiveCase {
    const char* name;
    std::function<void()> draw;
    bool setsColour;
};

TEST_F(PrimitivesTest, NoPrimitiveTouchesAMatrixAndOnlyTheFloorSetsAColour) {
    const PrimitiveCase cases[] = {
        {"joint", [] { DrawJoint(16); }, false},
        {"box", [] { DrawBox(1, 2, 3); }, false},
        {"fingertip", [] { DrawFingertip(20); }, false},
        {"floor", [] { DrawFloor(2.0); }, true},
    };
    // A frame that is not the identity, so that replacing the matrix instead of leaving it alone
    // would show.
    const Mat4 frame = Rotation(30, 1, 2, 3) * Translation(4, 5, 6);
    g_sceneParams.tipRadius = 0.3;
    for (const PrimitiveCase& c : cases) {
        Gl().Reset(frame);
        // Set after Reset, which puts the colour back to white. A colour other than the initial
        // one shows whether a primitive draws with what the caller chose.
        Gl().SetColour(0.25, 0.5, 0.75, 1.0);
        c.draw();
        EXPECT_EQ(rec.StackDepth(), 1) << c.name;
        EXPECT_EQ(rec.Modelview(), frame) << c.name;
        EXPECT_EQ(rec.ErrorCount(), 0) << c.name;
        EXPECT_GT(rec.VertexCount(), 0u) << c.name;
        int colourCalls = 0;
        for (const RecordedCall& call : rec.Calls()) {
            EXPECT_NE(call.call, Call::PushMatrix) << c.name;
            EXPECT_NE(call.call, Call::PopMatrix) << c.name;
            EXPECT_NE(call.call, Call::Rotate) << c.name;
            EXPECT_NE(call.call, Call::Translate) << c.name;
            if (call.call == Call::Colour) ++colourCalls;
        }
        // The colour call above is the test's own.
        EXPECT_EQ(colourCalls > 1, c.setsColour) << c.name;
        if (!c.setsColour) {
            for (const RecordedVertex& v : rec.Vertices()) {
                // The parentheses keep the macro from taking the commas in the braces as
                // separators between its arguments.
                EXPECT_EQ(v.colour, (Colour{0.25, 0.5, 0.75, 1.0})) << c.name;
            }
        }
    }
}

}  // namespace
