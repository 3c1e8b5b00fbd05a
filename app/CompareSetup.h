#pragma once

#include <string>

struct CompareOptions;

// Why a recording to compare cannot be read (missing, unreadable, not a regular file), naming
// it; empty when every one can.
std::string CompareFileProblem(const CompareOptions& compare);
