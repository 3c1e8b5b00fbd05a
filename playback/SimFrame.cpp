#include "playback/SimFrame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

int ReadSimRecordTimed(FILE* stream, SimFrame& into, double& time) {
    // The same reads; the leading blank skips what %f would skip anyway, and the two counts
    // bracket the characters value 0 was converted from, which are read again beside the stream.
    static constexpr const char* kTimedFormat =
        " %n%f%n %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n";
    const off_t start = ftello(stream);
    int from = -1, to = -1;
    float* v = into.value;
    const int converted =
        std::fscanf(stream, kTimedFormat, &from, &v[0], &to, &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                    &v[16], &v[17], &v[18], &v[19], &v[20]);
    if (converted < 1) return converted;
    if (start < 0 || from < 0 || to <= from) {
        time = v[0];  // where the text cannot be found again, the float is all there is
        return converted;
    }
    char small[64];
    std::string large;
    const std::size_t length = static_cast<std::size_t>(to - from);
    char* text = small;
    if (length >= sizeof small) {
        large.resize(length);
        text = large.data();
    }
    const ssize_t got = ::pread(fileno(stream), text, length, start + from);
    if (got != static_cast<ssize_t>(length)) {
        time = v[0];  // the text is gone (the file changed): the float is all there is
        return converted;
    }
    text[length] = '\0';
    time = std::strtod(text, nullptr);
    return converted;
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

std::string SimFileOpenFailure() {
    return "cannot open the simulation data file \"" + PathForMessages(SimFilePath()) +
           "\": " + OpenFailureReason(g_simFileOpenError, g_simFileType);
}

std::string SimFileOpenErrorMessage() {
    return "Cannot open the simulation data file \"" + PathForMessages(SimFilePath()) +
           "\": " + OpenFailureReason(g_simFileOpenError, g_simFileType) +
           ". The view shows all values at zero; put the file there and choose Restart.";
}
