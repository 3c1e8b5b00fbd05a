#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a run's label says and where it stands in an exported picture.
struct RunLabel {
    std::string name;
    bool ended = false;        // the run holds its last record
    bool waiting = false;      // the run has not reached its first record
    int x = 0;                 // left edge of the run's pane (0 in an overlay)
    std::uint32_t swatch = 0;  // 0xRRGGBB of the run's colour in an overlay; 0: none
};

// The label's text: the name, and "ended" or "waiting" after it when that holds.
std::string RunLabelText(const RunLabel& label);

// Writes each label into the picture (0xFFRRGGBB pixels, top row first): at the top left corner
// of its pane side by side; in an overlay one under the other at the top left, each after a
// swatch of its run's colour. Needs the application object, which draws the text.
void PaintRunLabels(std::uint32_t* pixels, int width, int height,
                    const std::vector<RunLabel>& labels, bool overlay);
