/*
 * Maps the mode bits that stat or fstat report to one FileType through a shared helper, so a path
 * and an open descriptor are classified alike. Nothing is opened or read on the way, so asking
 * about a pipe cannot block.
 */
#include "playback/FileType.h"

#include <sys/stat.h>

#include <cerrno>

namespace {
FileType FromMode(mode_t mode) {
    if (S_ISREG(mode)) return FileType::kRegular;
    if (S_ISDIR(mode)) return FileType::kDirectory;
    if (S_ISFIFO(mode)) return FileType::kPipe;
    if (S_ISSOCK(mode)) return FileType::kSocket;
    if (S_ISCHR(mode)) return FileType::kCharDevice;
    if (S_ISBLK(mode)) return FileType::kBlockDevice;
    return FileType::kOther;
}
}  // namespace

FileType FileTypeOfPath(const char* path) {
    struct stat info;
    if (::stat(path, &info) == 0) return FromMode(info.st_mode);
    // Only ENOENT counts as nothing there; ENOTDIR, ELOOP or EACCES, for example, give kUnknown,
    // which IsThereButNotRegular answers with false.
    return errno == ENOENT ? FileType::kMissing : FileType::kUnknown;
}

FileType FileTypeOfDescriptor(int fd) {
    struct stat info;
    if (::fstat(fd, &info) == 0) return FromMode(info.st_mode);
    return FileType::kUnknown;
}

bool IsThereButNotRegular(FileType type) {
    return type != FileType::kRegular && type != FileType::kMissing && type != FileType::kUnknown;
}

const char* FileTypeName(FileType type) {
    switch (type) {
        case FileType::kMissing:
            return "nothing";
        case FileType::kRegular:
            return "a regular file";
        case FileType::kDirectory:
            return "a directory";
        case FileType::kPipe:
            return "a named pipe";
        case FileType::kSocket:
            return "a socket";
        case FileType::kCharDevice:
            return "a character device";
        case FileType::kBlockDevice:
            return "a block device";
        case FileType::kOther:
        case FileType::kUnknown:
            // With no default label, a compiler can still warn when a new enumerator is missing
            // here.
            break;
    }
    return "not a regular file";
}
