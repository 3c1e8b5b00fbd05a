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
