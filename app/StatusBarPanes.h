#pragma once

#include <QObject>
#include <QTimer>
#include <span>

class QLabel;
class QStatusBar;

// The status bar's panes: the message pane, which shows the idle text whenever no prompt is
// shown, and the lock-key indicators, each showing its text while its key is locked.
class CStatusBarPanes : public QObject {
    Q_OBJECT
public:
    explicit CStatusBarPanes(QStatusBar* bar);

    // Sets the panes from an indicator table: 0 is the message pane, every other entry the
    // string id of an indicator. False when an id has no text.
    bool SetIndicators(std::span<const int> ids);
    // Reads the lock keys again and shows them.
    void UpdateIndicators();
    // A menu item's prompt in the message pane; an empty prompt leaves the pane empty.
    void ShowPrompt(const QString& prompt);
    // The idle text again.
    void ShowIdle();

    QLabel* MessagePane() const { return m_message; }
    // The indicator pane of string id, or null.
    QLabel* Indicator(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane {
        int id;
        QLabel* label;
    };
    QStatusBar* m_bar;
    QLabel* m_message = nullptr;
    std::vector<Pane> m_panes;
    QTimer m_poll;
    bool m_updatePending = false;
};
