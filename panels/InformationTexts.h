#pragma once

#include <string>
#include <vector>

#include "playback/SimFrame.h"

// What the Information panel shows of a record, as plain text.

// One field's new text.
struct FieldWrite {
    int id;
    std::string text;
};

// printf's "%<width>.<precision>f" of value, as long as the number needs: no buffer to outgrow.
std::string FormatFixed(double value, int width, int precision);

// The 19 texts a refresh writes, in the order it writes them; the three energy fields are absent.
std::vector<FieldWrite> InformationFieldWrites(const SimFrame& frame);

// The same texts one at a time, for the per-frame refresh, which must not allocate.
inline constexpr int kRefreshWriteCount = 19;
// The field the i-th write goes to.
int RefreshWriteFieldId(int i);
// The record value the i-th write shows, or -1 for a fixed text.
int RefreshWriteValueIndex(int i);
// Formats the i-th text into buf and returns its length. When it is size or longer, buf holds
// only a cut-off start: call again with a buffer of length + 1 bytes.
int FormatRefreshWrite(const SimFrame& frame, int i, char* buf, int size);
