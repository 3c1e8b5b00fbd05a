#pragma once

#include <span>
#include <string>
#include <vector>

// Which installed font family stands in for a font the templates name, whatever fonts a desktop
// has.

// The dialog font, MS PGothic, then Japanese Gothics with its proportional metrics, then the
// Japanese Gothics Linux desktops ship.
std::span<const char* const> DialogFontChain();
// The value font, Arial, then fonts made with Arial's metrics.
std::span<const char* const> ValueFontChain();

// The first family of the chain that is installed (names compared ignoring case, as the font
// system does); otherwise the first of `others` (families that can show what is needed) that is
// not a serif design, or else the first of them; empty when there is none at all.
std::string ChooseFamily(std::span<const char* const> chain,
                         const std::vector<std::string>& installed,
                         const std::vector<std::string>& others);
