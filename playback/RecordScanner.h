#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "playback/SimFrame.h"

// The bytes a scanner reads: a file read by pread in windows of its own (the file's offset and
// any stream on it are left alone), or bytes in memory.
class ScanInput {
public:
    ScanInput(const char* data, std::size_t size);
    explicit ScanInput(int fd, std::size_t window = std::size_t{1} << 20);
    ScanInput(const ScanInput&) = delete;
    ScanInput& operator=(const ScanInput&) = delete;

    void SeekTo(std::int64_t offset);
    std::int64_t Offset() const { return base_ + (p_ - begin_); }
    // The next byte, or -1 at the end of the data (or a failed read, as a stream treats it).
    int Peek() { return p_ < end_ ? *p_ : Refill(); }
    void Skip() { ++p_; }
    // The bytes read and not yet taken, for scanning them in place.
    const unsigned char* Here() const { return p_; }
    const unsigned char* End() const { return end_; }
    void SkipTo(const unsigned char* p) { p_ = p; }

private:
    int Refill();

    int fd_ = -1;
    std::vector<unsigned char> window_;
    const unsigned char* begin_ = nullptr;
    const unsigned char* p_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::int64_t base_ = 0;  // offset of begin_
    std::size_t memorySize_ = 0;
};

// How one read of a record ended.
enum class ReadEnd {
    kComplete,          // all 21 values converted
    kRanOut,            // the data ended before the 21st value began
    kStuck,             // at a character no number begins with: no later read gets past it
    kConvertedNothing,  // a token took characters and converted nothing; reading goes on after it
};

// One read of a record as formatted input makes it, found without converting the numbers.
struct ScannedRead {
    int converted = 0;  // values converted, value 0 first
    ReadEnd end = ReadEnd::kComplete;
    bool ranOut = false;      // the read ran into the end of the data, also after the 21st value
    bool inputEnded = false;  // it ended before the first character of a number: EOF when none
    std::int64_t start = 0;   // where the read began
    std::int64_t next = 0;    // where the next read begins
    std::int64_t lastValueEnd = 0;  // after the last value converted
    // Where the conversion that failed began (after white space): kStuck, kConvertedNothing.
    std::int64_t stopOffset = 0;
    long long stopLine = 0, stopColumn = 0;
    // Lines (from 1) of the first and last value converted, and the column of the first.
    long long firstLine = 0, firstColumn = 0, lastLine = 0;
    std::int64_t firstOffset = 0;

    // What the read returns as ReadSimRecord does: the count converted, or EOF.
    int Result() const { return converted == 0 && inputEnded ? EOF : converted; }
};

// Reads records by exactly the rules of formatted input with the record format: what "%f"
// accepts (sign, digits, point, exponent, hexadecimal, nan, inf and infinity), how far a token
// that converts nothing reaches, the white space between and after. The numbers are only
// found; the text of the last one converted into each value is kept and converted on demand,
// so values that a read did not convert carry over as they do in the player's record.
class RecordScanner {
public:
    explicit RecordScanner(ScanInput& input) : input_(input) {}

    // Continues at `offset`, which is at the start of line `line` + whatever lies between
    // lineStart and offset. Forgets the texts not yet converted.
    void SeekTo(std::int64_t offset, long long line = 1, std::int64_t lineStart = 0);
    // Scans the next read. Its values are taken only by Accept.
    ScannedRead Next();
    // Takes the values the last Next converted as the latest of each value.
    void Accept();
    // Converts the values taken since the last conversion into `values` (others unchanged);
    // value 0 also as the double the text says.
    void ConvertInto(SimFrame& values, double& time);
    // The same for value 0 alone.
    void ConvertTimeInto(SimFrame& values, double& time);
    // Whether any value was taken since the last conversion.
    bool HasPending() const { return pending_ != 0; }

    long long Line() const { return line_; }
    std::int64_t LineStart() const { return lineStart_; }
    // Up to `limit` characters from `offset` to the end of its line, for messages.
    std::string TextAt(std::int64_t offset, std::size_t limit = 40);

private:
    // The text of one number as formatted input collects it: short ones in place.
    struct Token {
        static constexpr std::size_t kInPlace = 39;
        char bytes[kInPlace + 1];
        std::size_t size = 0;
        std::string longer;  // once size passes kInPlace

        void Clear() { size = 0; }
        void Append(char c) {
            if (size < kInPlace) {
                bytes[size++] = c;
                return;
            }
            if (size == kInPlace) longer.assign(bytes, size);
            longer += c;
            ++size;
        }
        void Assign(const unsigned char* from, std::size_t n) {
            if (n <= kInPlace) {
                std::memcpy(bytes, from, n);
            } else {
                longer.assign(reinterpret_cast<const char*>(from), n);
            }
            size = n;
        }
        char Back() const { return size <= kInPlace ? bytes[size - 1] : longer.back(); }
        const char* CString() {
            if (size > kInPlace) return longer.c_str();
            bytes[size] = '\0';
            return bytes;
        }
    };

    // The end, once met, stays for the rest of the read, as a stream's end-of-file flag does.
    int Peek() {
        if (ranOut_) return -1;
        const int c = input_.Peek();
        if (c < 0) ranOut_ = true;
        return c;
    }
    // Takes the byte seen by Peek, counting lines.
    void Take(int c) {
        input_.Skip();
        if (c == '\n') {
            ++line_;
            lineStart_ = input_.Offset();
        }
    }
    void SkipSpace();
    // 1 converted, 0 a matching failure, -1 the end before any character.
    int ScanNumber(Token& text);
    // The common number (digits, a point, an exponent) found in the bytes at hand: 1 when it
    // converted, -1 when the bytes ran out or it is another kind, for ScanNumber to take.
    int ScanPlainNumber(Token& text);
    Token& Scratch(int k) { return tokens_[1 - taken_[k]][k]; }
    Token& Taken(int k) { return tokens_[taken_[k]][k]; }

    ScanInput& input_;
    bool ranOut_ = false;
    long long line_ = 1;
    std::int64_t lineStart_ = 0;
    int scanned_ = 0;
    Token tokens_[2][kSimFrameValueCount];
    unsigned char taken_[kSimFrameValueCount] = {};
    std::uint32_t pending_ = 0;
};
