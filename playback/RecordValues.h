#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playback/SimFrame.h"

// What each of a record's 21 values, and each value derived from the records (RecordSignals.h),
// is: a short name for the command line and the columns of an export, what it means and its
// unit. The lengths share the unit of the object's position.
struct RecordValueInfo {
    const char* name;
    const char* meaning;
    const char* unit;
};

const RecordValueInfo& RecordValue(int index);

// The value that `nameOrIndex` names: an index 0 to 20, a name of RecordValue (derived values
// by name only) or one of the Information panel's quantities (xobj, yobj, orientation), in any
// case. Empty when none.
std::optional<int> FindRecordValue(std::string_view nameOrIndex);

// The values a list of indices or names chooses, in order, each once. On a bad item, empty
// with `error` saying which item and what is expected.
std::optional<std::vector<int>> ChooseRecordValues(const std::vector<std::string>& items,
                                                   std::string* error);

// The names one can give, for the help text.
std::string RecordValueNames();

// The value as text that reads back as the same float: the shortest such, '.' as decimal
// separator whatever the locale ("20", "-0.25", "1e-07", "nan").
std::string FormatRecordValue(float value);
// The same for a time kept as a double: the shortest text that reads back as the same double,
// without an exponent from 10^-4 to 10^15.
std::string FormatTime(double time);
