// The one writer every file goes through: what it refuses leaves the folder and the target as
// they were, a full disk is told, and a crash before the rename leaves only a temporary that no
// later run takes for output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/SafeFile.h"
#include "support/FolderState.h"

namespace fs = std::filesystem;

using testing_support::AsOtherUser;
using testing_support::FolderSnapshot;
using testing_support::kOtherUser;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so the tests
// that care whether a path exists ask the file system or take a snapshot instead.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes around the writer under test, so the files a test starts from do not depend on it. The
// stream is a temporary: it is closed, and the bytes handed to the system, before the next
// statement runs. An existing file is cut to nothing first.
void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the name it chose over the X's, so this has to be a writable array and
        // not a pointer to a literal. The folder it makes is open to its owner alone.
        char name[] = "/tmp/safe-file-test-XXXXXX";
        m_path = mkdtemp(name);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string At(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Something other than a regular file at path, made the way its kind is made; false when the
// machine does not let this user make it.
bool MakeThing(const std::string& kind, const std::string& path, const std::string& elsewhere) {
    if (kind == "link to a file")
        return symlink((elsewhere + "/victim").c_str(), path.c_str()) == 0;
    // Nothing ever makes "new", so a writer that followed this link would create it; the refusal
    // test looks for exactly that at its end.
    if (kind == "dangling link") return symlink((elsewhere + "/new").c_str(), path.c_str()) == 0;
    if (kind == "named pipe") return mkfifo(path.c_str(), 0666) == 0;
    if (kind == "device") return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == "folder") return mkdir(path.c_str(), 0777) == 0;
    if (kind == "socket") {
        // Binding is what makes the entry in the folder, and closing the descriptor does not take
        // it away, so the socket is still at the path once this returns.
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The copy stops one byte short of the zeroed array, so the path stays terminated whatever
        // its length.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return bound;
    }
    return false;
}

// kind selects the branch in MakeThing, so both spellings must match, and it also becomes part of
// the target's name; told is a piece of the reason the writer must give.
const struct {
    const char* kind;
    const char* told;
} kRefused[] = {
    {"link to a file", "symbolic link"},
    {"dangling link", "symbolic link"},
    {"named pipe", "named pipe"},
    {"device", "device"},
    {"socket", "socket"},
    {"folder", "folder"},
};
}  // namespace

TEST(SafeFile, WritesInFullAndReplacesOnlyARegularFile) {
    TempFolder dir;
    std::string why;
    ASSERT_TRUE(WriteFileSafely(dir.At("new.txt"), "hello", 5, &why)) << why;
    EXPECT_EQ(Read(dir.At("new.txt")), "hello");
    Put(dir.At("old.txt"), "old contents");
    ASSERT_TRUE(WriteFileSafely(dir.At("old.txt"), "new", 3, &why)) << why;
    EXPECT_EQ(Read(dir.At("old.txt")), "new");
    // Nothing else is left in the folder, and the file has the mode any new file gets.
    EXPECT_EQ(FolderSnapshot(dir.Path()).size(), 2u);
    // The mask can only be read by setting it, so it is set to 0 and put back at once, before any
    // file is made with it.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(dir.At("new.txt").c_str(), &st), 0);
    // With a mask of 022, for example, 0666 & ~022 gives 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(SafeFile, RefusesWhatIsNotARegularFileAndLeavesEverythingAsItWas) {
    TempFolder dir, elsewhere;
    Put(elsewhere.At("victim"), "precious");
    for (const auto& c : kRefused) {
        // Each kind is tried twice: already there when the file is opened, and made between the
        // writing and the commit, when a check at opening alone would miss it.
        for (const bool plantedLate : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (plantedLate ? ", made while writing" : ""));
            // The things made in earlier rounds stay in the folder, so the prefix keeps the two
            // rounds of a kind from meeting at one path.
            const std::string target = dir.At(std::string(plantedLate ? "late-" : "t-") + c.kind);
            SafeFile file;
            std::string why;
            if (plantedLate) {
                ASSERT_TRUE(file.Open(target, &why)) << why;
                ASSERT_TRUE(file.Write("replacement", 11, &why)) << why;
            }
            if (!MakeThing(c.kind, target, elsewhere.Path())) {
                ADD_FAILURE() << "cannot make a " << c.kind << ": " << std::strerror(errno);
                continue;
            }
            // Taken only after the thing is made, so the thing itself belongs to the state that
            // must survive.
            auto before = FolderSnapshot(dir.Path());
            const auto otherBefore = FolderSnapshot(elsewhere.Path());
            // Made while writing: the temporary was there, and must be gone after.
            if (plantedLate) {
                // Erasing one entry proves the temporary was in the folder, and takes it out of
                // the state expected after the refusal.
                ASSERT_EQ(before.erase(file.TemporaryName()), 1u);
            }
            // Any of the three steps may refuse. The chain stops at the first that does, so why
            // holds that step's reason.
            const bool done = plantedLate ? file.Commit(&why)
                                          : file.Open(target, &why) && file.Write("x", 1, &why) &&
                                                file.Commit(&why);
            EXPECT_FALSE(done);
            EXPECT_NE(why.find(c.told), std::string::npos) << why;
            EXPECT_NE(why.find(target), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
            // The temporary is gone, the thing at the target and whatever it points to as they
            // were.
            EXPECT_EQ(FolderSnapshot(dir.Path()), before);
            EXPECT_EQ(FolderSnapshot(elsewhere.Path()), otherBefore);
        }
    }
    EXPECT_EQ(Read(elsewhere.At("victim")), "precious");
    EXPECT_FALSE(fs::exists(elsewhere.At("new")));
}

