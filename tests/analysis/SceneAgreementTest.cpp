#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GLRecorder.h"
#include "SceneCapture.h"
#include "analysis/HandChain.h"
#include "playback/SimFrame.h"
#include "scene/Scene.h"

using namespace glrec;

namespace {

// The face of a link box that is farthest from the finger's base: where the link ends.
Vec3 LinkEnd(const BoxShape& link, const Vec3& towards) {
    Vec3 best = link.faceCentre[0];
    for (const Vec3& face : link.faceCentre)
        if (Length(face - towards) < Length(best - towards)) best = face;
    return best;
}

// For every record of the sample, drawn by the scene into the recorder: each fingertip's
// centre is the end of its finger's last link as drawn, and the object sits where the pose
// says, turned as it says.
TEST(SceneAgreement, FingertipsAreAtTheEndOfTheLastLinkTheSceneDraws) {
    FILE* in = std::fopen(TACTILO_SAMPLE_DATA, "r");
    ASSERT_NE(in, nullptr);
    SimFrame frame = {};
    long long records = 0;
    double worst = 0;
    while (ReadSimRecord(in, frame) > 0) {
        ++records;
        Gl().SetStoring(true);
        Gl().Reset();
        DrawScene(frame);
        const SceneShape shape = TakeApartScene(Gl());
        ASSERT_TRUE(shape.ok) << shape.error;
        const HandPose pose = HandPoseOf(frame);
        const BoxShape* lastLink[2] = {&shape.links[3], &shape.links[6]};
        for (int t = 0; t < 2; ++t) {
            const Vec3 tip = {pose.tip[t].centre.x * kSceneScale,
                              pose.tip[t].centre.y * kSceneScale, 0.0};
            // The end face of the last link as the scene drew it, found without the pose:
            // the face nearer the fingertip's rim than the link's centre is.
            const Vec3 end = LinkEnd(*lastLink[t], shape.tips[t].rimCentre);
            const double off = Length(end - tip);
            worst = std::max(worst, off);
            EXPECT_LT(off, 1e-9) << "record " << records << ", fingertip " << t + 1;
            // The pole points on along the link, as drawn.
            const Vec3 along = end - lastLink[t]->centre;
            const double length = Length(along);
            if (length > 1e-6) {
                EXPECT_NEAR(pose.tip[t].pole.x, along.x / length, 1e-9) << records;
                EXPECT_NEAR(pose.tip[t].pole.y, along.y / length, 1e-9) << records;
            }
        }
        const Vec3 objectCentre = {pose.objectCentre.x * kSceneScale,
                                   pose.objectCentre.y * kSceneScale, 0.0};
        EXPECT_LT(Length(shape.object.centre - objectCentre), 1e-9) << records;
        // Faces 0..5 of the box are emitted in a fixed order; the one toward the local +x
        // axis is where the pose's x axis points.
        const double half = pose.objectHalfSide * kSceneScale;
        if (half > 1e-6) {
            bool found = false;
            for (const Vec3& face : shape.object.faceCentre) {
                const Vec3 want =
                    objectCentre + half * Vec3{pose.objectAxis[0].x, pose.objectAxis[0].y, 0.0};
                found = found || Length(face - want) < 1e-9;
            }
            EXPECT_TRUE(found) << "no face of the drawn object where the pose's x axis points, "
                               << "record " << records;
        }
        if (HasFailure()) break;
    }
    std::fclose(in);
    EXPECT_EQ(records, 3000) << "the whole sample";
    RecordProperty("worst", std::to_string(worst));
}

}  // namespace
