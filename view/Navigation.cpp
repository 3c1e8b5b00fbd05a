#include "res/CommandIds.h"
#include "view/PinzetView.h"

// Placeholder until zoom and rotation exist: every repaint draws one frame.
void CPinzetView::NavigationStep() { RenderFrame(); }
float CPinzetView::ReadDepthAt(double, double) { return 1.0f; }
bool CPinzetView::UnProjectPoint(double, double, double, double*, double*, double*) { return false; }
void CPinzetView::DrawRubberBand(Point) {}
void CPinzetView::OnLButtonDown(unsigned, Point) {}
void CPinzetView::OnLButtonUp(unsigned, Point) {}
void CPinzetView::OnMouseMove(unsigned, Point) {}
bool CPinzetView::OnMouseWheel(unsigned, short, Point) {
    SetRunning(0);
    return false;
}
void CPinzetView::OnManualScaling() {}
void CPinzetView::OnZoomInitialState() {}
void CPinzetView::OnViewRotation() {}
void CPinzetView::OnRotateInitialState() {}

std::span<const CommandEntry<CPinzetView>> CPinzetView::NavigationCommands() { return {}; }
