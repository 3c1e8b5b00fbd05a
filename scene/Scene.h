#pragma once

#include "analysis/HandChain.h"

extern SceneParams g_sceneParams;

// The checkerboard lies in the plane y = kFloorHeight, behind the finger bases.
inline constexpr double kFloorHeight = 2.0;
// Width and depth of every link box.
inline constexpr double kLinkWidth = 0.15;
// Thickness of the object box along z, in drawing units.
inline constexpr double kObjectThickness = 1.0;
inline constexpr short kJointSides = 16;
inline constexpr short kFingertipSteps = 20;
inline constexpr float kHandColour[3] = {0.753f, 0.753f, 0.753f};
inline constexpr float kObjectColour[3] = {0.8f, 0.2f, 0.2f};

// Draws the floor, both fingers and the object for g_simFrame, then flushes. Expects the
// modelview matrix to hold the view transform and leaves it, and the stack depth, as found.
void DrawScene();
// The same for any record.
void DrawScene(const SimFrame& frame);
// The scene of a record but its floor, in the scene's colours, then flushes: over a floor
// drawn before (or copied in) with the same camera.
void DrawSceneOverFloor(const SimFrame& frame);
// The same bodies with no flush, each joint replayed from display list jointList (compiled
// from DrawJoint(kJointSides)) or, for 0, drawn as it comes.
void DrawSceneBodiesWithJointList(const SimFrame& frame, unsigned jointList);
// Both fingers and the object of a record in the colours the current state gives them (no
// floor, no colours of their own, no flush): another run drawn over a picture.
void DrawHandAndObject(const SimFrame& frame);
