/*
 * Each camera move splits a pose into the offset from centre to eye, changes its direction, its
 * length or the centre, and puts a new pose together. Nothing is kept between calls, so a caller
 * has to carry the returned pose into the next gesture. Dolly and field of view share one bounded
 * ratio step, while orbit and the top view share one yaw and pitch formula. The last two functions
 * check a pose for drawability and write it out as option text.
 */
#include "view/CameraController.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Scale(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

double Length(Vec3 a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged instead of dividing by zero, so callers can meet a direction
// of length 0.
Vec3 Normalised(Vec3 a) {
    const double length = Length(a);
    return length > 0 ? Scale(a, 1.0 / length) : a;
}

// The unit offset from the centre towards the eye at this yaw (about +y, 0 towards +z) and
// pitch (above the horizontal plane), in radians.
Vec3 Direction(double yaw, double pitch) {
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

// A factor applied notches times, bounded so that a move towards a limit stops there, and a
// value already beyond a limit is never pushed further out, nor pulled in by the limit.
double Ratio(double value, double ratio, double notches, double lowest, double highest) {
    // With ratio 0.85 and lowest 1.5, three notches take 2 to about 1.23, which is held at 1.5. A
    // value of 1.2 stays at 1.2 on a move inwards, but one notch outwards takes it to about 1.41.
    const double moved = value * std::pow(ratio, notches);
    if (moved < value) return std::max(moved, std::min(value, lowest));
    return std::min(moved, std::max(value, highest));
}

std::string Number(double v) {
    char text[32];
    // Without a precision argument to_chars writes the shortest text that reads back exactly, at
    // most 24 characters for a double. It adds no terminator, so the string ends at result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string Triple(Vec3 v) {
    return Number(v.x) + "," + Number(v.y) + "," + Number(v.z);
}

}  // namespace

CameraPose OrbitCamera(const CameraPose& pose, double dx, double dy, int viewportHeight) {
    // The height is a divisor below, so an empty viewport leaves the pose alone.
    if (viewportHeight <= 0) return pose;
    const Vec3 offset = Sub(pose.eye, pose.center);
    const double distance = Length(offset);
    if (distance <= 0) return pose;
    const double perPixel = Radians(free_camera::kOrbitDegreesPerHeight) / viewportHeight;
    const double limit = Radians(free_camera::kMaxPitchDegrees);
    // At 600 pixels high, a drag of 100 pixels right lowers the yaw by 30 degrees: the eye goes
    // left and the scene appears to turn right.
    const double yaw = std::atan2(offset.x, offset.z) - dx * perPixel;
    // The inner clamp keeps a quotient rounded past 1 from making asin return NaN. The outer one
    // also brings an eye that starts steeper than the limit back to it, even when dy is 0.
    const double pitch = std::clamp(
        std::asin(std::clamp(offset.y / distance, -1.0, 1.0)) + dy * perPixel, -limit, limit);
    CameraPose out = pose;
    out.eye = Add(pose.center, Scale(Direction(yaw, pitch), distance));
    return out;
}

CameraPose PanCamera(const CameraPose& pose, double dx, double dy, int viewportHeight) {
    if (viewportHeight <= 0) return pose;
    const Vec3 forward = Sub(pose.center, pose.eye);
    const double distance = Length(forward);
    // For a look straight along y this cross product is zero, then up is zero too, and the pan
    // moves nothing.
    const Vec3 right = Normalised(Cross(forward, {0, 1, 0}));
    const Vec3 up = Normalised(Cross(right, forward));
    // World units per pixel at the centre's depth: distance 10, a 90 degree field and 500 pixels
    // give 2 * 10 * 1 / 500 = 0.04.
    const double perPixel = 2.0 * distance * std::tan(Radians(pose.fovy) / 2) / viewportHeight;
    // The scene follows the pointer, so the camera moves the other way.
    const Vec3 move = Add(Scale(right, -dx * perPixel), Scale(up, dy * perPixel));
    return {Add(pose.center, move), Add(pose.eye, move), pose.fovy};
}

CameraPose DollyCamera(const CameraPose& pose, double notches) {
    const Vec3 offset = Sub(pose.eye, pose.center);
    const double distance = Length(offset);
    if (distance <= 0) return pose;
    const double to = Ratio(distance, free_camera::kDollyRatio, notches, free_camera::kMinDistance,
                            free_camera::kMaxDistance);
    CameraPose out = pose;
    // Scaling the whole offset keeps the viewing direction; only the distance changes.
    out.eye = Add(pose.center, Scale(offset, to / distance));
    return out;
}

CameraPose ChangeFieldOfView(const CameraPose& pose, double notches) {
    CameraPose out = pose;
    out.fovy = Ratio(pose.fovy, free_camera::kFovyRatio, notches, free_camera::kMinFovy,
                     free_camera::kMaxFovy);
    return out;
}

CameraPose ViewCamera(NamedView view, const CameraPose& current, const CameraPose& start) {
    // Returned before the switch because this view also replaces the centre, distance and field of
    // view, which the others take from current.
    if (view == NamedView::kStart) return start;
    const double distance = Length(Sub(current.eye, current.center));
    Vec3 direction = {0, 0, 1};
    switch (view) {
        case NamedView::kFront:
            direction = Normalised(Sub(start.eye, start.center));
            break;
        case NamedView::kSide:
            direction = {1, 0, 0};
            break;
        case NamedView::kOppositeSide:
            direction = {-1, 0, 0};
            break;
        case NamedView::kTop:
            direction = Direction(0, Radians(free_camera::kMaxPitchDegrees));
            break;
        case NamedView::kStart:
            break;
    }
    CameraPose out = current;
    out.eye = Add(current.center, Scale(direction, distance));
    return out;
}

const char* NamedViewName(NamedView view) {
    switch (view) {
        case NamedView::kFront:
            return "front";
        case NamedView::kSide:
            return "side (+x)";
        case NamedView::kOppositeSide:
            return "opposite side (-x)";
        case NamedView::kTop:
            return "top";
        case NamedView::kStart:
            return "start camera";
    }
    return "";
}

CameraPose FrameCamera(const CameraPose& current, Vec3 centre, double radius, double aspect) {
    Vec3 direction = Normalised(Sub(current.eye, current.center));
    // An eye on the centre gives no direction to keep, so the initial camera's is used.
    if (Length(direction) == 0)
        direction = Normalised(Sub(kInitialCamera.eye, kInitialCamera.center));
    const double halfY = Radians(current.fovy) / 2;
    const double halfX = std::atan(std::tan(halfY) * (aspect > 0 ? aspect : 1.0));
    // The narrower half angle decides the fit. The sine is used because the sphere's outline is
    // where sight lines touch it: a 60 degree field at aspect 0.5 gives a half angle of about 16.1
    // degrees, so radius 2 needs a distance of about 7.2.
    const double half = std::min(halfX, halfY);
    const double distance =
        std::clamp(radius / std::sin(half), free_camera::kMinDistance, free_camera::kMaxDistance);
    return {centre, Add(centre, Scale(direction, distance)), current.fovy};
}

CameraPose TrackCamera(const CameraPose& current, Vec3 target) {
    const Vec3 move = Sub(target, current.center);
    return {target, Add(current.eye, move), current.fovy};
}

std::string CameraPoseProblem(const CameraPose& pose) {
    const double values[] = {pose.center.x, pose.center.y, pose.center.z, pose.eye.x,
                             pose.eye.y,    pose.eye.z,    pose.fovy};
    for (double v : values)
        if (!std::isfinite(v)) return "the camera's numbers must be finite";
    if (!(pose.fovy > 0 && pose.fovy < 180))
        return "the field of view must be between 0 and 180 degrees";
    const Vec3 d = Sub(pose.center, pose.eye);
    const double distance = Length(d);
    // Tested before the vertical check, which a zero distance would also satisfy, giving the wrong
    // reason.
    if (distance == 0) return "the eye is at the look-at point: --eye and --center must differ";
    // The tolerance grows with the distance, so the verdict depends on the angle and not on the
    // scene's scale.
    if (std::hypot(d.x, d.z) <= 1e-9 * distance)
        return "the camera cannot look straight up or down (+y is up): move --eye sideways";
    return {};
}

std::string CameraOptionsText(const CameraPose& pose) {
    return "--center " + Triple(pose.center) + " --eye " + Triple(pose.eye) + " --fovy " +
           Number(pose.fovy);
}
