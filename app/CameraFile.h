#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/CameraPose.h"

// Named views kept in a small text file, one a line: a name without spaces, then the options
// that give the same camera on the command line:
//     figure-3 --center 0,-1,0 --eye 4,2,9 --fovy 12
// Blank lines and lines starting with '#' are left out.
struct NamedCamera {
    std::string name;
    CameraPose pose;
};

// One line as the file keeps it (no line end).
std::string CameraFileLine(const NamedCamera& view);
// A line's view; empty reason when it is one, a blank or a comment (then *isView is false).
std::string ParseCameraLine(std::string_view line, NamedCamera* view, bool* isView);
// The views of the file, or a one-line reason naming the file (and the line, for a bad one).
std::string ReadCameraFile(const std::string& path, std::vector<NamedCamera>* views);
// The text of a file holding these views.
std::string CameraFileText(const std::vector<NamedCamera>& views);
// Puts view into views: in place of one of the same name, else at the end.
void KeepNamedCamera(std::vector<NamedCamera>& views, const NamedCamera& view);
