/*
 * Writes a report to standard output or to a file by way of a temporary one. WriteReportFile first
 * refuses a target that is a directory or otherwise not a regular file, then fills a hidden
 * sibling through WriteAll, and only after fsync and close have succeeded renames it over the
 * target. Each failure after the temporary is made removes it and reports the first cause.
 */
#include "analysis/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "playback/FileType.h"
#include "playback/SimFrame.h"

namespace {

// write may take fewer bytes than asked, so p and left move on by n until nothing is left. A
// signal before any byte was written (EINTR) means trying again; an empty text succeeds without a
// call.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteReportFile(const std::string& path, const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + PathForMessages(path) + ": " + why;
        return false;
    };
    if (path == "-") {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0)
            return fail(std::strerror(errno));
        return true;
    }
    const FileType type = FileTypeOfPath(path.c_str());
    if (type == FileType::kDirectory) return fail(std::strerror(EISDIR));
    if (IsThereButNotRegular(type)) return fail(std::string("it is ") + FileTypeName(type));

    const std::size_t slash = path.rfind('/');
    // The folder keeps its slash, so "out/r.json" gives "out/.r.json.XXXXXX". Being in the same
    // folder matters: rename cannot move a file across file systems.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary =
        (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(std::strerror(errno));
    // A new file gets what the user's file mask gives, as an ordinary create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The chain stops at the first failing call, so errno still belongs to that call when it is
    // read below.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    int why = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    // Saved before unlink, which may change errno.
    const int renameWhy = errno;
    ::unlink(temporary.c_str());
    return fail(std::strerror(ok ? renameWhy : why));
}
