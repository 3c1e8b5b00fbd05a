#pragma once

#include <QRect>

#include "panels/DialogUnits.h"

// The panel tests' own helper; the window-test helpers they share with the other tests live in
// tests/support/.

inline QRect ToRect(PixelRect r) {
    return QRect(r.x, r.y, r.w, r.h);
}
