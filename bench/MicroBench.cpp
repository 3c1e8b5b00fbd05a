// The hot pieces of a frame, one at a time, so a regression shows where it is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "playback/SimFrame.h"

namespace {

// A file of `records` records in a fresh directory that becomes the working directory.
class DataDir {
public:
    explicit DataDir(long records) {
        dir_ = std::filesystem::temp_directory_path() /
               ("tactilo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        FILE* f = std::fopen(kSimFileName, "w");
        for (long r = 0; r < records; ++r)
            std::fprintf(f,
                         "%.3f 0.083 0.2 -12.5 40.1 30.2 20.3 10.4 40.5 30.6 20.7 "
                         "0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.1 0.166 0.02\n",
                         r * 0.001);
        std::fclose(f);
    }
    ~DataDir() {
        CloseSimFile();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path dir_, old_;
};

void BM_ReadSimFrame(benchmark::State& state) {
    DataDir data(100000);
    OpenSimFile();
    long read = 0;
    for (auto _ : state) {
        if (++read == 100000) {  // rewind as Restart does, outside the measured read
            state.PauseTiming();
            CloseSimFile();
            OpenSimFile();
            read = 0;
            state.ResumeTiming();
        }
        ReadSimFrame();
        benchmark::DoNotOptimize(g_simFrame);
    }
}
BENCHMARK(BM_ReadSimFrame);

}  // namespace

BENCHMARK_MAIN();
