/*
 * Makes damaged number files from a seeded generator, for feeding to the gl.dat reader. Next
 * copies a corpus entry, passes it through MutateOnce a few times and caps its length. Every
 * choice is drawn from m_rng through Below, so adding, dropping or reordering a draw changes what
 * a given seed produces from there on. GeneratedSeedInputs stands apart from the generator and
 * gives fixed starting inputs for a corpus.
 */
#include "SimInputMutator.h"

#include <algorithm>
#include <iterator>

namespace reliability {
namespace {

using namespace std::string_literals;

// Pieces that matter to number conversion, and bytes that must never break it.
const std::string kTokens[] = {
    "0",
    "1",
    "9",
    "-",
    "+",
    ".",
    "e",
    "E",
    "e+",
    "e-",
    "-0",
    "00000000000000000001",
    "1e38",
    "-1e38",
    "1e-45",
    "-1e-45",
    "1e39",
    "-1e39",
    "1e-50",
    "3.4028235e38",
    "340282346638528859811704183484516925440",
    "1.5-2",
    "-2.5e1",
    "+3",
    "1e",
    "e5",
    "1.e",
    "nan",
    "-nan",
    "NaN",
    "nan(0x7fc)",
    "nan(",
    "inf",
    "-inf",
    "INF",
    "Infinity",
    "-infinity",
    "infinit",
    "0x1p3",
    "0x1.8p1",
    "0x",
    "0xffffffffffffffffffffp99999",
    "\0"s,
    "\n",
    "\r\n",
    "\t",
    " ",
    "      ",
    ",",
    "x",
    "\xff",
    "\x80",
    "\x7f",
    "\x01",
};

}  // namespace

SimInputMutator::SimInputMutator(std::uint64_t seed, std::vector<std::string> corpus)
    : m_rng(seed), m_corpus(std::move(corpus)) {
    // Next and the splice index the corpus without checking, so it must hold at least one entry,
    // if only an empty string.
    if (m_corpus.empty()) m_corpus.push_back({});
}

// Gives 0 to n - 1; the zero case avoids a division by zero and takes nothing from the generator.
std::size_t SimInputMutator::Below(std::size_t n) {
    return n == 0 ? 0 : static_cast<std::size_t>(m_rng() % n);
}

const std::string& SimInputMutator::Token() {
    return kTokens[Below(std::size(kTokens))];
}

std::string SimInputMutator::Next() {
    std::string input = m_corpus[Below(m_corpus.size())];
    const std::size_t changes = 1 + Below(8);
    for (std::size_t i = 0; i < changes; ++i) MutateOnce(input);
    // The cap applies only after all 1 to 8 changes, so the string may grow well past it in
    // between.
    if (input.size() > kMaxInputSize) input.resize(kMaxInputSize);
    return input;
}

void SimInputMutator::MutateOnce(std::string& input) {
    // The position may equal the size, meaning the end: insert, erase and substr all accept that,
    // even for an empty input.
    const std::size_t at = Below(input.size() + 1);
    switch (Below(9)) {
        case 0:  // one byte becomes any byte
            if (!input.empty()) input[Below(input.size())] = static_cast<char>(Below(256));
            break;
        case 1:
            input.insert(at, Token());
            break;
        case 2:
            // The count is clamped to what is left: erasing 16 bytes at position 10 of 12 removes
            // two.
            input.erase(at, 1 + Below(16));
            break;
        case 3: {  // a stretch appears twice
            // The piece is a copy, so inserting it back into the same string is sound.
            const std::string piece = input.substr(at, 1 + Below(64));
            input.insert(Below(input.size() + 1), piece);
            break;
        }
        case 4:
            for (std::size_t n = 1 + Below(16); n > 0; --n)
                input.insert(input.begin() + static_cast<long>(at), static_cast<char>(Below(256)));
            break;
        case 5: {  // the head of this input, the tail of another
            const std::string& other = m_corpus[Below(m_corpus.size())];
            input = input.substr(0, at) + other.substr(Below(other.size() + 1));
            break;
        }
        case 6: {  // one token or number repeated into a long line
            // Without the space "1" grows into one number of up to 2000 digits, with it into up to
            // 2000 separate numbers.
            std::string piece = Token() + (Below(2) ? " " : "");
            std::string run;
            for (std::size_t n = 1 + Below(2000); n > 0; --n) run += piece;
            input.insert(at, run);
            break;
        }
        case 7:  // a digit changes, or a sign appears
            if (!input.empty()) {
                char& c = input[Below(input.size())];
                // Separators count as non-digits too, so "1 2" can become "1-2".
                c = (c >= '0' && c <= '9') ? static_cast<char>('0' + Below(10))
                                           : (Below(2) ? '-' : '+');
            }
            break;
        default:  // the file ends early
            // The position never exceeds the size, so this only shortens or leaves the input as it
            // is.
            input.resize(at);
            break;
    }
}

std::vector<std::string> GeneratedSeedInputs() {
    std::vector<std::string> inputs;
    std::string line;
    // 200 records of 21 numbers, all on one line.
    for (int i = 0; i < 21 * 200; ++i) line += std::to_string(i % 997) + ".5 ";
    inputs.push_back(line + "\n");
    // Powers of ten far beyond what a float or double can hold, first too large, then too small,
    // each in a record cut short after three numbers.
    inputs.push_back("1" + std::string(5000, '0') + " 2 3\n");
    inputs.push_back("0." + std::string(5000, '0') + "1 2 3\n");
    std::string records;
    for (int r = 0; r < 300; ++r) {
        // Values drift by 0.01 per record: the last one, r = 299, runs from 2.99 to 22.99.
        for (int i = 0; i < 21; ++i) records += (i ? " " : "") + std::to_string(r * 0.01 + i);
        records += "\n";
    }
    inputs.push_back(records);
    return inputs;
}

}  // namespace reliability
