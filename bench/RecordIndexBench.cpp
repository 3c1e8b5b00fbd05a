// The record index on a generated file, against the plain sequential reader and a getline +
// strtod parse of the same file in this one run: the memory it holds, how fast it builds next
// to both, and how long a seek to a random record takes.
//
//   tactilo_record_index_bench [--records N] [--seeks N] [--reps N] [--seed N]
// The file (about 125 bytes a record) is written to a temporary directory and removed after.
// With --reps the two passes alternate that many times and the fastest of each counts, which
// evens out a machine whose load changes.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "playback/RecordIndex.h"
#include "playback/SimFrame.h"

namespace {

struct Options {
    long long records = 10000000;
    int seeks = 1001;
    int reps = 1;
    unsigned seed = 1;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
        if (!std::strcmp(argv[i], "--records"))
            o.records = std::max(1LL, std::atoll(next()));
        else if (!std::strcmp(argv[i], "--seeks"))
            o.seeks = std::max(1, std::atoi(next()));
        else if (!std::strcmp(argv[i], "--reps"))
            o.reps = std::max(1, std::atoi(next()));
        else if (!std::strcmp(argv[i], "--seed"))
            o.seed = static_cast<unsigned>(std::atol(next()));
        else {
            std::fprintf(stderr, "usage: %s [--records N] [--seeks N] [--reps N] [--seed N]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return o;
}

// A temporary directory that goes, with the file in it, however the run ends normally.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("tactilo-index-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Records shaped like a simulation's: a time, then angles and small forces with up to three
// decimals, one record a line.
void WriteRecords(const std::string& path, long long records, unsigned seed) {
    std::mt19937 rng(seed);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::string out;
    char digits[24];
    auto number = [&](long long scaled, int decimals) {
        if (scaled < 0) out += '-', scaled = -scaled;
        long long unit = 1;
        for (int d = 0; d < decimals; ++d) unit *= 10;
        out.append(digits, std::to_chars(digits, digits + sizeof digits, scaled / unit).ptr);
        if (decimals == 0) return;
        out += '.';
        const std::string fraction = std::to_string(unit + scaled % unit);
        out.append(fraction, 1, std::string::npos);
    };
    for (long long r = 0; r < records; ++r) {
        number(r, 3);
        for (int k = 1; k < kSimFrameValueCount; ++k) {
            out += ' ';
            const unsigned v = rng();
            if (k <= 10)
                number(static_cast<long long>(v % 1800) - 900, 1);  // an angle in degrees
            else
                number(static_cast<long long>(v % 2000) - 1000, 3);  // a small force
        }
        out += '\n';
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Spread {
    double median, p90, max;
};

// The simplest parse a program of its own would do: one getline a line, 21 strtod on it.
// Returns the records parsed; `last` gets the last one.
long long ParseWithGetline(const std::string& path, SimFrame& last) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    char* line = nullptr;
    std::size_t capacity = 0;
    long long records = 0;
    while (::getline(&line, &capacity, f) > 0) {
        const char* p = line;
        char* end = nullptr;
        SimFrame values = last;
        int k = 0;
        for (; k < kSimFrameValueCount; ++k, p = end) {
            const double v = std::strtod(p, &end);
            if (end == p) break;
            values.value[k] = static_cast<float>(v);
        }
        if (k == 0) continue;
        last = values;
        ++records;
    }
    std::free(line);
    std::fclose(f);
    return records;
}

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 9 / 10], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    TempDir dir;
    const std::string path = (dir.Path() / kSimFileName).string();

    auto start = std::chrono::steady_clock::now();
    WriteRecords(path, o.records, o.seed);
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("file:          %lld records, %.1f MB, written in %.1f s\n", o.records, bytes / 1e6,
                Seconds(start));

    // Read through once untimed, so both timed passes find the file in the page cache.
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<char> buffer(1 << 20);
        while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
        }
        std::fclose(f);
    }

    // The plain reader, as playback reads: one ReadSimFrame a record on g_pSimFile; then the
    // index built in steps, as a caller between frames would.
    SetSimFilePath(path);
    double raw = 1e300, build = 1e300, getline = 1e300;
    SimFrame last = {}, parsed = {};
    long long parsedRecords = 0;
    std::unique_ptr<RecordIndex> index;
    for (int rep = 0; rep < o.reps; ++rep) {
        CloseSimFile();
        OpenSimFile();
        start = std::chrono::steady_clock::now();
        for (long long r = 0; r < o.records; ++r) ReadSimFrame();
        raw = std::min(raw, Seconds(start));
        last = g_simFrame;

        index = std::make_unique<RecordIndex>(path);
        start = std::chrono::steady_clock::now();
        while (index->BuildSome(4096) > 0) {
        }
        build = std::min(build, Seconds(start));

        parsed = {};
        start = std::chrono::steady_clock::now();
        parsedRecords = ParseWithGetline(path, parsed);
        getline = std::min(getline, Seconds(start));
    }
    const double rawRate = static_cast<double>(o.records) / raw;
    const double buildRate = static_cast<double>(o.records) / build;
    const double getlineRate = static_cast<double>(o.records) / getline;
    std::printf("raw reading:   %.0f records/s (%.2f s)\n", rawRate, raw);
    std::printf("getline+strtod:%.0f records/s (%.2f s)\n", getlineRate, getline);
    std::printf("index build:   %.0f records/s (%.2f s), %.3f of raw reading, %.3f of getline\n",
                buildRate, build, buildRate / rawRate, buildRate / getlineRate);
    if (index->RecordCount() != o.records || parsedRecords != o.records) {
        std::fprintf(stderr, "the index holds %lld records and getline parsed %lld, not %lld\n",
                     index->RecordCount(), parsedRecords, o.records);
        return 1;
    }
    const std::optional<RecordPosition> end = index->Locate(o.records);
    if (!end || std::memcmp(end->values.value, last.value, sizeof last.value) != 0) {
        std::fprintf(stderr, "the last record found differs from the one read\n");
        return 1;
    }
    const std::size_t held = index->MemoryBytes();
    std::printf("index memory:  %zu bytes (%.2f MB, %.1f bytes per 1000 records)\n", held,
                static_cast<double>(held) / 1e6,
                1000.0 * static_cast<double>(held) / static_cast<double>(o.records));

    // Random records, found on the index's own stream and on the player's.
    std::mt19937_64 rng(o.seed);
    std::uniform_int_distribution<long long> pick(0, o.records);
    std::vector<double> locate, seek;
    for (int i = 0; i < o.seeks; ++i) {
        const long long k = pick(rng);
        start = std::chrono::steady_clock::now();
        const bool found = index->Locate(k).has_value();
        locate.push_back(Seconds(start) * 1e6);
        start = std::chrono::steady_clock::now();
        const bool sought = index->Seek(k, g_pSimFile).has_value();
        seek.push_back(Seconds(start) * 1e6);
        if (!found || !sought) {
            std::fprintf(stderr, "record %lld not found\n", k);
            return 1;
        }
    }
    CloseSimFile();
    const Spread l = SpreadOf(locate), s = SpreadOf(seek);
    std::printf("seek, own:     median %.0f us, 90%% %.0f us, max %.0f us over %d random records\n",
                l.median, l.p90, l.max, o.seeks);
    std::printf("seek, player:  median %.0f us, 90%% %.0f us, max %.0f us over %d random records\n",
                s.median, s.p90, s.max, o.seeks);
    std::printf("build / raw:   %.3f\n", buildRate / rawRate);
    std::printf("build / getline+strtod: %.3f\n", buildRate / getlineRate);
    return 0;
}
