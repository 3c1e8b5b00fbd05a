/*
 * Builds the dock that shows where a replay stands and turns the user's input into calls on the
 * view. Scrubber, buttons and shortcuts go to the view, while the loop button and the rate box go
 * to the replay's controller. News comes back through the view's signals, which refresh the
 * scrubber, the readout and the play button, so the handlers for input mostly leave the display
 * alone. Changes the program makes to the scrubber block its signals, or they would come back as
 * seeks. While playing, a single-shot timer limits how often the position is redrawn.
 */
#include "docks/ReplayBar.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "playback/SimFrame.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace {
// Multiples of real time in rising order. BuildRates puts "per frame" before them and sorts in a
// rate of the replay's own if it is not among them.
constexpr double kOfferedRates[] = {0.1, 0.25, 0.5, 1, 2, 5, 10};
constexpr int kMeasureIntervalMs = 250;
// The readout's field holds this text: a billion records less one, times to ±99999.999 s. A
// longer text is shortened in the middle; the whole of it is the field's tool tip.
const QString kWidestReadout =
    QStringLiteral("record 888888888 / 888888888… · t = -88888.888 s / -88888.888 s");

// The slider counts in int, records in long long. Record 0, when none is shown yet, becomes 1, and
// 3000000000 becomes 2147483647, so past that the scrubber stays at its end.
int SliderValue(long long record) {
    return static_cast<int>(std::clamp<long long>(record, 1, INT_MAX));
}

// Keys typed into a field are the field's.
bool TextFieldHasFocus() {
    // Null while no widget of the application has the focus; then the keys act.
    QWidget* w = QApplication::focusWidget();
    if (w == nullptr) return false;
    // A combo box that only offers choices takes no typed text, so the shortcuts go on working
    // while it has the focus.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// Three decimals whatever the value, so 1.5 reads 1.500 and the text keeps its length while the
// time runs.
QString Seconds(double t) {
    return QString::number(t, 'f', 3);
}

// Six significant digits without trailing zeros: 0.25 gives ×0.25 and 10 gives ×10.
QString RateText(double rate) {
    return QStringLiteral("×") + QString::number(rate, 'g', 6);
}
}  // namespace

// Which method each key command runs. The constructor makes its shortcuts from this table and Keys
// lists from it, so a command added here appears in both. The keys themselves come from KeyTable.
const CReplayBar::KeyBinding CReplayBar::kKeyBindings[] = {
    {KeyCommand::kPlayPause, &CReplayBar::PlayPause},
    {KeyCommand::kStepBack, &CReplayBar::StepBack},
    {KeyCommand::kStepForward, &CReplayBar::StepForward},
    {KeyCommand::kStepBackTen, &CReplayBar::StepBackTen},
    {KeyCommand::kStepForwardTen, &CReplayBar::StepForwardTen},
    {KeyCommand::kFirst, &CReplayBar::First},
    {KeyCommand::kLast, &CReplayBar::Last},
};

namespace {
// One command may have several entries in KeyTable and gets a key from each, in table order; with
// no entry the list is empty and no shortcut is made. Portable text means the key names are read
// the same way on every platform and in every language.
QList<QKeySequence> KeysOf(KeyCommand command) {
    QList<QKeySequence> keys;
    for (const KeyEntry& entry : KeyTable())
        if (entry.command == command)
            keys.append(QKeySequence(QString::fromLatin1(entry.keys), QKeySequence::PortableText));
    return keys;
}
}  // namespace

