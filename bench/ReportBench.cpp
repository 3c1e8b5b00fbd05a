// The contacts report of a generated file against the plain record reader on the same file in
// this one run, and the allocations the derived values make per record.
//
//   tactilo_report_bench [--records N] [--reps N]
// The file repeats the bundled sample's motion with the time running on (about 120 bytes a
// record; 10^7 records by default, about 1.2 GB) in a temporary directory removed after. With
// --reps the two passes alternate that many times and the fastest of each counts.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/ContactReport.h"
#include "analysis/RecordNeighbours.h"
#include "analysis/Signals.h"
#include "playback/RecordIndex.h"
#include "playback/SimFrame.h"

namespace {

struct Options {
    long long records = 10000000;
    int reps = 3;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
        if (!std::strcmp(argv[i], "--records"))
            o.records = std::max(100LL, std::atoll(next()));
        else if (!std::strcmp(argv[i], "--reps"))
            o.reps = std::max(1, std::atoi(next()));
        else {
            std::fprintf(stderr, "usage: %s [--records N] [--reps N]\n", argv[0]);
            std::exit(2);
        }
    }
    return o;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<SimFrame> Sample() {
    std::vector<SimFrame> frames;
    FILE* in = std::fopen(TACTILO_SAMPLE_DATA, "r");
    if (in == nullptr) {
        std::perror(TACTILO_SAMPLE_DATA);
        std::exit(1);
    }
    SimFrame f = {};
    while (ReadSimRecord(in, f) > 0) frames.push_back(f);
    std::fclose(in);
    return frames;
}

void Write(const std::string& path, const std::vector<SimFrame>& sample, long long records) {
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    for (long long k = 0; k < records; ++k) {
        const SimFrame& f = sample[static_cast<std::size_t>(k) % sample.size()];
        std::fprintf(out, "%.2f", 0.01 * static_cast<double>(k));
        for (int v = 1; v < kSimFrameValueCount; ++v) std::fprintf(out, " %.6g", f.value[v]);
        std::fputc('\n', out);
    }
    if (std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const std::vector<SimFrame> sample = Sample();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tactilo-report-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "gl.dat").string();
    auto start = std::chrono::steady_clock::now();
    Write(path, sample, o.records);
    std::printf("file:     %lld records, %.1f MB, written in %.1f s\n", o.records,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, Seconds(start));

    double plain = 1e300, report = 1e300;
    long long plainRecords = 0, reportRecords = 0;
    for (int r = 0; r < o.reps; ++r) {
        // The plain record reader: the player's own read, record after record.
        start = std::chrono::steady_clock::now();
        FILE* in = std::fopen(path.c_str(), "r");
        SimFrame f = {};
        long long n = 0;
        while (ReadSimRecord(in, f) > 0) ++n;
        std::fclose(in);
        plain = std::min(plain, Seconds(start));
        plainRecords = n;

        start = std::chrono::steady_clock::now();
        RunReport run;
        std::string error;
        if (!ReportRun(path, "bench", ContactTolerance{}, run, &error)) {
            std::fprintf(stderr, "report failed: %s\n", error.c_str());
            return 1;
        }
        report = std::min(report, Seconds(start));
        reportRecords = run.records;
    }
    const double plainRate = static_cast<double>(plainRecords) / plain;
    const double reportRate = static_cast<double>(reportRecords) / report;
    std::printf("reader:   %.0f records/s (%.2f s)\n", plainRate, plain);
    std::printf("report:   %.0f records/s (%.2f s), %lld records\n", reportRate, report,
                reportRecords);
    std::printf("ratio:    report / reader = %.2f (wanted >= 0.80): %s\n", reportRate / plainRate,
                reportRate >= 0.8 * plainRate ? "met" : "NOT met");

    // Allocations of the derived values, record after record: the streaming rows and a row of
    // any record with its neighbours read on a stream of its own.
    ContactSignals signals;
    SignalRow row;
    signals.Take(sample[0], row);
    const long long rows = 100000;
    StartCountingAllocations();
    for (long long k = 1; k < rows; ++k)
        signals.Take(sample[static_cast<std::size_t>(k) % sample.size()], row);
    const long streamed = StopCountingAllocations();
    RecordIndex index(path);
    index.BuildSome(20000);
    RecordNeighbours neighbours(path);
    neighbours.Row(1, index, ContactTolerance{}, row);
    StartCountingAllocations();
    for (long long k = 2; k <= 10000; ++k) neighbours.Row(k, index, ContactTolerance{}, row);
    const long around = StopCountingAllocations();
    std::printf(
        "allocs:   %.4f per derived row streamed (%ld in %lld), %.4f per row with its "
        "neighbours (%ld in 9999)\n",
        static_cast<double>(streamed) / static_cast<double>(rows - 1), streamed, rows - 1,
        static_cast<double>(around) / 9999.0, around);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
