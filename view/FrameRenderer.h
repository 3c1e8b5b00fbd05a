#pragma once

#include "view/CameraPose.h"

struct SimFrame;

// The view's fixed state (white background, depth test, two positional lights, colour
// material) for a context of its own. The view gives the light positions once, at a resize,
// under the camera of the last frame (none before the first frame: eye space), and they stay
// there; lightsUnder says which camera that was, null for none.
void PrepareFrameContext(const CameraPose* lightsUnder = nullptr);

// The picture of one record: clears the current surface, sets the viewport to width × height,
// the perspective (near 1, far 100) and the look-at camera, and draws the scene. No Qt and no
// window: whatever GL surface is current receives it. Nothing is drawn for an empty size.
void DrawFramePicture(const SimFrame& record, const CameraPose& camera, int width, int height);
// The same picture in the part of the surface from (x, y) on; the clear reaches past it unless
// a scissor box holds it in.
void DrawFramePictureAt(const SimFrame& record, const CameraPose& camera, int x, int y, int width,
                        int height);
// The viewport, the projection and the camera of that picture, nothing drawn or cleared.
void SetFrameCamera(const CameraPose& camera, int x, int y, int width, int height);
