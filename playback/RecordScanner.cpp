/*
 * Finds the text of a record's 21 numbers in a file window or in memory and leaves turning it into
 * floats for later. Next skips white space and scans one number after another into spare tokens,
 * in place among the buffered bytes where it can and byte by byte otherwise. Accept makes those
 * tokens the current ones, and ConvertInto or ConvertTimeInto parses what is still pending. A read
 * that is not accepted therefore leaves the earlier texts in force. Offset, line number and line
 * start describe one position, so a jump has to set them together through SeekTo.
 */
#include "playback/RecordScanner.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <utility>

namespace {

bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(int c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int Lower(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Numbers are read with "." whatever the user's locale.
locale_t CLocale() {
    // Made on first use and kept for the life of the process, shared by the conversions below.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

ScanInput::ScanInput(const char* data, std::size_t size)
    : begin_(reinterpret_cast<const unsigned char*>(data)),
      p_(begin_),
      end_(begin_ + size),
      memorySize_(size) {}

ScanInput::ScanInput(int fd, std::size_t window) : fd_(fd), window_(window > 0 ? window : 1) {
    begin_ = p_ = end_ = window_.data();
}

void ScanInput::SeekTo(std::int64_t offset) {
    if (fd_ < 0) {
        const std::int64_t at =
            offset < 0 ? 0 : std::min<std::int64_t>(offset, static_cast<std::int64_t>(memorySize_));
        p_ = begin_ + at;
        return;
    }
    // Within the window already read, keep it.
    if (offset >= base_ && offset <= base_ + (end_ - begin_)) {
        p_ = begin_ + (offset - base_);
        return;
    }
    // The window is emptied, not read, so the next Peek goes to Refill, which reads from base_.
    base_ = offset;
    begin_ = p_ = end_ = window_.data();
}

// Moves the window to the current offset, so pointers taken earlier from Here or End no longer
// hold. At the end of the data or on a failed read the window is left empty and the offset
// unchanged; a later call tries pread again and sees what a growing file has gained.
int ScanInput::Refill() {
    if (fd_ < 0) return -1;
    const std::int64_t at = Offset();
    ssize_t got;
    do {
        got = ::pread(fd_, window_.data(), window_.size(), static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    base_ = at;
    begin_ = p_ = window_.data();
    end_ = begin_ + (got > 0 ? got : 0);
    return got > 0 ? *p_ : -1;
}

void RecordScanner::SeekTo(std::int64_t offset, long long line, std::int64_t lineStart) {
    input_.SeekTo(offset);
    line_ = line;
    lineStart_ = lineStart;
    // Old token texts stay in place but are not converted without a pending bit, and with scanned_
    // at 0 an Accept before the following Next does nothing.
    pending_ = 0;
    scanned_ = 0;
}

void RecordScanner::SkipSpace() {
    for (;;) {
        // In the bytes at hand first; the stream's way once they are used up.
        const unsigned char* here = input_.Here();
        const unsigned char* end = input_.End();
        const unsigned char* p = here;
        for (; p < end && IsSpace(*p); ++p) {
            if (*p == '\n') {
                ++line_;
                // The input has not moved yet, so Offset still belongs to here: with here at
                // offset 100 and the newline 4 bytes on, the next line starts at 105.
                lineStart_ = input_.Offset() + (p + 1 - here);
            }
        }
        input_.SkipTo(p);
        if (p < end) return;
        const int c = Peek();
        if (c < 0 || !IsSpace(c)) return;
        Take(c);
    }
}

// Works on pointers and moves the input only on success, so after -1 ScanNumber starts again at
// the same byte with nothing to undo.
int RecordScanner::ScanPlainNumber(Token& text) {
    const unsigned char* start = input_.Here();
    const unsigned char* end = input_.End();
    const unsigned char* p = start;
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p >= end || !(IsDigit(*p) || *p == '.')) return -1;
    // "0x" starts a hexadecimal number; what follows a 0 must be seen.
    if (*p == '0' && (p + 1 >= end || Lower(p[1]) == 'x')) return -1;
    bool gotDigit = false, gotDot = false, gotExponent = false;
    for (; p < end; ++p) {
        const int c = *p;
        if (IsDigit(c)) {
            gotDigit = true;
        } else if (gotExponent && Lower(p[-1]) == 'e' && (c == '-' || c == '+')) {
        } else if (gotDigit && !gotExponent && Lower(c) == 'e') {
            // No point may follow an exponent: "1e5.2" gives "1e5" and the next number starts at
            // ".2".
            gotExponent = gotDot = true;
        } else if (!gotDot && c == '.') {
            gotDot = true;
        } else {
            break;
        }
    }
    // A number that may go on past the bytes at hand, or "." that converts nothing.
    if (p >= end || !gotDigit) return -1;
    text.Assign(start, static_cast<std::size_t>(p - start));
    input_.SkipTo(p);
    return 1;
}

int RecordScanner::ScanNumber(Token& text) {
    if (!ranOut_ && ScanPlainNumber(text) > 0) return 1;
    text.Clear();
    int c = Peek();
    if (c < 0) return -1;
    bool sign = false;
    if (c == '-' || c == '+') {
        text.Append(static_cast<char>(c));
        Take(c);
        sign = true;
        c = Peek();
        if (c < 0) return 0;
    }
    // "nan", "inf" and "infinity": a character that does not continue them is taken too.
    auto word = [&](const char* rest) {
        for (const char* w = rest; *w != '\0'; ++w) {
            const int d = Peek();
            if (d < 0) return false;
            Take(d);
            if (Lower(d) != *w) return false;
            text.Append(static_cast<char>(d));
        }
        return true;
    };
    if (Lower(c) == 'n') {
        text.Append(static_cast<char>(c));
        Take(c);
        return word("an") ? 1 : 0;
    }
    if (Lower(c) == 'i') {
        text.Append(static_cast<char>(c));
        Take(c);
        if (!word("nf")) return 0;
        // "inf" can end here, but another i commits to "infinity": "infix" is taken through its x
        // and converts nothing.
        const int d = Peek();
        if (d < 0 || Lower(d) != 'i') return 1;
        return word("inity") ? 1 : 0;
    }

    bool hex = false, gotDigit = false, gotDot = false, gotExponent = false;
    char exponent = 'e';
    if (c == '0') {
        text.Append('0');
        Take(c);
        c = Peek();
        if (Lower(c) == 'x') {
            text.Append(static_cast<char>(c));
            Take(c);
            hex = true;
            exponent = 'p';
            c = Peek();
        } else {
            // This 0 is a digit of the number, so "0" at the end of the data converts; the 0 of
            // "0x" is only prefix.
            gotDigit = true;
        }
    }
    for (; c >= 0; c = Peek()) {
        if (IsDigit(c) || (hex && !gotExponent && IsHexDigit(c))) {
            text.Append(static_cast<char>(c));
            gotDigit = true;
        } else if (gotExponent && text.Back() == exponent && (c == '-' || c == '+')) {
            text.Append(static_cast<char>(c));
        } else if (gotDigit && !gotExponent && Lower(c) == exponent) {
            // Stored in lower case so that the sign test above also matches after E or P.
            text.Append(exponent);
            gotExponent = gotDot = true;
        } else if (!gotDot && c == '.') {
            text.Append('.');
            gotDot = true;
        } else {
            break;
        }
        Take(c);
    }
    // A lone "-" has size 1 and prefix 1, "0x" has 2 and 2: neither converts.
    const std::size_t prefix = (sign ? 1 : 0) + (hex ? 2 : 0);
    if (text.size == prefix) return 0;
    // Without a digit (".", "-.") nothing converts; "0x." converts its zero.
    return gotDigit || hex ? 1 : 0;
}

ScannedRead RecordScanner::Next() {
    ScannedRead read;
    ranOut_ = false;
    scanned_ = 0;
    read.start = input_.Offset();
    read.end = ReadEnd::kComplete;
    for (int k = 0; k < kSimFrameValueCount; ++k) {
        // White space goes first so that the place noted is the number's own: on a line starting
        // at offset 100, a number at 108 has column 9.
        SkipSpace();
        const std::int64_t at = input_.Offset();
        const long long line = line_;
        const long long column = at - lineStart_ + 1;
        const int got = ScanNumber(Scratch(k));
        if (got < 0) {
            read.end = ReadEnd::kRanOut;
            read.inputEnded = true;
            break;
        }
        if (got == 0) {
            read.end = input_.Offset() == at ? ReadEnd::kStuck : ReadEnd::kConvertedNothing;
            // A token cut off by the end, such as a final "-", counts as running out, yet
            // inputEnded stays false, so Result gives the count and not EOF.
            if (ranOut_ && read.end == ReadEnd::kConvertedNothing) read.end = ReadEnd::kRanOut;
            read.stopOffset = at;
            read.stopLine = line;
            read.stopColumn = column;
            break;
        }
        if (k == 0) {
            read.firstLine = line;
            read.firstColumn = column;
            read.firstOffset = at;
        }
        read.lastLine = line;
        read.lastValueEnd = input_.Offset();
        ++scanned_;
    }
    read.converted = scanned_;
    // The record format's closing "\n" takes all the white space after the last value.
    if (scanned_ == kSimFrameValueCount) SkipSpace();
    // Taken after the closing white space, which may itself meet the end: a full record whose
    // newline is the file's last byte is kComplete with ranOut set.
    read.ranOut = ranOut_;
    read.next = input_.Offset();
    return read;
}

void RecordScanner::Accept() {
    // Flipping the index swaps the scratch and taken tokens without copying text; values from
    // scanned_ on keep their older token.
    for (int k = 0; k < scanned_; ++k) taken_[k] ^= 1;
    // Sets the low scanned_ bits, 3 values giving binary 111, and keeps bits still waiting from
    // earlier reads.
    pending_ |= (1u << scanned_) - 1u;
    scanned_ = 0;
}

// Several reads may be accepted before one call; just the latest text of each value is parsed, so
// passing over records costs no conversions.
void RecordScanner::ConvertInto(SimFrame& values, double& time) {
    for (int k = 0; k < kSimFrameValueCount && pending_ != 0; ++k) {
        if ((pending_ & (1u << k)) == 0) continue;
        const char* text = Taken(k).CString();
        // Parsed as a float from the text, because narrowing the double could round twice and
        // differ in the last bit.
        values.value[k] = strtof_l(text, nullptr, CLocale());
        if (k == 0) time = strtod_l(text, nullptr, CLocale());
        pending_ &= ~(1u << k);
    }
}

void RecordScanner::ConvertTimeInto(SimFrame& values, double& time) {
    if ((pending_ & 1u) == 0) return;
    const char* text = Taken(0).CString();
    values.value[0] = strtof_l(text, nullptr, CLocale());
    time = strtod_l(text, nullptr, CLocale());
    // ConvertInto will now skip value 0, so its caller must pass on the values and time filled
    // here.
    pending_ &= ~1u;
}

std::string RecordScanner::TextAt(std::int64_t offset, std::size_t limit) {
    // Reads through input_ directly, so line_, lineStart_ and ranOut_ are untouched and only the
    // offset has to be put back.
    const std::int64_t back = input_.Offset();
    input_.SeekTo(offset);
    std::string text;
    for (int c = input_.Peek(); c >= 0 && c != '\n' && c != '\r' && text.size() < limit;
         c = input_.Peek()) {
        text += static_cast<char>(c);
        input_.Skip();
    }
    input_.SeekTo(back);
    return text;
}
