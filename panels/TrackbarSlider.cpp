/*
 * Maps a key press to one slider action, the same whatever the slider's orientation or layout
 * direction, and lets QSlider carry it out.
 */
#include "panels/TrackbarSlider.h"

#include <QKeyEvent>

void TrackbarSlider::keyPressEvent(QKeyEvent* event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        case Qt::Key_Home:
            action = SliderToMinimum;
            break;
        case Qt::Key_End:
            action = SliderToMaximum;
            break;
        default:
            // QSlider decides whether such a key is accepted, so the code below must not run.
            QSlider::keyPressEvent(event);
            return;
    }
    // The position stays within the range: from 95 of 0 to 100, a step of 20 ends at 100.
    triggerAction(action);
    event->accept();
}
