/*
 * Turns named camera views into lines of text and back. ParseCameraLine splits a line with Words,
 * reads the numbers with Number and Triple, and has the finished pose checked by
 * CameraPoseProblem. ReadCameraFile runs it over a whole file and stops at the first bad line.
 * Errors travel as returned texts, where an empty one means success, and the output arguments for
 * views are filled only then.
 */
#include "app/CameraFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/SafeFile.h"
#include "view/CameraController.h"

namespace {

const char kLineForm[] = "expected NAME --center X,Y,Z --eye X,Y,Z --fovy D";

// The whole text has to be used up, so "2x" fails. "inf" and "nan" do get through, which lets the
// callers give them a message of their own.
bool Number(std::string_view text, double* out) {
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "X,Y,Z": three numbers; whether they are finite is told apart.
std::string Triple(std::string_view text, const char* option, Vec3* out) {
    double v[3] = {0, 0, 0};
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        // The third number takes all that is left, so in "1,2,3,4" it is "3,4" and Number refuses
        // it.
        const size_t comma = k < 2 ? text.find(',', start) : text.size();
        if (comma == std::string_view::npos || !Number(text.substr(start, comma - start), &v[k]))
            return std::string(option) + " needs three numbers X,Y,Z, not '" + std::string(text) +
                   "'";
        start = comma + 1;
    }
    for (double d : v)
        if (!std::isfinite(d)) return std::string(option) + " needs finite numbers";
    *out = {v[0], v[1], v[2]};
    return {};
}

// The words point into `line`, which has to outlive them. '\r' counts as a space so that files
// with CRLF line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace

std::string CameraFileLine(const NamedCamera& view) {
    return view.name + " " + CameraOptionsText(view.pose);
}

std::string ParseCameraLine(std::string_view line, NamedCamera* view, bool* isView) {
    *isView = false;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#') return {};
    // Seven words are the name and three options with a value each.
    if (words.size() != 7 || words[0].substr(0, 2) == "--") return kLineForm;
    NamedCamera out;
    out.name = std::string(words[0]);
    // The options may come in any order, but a repeated one falls through to kLineForm. Three
    // pairs without a repeat mean that all three were given, so no test for a missing one is
    // needed.
    bool center = false, eye = false, fovy = false;
    for (size_t k = 1; k + 1 < words.size(); k += 2) {
        const std::string_view option = words[k], value = words[k + 1];
        if (option == "--center" && !center) {
            if (std::string e = Triple(value, "--center", &out.pose.center); !e.empty()) return e;
            center = true;
        } else if (option == "--eye" && !eye) {
            if (std::string e = Triple(value, "--eye", &out.pose.eye); !e.empty()) return e;
            eye = true;
        } else if (option == "--fovy" && !fovy) {
            if (!Number(value, &out.pose.fovy))
                return "--fovy needs a number, not '" + std::string(value) + "'";
            if (!std::isfinite(out.pose.fovy)) return "--fovy needs a finite number";
            fovy = true;
        } else {
            return kLineForm;
        }
    }
    if (std::string e = CameraPoseProblem(out.pose); !e.empty()) return e;
    *view = out;
    *isView = true;
    return {};
}

std::string ReadCameraFile(const std::string& path, std::vector<NamedCamera>* views) {
    const std::string name = PrintableName(path);
    struct stat info = {};
    // A pipe or a device could hold the start up; only a regular file is read.
    if (::stat(path.c_str(), &info) != 0)
        return "cannot read the camera file '" + name + "': " + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "cannot read the camera file '" + name + "': not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the camera file '" + name + "': " + std::strerror(errno);
    // Collected apart, so that a bad line far down leaves the caller's views as they were.
    std::vector<NamedCamera> read;
    std::string line;
    // Blank lines and comments are counted too, so the number in a message is the one an editor
    // shows.
    for (long number = 1; std::getline(in, line); ++number) {
        NamedCamera view;
        bool isView = false;
        if (std::string e = ParseCameraLine(line, &view, &isView); !e.empty())
            return name + ":" + std::to_string(number) + ": " + OneLine(e);
        if (isView) read.push_back(view);
    }
    // getline also ends the loop at the end of the file; bad() picks out a real read error.
    if (in.bad()) return "cannot read the camera file '" + name + "': " + std::strerror(errno);
    *views = std::move(read);
    return {};
}

std::string CameraFileText(const std::vector<NamedCamera>& views) {
    std::string text;
    for (const NamedCamera& view : views) text += CameraFileLine(view) + "\n";
    return text;
}

// The name is the key, compared exactly; a replaced view keeps its place in the order.
void KeepNamedCamera(std::vector<NamedCamera>& views, const NamedCamera& view) {
    for (NamedCamera& kept : views) {
        if (kept.name == view.name) {
            kept = view;
            return;
        }
    }
    views.push_back(view);
}
