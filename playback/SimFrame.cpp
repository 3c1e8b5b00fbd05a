#include "playback/SimFrame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "playback/FileType.h"

SimFrame g_simFrame = {};
FILE* g_pSimFile = nullptr;

namespace {
int g_simFileOpenError = 0;
FileType g_simFileType = FileType::kMissing;

constexpr const char* kRecordFormat =
    "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n";

}  // namespace

// Opens path for reading without ever blocking: a pipe with no writer would block the open, and
// one whose writer pauses would block every read. Anything but a regular file is refused unread,
// by what is at the path before the open and by what was opened (the path may change between).
// Null with the reason in *error: errno, EISDIR for a directory, kSimFileNotRegular otherwise.
FILE* OpenRegularFileForReading(const char* path, int* error, FileType* type) {
    *type = FileTypeOfPath(path);
    if (IsThereButNotRegular(*type)) {
        *error = *type == FileType::kDirectory ? EISDIR : kSimFileNotRegular;
        return nullptr;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno != 0 ? errno : ENOENT;
        return nullptr;
    }
    *type = FileTypeOfDescriptor(fd);
    if (*type != FileType::kRegular) {
        ::close(fd);
        *error = *type == FileType::kDirectory ? EISDIR : kSimFileNotRegular;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        *error = errno;
        ::close(fd);
        return nullptr;
    }
    *error = 0;
    return file;
}

namespace {
// A function-local static, so the path is there before any other static initialiser asks.
std::string& PathStorage() {
    static std::string path = kSimFileName;
    return path;
}
}  // namespace

void SetSimFilePath(std::string path) {
    PathStorage() = std::move(path);
}

const std::string& SimFilePath() {
    return PathStorage();
}

void OpenSimFile() {
    g_pSimFile =
        OpenRegularFileForReading(SimFilePath().c_str(), &g_simFileOpenError, &g_simFileType);
}

int ReadSimRecord(FILE* stream, SimFrame& into) {
    float* v = into.value;
    return std::fscanf(stream, kRecordFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                       &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16],
                       &v[17], &v[18], &v[19], &v[20]);
}

void ReadSimFrame() {
    if (g_pSimFile == nullptr) return;
    // The count converted is deliberately not examined: formatted input decides the record.
    (void)ReadSimRecord(g_pSimFile, g_simFrame);
}

void CloseSimFile() {
    if (g_pSimFile == nullptr) return;
    std::fclose(g_pSimFile);
    g_pSimFile = nullptr;
}

int SimFileOpenError() {
    return g_simFileOpenError;
}

std::string OpenFailureReason(int error, FileType type) {
    return error == kSimFileNotRegular
               ? std::string("Not a regular file (") + FileTypeName(type) + ")"
               : std::strerror(error);
}

std::string PathForMessages(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::string SimFileOpenErrorMessage() {
    return "Cannot open the simulation data file \"" + PathForMessages(SimFilePath()) +
           "\": " + OpenFailureReason(g_simFileOpenError, g_simFileType) +
           ". The view shows all values at zero; put the file there and choose Restart.";
}
