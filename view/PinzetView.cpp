#include "view/PinzetView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/RunSet.h"
#include "playback/RunTimeline.h"
#include "playback/SimFrame.h"
#include "view/ContactOverlay.h"
#include "view/FrameRenderer.h"
#include "view/GLState.h"
#include "view/ViewHost.h"

CPinzetView::CPinzetView(QWidget* parent) : QWidget(parent) {
    // The GL window covers the whole view, so nothing of the widget itself is ever painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_surface = new GLSurfaceWindow(this);
    RequestPixelFormat(m_surface);
    m_container = QWidget::createWindowContainer(m_surface, this);
    m_container->setFocusPolicy(Qt::NoFocus);
    // The keyboard belongs to the view, as the active view of its frame; a click on the
    // picture takes it back from a panel's field.
    setFocusPolicy(Qt::ClickFocus);
    m_surface->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_container);
}

CPinzetView::~CPinzetView() {
    OnDestroy();
    delete m_pPalette;
    m_pPalette = nullptr;
}

bool CPinzetView::PreCreateWindow() {
    OpenSimFile();
    return true;
}

int CPinzetView::OnCreate() {
    // The native windows must exist before a context can be bound to them.
    m_container->winId();
    m_surface->create();
    std::string reason;
    m_hRC = CreateRenderingContext(m_surface, &reason);
    if (m_hRC == nullptr) {
        std::fprintf(stderr, "tactilo: cannot start: %s\n", reason.c_str());
        return -1;
    }
    (void)SetupPalette();
    return 0;
}

void CPinzetView::OnInitialUpdate() {
    if (MakeCurrent(m_hRC, m_surface)) ReleaseCurrent();
}

void CPinzetView::OnDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    // The pump must never repaint a view that is going away.
    if (m_pHost != nullptr && m_pHost->AnimatedView() == this) SetRunning(0);
    if (m_surface) m_surface->Detach();
    ReleaseCurrent();
    if (m_hRC != nullptr) {
        DeleteContext(m_hRC);
        m_hRC = nullptr;
    }
}

bool CPinzetView::SetupPalette() {
    LogicalPalette table;
    if (!BuildLogicalPalette(DescribePixelFormat(m_surface, m_hRC), table)) return false;
    delete m_pPalette;
    m_pPalette = new CPalette(table);
    return true;
}

bool CPinzetView::OnQueryNewPalette() {
    // X visuals that need a palette get their colormap from the window system; nothing changes
    // here that would need a repaint.
    return true;
}

void CPinzetView::OnPaletteChanged(const void* changedBy) {
    if (changedBy == this) return;
    OnQueryNewPalette();
}

void CPinzetView::SetupGLState() {
    ApplyFixedGLState();
}

void CPinzetView::OnSize(int cx, int cy) {
    if (cx <= 0 || cy <= 0) return;
    if (!MakeCurrent(m_hRC, m_surface)) return;
    // With the free camera the lights go where the start puts them, whatever the last frame's
    // camera was, so the shading never depends on the window's history.
    if (m_bFreeCamera) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    SetupGLState();
    // A replay keeps playing through a resize (a dock shown or hidden, the window resized); a
    // stopped replay reads no record anyway, so the hold has nothing to keep.
    if (m_pReplay == nullptr) m_bHoldFrame = 1;
    m_dAspect = static_cast<double>(cx) / static_cast<double>(cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_dFovy, m_dAspect, 1.0, 100.0);
    glViewport(0, 0, cx, cy);
    ReleaseCurrent();
    m_appliedWidth = cx;
    m_appliedHeight = cy;
}

void CPinzetView::OnSurfacePaint() {
    // A size the window system reported before the window could take a context is applied now.
    const QSize size = m_surface->DeviceSize();
    if (size.width() != m_appliedWidth || size.height() != m_appliedHeight)
        OnSize(size.width(), size.height());
    // The first picture presented on a newly mapped GL window never reaches the screen
    // (seen with Mesa's software path); present the blank background once before it.
    if (!m_surfacePrimed && MakeCurrent(m_hRC, m_surface)) {
        m_surfacePrimed = true;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapBuffers(m_hRC, m_surface);
        ReleaseCurrent();
    }
    OnDraw();
}

bool CPinzetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_surface && event->type() == QEvent::MouseButtonPress)
        setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}

CameraPose CPinzetView::Camera() const {
    return {m_center, m_eye, m_dFovy};
}

void CPinzetView::Invalidate() {
    if (!m_destroyed) m_surface->RequestRepaint();
}

bool CPinzetView::OnCommand(int id) {
    return DispatchCommand(PlaybackCommands(), *this, id) ||
           DispatchCommand(NavigationCommands(), *this, id) ||
           DispatchCommand(PanelCommands(), *this, id) ||
           DispatchCommand(PrintCommands(), *this, id);
}

bool CPinzetView::OnUpdateCommand(int id, CommandState& state) {
    return DispatchUpdate(PlaybackCommands(), *this, id, state) ||
           DispatchUpdate(NavigationCommands(), *this, id, state) ||
           DispatchUpdate(PanelCommands(), *this, id, state) ||
           DispatchUpdate(PrintCommands(), *this, id, state);
}
