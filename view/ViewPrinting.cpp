#include <QImage>

#include "view/PinzetView.h"

// Placeholder until printing draws the picture again offscreen.
QImage CPinzetView::CurrentPicture(int, int) { return {}; }
