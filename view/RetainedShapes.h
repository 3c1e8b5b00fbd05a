#pragma once

struct SimFrame;

// The solids that are the same in every frame, the checkerboard and the joint cylinder,
// compiled into display lists once for each GL context and replayed from there: the same
// vertices, normals and colours in the same order as the immediate calls, for a fraction of
// the calls. A context made anew (after a print, for an export) gets lists of its own.
//
// The checkerboard as DrawFloor(kFloorHeight) draws it.
void CallFloor();
// Both fingers and the object of a record over a floor drawn before, as DrawSceneOverFloor
// draws them (the hand colour, then the object colour), the joints from their list; no flush.
void DrawBodiesRetained(const SimFrame& record);

// Copies the colour and depth of the width × height region at (fromX, y) of the current
// framebuffer to (toX, y), value for value (a framebuffer blit), with nothing of the GL state
// changed; false, copying nothing, when the context has no blit.
bool CopyRegionExactly(int fromX, int y, int toX, int width, int height);
