#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTimer>

class CPinzetView;
class ReplaySession;
class QComboBox;
class QLabel;
class QShortcut;
class QSlider;
class QToolButton;
class ScrubberMarks;

// The replay bar, docked at the bottom of the main window: a scrubber over the records, the
// record and time readout, play/pause (the state of Execute > Start and Stop), step, first and
// last, loop, and the pace. Its keys work while it is shown and no text field has the focus.
class CReplayBar : public QDockWidget {
    Q_OBJECT
public:
    // The view must have its replay enabled.
    CReplayBar(CPinzetView* view, QWidget* parent);

    QSlider* Scrubber() const { return m_scrubber; }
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

    // A button at the end of the bar for a checkable action, such as showing a dock.
    QToolButton* AddToggle(QAction* action);

    // Marks `record` on the scrubber; `why` describes the mark.
    void MarkRecord(long long record, const QString& why);
    // The marks, made on the first one.
    ScrubberMarks* Marks() const { return m_marks; }

private:
    struct KeyBinding {
        QKeyCombination key;
        void (CReplayBar::*action)();
    };
    static const KeyBinding kKeyBindings[];

    // The view's replay; null once the view is gone.
    ReplaySession* Replay() const;
    QToolButton* AddButton(const QString& name, int icon, const QString& tip);
    void BuildRates();
    void AddShortcut(QKeyCombination key, void (CReplayBar::*action)());
    void OnRecordChanged();
    void OnCountChanged();
    void OnRunningChanged(bool running);
    void OnScrubbed(int value);
    void OnRateChosen(int index);
    void UpdateMeasuredRate();

    void PlayPause();
    void StepBack() { Step(-1); }
    void StepForward() { Step(1); }
    void StepBackTen() { Step(-10); }
    void StepForwardTen() { Step(10); }
    void First();
    void Last();
    void Step(long long delta);

    QPointer<CPinzetView> m_view;
    QSlider* m_scrubber = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_measured = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_loop = nullptr;
    QComboBox* m_rate = nullptr;
    QTimer m_measureTimer;
    ScrubberMarks* m_marks = nullptr;
};
