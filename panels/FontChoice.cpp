/*
 * Picks a font family by walking a chain of preferred names through the installed ones, and falls
 * back on a second list, where families that look sans serif go first.
 */
#include "panels/FontChoice.h"

#include <algorithm>

namespace {

constexpr const char* kDialogFontChain[] = {
    "ＭＳ Ｐゴシック",  "MS PGothic",          "IPAPGothic",         "IPA Pゴシック",
    "Noto Sans CJK JP", "Noto Sans JP",        "Source Han Sans JP", "VL PGothic",
    "TakaoPGothic",     "IPAexGothic",         "IPAGothic",          "VL Gothic",
    "TakaoGothic",      "Droid Sans Japanese",
};

constexpr const char* kValueFontChain[] = {"Arial", "Liberation Sans", "Arimo"};

// Only ASCII letters fold; the bytes of other characters stay as they are.
std::string Folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "Sans" cancels "serif", so a name like "Microsoft Sans Serif" is not taken for a serif design,
// while "Noto Serif" is.
bool LooksSerif(const std::string& family) {
    const std::string name = Folded(family);
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    return has("mincho") || has("明朝") || (has("serif") && !has("sans"));
}

}  // namespace

std::span<const char* const> DialogFontChain() {
    return kDialogFontChain;
}

std::span<const char* const> ValueFontChain() {
    return kValueFontChain;
}

// The chain's order decides, not the order of the installed list. The result is spelled as the
// system lists it, not as the chain does.
std::string ChooseFamily(std::span<const char* const> chain,
                         const std::vector<std::string>& installed,
                         const std::vector<std::string>& others) {
    for (const char* wanted : chain) {
        const std::string key = Folded(wanted);
        for (const std::string& family : installed)
            if (Folded(family) == key) return family;
    }
    // If every candidate looks serif, the first is still used: having the needed characters counts
    // for more than the design.
    const auto sans = std::find_if_not(others.begin(), others.end(), LooksSerif);
    if (sans != others.end()) return *sans;
    return others.empty() ? std::string() : others.front();
}
