// The object's centre and the sphere that holds hand and object, against what the scene
// actually draws (recorded vertices in world coordinates).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GLRecorder.h"
#include "SceneCapture.h"
#include "playback/SimFrame.h"
#include "scene/Scene.h"
#include "scene/SceneExtent.h"

using namespace glrec;

namespace {

constexpr float Units(double drawing) {
    return static_cast<float>(drawing / 30.0);
}

SimFrame Record(double x, double y, double turn, const float (&angles)[7], double tip) {
    SimFrame f = {};
    float* v = f.value;
    v[1] = Units(x);
    v[2] = Units(y);
    v[3] = static_cast<float>(turn);
    for (int k = 0; k < 7; ++k) v[4 + k] = angles[k];
    const double links[7] = {0.6, 0.5, 0.45, 0.25, 0.8, 0.7, 0.3};
    for (int k = 0; k < 7; ++k) v[11 + k] = Units(links[k]);
    v[18] = Units(1.2);
    v[19] = Units(2.4);
    v[20] = Units(tip);
    return f;
}

double Farthest(const std::vector<Vec3>& points, const ScenePoint& c) {
    double most = 0;
    for (const Vec3& p : points)
        most = std::max(most, std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) +
                                        (p.z - c.z) * (p.z - c.z)));
    return most;
}

TEST(SceneExtent, HoldsEveryVertexOfHandAndObjectAndNoMore) {
    const float bent[7] = {-30, 40, 35, 30, -25, 50, 45};
    const float straight[7] = {0, 0, 0, 0, 0, 0, 0};
    const float wide[7] = {80, -20, 10, 5, 70, -30, 15};
    const struct {
        const char* name;
        SimFrame record;
    } cases[] = {
        {"bent", Record(1.2, 2.5, 12, bent, 0.18)},
        {"straight", Record(0.4, 3.0, -40, straight, 0.3)},
        {"wide", Record(-2.0, 1.0, 95, wide, 0.1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_simFrame = c.record;
        Gl().SetStoring(true);
        Gl().Reset();
        DrawScene();
        const SceneShape shape = TakeApartScene(Gl());
        ASSERT_TRUE(shape.ok) << shape.error;

        const SceneExtent extent = HandAndObjectExtent(c.record);
        // The centre is the drawn object box's centre.
        EXPECT_NEAR(extent.objectCentre.x, shape.object.centre.x, 1e-6);
        EXPECT_NEAR(extent.objectCentre.y, shape.object.centre.y, 1e-6);
        EXPECT_NEAR(extent.objectCentre.z, shape.object.centre.z, 1e-6);
        const ScenePoint centre = ObjectCentre(c.record);
        EXPECT_NEAR(centre.x, shape.object.centre.x, 1e-6);
        EXPECT_NEAR(centre.y, shape.object.centre.y, 1e-6);

        // Every vertex drawn after the floor (the hand and the object) lies inside the sphere,
        // and the sphere is larger than the farthest of them by less than a joint.
        std::vector<Vec3> drawn;
        const auto& blocks = Gl().Blocks();
        bool floor = true;
        for (const RecordedBlock& b : blocks) {
            const RecordedVertex* v = Gl().BlockVertices(b);
            // The floor is the run of blocks in the plane y = kFloorHeight drawn first.
            if (floor && std::abs(v[0].world.y - kFloorHeight) < 1e-9) continue;
            floor = false;
            for (std::size_t k = 0; k < b.count; ++k) drawn.push_back(v[k].world);
        }
        ASSERT_FALSE(drawn.empty());
        const double farthest = Farthest(drawn, extent.objectCentre);
        EXPECT_LE(farthest, extent.radius + 1e-6);
        EXPECT_GE(farthest, extent.radius - 0.25);
    }
}

}  // namespace
