#pragma once

#include <vector>

// The X children of window in stacking order, bottom first (empty when it cannot be queried).
std::vector<unsigned long> X11ChildrenBottomFirst(unsigned long window);
