// The built program started where its window system, its home or its document name is not as
// a desktop session has them: it says so in a line of its own and ends with status 1, or goes
// on with what a desktop program falls back to; it never aborts and never hangs. Every run is
// a child process with a deadline, killed if it passes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {
constexpr int kDeadlineMs = 60000;

struct ProgramRun {
    bool finished = false;  // false: it was still running at the deadline and was killed
    bool crashed = false;   // ended by a signal (an abort, say)
    int exitCode = -1;
    QString err;
};

QProcessEnvironment BaseEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_RUNTIME_DIR", home);  // an empty one: no Wayland compositor in it
    env.remove("WAYLAND_DISPLAY");
    env.remove("WAYLAND_SOCKET");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env, const QString& workDir) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForFinished(kDeadlineMs)) {
        p.kill();
        p.waitForFinished();
        run.err = QString::fromLocal8Bit(p.readAllStandardError());
        return run;
    }
    run.finished = true;
    run.crashed = p.exitStatus() == QProcess::CrashExit;
    run.exitCode = p.exitCode();
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// Waits until what() holds while the program runs (it shows its window and waits for the
// user), then ends it. False when the deadline passed first or the program ended by itself.
bool WhileRunning(QProcess& p, const std::function<bool()>& what) {
    QElapsedTimer clock;
    clock.start();
    bool met = false;
    while (!met && clock.elapsed() < kDeadlineMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        met = what();
    }
    p.kill();
    p.waitForFinished();
    return met;
}

// An X display number nobody serves here.
QString DeadDisplay() {
    for (int n = 77;; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

bool AnyExists(const QStringList& paths) {
    for (const QString& p : paths)
        if (QFileInfo::exists(p)) return true;
    return false;
}

class StartupProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QProcessEnvironment::systemEnvironment().contains("DISPLAY"))
            << "run the tests with ctest: it gives this test a display";
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(StartupProgram, AWindowSystemThatIsNotThereIsOneLineOfItsOwnAndStatusOne) {
    const QString dead = DeadDisplay();
    const bool frameBuffer = AnyExists({"/dev/fb0", "/dev/graphics/fb0"});
    const bool drm = !QDir("/dev/dri").entryList({"card*"}, QDir::System).isEmpty();
    const struct {
        const char* name;
        QStringList args;
        QString platform;  // QT_QPA_PLATFORM, or none
        QString display;   // DISPLAY, or as the session has it
        QString told;
        bool skip;
    } cases[] = {
        {"-display",
         {"-display", dead},
         {},
         {},
         "cannot connect to display \"" + dead + "\"",
         false},
        {"--display",
         {"--display", dead},
         {},
         {},
         "cannot connect to display \"" + dead + "\"",
         false},
        {"-display=",
         {"-display=" + dead},
         {},
         {},
         "cannot connect to display \"" + dead + "\"",
         false},
        {"--display=",
         {"--display=" + dead},
         {},
         {},
         "cannot connect to display \"" + dead + "\"",
         false},
        {"DISPLAY", {}, {}, dead, "cannot connect to display \"" + dead + "\"", false},
        {"wayland", {}, "wayland", {}, "platform wayland is not available", false},
        {"-platform wayland",
         {"-platform", "wayland"},
         {},
         {},
         "platform wayland is not available",
         false},
        {"linuxfb with its device",
         {},
         "linuxfb:fb=" + Path("no-fb"),
         {},
         "platform linuxfb is not available",
         false},
        {"linuxfb", {}, "linuxfb", {}, "platform linuxfb is not available", frameBuffer},
        {"eglfs", {}, "eglfs", {}, "platform eglfs is not available", frameBuffer || drm},
        {"neither in a list", {}, "wayland;xcb", dead, "platform wayland is not available", false},
    };
    for (const auto& c : cases) {
        if (c.skip) {
            std::printf("skipped \"%s\": this machine has that device\n", c.name);
            continue;
        }
        QProcessEnvironment env = BaseEnvironment(dir.path());
        if (!c.platform.isEmpty()) env.insert("QT_QPA_PLATFORM", c.platform);
        if (!c.display.isEmpty()) env.insert("DISPLAY", c.display);
        const ProgramRun run = RunProgram(TACTILO_PROGRAM, c.args, env, dir.path());
        ASSERT_TRUE(run.finished) << c.name << ": still running at the deadline";
        EXPECT_FALSE(run.crashed) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("tactilo: " + c.told))
            << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << c.name << ": " << run.err.toStdString();
    }
}

