/*
 * Shows the values of one record as a table of texts and lets its rows be copied. SetRecord and
 * ShowRecord only note what is pending and call ScheduleRepaint, which runs Repaint at once or
 * leaves it to a single-shot timer. Repaint has TakePending turn the newest pending record into
 * the texts of m_shown, then writes those that differ from m_painted into the table. ValueText
 * takes the pending record too, so a reader need not wait for the screen. Further recordings have
 * columns of their own, made by SetRunNames and then filled directly by SetRunRecord.
 */
#include "docks/ValuesDock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "analysis/Signals.h"
#include "playback/RecordValues.h"
#include "playback/SimFrame.h"

CValuesDock::CValuesDock(QWidget* parent) : QDockWidget(QStringLiteral("Values"), parent) {
    setObjectName(QStringLiteral("valuesDock"));
    setAccessibleName(QStringLiteral("Values"));
    setAccessibleDescription(QStringLiteral("Every value of the record shown"));
    auto* body = new QWidget(this);
    // Opaque: a changed text repaints its own field, not the dock and the window behind it.
    body->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    m_record = new QLabel(QStringLiteral("Record -"), body);
    m_record->setObjectName(QStringLiteral("record"));
    m_record->setAccessibleName(QStringLiteral("Record shown"));
    m_record->setAccessibleDescription(
        QStringLiteral("The number of the record whose values follow"));
    m_record->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As wide as the widest record number it is likely to show, so that a new number is
    // painted, not laid out again (a label of changing size relays the whole window out).
    const QString widest = QStringLiteral("Record 888888888");
    m_record->setText(widest);
    m_record->setFixedSize(m_record->sizeHint());
    m_recordFitsChars = static_cast<int>(widest.size());
    m_record->setText(QStringLiteral("Record -"));
    m_record->setAutoFillBackground(true);
    layout->addWidget(m_record);

    m_table = new QTableWidget(kSignalCount, kColumnCount, body);
    m_table->setObjectName(QStringLiteral("values"));
    m_table->setAccessibleName(QStringLiteral("Values of the record"));
    m_table->setAccessibleDescription(
        QStringLiteral("Name, value, unit and meaning of each value; Ctrl+C copies the rows"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"),
                                        QStringLiteral("Unit"), QStringLiteral("Meaning")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    // Every column as wide as its texts; a narrow dock scrolls rather than cut the last one.
    m_table->horizontalHeader()->setStretchLastSection(false);
    // Row v holds value v throughout. Each cell gets its item now, the value cells with an empty
    // text, since Repaint and CopyText count on item() being there.
    for (int v = 0; v < kSignalCount; ++v) {
        const RecordValueInfo& info = RecordValue(v);
        const QString texts[kColumnCount] = {QString::fromLatin1(info.name), QString(),
                                             QString::fromLatin1(info.unit),
                                             QString::fromLatin1(info.meaning)};
        for (int c = 0; c < kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == kValue) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(v, c, item);
        }
        m_table->setVerticalHeaderItem(v, new QTableWidgetItem(QString::number(v)));
    }
    m_table->resizeColumnsToContents();
    // The value cells are still empty when the columns are fitted, so this one takes its width
    // from a sample text and does not move as the values change.
    m_table->setColumnWidth(
        kValue, m_table->fontMetrics().horizontalAdvance(QStringLiteral("-0.000000000e-00")));
    layout->addWidget(m_table, 1);
    setWidget(body);

    auto* copy = new QAction(QStringLiteral("Copy"), m_table);
    copy->setObjectName(QStringLiteral("copyValues"));
    connect(copy, &QAction::triggered, this, &CValuesDock::CopyToClipboard);
    m_table->addAction(copy);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The table's own Ctrl+C copies one cell; here it copies whole lines.
    m_table->installEventFilter(this);
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, &CValuesDock::Repaint);
    // Must come last: no repaint has run yet, so ScheduleRepaint calls Repaint at once, and that
    // needs the label, the table and its items.
    SetRecord(0, SimFrame{});
}

void CValuesDock::SetRecord(long long k, const SimFrame& values) {
    // Derived and formatted when shown, at most at the screen's rate, not at every frame.
    m_shownRecord = k;
    // A copy, so the caller may change its frame before the repaint. A later SetRecord or
    // ShowRecord replaces what is pending; records passed over in between are never formatted.
    m_pendingFrame = values;
    m_pending = Pending::kFrame;
    ScheduleRepaint();
}

