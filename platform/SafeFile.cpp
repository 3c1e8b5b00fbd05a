/*
 * Replaces a file as a whole: content goes to a temporary beside the target, which a rename then
 * puts in its place. A path is split into folder and name, the folder is walked one component at a
 * time down to a descriptor, and later steps work relative to that descriptor. The order is open,
 * write, optionally sync, commit. Refusals and system errors during these steps mostly pass
 * through one function that records the reason, builds the message and drops the temporary, so a
 * failed file has to be opened again before it can be used. The escaping helpers keep names in
 * those messages readable on one line.
 */
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kTemporaryMark = ".partial";
// Shared by RandomPart and IsSafeFileTemporaryName. With another length, temporaries already left
// on a disk would no longer be recognised.
constexpr std::size_t kRandomLength = 12;

// Length of the UTF-8 sequence starting at text[i], 0 when it is not a valid one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    // Goes through unsigned char because plain char may be signed, and the range tests below need
    // values from 0 to 255.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t length = 0;
    unsigned int code = 0;
    if (c < 0x80) return 1;
    // Lead bytes 0xc0 and 0xc1 could only begin overlong forms, so starting at 0xc2 spares
    // two-byte sequences the later check: the smallest code is 2 << 6 = 0x80.
    if (c >= 0xc2 && c <= 0xdf)
        length = 2, code = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef)
        length = 3, code = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4)
        length = 4, code = c & 0x07;
    else
        return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC the code goes 0x2, 0x82, 0x20AC and
        // the length is 3; ED A0 80 gives 0xD800, a surrogate, and is refused below.
        code = (code << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

std::string RandomPart() {
    // Letters and digits only, so the part never holds a dot or slash and passes the isalnum test
    // of IsSafeFileTemporaryName. The modulus below must stay equal to the number of characters
    // here.
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLength];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    std::string text;
    for (std::size_t i = 0; i < kRandomLength; ++i) text += kLetters[bytes[i] % 62];
    return text;
}

std::string Extension(const std::string& name) {
    // A dot in first place starts a hidden name rather than an extension: "a.tar.gz" gives ".gz",
    // ".profile" gives nothing.
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string Quoted(const std::string& path) {
    return "\"" + PrintableName(path) + "\"";
}

// A link another user may have planted: in a sticky folder anyone may write to, owned by
// neither this user nor the folder's owner.
bool IsForeignLink(int folder, const struct stat& link) {
    struct stat dir;
    // When the folder cannot be examined the link counts as foreign, so the doubt ends in a
    // refusal.
    if (fstat(folder, &dir) != 0) return true;
    const bool openToAll = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return openToAll && link.st_uid != geteuid() && link.st_uid != dir.st_uid;
}
}  // namespace

std::string PrintableName(const std::string& name) {
    std::string text;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const std::size_t length = Utf8Length(name, i);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\') {
            // Doubling the backslash keeps a name that really contains the characters \n distinct
            // from one that contains a line break.
            text += "\\\\";
        } else if (length == 0 || c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text.append(name, i, length);
            i += length;
            continue;
        }
        // Reached for single bytes only. After an invalid byte the next one is judged afresh, so a
        // valid character right behind it still prints as itself.
        ++i;
    }
    return text;
}

std::string OneLine(const std::string& text) {
    std::string line;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            line += escaped;
        } else {
            line += ch;
        }
    }
    return line;
}

std::string NonRegularFileReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISLNK(mode)) return "it is a symbolic link, which is never written through";
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

SafeFolder::~SafeFolder() {
    if (m_fd >= 0) close(m_fd);
}

SafeFolder::SafeFolder(SafeFolder&& other) noexcept : m_fd(other.m_fd), m_path(other.m_path) {
    // Leaves exactly one owner of the descriptor; otherwise both destructors would close the same
    // number.
    other.m_fd = -1;
}

SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool SafeFolder::Sync(std::string* why) {
    // A folder that is not open has nothing to sync and counts as success, as do file systems that
    // cannot sync a folder (EINVAL) or are read-only (EROFS).
    if (m_fd < 0 || fsync(m_fd) == 0 || errno == EINVAL || errno == EROFS) return true;
    if (why) *why = "cannot write in " + Quoted(m_path) + ": " + std::strerror(errno);
    return false;
}

