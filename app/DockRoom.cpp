/*
 * Caps the docks' maximum sizes so that the view keeps its share of the window, and moves panels
 * back inside the view. Resizes of the frame and the docks' signals end in ApplySoon, which queues
 * a single Apply on the event loop. Apply measures what is shown, has DockLimitsFor turn that into
 * limits, sets them on the docks and then calls KeepPanelsInside. A resize of the view goes
 * straight to KeepPanelsInside.
 */
#include "app/DockRoom.h"

#include <QDockWidget>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
#include "view/PinzetView.h"

namespace {
// The view's share of the window's area, with a little more for separators and rounding.
constexpr double kViewShare = 0.5;
constexpr double kShareMargin = 0.01;
// A dock is never squeezed below this.
constexpr int kLeastDockSize = 80;
// Of the height, what docks under the view may take while docks beside it take width.
constexpr double kBottomShareWithSide = 0.3;

int AtLeastOne(int n) {
    return std::max(1, n);
}
}  // namespace

DockRoomLimits DockLimitsFor(const DockRoomNeeds& needs) {
    const double target =
        (kViewShare + kShareMargin) * double(needs.frame.width()) * double(needs.frame.height());
    const int roomW = AtLeastOne(needs.room.width()), roomH = AtLeastOne(needs.room.height());
    // The panel wholly inside, where the room can hold it at all.
    const int leastViewW = std::min(needs.panel.width(), roomW);
    // Without an open panel needs.panel stays at -1 by -1, so these minimums drop out and the
    // share alone decides.
    const int leastViewH = std::min(needs.panel.height(), roomH);
    DockRoomLimits limits;
    auto heightLeft = [&](int viewW) {
        // With a 1200 by 900 frame the target is 550800; a view 1180 wide then needs 467 of
        // height, so a room 800 high leaves 333 for the docks.
        return roomH - std::max(leastViewH, int(std::ceil(target / AtLeastOne(viewW))));
    };
    auto widthLeft = [&](int viewH) {
        return roomW - std::max(leastViewW, int(std::ceil(target / AtLeastOne(viewH))));
    };
    if (needs.bottom && !needs.side) limits.bottomHeight = heightLeft(roomW);
    if (needs.side && !needs.bottom) limits.sideWidth = widthLeft(roomH);
    if (needs.side && needs.bottom) {
        // In that same room the bottom docks get min(333, 240) = 240, which leaves a view height
        // of 560; that needs a width of 984, so 196 is left for the side docks.
        limits.bottomHeight = std::min(heightLeft(roomW), int(roomH * kBottomShareWithSide));
        // A negative height here would make the view taller than the room and overstate the side
        // width.
        limits.sideWidth = widthLeft(roomH - std::max(0, limits.bottomHeight));
    }
    // The floor comes last and wins over the view's share when the room is too small for both.
    limits.sideWidth = std::max(limits.sideWidth, kLeastDockSize);
    limits.bottomHeight = std::max(limits.bottomHeight, kLeastDockSize);
    return limits;
}

CDockRoom::CDockRoom(CMainFrame* frame, std::vector<QDockWidget*> docks, QDockWidget* fixed)
    : QObject(frame), m_frame(frame), m_fixed(fixed) {
    frame->installEventFilter(this);
    if (CPinzetView* view = frame->GetActiveView()) view->installEventFilter(this);
    for (QDockWidget* dock : docks) {
        m_docks.emplace_back(dock);
        connect(dock, &QDockWidget::visibilityChanged, this, &CDockRoom::ApplySoon);
        connect(dock, &QDockWidget::topLevelChanged, this, &CDockRoom::ApplySoon);
        connect(dock, &QDockWidget::dockLocationChanged, this, &CDockRoom::ApplySoon);
    }
}

bool CDockRoom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_frame)
            ApplySoon();
        else
            KeepPanelsInside();
    } else if (event->type() == QEvent::ChildPolished && watched != m_frame) {
        // A new Information panel: its place is checked once it has its size.
        ApplySoon();
    }
    return QObject::eventFilter(watched, event);
}

void CDockRoom::ApplySoon() {
    if (m_applyQueued) return;
    m_applyQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before Apply, so a change signalled while the limits are being set can queue
        // another pass.
        m_applyQueued = false;
        Apply();
    });
}

void CDockRoom::Apply() {
    CPinzetView* view = m_frame->GetActiveView();
    if (view == nullptr) return;
    DockRoomNeeds needs;
    needs.frame = m_frame->size();
    QRect room = view->geometry();
    std::vector<QDockWidget*> side, bottom;
    for (const QPointer<QDockWidget>& dock : m_docks) {
        // Hidden or floating docks take no room and keep the limit they had; a deleted one reads
        // as null.
        if (!dock || !dock->isVisible() || dock->isFloating()) continue;
        room = room.united(dock->geometry());
        const Qt::DockWidgetArea area = m_frame->dockWidgetArea(dock);
        (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? side : bottom)
            .push_back(dock);
    }
    // A fixed bar inside the room takes its height from it.
    if (m_fixed && m_fixed->isVisible() && !m_fixed->isFloating() &&
        room.intersects(m_fixed->geometry()))
        room.setHeight(room.height() - m_fixed->height());
    needs.room = room.size();
    needs.side = !side.empty();
    needs.bottom = !bottom.empty();
    // With several panels the larger width and the larger height count: 300 by 200 and 250 by 400
    // give 300 by 400.
    for (const CEnergyDlg* panel : view->findChildren<CEnergyDlg*>())
        if (panel->isVisible()) needs.panel = needs.panel.expandedTo(panel->size());
    const DockRoomLimits limits = DockLimitsFor(needs);
    for (QDockWidget* dock : side)
        if (dock->maximumWidth() != limits.sideWidth) dock->setMaximumWidth(limits.sideWidth);
    for (QDockWidget* dock : bottom)
        if (dock->maximumHeight() != limits.bottomHeight)
            dock->setMaximumHeight(limits.bottomHeight);
    KeepPanelsInside();
    if (afterApply) afterApply();
}

void CDockRoom::KeepPanelsInside() {
    CPinzetView* view = m_frame->GetActiveView();
    if (view == nullptr) return;
    for (CEnergyDlg* panel : view->findChildren<CEnergyDlg*>()) {
        if (!panel->isVisible()) continue;
        // Its caption first: where the view is too small for all of it, the top left stays.
        const int x = std::max(0, std::min(panel->x(), view->width() - panel->width()));
        // Zero is the outer bound: a panel 400 high at y 50 in a view 300 high gives min(50,
        // -100), then 0.
        const int y = std::max(0, std::min(panel->y(), view->height() - panel->height()));
        if (panel->pos() != QPoint(x, y)) panel->move(x, y);
    }
}
