// The built program on the command line: help and the version need no display and open no
// window; without a display anything else says what is missing.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {
// Starts the built program as a child process and judges it from outside, by its exit code and its
// two output streams. A test supplies the arguments, RunProgram runs them in a given environment
// and the result comes back as one ProgramRun. The first two tests go through RunHeadless, which
// strips the display variables; the last one keeps the test's own environment, because unknown
// options are reported only once Qt has started. An exit code of -1 stands for a run that crashed
// or did not finish.
struct ProgramRun {
    int exitCode;
    QString out;
    QString err;
};

ProgramRun RunProgram(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TACTILO_PROGRAM), args);
    // After 60 seconds the child is killed and then waited for, so that no QProcess is destroyed
    // with its child still running. A program that could not be started ends up here too, since
    // waitForFinished returns false for it.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("did not finish")};
    }
    // exitCode() means something only after a normal exit; a crash becomes -1, which matches
    // neither of the expected codes 0 and 2.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Runs the program with no display of any kind.
ProgramRun RunHeadless(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: a value such as offscreen would let Qt start without a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    return RunProgram(args, env);
}

TEST(CommandLineProgram, HelpAndVersionAnswerWithoutADisplay) {
    const struct {
        QStringList args;
        const char* start;
    } cases[] = {
        {{"--help"}, "Usage: tactilo"},
        {{"-h"}, "Usage: tactilo"},
        {{"--version"}, "tactilo " TACTILO_VERSION "\n"},
        {{"-v"}, "tactilo " TACTILO_VERSION "\n"},
        {{"some.dat", "--help"}, "Usage: tactilo"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunHeadless(c.args);
        const std::string args = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 0) << args << ": " << run.err.toStdString();
        // The version rows end in a newline, so a longer version string with the same beginning
        // does not pass as a match.
        EXPECT_TRUE(run.out.startsWith(QString::fromUtf8(c.start)))
            << args << ": " << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << args << ": " << run.err.toStdString();
    }
}

TEST(CommandLineProgram, WithoutADisplayTheViewerSaysWhatIsMissing) {
    const ProgramRun run = RunHeadless({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("needs an X display")) << run.err.toStdString();
}
TEST(CommandLineProgram, MistakesAreToldOnceQtHasTakenItsOwnOptions) {
    // Qt's options are only known to Qt, so this needs the display the tests run on.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ASSERT_TRUE(env.contains("DISPLAY"))
        << "run the tests with ctest: it gives this test a display";
    const struct {
        QStringList args;
        const char* told;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-platform", "xcb", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"a.dat", "b.dat"}, "only one file can be opened"},
        {{"--plot", "3,speed"}, "'speed' is neither"},
        {{"--plot", "21"}, "'21' is neither"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.args, env);
        // A missing display also ends with 2, so the code alone does not prove the right
        // complaint; the text checks below do.
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.told))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("tactilo --help")) << run.err.toStdString();
    }
}
}  // namespace
