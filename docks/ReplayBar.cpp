#include "docks/ReplayBar.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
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
#include <algorithm>
#include <climits>

#include "playback/SimFrame.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace {
constexpr double kOfferedRates[] = {0.1, 0.25, 0.5, 1, 2, 5, 10};
constexpr int kMeasureIntervalMs = 250;

int SliderValue(long long record) {
    return static_cast<int>(std::clamp<long long>(record, 1, INT_MAX));
}

// Keys typed into a field are the field's.
bool TextFieldHasFocus() {
    QWidget* w = QApplication::focusWidget();
    if (w == nullptr) return false;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

QString Seconds(double t) {
    return QString::number(t, 'f', 3);
}

QString RateText(double rate) {
    return QStringLiteral("×") + QString::number(rate, 'g', 6);
}
}  // namespace

const CReplayBar::KeyBinding CReplayBar::kKeyBindings[] = {
    {Qt::Key_Space, &CReplayBar::PlayPause},
    {Qt::Key_Left, &CReplayBar::StepBack},
    {Qt::Key_Right, &CReplayBar::StepForward},
    {Qt::SHIFT | Qt::Key_Left, &CReplayBar::StepBackTen},
    {Qt::SHIFT | Qt::Key_Right, &CReplayBar::StepForwardTen},
    {Qt::Key_Home, &CReplayBar::First},
    {Qt::Key_End, &CReplayBar::Last},
};

CReplayBar::CReplayBar(CPinzetView* view, QWidget* parent)
    : QDockWidget(QStringLiteral("Replay"), parent), m_view(view) {
    setObjectName(QStringLiteral("replayBar"));
    // Always there while the replay runs: its keys need it shown.
    setFeatures(QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(4, 2, 4, 2);
    setWidget(body);

    QToolButton* first = AddButton(QStringLiteral("first"), QStyle::SP_MediaSkipBackward,
                                   QStringLiteral("First record (Home)"));
    QToolButton* back = AddButton(QStringLiteral("stepBack"), QStyle::SP_MediaSeekBackward,
                                  QStringLiteral("Back one record (Left; Shift+Left: ten)"));
    m_play =
        AddButton(QStringLiteral("play"), QStyle::SP_MediaPlay, QStringLiteral("Play (Space)"));
    QToolButton* forward = AddButton(QStringLiteral("stepForward"), QStyle::SP_MediaSeekForward,
                                     QStringLiteral("On one record (Right; Shift+Right: ten)"));
    QToolButton* last = AddButton(QStringLiteral("last"), QStyle::SP_MediaSkipForward,
                                  QStringLiteral("Last record (End)"));
    connect(first, &QToolButton::clicked, this, &CReplayBar::First);
    connect(back, &QToolButton::clicked, this, &CReplayBar::StepBack);
    connect(m_play, &QToolButton::clicked, this, &CReplayBar::PlayPause);
    connect(forward, &QToolButton::clicked, this, &CReplayBar::StepForward);
    connect(last, &QToolButton::clicked, this, &CReplayBar::Last);

    m_scrubber = new QSlider(Qt::Horizontal, body);
    m_scrubber->setObjectName(QStringLiteral("scrubber"));
    m_scrubber->setRange(1, 1);
    m_scrubber->setTracking(true);
    // Clicking it takes the focus from a field, so the keys work again.
    m_scrubber->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(m_scrubber, 1);
    connect(m_scrubber, &QSlider::valueChanged, this, &CReplayBar::OnScrubbed);

    m_readout = new QLabel(body);
    m_readout->setObjectName(QStringLiteral("readout"));
    row->addWidget(m_readout);

    m_loop = AddButton(QStringLiteral("loop"), QStyle::SP_BrowserReload,
                       QStringLiteral("After the last record go on from the first"));
    m_loop->setText(QStringLiteral("Loop"));
    m_loop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_loop->setCheckable(true);
    connect(m_loop, &QToolButton::toggled, this, [this](bool on) {
        if (ReplaySession* replay = Replay()) replay->Controller().SetLoop(on);
    });

    m_rate = new QComboBox(body);
    m_rate->setObjectName(QStringLiteral("rate"));
    m_rate->setFocusPolicy(Qt::NoFocus);
    m_rate->setToolTip(QStringLiteral("One record a frame, or a multiple of real time"));
    row->addWidget(m_rate);
    BuildRates();
    connect(m_rate, &QComboBox::currentIndexChanged, this, &CReplayBar::OnRateChosen);

    m_measured = new QLabel(body);
    m_measured->setObjectName(QStringLiteral("measuredRate"));
    m_measured->setToolTip(QStringLiteral("The rate played over the last second"));
    row->addWidget(m_measured);
    m_measureTimer.setInterval(kMeasureIntervalMs);
    connect(&m_measureTimer, &QTimer::timeout, this, &CReplayBar::UpdateMeasuredRate);

    for (const KeyBinding& binding : kKeyBindings) AddShortcut(binding.key, binding.action);

    connect(m_view, &CPinzetView::CurrentRecordChanged, this, &CReplayBar::OnRecordChanged);
    connect(m_view, &CPinzetView::RecordCountChanged, this, &CReplayBar::OnCountChanged);
    connect(m_view, &CPinzetView::RunningChanged, this, &CReplayBar::OnRunningChanged);
    if (ReplaySession* replay = Replay()) m_loop->setChecked(replay->Controller().Settings().loop);
    OnCountChanged();
    OnRunningChanged(m_view->m_bRunning != 0);
    // The keys go to the window: its first focus is here rather than in a panel field.
    m_scrubber->setFocus();
}

QList<QKeySequence> CReplayBar::Keys() {
    QList<QKeySequence> keys;
    for (const KeyBinding& binding : kKeyBindings) keys.append(QKeySequence(binding.key));
    return keys;
}

QToolButton* CReplayBar::AddButton(const QString& name, int icon, const QString& tip) {
    auto* button = new QToolButton(widget());
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    widget()->layout()->addWidget(button);
    return button;
}

QToolButton* CReplayBar::AddToggle(QAction* action) {
    auto* button = new QToolButton(widget());
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    widget()->layout()->addWidget(button);
    return button;
}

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
    m_rate->setCurrentIndex(std::max(0, m_rate->findData(given)));
}

