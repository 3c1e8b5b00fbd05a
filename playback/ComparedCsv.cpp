/*
 * Writes several recordings into one CSV table, with the first recording setting the lines. All
 * recordings are opened and their chosen columns loaded before the output file is opened, so an
 * unreadable input ends the export before any writing. Each line first settles which record every
 * recording shows, then prints the cells from the loaded series.
 */
#include "playback/ComparedCsv.h"

#include <optional>

#include "platform/SafeFile.h"
#include "playback/RecordSignals.h"
#include "playback/RecordValues.h"
#include "playback/Run.h"
#include "playback/RunSeries.h"
#include "playback/ValuesCsv.h"

bool WriteComparedValuesCsv(const std::vector<CsvRun>& runs, const std::vector<int>& chosen,
                            bool byRecord, const std::string& csvPath, std::string* error,
                            const std::atomic<bool>* cancel,
                            const std::function<std::unique_ptr<RecordSignals>()>& makeDeriver) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (runs.empty()) return fail("no recording to export");
    const std::vector<int> columns = CsvColumns(chosen);
    std::vector<std::unique_ptr<Run>> opened;
    std::vector<RunSeries> series;
    for (const CsvRun& r : runs) {
        if (cancel && cancel->load()) return fail("cancelled");
        opened.push_back(std::make_unique<Run>(r.path, r.name));
        if (!opened.back()->Readable()) return fail(opened.back()->Problem());
        const std::unique_ptr<RecordSignals> deriver = makeDeriver ? makeDeriver() : nullptr;
        std::optional<RunSeries> s = SeriesOf(*opened.back(), columns, deriver.get());
        if (!s) return fail("the data file " + r.path + " changed while it was exported");
        series.push_back(std::move(*s));
    }

    SafeFile out;
    if (!out.Open(csvPath, error)) return false;
    std::string buffer;
    // The inner loop runs over the recordings, so with runs A and B the header goes value 0 (A),
    // value 0 (B), next value (A), and so on. The data lines below must keep the same nesting.
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t r = 0; r < runs.size(); ++r)
            buffer += std::string(c + r ? "," : "") + RecordValue(columns[c]).name + " (" +
                      opened[r]->Name() + ")";
    buffer += '\n';
    const Run& first = *opened[0];
    for (long long k = 1; k <= first.Count(); ++k) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return fail("cancelled");
        const double t = first.TimeOf(k);
        // The record each recording shows on this line, 0 for none.
        std::vector<long long> shown(runs.size(), 0);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const Run& run = *opened[r];
            if (r == 0)
                shown[r] = k;
            else if (byRecord)
                shown[r] = k <= run.Count() ? k : 0;
            else if (run.Count() > 0 && t >= run.FirstTime() && t <= run.LastTime())
                shown[r] = run.RecordAtTime(t);
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            for (std::size_t r = 0; r < runs.size(); ++r) {
                // The comma comes before the empty-cell check, so a missing record still takes up
                // its columns.
                if (c + r) buffer += ',';
                if (shown[r] == 0) continue;
                // Records are numbered from 1, the series from 0.
                const std::size_t at = static_cast<std::size_t>(shown[r] - 1);
                buffer += columns[c] == 0
                              ? FormatTime(series[r].times[at])
                              : FormatRecordValue(static_cast<float>(series[r].values[c][at]));
            }
        }
        buffer += '\n';
        // Text goes out in pieces of about 64 KiB, so memory does not grow with the length of the
        // export.
        if (buffer.size() >= 65536) {
            if (!out.Write(buffer.data(), buffer.size(), error)) return false;
            buffer.clear();
        }
    }
    if (!out.Write(buffer.data(), buffer.size(), error) || !out.Commit(error)) return false;
    return true;
}