TEST(SafeFile, AFullDiskIsToldAndTheOldFileKept) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    TempFolder dir;
    if (mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "this machine mounts no tmpfs here: " << std::strerror(errno);
    Put(dir.At("keep.bin"), "the old file");
    const auto before = FolderSnapshot(dir.Path());
    // 1 MiB, sixteen times what the 64 KiB file system holds, so the write cannot fit.
    const std::string big(1 << 20, 'x');
    SafeFile file;
    std::string why;
    ASSERT_TRUE(file.Open(dir.At("keep.bin"), &why)) << why;
    // The bound tells the small file system from the disk around it: the figure has to come from
    // where the target lies.
    EXPECT_LT(file.FreeBytes(), 128 * 1024);
    EXPECT_FALSE(file.Write(big.data(), big.size(), &why));
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
    EXPECT_NE(why.find(dir.At("keep.bin")), std::string::npos) << why;
    // A commit after a failed write must fail too, or a cut-off file would replace the old one.
    EXPECT_FALSE(file.Commit(&why));
    EXPECT_EQ(FolderSnapshot(dir.Path()), before);
    // Has to come before the TempFolder goes, since a mount point cannot be removed. Detaching
    // works even if something there is still in use, and file is still in scope here.
    umount2(dir.Path().c_str(), MNT_DETACH);
}

TEST(SafeFile, ACrashBeforeTheRenameLeavesOnlyAHiddenTemporary) {
    TempFolder dir;
    Put(dir.At("frame-000001.png"), "old picture");
    const pid_t pid = fork();
    // The child leaves by _exit on every path, so it never runs on into the parent's checks;
    // status 1 tells the parent that the setup itself failed.
    if (pid == 0) {
        SafeFile file;
        std::string why;
        if (!file.Open(dir.At("frame-000001.png"), &why)) _exit(1);
        if (!file.Write("half a pic", 10, &why)) _exit(1);
        _exit(0);  // no destructor: as if the program died here
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto entries = FolderSnapshot(dir.Path());
    ASSERT_EQ(entries.size(), 2u);
    std::string leftover;
    for (const auto& [name, what] : entries)
        if (name != "frame-000001.png") leftover = name;
    EXPECT_EQ(Read(dir.At("frame-000001.png")), "old picture");
    EXPECT_EQ(leftover[0], '.');
    EXPECT_TRUE(IsSafeFileTemporaryName(leftover)) << leftover;
    // Found at 1, right after the dot: the temporary's name starts with ".frame-".
    EXPECT_EQ(leftover.find("frame-"), 1u);
    EXPECT_FALSE(leftover.ends_with(".png.part")) << leftover;
    // The next run writes its own file and never takes the leftover for it.
    std::string why;
    ASSERT_TRUE(WriteFileSafely(dir.At("frame-000001.png"), "new picture", 11, &why)) << why;
    EXPECT_EQ(Read(dir.At("frame-000001.png")), "new picture");
    EXPECT_EQ(Read(dir.At(leftover)), "half a pic");
    // Still two entries: the second run left no temporary of its own and did not clear away the
    // old one.
    EXPECT_EQ(FolderSnapshot(dir.Path()).size(), 2u);
    // A leading dot or a "partial" in the name is not enough to be taken for a temporary.
    for (const char* name : {"frame-000001.png", ".hidden", "a.partial", ".x.partial.mp4"})
        EXPECT_FALSE(IsSafeFileTemporaryName(name)) << name;
}

TEST(SafeFile, TemporaryNamesCannotBeGuessed) {
    TempFolder dir;
    std::set<std::string> names;
    for (int i = 0; i < 8; ++i) {
        SafeFile file;
        std::string why;
        ASSERT_TRUE(file.Open(dir.At("talk.mp4"), &why)) << why;
        EXPECT_TRUE(file.TemporaryName().ends_with(".mp4")) << file.TemporaryName();
        EXPECT_EQ(file.TemporaryName().find(std::to_string(getpid())), std::string::npos);
        // The set drops duplicates, so eight entries at the end mean eight different names. Each
        // file goes uncommitted at the end of its round and takes its temporary along, which is
        // why the folder ends up empty.
        names.insert(file.TemporaryName());
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_TRUE(FolderSnapshot(dir.Path()).empty());
}

TEST(SafeFolder, MakesFoldersAndNeverFollowsALinkOfAnotherUserInAStickyFolder) {
    TempFolder dir, elsewhere;
    std::string why;
    SafeFolder made;
    ASSERT_TRUE(made.Open(dir.At("a/b/c"), true, &why)) << why;
    EXPECT_TRUE(fs::is_directory(dir.At("a/b/c")));
    // A link of one's own is followed as any path is.
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), dir.At("mine").c_str()), 0);
    SafeFolder own;
    ASSERT_TRUE(own.Open(dir.At("mine/frames"), true, &why)) << why;
    EXPECT_TRUE(fs::is_directory(elsewhere.At("frames")));

    if (geteuid() != 0) GTEST_SKIP() << "another user's link needs root to make";
    // The folder was made for its owner alone; the other user can plant a link only once it is
    // writable for all, and the sticky bit sets up the case under test.
    ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
    const std::string planted = dir.At("frames");
    ASSERT_TRUE(
        AsOtherUser([&] { return symlink(elsewhere.Path().c_str(), planted.c_str()) == 0; }));
    const auto before = FolderSnapshot(dir.Path());
    const auto otherBefore = FolderSnapshot(elsewhere.Path());
    SafeFolder folder;
    // The link stands in the middle of the path here, and "x" would be made behind it if it were
    // followed.
    EXPECT_FALSE(folder.Open(planted + "/x", true, &why));
    EXPECT_NE(why.find("symbolic link of another user"), std::string::npos) << why;
    SafeFile file;
    EXPECT_FALSE(file.Open(planted + "/frame-000001.png", &why));
    EXPECT_NE(why.find("symbolic link of another user"), std::string::npos) << why;
    EXPECT_EQ(FolderSnapshot(dir.Path()), before);
    EXPECT_EQ(FolderSnapshot(elsewhere.Path()), otherBefore);

    // A file where a folder is to be made.
    Put(dir.At("occupied"), "");
    EXPECT_FALSE(folder.Open(dir.At("occupied/frames"), true, &why));
    EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
}

