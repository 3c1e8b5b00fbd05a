#pragma once

#include <QSize>

// The size the main window starts at: the size it is made for where the screen's available
// area holds it, otherwise as much of it as the area holds, but never below the window's
// minimum. An empty area (no screen known) leaves the size it is made for.
QSize InitialFrameSize(QSize wanted, QSize available, QSize minimum);
