#pragma once

#include <QWidget>

// The Information panel: values of the current record, refreshed every frame.
class CEnergyDlg : public QWidget {
    Q_OBJECT
public:
    explicit CEnergyDlg(QWidget* parent = nullptr);
    void RefreshFields();

    int m_bOpen = 0;
};
