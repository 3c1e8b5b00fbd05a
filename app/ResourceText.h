#pragma once

#include <QString>
#include <string_view>

#include "res/Strings.h"

// A text of the resources (UTF-8) as Qt shows it.
inline QString ResourceText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A string of the string table.
inline QString LoadText(int id) {
    return ResourceText(res::LoadString(id));
}
