/*
 * Turns mouse input and commands into camera moves: a zoom to a drawn rectangle, a rotation about
 * a picked point, resets and the free camera's drags. The handlers mostly set flags and points;
 * NavigationStep then runs one branch per call, and a zoom or rotation advances by one drawn frame
 * each time. The base values hold where a move started and take the reached ones when it ends.
 * Picks use the depth and matrices of the frame last drawn, so the GL context has to be current.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/ClientDC.h"
#include "platform/GLSurfaceWindow.h"
#include "res/CommandIds.h"
#include "view/Camera.h"
#include "view/CameraController.h"
#include "view/PinzetView.h"

namespace {

// Solid yellow, two pixels wide: XORed over the white background it shows blue.
constexpr Pen kRubberBandPen = {2, {255, 255, 0}};

int ViewportHeight() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3];
}

// Picks the point drawn under (x, y) in the frame last drawn; over the background the
// previous pick stays.
void PickAt(CPinzetView& view, int x, int y) {
    const float depth = view.ReadDepthAt(x, y);
    if (IsPickDepth(depth)) {
        view.UnProjectPoint(x, y, depth, &view.m_pick.x, &view.m_pick.y, &view.m_pick.z);
    }
}

void ZoomFlyStep(CPinzetView& view) {
    // The first step picks before anything is redrawn, as the depth belongs to the old picture.
    // m_center holds the picked point just long enough to work out the increments, which stay in
    // globals for the later steps; below it is set again from the base.
    if (view.m_nZoomStep == 0) {
        const Point centre = RectangleCentre(view.m_ptAnchor, view.m_ptRelease);
        PickAt(view, centre.x, centre.y);
        view.m_center = view.m_pick;
        const double target =
            ZoomTargetFovy(view.m_dFovy, ViewportHeight(), view.m_ptAnchor, view.m_ptRelease);
        const ZoomIncrements steps = ZoomStepIncrements(view.m_center, view.m_centerBase, target,
                                                        view.m_dFovyBase, view.m_nZoomSteps);
        g_dFovyStep = steps.fovy;
        g_centerStep = steps.center;
    }
    // n runs from 1 to m_nZoomSteps: with 10 steps the first call draws n = 1, and the tenth draws
    // n = 10 and ends the move.
    const int n = ++view.m_nZoomStep;
    view.m_center = ZoomCenterAt(view.m_centerBase, g_centerStep, n);
    view.m_dFovy = ZoomFovyAt(view.m_dFovyBase, g_dFovyStep, n);
    view.Invalidate();
    view.RenderFrame();
    if (view.m_nZoomStep == view.m_nZoomSteps) {
        view.m_bZoomFly = 0;
        view.m_centerBase = view.m_center;
        view.m_dFovyBase = view.m_dFovy;
        view.m_bHoldFrame = 1;
    }
}

// Applied without drawing: the repaint it asks for shows the reset view.
void ZoomResetStep(CPinzetView& view) {
    // The bases are reset with the current values, or the next zoom would start from the old ones.
    view.m_dFovy = view.m_dFovyBase = 20;
    view.m_center = view.m_centerBase = {0, 1, 0};
    view.Invalidate();
    view.m_bZoomReset = 0;
    view.m_bHoldFrame = 1;
}

// k runs from 0 to n inclusive, so n = 4 draws five frames, one more than a zoom of 4 steps. Only
// x and z of the eye move; its height stays.
void RotationStep(CPinzetView& view) {
    const int k = view.m_nRotateStep;
    const int n = view.m_nRotateSteps;
    if (k == 0) PickAt(view, view.m_ptAnchor.x, view.m_ptAnchor.y);
    const EyeXZ eye = RotationEyeAt(view.m_eyeBase, view.m_pick, k, n);
    view.m_eye.x = eye.x;
    view.m_eye.z = eye.z;
    view.Invalidate();
    view.RenderFrame();
    if (k == n) {
        view.m_bRotateFly = 0;
        view.m_bRotateSelect = 0;
        view.m_eyeBase.x = view.m_eye.x;
        view.m_eyeBase.z = view.m_eye.z;
        view.m_bHoldFrame = 1;
    }
    view.m_nRotateStep = k + 1;
}

}  // namespace

void CPinzetView::NavigationStep() {
    // m_bZoomFly is already set while the rectangle is still being drawn, so the select and button
    // flags are passed too, to tell waiting from flying.
    switch (SelectNavigationBranch(
        {m_bZoomFly, m_bZoomSelect, m_bLButtonDown, m_bZoomReset, m_bRotateFly})) {
        case NavigationBranch::kZoomFly:
            ZoomFlyStep(*this);
            break;
        case NavigationBranch::kZoomReset:
            ZoomResetStep(*this);
            break;
        case NavigationBranch::kRotation:
            RotationStep(*this);
            break;
        case NavigationBranch::kFrame:
            // A double click's pick reads the depth of the frame last drawn, as picks do.
            if (m_bCentrePickPending) ApplyCentrePick();
            RenderFrame();
            break;
    }
}

float CPinzetView::ReadDepthAt(double x, double y) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Mouse rows count from the top, GL rows from the bottom.
    const double row = WindowY(viewport[3], y);
    // What a read outside the window returns is undefined: outside counts as the background.
    GLfloat depth = 1.0f;
    if (!InsideViewport(viewport[0], viewport[1], viewport[2], viewport[3], x, row)) return depth;
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(row), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                 &depth);
    return depth;
}

bool CPinzetView::UnProjectPoint(double x, double y, double depth, double* X, double* Y,
                                 double* Z) {
    GLint viewport[4] = {0, 0, 0, 0};
    GLdouble modelview[16];
    GLdouble projection[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Side by side, the point is in the pane under it, drawn in a viewport and projection of
    // its own.
    ComparedPaneAt(x, viewport, projection);
    return gluUnProject(x, WindowY(viewport[3], y), depth, modelview, projection, viewport, X, Y,
                        Z) == GL_TRUE;
}

// A line XORed twice vanishes, so each call first redraws the edges to m_ptCorner, then draws
// those to p and stores p. OnLButtonDown sets m_ptCorner to the anchor, so the first erase has no
// length. While the button is down only the two edges meeting at the anchor are shown.
void CPinzetView::DrawRubberBand(Point p) {
    if (!(m_bZoomSelect && m_bZoomFly)) return;
    ClientDC dc(Surface()->winId());
    dc.SelectPen(kRubberBandPen);
    dc.SetROP2(RasterOp::kXorPen);
    // XOR the two edges drawn last away again.
    dc.MoveTo(m_ptAnchor);
    dc.LineTo({m_ptCorner.x, m_ptAnchor.y});
    dc.MoveTo(m_ptAnchor);
    dc.LineTo({m_ptAnchor.x, m_ptCorner.y});
    if (!m_bLButtonDown) {
        // The selection is complete: all four edges, solid.
        dc.SetROP2(RasterOp::kCopyPen);
        dc.MoveTo({p.x, m_ptAnchor.y});
        dc.LineTo(p);
        dc.MoveTo({m_ptAnchor.x, p.y});
        dc.LineTo(p);
    }
    dc.MoveTo(m_ptAnchor);
    dc.LineTo({p.x, m_ptAnchor.y});
    dc.MoveTo(m_ptAnchor);
    dc.LineTo({m_ptAnchor.x, p.y});
    m_ptCorner = p;
}

void CPinzetView::OnLButtonDown(unsigned, Point point) {
    const bool freeCamera = FreeCameraTakesMouse();
    // Tested before the flag is set below, so a second press without a release keeps the first
    // anchor.
    if (m_bZoomSelect && !m_bLButtonDown) m_ptAnchor = point;
    m_bLButtonDown = 1;
    m_ptLast = point;
    if (m_bZoomSelect) m_ptCorner = point;
    if (m_bRotateSelect) {
        m_ptAnchor = point;
        m_bRotateFly = 1;
        Invalidate();
    }
    if (freeCamera) BeginFreeDrag(FreeDrag::kOrbit, point);
}

void CPinzetView::OnMouseMove(unsigned flags, Point point) {
    if (MoveFreeDrag(flags, point)) return;
    if (m_bZoomSelect) {
        if (m_bLButtonDown) DrawRubberBand(point);
    } else if (m_bLButtonDown) {
        // Free-hand over the picture with a fresh context's pen; the next repaint removes it.
        ClientDC dc(Surface()->winId());
        dc.MoveTo(m_ptLast);
        dc.LineTo(point);
        m_ptLast = point;
    }
}

void CPinzetView::OnLButtonUp(unsigned, Point point) {
    if (m_bZoomSelect && m_bLButtonDown) {
        m_ptRelease = point;
        // DrawRubberBand needs the button flag cleared to draw all four edges, and m_bZoomSelect
        // still set to draw at all, so the call stands between the two.
        m_bLButtonDown = 0;
        DrawRubberBand(point);
        m_bZoomSelect = 0;
        Invalidate();
    }
    m_bLButtonDown = 0;
    if (m_freeDrag == FreeDrag::kOrbit) m_freeDrag = FreeDrag::kNone;
}

bool CPinzetView::OnMouseWheel(unsigned flags, short delta, Point screenPoint) {
    if (FreeCameraTakesMouse()) {
        const double notches = static_cast<double>(delta) / free_camera::kWheelNotch;
        SetCamera((flags & kMouseShift) ? ChangeFieldOfView(Camera(), notches)
                                        : DollyCamera(Camera(), notches));
        return true;
    }
    SetRunning(0);
    // The band is drawn in client coordinates; the wheel reports the cursor on the screen.
    DrawRubberBand(Surface()->ScreenToClient(screenPoint));
    return false;
}

void CPinzetView::OnManualScaling() {
    m_nZoomStep = 0;
    SetRunning(0);
    m_bZoomSelect = 1;
    m_bZoomFly = 1;
}

void CPinzetView::OnZoomInitialState() {
    SetRunning(0);
    m_bZoomReset = 1;
    Invalidate();
}

void CPinzetView::OnViewRotation() {
    // RotationStep leaves the counter at n + 1; only a return to 0 makes it pick a new point.
    m_nRotateStep = 0;
    m_bRotateSelect = 1;
    SetRunning(0);
}

void CPinzetView::OnRotateInitialState() {
    SetRunning(0);
    // Only x and z go back, the two coordinates RotationStep changes.
    m_eye.x = m_eyeBase.x = m_eyeHome.x;
    m_eye.z = m_eyeBase.z = m_eyeHome.z;
    m_bHoldFrame = 1;
    Invalidate();
}

std::span<const CommandEntry<CPinzetView>> CPinzetView::NavigationCommands() {
    // Static, because the returned span only points at the array.
    static const CommandEntry<CPinzetView> map[] = {
        {cmd::kViewRotation, &CPinzetView::OnViewRotation, nullptr},
        {cmd::kManualScaling, &CPinzetView::OnManualScaling, nullptr},
        {cmd::kZoomInitialState, &CPinzetView::OnZoomInitialState, nullptr},
        {cmd::kRotateInitialState, &CPinzetView::OnRotateInitialState, nullptr},
    };
    return map;
}
