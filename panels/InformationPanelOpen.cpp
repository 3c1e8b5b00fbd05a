/*
 * Replaces the view's current panel with a new one, lets the old one live until it is closed, and
 * reports failures at once or after the current event.
 */
#include "panels/InformationPanelOpen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <new>

#include "panels/EnergyDlg.h"

namespace {
void ShowFrameworkMessage(QWidget* view, const char* text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    QString::fromUtf8(text), QMessageBox::Ok, view ? view->window() : nullptr);
    box.exec();
}

void Report(QWidget* view, const char* text, PanelFailureReport when) {
    if (when == PanelFailureReport::kNow) {
        ShowFrameworkMessage(view, text);
        return;
    }
    // No modal loop inside the event being handled: the box's loop would handle repaints, and
    // each repaint would run a frame inside the frame.
    QObject* context = view ? static_cast<QObject*>(view) : qApp;
    // The timer is dropped if its context object dies first. The text is captured as a bare
    // pointer, so it must outlive the call, as the string literals passed here do.
    QTimer::singleShot(
        0, context, [view = QPointer<QWidget>(view), text] { ShowFrameworkMessage(view, text); });
}
}  // namespace

void OpenInformationPanel(QWidget* view, CEnergyDlg*& slot, int templateId,
                          PanelFailureReport report) {
    CEnergyDlg* previous = slot;
    slot = new (std::nothrow) CEnergyDlg;
    // The old panel is released even when the new one could not be allocated, because the slot no
    // longer refers to it.
    if (previous) previous->ReleaseWhenClosed();
    if (!slot) {
        Report(view, "Error Creating Dialog Object", report);
        return;
    }
    if (!slot->Create(templateId, view)) {
        Report(view, "Error creating Dialog", report);
        return;
    }
    slot->ShowWithoutActivating();
    slot->m_bOpen = 1;
}