// Walks the path with one descriptor held at a time, opening each component relative to its
// parent. m_fd is set only once the last component is open, so a failure leaves the object closed,
// though folders made on the way stay. Here why is written without a null check, so callers must
// pass a string.
bool SafeFolder::Open(const std::string& path, bool make, std::string* why) {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_path = path;
    const std::string shown = Quoted(path.empty() ? std::string(".") : path);
    int fd = open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open the folder " + shown + ": " + std::strerror(errno);
        return false;
    }
    std::size_t start = 0;
    // For "a/b" the parts are "a" and "b", and start ends at 4, past the size of 3. Empty parts
    // from doubled or trailing slashes are skipped, while ".." is opened like any other name.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        struct stat st;
        bool made = false;
        if (fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error != ENOENT || !make) {
                *why = "cannot open the folder " + shown + ": " + std::strerror(error);
                close(fd);
                return false;
            }
            // EEXIST means another process made the name after the look above. That is accepted,
            // because the open below still requires a real folder there.
            if (mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
                *why = "cannot make the folder " + shown + ": " + std::strerror(errno);
                close(fd);
                return false;
            }
            made = true;
        } else if (S_ISLNK(st.st_mode) && IsForeignLink(fd, st)) {
            *why = "cannot open the folder " + shown + ": " + Quoted(part) +
                   " is a symbolic link of another user in a folder anyone may write to";
            close(fd);
            return false;
        } else if (!S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode)) {
            *why = (make ? "cannot make the folder " : "cannot open the folder ") + shown + ": " +
                   Quoted(part) + " is not a folder";
            close(fd);
            return false;
        }
        // What was made here is opened without following a link: it is a folder or nothing.
        const int flags =
            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (made || !S_ISLNK(st.st_mode) ? O_NOFOLLOW : 0);
        const int next = openat(fd, part.c_str(), flags);
        // Saved before close, which may change errno.
        const int error = errno;
        close(fd);
        if (next < 0) {
            *why = "cannot open the folder " + shown + ": " +
                   (error == ENOTDIR || error == ELOOP ? Quoted(part) + " is not a folder"
                                                       : std::string(std::strerror(error)));
            return false;
        }
        fd = next;
    }
    m_fd = fd;
    return true;
}

SafeFile::~SafeFile() {
    Abandon();
}

bool SafeFile::Fail(const std::string& what, int error, std::string* why) {
    return Refuse(std::strerror(error), why, what);
}

// Common exit for failures. It builds the message while m_target is at hand, then abandons the
// file, and returns false so that callers can return its result directly. Reason() keeps the bare
// reason afterwards.
bool SafeFile::Refuse(const std::string& reason, std::string* why, const std::string& what) {
    m_reason = reason;
    if (why) *why = (what.empty() ? "cannot write " + Quoted(m_target) : what) + ": " + reason;
    Abandon();
    return false;
}

