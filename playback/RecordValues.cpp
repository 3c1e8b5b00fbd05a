/*
 * Turns text into value indices and numbers into text around one table, in which a row's position
 * is the value's index. FindRecordValue tries a number first, then the table's names, then the
 * panel's aliases; ChooseRecordValues runs it over a list and drops repeats. The formatters use
 * std::to_chars, so the locale has no effect on what they write.
 */
#include "playback/RecordValues.h"

#include <array>
#include <charconv>
#include <cmath>

#include "playback/RecordSignals.h"

namespace {

// The order must follow the record's own values and then DerivedValue, since rows are found by
// position alone. A row too few would still compile and leave null pointers at the end.
const std::array<RecordValueInfo, kSignalCount> kValues = {{
    {"time", "simulation time", "sec"},
    {"x", "object centre x", "mm"},
    {"y", "object centre y", "mm"},
    {"angle", "object orientation", "deg"},
    {"f1j1", "first finger, base joint angle", "deg"},
    {"f1j2", "first finger, second joint angle", "deg"},
    {"f1j3", "first finger, third joint angle", "deg"},
    {"f1j4", "first finger, fourth joint angle", "deg"},
    {"f2j1", "second finger, base joint angle", "deg"},
    {"f2j2", "second finger, second joint angle", "deg"},
    {"f2j3", "second finger, third joint angle", "deg"},
    {"f1l1", "first finger, half-length of link 1", "mm"},
    {"f1l2", "first finger, half-length of link 2", "mm"},
    {"f1l3", "first finger, half-length of link 3", "mm"},
    {"f1l4", "first finger, half-length of link 4", "mm"},
    {"f2l1", "second finger, half-length of link 1", "mm"},
    {"f2l2", "second finger, half-length of link 2", "mm"},
    {"f2l3", "second finger, half-length of link 3", "mm"},
    {"side", "side of the square object", "mm"},
    {"spacing", "second finger's base from the first's, along x", "mm"},
    {"radius", "fingertip radius", "mm"},
    // Derived from the records.
    {"tip1.x", "first fingertip's centre x", "mm"},
    {"tip1.y", "first fingertip's centre y", "mm"},
    {"tip1.gap", "first fingertip to the object (below 0: reaching in)", "mm"},
    {"tip1.contact", "first fingertip: 0 apart, 1 touching, 2 reaching in", "state"},
    {"tip2.x", "second fingertip's centre x", "mm"},
    {"tip2.y", "second fingertip's centre y", "mm"},
    {"tip2.gap", "second fingertip to the object (below 0: reaching in)", "mm"},
    {"tip2.contact", "second fingertip: 0 apart, 1 touching, 2 reaching in", "state"},
    {"omega", "object's angular velocity", "deg/s"},
    {"dt", "time step from the record before", "sec"},
}};

// The Information panel's names for the values it shows as numbers.
const struct {
    const char* name;
    // An alias yields the index of an ordinary row, so "xobj" and "x" are one and the same value.
    int index;
} kPanelNames[] = {{"xobj", 1}, {"yobj", 2}, {"orientation", 3}};

// Folds only the letters A to Z, whatever the locale. The length check comes first because the
// loop indexes both texts by the length of a.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

const RecordValueInfo& RecordValue(int index) {
    // A negative index turns into a huge size_t, so at() throws std::out_of_range for it just as
    // for one past the end.
    return kValues.at(static_cast<size_t>(index));
}

std::optional<int> FindRecordValue(std::string_view text) {
    int index = -1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, index);
    // Text that is a whole number is settled here: "20" is accepted, while "25" gives nothing
    // although that row exists. Text such as "12a" is not used up by the parse and goes on to the
    // names.
    if (!text.empty() && ec == std::errc() && ptr == end)
        return index >= 0 && index < kSimFrameValueCount ? std::optional<int>(index) : std::nullopt;
    for (int i = 0; i < kSignalCount; ++i)
        if (SameName(text, kValues[static_cast<size_t>(i)].name)) return i;
    for (const auto& alias : kPanelNames)
        if (SameName(text, alias.name)) return alias.index;
    return std::nullopt;
}

// The first bad item discards what was chosen before it. An empty list gives an empty vector, not
// an empty optional, and error may be null.
std::optional<std::vector<int>> ChooseRecordValues(const std::vector<std::string>& items,
                                                   std::string* error) {
    std::vector<int> chosen;
    for (const std::string& item : items) {
        const std::optional<int> index = FindRecordValue(item);
        if (!index) {
            if (error)
                *error = "unknown value '" + item + "': expected an index 0-20 or one of " +
                         RecordValueNames();
            return std::nullopt;
        }
        bool seen = false;
        // Compares indices rather than text, so "x", "1" and "xobj" together choose value 1 once.
        for (int c : chosen) seen = seen || c == *index;
        if (!seen) chosen.push_back(*index);
    }
    return chosen;
}

std::string RecordValueNames() {
    std::string names;
    for (const RecordValueInfo& v : kValues)
        names += std::string(names.empty() ? "" : ",") + v.name;
    for (const auto& alias : kPanelNames) names += std::string(",") + alias.name;
    return names;
}

std::string FormatTime(double time) {
    // NaN is spelled by hand because the library's text for it can differ between platforms.
    if (std::isnan(time)) return std::signbit(time) ? "-nan" : "nan";
    char text[64];
    // Seconds as a clock says them (1700000029.99, not 1.70000002999e+09), where that is short.
    const double size = std::abs(time);
    // Zero is named apart since it lies below 1e-4 yet should read "0". Infinity fails both tests
    // and takes the general form.
    const bool fixed = size == 0 || (size >= 1e-4 && size < 1e15);
    auto [ptr, ec] = fixed ? std::to_chars(text, text + sizeof text, time, std::chars_format::fixed)
                           : std::to_chars(text, text + sizeof text, time);
    return ec == std::errc() ? std::string(text, ptr) : std::string();
}

// The float overload of to_chars matters: widened to double, 0.1f would come out as
// 0.10000000149011612.
std::string FormatRecordValue(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    char text[32];
    auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, ptr) : std::string();
}