// The view must not be null: its signals are connected and its running state is read here. The
// order matters below: the widgets exist before the slots that use them are connected or called,
// and the slots are called once at the end to show the present state.
CReplayBar::CReplayBar(CPinzetView* view, QWidget* parent)
    : QDockWidget(QStringLiteral("Replay"), parent), m_view(view) {
    // QMainWindow recognises a dock by its object name when it saves and restores its layout.
    setObjectName(QStringLiteral("replayBar"));
    setAccessibleName(QStringLiteral("Replay"));
    setAccessibleDescription(QStringLiteral("Where the replay stands, and how it plays"));
    // Always there while the replay runs: its keys need it shown.
    setFeatures(QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);

    auto* body = new QWidget(this);
    // Opaque, as the fields that change are: a new text or scrubber value repaints that field
    // alone, not the dock and the window behind it.
    body->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(0);
    auto* upperRow = new QHBoxLayout;
    m_lowerRow = new QHBoxLayout;
    rows->addLayout(upperRow);
    rows->addLayout(m_lowerRow);
    // Must come before the first AddButton, which takes widget() as the button's parent and adds
    // to the lower row.
    setWidget(body);

    m_scrubber = new CScrubber(body);
    m_scrubber->setObjectName(QStringLiteral("scrubber"));
    m_scrubber->setAccessibleName(QStringLiteral("Position"));
    m_scrubber->setAccessibleDescription(
        QStringLiteral("The record shown, from the first to the last; drag to show another"));
    // Set before valueChanged is connected: a new slider stands at 0, so this range moves it to 1,
    // which would otherwise be sent to the view as a seek.
    m_scrubber->setRange(1, 1);
    // The value changes during a drag, not just on release, so the replay follows the handle.
    m_scrubber->setTracking(true);
    // Clicking it takes the focus from a field, so the keys work again.
    m_scrubber->setFocusPolicy(Qt::ClickFocus);
    m_scrubber->setAutoFillBackground(true);
    upperRow->addWidget(m_scrubber, 1);
    connect(m_scrubber, &QSlider::valueChanged, this, &CReplayBar::OnScrubbed);

    m_readout = new QLabel(body);
    m_readout->setObjectName(QStringLiteral("readout"));
    m_readout->setAccessibleName(QStringLiteral("Record and time"));
    m_readout->setAccessibleDescription(
        QStringLiteral("The record shown of all records, and its time of the last record's"));
    // A field of fixed size: a new text is painted, never laid out again.
    const QFontMetrics metrics = m_readout->fontMetrics();
    // The 8 pixels added to the width are the ones SetReadout takes off again when it works out
    // the room for the text; change both together.
    m_readout->setFixedSize(metrics.horizontalAdvance(kWidestReadout) + 8, metrics.height() + 4);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_readout->setAutoFillBackground(true);
    upperRow->addWidget(m_readout);

    QToolButton* first =
        AddButton(QStringLiteral("first"), QStyle::SP_MediaSkipBackward,
                  QStringLiteral("First record"), QStringLiteral("First record (Home)"));
    QToolButton* back = AddButton(QStringLiteral("stepBack"), QStyle::SP_MediaSeekBackward,
                                  QStringLiteral("Back one record"),
                                  QStringLiteral("Back one record (Left; Shift+Left: ten)"));
    // Icon, tip and name are those of the stopped state; OnRunningChanged swaps them.
    m_play = AddButton(QStringLiteral("play"), QStyle::SP_MediaPlay, QStringLiteral("Play"),
                       QStringLiteral("Play (Space)"));
    QToolButton* forward = AddButton(QStringLiteral("stepForward"), QStyle::SP_MediaSeekForward,
                                     QStringLiteral("On one record"),
                                     QStringLiteral("On one record (Right; Shift+Right: ten)"));
    QToolButton* last =
        AddButton(QStringLiteral("last"), QStyle::SP_MediaSkipForward,
                  QStringLiteral("Last record"), QStringLiteral("Last record (End)"));
    connect(first, &QToolButton::clicked, this, &CReplayBar::First);
    connect(back, &QToolButton::clicked, this, &CReplayBar::StepBack);
    connect(m_play, &QToolButton::clicked, this, &CReplayBar::PlayPause);
    connect(forward, &QToolButton::clicked, this, &CReplayBar::StepForward);
    connect(last, &QToolButton::clicked, this, &CReplayBar::Last);

    m_loop = AddButton(QStringLiteral("loop"), QStyle::SP_BrowserReload, QStringLiteral("Loop"),
                       QStringLiteral("After the last record go on from the first"));
    m_loop->setText(QStringLiteral("Loop"));
    m_loop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_loop->setCheckable(true);
    connect(m_loop, &QToolButton::toggled, this, [this](bool on) {
        if (ReplaySession* replay = Replay()) replay->Controller().SetLoop(on);
    });

    m_rate = new QComboBox(body);
    m_rate->setObjectName(QStringLiteral("rate"));
    m_rate->setAccessibleName(QStringLiteral("Rate"));
    m_rate->setAccessibleDescription(
        QStringLiteral("One record a frame, or a multiple of real time"));
    m_rate->setFocusPolicy(Qt::NoFocus);
    m_rate->setToolTip(QStringLiteral("One record a frame, or a multiple of real time"));
    m_rate->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_lowerRow->addWidget(m_rate);
    // Filled before the size is fixed, since the size hint depends on the items, and before the
    // signal is connected, so choosing the initial rate does not call OnRateChosen.
    BuildRates();
    // As wide as its longest choice, whichever is chosen.
    m_rate->setFixedSize(m_rate->sizeHint());
    connect(m_rate, &QComboBox::currentIndexChanged, this, &CReplayBar::OnRateChosen);

    m_measured = new QLabel(body);
    m_measured->setObjectName(QStringLiteral("measuredRate"));
    m_measured->setAccessibleName(QStringLiteral("Rate played"));
    m_measured->setAccessibleDescription(QStringLiteral("The rate played over the last second"));
    m_measured->setToolTip(QStringLiteral("The rate played over the last second"));
    // Fixed for the same reason as the readout: the text changes several times a second while
    // playing and must not cause a new layout.
    m_measured->setFixedSize(
        m_measured->fontMetrics().horizontalAdvance(QStringLiteral("played ×88888.88")) + 8,
        m_measured->fontMetrics().height() + 4);
    m_measured->setAutoFillBackground(true);
    m_lowerRow->addWidget(m_measured);
    m_lowerRow->addStretch(1);
    // Only the interval is set here; OnRunningChanged starts and stops the timer.
    m_measureTimer.setInterval(kMeasureIntervalMs);
    connect(&m_measureTimer, &QTimer::timeout, this, &CReplayBar::UpdateMeasuredRate);
    // Runs once per postponed update; ShowRecord starts it again when needed.
    m_textTimer.setSingleShot(true);
    connect(&m_textTimer, &QTimer::timeout, this, &CReplayBar::ApplyShownRecord);

    // A command with two keys gets two shortcuts that run the same method.
    for (const KeyBinding& binding : kKeyBindings)
        for (const QKeySequence& key : KeysOf(binding.command)) AddShortcut(key, binding.action);

    connect(m_view, &CPinzetView::CurrentRecordChanged, this, &CReplayBar::OnRecordChanged);
    connect(m_view, &CPinzetView::RecordCountChanged, this, &CReplayBar::OnCountChanged);
    // Compared runs: the scrubber spans their places.
    connect(m_view, &CPinzetView::ComparedRunsChanged, this, &CReplayBar::OnCountChanged);
    connect(m_view, &CPinzetView::RunningChanged, this, &CReplayBar::OnRunningChanged);
    // If the replay already loops, checking the button fires toggled and sets the controller to
    // the value it has, which changes nothing.
    if (ReplaySession* replay = Replay()) m_loop->setChecked(replay->Controller().Settings().loop);
    // The signals tell only of changes, so the state at the start is fetched by calling their
    // slots directly. This one sets the scrubber's range and, through ShowRecord, the readout.
    OnCountChanged();
    OnRunningChanged(m_view->m_bRunning != 0);
    // The keys go to the window: its first focus is here rather than in a panel field.
    m_scrubber->setFocus();
}

