#pragma once

#include <QSlider>

// A slider with the keyboard of a trackbar: Left and Up step back by the line size, Right and
// Down forward, Page Up back by the page size and Page Down forward, Home and End to the ends.
class TrackbarSlider : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
