#include "scene/Scene.h"

#include <GL/gl.h>

SceneParams g_sceneParams = {};

// Placeholder until the hand is drawn.
void DrawScene() { glFlush(); }
