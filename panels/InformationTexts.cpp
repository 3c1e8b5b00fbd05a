#include "panels/InformationTexts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "panels/InformationTemplate.h"

namespace {
// The longest "%f" text of a double with the few decimals the fields show: 309 digits of the
// largest value, a sign, a point and the decimals.
constexpr int kMaxFixedLength = 400;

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

// printf's "%<width>.<precision>f" as the C locale writes it, with "." whatever locale the
// process has: std::to_chars gives printf's digits, the spaces in front make up the width.
// Returns the text's length; buf gets as much of it as fits, NUL-terminated, as snprintf does.
int FormatFixedInto(double value, int width, int precision, char* buf, int size) {
    char digits[kMaxFixedLength];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc())  // more decimals than any field shows
        return std::snprintf(buf, static_cast<std::size_t>(size), "%*.*f", width, precision, value);
    const int count = static_cast<int>(r.ptr - digits);
    const int pad = std::max(0, width - count);
    const int length = pad + count;
    if (size <= 0) return length;
    const int room = size - 1;
    const int spaces = std::min(pad, room);
    std::memset(buf, ' ', static_cast<std::size_t>(spaces));
    const int copied = std::min(count, room - spaces);
    std::memcpy(buf + spaces, digits, static_cast<std::size_t>(copied));
    buf[spaces + copied] = '\0';
    return length;
}

}  // namespace

std::string FormatFixed(double value, int width, int precision) {
    char text[kMaxFixedLength + 1];
    const int length = FormatFixedInto(value, width, precision, text, sizeof text);
    if (length <= static_cast<int>(sizeof text) - 1) return std::string(text, length);
    std::string longer(static_cast<std::size_t>(length), '\0');
    FormatFixedInto(value, width, precision, longer.data(), length + 1);
    return longer;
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
    const int length = s.index >= 0
                           ? FormatFixedInto(static_cast<double>(frame.value[s.index]), s.width,
                                             s.precision, buf, size)
                           : std::snprintf(buf, static_cast<std::size_t>(size), "%s", s.text);
    return length < 0 ? 0 : length;
}
