#pragma once

class CEnergyDlg;
class QWidget;

// When a panel that cannot be made is reported.
enum class PanelFailureReport {
    kNow,             // a modal message box inside the call
    kAfterThisEvent,  // the box comes up once the event being handled, a frame say, is over
};

// Opens a new Information panel on view and makes `slot`, the view's reference to the panel it
// created last, point to it. A panel created earlier stays on screen if it is still open, working
// but no longer refreshed; once closed it is deleted. Reports a panel that cannot be made with a
// message box: slot is null when the object could not be created, and holds the unopened panel
// when its window could not be.
void OpenInformationPanel(QWidget* view, CEnergyDlg*& slot, int templateId,
                          PanelFailureReport report = PanelFailureReport::kNow);
