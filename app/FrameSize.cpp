/*
 * Fits a window size to the screen; the minimum wins last.
 */
#include "app/FrameSize.h"

QSize InitialFrameSize(QSize wanted, QSize available, QSize minimum) {
    if (available.isEmpty()) return wanted;
    return wanted.boundedTo(available).expandedTo(minimum);
}
