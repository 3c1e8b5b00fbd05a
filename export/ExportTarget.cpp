/*
 * Tests an export's target in two stages: the extension of a picture or video file against the
 * known formats, then the folder against the file system. Extensions are lowered first, so case
 * does not matter. CheckExportTarget only looks, while MakeTargetFolder creates folders. What is
 * on disk can change between the two calls, so MakeTargetFolder reports failures of its own.
 */
#include "export/ExportTarget.h"

#include <unistd.h>

#include <QByteArray>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/SafeFile.h"

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ExtensionOf(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    // extension() keeps the dot, so "a.PNG" gives "png", while "a" and "a." give an empty string.
    // A name such as ".png" counts as a stem without an extension.
    return ext.size() > 1 ? Lower(ext.substr(1)) : std::string();
}

// The containers of ffmpeg's muxers that take a video stream, by their usual extensions.
constexpr const char* kVideoContainers[] = {
    "mp4", "m4v", "mov", "mkv",  "webm", "avi",  "gif",   "apng", "ogv",  "ogg",
    "flv", "ts",  "mts", "m2ts", "mpg",  "mpeg", "wmv",   "asf",  "3gp",  "nut",
    "mxf", "dv",  "y4m", "ivf",  "vob",  "f4v",  "mjpeg", "h264", "hevc",
};

TargetCheck Unusable(std::string why) {
    return {TargetCheck::kUnusable, std::move(why)};
}

// A file can be made in the folder, or the folder can be made: the nearest part of its path
// that is there is a folder this process may write into. Nothing is made yet, so a failure
// later in the checks leaves nothing behind.
TargetCheck UsableFolder(const std::filesystem::path& folder) {
    std::filesystem::path there = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(there, ec);
    // Climbs to the nearest part that exists: for "out/a/b" with just "out" there, it tries
    // "out/a", then "out". The conditions end the climb at the root and at the first part of a
    // relative path.
    while (!std::filesystem::exists(status) && there.has_relative_path() &&
           there.has_parent_path() && there.parent_path() != there) {
        there = there.parent_path();
        status = std::filesystem::status(there, ec);
    }
    // A relative path with no existing part, such as "new/sub", would be made in the current
    // folder, so that is the one tested.
    if (!std::filesystem::exists(status)) there = ".", status = std::filesystem::status(there, ec);
    const std::string made = there == folder ? "" : " (to make \"" + folder.string() + "\" in it)";
    if (!std::filesystem::is_directory(status))
        return Unusable("cannot make the folder \"" + folder.string() + "\": \"" + there.string() +
                        "\" is not a folder");
    // Making an entry in a folder takes both write and search permission on it.
    if (::access(there.c_str(), W_OK | X_OK) != 0)
        return Unusable("cannot write into the folder \"" + there.string() + "\"" + made + ": " +
                        std::strerror(errno));
    return {};
}

}  // namespace

std::string PictureFormatFor(const std::string& path) {
    std::string ext = ExtensionOf(path);
    if (ext.empty()) return {};
    // The short spellings are mapped before the search, so "photo.JPG" is looked up and returned
    // as "jpeg".
    if (ext == "jpg") ext = "jpeg";
    if (ext == "tif") ext = "tiff";
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        if (Lower(format.toStdString()) == ext) return ext;
    return {};
}

bool KnownVideoContainer(const std::string& extension) {
    const std::string ext = Lower(extension);
    return std::any_of(std::begin(kVideoContainers), std::end(kVideoContainers),
                       [&](const char* known) { return ext == known; });
}

bool MakeTargetFolder(const ExportJob& job, std::string* why) {
    if (job.kind == ExportJob::kPngSequence) return true;  // the sink makes its folder
    const std::filesystem::path parent = std::filesystem::path(job.target).parent_path();
    if (parent.empty()) return true;
    // Each folder made on its parent's descriptor, never through another user's link.
    SafeFolder folder;
    return folder.Open(parent.string(), true, why);
}

TargetCheck CheckExportTarget(const ExportJob& job) {
    const std::filesystem::path target(job.target);
    if (job.kind == ExportJob::kPngSequence) return UsableFolder(target);
    // The name is judged before the folder, so a bad extension is reported as kBadName even when
    // the folder is unusable too.
    if (job.kind == ExportJob::kScreenshot && PictureFormatFor(job.target).empty())
        return {TargetCheck::kBadName,
                "--screenshot-to writes the picture format its extension names (.png, .jpg, "
                ".bmp, ...): \"" +
                    job.target + "\" names none"};
    if (job.kind == ExportJob::kVideo && !KnownVideoContainer(ExtensionOf(job.target)))
        return {TargetCheck::kBadName,
                "--export-video writes the container its extension names (.mp4, .mkv, .mov, "
                ".webm, .avi, .gif, ...): \"" +
                    job.target + "\" names none ffmpeg writes"};
    std::error_code ec;
    // A folder may have a name like "shots.png" that passes the extension test. With the error
    // code, a target that does not exist yet gives false here instead of throwing.
    if (std::filesystem::is_directory(target, ec))
        return Unusable("\"" + job.target + "\" is a folder, not a file");
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return UsableFolder(folder);
}