QList<QKeySequence> CReplayBar::Keys() {
    QList<QKeySequence> keys;
    for (const KeyBinding& binding : kKeyBindings) keys.append(KeysOf(binding.command));
    return keys;
}

// Buttons stand in the lower row in the order of the calls. The tip also serves as the accessible
// description, so assistive tools read out the keys it names.
QToolButton* CReplayBar::AddButton(const QString& name, int icon, const QString& accessibleName,
                                   const QString& tip) {
    auto* button = new QToolButton(widget());
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setToolTip(tip);
    button->setAccessibleName(accessibleName);
    button->setAccessibleDescription(tip);
    button->setAutoRaise(true);
    // A click leaves the focus where it was. If that is a text field, the keys stay with the field
    // until something else, such as the scrubber, takes the focus.
    button->setFocusPolicy(Qt::NoFocus);
    m_lowerRow->addWidget(button);
    return button;
}

// The button mirrors the action: its text, checked and enabled state follow the action, and a
// click triggers it. The action must not be null and stays its owner's.
QToolButton* CReplayBar::AddToggle(QAction* action) {
    auto* button = new QToolButton(widget());
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    QString name = action->text();
    // The ampersand marks the mnemonic letter and would be read out: "&Grid" becomes "Grid".
    name.remove(QLatin1Char('&'));
    button->setAccessibleName(name);
    button->setAccessibleDescription(action->toolTip().isEmpty() ? name : action->toolTip());
    m_lowerRow->addWidget(button);
    return button;
}

