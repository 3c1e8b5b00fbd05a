// The view's free camera: drags, wheel, views, framing and tracking, each a pose function of
// the camera controller applied to the view's one camera.
#include <GL/gl.h>

#include "playback/SimFrame.h"
#include "scene/SceneExtent.h"
#include "view/Camera.h"
#include "view/CameraController.h"
#include "view/PinzetView.h"

namespace {
Vec3 ToVec(const ScenePoint& p) {
    return {p.x, p.y, p.z};
}

// Fixed to two decimals for the messages: 1.5, 0, -2.25 reads "1.50, 0.00, -2.25".
QString Numbers(Vec3 v) {
    return QStringLiteral("%1, %2, %3")
        .arg(QString::number(v.x, 'f', 2), QString::number(v.y, 'f', 2),
             QString::number(v.z, 'f', 2));
}
}  // namespace

// The start pose is kept because ShowView passes it to ViewCamera along with the present one.
void CPinzetView::EnableFreeCamera(const CameraPose& start) {
    m_bFreeCamera = true;
    m_startCamera = start;
    SetCamera(start);
}

// True while any zoom or rotation mode is on. The named views, framing and tracking then do
// nothing, and a free drag ends.
bool CPinzetView::NavigationModeChosen() const {
    return m_bZoomSelect || m_bZoomFly || m_bZoomReset || m_bRotateSelect || m_bRotateFly;
}

void CPinzetView::SetCamera(const CameraPose& pose) {
    m_center = pose.center;
    m_eye = pose.eye;
    m_dFovy = pose.fovy;
    // A free move counts as a completed one: a zoom or rotation chosen next starts from here.
    m_centerBase = pose.center;
    m_dFovyBase = pose.fovy;
    // The base keeps only the eye's x and z; its height is not part of it.
    m_eyeBase = {pose.eye.x, pose.eye.z};
    RedrawCamera();
}

// The hold flag goes into RenderFrame's decision between holding and advancing the record, and is
// cleared there after one frame.
void CPinzetView::RedrawCamera() {
    if (m_destroyed) return;
    // While playing the next frame comes anyway; a still picture is drawn again as it is.
    if (!m_bRunning) m_bHoldFrame = 1;
    Invalidate();
}

void CPinzetView::ShowView(NamedView view) {
    if (NavigationModeChosen()) return;
    SetCamera(ViewCamera(view, Camera(), m_startCamera));
    emit CameraMessage(QStringLiteral("View: %1").arg(QString::fromLatin1(NamedViewName(view))));
}

// Fits the record now in g_simFrame, using the aspect of one pane when runs stand side by side.
void CPinzetView::FrameObject() {
    if (NavigationModeChosen()) return;
    const SceneExtent extent = HandAndObjectExtent(g_simFrame);
    SetCamera(FrameCamera(Camera(), ToVec(extent.objectCentre), extent.radius, PictureAspect()));
    emit CameraMessage(QStringLiteral("View: the object and both fingers, looking at (%1)")
                           .arg(Numbers(m_center)));
}

// Switching on moves the camera to the object at once, even in a still picture; switching off
// leaves it where it is.
void CPinzetView::ToggleTracking() {
    if (NavigationModeChosen()) return;
    m_bTracking = !m_bTracking;
    if (m_bTracking) {
        SetCamera(TrackCamera(Camera(), ToVec(ObjectCentre(g_simFrame))));
        emit CameraMessage(QStringLiteral("View: tracking the object (T to stop)"));
    } else {
        emit CameraMessage(QStringLiteral("View: tracking stopped"));
    }
}

// RenderFrame calls this after the record may have advanced and before drawing, so the camera fits
// the record drawn. The fields are set directly because SetCamera would ask for another repaint
// from inside each frame, and a stopped view would then redraw without end.
void CPinzetView::ApplyTracking() {
    // Navigation owns the camera while it runs.
    if (NavigationModeChosen()) return;
    const CameraPose pose = TrackCamera(Camera(), ToVec(ObjectCentre(g_simFrame)));
    m_center = pose.center;
    m_eye = pose.eye;
    m_centerBase = pose.center;
    m_eyeBase = {pose.eye.x, pose.eye.z};
}

void CPinzetView::BeginFreeDrag(FreeDrag drag, Point point) {
    m_freeDrag = drag;
    m_freeDragLast = point;
}

// True means the drag has used the move, even one of no distance. A pan goes on while either the
// right or the middle button is held, since both can start it.
bool CPinzetView::MoveFreeDrag(unsigned flags, Point point) {
    if (m_freeDrag == FreeDrag::kNone) return false;
    const unsigned held = m_freeDrag == FreeDrag::kOrbit ? kMouseLeftButton
                                                         : (kMouseRightButton | kMouseMiddleButton);
    // Released outside the view, where the release is not seen.
    if (!(flags & held) || NavigationModeChosen()) {
        m_freeDrag = FreeDrag::kNone;
        return false;
    }
    const double dx = point.x - m_freeDragLast.x;
    const double dy = point.y - m_freeDragLast.y;
    // Each move is measured from the one before, not from the press: x going 100, 110, 115 gives
    // steps of 10 and 5, each applied to the camera the last step left.
    m_freeDragLast = point;
    if (dx == 0 && dy == 0) return true;
    const int height = m_appliedHeight;
    SetCamera(m_freeDrag == FreeDrag::kOrbit ? OrbitCamera(Camera(), dx, dy, height)
                                             : PanCamera(Camera(), dx, dy, height));
    return true;
}

// Only notes the point and asks for a redraw; ApplyCentrePick does the reading. A second double
// click before then replaces the point.
void CPinzetView::OnLButtonDblClk(unsigned, Point point) {
    if (!FreeCameraTakesMouse()) return;
    m_bCentrePickPending = true;
    m_centrePickAt = point;
    RedrawCamera();
}

// Turns the camera towards the picked point: the eye and the field of view stay. Needs the drawn
// picture's depth under the noted point.
void CPinzetView::ApplyCentrePick() {
    m_bCentrePickPending = false;
    const float depth = ReadDepthAt(m_centrePickAt.x, m_centrePickAt.y);
    if (!IsPickDepth(depth)) {
        emit CameraMessage(QStringLiteral("Nothing drawn there: the look-at point stays"));
        return;
    }
    Vec3 picked = m_center;
    UnProjectPoint(m_centrePickAt.x, m_centrePickAt.y, depth, &picked.x, &picked.y, &picked.z);
    CameraPose pose = Camera();
    pose.center = picked;
    // A centre that would make an unusable pose is dropped without a message, and the old one
    // stays.
    if (!CameraPoseProblem(pose).empty()) return;
    m_center = pose.center;
    m_centerBase = pose.center;
    emit CameraMessage(QStringLiteral("Looking at (%1)").arg(Numbers(picked)));
}

void CPinzetView::OnRButtonDown(unsigned, Point point) {
    if (FreeCameraTakesMouse()) BeginFreeDrag(FreeDrag::kPan, point);
}

// Ends a pan whichever button began it; an orbit is left alone.
void CPinzetView::OnRButtonUp(unsigned, Point) {
    if (m_freeDrag == FreeDrag::kPan) m_freeDrag = FreeDrag::kNone;
}

void CPinzetView::OnMButtonDown(unsigned, Point point) {
    if (FreeCameraTakesMouse()) BeginFreeDrag(FreeDrag::kPan, point);
}

void CPinzetView::OnMButtonUp(unsigned, Point) {
    if (m_freeDrag == FreeDrag::kPan) m_freeDrag = FreeDrag::kNone;
}
