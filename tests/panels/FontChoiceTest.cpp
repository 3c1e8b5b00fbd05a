/*
 * Feeds ChooseFamily made-up lists of installed families, so the results do not depend on the
 * fonts of the machine. The chain gives the preferred names in order, and the third argument lists
 * the families that may stand in when none of them is installed. An empty string means that
 * nothing suitable was found.
 */
#include <gtest/gtest.h>

#include "panels/FontChoice.h"

namespace {

using Families = std::vector<std::string>;

// The chain's order beats the installed order: IPAPGothic wins though IPAGothic is listed first.
// Case is ignored in matching, and the result keeps the installed spelling. Among unknown Japanese
// families a Gothic goes before a Mincho.
TEST(FontChoice, DialogFontFallsBackToAJapaneseGothic) {
    const struct {
        const char* desktop;
        Families installed;
        Families japanese;  // what the font system says can show Japanese
        std::string expected;
    } cases[] = {
        {"Windows fonts",
         {"DejaVu Sans", "MS PGothic", "IPAPGothic"},
         {"MS PGothic", "IPAPGothic"},
         "MS PGothic"},
        {"the set-up script's fonts",
         {"IPAGothic", "IPAPGothic"},
         {"IPAGothic", "IPAPGothic"},
         "IPAPGothic"},
        {"names spelt in another case", {"ipapgothic"}, {"ipapgothic"}, "ipapgothic"},
        {"a stock desktop with Noto",
         {"DejaVu Sans", "Noto Serif CJK JP", "Noto Sans CJK JP"},
         {"Noto Serif CJK JP", "Noto Sans CJK JP"},
         "Noto Sans CJK JP"},
        {"only a fixed-pitch Gothic", {"DejaVu Sans", "IPAGothic"}, {"IPAGothic"}, "IPAGothic"},
        {"an unknown Gothic after an unknown Mincho",
         {"DejaVu Sans", "Foo Mincho", "Bar Gothic UI"},
         {"Foo Mincho", "Bar Gothic UI"},
         "Bar Gothic UI"},
        {"only a Mincho", {"DejaVu Sans", "Foo Mincho"}, {"Foo Mincho"}, "Foo Mincho"},
        {"no Japanese at all", {"DejaVu Sans", "DejaVu Math TeX Gyre"}, {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFamily(DialogFontChain(), c.installed, c.japanese), c.expected)
            << c.desktop;
}

TEST(FontChoice, ValueFontKeepsArialsMetrics) {
    const struct {
        Families installed;
        std::string expected;
    } cases[] = {
        {{"Liberation Sans", "Arial"}, "Arial"},
        {{"DejaVu Sans", "Liberation Sans"}, "Liberation Sans"},
        {{"Arimo", "DejaVu Sans"}, "Arimo"},
        {{"DejaVu Sans", "DejaVu Math TeX Gyre"}, ""},  // the desktop's sans-serif then
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFamily(ValueFontChain(), c.installed, {}), c.expected)
            << (c.installed.empty() ? "" : c.installed.front());
}

}  // namespace
