/*
 * Splits a run's items into K adjoining parts and reads the "I/K" text that names one.
 */
#include "playback/RunPart.h"

#include <charconv>

namespace {
// Item `end` of a part boundary: floor(k N / K), without overflow for any N and K.
long long Boundary(long long k, long long total, long long count) {
    return static_cast<long long>(static_cast<__int128>(k) * total / count);
}

bool WholeNumber(const std::string& text, size_t from, size_t to, long long* out) {
    if (from >= to) return false;
    // The number must fill the whole range, so "3x" fails; a minus sign gets through here and is
    // caught by ParseRunPart's range checks.
    const char* end = text.data() + to;
    auto [ptr, ec] = std::from_chars(text.data() + from, end, *out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

PartSpan SpanOfPart(const RunPart& part, long long total) {
    PartSpan span;
    if (total <= 0) return span;
    // Each part starts one past the previous part's end: 10 items in 3 parts give 1-3, 4-6 and
    // 7-10.
    span.first = Boundary(part.index - 1, total, part.count) + 1;
    span.last = Boundary(part.index, total, part.count);
    return span;
}

std::string ParseRunPart(const std::string& text, RunPart* out) {
    const size_t slash = text.find('/');
    RunPart part;
    if (slash == std::string::npos || !WholeNumber(text, 0, slash, &part.index) ||
        !WholeNumber(text, slash + 1, text.size(), &part.count) || part.count < 1 ||
        part.index < 1 || part.index > part.count)
        return "I/K with whole numbers 1 <= I <= K (part I of K equal parts)";
    *out = part;
    return {};
}
