#pragma once

#include <QDialog>

// The About box, dialog template 100: the application icon, the version and four lines about
// the program, and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
};
