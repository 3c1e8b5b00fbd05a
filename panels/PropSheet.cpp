/*
 * Wraps the speed page in a modal dialog of fixed size: the first show sets the page up, and OK or
 * Cancel reaches the page before the dialog closes, so the playback state is already updated when
 * DoModal returns.
 */
#include "panels/PropSheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

CPropSheet::CPropSheet(const QString& caption, QWidget* pParentWnd, int iSelectPage)
    : QDialog(pParentWnd),
      m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(caption);
    setWindowIcon(QApplication::windowIcon());
    setModal(true);

    m_tabs->addTab(&m_propSpeed, m_propSpeed.windowTitle());
    m_tabs->setCurrentIndex(iSelectPage);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CPropSheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CPropSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CPropSheet::DoModal() {
    return exec();
}

void CPropSheet::accept() {
    m_propSpeed.OnOK();
    QDialog::accept();
}

void CPropSheet::reject() {
    m_propSpeed.OnCancel();
    QDialog::reject();
}

void CPropSheet::showEvent(QShowEvent* event) {
    // A show event comes again whenever a hidden sheet reappears; the flag keeps the page from
    // being set up twice.
    if (!m_pagesInitialised) {
        m_pagesInitialised = true;
        // OnInitDialog attaches m_sliderSpeed, so the pointer has to be tested after that call.
        if (m_propSpeed.OnInitDialog() && m_propSpeed.m_sliderSpeed) {
            m_propSpeed.m_sliderSpeed->setFocus();
        }
    }
    QDialog::showEvent(event);
}
