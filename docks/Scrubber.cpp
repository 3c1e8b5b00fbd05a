/*
 * Draws groups of coloured marks over the lower half of a horizontal slider and skips repaints
 * that would leave the handle where it is. SetMarks stores a group and asks for a paint;
 * paintEvent lets QSlider draw first, then places the marks through PixelOfRecord, which asks the
 * style for the groove and handle at each paint, so the marks follow a resize or a new range.
 */
#include "docks/Scrubber.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>

CScrubber::CScrubber(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void CScrubber::SetMarks(const QString& group, std::vector<ScrubberMark> marks) {
    // An empty list removes the group, so m_marks holds no empty groups and paintEvent can return
    // early.
    if (marks.empty())
        m_marks.erase(group);
    else
        m_marks[group] = std::move(marks);
    update();
}

const std::vector<ScrubberMark>& CScrubber::Marks(const QString& group) const {
    // Static, so the reference returned for an unknown group stays valid.
    static const std::vector<ScrubberMark> none;
    const auto found = m_marks.find(group);
    return found == m_marks.end() ? none : found->second;
}

int CScrubber::PixelOfRecord(long long record) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove less the handle's own width.
    const int span = std::max(0, groove.width() - handle.width());
    const int value = static_cast<int>(std::clamp<long long>(record, minimum(), maximum()));
    // Groove from 0, 210 wide, handle 10, records 1 to 101: span is 200 and record 51 lands at 0 +
    // 5 + 100 = 105.
    return groove.x() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
}

QRect CScrubber::HandleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void CScrubber::sliderChange(SliderChange change) {
    // The groove and its filled part end where the handle stands: the same handle, the same
    // picture.
    const QRect handle = HandleRect();
    // Range and orientation changes still reach QSlider, as does any change while the handle is
    // held down.
    if (change == SliderValueChange && handle == m_handle && !isSliderDown()) return;
    m_handle = handle;
    QSlider::sliderChange(change);
}

void CScrubber::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (m_marks.empty()) return;
    QPainter painter(this);
    const int top = height() / 2 + 3, bottom = height() - 1;
    for (const auto& [group, marks] : m_marks) {
        for (const ScrubberMark& mark : marks) {
            const int x0 = PixelOfRecord(mark.first);
            const int x1 = mark.last > mark.first ? PixelOfRecord(mark.last) : x0;
            // QRect includes both corner points, so a single record is one pixel wide.
            painter.fillRect(QRect(QPoint(x0, top), QPoint(std::max(x0, x1), bottom)), mark.colour);
        }
    }
}
