#include <QString>

#include "panels/EnergyDlg.h"
#include "panels/InformationPanelOpen.h"
#include "panels/PropSheet.h"
#include "res/CommandIds.h"
#include "view/PinzetView.h"

void CPinzetView::OnInformationDialog() {
    SetRunning(0);
    // The first frame opens the panel inside the paint routine, right after its swap: a failure
    // is reported once that frame is over.
    OpenInformationPanel(this, m_pInfoDlg, CEnergyDlg::IDD, PanelFailureReport::kAfterThisEvent);
}

void CPinzetView::OnSpeed() {
    // A sheet without a parent of its own belongs to the main window.
    CPropSheet sheet(QStringLiteral("Property"), window(), 0);
    SetRunning(0);
    sheet.DoModal();
}

std::span<const CommandEntry<CPinzetView>> CPinzetView::PanelCommands() {
    static const CommandEntry<CPinzetView> map[] = {
        {cmd::kInformationDialog, &CPinzetView::OnInformationDialog, nullptr},
        {cmd::kSpeed, &CPinzetView::OnSpeed, nullptr},
    };
    return map;
}
