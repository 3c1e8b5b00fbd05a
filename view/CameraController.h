#pragma once

#include <string>

#include "view/CameraPose.h"

// The free camera: every move is a function from a pose and a gesture to the new pose, so what
// a drag, a wheel notch or a view key does can be stated on its own. Up is always +y; distances
// are between the eye and the look-at centre.
namespace free_camera {

// Turntable pitch stays this far short of straight up or down, where +y as the up direction
// would leave the picture without a sideways direction.
inline constexpr double kMaxPitchDegrees = 85.0;
// A drag over the viewport's whole height turns the eye by this much, at any window size.
inline constexpr double kOrbitDegreesPerHeight = 180.0;
// One wheel notch towards the centre multiplies the distance by this; away divides by it.
inline constexpr double kDollyRatio = 0.85;
// The eye never comes closer than this (the near plane is at 1) nor goes farther (far 100).
inline constexpr double kMinDistance = 1.5;
inline constexpr double kMaxDistance = 90.0;
// One Shift+wheel notch multiplies the field of view by this (narrower towards the scene).
inline constexpr double kFovyRatio = 0.9;
inline constexpr double kMinFovy = 1.0;
inline constexpr double kMaxFovy = 120.0;
// Angle units of one wheel notch, as the window system reports them.
inline constexpr int kWheelNotch = 120;

}  // namespace free_camera

// Yaw about +y through the centre by dx and pitch by dy (pixels of a viewport viewportHeight
// high); dragging right turns the scene right, dragging down raises the eye. The pitch is
// clamped short of the poles, the distance kept.
CameraPose OrbitCamera(const CameraPose& pose, double dx, double dy, int viewportHeight);

// Moves eye and centre together in the view plane so that the point at the centre's depth
// follows the pointer by (dx, dy) pixels.
CameraPose PanCamera(const CameraPose& pose, double dx, double dy, int viewportHeight);

// notches > 0 moves the eye towards the centre (a fixed ratio a notch), < 0 away; the eye
// never reaches or passes the centre.
CameraPose DollyCamera(const CameraPose& pose, double notches);

// notches > 0 narrows the field of view, < 0 widens it, a fixed ratio a notch.
CameraPose ChangeFieldOfView(const CameraPose& pose, double notches);

enum class NamedView {
    kFront,         // the start camera's direction
    kSide,          // from +x
    kOppositeSide,  // from -x
    kTop,           // from +y, as steep as the pitch clamp allows, +z at the bottom
    kStart,         // the start camera itself
};

// The named view seen at the current centre, distance and field of view; kStart gives the start
// camera unchanged.
CameraPose ViewCamera(NamedView view, const CameraPose& current, const CameraPose& start);
// "front", "side", ... as the status bar names them.
const char* NamedViewName(NamedView view);

// Looks at centre from the current direction, from the distance at which a sphere of the given
// radius about it fits the picture both ways (aspect: width over height).
CameraPose FrameCamera(const CameraPose& current, Vec3 centre, double radius, double aspect);

// Moves eye and centre together so that the centre is at target: the eye keeps its offset.
CameraPose TrackCamera(const CameraPose& current, Vec3 target);

// Why the pose cannot be drawn (empty when it can): the eye at the centre, a look straight
// along +y or -y, a field of view outside (0, 180), a number that is not finite.
std::string CameraPoseProblem(const CameraPose& pose);

// "--center X,Y,Z --eye X,Y,Z --fovy D", each number in its shortest form that reads back as
// the same double, whatever the locale.
std::string CameraOptionsText(const CameraPose& pose);
