#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GLRecorder.h"

namespace glrec {

// Two recordings issued exactly the same calls with exactly the same arguments.
inline ::testing::AssertionResult SameCalls(const std::vector<RecordedCall>& a,
                                            const std::vector<RecordedCall>& b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << a.size() << " calls against " << b.size();
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].call != b[k].call || a[k].arg != b[k].arg) {
            return ::testing::AssertionFailure() << "call " << k << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace glrec
