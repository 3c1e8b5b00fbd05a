/*
 * Builds the speed page and carries the slider's position to playback. Every movement goes through
 * OnHScroll into m_nSliderPos, and OnOK alone copies that to the shared g_playback as the frame
 * delay. OnInitDialog has to run first, because it attaches m_sliderSpeed; it also raises
 * speedPanelOpen, which OnOK and OnCancel both clear.
 */
#include "panels/PropSpeed.h"

#include <qdrawutil.h>

#include <QLabel>
#include <QPainter>

#include "panels/DialogControls.h"
#include "panels/DialogFont.h"
#include "panels/TrackbarSlider.h"
#include "playback/PlaybackState.h"

namespace {
constexpr int kSliderEdge = 2;  // the sunken client edge round the slider

QString ControlName(int id) {
    return QString::number(id);
}
}  // namespace

CPropSpeed::CPropSpeed(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(kSpeedCaption));
    setFont(DialogFont());
    // Kept because paintEvent maps the slider rectangle again and must arrive at the same pixels
    // as here.
    m_units = BaseUnitsOf(font());
    const PixelRect page = MapDialogRect({0, 0, kSpeedWidthDlu, kSpeedHeightDlu}, m_units);
    setMinimumSize(page.w, page.h);

    AddStaticLabel(this, {kSpeedText, kSpeedTextRect, LabelAlign::Left}, m_units);

    auto* slider = new TrackbarSlider(Qt::Horizontal, this);
    slider->setObjectName(ControlName(kSpeedSliderId));
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setFocusPolicy(Qt::StrongFocus);
    const QRect frame = ToQRect(MapDialogRect(kSpeedSliderRect, m_units));
    // The slider is inset by 2 pixels on each side, leaving a border for paintEvent to draw the
    // edge in: a 200 by 40 frame holds a 196 by 36 slider.
    slider->setGeometry(frame.adjusted(kSliderEdge, kSliderEdge, -kSliderEdge, -kSliderEdge));
    connect(slider, &QAbstractSlider::valueChanged, this, [this, slider] { OnHScroll(slider); });
    connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] { OnHScroll(slider); });
}

void CPropSpeed::DoDataExchange() {
    // Found by the object name the constructor gave it, "1000"; null if no direct child has that
    // name.
    m_sliderSpeed = findChild<QSlider*>(ControlName(kSpeedSliderId), Qt::FindDirectChildrenOnly);
}

bool CPropSpeed::OnInitDialog() {
    DoDataExchange();
    if (m_sliderSpeed) {
        m_sliderSpeed->setRange(kSpeedMin, kSpeedMax);
        m_sliderSpeed->setTickInterval(kSpeedTickFrequency);
        m_sliderSpeed->setPageStep(kSpeedPageSize);
        m_sliderSpeed->setSingleStep(kSpeedLineSize);
    }
    g_playback.speedPanelOpen = 1;
    return true;
}

void CPropSpeed::OnOK() {
    g_playback.frameDelayMs = m_nSliderPos;
    g_playback.speedPanelOpen = 0;
}

void CPropSpeed::OnCancel() {
    g_playback.speedPanelOpen = 0;
}

void CPropSpeed::OnHScroll(QAbstractSlider* pScrolled) {
    // Before DoDataExchange has run m_sliderSpeed is null, so no scroll is recorded.
    if (pScrolled != nullptr && pScrolled == m_sliderSpeed) m_nSliderPos = m_sliderSpeed->value();
}

void CPropSpeed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = ToQRect(MapDialogRect(kSpeedSliderRect, m_units));
    qDrawShadePanel(&painter, frame, palette(), true, kSliderEdge);
}
