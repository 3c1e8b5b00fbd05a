#pragma once

#include <QDialog>

#include "panels/PropSpeed.h"

class QDialogButtonBox;
class QTabWidget;

// The modal property sheet around the speed page: the application's icon, one tab, OK and
// Cancel and no Apply.
class CPropSheet : public QDialog {
    Q_OBJECT
public:
    CPropSheet(const QString& caption, QWidget* pParentWnd = nullptr, int iSelectPage = 0);

    // Shows the sheet modally; its pages initialise as it appears.
    int DoModal();

    QTabWidget* TabControl() const { return m_tabs; }
    QDialogButtonBox* ButtonBox() const { return m_buttons; }

    // OK, and Cancel, Escape or the close box, each passed to the page first.
    void accept() override;
    void reject() override;

    CPropSpeed m_propSpeed;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
    bool m_pagesInitialised = false;
};
