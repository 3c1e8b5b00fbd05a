#pragma once

#include <QDockWidget>
#include <QString>
#include <array>
#include <string>

#include "playback/SimFrame.h"

class QLabel;
class QTableWidget;

// The Values dock: all 21 values of the current record with their names, units and meanings,
// brought up to date every frame (only texts that changed are set). Rows can be selected;
// Ctrl+C copies them as "name<TAB>value<TAB>unit" lines, all of them when none is selected.
class CValuesDock : public QDockWidget {
    Q_OBJECT
public:
    enum Column { kName, kValue, kUnit, kMeaning, kColumnCount };

    explicit CValuesDock(QWidget* parent = nullptr);

    // The view shows record k (from 1) with these values.
    void SetRecord(long long k, const SimFrame& values);

    QString ValueText(int value) const;
    QString RecordText() const;
    // The lines Ctrl+C copies.
    QString CopyText() const;
    void CopyToClipboard() const;
    // Texts set since the dock was made: unchanged values cost nothing.
    long long TextsSet() const { return m_textsSet; }
    QTableWidget* Table() const { return m_table; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_record = nullptr;
    QTableWidget* m_table = nullptr;
    std::array<std::string, kSimFrameValueCount> m_shown;
    long long m_shownRecord = -1;
    long long m_textsSet = 0;
};