CBarText* CReplayBar::AddText(const QString& objectName, const QString& accessibleName,
                              const QString& description, int leastChars) {
    auto* text = new CBarText(leastChars, widget());
    text->setObjectName(objectName);
    text->setAccessibleName(accessibleName);
    text->setAccessibleDescription(description);
    // Lands right of the stretch the constructor added. Both have factor 1, so the spare width is
    // shared between that stretch and the texts.
    m_lowerRow->addWidget(text, 1);
    return text;
}

void CReplayBar::SetScrubberMarks(const QString& group, std::vector<ScrubberMark> marks) {
    m_scrubber->SetMarks(group, std::move(marks));
}

// Offers "per frame", the fixed rates and the rate the replay was given, and selects that one.
// Given 3, the list reads ... 2, 3, 5, 10 with 3 chosen; given none, or without a replay, the
// value is 0 and "per frame" is chosen.
void CReplayBar::BuildRates() {
    QList<double> rates(std::begin(kOfferedRates), std::end(kOfferedRates));
    const ReplaySession* replay = Replay();
    // 0: one record a frame.
    const double given = replay ? replay->Controller().Settings().rate.value_or(0.0) : 0.0;
    if (given > 0 && !rates.contains(given)) {
        rates.append(given);
        std::sort(rates.begin(), rates.end());
    }
    m_rate->addItem(QStringLiteral("per frame"), 0.0);
    for (double r : rates) m_rate->addItem(RateText(r), r);
    // findData returns -1 for a value not in the list, a negative rate for example; the first item
    // is taken then.
    m_rate->setCurrentIndex(std::max(0, m_rate->findData(given)));
}

// The choices in the order shown, beginning with the 0 that stands for one record a frame.
QList<double> CReplayBar::Rates() const {
    QList<double> rates;
    for (int i = 0; i < m_rate->count(); ++i) rates.append(m_rate->itemData(i).toDouble());
    return rates;
}

void CReplayBar::AddShortcut(const QKeySequence& key, void (CReplayBar::*action)()) {
    auto* shortcut = new QShortcut(key, this);
    // Works wherever the focus is in the window, not just inside this dock.
    shortcut->setContext(Qt::WindowShortcut);
    // Holding a step key down keeps stepping.
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, [this, action] {
        // The focus is looked up at each key press, as it moves while the bar lives.
        if (!TextFieldHasFocus()) (this->*action)();
    });
}