std::string SafeFile::TargetProblem() const {
    struct stat st;
    // Looks at the name itself without following a link, so a symbolic link is reported as one
    // even when it leads to a regular file. A missing target is no problem; any other error is.
    if (fstatat(m_folderFd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    return NonRegularFileReason(st.st_mode);
}

bool SafeFile::Open(const std::string& path, std::string* why) {
    // "out/a.png" splits into "out" and "a.png", "/a.png" into "/" and "a.png", and "a.png" into
    // an empty folder, meaning the working one. "out/" leaves an empty name, which OpenAs refuses.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string()
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    SafeFolder opened;
    // The folder's reason goes to a local string because SafeFolder::Open needs one, while why may
    // be null here.
    std::string reason;
    if (!opened.Open(folder, false, &reason)) {
        m_target = path;
        return Refuse(reason, why);
    }
    return OpenAs(opened, name, path, why);
}

bool SafeFile::OpenIn(const SafeFolder& folder, const std::string& name, std::string* why) {
    return OpenAs(folder, name, folder.Path().empty() ? name : folder.Path() + "/" + name, why);
}

bool SafeFile::OpenAs(const SafeFolder& folder, const std::string& name, const std::string& shown,
                      std::string* why) {
    // Drops whatever an earlier use of this object left open, including its temporary.
    Abandon();
    m_target = shown;
    // A slash in the name would let the relative calls below leave the folder that was opened.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return Refuse("it names no file", why);
    }
    // The folder is held through a descriptor of this file's own from here on.
    m_folderFd = fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (m_folderFd < 0) return Fail("cannot write " + Quoted(m_target), errno, why);
    m_name = name;
    if (std::string problem = TargetProblem(); !problem.empty()) return Refuse(problem, why);
    // For "a.png" the temporary is ".a.png." plus twelve random characters plus ".partial.png";
    // the extension is repeated at the end. Only a name already taken leads to another try, and
    // after 16 of them the file is refused with EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temporary =
            "." + name + "." + RandomPart() + kTemporaryMark + Extension(name);
        m_fd = openat(m_folderFd, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = temporary;
            break;
        }
        if (errno != EEXIST) return Fail("cannot write " + Quoted(m_target), errno, why);
    }
    if (m_fd < 0) return Fail("cannot write " + Quoted(m_target), EEXIST, why);
    struct stat st;
    if (fstat(m_fd, &st) != 0) return Fail("cannot write " + Quoted(m_target), errno, why);
    // Remembers which file was made, so Commit can tell whether the temporary's name still leads
    // to it.
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

bool SafeFile::Write(const void* data, std::size_t size, std::string* why) {
    // Cleared before the first byte, so that content written after a Sync is synced again by
    // Commit.
    m_synced = false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // Also reached after an earlier failure, which closed the descriptor. m_reason is left
        // alone, so Reason() still tells the first cause.
        if (m_fd < 0) {
            if (why) *why = "cannot write " + Quoted(m_target) + ": it is not open";
            return false;
        }
        const ssize_t n = write(m_fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is a full disk that has not said so yet.
        if (n <= 0) return Fail("cannot write " + Quoted(m_target), n < 0 ? errno : ENOSPC, why);
        // write may take only part of the data; the loop carries on with the rest.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SafeFile::Sync(std::string* why) {
    if (m_fd < 0) return Refuse("it is not open", why);
    if (fsync(m_fd) != 0) return Fail("cannot write " + Quoted(m_target), errno, why);
    m_synced = true;
    return true;
}

bool SafeFile::Commit(std::string* why, FolderSync folder) {
    if (m_fd < 0) {
        return Refuse("it is not open", why);
    }
    const std::string target = "cannot write " + Quoted(m_target);
    // The content must be on the disk before the rename. Otherwise a crash could leave the
    // target's name on a file whose data never arrived.
    if (!m_synced && fsync(m_fd) != 0) return Fail(target, errno, why);
    // The temporary must still be the file made: nothing swapped in at its name.
    struct stat held, named;
    if (fstat(m_fd, &held) != 0) return Fail(target, errno, why);
    if (fstatat(m_folderFd, m_temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != m_device || named.st_ino != m_inode || !S_ISREG(named.st_mode)) {
        // Not ours any more: leave what is there now alone.
        m_temporary.clear();
        return Refuse("its temporary file was replaced meanwhile", why);
    }
    const int fd = m_fd;
    // Cleared before close, whose failure leads to Abandon; the same number would otherwise be
    // closed a second time.
    m_fd = -1;
    if (close(fd) != 0) return Fail(target, errno, why);
    // Looked at again because the target may have become a link or a folder since OpenAs checked
    // it.
    if (std::string problem = TargetProblem(); !problem.empty()) return Refuse(problem, why);
    if (renameat(m_folderFd, m_temporary.c_str(), m_folderFd, m_name.c_str()) != 0)
        return Fail(target, errno, why);
    // The name has moved to the target, so Abandon must have nothing left to unlink.
    m_temporary.clear();
    // The rename itself on disk; a file system without folder sync says EINVAL.
    if (folder == FolderSync::kNow && fsync(m_folderFd) != 0 && errno != EINVAL && errno != EROFS) {
        return Fail(target, errno, why);
    }
    Abandon();
    return true;
}

// Can be called in any state and more than once, since each member is reset after its use. The
// unlink comes before the folder's descriptor is closed because it is relative to it.
void SafeFile::Abandon() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty() && m_folderFd >= 0) unlinkat(m_folderFd, m_temporary.c_str(), 0);
    m_temporary.clear();
    if (m_folderFd >= 0) close(m_folderFd);
    m_folderFd = -1;
}

long long SafeFile::FreeBytes() const {
    // Falls back to the folder when no temporary is open; after Abandon or a successful Commit
    // both are -1 and so is the result.
    return FreeBytesAt(m_fd >= 0 ? m_fd : m_folderFd);
}

long long FreeBytesAt(int fd) {
    struct statvfs st;
    if (fd < 0 || fstatvfs(fd, &st) != 0) return -1;
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. Both are widened
    // first so the product is not computed in a narrower type.
    return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
}

bool WriteFileSafely(const std::string& path, const void* data, std::size_t size,
                     std::string* why) {
    SafeFile file;
    // Stops at the first step that fails, and that step has filled in why.
    return file.Open(path, why) && file.Write(data, size, why) && file.Commit(why);
}

bool IsSafeFileTemporaryName(const std::string& name) {
    // "." NAME "." RANDOM ".partial" EXTENSION
    const std::size_t mark = name.rfind(kTemporaryMark);
    // The bound on mark keeps the index mark - 13 at 1 or more, so the dot before the random part
    // is never the leading dot.
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos ||
        mark < kRandomLength + 2 || name[mark - kRandomLength - 1] != '.')
        return false;
    for (std::size_t i = mark - kRandomLength; i < mark; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    const std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
    // Matches what Extension can return: nothing, or one dot and what follows it.
    return rest.empty() || (rest[0] == '.' && rest.find('.', 1) == std::string::npos);
}
