#include "panels/InformationTexts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "panels/InformationTemplate.h"

namespace {
// A field shows value `index` of the record formatted "%<width>.<precision>f", or, when index is
// negative, the fixed text.
struct FieldSource {
    int id;
    int index;
    int width;
    int precision;
    const char* text;
};

constexpr FieldSource Value(int id, int index, int width, int precision) {
    return {id, index, width, precision, nullptr};
}
constexpr FieldSource Text(int id, const char* text) {
    return {id, -1, 0, 0, text};
}

constexpr FieldSource kRefreshOrder[] = {
    Value(idc::kTime, 0, 4, 3),
    Value(idc::kLeftFingerAngle2, 5, 3, 1),
    Value(idc::kLeftFingerAngle1, 4, 3, 1),
    Value(idc::kObjectOrientation, 3, 4, 2),
    Value(idc::kXobj, 1, 3, 1),
    Value(idc::kYobj, 2, 3, 1),
    Text(idc::kDesiredXobj, "Non"),
    Text(idc::kDesiredYobj, "Non"),
    Value(idc::kLeftDesiredAngle2, 18, 3, 1),
    Text(idc::kLeftDesiredAngle1, ""),
    Text(idc::kObjectDesiredOrientation, ""),
    Text(idc::kBiasedTorqueRight, ""),
    Text(idc::kBiasedTorqueLeft, ""),
    Text(idc::kLeftDesiredAngle3, ""),
    Value(idc::kLeftFingerAngle3, 6, 3, 1),
    Text(idc::kRightDesiredAngle1, ""),
    Text(idc::kRightDesiredAngle2, ""),
    Value(idc::kRightFingerAngle1, 7, 3, 1),
    Value(idc::kRightFingerAngle2, 8, 3, 1),
};
}  // namespace

std::string FormatFixed(double value, int width, int precision) {
    const int length = std::snprintf(nullptr, 0, "%*.*f", width, precision, value);
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%*.*f", width, precision, value);
    return text;
}

static_assert(std::size(kRefreshOrder) == kRefreshWriteCount);

std::vector<FieldWrite> InformationFieldWrites(const SimFrame& frame) {
    std::vector<FieldWrite> writes;
    writes.reserve(std::size(kRefreshOrder));
    for (const FieldSource& s : kRefreshOrder) {
        if (s.index >= 0) {
            const double value = frame.value[s.index];
            writes.push_back({s.id, FormatFixed(value, s.width, s.precision)});
        } else {
            writes.push_back({s.id, s.text});
        }
    }
    return writes;
}

int RefreshWriteFieldId(int i) {
    return kRefreshOrder[i].id;
}

int RefreshWriteValueIndex(int i) {
    return kRefreshOrder[i].index;
}

int FormatRefreshWrite(const SimFrame& frame, int i, char* buf, int size) {
    const FieldSource& s = kRefreshOrder[i];
    // printf's "%<width>.<precision>f" without printf: the standard conversion gives exactly its
    // digits, in the "C" locale, at a fraction of its cost in every frame.
    char text[128];
    int length = 0;
    if (s.index < 0) {
        length = static_cast<int>(std::strlen(s.text));
        std::memcpy(text, s.text, static_cast<std::size_t>(length));
    } else {
        const auto [end, error] =
            std::to_chars(text, text + sizeof text, static_cast<double>(frame.value[s.index]),
                          std::chars_format::fixed, s.precision);
        if (error != std::errc{}) {
            const std::string fallback = FormatFixed(frame.value[s.index], s.width, s.precision);
            return std::snprintf(buf, static_cast<std::size_t>(size), "%s", fallback.c_str());
        }
        length = static_cast<int>(end - text);
        // Right-aligned in the width, as printf pads.
        if (length < s.width) {
            const int pad = s.width - length;
            std::memmove(text + pad, text, static_cast<std::size_t>(length));
            std::memset(text, ' ', static_cast<std::size_t>(pad));
            length = s.width;
        }
    }
    if (size > 0) {
        const int kept = std::min(length, size - 1);
        std::memcpy(buf, text, static_cast<std::size_t>(kept));
        buf[kept] = '\0';
    }
    return length;
}
