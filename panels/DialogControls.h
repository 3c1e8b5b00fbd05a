#pragma once

#include <QRect>

#include "panels/DialogUnits.h"
#include "panels/InformationTemplate.h"

class QLabel;
class QWidget;

// Controls of a dialog template placed on a dialog's client area.

QRect ToQRect(PixelRect rect);

// A static label in the client's font: a label without a size is as large as its text; a sized
// one wraps its text within the rectangle.
QLabel* AddStaticLabel(QWidget* client, const LabelSpec& spec, DialogBaseUnits units);

// A black frame: the outline of rect, which for a 1-unit-high frame is a solid line.
QWidget* AddBlackFrame(QWidget* client, DlgRect rect, DialogBaseUnits units);
