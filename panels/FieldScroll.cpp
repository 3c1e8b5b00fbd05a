#include "panels/FieldScroll.h"

#include <algorithm>

int ScrollForTextEnd(int textWidth, int lineWidth, int previousScroll) {
    // The cursor stands one pixel wide after the last character.
    const int used = textWidth + 1;
    if (used <= lineWidth) return 0;
    // The end ran out of view to the right: bring it back to the last pixel.
    if (textWidth - previousScroll >= lineWidth) return textWidth - lineWidth + 1;
    // The text got shorter and left room at the right: close it up.
    if (used - previousScroll < lineWidth) return used - lineWidth + 1;
    return std::max(0, previousScroll);
}