QList<double> CReplayBar::Rates() const {
    QList<double> rates;
    for (int i = 0; i < m_rate->count(); ++i) rates.append(m_rate->itemData(i).toDouble());
    return rates;
}

void CReplayBar::AddShortcut(QKeyCombination key, void (CReplayBar::*action)()) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, [this, action] {
        if (!TextFieldHasFocus()) (this->*action)();
    });
}

QString CReplayBar::ReadoutText() const {
    ReplaySession* replay = Replay();
    if (replay == nullptr) return {};
    const QString count =
        QString::number(replay->RecordCount()) + (replay->Indexed() ? "" : QStringLiteral("…"));
    const double t = replay->CurrentRecord() > 0 ? replay->Cursor().Time() : 0.0;
    return QStringLiteral("record %1 / %2 · t = %3 s / %4 s")
        .arg(replay->CurrentRecord())
        .arg(count, Seconds(t), Seconds(replay->LastTime()));
}

void CReplayBar::OnRecordChanged() {
    if (ReplaySession* replay = Replay()) {
        const QSignalBlocker quiet(m_scrubber);
        m_scrubber->setValue(SliderValue(replay->CurrentRecord()));
    }
    m_readout->setText(ReadoutText());
}

void CReplayBar::OnCountChanged() {
    if (ReplaySession* replay = Replay()) {
        const QSignalBlocker quiet(m_scrubber);
        m_scrubber->setRange(1, SliderValue(replay->RecordCount()));
        m_scrubber->setPageStep(std::max(1, m_scrubber->maximum() / 20));
        m_scrubber->setValue(SliderValue(replay->CurrentRecord()));
    }
    m_readout->setText(ReadoutText());
}

void CReplayBar::OnRunningChanged(bool running) {
    m_play->setIcon(style()->standardIcon(running ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_play->setToolTip(running ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)"));
    if (running)
        m_measureTimer.start();
    else
        m_measureTimer.stop();
    UpdateMeasuredRate();
}

void CReplayBar::OnScrubbed(int value) {
    if (m_view) m_view->SeekToRecord(value);
}

void CReplayBar::OnRateChosen(int index) {
    ReplaySession* replay = Replay();
    if (replay == nullptr || index < 0) return;
    const double rate = m_rate->itemData(index).toDouble();
    replay->Controller().SetRate(rate > 0 ? std::optional<double>(rate) : std::nullopt);
    UpdateMeasuredRate();
}

void CReplayBar::UpdateMeasuredRate() {
    const ReplaySession* replay = Replay();
    const std::optional<double> measured =
        replay ? replay->Controller().MeasuredRate() : std::nullopt;
    m_measured->setText(measured ? QStringLiteral("played ×") + QString::number(*measured, 'f', 2)
                                 : QString());
}

void CReplayBar::PlayPause() {
    if (m_view) m_view->TogglePlayback();
}

void CReplayBar::Step(long long delta) {
    if (m_view) m_view->StepRecords(delta);
}

void CReplayBar::First() {
    if (m_view) m_view->SeekToRecord(1);
}

void CReplayBar::Last() {
    if (ReplaySession* replay = Replay()) m_view->SeekToRecord(replay->RecordCount());
}

ReplaySession* CReplayBar::Replay() const {
    return m_view ? m_view->Replay() : nullptr;
}
