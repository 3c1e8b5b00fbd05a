// The floor and joints replayed from display lists draw exactly what the immediate calls draw,
// colour and depth, in every context, a context made anew included; and two records side by
// side are the picture the immediate calls and GL 1.1's pixel copy make of them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/HeadlessGL.h"
#include "playback/SimFrame.h"
#include "scene/Primitives.h"
#include "scene/Scene.h"
#include "view/CompareRenderer.h"
#include "view/FrameRenderer.h"
#include "view/RetainedShapes.h"

namespace {

// A record: time, object x, y, angle, finger angles 4..10, link half-lengths 11..17, object
// side, base spacing, tip radius.
SimFrame Record(std::initializer_list<float> values) {
    SimFrame f{};
    int i = 0;
    for (float v : values) f.value[i++] = v;
    return f;
}

// Poses of the hand: the sample's kind, one with the fingertips on the object, one turned far
// round, and the record of zeros (joints only, all at the origin).
const std::vector<SimFrame>& Records() {
    static const std::vector<SimFrame> records = {
        Record({0.0f,  0.083f, 0.2f,  10,    20,    30,    20,    10,   5,      30,   20,
                0.05f, 0.05f,  0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.1f, 0.166f, 0.02f}),
        Record({1.5f,  0.09f, 0.15f, -35,   45,    40,    35,    25,    40,   35,    30,
                0.06f, 0.05f, 0.04f, 0.03f, 0.06f, 0.05f, 0.04f, 0.08f, 0.2f, 0.025f}),
        Record({2.0f, -0.2f, -0.1f, 170,   -120, 95,    -60,   80,    130,  -75,  60,
                0.1f, 0.08f, 0.06f, 0.04f, 0.1f, 0.08f, 0.06f, 0.15f, 0.3f, 0.04f}),
        SimFrame{},
    };
    return records;
}

// The start camera, one from the side and above the floor, one close in, one from below, one
// just under the floor's plane (the board reaches behind the eye), one looking up at it.
const std::vector<CameraPose>& Cameras() {
    static const std::vector<CameraPose> cameras = {
        kInitialCamera,
        {{0, -1, 0}, {-18, 6, 9}, 25},
        {{2, -3, 0}, {4, -4, 6}, 40},
        {{0, 0, 0}, {3, -25, 4}, 30},
        {{0, 2.5, 0}, {1, 1.7, 12}, 30},
        {{3, 2, 3}, {0.5, -10, 1}, 60},
    };
    return cameras;
}

struct Picture {
    std::vector<std::uint32_t> colour;
    std::vector<float> depth;
};

Picture Read(const HeadlessGL& gl, int width, int height) {
    Picture p;
    p.colour.resize(static_cast<std::size_t>(width) * height);
    p.depth.resize(p.colour.size());
    gl.ReadPixels(p.colour.data(), width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, p.depth.data());
    return p;
}

// The picture the view's renderer makes, every solid in immediate mode.
Picture Immediate(const HeadlessGL& gl, const SimFrame& r, const CameraPose& c, int w, int h) {
    DrawFramePicture(r, c, w, h);
    return Read(gl, w, h);
}

// The same picture with the floor and the joints from the context's lists.
Picture Retained(const HeadlessGL& gl, const SimFrame& r, const CameraPose& c, int w, int h) {
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetFrameCamera(c, 0, 0, w, h);
    CallFloor();
    DrawBodiesRetained(r);
    glFlush();
    return Read(gl, w, h);
}

long Differing(const Picture& a, const Picture& b, bool depthToo = true) {
    long n = 0;
    for (std::size_t i = 0; i < a.colour.size(); ++i)
        n += a.colour[i] != b.colour[i] || (depthToo && a.depth[i] != b.depth[i]);
    return n;
}

// Pixels that are not the white background: a picture that shows something.
long Drawn(const Picture& p) {
    long n = 0;
    for (std::uint32_t c : p.colour) n += (c & 0xffffffu) != 0xffffffu;
    return n;
}

std::unique_ptr<HeadlessGL> Open(int width, int height) {
    std::string why;
    std::unique_ptr<HeadlessGL> gl = HeadlessGL::Open(width, height, &why);
    if (gl) PrepareFrameContext();
    return gl;
}

TEST(RetainedShapes, DrawExactlyWhatTheImmediateCallsDraw) {
    // An odd size too, where a pixel centre may fall on an edge.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{401, 300}, {640, 480}}) {
        const std::unique_ptr<HeadlessGL> gl = Open(w, h);
        ASSERT_TRUE(gl) << "no headless OpenGL";
        for (std::size_t c = 0; c < Cameras().size(); ++c) {
            for (std::size_t r = 0; r < Records().size(); ++r) {
                const Picture immediate = Immediate(*gl, Records()[r], Cameras()[c], w, h);
                const Picture retained = Retained(*gl, Records()[r], Cameras()[c], w, h);
                EXPECT_GT(Drawn(immediate), w * h / 50) << "camera " << c << " record " << r;
                EXPECT_EQ(Differing(immediate, retained), 0)
                    << w << "x" << h << " camera " << c << " record " << r;
            }
        }
    }
}

