// The gl.dat fuzz as ordinary tests: the committed corpus replayed, then fixed seeds of mutated
// inputs. TACTILO_FUZZ_SEEDS (for instance "1,2,3") and TACTILO_FUZZ_INPUTS (inputs per seed)
// make a longer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "RunScale.h"
#include "SimInputCheck.h"
#include "SimInputMutator.h"
#include "support/WorkDirTest.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TACTILO_FUZZ_CORPUS))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

SimInputResult Check(const std::string& input) {
    return CheckSimInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
}

// Keeps a failing input next to the test program, so it can be replayed or added to the corpus.
std::string SaveFailure(const std::string& input, std::uint64_t seed, long index) {
    const fs::path path =
        fs::path(TACTILO_FUZZ_FAILURES) /
        ("sim-input-seed" + std::to_string(seed) + "-" + std::to_string(index) + ".dat");
    std::ofstream(path, std::ios::binary) << input;
    return path.string();
}

// Each input becomes gl.dat in a fresh working directory.
using SimInputFuzz = WorkDirTest;

TEST_F(SimInputFuzz, EveryCommittedInputReadsDrawsAndFormats) {
    const std::vector<fs::path> files = CorpusFiles();
    ASSERT_GE(files.size(), 10u) << "the corpus at " << TACTILO_FUZZ_CORPUS;
    for (const fs::path& file : files) {
        const SimInputResult result = Check(ReadBytes(file));
        EXPECT_EQ(result.failure, "") << file.filename();
        EXPECT_GE(result.reads, 1) << file.filename();
    }
}

TEST_F(SimInputFuzz, ReadsStopWhereTheStreamStops) {
    // The loop ends on the read that takes nothing more: one read past the last record, or
    // the read that meets the first character no number begins with.
    struct Case {
        const char* name;
        std::string input;
        int reads;
    };
    std::string twoRecords;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 21; ++i) twoRecords += std::to_string(i) + " ";
    const Case cases[] = {
        {"empty", "", 1},
        {"two records", twoRecords, 3},
        {"a letter in the first record", "1 2 x 4", 2},
        {"a NUL byte after a record", twoRecords.substr(0, twoRecords.size() / 2) + '\0' + "9", 2},
    };
    for (const Case& c : cases) {
        const SimInputResult result = Check(c.input);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.reads, c.reads) << c.name;
    }
}

TEST_F(SimInputFuzz, SeededMutationsOfTheCorpusReadDrawAndFormat) {
    std::vector<std::string> corpus = GeneratedSeedInputs();
    for (const fs::path& file : CorpusFiles()) corpus.push_back(ReadBytes(file));
    const std::vector<std::uint64_t> seeds = EnvSeeds("TACTILO_FUZZ_SEEDS", {1, 2, 3});
    const long inputs = EnvCount("TACTILO_FUZZ_INPUTS", 2000);
    long totalReads = 0;
    for (std::uint64_t seed : seeds) {
        SimInputMutator mutator(seed, corpus);
        for (long n = 0; n < inputs; ++n) {
            const std::string input = mutator.Next();
            const SimInputResult result = Check(input);
            totalReads += result.reads;
            if (!result.failure.empty()) {
                ADD_FAILURE() << "seed " << seed << ", input " << n << " (" << input.size()
                              << " bytes, saved to " << SaveFailure(input, seed, n)
                              << "): " << result.failure;
                break;
            }
        }
    }
    std::printf("%zu seeds x %ld inputs, %ld record reads\n", seeds.size(), inputs, totalReads);
}

}  // namespace
