#include "scene/Primitives.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "scene/Scene.h"

namespace {

// The angle constants the solids have always been built with; kept as they are so the
// facets stay where they were.
constexpr double kPi = 3.141592;
constexpr double kTwoPi = 6.283184;

constexpr double kJointRadius = 0.15;
constexpr double kJointHalfHeight = 0.2;

// Box faces: outward normal and the corner row, emitted from its last entry to its first so
// each face is counter-clockwise from outside.
constexpr double kBoxFaceNormal[6][3] = {
    {0.0, 0.0, -1.0}, {1.0, 0.0, 0.0},  {0.0, 0.0, 1.0},
    {-1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 1.0, 0.0},
};
constexpr std::int32_t kBoxFaceCorners[6][4] = {
    {0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}, {4, 5, 1, 0}, {3, 2, 6, 7},
};

// Checkerboard colours; only RGB is used.
constexpr float kFloorColour[2][4] = {
    {1.0f, 1.0f, 0.5f, 1.0f},
    {0.5f, 1.0f, 1.0f, 1.0f},
};
constexpr int kFloorRowFirst = kFloorZMin;  // rows along z, inclusive
constexpr int kFloorRowLast = kFloorZMax - 1;
constexpr int kFloorColumnFirst = kFloorXMin;  // columns along x, inclusive
constexpr int kFloorColumnLast = kFloorXMax - 1;
static_assert(kFloorRowLast - kFloorRowFirst == 40 && kFloorColumnLast - kFloorColumnFirst == 39,
              "41 rows of 40 squares");

}  // namespace

void DrawJoint(short n) {
    // The ring table has room for 16 sides; asking for more gives the 16-sided joint.
    if (n > kMaxJointSides) n = kMaxJointSides;
    if (n <= 0) return;

    float ring[2 * kMaxJointSides][3];
    const double c = kPi / n;
    const double step = c + c;
    for (int k = 0; k < n; ++k) {
        const double a = k * step - c;
        const float x = static_cast<float>(kJointRadius * std::cos(a));
        const float y = static_cast<float>(kJointRadius * std::sin(a));
        float* top = ring[k];
        float* bottom = ring[n + k];
        top[0] = bottom[0] = x;
        top[1] = bottom[1] = y;
        top[2] = static_cast<float>(kJointHalfHeight);
        bottom[2] = static_cast<float>(-kJointHalfHeight);
    }

    glBegin(GL_POLYGON);
    glNormal3f(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < n; ++k) glVertex3fv(ring[k]);
    glEnd();

    glBegin(GL_POLYGON);
    glNormal3f(0.0f, 0.0f, -1.0f);
    for (int k = n - 1; k >= 0; --k) glVertex3fv(ring[n + k]);
    glEnd();

    for (int k = 0; k < n; ++k) {
        const int m = k + 1 == n ? 0 : k + 1;
        // Side normals are the ring points themselves: length 0.15, not unit.
        glBegin(GL_POLYGON);
        glNormal3f(ring[k][0], ring[k][1], 0.0f);
        glVertex3fv(ring[k]);
        glNormal3f(ring[k][0], ring[k][1], 0.0f);
        glVertex3fv(ring[n + k]);
        glNormal3f(ring[m][0], ring[m][1], 0.0f);
        glVertex3fv(ring[n + m]);
        glNormal3f(ring[m][0], ring[m][1], 0.0f);
        glVertex3fv(ring[m]);
        glEnd();
    }
}

void DrawBox(double a, double b, double c) {
    const double ha = a / 2.0;
    const double hb = b / 2.0;
    const double hc = c / 2.0;
    const double corner[8][3] = {
        {-ha, -hb, -hc}, {ha, -hb, -hc}, {ha, hb, -hc}, {-ha, hb, -hc},
        {-ha, -hb, hc},  {ha, -hb, hc},  {ha, hb, hc},  {-ha, hb, hc},
    };

    glBegin(GL_QUADS);
    for (int face = 0; face < 6; ++face) {
        glNormal3dv(kBoxFaceNormal[face]);
        for (int e = 3; e >= 0; --e) glVertex3dv(corner[kBoxFaceCorners[face][e]]);
    }
    glEnd();
}

void DrawFingertip(short n) {
    // The point and index tables have room for 20 longitude steps.
    if (n > kMaxFingertipSteps) n = kMaxFingertipSteps;
    // Below two steps there is no latitude step, so there is no surface to draw.
    if (n < 2) return;
    const int half = n / 2;
    const double radius = g_sceneParams.tipRadius;

    float point[(kMaxFingertipSteps + 1) * (kMaxFingertipSteps / 2 + 1)][3];
    std::uint16_t index[kMaxFingertipSteps + 1][kMaxFingertipSteps / 2 + 1];
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= half; ++j) index[i][j] = static_cast<std::uint16_t>(i + j * (n + 1));
    }
    for (int i = 0; i <= n; ++i) {
        const double theta = i * kTwoPi / n;
        for (int j = 0; j <= half; ++j) {
            const double phi = (1.0 - static_cast<double>(j) / half) * kPi * 0.5;
            // The unit-sphere factors are single precision before the radius scales them.
            const float fx = static_cast<float>(std::cos(phi) * std::cos(theta));
            const float fy = static_cast<float>(std::cos(phi) * std::sin(theta));
            const float fz = static_cast<float>(std::sin(phi));
            float* p = point[index[i][j]];
            p[0] = static_cast<float>(radius * fx);
            p[1] = static_cast<float>(radius * fy);
            p[2] = static_cast<float>(radius * fz);
        }
    }

    // Each normal is the vertex itself, so its length is the radius.
    for (int i = 0; i < n; ++i) {
        for (int j = 1; j <= half; ++j) {
            const float* corners[4] = {point[index[i][j - 1]], point[index[i][j]],
                                       point[index[i + 1][j]], point[index[i + 1][j - 1]]};
            glBegin(GL_QUADS);
            for (const float* p : corners) {
                glNormal3fv(p);
                glVertex3fv(p);
            }
            glEnd();
        }
    }

    glBegin(GL_POLYGON);
    glNormal3f(0.0f, 0.0f, -1.0f);
    for (int i = n; i >= 1; --i) glVertex3fv(point[index[i][half]]);
    glEnd();
}

void DrawFloor(double h) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    for (int i = kFloorRowFirst; i <= kFloorRowLast; ++i) {
        for (int j = kFloorColumnFirst; j <= kFloorColumnLast; ++j) {
            glColor3fv(kFloorColour[(i + j) & 1]);
            glVertex3d(j, h, i);
            glVertex3d(j, h, i + 1);
            glVertex3d(j + 1, h, i + 1);
            glVertex3d(j + 1, h, i);
        }
    }
    glEnd();
}
