#pragma once

#include <atomic>
#include <string>
#include <vector>

class RecordSignals;

// The columns of a values export: the time (value 0) first, then the chosen values, each once.
std::vector<int> CsvColumns(const std::vector<int>& chosen);

// Writes the time and the chosen values of every record of the data file at dataPath to
// csvPath as comma-separated text: a header line of value names, then one line per record,
// each number as the shortest text that reads back as the same float. The file appears whole
// or not at all: it is written beside its place and renamed into it. False with `error` set
// when the data cannot be read, the file cannot be written, or `cancel` was set. Derived
// values come from `deriver`; without it they are written as nan.
bool WriteValuesCsv(const std::string& dataPath, const std::vector<int>& chosen,
                    const std::string& csvPath, std::string* error,
                    const std::atomic<bool>* cancel = nullptr,
                    std::atomic<long long>* recordsWritten = nullptr,
                    RecordSignals* deriver = nullptr);