void CValuesDock::SetRecord(long long k, const SignalRow& values) {
    m_shownRecord = k;
    m_pendingRow = values;
    m_pending = Pending::kRow;
    ScheduleRepaint();
}

// Keeps only the number. The values are fetched in TakePending, from m_rowSource if there is one,
// else from g_simFrame as it stands at that moment.
void CValuesDock::ShowRecord(long long k) {
    m_shownRecord = k;
    m_pending = Pending::kSource;
    ScheduleRepaint();
}

void CValuesDock::SetPlaying(bool playing) {
    const Qt::TextInteractionFlags flags =
        playing ? Qt::NoTextInteraction : Qt::TextSelectableByMouse;
    // Set only on a change, so this may be called repeatedly with the same state at no cost.
    if (m_record->textInteractionFlags() != flags) m_record->setTextInteractionFlags(flags);
}

void CValuesDock::RowWithoutNeighbours(long long k, const SimFrame& values, SignalRow& row) {
    if (k > 0)
        FillRow(values, Derive(nullptr, values, nullptr, CurrentContactTolerance()), row);
    else
        RecordOnlyRow(values, row);  // no record yet: nothing to derive
}

void CValuesDock::TakePending() const {
    const Pending pending = m_pending;
    // Cleared before the work, so each pending record is taken once: after ValueText has taken it,
    // the repaint that follows finds nothing to format and only paints.
    m_pending = Pending::kNothing;
    switch (pending) {
        case Pending::kNothing:
            return;
        case Pending::kFrame: {
            SignalRow row;
            RowWithoutNeighbours(m_shownRecord, m_pendingFrame, row);
            TakeRow(row);
            return;
        }
        case Pending::kRow:
            TakeRow(m_pendingRow);
            return;
        case Pending::kSource: {
            SignalRow row;
            if (m_rowSource)
                m_rowSource(m_shownRecord, row);
            else
                RowWithoutNeighbours(m_shownRecord, g_simFrame, row);
            TakeRow(row);
            return;
        }
    }
}

// Compares the formatted texts, not the numbers: a change too small to show in the text counts as
// none. The table is not touched here; Repaint does that.
void CValuesDock::TakeRow(const SignalRow& values) const {
    for (int v = 0; v < kSignalCount; ++v) {
        std::string text = FormatRecordValue(values.value[v]);
        if (text == m_shown[static_cast<size_t>(v)]) continue;
        m_shown[static_cast<size_t>(v)] = std::move(text);
        ++m_textsSet;
    }
}

void CValuesDock::ScheduleRepaint() {
    // The texts follow every frame; the screen, which shows no more than its refresh rate
    // anyway, is repainted at most that often.
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= kRepaintIntervalMs)
        Repaint();
    else if (!m_repaintTimer.isActive())
        m_repaintTimer.start(static_cast<int>(kRepaintIntervalMs - m_sinceRepaint.elapsed()));
}

// Stops the timer first, as this may also be called directly while one is waiting, and restarts
// the clock that ScheduleRepaint measures from.
void CValuesDock::Repaint() {
    m_repaintTimer.stop();
    m_sinceRepaint.start();
    TakePending();
    if (m_shownRecord != m_paintedRecord) {
        SetRecordLabel(RecordText());
        m_paintedRecord = m_shownRecord;
    }
    for (int v = 0; v < kSignalCount; ++v) {
        const std::string& text = m_shown[static_cast<size_t>(v)];
        // Compared with what the table last got, not with the previous record: a text that changed
        // and changed back between two repaints is not set again.
        if (text == m_painted[static_cast<size_t>(v)]) continue;
        m_painted[static_cast<size_t>(v)] = text;
        m_table->item(v, kValue)->setText(QString::fromStdString(text));
    }
}

void CValuesDock::SetRecordLabel(const QString& text) {
    m_record->setText(text);
    // A longer text than any so far may not fit: the label grows to it, once, never shrinks.
    if (text.size() <= m_recordFitsChars) return;
    // The constructor left room for 16 characters, "Record " and nine digits. A ten-digit record
    // makes 17, so the label is measured once and later texts of that length return above.
    m_recordFitsChars = static_cast<int>(text.size());
    const QSize wanted = m_record->sizeHint();
    if (wanted.width() > m_record->width() || wanted.height() > m_record->height())
        m_record->setFixedSize(m_record->size().expandedTo(wanted));
}

