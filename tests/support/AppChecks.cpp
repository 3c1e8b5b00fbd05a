/*
 * Inspects the running application between frames and reports the first thing found wrong as text,
 * with an empty string meaning no problem. ConsistencyProblem compares the window, the pump and
 * the flags, then uses ReadGLState for errors and matrix stacks. PanelTextProblem separately
 * compares the panel's fields with texts computed from the global record.
 */
#include "support/AppChecks.h"

#include <GL/gl.h>

#include <QLineEdit>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "support/PanelTextOracle.h"
#include "view/PinzetView.h"

namespace reliability {

GLStateReading ReadGLState(CPinzetView* view) {
    GLStateReading reading;
    if (!MakeCurrent(view->m_hRC, view->Surface())) return reading;
    reading.current = true;
    // glGetError returns and clears one error per call, so the first is kept for the report and
    // the rest are drained. The limit of 16 ends the drain even if errors keep coming.
    reading.error = glGetError();
    // Take every pending error, so the next reading sees only new ones.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // OpenGL counts the bottom matrix, so a balanced stack has depth 1 and one unmatched push
    // gives 2.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    reading.modelviewDepth = depth;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    reading.projectionDepth = depth;
    ReleaseCurrent();
    return reading;
}

// The view is only compared as a pointer until it proves to be the main window's, and its members
// are read after that. The GL reading comes last because it consumes pending errors; an earlier
// return leaves them for the next call.
QString ConsistencyProblem(CPinzetView* view) {
    CPinzetApp* app = CPinzetApp::Instance();
    CMainFrame* frame = app->MainFrame();
    if (frame == nullptr) return QStringLiteral("the main window is gone");
    if (frame->GetActiveView() != view) return QStringLiteral("the main window has another view");
    if (view->m_bRunning != 0 && view->m_bRunning != 1)
        return QStringLiteral("m_bRunning holds %1").arg(view->m_bRunning);
    // The first half demands that the pump holds this view exactly when it runs. The second
    // catches a different view in the pump while this one is stopped, where the first half would
    // compare false with false and pass.
    if ((app->m_pAnimView == view) != (view->m_bRunning == 1) ||
        (app->m_pAnimView != nullptr && app->m_pAnimView != view))
        return QStringLiteral("the pump repaints %1 while m_bRunning is %2")
            .arg(app->m_pAnimView == view      ? "the view"
                 : app->m_pAnimView == nullptr ? "nothing"
                                               : "another view")
            .arg(view->m_bRunning);
    const int flags[] = {view->m_bLButtonDown,     view->m_bZoomSelect, view->m_bZoomFly,
                         view->m_bZoomReset,       view->m_bHoldFrame,  view->m_bFirstFrame,
                         view->m_bRotateSelect,    view->m_bRotateFly,  g_playback.stopRequested,
                         g_playback.speedPanelOpen};
    for (int flag : flags)
        if (flag != 0 && flag != 1) return QStringLiteral("a flag holds %1").arg(flag);
    const GLStateReading gl = ReadGLState(view);
    if (!gl.current) return QStringLiteral("the view's context cannot be made current");
    // Printed in hexadecimal as in the GL headers, so GL_INVALID_OPERATION reads 0x502.
    if (gl.error != GL_NO_ERROR) return QStringLiteral("GL error 0x%1").arg(gl.error, 0, 16);
    if (gl.modelviewDepth != 1 || gl.projectionDepth != 1)
        return QStringLiteral("matrix stacks %1 (modelview) and %2 (projection) deep")
            .arg(gl.modelviewDepth)
            .arg(gl.projectionDepth);
    return {};
}

// Expected texts come from g_simFrame as it is now, so the panel must have been refreshed since
// the record last changed.
QString PanelTextProblem(const CEnergyDlg* panel) {
    if (panel == nullptr) return QStringLiteral("no panel");
    for (const ExpectedField& expected : ExpectedPanelTexts(g_simFrame)) {
        const QLineEdit* field = panel->Field(expected.id);
        if (field == nullptr) return QStringLiteral("field %1 is gone").arg(expected.id);
        const QString want = QString::fromStdString(expected.text);
        if (field->text() != want)
            return QStringLiteral("field %1 shows \"%2\" instead of \"%3\"")
                .arg(expected.id)
                .arg(field->text(), want);
    }
    return {};
}

}  // namespace reliability
