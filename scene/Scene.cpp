#include "scene/Scene.h"

#include <GL/gl.h>

#include "playback/SimFrame.h"
#include "scene/Primitives.h"

SceneParams g_sceneParams = {};

namespace {

// Follows the hand's chain with the modelview matrix and draws each solid where it sits.
struct DrawingWalker {
    bool withColours;
    unsigned jointList;  // the joint's display list, 0 to draw it as it comes
    void Rotate(double degrees, double x, double y, double z) { glRotated(degrees, x, y, z); }
    void Translate(double x, double y, double z) { glTranslated(x, y, z); }
    void Joint() {
        if (jointList != 0)
            glCallList(jointList);
        else
            DrawJoint(kJointSides);
    }
    // One link along the local +y axis, between two joints' centres.
    void Link(double halfLength) { DrawBox(kLinkWidth, 2.0 * halfLength, kLinkWidth); }
    void Tip() { DrawFingertip(kFingertipSteps); }
    void Object(double side) {
        if (withColours) glColor3fv(kObjectColour);
        DrawBox(side, side, kObjectThickness);
    }
};

void DrawBodies(const SceneParams& p, bool withColours, unsigned jointList = 0) {
    DrawingWalker walker{withColours, jointList};
    glPushMatrix();
    hand::WalkFirstFinger(p, walker);
    glPopMatrix();

    glPushMatrix();
    hand::WalkSecondFinger(p, walker);
    glPopMatrix();

    glPushMatrix();
    hand::WalkObject(p, walker);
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

void DrawSceneOverFloor(const SimFrame& frame) {
    g_sceneParams = SceneParamsFrom(frame);
    glColor3fv(kHandColour);
    DrawBodies(g_sceneParams, true);
    glFlush();
}

void DrawSceneBodiesWithJointList(const SimFrame& frame, unsigned jointList) {
    g_sceneParams = SceneParamsFrom(frame);
    glColor3fv(kHandColour);
    DrawBodies(g_sceneParams, true, jointList);
}

void DrawHandAndObject(const SimFrame& frame) {
    // The fingertips take their radius from the scene parameters: this record's while it is
    // drawn, and the picture's own record's again after.
    const SceneParams kept = g_sceneParams;
    g_sceneParams = SceneParamsFrom(frame);
    DrawBodies(g_sceneParams, false);
    g_sceneParams = kept;
}
