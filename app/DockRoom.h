#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <vector>

class CMainFrame;
class QDockWidget;

// How large the docks beside and under the view may be so that the view keeps at least half
// of the main window's area and the whole of an open Information panel.
struct DockRoomNeeds {
    QSize frame;          // the main window
    QSize room;           // the view and the docks that give way, together
    QSize panel;          // the Information panel's size; empty without one
    bool side = false;    // docks beside the view are shown
    bool bottom = false;  // docks over or under the view are shown
};
struct DockRoomLimits {
    int sideWidth = 0;
    int bottomHeight = 0;
};
DockRoomLimits DockLimitsFor(const DockRoomNeeds& needs);

// Keeps room for the picture while docks are shown: the docks give way first (their largest
// size follows the window), and an Information panel stays wholly inside the view when the
// view shrinks: moved, not cut off.
class CDockRoom : public QObject {
public:
    // docks: those that give way; fixed: docked bars that keep their size (the replay bar).
    CDockRoom(CMainFrame* frame, std::vector<QDockWidget*> docks, QDockWidget* fixed);

    // Now rather than after the next layout.
    void Apply();
    // Every open Information panel of the view moved inside it.
    void KeepPanelsInside();
    // Run after the limits are set: docks that want more room can take it now.
    std::function<void()> afterApply;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplySoon();

    CMainFrame* m_frame;
    std::vector<QPointer<QDockWidget>> m_docks;
    QPointer<QDockWidget> m_fixed;
    bool m_applyQueued = false;
};