// Fewer than two names mean a single recording with the plain "Value" heading. Three names give
// two extra columns, the first name going over the existing value column.
void CValuesDock::SetRunNames(const QStringList& names) {
    const int runs = names.size() < 2 ? 1 : static_cast<int>(names.size());
    m_table->setColumnCount(kColumnCount + runs - 1);
    m_table->setHorizontalHeaderItem(
        kValue, new QTableWidgetItem(runs > 1 ? names[0] : QStringLiteral("Value")));
    for (int run = 1; run < runs; ++run) {
        const int column = RunColumn(run);
        m_table->setHorizontalHeaderItem(column, new QTableWidgetItem(names[run]));
        for (int v = 0; v < kSignalCount; ++v) {
            // Items from an earlier call stay, with their texts; only columns new to the table
            // need filling.
            if (m_table->item(v, column) != nullptr) continue;
            auto* item = new QTableWidgetItem;
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(v, column, item);
        }
        // Beside the first recording's values rather than after the meanings.
        QHeaderView* header = m_table->horizontalHeader();
        // Moves the column on screen only; its logical index stays, so item(v, column) still finds
        // it. Names A, B and C read Name, A, B, C, Unit, Meaning.
        header->moveSection(header->visualIndex(column), header->visualIndex(kValue) + run);
        m_table->setColumnWidth(column, m_table->columnWidth(kValue));
    }
    m_runs = runs;
}

void CValuesDock::SetRunRecord(int run, const SimFrame& values) {
    // Run 0 is the first recording, which goes through SetRecord or ShowRecord; the others need
    // SetRunNames first, and a run outside that count is ignored.
    if (run < 1 || run >= m_runs) return;
    SignalRow row;
    FillRow(values, Derive(nullptr, values, nullptr, CurrentContactTolerance()), row);
    for (int v = 0; v < kSignalCount; ++v) {
        QTableWidgetItem* item = m_table->item(v, RunColumn(run));
        const QString text = QString::fromStdString(FormatRecordValue(row.value[v]));
        // Written straight to the table, without the timer, so the comparison with the cell's text
        // is what spares needless repaints here.
        if (item->text() != text) {
            item->setText(text);
            ++m_textsSet;
        }
    }
}

// Read from the cell itself; empty for run 0, for a run without a column and before the run's
// first record.
QString CValuesDock::RunValueText(int run, int value) const {
    const QTableWidgetItem* item =
        run >= 1 && run < m_runs ? m_table->item(value, RunColumn(run)) : nullptr;
    return item ? item->text() : QString();
}

bool CValuesDock::OnScreen() const {
    // A new record is either painted at once or leaves the timer running, so an idle timer means
    // nothing is waiting.
    return !m_repaintTimer.isActive();
}

bool CValuesDock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

QString CValuesDock::ValueText(int value) const {
    TakePending();
    // at() throws std::out_of_range for an index outside the values.
    return QString::fromStdString(m_shown.at(static_cast<size_t>(value)));
}

QString CValuesDock::RecordText() const {
    return m_shownRecord > 0 ? QStringLiteral("Record %1").arg(m_shownRecord)
                             : QStringLiteral("Record -");
}

QString CValuesDock::CopyText() const {
    // A selected row reports an index for each of its cells; the set reduces them to one and sorts
    // them, so selecting row 5 and then row 2 copies 2 before 5. With nothing selected, all rows
    // are copied.
    std::set<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.empty())
        for (int v = 0; v < kSignalCount; ++v) rows.insert(v);
    QString text;
    for (int v : rows) {
        // The texts shown, so what is copied is what is read.
        text += m_table->item(v, kName)->text() + QLatin1Char('\t') + ValueText(v) +
                QLatin1Char('\t') + m_table->item(v, kUnit)->text() + QLatin1Char('\n');
    }
    return text;
}

void CValuesDock::CopyToClipboard() const {
    QApplication::clipboard()->setText(CopyText());
}

// The width at which no column needs scrolling, the extra recordings' columns included. Room for
// the vertical scroll bar is counted whether or not it is showing.
int CValuesDock::ContentWidth() const {
    int columns = 0;
    for (int c = 0; c < m_table->columnCount(); ++c) columns += m_table->columnWidth(c);
    const int scrollBar = m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = widget()->layout()->contentsMargins();
    return columns + m_table->verticalHeader()->sizeHint().width() + 2 * m_table->frameWidth() +
           scrollBar + margins.left() + margins.right() + 4;
}
