#pragma once

#include <QtGlobal>

// What changes while playing is put on the screen at most this often: a 60 Hz screen shows a
// new picture every 16.7 ms, and a text or cursor set more often than that is never seen.
constexpr qint64 kScreenRefreshMs = 17;
