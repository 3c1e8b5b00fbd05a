#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class CMainFrame;
class QTreeWidget;

// The key sheet: every key and mouse action of the replay bar, the free camera, the views and
// the docks from the one key table, and the menu keys from the accelerator table. Esc, any
// other key or a click closes it.
class CKeySheet : public QDialog {
    Q_OBJECT
public:
    struct Line {
        QString group;
        QString keys;  // Qt's portable text of a key, or the mouse action
        bool mouse;
        QString what;
    };
    // What the sheet lists, in its order.
    static QList<Line> Lines(const CMainFrame* frame);

    explicit CKeySheet(CMainFrame* frame);
    QTreeWidget* Sheet() const { return m_sheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTreeWidget* m_sheet = nullptr;
};
