// Bad camera input at start-up, as a user meets it: the program itself, with a display there
// (the window would start) and with none, ends with status 2 and says why in one line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/ProgramRun.h"

namespace {

using testing_support::ProgramRun;

// Runs the built program to its end and returns its exit code and error output. With display false
// it starts without the variables that would lead Qt to a screen or choose a platform plugin;
// otherwise it inherits the test's own environment.
ProgramRun RunProgram(const QStringList& args, bool display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display)
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
    // The environment has to be set before start, as a running process keeps the one it was given.
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TACTILO_PROGRAM), args);
    return testing_support::FinishProgram(p, 60000);
}

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // The file is closed when f goes out of scope, so its contents are written out before the
    // caller starts the program.
    return f.fileName();
}

TEST(CameraProgram, BadCameraInputIsOneLineAndStatusTwo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    const QString bad = Write(dir, QStringLiteral("bad.txt"),
                              "a --center 0,0,0 --eye 0,0,5 --fovy 20\nb --center 0,0,0\n");
    const QString infinite =
        Write(dir, QStringLiteral("inf.txt"), "a --center 0,0,0 --eye 0,0,inf --fovy 20\n");
    const struct {
        QStringList args;
        // All that the program writes to its error output, final newline included; any further
        // line, such as a warning about the display, fails the comparison.
        QString line;
    } cases[] = {
        {{"--camera", missing},
         "tactilo: cannot read the camera file '" + missing + "': No such file or directory\n"},
        {{"--camera", dir.path()},
         "tactilo: cannot read the camera file '" + dir.path() + "': not a regular file\n"},
        {{"--camera", bad},
         "tactilo: " + bad + ":2: expected NAME --center X,Y,Z --eye X,Y,Z --fovy D\n"},
        {{"--camera", infinite}, "tactilo: " + infinite + ":1: --eye needs finite numbers\n"},
        {{"--camera", infinite, "--screenshot-to", dir.filePath("x.png")},
         "tactilo: " + infinite + ":1: --eye needs finite numbers\n"},
    };
    for (bool display : {true, false}) {
        for (const auto& c : cases) {
            // The case with --screenshot-to expects the same line as the window start with that
            // file, so both ways of running must report a bad file alike.
            const ProgramRun run = RunProgram(c.args, display);
            const std::string what =
                c.args.join(' ').toStdString() + (display ? "" : " (headless)");
            EXPECT_EQ(run.exitCode, 2) << what << ": " << run.err.toStdString();
            EXPECT_EQ(run.err, c.line) << what;
        }
        // The eye at the look-at point is refused before any window, with the usual hint.
        const ProgramRun same = RunProgram({"--center", "1,2,3", "--eye", "1,2,3"}, display);
        EXPECT_EQ(same.exitCode, 2);
        // Only the start is compared, because the hint follows on the next line.
        EXPECT_TRUE(same.err.startsWith(QStringLiteral(
            "tactilo: the eye is at the look-at point: --eye and --center must differ\n")))
            << same.err.toStdString();
        // ... and by an export.
        const ProgramRun exporting =
            RunProgram({"--center", "1,2,3", "--eye", "1,2,3", "--screenshot-to",
                        dir.filePath(QStringLiteral("y.png"))},
                       display);
        EXPECT_EQ(exporting.exitCode, 2) << exporting.err.toStdString();
        // The export words this refusal differently, "must be different" where the window says
        // "must differ", so the two texts are checked separately.
        EXPECT_TRUE(exporting.err.contains(QStringLiteral("--eye and --center must be different")))
            << exporting.err.toStdString();
        // The refusal has to come before the picture file is created.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("y.png"))));
    }
}

}  // namespace
