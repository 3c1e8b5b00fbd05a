/*
 * Sets the OpenGL state that does not change from frame to frame.
 */
#include "view/GLState.h"

#include <GL/gl.h>

namespace {
const GLfloat kLight0Position[4] = {-10.0f, -30.0f, 10.0f, 1.0f};
const GLfloat kLight1Position[4] = {10.0f, -30.0f, -10.0f, 1.0f};
}  // namespace

void ApplyFixedGLState() {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    // Chosen before the enable below, which at once copies the current colour into the selected
    // material properties.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glLightfv(GL_LIGHT0, GL_POSITION, kLight0Position);
    glLightfv(GL_LIGHT1, GL_POSITION, kLight1Position);
}
