#include "playback/SimFrame.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

SimFrame g_simFrame = {};
FILE* g_pSimFile = nullptr;

namespace {
int g_simFileOpenError = 0;

constexpr const char* kRecordFormat =
    "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n";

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
    g_pSimFile = std::fopen(SimFilePath().c_str(), "r");
    if (g_pSimFile == nullptr) {
        g_simFileOpenError = errno != 0 ? errno : ENOENT;
        return;
    }
    // fopen succeeds on a directory here; reading it would only fail later, so refuse it now.
    struct stat info;
    if (fstat(fileno(g_pSimFile), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(g_pSimFile);
        g_pSimFile = nullptr;
        g_simFileOpenError = EISDIR;
        return;
    }
    g_simFileOpenError = 0;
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

std::string SimFileOpenErrorMessage() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(SimFilePath(), ec);
    if (ec) path = SimFilePath();
    return "Cannot open the simulation data file \"" + path.string() +
           "\": " + std::strerror(g_simFileOpenError) +
           ". The view shows all values at zero; put the file there and choose Restart.";
}
