#include "scene/Scene.h"

#include <GL/gl.h>

#include "playback/SimFrame.h"
#include "scene/Primitives.h"

SceneParams g_sceneParams = {};

namespace {

// Follows the hand's chain with the modelview matrix and draws each solid where it sits.
struct DrawingWalker {
    void Rotate(double degrees, double x, double y, double z) { glRotated(degrees, x, y, z); }
    void Translate(double x, double y, double z) { glTranslated(x, y, z); }
    void Joint() { DrawJoint(kJointSides); }
    // One link along the local +y axis, between two joints' centres.
    void Link(double halfLength) { DrawBox(kLinkWidth, 2.0 * halfLength, kLinkWidth); }
    void Tip() { DrawFingertip(kFingertipSteps); }
    void Object(double side) {
        glColor3fv(kObjectColour);
        DrawBox(side, side, kObjectThickness);
    }
};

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

    DrawingWalker walker;
    glPushMatrix();
    hand::WalkFirstFinger(p, walker);
    glPopMatrix();

    glPushMatrix();
    hand::WalkSecondFinger(p, walker);
    glPopMatrix();

    glPushMatrix();
    hand::WalkObject(p, walker);
    glPopMatrix();

    glFlush();
}
