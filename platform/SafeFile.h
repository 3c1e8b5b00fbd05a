#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Names in messages: control characters as \n, \t, \xNN and bytes that are not UTF-8 as \xNN,
// so a reason stays one line and names the very bytes of the name it is about.
std::string PrintableName(const std::string& name);

// text with its control characters as \n, \t and \xNN, so it prints as one line; every
// other byte as it is.
std::string OneLine(const std::string& text);

// What stands at a name without following a link there: empty for nothing or a regular file,
// otherwise why nothing may be written in its place ("it is a symbolic link", "it is a named
// pipe", ...).
std::string NonRegularFileReason(mode_t mode);

// An open folder, reached without following a link another user could have planted: each
// component of the path that is a symbolic link in a sticky folder anyone may write to is
// followed only when its owner is this user or the folder's (as the kernel's protected links
// do). Folders made on the way are made with mkdirat on their parent's descriptor and opened
// without following a link.
class SafeFolder {
public:
    SafeFolder() = default;
    ~SafeFolder();
    SafeFolder(SafeFolder&& other) noexcept;
    SafeFolder& operator=(SafeFolder&& other) noexcept;
    SafeFolder(const SafeFolder&) = delete;
    SafeFolder& operator=(const SafeFolder&) = delete;

    // Opens path ("" or "." is the working folder). With make, missing folders are made.
    // False, with a one-line reason naming path, when it cannot.
    bool Open(const std::string& path, bool make, std::string* why);
    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    // Puts the renames of files committed with FolderSync::kLater on the disk.
    bool Sync(std::string* why);

private:
    int m_fd = -1;
    std::string m_path;
};

// One file written in full or not at all. The content goes to a new file of its own in the
// target's folder (O_CREAT | O_EXCL | O_NOFOLLOW, under a hidden name no one can guess), is
// synced, and is renamed over the target only when the target is nothing or a regular file
// (checked with lstat when opening and again just before the rename). Every step is taken
// relative to the folder's descriptor, opened once, so no link swapped in between is followed.
// Dropped without Commit, it removes its temporary and leaves the target as it was.
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Checks the target and makes the temporary. False, with a one-line reason naming path,
    // when the target is refused or the folder cannot take the file; nothing is made then.
    bool Open(const std::string& path, std::string* why);
    // Same, in a folder already open; name is a plain name inside it.
    bool OpenIn(const SafeFolder& folder, const std::string& name, std::string* why);

    // Writes all of it; false with the system's reason (a full disk, ...) when it cannot.
    bool Write(const void* data, std::size_t size, std::string* why);
    // Puts what was written on the disk now, so that many files can be synced side by side
    // and committed in order later (Commit then only checks and renames).
    bool Sync(std::string* why);
    // When the rename is put on the disk: at once, or by the folder's Sync after a run of
    // files (the content is synced before the rename either way).
    enum class FolderSync { kNow, kLater };
    // Syncs, checks and renames over the target. False, with the reason, when any of it fails;
    // then the temporary is gone and the target is as it was.
    bool Commit(std::string* why, FolderSync folder = FolderSync::kNow);
    // Removes the temporary (nothing happens after Commit).
    void Abandon();

    // For a program that writes the file itself: the temporary's descriptor, the folder's
    // descriptor and the temporary's name in it.
    int Descriptor() const { return m_fd; }
    int FolderDescriptor() const { return m_folderFd; }
    const std::string& TemporaryName() const { return m_temporary; }
    // The target as given, for messages.
    const std::string& Target() const { return m_target; }
    // The last failure's reason alone, without the target's name ("No space left on device").
    const std::string& Reason() const { return m_reason; }
    // Bytes free on the file system that holds the temporary; -1 when unknown.
    long long FreeBytes() const;

private:
    bool OpenAs(const SafeFolder& folder, const std::string& name, const std::string& shown,
                std::string* why);
    bool Fail(const std::string& what, int error, std::string* why);
    bool Refuse(const std::string& reason, std::string* why, const std::string& what = {});
    // The one-line reason the target is refused, or empty.
    std::string TargetProblem() const;

    int m_folderFd = -1;
    std::string m_name;       // the target's name in the folder
    std::string m_target;     // the path as given
    std::string m_temporary;  // the temporary's name in the folder
    std::string m_reason;
    int m_fd = -1;
    bool m_synced = false;  // nothing written since the last Sync
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// Bytes free to this user on the file system that holds fd; -1 when unknown.
long long FreeBytesAt(int fd);

// The whole of bytes as the file at path, through a SafeFile.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size, std::string* why);

// True for a name SafeFile gives its temporaries, so a listing never takes one left by a
// crash for output.
bool IsSafeFileTemporaryName(const std::string& name);
