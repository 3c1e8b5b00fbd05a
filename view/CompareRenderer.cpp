#include "view/CompareRenderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "playback/SimFrame.h"
#include "scene/Primitives.h"
#include "scene/Scene.h"
#include "view/RetainedShapes.h"

PaneSpan PaneOf(int i, int n, int width) {
    const int share = n > 0 ? width / n : width;
    const int x = i * share;
    return {x, i == n - 1 ? width - x : share};
}

OverlayColour OverlayColourOf(int i) {
    static constexpr OverlayColour kColours[] = {
        {0.75f, 0.75f, 0.75f}, {0.15f, 0.35f, 0.95f}, {0.1f, 0.7f, 0.2f}, {0.95f, 0.55f, 0.05f}};
    return kColours[std::clamp(i, 0, 3)];
}

WindowRect FloorRect(const double modelview[16], const double projection[16],
                     const int viewport[4]) {
    const double corners[4][3] = {{kFloorXMin, kFloorHeight, kFloorZMin},
                                  {kFloorXMax, kFloorHeight, kFloorZMin},
                                  {kFloorXMax, kFloorHeight, kFloorZMax},
                                  {kFloorXMin, kFloorHeight, kFloorZMax}};
    struct Clip {
        double x, y, z, w;
    };
    std::vector<Clip> polygon;
    for (const auto& c : corners) {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = modelview[r] * c[0] + modelview[4 + r] * c[1] + modelview[8 + r] * c[2] +
                     modelview[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] +
                      projection[8 + r] * eye[2] + projection[12 + r] * eye[3];
        polygon.push_back({clip[0], clip[1], clip[2], clip[3]});
    }
    // What lies behind the near plane (z < -w) is clipped away, as the rasteriser clips it.
    std::vector<Clip> front;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Clip& a = polygon[i];
        const Clip& b = polygon[(i + 1) % polygon.size()];
        const double da = a.z + a.w, db = b.z + b.w;
        if (da >= 0) front.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            front.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                             a.w + t * (b.w - a.w)});
        }
    }
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (const Clip& p : front) {
        if (p.w <= 0) continue;
        const double x = viewport[0] + (p.x / p.w + 1) * 0.5 * viewport[2];
        const double y = viewport[1] + (p.y / p.w + 1) * 0.5 * viewport[3];
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    if (front.empty() || left > right) return {viewport[0], viewport[1], 0, 0};
    constexpr double kMargin = 2;
    const double x0 = std::max<double>(viewport[0], std::floor(left - kMargin));
    const double y0 = std::max<double>(viewport[1], std::floor(bottom - kMargin));
    const double x1 = std::min<double>(viewport[0] + viewport[2], std::ceil(right + kMargin));
    const double y1 = std::min<double>(viewport[1] + viewport[3], std::ceil(top + kMargin));
    if (x1 <= x0 || y1 <= y0) return {viewport[0], viewport[1], 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

namespace {

// Lit by nothing but its own emission: the flat colour with the overlay's alpha.
void UseFlatColour(const OverlayColour& c) {
    const GLfloat none[4] = {0, 0, 0, kOverlayAlpha};
    const GLfloat emission[4] = {c.r, c.g, c.b, 1};
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

// The material and depth state the scene expects.
void RestoreSceneState() {
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

double EyeDistance(const SimFrame& record, const CameraPose& camera) {
    const SceneParams p = SceneParamsFrom(record);
    // The object's centre, as the scene places it (its second coordinate grows along -y).
    const double dx = p.objectX - camera.eye.x, dy = -p.objectY - camera.eye.y;
    const double dz = -camera.eye.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The pane at fromX, colour and depth, into the pane at toX of the same size; where the
// floor cannot be (outside `floor`, in the first pane's coordinates) both are as cleared, so
// a blit takes the floor's rectangle only.
void CopyPane(int fromX, int toX, int paneWidth, int width, int height, const WindowRect& floor) {
    if (floor.width == 0) return;
    if (CopyRegionExactly(floor.x, floor.y, toX + floor.x - fromX, floor.width, floor.height))
        return;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(toX, 0);
    // Depth copies write only where the depth test lets them, and colour with them.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glCopyPixels(fromX, 0, paneWidth, height, GL_DEPTH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glCopyPixels(fromX, 0, paneWidth, height, GL_COLOR);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void DrawOverlaid(const std::vector<const SimFrame*>& records, const CameraPose& camera) {
    std::vector<int> order(records.size() - 1);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return EyeDistance(*records[a], camera) > EyeDistance(*records[b], camera);
    });
    for (int i : order) {
        UseFlatColour(OverlayColourOf(i));
        // The nearest surface only, once: its depth first, then its colour where it is that.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        DrawHandAndObject(*records[i]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_EQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawHandAndObject(*records[i]);
        RestoreSceneState();
    }
    glFlush();
}

}  // namespace

void DrawRunsPicture(const std::vector<const SimFrame*>& records, RunsLayout layout,
                     const CameraPose& camera, int width, int height) {
    if (records.empty() || width <= 0 || height <= 0) return;
    if (layout == RunsLayout::kOverlay || records.size() == 1) {
        DrawFramePicture(*records[0], camera, width, height);
        if (records.size() > 1) DrawOverlaid(records, camera);
        return;
    }
    const int n = static_cast<int>(records.size());
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One camera and one floor: drawn once in the first pane and copied, depth and all, into
    // every pane of its width (drawn at another place the floor's shades would round
    // differently). The floor and the joints come from display lists; a flush after each hand
    // hands it to the rasteriser's threads while the next one is being sent.
    const PaneSpan first = PaneOf(0, n, width);
    glEnable(GL_SCISSOR_TEST);
    glScissor(first.x, 0, first.width, height);
    SetFrameCamera(camera, first.x, 0, first.width, height);
    CallFloor();
    double modelview[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const WindowRect floor = FloorRect(modelview, projection, viewport);
    for (int i = 1; i < n; ++i) {
        const PaneSpan pane = PaneOf(i, n, width);
        if (pane.width == first.width) {
            CopyPane(first.x, pane.x, pane.width, width, height, floor);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(pane.x, 0, pane.width, height);
            SetFrameCamera(camera, pane.x, 0, pane.width, height);
            CallFloor();
        }
    }
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < n; ++i) {
        const PaneSpan pane = PaneOf(i, n, width);
        glScissor(pane.x, 0, pane.width, height);
        SetFrameCamera(camera, pane.x, 0, pane.width, height);
        DrawBodiesRetained(*records[static_cast<std::size_t>(i)]);
        glFlush();
    }
    glDisable(GL_SCISSOR_TEST);
    // The whole surface again, as a single picture leaves it.
    glViewport(0, 0, width, height);
}
