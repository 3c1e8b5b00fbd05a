#include "scene/Scene.h"

#include <GL/gl.h>

#include "playback/SimFrame.h"
#include "scene/Primitives.h"

SceneParams g_sceneParams = {};

SceneParams SceneParamsFrom(const SimFrame& frame) {
    const float* v = frame.value;
    SceneParams p = {};
    p.objectX = v[1] * kSceneScale;
    p.objectY = v[2] * kSceneScale;
    p.objectAngle = v[3];
    for (int k = 0; k < 4; ++k) p.finger1Angle[k] = v[4 + k];
    for (int k = 0; k < 3; ++k) p.finger2Angle[k] = v[8 + k];
    for (int k = 0; k < 4; ++k) p.finger1Link[k] = v[11 + k] * kSceneScale;
    for (int k = 0; k < 3; ++k) p.finger2Link[k] = v[15 + k] * kSceneScale;
    p.objectSide = v[18] * kSceneScale;
    p.baseSpacing = v[19] * kSceneScale;
    p.tipRadius = v[20] * kSceneScale;
    return p;
}

namespace {

// One link along the local +y axis, ending at the next joint's centre.
void DrawLink(double halfLength) {
    glTranslated(0.0, halfLength, 0.0);
    DrawBox(kLinkWidth, 2.0 * halfLength, kLinkWidth);
    glTranslated(0.0, halfLength, 0.0);
}

// Turns the link frame so the hemisphere's pole points on along the link.
void DrawTip() {
    glRotated(-90.0, 1.0, 0.0, 0.0);
    DrawFingertip(kFingertipSteps);
}

// First finger: base at the origin, angles turn it counter-clockwise seen from +z.
void DrawFirstFinger(const SceneParams& p) {
    glRotated(p.finger1Angle[0] + 180.0, 0.0, 0.0, 1.0);
    DrawJoint(kJointSides);
    for (int k = 0; k < 3; ++k) {
        DrawLink(p.finger1Link[k]);
        DrawJoint(kJointSides);
        glRotated(p.finger1Angle[k + 1], 0.0, 0.0, 1.0);
    }
    DrawLink(p.finger1Link[3]);
    DrawTip();
}

// Second finger: base at (baseSpacing, 0, 0), angles turn it clockwise seen from +z.
void DrawSecondFinger(const SceneParams& p) {
    glTranslated(p.baseSpacing, 0.0, 0.0);
    glRotated(180.0 - p.finger2Angle[0], 0.0, 0.0, 1.0);
    DrawJoint(kJointSides);
    for (int k = 0; k < 2; ++k) {
        DrawLink(p.finger2Link[k]);
        DrawJoint(kJointSides);
        glRotated(-p.finger2Angle[k + 1], 0.0, 0.0, 1.0);
    }
    DrawLink(p.finger2Link[2]);
    DrawTip();
}

// The object's second coordinate grows along -y, hence the half turn about x.
void DrawObject(const SceneParams& p, bool withColours) {
    glRotated(180.0, 1.0, 0.0, 0.0);
    glTranslated(p.objectX, p.objectY, 0.0);
    glRotated(p.objectAngle, 0.0, 0.0, -1.0);
    if (withColours) glColor3fv(kObjectColour);
    DrawBox(p.objectSide, p.objectSide, kObjectThickness);
}

void DrawBodies(const SceneParams& p, bool withColours) {
    glPushMatrix();
    DrawFirstFinger(p);
    glPopMatrix();

    glPushMatrix();
    DrawSecondFinger(p);
    glPopMatrix();

    glPushMatrix();
    DrawObject(p, withColours);
    glPopMatrix();
}

}  // namespace

void DrawScene() {
    DrawScene(g_simFrame);
}

void DrawScene(const SimFrame& frame) {
    g_sceneParams = SceneParamsFrom(frame);
    const SceneParams& p = g_sceneParams;

    // The floor sets its own colours, so the hand colour comes after it.
    DrawFloor(kFloorHeight);
    glColor3fv(kHandColour);
    DrawBodies(p, true);
    glFlush();
}

void DrawHandAndObject(const SimFrame& frame) {
    // The fingertips take their radius from the scene parameters: this record's while it is
    // drawn, and the picture's own record's again after.
    const SceneParams kept = g_sceneParams;
    g_sceneParams = SceneParamsFrom(frame);
    DrawBodies(g_sceneParams, false);
    g_sceneParams = kept;
}
