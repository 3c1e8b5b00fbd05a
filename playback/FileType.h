#pragma once

// What is at a path or behind an open descriptor, so that anything but a regular file can be
// refused before it is read from or written to: a pipe, a socket or a device may block, or never
// end.
enum class FileType {
    kMissing,  // nothing at the path
    kRegular,
    kDirectory,
    kPipe,
    kSocket,
    kCharDevice,
    kBlockDevice,
    kOther,    // any other kind the system knows
    kUnknown,  // the path could not be examined (a loop of links, a file as a folder...)
};

// Follows symbolic links, as opening the path would.
FileType FileTypeOfPath(const char* path);
FileType FileTypeOfDescriptor(int fd);

// Something is there, and it is not a regular file: what is refused unread or unwritten. A path
// that cannot be examined at all is left to the open, which fails with its own reason.
bool IsThereButNotRegular(FileType type);

// For messages: "a named pipe", "a socket", "a character device"...
const char* FileTypeName(FileType type);
