#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordSignals;

// One recording of a compared values export.
struct CsvRun {
    std::string path;
    std::string name;
};

// Writes the chosen values of several recordings side by side: one line per record of the
// first, and for every value (the time first) a column per recording, headed "value (name)".
// Each other recording gives the record it shows at the first one's time (by record number
// with byRecord); outside its span of time (or past its last record) its cells are empty.
// The file appears whole or not at all, through the safe writer. Derived values come from
// the derivers makeDeriver makes, one a recording; without it they are nan.
bool WriteComparedValuesCsv(
    const std::vector<CsvRun>& runs, const std::vector<int>& chosen, bool byRecord,
    const std::string& csvPath, std::string* error, const std::atomic<bool>* cancel = nullptr,
    const std::function<std::unique_ptr<RecordSignals>()>& makeDeriver = nullptr);
