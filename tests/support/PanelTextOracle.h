#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "panels/InformationTemplate.h"
#include "playback/SimFrame.h"

// What every refreshed field of the Information panel must show for a record, worked out on its
// own: the whole printf text of the widened value, however long, or the field's fixed text.
namespace reliability {

struct ExpectedField {
    int id;
    std::string text;
};

inline std::string FullPrintf(const char* format, double value) {
    // The longest "%f" text of a float widened to double is a sign, 39 digits, the point and
    // three decimals: far below this buffer, so the result is never cut.
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length < 0 || length >= static_cast<int>(sizeof buffer)) return "<printf failed>";
    return buffer;
}

inline std::vector<ExpectedField> ExpectedPanelTexts(const SimFrame& frame) {
    auto v = [&frame](int index, const char* format) {
        return FullPrintf(format, static_cast<double>(frame.value[index]));
    };
    return {
        {idc::kTime, v(0, "%4.3f")},
        {idc::kLeftFingerAngle2, v(5, "%3.1f")},
        {idc::kLeftFingerAngle1, v(4, "%3.1f")},
        {idc::kObjectOrientation, v(3, "%4.2f")},
        {idc::kXobj, v(1, "%3.1f")},
        {idc::kYobj, v(2, "%3.1f")},
        {idc::kDesiredXobj, "Non"},
        {idc::kDesiredYobj, "Non"},
        {idc::kLeftDesiredAngle2, v(18, "%3.1f")},
        {idc::kLeftDesiredAngle1, ""},
        {idc::kObjectDesiredOrientation, ""},
        {idc::kBiasedTorqueRight, ""},
        {idc::kBiasedTorqueLeft, ""},
        {idc::kLeftDesiredAngle3, ""},
        {idc::kLeftFingerAngle3, v(6, "%3.1f")},
        {idc::kRightDesiredAngle1, ""},
        {idc::kRightDesiredAngle2, ""},
        {idc::kRightFingerAngle1, v(7, "%3.1f")},
        {idc::kRightFingerAngle2, v(8, "%3.1f")},
    };
}

}  // namespace reliability