TEST(RetainedShapes, EveryNewContextGetsListsOfItsOwn) {
    // Each context is made after the last one is gone, as an export's or a print's is after
    // the view's, so a new one may well come back with the old one's identity.
    const int w = 320, h = 240;
    for (int round = 0; round < 3; ++round) {
        const std::unique_ptr<HeadlessGL> gl = Open(w, h);
        ASSERT_TRUE(gl) << "no headless OpenGL";
        const Picture immediate = Immediate(*gl, Records()[0], kInitialCamera, w, h);
        const Picture retained = Retained(*gl, Records()[0], kInitialCamera, w, h);
        EXPECT_EQ(Differing(immediate, retained), 0) << "context " << round;
        // A context that comes back under a known identity has none of the lists: what a
        // context whose lists went away shows.
        glDeleteLists(1, 64);
        EXPECT_EQ(Differing(immediate, Retained(*gl, Records()[0], kInitialCamera, w, h)), 0)
            << "context " << round << " without its lists";
    }
}

// Side by side as drawn with nothing but immediate calls and GL 1.1's pixel copy: the floor
// in the first pane, copied with its depth into the next pane of the same width (drawn anew
// where the width differs), then each hand in its pane.
void ImmediateSideBySide(const std::vector<const SimFrame*>& records, const CameraPose& camera,
                         int width, int height) {
    const int n = static_cast<int>(records.size());
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    const PaneSpan first = PaneOf(0, n, width);
    for (int i = 0; i < n; ++i) {
        const PaneSpan pane = PaneOf(i, n, width);
        if (i > 0 && pane.width == first.width) {
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, width, height);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, width, 0, height, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glRasterPos2i(pane.x, 0);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthFunc(GL_ALWAYS);
            glCopyPixels(first.x, 0, pane.width, height, GL_DEPTH);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthFunc(GL_LESS);
            glDisable(GL_DEPTH_TEST);
            glCopyPixels(first.x, 0, pane.width, height, GL_COLOR);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_SCISSOR_TEST);
            continue;
        }
        glScissor(pane.x, 0, pane.width, height);
        SetFrameCamera(camera, pane.x, 0, pane.width, height);
        DrawFloor(kFloorHeight);
    }
    for (int i = 0; i < n; ++i) {
        const PaneSpan pane = PaneOf(i, n, width);
        glScissor(pane.x, 0, pane.width, height);
        SetFrameCamera(camera, pane.x, 0, pane.width, height);
        DrawSceneOverFloor(*records[static_cast<std::size_t>(i)]);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
}

