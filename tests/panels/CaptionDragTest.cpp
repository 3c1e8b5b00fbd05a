#include <gtest/gtest.h>

#include "panels/CaptionDrag.h"

namespace {

TEST(DraggedWindowPosition, FollowsTheCursorWhileItStaysInTheParent) {
    struct Case {
        Point cursor, grab;
        int width, height;
        Point expected;
    };
    const Case cases[] = {
        {{100, 50}, {20, 8}, 800, 600, {80, 42}},
        {{20, 8}, {20, 8}, 800, 600, {0, 0}},
        {{5, 3}, {20, 8}, 800, 600, {-15, -5}},       // the window may go past the edge ...
        {{-40, -30}, {20, 8}, 800, 600, {-20, -8}},   // ... but the cursor may not
        {{900, 700}, {20, 8}, 800, 600, {779, 591}},  // confined to the last pixel
        {{799, 599}, {0, 0}, 800, 600, {799, 599}},
        {{30, 30}, {10, 10}, 0, 0, {-10, -10}},  // an empty parent pins the cursor at 0
    };
    for (const Case& c : cases) {
        const Point p = DraggedWindowPosition(c.cursor, c.grab, c.width, c.height);
        EXPECT_EQ(p.x, c.expected.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(p.y, c.expected.y) << c.cursor.x << "," << c.cursor.y;
    }
}

}  // namespace
