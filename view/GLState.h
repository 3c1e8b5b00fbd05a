#pragma once

// The view's fixed OpenGL state: white background, depth test, two positional lights and
// colour material on the front faces. Lights are placed under the current modelview matrix.
void ApplyFixedGLState();
