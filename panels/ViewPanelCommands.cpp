#include "res/CommandIds.h"
#include "view/PinzetView.h"

// Placeholder until the Information panel and the speed sheet exist.
void CPinzetView::OnInformationDialog() { SetRunning(0); }
void CPinzetView::OnSpeed() { SetRunning(0); }

std::span<const CommandEntry<CPinzetView>> CPinzetView::PanelCommands() {
    static const CommandEntry<CPinzetView> map[] = {
        {cmd::kInformationDialog, &CPinzetView::OnInformationDialog, nullptr},
        {cmd::kSpeed, &CPinzetView::OnSpeed, nullptr},
    };
    return map;
}
