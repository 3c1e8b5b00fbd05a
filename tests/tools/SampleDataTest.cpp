#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "GLRecorder.h"
#include "SceneCapture.h"
#include "playback/SimFrame.h"
#include "scene/Scene.h"
#include "tools/SampleMotion.h"

using namespace glrec;

namespace {

const std::filesystem::path kSampleFile = TACTILO_SAMPLE_DATA;

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads the committed file the way the viewer does: through the record reader, from the
// working directory, one record per call.
class SampleThroughTheReader : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(kSampleFile.parent_path());
        g_simFrame = {};
        OpenSimFile();
        ASSERT_NE(g_pSimFile, nullptr) << SimFileOpenErrorMessage();
    }
    void TearDown() override {
        CloseSimFile();
        std::filesystem::current_path(m_previous);
    }

    // Draws every record into the recorder from `view` and hands the solids to `check`.
    template <typename Check>
    int DrawEveryRecord(const Mat4& view, Check check) {
        Gl().SetStoring(true);
        int records = 0;
        for (;;) {
            const SimFrame before = g_simFrame;
            SimFrame probe = g_simFrame;
            probe.value[0] = -1.0f;  // time never goes negative in the sample
            g_simFrame = probe;
            ReadSimFrame();
            if (g_simFrame.value[0] == -1.0f) {
                g_simFrame = before;
                break;
            }
            ++records;
            Gl().Reset(view);
            DrawScene();
            const SceneShape shape = TakeApartScene(Gl());
            EXPECT_TRUE(shape.ok) << shape.error;
            if (!shape.ok) break;
            check(records, shape);
            if (::testing::Test::HasFatalFailure()) break;
        }
        return records;
    }

private:
    std::filesystem::path m_previous;
};

Vec3 Normalised(const Vec3& v) {
    return (1.0 / Length(v)) * v;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The camera's look-at matrix, as gluLookAt builds it.
Mat4 LookAt(const Vec3& eye, const Vec3& centre, const Vec3& up) {
    const Vec3 f = Normalised(centre - eye);
    const Vec3 s = Normalised(Cross(f, up));
    const Vec3 u = Cross(s, f);
    Mat4 m = Mat4::Identity();
    m.m[0] = s.x;
    m.m[4] = s.y;
    m.m[8] = s.z;
    m.m[1] = u.x;
    m.m[5] = u.y;
    m.m[9] = u.z;
    m.m[2] = -f.x;
    m.m[6] = -f.y;
    m.m[10] = -f.z;
    return m * Translation(-eye.x, -eye.y, -eye.z);
}

TEST(SampleData, TheCommittedFileIsWhatTheGeneratorWritesNow) {
    const std::string committed = ReadWholeFile(kSampleFile);
    const std::string generated = sample::SampleText();
    ASSERT_FALSE(generated.empty()) << "the generator could not solve the motion";
    if (committed == generated) return;
    const auto a = Lines(committed);
    const auto b = Lines(generated);
    std::size_t line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
    FAIL() << kSampleFile << " differs from the generator's output first at line " << line + 1
           << " (" << a.size() << " lines against " << b.size()
           << "); rebuild the target tactilo_update_sample";
}

TEST(SampleData, EveryLineIsOneRecordOfTwentyOneNumbersWithTheTimeInSeconds) {
    const auto lines = Lines(ReadWholeFile(kSampleFile));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(sample::kRecordCount));
    EXPECT_LT(ReadWholeFile(kSampleFile).size(), 500u * 1024) << "the sample should stay small";
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::istringstream in(lines[n]);
        std::vector<double> values;
        for (std::string word; in >> word;) {
            char* end = nullptr;
            values.push_back(std::strtod(word.c_str(), &end));
            EXPECT_EQ(*end, '\0') << "line " << n + 1 << ": " << word;
        }
        ASSERT_EQ(values.size(), 21u) << "line " << n + 1;
        EXPECT_NEAR(values[0], n * sample::kTimeStep, 1e-9) << "line " << n + 1;
    }
}