// Made from the replay's state at the moment of the call, so a postponed update shows the latest
// position and not the one that asked for it. Empty without a replay.
QString CReplayBar::ReadoutText() const {
    ReplaySession* replay = Replay();
    if (replay == nullptr) return {};
    if (replay->PlaysPlaces()) {
        // Compared runs: where their cursor stands among the times any of them changes at.
        const RecordCursor& places = replay->Places();
        return QStringLiteral("step %1 / %2 · t = %3 s / %4 s")
            .arg(places.Current())
            .arg(places.Count())
            .arg(Seconds(places.Time()), Seconds(replay->LastTime()));
    }
    // The ellipsis says the file is not fully indexed yet, so the count may still grow.
    const QString count =
        QString::number(replay->RecordCount()) + (replay->Indexed() ? "" : QStringLiteral("…"));
    // Before the first record is shown there is no record time to ask the cursor for, and 0 stands
    // in.
    const double t = replay->CurrentRecord() > 0 ? replay->Cursor().Time() : 0.0;
    return QStringLiteral("record %1 / %2 · t = %3 s / %4 s")
        .arg(replay->CurrentRecord())
        .arg(count, Seconds(t), Seconds(replay->LastTime()));
}

void CReplayBar::OnRecordChanged() {
    ShowRecord();
}

void CReplayBar::OnCountChanged() {
    if (ReplaySession* replay = Replay()) {
        // A smaller range can move the slider's value, and unblocked that would reach OnScrubbed
        // as a seek.
        const QSignalBlocker quiet(m_scrubber);
        // With no places yet the maximum is 1, which keeps the range valid.
        const int maximum = SliderValue(replay->Places().Count());
        if (m_scrubber->maximum() != maximum) {
            m_scrubber->setRange(1, maximum);
            // A page is a twentieth of the run: 50 for 1000 places. For fewer than 20 the division
            // gives 0, so at least 1 is used.
            m_scrubber->setPageStep(std::max(1, maximum / 20));
        }
    }
    // Needed even when the range stays the same, since the readout also shows the count and the
    // last time.
    ShowRecord();
}

// Shows the position now or leaves it to the timer. The pending mark lets OnRunningChanged show at
// once what is still owed when playing stops.
void CReplayBar::ShowRecord() {
    m_textPending = true;
    // Stopped, every change is the user's and shows at once; playing, no more often than a
    // screen refreshes.
    const bool running = m_view && m_view->m_bRunning != 0;
    // The clock is invalid until the first update, which therefore is never delayed. Otherwise the
    // timer runs for what is left of the interval. A timer already running is left alone:
    // restarting it on each change would let a steady stream of records put the update off again
    // and again.
    if (!running || !m_sinceText.isValid() || m_sinceText.elapsed() >= kTextIntervalMs)
        ApplyShownRecord();
    else if (!m_textTimer.isActive())
        m_textTimer.start(static_cast<int>(kTextIntervalMs - m_sinceText.elapsed()));
}

void CReplayBar::ApplyShownRecord() {
    // An update made directly also settles one that was waiting, which would otherwise repeat it.
    m_textTimer.stop();
    m_sinceText.start();
    m_textPending = false;
    if (ReplaySession* replay = Replay()) {
        const int value = SliderValue(replay->Places().Current());
        if (m_scrubber->value() != value) {
            // Without this the new value would return through OnScrubbed as a seek. Past INT_MAX
            // places that would even pull the replay back to the clamped place.
            const QSignalBlocker quiet(m_scrubber);
            m_scrubber->setValue(value);
            // Counts scrubber moves as well as new readout texts.
            ++m_textsSet;
        }
    }
    SetReadout(ReadoutText());
}

void CReplayBar::SetReadout(const QString& text) {
    // Compared with the full text, since the label may hold a shortened one.
    if (text == m_readoutFull) return;
    m_readoutFull = text;
    ++m_textsSet;
    const QFontMetrics metrics = m_readout->fontMetrics();
    const int room = m_readout->width() - 8;
    // Shaping the whole text to measure it costs more than painting it: what surely fits (its
    // characters' advances, with room to spare) is not measured.
    const bool fits = WidthAtMost(text) <= room || metrics.horizontalAdvance(text) <= room;
    m_readout->setText(fits ? text : metrics.elidedText(text, Qt::ElideMiddle, room));
    // An empty tip removes the one left from an earlier, longer text.
    const QString tip = fits ? QString() : text;
    if (m_readout->toolTip() != tip) m_readout->setToolTip(tip);
}

