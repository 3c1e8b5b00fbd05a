/*
 * Sets the lights, camera and viewport of the current GL context and draws one record's scene into
 * it. The fixed state has to be in place before the first picture, as the picture functions here
 * set only the viewport and the matrices.
 */
#include "view/FrameRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/Scene.h"
#include "view/GLState.h"

namespace {
void LoadLookAt(const CameraPose& camera) {
    const Vec3& e = camera.eye;
    const Vec3& c = camera.center;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(e.x, e.y, e.z, c.x, c.y, c.z, 0.0, 1.0, 0.0);
}
}  // namespace

void PrepareFrameContext(const CameraPose* lightsUnder) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL transforms a light's position by the modelview matrix in force when it is given, so the
    // camera is loaded before the fixed state.
    if (lightsUnder != nullptr) LoadLookAt(*lightsUnder);
    ApplyFixedGLState();
}

void SetFrameCamera(const CameraPose& camera, int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast keeps the ratio fractional: 800 by 600 gives 1.33, where integers would give 1.
    gluPerspective(camera.fovy, static_cast<double>(width) / height, 1.0, 100.0);
    LoadLookAt(camera);
}

void DrawFramePicture(const SimFrame& record, const CameraPose& camera, int width, int height) {
    DrawFramePictureAt(record, camera, 0, 0, width, height);
}

void DrawFramePictureAt(const SimFrame& record, const CameraPose& camera, int x, int y, int width,
                        int height) {
    // Also keeps a height of 0 out of the division below.
    if (width <= 0 || height <= 0) return;
    glViewport(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.fovy, static_cast<double>(width) / height, 1.0, 100.0);

    LoadLookAt(camera);
    DrawScene(record);
}