TEST(PrintableName, KeepsReasonsOnOneLineAndNamesTheBytes) {
    // A backslash is doubled so that a name holding a literal "\n" in two characters cannot be
    // mistaken for one with a line break. In new cases, mind that a hex escape swallows every hex
    // digit after it: those here end at a dot, another escape or the closing quote.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"plain/name.png", "plain/name.png"},
        {"two\nlines.png", "two\\nlines.png"},
        {"tab\there\r", "tab\\there\\x0d"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},    // UTF-8 as it is
        {"bad\xff\xfe.png", "bad\\xff\\xfe.png"},  // not UTF-8: its bytes
        {"cut\xc3", "cut\\xc3"},                   // a sequence cut short
        {"over\xc0\xaf", "over\\xc0\\xaf"},        // an overlong slash
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.shown;
}

TEST(SafeFile, SyncedSideBySideAndCommittedLater) {
    TempFolder dir;
    SafeFolder folder;
    std::string why;
    ASSERT_TRUE(folder.Open(dir.Path(), false, &why)) << why;
    // Held by pointer so that one file can be destroyed ahead of the others.
    std::vector<std::unique_ptr<SafeFile>> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(std::make_unique<SafeFile>());
        ASSERT_TRUE(files.back()->OpenIn(folder, "f" + std::to_string(i), &why)) << why;
        const std::string text = "picture " + std::to_string(i);
        ASSERT_TRUE(files.back()->Write(text.data(), text.size(), &why)) << why;
        ASSERT_TRUE(files.back()->Sync(&why)) << why;
    }
    // Written to after its sync: the rest is synced at the commit all the same.
    ASSERT_TRUE(files[0]->Write(" and more", 9, &why)) << why;
    // Synced, never committed: its temporary goes, and no target appears.
    files[2].reset();
    // Both commits put off the folder's sync; the single call on folder after them serves both
    // renames.
    ASSERT_TRUE(files[0]->Commit(&why, SafeFile::FolderSync::kLater)) << why;
    ASSERT_TRUE(files[1]->Commit(&why, SafeFile::FolderSync::kLater)) << why;
    ASSERT_TRUE(folder.Sync(&why)) << why;
    EXPECT_EQ(Read(dir.At("f0")), "picture 0 and more");
    EXPECT_EQ(Read(dir.At("f1")), "picture 1");
    // Only f0 and f1: the third file left neither a target nor a temporary.
    EXPECT_EQ(FolderSnapshot(dir.Path()).size(), 2u);
}
