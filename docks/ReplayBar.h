#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "docks/BarText.h"
#include "docks/ScreenRefresh.h"
#include "docks/Scrubber.h"
#include "view/KeyTable.h"

class CPinzetView;
class ReplaySession;
class QComboBox;
class QLabel;
class QShortcut;
class QHBoxLayout;
class QSlider;
class QToolButton;

// The replay bar, docked at the bottom of the main window: a scrubber over the records, the
// record and time readout, play/pause (the state of Execute > Start and Stop), step, first and
// last, loop, and the pace. Its keys work while it is shown and no text field has the focus.
//
// Its shape never follows what it shows: the scrubber and the readout share the upper row, the
// readout in a field of fixed width, so the scrubber's length depends on the bar's width alone;
// the buttons, the rate and the measured rate (fixed width too) share the lower row. While
// playing, the scrubber and the texts follow the record at most kTextIntervalMs apart, and only
// what changed is set.
class CReplayBar : public QDockWidget {
    Q_OBJECT
public:
    // The view must have its replay enabled.
    CReplayBar(CPinzetView* view, QWidget* parent);

    static constexpr qint64 kTextIntervalMs = kScreenRefreshMs;

    CScrubber* Scrubber() const { return m_scrubber; }
    QLabel* Readout() const { return m_readout; }
    QLabel* MeasuredRate() const { return m_measured; }
    QToolButton* PlayButton() const { return m_play; }
    QToolButton* LoopButton() const { return m_loop; }
    QComboBox* RateSelector() const { return m_rate; }
    // "record i / N · t = x s / T s".
    QString ReadoutText() const;
    // The rates offered: 0 for one record a frame, else simulated seconds per wall second.
    QList<double> Rates() const;

    // Space, Left, Right, Shift+Left, Shift+Right, Home, End.
    static QList<QKeySequence> Keys();

    // A button at the end of the bar's lower row for an action (checkable or not): showing a
    // dock, copying the camera, adding a recording. Its accessible name is the action's text,
    // its description the action's tool tip.
    QToolButton* AddToggle(QAction* action);
    QToolButton* AddAction(QAction* action) { return AddToggle(action); }
    // A line of text at the end of the lower row that may change every frame without moving
    // anything (see CBarText): the runs' records, say.
    CBarText* AddText(const QString& objectName, const QString& accessibleName,
                      const QString& description, int leastChars);
    // Marks along the scrubber, one group per kind, each group replaced as a whole.
    void SetScrubberMarks(const QString& group, std::vector<ScrubberMark> marks);
    // The scrubber and the readout show the current record (false while a throttled update
    // waits, for at most kTextIntervalMs).
    bool ShowsCurrentRecord() const { return !m_textPending; }
    // Times the scrubber's value or the readout's text was set since the bar was made.
    long long TextsSet() const { return m_textsSet; }

private:
    // The keys themselves come from the key table.
    struct KeyBinding {
        KeyCommand command;
        void (CReplayBar::*action)();
    };
    static const KeyBinding kKeyBindings[];

    // The view's replay; null once the view is gone.
    ReplaySession* Replay() const;
    QToolButton* AddButton(const QString& name, int icon, const QString& accessibleName,
                           const QString& tip);
    void BuildRates();
    void AddShortcut(const QKeySequence& key, void (CReplayBar::*action)());
    void OnRecordChanged();
    void OnCountChanged();
    void OnRunningChanged(bool running);
    void OnScrubbed(int value);
    void OnRateChosen(int index);
    void UpdateMeasuredRate();
    // Puts the current record into the scrubber and the readout, now or within the interval.
    void ShowRecord();
    void ApplyShownRecord();
    void SetReadout(const QString& text);
    // At least as wide as the readout would show the text.
    double WidthAtMost(const QString& text);

    void PlayPause();
    void StepBack() { Step(-1); }
    void StepForward() { Step(1); }
    void StepBackTen() { Step(-10); }
    void StepForwardTen() { Step(10); }
    void First();
    void Last();
    void Step(long long delta);

    QPointer<CPinzetView> m_view;
    CScrubber* m_scrubber = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_measured = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_loop = nullptr;
    QComboBox* m_rate = nullptr;
    QTimer m_measureTimer;
    QHBoxLayout* m_lowerRow = nullptr;
    QElapsedTimer m_sinceText;
    QTimer m_textTimer;
    bool m_textPending = false;
    long long m_textsSet = 0;
    QString m_readoutFull;
    // The readout's characters' advances, as they are met.
    std::vector<std::pair<char16_t, double>> m_advances;
    QFont m_advancesFont;
};
