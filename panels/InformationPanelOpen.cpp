#include "panels/InformationPanelOpen.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

#include "panels/EnergyDlg.h"

namespace {
void ShowFrameworkMessage(QWidget* view, const char* text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    QString::fromUtf8(text), QMessageBox::Ok, view ? view->window() : nullptr);
    box.exec();
}
}  // namespace

void OpenInformationPanel(QWidget* view, CEnergyDlg*& slot, int templateId) {
    CEnergyDlg* previous = slot;
    slot = new (std::nothrow) CEnergyDlg;
    if (previous) previous->ReleaseWhenClosed();
    if (!slot) {
        ShowFrameworkMessage(view, "Error Creating Dialog Object");
        return;
    }
    if (!slot->Create(templateId, view)) {
        ShowFrameworkMessage(view, "Error creating Dialog");
        return;
    }
    slot->ShowWithoutActivating();
    slot->m_bOpen = 1;
}
