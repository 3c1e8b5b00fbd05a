// The view's paint routine, the frame routine and the Execute commands.
#include <GL/gl.h>

#include <QMainWindow>
#include <QStatusBar>
#include <chrono>
#include <cstdio>
#include <thread>

#include "panels/EnergyDlg.h"
#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "view/FrameRenderer.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"
#include "view/ViewHost.h"

namespace {
// A paint routine runs (of any view): the context it made current is in use.
int g_drawing = 0;
}  // namespace

void CPinzetView::SetRunning(int bRun) {
    const bool changed = (m_bRunning != 0) != (bRun != 0);
    m_bRunning = bRun;
    // Stopped between frames: the context a playing replay kept current is let go now.
    if (!bRun && m_pReplay != nullptr && g_drawing == 0 && IsCurrent(m_hRC, m_surface))
        ReleaseCurrent();
    if (m_pHost != nullptr) m_pHost->SetAnimatedView(bRun ? this : nullptr);
    // Playback stops: the panel's editors take the texts its fields painted themselves.
    if (!bRun && m_pInfoDlg != nullptr) m_pInfoDlg->SyncFieldEditors();
    if (changed) emit RunningChanged(bRun != 0);
}

void CPinzetView::RedrawNow() {
    if (m_destroyed || !m_surface->isExposed()) return;
    OnSurfacePaint();
}

void CPinzetView::OnDraw() {
    if (m_destroyed) return;
    m_surface->ValidateRepaint();
    // A playing replay keeps its context current from one frame to the next: binding it again
    // costs a round trip to the window system every frame. Whoever binds another one in between
    // (printing, a resize) releases it, and the next frame binds this one again; stopped, it is
    // released as after every frame of the plain program.
    const bool kept = m_pReplay != nullptr && IsCurrent(m_hRC, m_surface);
    if (!kept && !MakeCurrent(m_hRC, m_surface)) return;
    ++g_drawing;
    const unsigned long framesBefore = m_framesDrawn;
    NavigationStep();
    SwapBuffers(m_hRC, m_surface);
    --g_drawing;
    if (m_pReplay == nullptr || m_bRunning == 0) ReleaseCurrent();
    if (m_bPanelAfterSwap) {
        // The panel's making would hold back the first picture; it opens over it at once.
        m_bPanelAfterSwap = false;
        emit FirstFramePresented();
        OnInformationDialog();
    }
    // The pause follows the swap: for its whole length the screen shows the picture and the
    // panel's fields of the same record. A pass that drew no frame (a zoom reset) has none.
    if (m_framesDrawn != framesBefore && g_playback.frameDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_playback.frameDelayMs));
}

void CPinzetView::RenderFrame() {
    const HoldInputs holds = {m_bFirstFrame,
                              m_bHoldFrame,
                              m_bZoomFly,
                              m_bZoomReset,
                              g_playback.speedPanelOpen,
                              g_playback.stopRequested,
                              m_bRotateSelect};
    if (HoldApplies(holds))
        SetRunning(0);
    else
        AdvanceRecord();
    m_bHoldFrame = 0;
    if (m_bTracking) ApplyTracking();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[3] > 0) m_dAspect = static_cast<double>(viewport[2]) / viewport[3];
    DrawCurrentPicture(viewport[2], viewport[3]);
    if (ComparedRuns() != nullptr) UpdateRunLabels();

    if (m_bFirstFrame)
        m_bPanelAfterSwap = true;  // opened once this picture is presented (OnDraw)
    else if (m_pInfoDlg != nullptr && m_pInfoDlg->m_bOpen) {
        m_pInfoDlg->RefreshFields(m_bRunning != 0);
        // Put on screen here, before the swap, rather than on the event loop's next pass after
        // it: the fields and the picture of this record arrive together, before the pause.
        m_pInfoDlg->PaintChangedFields();
    }

    // The frame's pause runs in the paint routine, after the swap.
    m_bFirstFrame = 0;
    ++m_framesDrawn;
}

void CPinzetView::OnStart() {
    SetRunning(1);
    g_playback.stopRequested = 0;
}

void CPinzetView::OnStop() {
    SetRunning(0);
}

void CPinzetView::OnRestart() {
    CloseSimFile();
    OpenSimFile();
    if (m_pReplay != nullptr) m_pReplay->Reopened();
    if (SimFileOpenError() != 0) {
        if (auto* frame = qobject_cast<QMainWindow*>(window()))
            frame->statusBar()->showMessage(QString::fromStdString(SimFileOpenErrorMessage()));
    }
    SetRunning(1);
    g_playback.stopRequested = 0;
    Invalidate();
}

void CPinzetView::OnUpdateStart(CommandState& state) {
    state.checked = m_bRunning != 0;
}

void CPinzetView::OnUpdateStop(CommandState& state) {
    state.checked = m_bRunning == 0;
}

std::span<const CommandEntry<CPinzetView>> CPinzetView::PlaybackCommands() {
    static const CommandEntry<CPinzetView> map[] = {
        {cmd::kStart, &CPinzetView::OnStart, &CPinzetView::OnUpdateStart},
        {cmd::kStop, &CPinzetView::OnStop, &CPinzetView::OnUpdateStop},
        {cmd::kRestart, &CPinzetView::OnRestart, nullptr},
    };
    return map;
}