TEST_F(StartupProgram, APlatformWithoutAWindowSystemSaysWhyAndNamesTheExportOptions) {
    const struct {
        const char* name;
        QStringList args;
        QString platform;
    } cases[] = {
        {"QT_QPA_PLATFORM=offscreen", {}, "offscreen"},
        {"-platform offscreen", {"-platform", "offscreen"}, {}},
        {"--platform offscreen over xcb", {"--platform", "offscreen"}, "xcb"},
        {"minimal", {}, "minimal"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env = BaseEnvironment(dir.path());
        if (!c.platform.isEmpty()) env.insert("QT_QPA_PLATFORM", c.platform);
        const ProgramRun run = RunProgram(TACTILO_PROGRAM, c.args, env, dir.path());
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_FALSE(run.crashed) << c.name;
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("tactilo: ")) << c.name << ": " << run.err.toStdString();
        for (const char* said : {"no window system", "interactive viewer", "--export-png",
                                 "--export-video", "--screenshot-to"})
            EXPECT_TRUE(run.err.contains(QLatin1String(said)))
                << c.name << ": " << said << " in " << run.err.toStdString();
    }
}

TEST_F(StartupProgram, ADocumentNameThatIsNotValidUtf8IsSaidPlainly) {
    // "caf\xe9.dat": Latin-1, as an old archive may hold it. QProcess would pass the name as
    // text, so a shell hands over the bytes.
    const QByteArray name = QByteArray("caf") + char(0xe9) + ".dat";
    {
        QFile file(QFile::encodeName(dir.path()) + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QProcess p;
    p.setProcessEnvironment(BaseEnvironment(dir.path()));
    p.setWorkingDirectory(dir.path());
    p.start("sh", {"-c", "exec \"$0\" \"$(printf 'caf\\351.dat')\"", TACTILO_PROGRAM});
    QByteArray err;
    const bool told = WhileRunning(p, [&] {
        err += p.readAllStandardError();
        return err.contains("cannot be represented");
    });
    EXPECT_TRUE(told) << err.toStdString();
    EXPECT_TRUE(err.contains("cannot open \"caf")) << err.toStdString();
    EXPECT_TRUE(err.contains("not valid UTF-8")) << err.toStdString();
    EXPECT_FALSE(err.contains("No such file")) << err.toStdString();
}

// With HOME unset, the profile goes where the user database puts the user's home, as desktop
// programs take it, never to /.config. The home directory is swapped for a test folder in a
// mount namespace of the child's own, so the real profile is not touched.
TEST_F(StartupProgram, WithoutHomeTheProfileIsInTheUserDatabasesHome) {
    const passwd* user = ::getpwuid(::getuid());
    if (::geteuid() != 0 || user == nullptr || !QFileInfo(user->pw_dir).isDir() ||
        QStandardPaths::findExecutable("unshare").isEmpty())
        GTEST_SKIP() << "needs root, unshare and a home directory in the user database";
    const QString pwHome = QString::fromLocal8Bit(user->pw_dir);
    const QString home = Path("home");
    const QString profile = home + "/.config/Local AppWizard-Generated Applications/Pinzet.conf";
    const QString rootProfile = "/.config/Local AppWizard-Generated Applications/Pinzet.conf";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).absolutePath()));
    const QString earlier = Path("earlier.dat");
    const QString given = Path("given.dat");
    for (const QString& f : {earlier, given}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        QSettings written(profile, QSettings::IniFormat);
        written.setValue("Recent File List/File1", earlier);
    }
    const bool rootProfileWasThere = QFileInfo::exists(rootProfile);
    const QByteArray before = rootProfileWasThere ? [&] {
        QFile f(rootProfile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }()
                                                  : QByteArray();

    QProcessEnvironment env = BaseEnvironment(dir.path());
    env.remove("HOME");
    env.remove("XDG_CONFIG_HOME");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start("unshare", {"-m", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\" \"$4\"", "sh",
                        home, pwHome, TACTILO_PROGRAM, given});
    // The document opened goes first in the list, the one read from the profile after it.
    const bool written = WhileRunning(p, [&] {
        QSettings now(profile, QSettings::IniFormat);
        return now.value("Recent File List/File1").toString() == given;
    });
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QSettings now(profile, QSettings::IniFormat);
    EXPECT_TRUE(written) << err.toStdString();
    EXPECT_EQ(now.value("Recent File List/File2").toString(), earlier);

    if (!rootProfileWasThere && QFileInfo::exists(rootProfile)) {
        QFile::remove(rootProfile);
        QDir("/").rmpath(".config/Local AppWizard-Generated Applications");
        ADD_FAILURE() << "the profile went to " << rootProfile.toStdString();
    } else if (rootProfileWasThere) {
        QFile f(rootProfile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the profile went to " << rootProfile.toStdString();
    }
}

}  // namespace