TEST(RetainedShapes, SideBySideIsThePictureOfTheImmediateCalls) {
    // Panes of one width, and 2 * 200 + 1 where the last pane takes the odd column.
    for (const int w : {400, 401}) {
        const int h = 280;
        const std::unique_ptr<HeadlessGL> gl = Open(w, h);
        ASSERT_TRUE(gl) << "no headless OpenGL";
        for (std::size_t c = 0; c < Cameras().size(); ++c) {
            for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {0, 3}, {2, 2}}) {
                const std::vector<const SimFrame*> records = {&Records()[a], &Records()[b]};
                DrawRunsPicture(records, RunsLayout::kSide, Cameras()[c], w, h);
                const Picture retained = Read(*gl, w, h);
                ImmediateSideBySide(records, Cameras()[c], w, h);
                const Picture immediate = Read(*gl, w, h);
                EXPECT_GT(Drawn(immediate), w * h / 50);
                // The colours: the pixel copy takes depth through floating point, which the
                // blit does not, so the copied floor's depth may differ in its last bits.
                EXPECT_EQ(Differing(immediate, retained, false), 0)
                    << w << " wide, camera " << c << ", records " << a << " and " << b;
            }
        }
    }
}

TEST(RetainedShapes, EveryPaneHasTheFirstPanesFloorDepthAndAll) {
    // The first pane is the single picture of its record, colour and depth, and every other
    // pane of its width has that very floor: seen from a camera that turns its back on the
    // hand (all at the origin for the record of zeros), all panes are the same, value for value.
    const CameraPose awayFromTheHand = {{20, 2, 20}, {5, -4, 5}, 30};
    const int w = 600, h = 280;
    const std::unique_ptr<HeadlessGL> gl = Open(w, h);
    ASSERT_TRUE(gl) << "no headless OpenGL";
    const SimFrame zeros{};
    const std::vector<const SimFrame*> records = {&zeros, &zeros, &zeros};
    DrawRunsPicture(records, RunsLayout::kSide, awayFromTheHand, w, h);
    const Picture all = Read(*gl, w, h);
    const int paneWidth = PaneOf(0, 3, w).width;
    const Picture single = Immediate(*gl, zeros, awayFromTheHand, paneWidth, h);
    EXPECT_GT(Drawn(single), paneWidth * h / 4);
    long differing[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < paneWidth; ++x) {
            const std::size_t s = static_cast<std::size_t>(y) * paneWidth + x;
            for (int k = 0; k < 3; ++k) {
                const std::size_t a = static_cast<std::size_t>(y) * w + x + k * paneWidth;
                differing[k] +=
                    all.colour[a] != single.colour[s] || all.depth[a] != single.depth[s];
            }
        }
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(differing[k], 0) << "pane " << k;
}

}  // namespace

namespace {

// The floor's rectangle under matrices worked out by hand: identity projection (clip = eye,
// w = 1), so the board lies where its eye coordinates say, the near plane at z = -1.
TEST(FloorRect, IsWhereTheBoardProjectsAndNothingElse) {
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int viewport[4] = {100, 0, 200, 100};
    struct Case {
        const char* what;
        double dy, dz;  // the modelview's translation
        WindowRect expected;
    };
    const Case cases[] = {
        // y = 2 is above the top (clip y 1): nothing of the board is in the viewport.
        {"above the view", 0, 0, {100, 0, 0, 0}},
        // Moved onto y = 0: the middle row, two pixels either side, the full width (x spans
        // -20..20, far beyond the viewport); the part behind z = -1 is clipped, not the rest.
        {"edge on", -2, 0, {100, 48, 200, 4}},
        // Moved wholly behind the near plane (z from -120 to -79).
        {"behind the eye", -2, -100, {100, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        double modelview[16];
        std::copy(std::begin(identity), std::end(identity), modelview);
        modelview[13] = c.dy;
        modelview[14] = c.dz;
        const WindowRect r = FloorRect(modelview, identity, viewport);
        if (c.expected.width == 0) {
            EXPECT_EQ(r.width, 0) << c.what;
            continue;
        }
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_EQ(r.height, c.expected.height) << c.what;
    }
}

}  // namespace
