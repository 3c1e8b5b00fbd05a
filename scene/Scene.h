#pragma once

struct SimFrame;

// Scene parameters derived from the current record at the start of every scene draw.
struct SceneParams {
    double objectX;
    double objectY;
    double objectAngle;
    double finger1Angle[4];
    double finger2Angle[3];
    double finger1Link[4];
    double finger2Link[3];
    double objectSide;
    double baseSpacing;
    double tipRadius;
};

extern SceneParams g_sceneParams;

// Record lengths become drawing units by this factor.
inline constexpr double kSceneScale = 30.0;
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

// The scene parameters of one record: lengths scaled to drawing units, angles as they are.
SceneParams SceneParamsFrom(const SimFrame& frame);

// Draws the floor, both fingers and the object for g_simFrame, then flushes. Expects the
// modelview matrix to hold the view transform and leaves it, and the stack depth, as found.
void DrawScene();
// The same for any record.
void DrawScene(const SimFrame& frame);
// Both fingers and the object of a record in the colours the current state gives them (no
// floor, no colours of their own, no flush): another run drawn over a picture.
void DrawHandAndObject(const SimFrame& frame);
