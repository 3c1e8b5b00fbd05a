#include "playback/ValuesCsv.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/SafeFile.h"
#include "playback/FileType.h"
#include "playback/RecordSignals.h"
#include "playback/RecordValues.h"
#include "playback/SimFrame.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The type matters when error is kSimFileNotRegular; other codes are errno values and get the
// system's text, so write failures leave it at the default.
std::string Reason(const std::string& what, const std::string& path, int error,
                   FileType type = FileType::kMissing) {
    return what + " " + path + ": " + OpenFailureReason(error, type);
}

}  // namespace

// Keeps the order of first appearance: {3, 0, 3, 5} gives {0, 3, 5}. Entries must be 0 to 20,
// because WriteValuesCsv indexes SimFrame::value with them.
std::vector<int> CsvColumns(const std::vector<int>& chosen) {
    std::vector<int> columns = {0};
    for (int v : chosen) {
        bool seen = false;
        for (int c : columns) seen = seen || c == v;
        if (!seen) columns.push_back(v);
    }
    return columns;
}

bool WriteValuesCsv(const std::string& dataPath, const std::vector<int>& chosen,
                    const std::string& csvPath, std::string* error, const std::atomic<bool>* cancel,
                    std::atomic<long long>* recordsWritten, RecordSignals* deriver) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // The player's own open: a pipe or a device would block the export for ever.
    int readError = 0;
    FileType type = FileType::kMissing;
    File in(OpenRegularFileForReading(dataPath.c_str(), &readError, &type));
    if (!in) return fail(Reason("cannot read", dataPath, readError, type));
    // Through the safe writer: a link, a device or a pipe at the name is refused before
    // anything is opened, and the file appears whole or not at all.
    SafeFile out;
    if (!out.Open(csvPath, error)) return false;
    std::string buffer;
    auto flush = [&] {
        const bool ok = out.Write(buffer.data(), buffer.size(), error);
        buffer.clear();
        return ok;
    };

    const std::vector<int> columns = CsvColumns(chosen);
    for (size_t c = 0; c < columns.size(); ++c)
        buffer += std::string(c ? "," : "") + RecordValue(columns[c]).name;
    buffer += '\n';
    // The time as its text says: a float cannot tell apart epoch times seconds apart.
    auto writeRow = [&](const float* value, double time) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c) buffer += ',';
            buffer += columns[c] == 0 ? FormatTime(time) : FormatRecordValue(value[columns[c]]);
        }
        buffer += '\n';
    };
    double time = 0, timeBefore = 0;
    SimFrame frame = {};
    SignalRow row;
    const bool derived = AnyDerivedValue(columns);
    if (deriver) deriver->Restart();
    long long records = 0;
    while (ReadSimRecordTimed(in.get(), frame, time) > 0) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return fail("cancelled");
        if (!derived) {
            writeRow(frame.value, time);
        } else if (!deriver) {
            RecordOnlyRow(frame, row);
            writeRow(row.value, time);
        } else if (deriver->Take(frame, row)) {
            writeRow(row.value, timeBefore);  // the record before, settled now
        }
        timeBefore = time;
        ++records;
        if (buffer.size() >= 65536 && !flush()) return false;
        if (recordsWritten && records % 4096 == 0) recordsWritten->store(records);
    }
    if (derived && deriver && deriver->Last(row)) writeRow(row.value, time);
    if (recordsWritten) recordsWritten->store(records);
    if (std::ferror(in.get())) return fail(Reason("cannot read", dataPath, EIO));
    if (!flush() || !out.Commit(error)) return false;
    return true;
}
