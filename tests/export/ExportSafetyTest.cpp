// The built program's exports against what a hostile local user or an unlucky machine puts in
// their way: another user's links in a sticky folder (the export runs as root), device nodes and
// pipes at the target, a full disk, an ffmpeg that hangs, floods or fails, a stop before the
// first frame, and option values that ask too much or are no valid text.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "support/FolderState.h"

using testing_support::AsOtherUser;
using testing_support::FolderSnapshot;
using testing_support::kOtherUser;

namespace {
// The environment variable lets the same tests run against another build of the program; when it
// is unset, the path compiled in is used.
const QString kProgram = qEnvironmentVariable("TACTILO_TEST_PROGRAM", TACTILO_PROGRAM);
const QString kSample = QStringLiteral(TACTILO_SAMPLE_DATA);

// The exit code stays -1 unless the program ended by itself, so no expected status can match a
// crash or a timeout. err holds raw bytes rather than text, because some cases look for bytes that
// are not valid UTF-8.
struct ProgramRun {
    int exitCode = -1;
    std::string err;
};

// Removes what would lead the program to an X11 or Wayland display, so an export behaves the same
// on a desktop as on a machine without a screen.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

std::string Text(const ProgramRun& r) {
    return "exit " + std::to_string(r.exitCode) + ": " + r.err;
}

// Waits up to three minutes, then kills the process and waits again so that it is reaped before
// the QProcess goes away. A death by signal gives -1, not 128 plus the signal: a test that expects
// 130 after SIGINT therefore proves that the program caught the signal and exited on its own.
ProgramRun Finish(QProcess& p) {
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return {-1, "did not finish"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

// bytes as one word of bash, each byte as it is ($'\xNN').
QString BashWord(const std::string& bytes) {
    QString word = QStringLiteral("$'");
    // The unsigned type matters: a signed char 0xe9 would be widened to a negative int and printed
    // as ffffffe9. Two digits for each byte keep a following digit out of the escape. "a b"
    // becomes $'\x61\x20\x62', so blanks, quotes and line breaks need no further quoting.
    for (const unsigned char c : bytes) word += QString::asprintf("\\x%02x", c);
    return word + QLatin1Char('\'');
}

// Arguments as bytes, through bash's exec (the same process, so the same pid): a name need not
// be valid text, which an argument list of text could not carry.
void Start(QProcess& p, const std::vector<std::string>& args, const QProcessEnvironment& env,
           std::function<void()> beforeExec = {}) {
    QString command = QStringLiteral("exec ") + BashWord(kProgram.toStdString()) +
                      QStringLiteral(" --data ") + BashWord(kSample.toStdString());
    for (const std::string& a : args) command += QLatin1Char(' ') + BashWord(a);
    p.setProcessEnvironment(env);
    // The modifier has to be set before start(). It runs in the child between fork and exec, so
    // limits set there bind the program and what it starts, but not the test, and getpid() there
    // already gives the pid the program will have.
    if (beforeExec) p.setChildProcessModifier(beforeExec);
    p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), command});
}

// The last line the program said: its outcome, or its reason.
std::string LastLine(const std::string& err) {
    std::string text = err;
    // The hint is 22 bytes long, line break included. The size check covers a text of exactly 21
    // bytes: size() - 22 then wraps round to npos, which is also what rfind returns for no match,
    // and resize would be asked for an impossible length.
    if (text.rfind("Try 'tactilo --help'.\n") == text.size() - 22 && text.size() >= 22)
        text.resize(text.size() - 22);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // The trailing line breaks are gone by now, so this one separates the last line from what
    // stands before it. A text of one line has none and is returned whole; an empty text stays
    // empty.
    const std::size_t newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// Runs one export from start to end and blocks until it is over, so a beforeExec lambda may
// capture the caller's locals by reference.
ProgramRun Export(const std::vector<std::string>& args,
                  const QProcessEnvironment& env = NoDisplay(),
                  std::function<void()> beforeExec = {}) {
    QProcess p;
    Start(p, args, env, std::move(beforeExec));
    return Finish(p);
}

// A file that can't be opened gives a marker, not an empty string, so a missing file can't pass
// for an empty one. Code that waits for content has to check that the file exists first, since the
// marker is not empty either.
std::string Read(const std::string& path) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll().toStdString();
}

