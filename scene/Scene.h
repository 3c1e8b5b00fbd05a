#pragma once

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

// Draws the floor, both fingers and the object for g_simFrame, then flushes.
void DrawScene();
