#pragma once

#include <span>
#include <string_view>

// The main window's resources 128: menu, accelerator table and tool bar (texts in UTF-8).
namespace res {

struct MenuItem {
    enum Kind { kCommand, kSeparator, kPopup };
    Kind kind;
    int id;                           // kCommand only
    std::string_view text;            // "\t" separates the key text, "&" marks the mnemonic
    std::span<const MenuItem> items;  // kPopup only
};

// Menu 128, the menu bar's pop-ups from left to right.
std::span<const MenuItem> MainMenu();

struct Accelerator {
    std::string_view keys;  // in Qt's portable key-sequence text, e.g. "Ctrl+N"
    int id;
};

// Accelerator table 128.
std::span<const Accelerator> MainAccelerators();

// Tool bar 128 from left to right; 0 is a separator. Button n (separators not counted) shows
// image n of the tool bar bitmap.
std::span<const int> MainToolBarButtons();
inline constexpr int kToolBarImageWidth = 16;
inline constexpr int kToolBarImageHeight = 15;
inline constexpr int kToolBarImageCount = 8;

}  // namespace res