// Adds up the advances of the single characters, each measured once per font and then remembered.
// The readout uses few different characters, so a linear search through the list is enough.
double CReplayBar::WidthAtMost(const QString& text) {
    // Advances hold for one font only; after a font change they are measured afresh.
    if (m_advancesFont != m_readout->font()) {
        m_advances.clear();
        m_advancesFont = m_readout->font();
    }
    const QFontMetricsF metrics(m_advancesFont);
    double width = 2;  // for rounding and kerning
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        auto known = std::find_if(m_advances.begin(), m_advances.end(),
                                  [code](const auto& a) { return a.first == code; });
        if (known == m_advances.end()) {
            m_advances.emplace_back(code, metrics.horizontalAdvance(c));
            // Adding an element can invalidate the iterator, so it is taken again from the end.
            known = m_advances.end() - 1;
        }
        width += known->second;
    }
    return width;
}

// The button shows what a press will do, not the present state: the pause icon while playing.
void CReplayBar::OnRunningChanged(bool running) {
    m_play->setIcon(style()->standardIcon(running ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_play->setToolTip(running ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)"));
    m_play->setAccessibleName(running ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_play->setAccessibleDescription(m_play->toolTip());
    // What a throttled update still owed shows now.
    if (!running && m_textPending) ApplyShownRecord();
    if (running)
        m_measureTimer.start();
    else
        m_measureTimer.stop();
    // Brings the label up to date at once, without waiting for the timer's next tick; after a stop
    // there is no further tick.
    UpdateMeasuredRate();
}

// Reached only by the user's moves. The value is a place counted from 1, which for compared runs
// is a step among their times.
void CReplayBar::OnScrubbed(int value) {
    if (m_view) m_view->SeekToPlace(value);
}

void CReplayBar::OnRateChosen(int index) {
    ReplaySession* replay = Replay();
    // The index is -1 when the box has no current item.
    if (replay == nullptr || index < 0) return;
    const double rate = m_rate->itemData(index).toDouble();
    // The 0 of "per frame" becomes an empty optional, which is how the controller is told to play
    // one record a frame.
    replay->Controller().SetRate(rate > 0 ? std::optional<double>(rate) : std::nullopt);
    UpdateMeasuredRate();
}

void CReplayBar::UpdateMeasuredRate() {
    const ReplaySession* replay = Replay();
    const std::optional<double> measured =
        replay ? replay->Controller().MeasuredRate() : std::nullopt;
    // Blank while the controller has no measured rate.
    const QString text =
        measured ? QStringLiteral("played ×") + QString::number(*measured, 'f', 2) : QString();
    if (m_measured->text() != text) m_measured->setText(text);
}

void CReplayBar::PlayPause() {
    // The icon is not touched here; it changes when the view reports through RunningChanged.
    if (m_view) m_view->TogglePlayback();
}

void CReplayBar::Step(long long delta) {
    if (m_view) m_view->StepRecords(delta);
}

void CReplayBar::First() {
    if (m_view) m_view->SeekToPlace(1);
}

void CReplayBar::Last() {
    // Passes the count unclamped, so the last place is reached even where it lies beyond the
    // scrubber's int range. A replay implies a view, so m_view needs no test of its own.
    if (ReplaySession* replay = Replay()) m_view->SeekToPlace(replay->Places().Count());
}

// Looked up at each use and not kept, so a changed or ended replay is noticed. Null without a view
// or without a replay; callers must test for it.
ReplaySession* CReplayBar::Replay() const {
    return m_view ? m_view->Replay() : nullptr;
}
