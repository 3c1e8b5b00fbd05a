#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A seeded source of hostile gl.dat inputs: each is a corpus entry changed a few times over
// (bytes replaced, inserted, removed, repeated; numbers, signs, exponents, nan and inf texts, NUL
// and other binary bytes put in; entries spliced). The same seed gives the same inputs anywhere:
// the generator is the standard's fixed mt19937_64 and the arithmetic on it is our own.
namespace reliability {

class SimInputMutator {
public:
    static constexpr std::size_t kMaxInputSize = 64 * 1024;

    SimInputMutator(std::uint64_t seed, std::vector<std::string> corpus);
    std::string Next();

private:
    std::size_t Below(std::size_t n);
    void MutateOnce(std::string& input);
    const std::string& Token();

    std::mt19937_64 m_rng;
    std::vector<std::string> m_corpus;
};

// Inputs too big or too regular to keep as files: lines of thousands of numbers, a number of
// thousands of digits, many short records.
std::vector<std::string> GeneratedSeedInputs();

}  // namespace reliability