// Replaces what the file held. The ASSERT macros need a function that returns void, and they leave
// Put alone, not the test that called it. A short write counts as a failure.
void Put(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// The process with this id has ended (a zombie that no one reaps counts as ended).
bool Gone(pid_t pid) {
    // Signal 0 delivers nothing and just asks whether the process exists. Failing for another
    // reason, such as EPERM, means that it does, so ESRCH alone counts as ended.
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so the search runs from the end. In "41 (sleep) Z 1" the parenthesis is at 9 and the state
    // letter at 11. If the process vanishes before this read, the marker from Read has no
    // parenthesis and the answer is false; a caller that polls gets ESRCH the next time.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Waits on a state, never on the clock alone; false after a long while without it.
bool WaitFor(const std::function<bool()>& state) {
    QElapsedTimer timer;
    timer.start();
    // The state is tested before the clock, so a condition that already holds succeeds without
    // sleeping. The limit is two minutes, polled every 20 ms.
    while (!state()) {
        if (timer.elapsed() > 120000) return false;
        QThread::msleep(20);
    }
    return true;
}

class ExportSafety : public ::testing::Test {
protected:
    void SetUp() override {
        // Making device nodes, mounting a tmpfs and acting as another user need root. A skip here
        // also skips the test body, but TearDown still runs, with m_dir empty.
        if (geteuid() != 0) GTEST_SKIP() << "these cases run the export as root, as CI does";
        char name[] = "/tmp/export-safety-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        // mkdtemp makes the folder with mode 0700; without this the other user could not pass
        // through it to the shared folder inside.
        chmod(m_dir.c_str(), 0755);
    }
    void TearDown() override {
        // The mounts have to go first, since a folder that is a mount point can't be removed.
        // MNT_DETACH takes the mount out of the tree even if something still holds a file in it.
        for (const std::string& mount : m_mounts) umount2(mount.c_str(), MNT_DETACH);
        // The check is essential: QDir treats an empty path as the current directory, so after a
        // skipped SetUp this would delete the folder the tests run in.
        if (!m_dir.empty()) QDir(QString::fromStdString(m_dir)).removeRecursively();
    }
    std::string At(const std::string& name) const { return m_dir + "/" + name; }
    // A folder of its own holding a stand-in ffmpeg with this script as its body, first on PATH.
    QProcessEnvironment WithFfmpeg(const std::string& body) {
        const std::string bin = At("bin");
        mkdir(bin.c_str(), 0755);
        Put(bin + "/ffmpeg", "#!/bin/bash\n" + body + "\n");
        chmod((bin + "/ffmpeg").c_str(), 0755);
        QProcessEnvironment env = NoDisplay();
        env.insert(QStringLiteral("PATH"),
                   QString::fromStdString(bin) + ":" + env.value(QStringLiteral("PATH")));
        // The scripts write their pid files to $MARKS, the one way they have to tell the test
        // which processes to watch.
        env.insert(QStringLiteral("MARKS"), QString::fromStdString(m_dir));
        return env;
    }
    // A tmpfs of size bytes at path; false where the machine mounts none.
    bool MountSmall(const std::string& path, const std::string& size) {
        mkdir(path.c_str(), 0755);
        // A path is recorded only once its mount has succeeded, so TearDown unmounts nothing else.
        // On failure, errno is what the caller prints as its reason for skipping.
        if (mount("tactilo-small", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            return false;
        m_mounts.push_back(path);
        return true;
    }

    std::string m_dir;
    std::vector<std::string> m_mounts;
};
}  // namespace

TEST_F(ExportSafety, LinksOfAnotherUserInAStickyFolderAreNeverFollowed) {
    // A root-only file, and a sticky folder anyone may write to.
    const std::string secret = At("root-only");
    ASSERT_EQ(mkdir(secret.c_str(), 0700), 0);
    const std::string victim = secret + "/victim";
    Put(victim, "root's own data");
    const std::string shared = At("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // The mode given to mkdir is cut down by the umask, so the world-writable and sticky bits are
    // set again explicitly.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir((shared + "/frames").c_str(), 0777), 0);
    ASSERT_EQ(chmod((shared + "/frames").c_str(), 01777), 0);

    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string planted;  // where the other user puts the link; "%p" is the export's pid
        // A dangling link points to a name that does not exist yet, so following it would create a
        // file instead of overwriting one. Both kinds of harm have to be ruled out.
        bool dangling;
        // A link at the video's temporary name must not stop the export, which has to succeed with
        // 0. A link at the target itself, or at a folder on the way to it, is refused with 1.
        int exitCode;
    } cases[] = {
        {"video's temporary name",
         {"--export-video", shared + "/talk.mp4", "--range", "1:3"},
         shared + "/.talk.partial-%p.mp4",
         false,
         0},
        {"screenshot", {"--screenshot-to", shared + "/shot.png"}, shared + "/shot.png", false, 1},
        {"screenshot, dangling",
         {"--screenshot-to", shared + "/new.png"},
         shared + "/new.png",
         true,
         1},
        {"PNG frame",
         {"--export-png", shared + "/frames", "--range", "1:2"},
         shared + "/frames/frame-000001.png",
         false,
         1},
        {"video",
         {"--export-video", shared + "/v.mp4", "--range", "1:3"},
         shared + "/v.mp4",
         false,
         1},
        // A link where the folder the export makes would be: into the root-only folder.
        {"screenshot's folder",
         {"--screenshot-to", shared + "/sub/made.png"},
         shared + "/sub",
         false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool folder = c.planted == shared + "/sub";
        // The three aims are the root-only folder, a missing name in it, and the victim file.
        // Followed, they would leave secret/made.png, secret/made or a changed victim, which are
        // the three things checked after the run.
        const std::string pointsTo = folder ? secret : c.dangling ? secret + "/made" : victim;
        std::string planted;
        // The other user plants the link just before the export starts, knowing its pid.
        const ProgramRun run = Export(c.args, NoDisplay(), [&c, &pointsTo] {
            // This runs in the forked child, whose pid survives both execs. With pid 4321 the
            // first case's link is .talk.partial-4321.mp4, the very name the program would pick
            // for its temporary file.
            std::string at = c.planted;
            if (const std::size_t p = at.find("%p"); p != std::string::npos)
                at.replace(p, 2, std::to_string(getpid()));
            AsOtherUser([&] { return symlink(pointsTo.c_str(), at.c_str()) == 0; });
        });
        EXPECT_EQ(run.exitCode, c.exitCode) << Text(run);
        if (c.exitCode == 1) {
            EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << Text(run);
            EXPECT_NE(LastLine(run.err).find("symbolic link"), std::string::npos) << Text(run);
        }
        EXPECT_EQ(Read(victim), "root's own data");
        struct stat st;
        EXPECT_NE(lstat((secret + "/made").c_str(), &st), 0) << "a file made through the link";
        EXPECT_NE(lstat((secret + "/made.png").c_str(), &st), 0) << "a file made through the link";
        // Nothing half-written is left: what is named like a temporary is the planted link.
        for (const auto& [name, what] : FolderSnapshot(shared))
            if (name.find("partial") != std::string::npos) {
                EXPECT_NE(what.find(" -> "), std::string::npos) << name;
            }
        // unlink removes the links themselves and leaves what they point to, so the next case
        // starts without this one's links.
        for (const std::string& dir : {shared, shared + "/frames"})
            for (const auto& [name, what] : FolderSnapshot(dir))
                if (what.find(" -> ") != std::string::npos) unlink((dir + "/" + name).c_str());
    }
}

TEST_F(ExportSafety, DevicesAndPipesAtTheTargetAreRefusedAndKept) {
    // The folder has to exist beforehand, because one case puts its node inside it under the name
    // of the first frame.
    ASSERT_EQ(mkdir(At("frames").c_str(), 0755), 0);
    const struct {
        const char* name;
        std::string node;
        mode_t kind;
        std::vector<std::string> args;
        const char* told;
    } cases[] = {
        {"screenshot on a device",
         At("n.png"),
         S_IFCHR,
         {"--screenshot-to", At("n.png")},
         "device"},
        {"video on a device", At("x.mp4"), S_IFCHR, {"--export-video", At("x.mp4")}, "device"},
        {"frame on a device",
         At("frames/frame-000001.png"),
         S_IFCHR,
         {"--export-png", At("frames"), "--range", "1:2"},
         "device"},
        {"video on a pipe", At("p.mp4"), S_IFIFO, {"--export-video", At("p.mp4")}, "named pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A device number applies to the character device alone; the pipe passes 0.
        ASSERT_EQ(mknod(c.node.c_str(), c.kind | 0666, c.kind == S_IFCHR ? makedev(1, 3) : 0), 0)
            << std::strerror(errno);
        const auto before = FolderSnapshot(m_dir);
        // The frames folder gets its own snapshot, so a node replaced there, or a file left beside
        // it, is noticed too.
        const auto framesBefore = FolderSnapshot(At("frames"));
        const ProgramRun run = Export(c.args);
        EXPECT_EQ(run.exitCode, 1) << Text(run);
        EXPECT_NE(run.err.find(c.told), std::string::npos) << Text(run);
        EXPECT_NE(run.err.find(c.node), std::string::npos) << Text(run);
        EXPECT_NE(LastLine(run.err).find(c.node), std::string::npos) << Text(run);
        EXPECT_EQ(FolderSnapshot(m_dir), before);
        EXPECT_EQ(FolderSnapshot(At("frames")), framesBefore);
        // The cases share one folder, so each node is taken away before the next case lists it.
        unlink(c.node.c_str());
    }
}

TEST_F(ExportSafety, AFullDiskFailsTheVideoAndKeepsTheOldOne) {
    const struct {
        const char* name;
        const char* size;
        std::vector<std::string> sampling;
    } cases[] = {
        // Clearly too small from the start.
        {"16 KiB free", "48k", {"--range", "1:300"}},
        // Enough to start, far too little for the whole video: ffmpeg's own write fails.
        {"200 KiB free", "232k", {"--every", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string disk = At(std::string("disk-") + c.size);
        if (!MountSmall(disk, c.size)) GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
        // The old video takes 32 KiB of the disk, which gives the free space in the case names: 48
        // - 32 = 16 KiB and 232 - 32 = 200 KiB.
        Put(disk + "/keep.mp4", std::string(32 * 1024, 'k'));
        const auto before = FolderSnapshot(disk);
        std::vector<std::string> args = {"--export-video", disk + "/keep.mp4", "--size", "640x480"};
        args.insert(args.end(), c.sampling.begin(), c.sampling.end());
        const ProgramRun run = Export(args);
        EXPECT_EQ(run.exitCode, 1) << Text(run);
        EXPECT_NE(run.err.find(disk + "/keep.mp4"), std::string::npos) << Text(run);
        // The message must name the file the user asked for, not the temporary one the video was
        // being written to.
        EXPECT_EQ(run.err.find("partial"), std::string::npos) << Text(run);
        EXPECT_EQ(FolderSnapshot(disk), before);
    }
}

TEST_F(ExportSafety, AStopBeforeTheFirstFrameLeavesTheOldVideo) {
    Put(At("keep.mp4"), "an earlier video");
    // Taken before WithFfmpeg adds its bin folder, so that entry has to be erased from the later
    // snapshot.
    const auto before = FolderSnapshot(m_dir);
    // This ffmpeg asks for a stop before it takes anything, then takes nothing.
    const QProcessEnvironment env =
        WithFfmpeg("echo $$ > \"$MARKS/ffmpeg.pid\"; kill -INT $PPID; exec sleep 600");
    const ProgramRun run = Export({"--export-video", At("keep.mp4"), "--size", "320x240"}, env);
    // SIGINT is 2, so this is 130, the shell's convention for a stop by that signal.
    EXPECT_EQ(run.exitCode, 128 + SIGINT) << Text(run);
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << Text(run);
    // The script writes its own pid and then execs sleep, which keeps it, so this is the pid of
    // the process that would sleep for ten minutes.
    const pid_t ffmpeg = std::stoi(Read(At("ffmpeg.pid")));
    // Checked once, without waiting: ffmpeg must already be ended when the program exits.
    EXPECT_TRUE(Gone(ffmpeg));
    unlink(At("ffmpeg.pid").c_str());
    auto after = FolderSnapshot(m_dir);
    after.erase("bin");
    EXPECT_EQ(after, before);
}

// The sleep is a background child of the script, and so a grandchild of the export. Killing the
// script alone would leave it running, which is what the test looks for.
TEST_F(ExportSafety, AHangingFfmpegEndsWithTheFirstSignalAndNothingIsLeftRunning) {
    const struct {
        const char* name;
        const char* script;
        int signal;
        std::vector<std::string> args;
    } cases[] = {
        // Takes no input at all.
        {"stops reading",
         "sleep 600 & echo $! > \"$MARKS/child.pid\"; wait",
         SIGINT,
         {"--size", "320x240"}},
        // Takes all of it, then never ends.
        {"never ends",
         "cat > /dev/null; sleep 600 & echo $! > \"$MARKS/child.pid\"; wait",
         SIGTERM,
         {"--size", "32x32", "--range", "1:5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QProcessEnvironment env = WithFfmpeg(c.script);
        QProcess p;
        std::vector<std::string> args = {"--export-video", At("hang.mp4")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Start(p, args, env);
        ASSERT_TRUE(p.waitForStarted());
        // Existence comes first because Read returns a non-empty marker for a missing file. The
        // content is awaited separately, since the shell creates the file before echo fills it. In
        // the second case the file appears only after cat has met the end of its input, so the
        // signal arrives when the frames have been handed over.
        ASSERT_TRUE(
            WaitFor([&] { return QFile::exists(QString::fromStdString(At("child.pid"))); }));
        ASSERT_TRUE(WaitFor([&] { return !Read(At("child.pid")).empty(); }));
        const pid_t child = std::stoi(Read(At("child.pid")));
        // The signal goes to the program alone, not to its process group, so ending ffmpeg and its
        // child is left to the program.
        ASSERT_EQ(kill(static_cast<pid_t>(p.processId()), c.signal), 0);
        const ProgramRun run = Finish(p);
        EXPECT_EQ(run.exitCode, 128 + c.signal) << Text(run);
        // The sleep is no child of this test, so it can't be waited for directly; its end is
        // polled instead.
        EXPECT_TRUE(WaitFor([&] { return Gone(child); })) << "ffmpeg's group left running";
        EXPECT_FALSE(QFile::exists(QString::fromStdString(At("hang.mp4"))));
        unlink(At("child.pid").c_str());
        auto after = FolderSnapshot(m_dir);
        after.erase("bin");
        // The message is built only when the check fails, and then the map has a first entry to
        // name.
        EXPECT_TRUE(after.empty()) << after.begin()->first;
    }
}

TEST_F(ExportSafety, FfmpegsFailureNamesTheUsersFileWithItsLastWords) {
    const struct {
        const char* name;
        const char* script;
        const char* last;
    } cases[] = {
        {"names its output", "cat > /dev/null; echo \"${@: -1}: Invalid argument\" >&2; exit 1",
         "Invalid argument"},
        // 100 MB of chatter first: only the tail is kept, in memory, whatever the file limit.
        {"floods its error output",
         "cat > /dev/null; head -c 100000000 /dev/zero | tr '\\0' 'x' >&2; echo >&2; "
         "echo 'the last words' >&2; exit 1",
         "the last words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            Export({"--export-video", At("talk.mp4"), "--size", "32x32", "--range", "1:5"},
                   WithFfmpeg(c.script), [] {
                       // The limit is 16 MiB, far below the 100,000,000 bytes of chatter, so error
                       // output collected in a file would hit it. It is set in the child and
                       // inherited by ffmpeg.
                       const struct rlimit limit = {16 << 20, 16 << 20};
                       setrlimit(RLIMIT_FSIZE, &limit);
                   });
        EXPECT_EQ(run.exitCode, 1) << Text(run);
        EXPECT_NE(run.err.find("ffmpeg failed"), std::string::npos) << Text(run);
        EXPECT_NE(run.err.find(At("talk.mp4")), std::string::npos) << Text(run);
        EXPECT_NE(run.err.find(c.last), std::string::npos) << Text(run).substr(0, 2000);
        // The first script echoes its last argument, the output path it was given. The user must
        // see their own file name in its place, neither the temporary name nor a path under /proc.
        EXPECT_EQ(run.err.find("partial"), std::string::npos) << Text(run).substr(0, 2000);
        EXPECT_EQ(run.err.find("/proc/"), std::string::npos) << Text(run).substr(0, 2000);
        // Bounds the whole message, so the flood can't be passed on in full. Failure output is cut
        // to 2000 characters for the same reason.
        EXPECT_LT(run.err.size(), 80000u);
        EXPECT_NE(LastLine(run.err).find(c.last), std::string::npos) << Text(run).substr(0, 2000);
        auto after = FolderSnapshot(m_dir);
        after.erase("bin");
        EXPECT_TRUE(after.empty());
    }
}

TEST_F(ExportSafety, BadValuesAreToldAsTheyAre) {
    const std::string latin1 = At("caf\xe9");  // not UTF-8
    const struct {
        const char* name;
        std::vector<std::string> args;
        // A value that can't be used as given ends with 2. A K of 10^12 still fits a 64-bit
        // integer and exports one frame, while 10^20 is beyond even the unsigned limit of about
        // 1.8 * 10^19 and is refused.
        int exitCode;
        // The escaped form expected in the message: a backslash and an n for the line break, and
        // the four characters \xe9 for the single byte.
        std::string told;
        std::string made;  // what must exist afterwards, byte for byte ("" for nothing)
    } cases[] = {
        {"name with a line break",
         {"--screenshot-to", At("two\nlines.png")},
         0,
         "two\\nlines.png",
         At("two\nlines.png")},
        {"picture name not UTF-8",
         {"--screenshot-to", latin1 + ".png"},
         0,
         "caf\\xe9.png",
         latin1 + ".png"},
        {"folder name not UTF-8",
         {"--export-png", latin1, "--range", "1:1"},
         0,
         "caf\\xe9",
         latin1 + "/frame-000001.png"},
        {"every K beyond the records",
         {"--export-png", At("one"), "--every", "1000000000000"},
         0,
         "1 frame written",
         At("one/frame-000001.png")},
        {"every K beyond any number",
         {"--export-png", At("x"), "--every", "100000000000000000000"},
         2,
         "too large",
         ""},
        {"camera points 1e-300 apart",
         {"--export-png", At("x"), "--eye", "0,0,0", "--center", "1e-300,0,0"},
         2,
         "only 1e-300 apart",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Export(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << Text(run);
        EXPECT_NE(run.err.find(c.told), std::string::npos) << Text(run);
        // The replacement character would show that the name had been decoded as text and its real
        // byte lost.
        EXPECT_EQ(run.err.find("\xef\xbf\xbd"), std::string::npos) << Text(run);  // U+FFFD
        // The reason is one whole line of its own.
        EXPECT_NE(LastLine(run.err).find(c.told), std::string::npos) << Text(run);
        // rfind from position 0 tests for a prefix. A raw line break in the message would make the
        // last line start in the middle of the file name and fail here.
        EXPECT_EQ(LastLine(run.err).rfind("tactilo: ", 0), 0u) << Text(run);
        if (!c.made.empty()) {
            // The lookup uses the original bytes, so a file made under a re-encoded name is not
            // found.
            struct stat st;
            EXPECT_EQ(lstat(c.made.c_str(), &st), 0) << "not made byte for byte";
        }
    }
}

TEST_F(ExportSafety, APictureTooLargeForTheMemoryIsToldNotAborted) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space "
                    "limit";
#else
    for (const char* kind : {"--screenshot-to", "--export-video"}) {
        SCOPED_TRACE(kind);
        // The character after the two dashes tells the options apart: s for the screenshot, e for
        // the video.
        const std::string target = At(kind[2] == 's' ? "big.png" : "big.mp4");
        const ProgramRun run = Export({kind, target, "--size", "16384x16384"}, NoDisplay(), [] {
            // The ull suffix keeps the product, 3,584,000,000 bytes, from overflowing an int. A
            // picture of 16384 by 16384 has 268,435,456 pixels, or 1 GiB at four bytes each, so a
            // few copies exceed the limit.
            const struct rlimit limit = {3500000ull * 1024, 3500000ull * 1024};
            setrlimit(RLIMIT_AS, &limit);
        });
        // An abort would come back from Finish as -1, so a 1 shows that the program reported the
        // failure and exited by itself.
        EXPECT_EQ(run.exitCode, 1) << Text(run);
        EXPECT_NE(run.err.find("not enough memory"), std::string::npos) << Text(run);
        EXPECT_NE(LastLine(run.err).find("not enough memory"), std::string::npos) << Text(run);
        EXPECT_TRUE(FolderSnapshot(m_dir).empty());
    }
#endif
}
