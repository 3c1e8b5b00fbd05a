#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <string>

#include "docks/ScreenRefresh.h"
#include "playback/RecordSignals.h"
#include "playback/SimFrame.h"

class QLabel;
class QTableWidget;

// The Values dock: all 21 values of the current record and the values derived from it, with
// their names, units and meanings,
// brought up to date every frame (only texts that changed are set, and painted no more often
// than a screen refreshes). Rows can be selected;
// Ctrl+C copies them as "name<TAB>value<TAB>unit" lines, all of them when none is selected.
class CValuesDock : public QDockWidget {
    Q_OBJECT
public:
    enum Column { kName, kValue, kUnit, kMeaning, kColumnCount };

    explicit CValuesDock(QWidget* parent = nullptr);

    // The view shows record k (from 1) with these values; what needs the records beside it
    // (the turning rate, the time step) shows as nan.
    void SetRecord(long long k, const SimFrame& values);
    // The same with every derived value.
    void SetRecord(long long k, const SignalRow& row);
    // Where the rows of the records shown come from: asked for record k when the dock is next
    // painted, not at every frame (playing, the records between two paints are never asked).
    using RowSource = std::function<void(long long k, SignalRow& row)>;
    void SetRowSource(RowSource source) { m_rowSource = std::move(source); }
    // The view shows record k: its row comes from the row source.
    void ShowRecord(long long k);
    // While playing the record number changes with every paint: it is plain text then, which
    // costs a fraction of selectable text to paint; stopped, it can be selected again.
    void SetPlaying(bool playing);
    // Record k's row from its own values alone (what needs the records beside it is nan).
    static void RowWithoutNeighbours(long long k, const SimFrame& values, SignalRow& row);

    // What the dock shows for the record it was last given (on the screen within
    // kRepaintIntervalMs; OnScreen once it is).
    QString ValueText(int value) const;
    QString RecordText() const;
    bool OnScreen() const;
    static constexpr qint64 kRepaintIntervalMs = kScreenRefreshMs;
    // The lines Ctrl+C copies.
    QString CopyText() const;
    void CopyToClipboard() const;
    // Texts set since the dock was made: unchanged values cost nothing.
    long long TextsSet() const {
        TakePending();
        return m_textsSet;
    }
    QTableWidget* Table() const { return m_table; }

    // Other recordings' values beside the shown record's, a column each next to the Value
    // column, which takes the first recording's name: the names of all, the first's included.
    // Fewer than two: the dock as it is alone.
    void SetRunNames(const QStringList& names);
    // The record recording `run` (from 1) shows now, with the values derived from it.
    void SetRunRecord(int run, const SimFrame& values);
    QString RunValueText(int run, int value) const;
    int RunColumn(int run) const { return kColumnCount + run - 1; }
    // The dock's width with every column whole.
    int ContentWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Repaint();

    QLabel* m_record = nullptr;
    QTableWidget* m_table = nullptr;
    void ScheduleRepaint();
    // The record label keeps its size: a new text never lays the dock out again.
    void SetRecordLabel(const QString& text);
    // The record last given, derived and formatted now if it was not yet.
    void TakePending() const;
    void TakeRow(const SignalRow& row) const;

    // The shortest text of a float fits a string's own buffer: a value set again allocates
    // nothing.
    mutable std::array<std::string, kSignalCount> m_shown;
    // What the table's cells hold.
    std::array<std::string, kSignalCount> m_painted;
    enum class Pending { kNothing, kFrame, kRow, kSource };
    mutable Pending m_pending = Pending::kNothing;
    SimFrame m_pendingFrame = {};
    SignalRow m_pendingRow = {};
    RowSource m_rowSource;
    long long m_shownRecord = -1;
    long long m_paintedRecord = -1;
    int m_recordFitsChars = 0;  // the record label is wide enough for texts this long
    QElapsedTimer m_sinceRepaint;
    QTimer m_repaintTimer;
    mutable long long m_textsSet = 0;
    int m_runs = 1;
};