TEST_F(SampleThroughTheReader, EachFingertipRestsOnItsSideOfTheObjectAsTheSceneDrawsIt) {
    double minAngle = 1e9, maxAngle = -1e9;
    Vec3 lowCentre = {1e9, 1e9, 0}, highCentre = {-1e9, -1e9, 0};
    double worstGap = 0.0;
    SimFrame first = {};
    const int records = DrawEveryRecord(Mat4::Identity(), [&](int n, const SceneShape& s) {
        if (n == 1) first = g_simFrame;
        // Lengths, side, spacing and radius stay as they were in the first record.
        for (int v = 11; v <= 20; ++v) ASSERT_EQ(g_simFrame.value[v], first.value[v]);
        const double side = g_sceneParams.objectSide;
        minAngle = std::min(minAngle, g_sceneParams.objectAngle);
        maxAngle = std::max(maxAngle, g_sceneParams.objectAngle);
        lowCentre = {std::min(lowCentre.x, s.object.centre.x),
                     std::min(lowCentre.y, s.object.centre.y), 0};
        highCentre = {std::max(highCentre.x, s.object.centre.x),
                      std::max(highCentre.y, s.object.centre.y), 0};

        // The first finger presses on the object's -x side (face 3), the second on its +x
        // side (face 1), whichever way the object has turned.
        const int faceOf[2] = {3, 1};
        for (int f = 0; f < 2; ++f) {
            const Vec3 faceCentre = s.object.faceCentre[faceOf[f]];
            const Vec3 outward = Normalised(faceCentre - s.object.centre);
            const Vec3 along = Cross({0, 0, 1}, outward);
            double gap = 1e9;
            Vec3 nearest = {};
            for (const Vec3& p : s.tips[f].point) {
                const double d = Dot(p - faceCentre, outward);
                if (d < gap) {
                    gap = d;
                    nearest = p;
                }
            }
            worstGap = std::max(worstGap, std::fabs(gap) / side);
            EXPECT_LE(std::fabs(gap), 0.02 * side) << "record " << n << " finger " << f + 1;
            // The touching point is on the side, not beyond its ends or faces.
            EXPECT_LE(std::fabs(Dot(nearest - faceCentre, along)), side / 2)
                << "record " << n << " finger " << f + 1;
            EXPECT_LE(std::fabs(nearest.z), kObjectThickness / 2);
            // It is the hemisphere's round side that touches: the pole points into the object.
            const Vec3 pole = s.tips[f].pole - s.tips[f].rimCentre;
            EXPECT_LT(Dot(pole, outward), 0.0) << "record " << n << " finger " << f + 1;
        }
    });
    EXPECT_EQ(records, sample::kRecordCount);
    EXPECT_NEAR(minAngle, -30.0, 1.0);
    EXPECT_NEAR(maxAngle, 30.0, 1.0);
    // The object drifts a little, not far.
    const double side = g_sceneParams.objectSide;
    EXPECT_GT(highCentre.x - lowCentre.x, 0.02 * side);
    EXPECT_GT(highCentre.y - lowCentre.y, 0.02 * side);
    EXPECT_LT(highCentre.x - lowCentre.x, 0.5 * side);
    EXPECT_LT(highCentre.y - lowCentre.y, 0.5 * side);
    RecordProperty("worst_gap_per_side", std::to_string(worstGap));
}

TEST_F(SampleThroughTheReader, TheWholeHandAndObjectAreInViewOfTheInitialCamera) {
    // The view's initial camera and projection, in a window of about 4:3.
    const Mat4 view = LookAt({10, -2, 20}, {0, -1, 0}, {0, 1, 0});
    const double focal = 1.0 / std::tan(10.0 * std::numbers::pi / 180.0);
    const double aspect = 4.0 / 3.0;
    double widest = 0.0, tallest = 0.0;
    const int records = DrawEveryRecord(view, [&](int n, const SceneShape&) {
        const auto& vertices = Gl().Vertices();
        // The floor comes first and fills the background; everything after it must show.
        const std::size_t floorVertices = Gl().Blocks()[0].count;
        for (std::size_t k = floorVertices; k < vertices.size(); ++k) {
            const Vec3& e = vertices[k].world;
            const double depth = -e.z;
            ASSERT_GT(depth, 1.0) << "record " << n;
            ASSERT_LT(depth, 100.0) << "record " << n;
            widest = std::max(widest, std::fabs(focal / aspect * e.x / depth));
            tallest = std::max(tallest, std::fabs(focal * e.y / depth));
        }
    });
    EXPECT_EQ(records, sample::kRecordCount);
    // A margin inside the picture's edges, so it still fits a somewhat narrower window.
    EXPECT_LT(widest, 0.9);
    EXPECT_LT(tallest, 0.9);
}

}  // namespace
