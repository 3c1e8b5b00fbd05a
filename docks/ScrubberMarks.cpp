/*
 * Keeps thin child widgets over a slider, one per marked record, each centred where the handle's
 * middle would stand for that record. Mark creates or updates a widget; Place recomputes the
 * geometry of them all when a mark is set, when the range changes, or when the event filter sees
 * the slider resized, shown or restyled. The slider is the QObject parent of this object and of
 * the widgets, so it deletes them.
 */
#include "docks/ScrubberMarks.h"

#include <QEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace {
constexpr int kMarkWidth = 3;
}  // namespace

ScrubberMarks::ScrubberMarks(QSlider* scrubber) : QObject(scrubber), m_scrubber(scrubber) {
    scrubber->installEventFilter(this);
    connect(scrubber, &QSlider::rangeChanged, this, &ScrubberMarks::Place);
}

void ScrubberMarks::Mark(long long record, const QString& why) {
    // A new record gets a null entry here, and the reference lets the branch below fill it;
    // marking a record again reuses its widget.
    QWidget*& mark = m_marks[record];
    if (mark == nullptr) {
        mark = new QWidget(m_scrubber);
        mark->setObjectName(QStringLiteral("scrubberMark"));
        // Without this the marks, lying over the slider, would swallow clicks and drags meant for
        // the handle.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->setAutoFillBackground(true);
        QPalette palette = mark->palette();
        palette.setColor(QPalette::Window, QColor(220, 40, 30));
        mark->setPalette(palette);
        mark->setAccessibleName(QStringLiteral("Mark at record %1").arg(record));
    }
    mark->setAccessibleDescription(why);
    Place();
    mark->show();
}

QList<long long> ScrubberMarks::Records() const {
    QList<long long> records;
    for (const auto& [record, mark] : m_marks) records.append(record);
    return records;
}

QWidget* ScrubberMarks::MarkOf(long long record) const {
    const auto found = m_marks.find(record);
    return found == m_marks.end() ? nullptr : found->second;
}

bool ScrubberMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrubber &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::StyleChange))
        Place();
    // The event is only observed: the base class returns false, so the slider still handles it.
    return QObject::eventFilter(watched, event);
}

void ScrubberMarks::Place() {
    // Where the style puts the handle's middle for the record's value.
    QStyleOptionSlider option;
    // Filled by hand because QSlider::initStyleOption is protected and this class is not a slider.
    option.initFrom(m_scrubber);
    option.orientation = m_scrubber->orientation();
    option.minimum = m_scrubber->minimum();
    option.maximum = m_scrubber->maximum();
    option.sliderPosition = option.sliderValue = m_scrubber->value();
    option.upsideDown = m_scrubber->invertedAppearance();
    option.direction = m_scrubber->layoutDirection();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    QStyle* style = m_scrubber->style();
    const QRect groove =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, m_scrubber);
    const QRect handle =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_scrubber);
    const int span = std::max(0, groove.width() - handle.width());
    for (const auto& [record, mark] : m_marks) {
        // Clamped before the cast to int, so a record outside the range takes an end position
        // instead of wrapping round.
        const int value = static_cast<int>(std::clamp<long long>(
            record, option.minimum, std::min<long long>(option.maximum, INT_MAX)));
        const int x = groove.left() + handle.width() / 2 +
                      QStyle::sliderPositionFromValue(option.minimum, option.maximum, value, span,
                                                      option.upsideDown);
        // With a width of 3, half is 1: a mark for x = 50 covers pixels 49 to 51.
        mark->setGeometry(x - kMarkWidth / 2, 0, kMarkWidth, m_scrubber->height());
        // A record beyond the range the scrubber has so far is not shown yet.
        mark->setVisible(record <= option.maximum);
    }
}
