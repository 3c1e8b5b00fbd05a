#pragma once

#include <vector>

#include "view/FrameRenderer.h"

struct SimFrame;

// How several runs share one picture.
enum class RunsLayout {
    kSide,     // panes left to right, one run each, the full height
    kOverlay,  // the first run as alone, the others over it in their own colours
};

// Pane i of n across a width: equal shares, the last taking what is left. x and width only;
// a pane has the picture's full height.
struct PaneSpan {
    int x;
    int width;
};
PaneSpan PaneOf(int i, int n, int width);

// An overlaid run's hand colour (i from 1, the first run being drawn as alone) and how much
// of it covers what lies under it.
struct OverlayColour {
    float r, g, b;
};
OverlayColour OverlayColourOf(int i);
inline constexpr float kOverlayAlpha = 0.5f;

// The window rectangle that holds every pixel the checkerboard can cover, under these
// column-major modelview and projection matrices and viewport (x, y, width, height): the
// board's corners clipped to the near plane, projected, and widened by two pixels, within the
// viewport. Empty (width 0) when none of it lies in front of the eye.
struct WindowRect {
    int x, y, width, height;
};
WindowRect FloorRect(const double modelview[16], const double projection[16],
                     const int viewport[4]);

// The picture of several runs' records under one camera, into the current surface of
// width × height. Side by side, each pane is the picture DrawFramePicture makes of its record
// at the pane's size; overlaid, the first record's picture with each other record's hand and
// object blended over it where they lie in front, the farthest first.
// Side by side the floor, the same in every pane of one width, is drawn once and copied.
void DrawRunsPicture(const std::vector<const SimFrame*>& records, RunsLayout layout,
                     const CameraPose& camera, int width, int height);
