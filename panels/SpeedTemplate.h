#pragma once

#include "panels/DialogUnits.h"

// Dialog template 102, the speed page, and the slider's settings.

inline constexpr int kSpeedTemplateId = 102;
inline constexpr const char* kSpeedCaption = "Speed";
inline constexpr int kSpeedWidthDlu = 173;
inline constexpr int kSpeedHeightDlu = 85;

inline constexpr const char* kSpeedText =
    "Adjust the animation speed of simulation by using below slider bar. Because the speed "
    "depends on the performance of each PC.";
inline constexpr DlgRect kSpeedTextRect = {23, 11, 137, 30};

inline constexpr int kSpeedSliderId = 1000;
inline constexpr DlgRect kSpeedSliderRect = {10, 47, 155, 29};

// The slider position is the pause after every frame, in milliseconds.
inline constexpr int kSpeedMin = 0;
inline constexpr int kSpeedMax = 100;
inline constexpr int kSpeedTickFrequency = 10;
// Page Up, Page Down and clicks in the channel.
inline constexpr int kSpeedPageSize = 5;
// The arrow keys: the larger step of the two.
inline constexpr int kSpeedLineSize = 20;
