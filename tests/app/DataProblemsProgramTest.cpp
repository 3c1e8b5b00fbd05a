// The built program on the sample with a malformed line 1500 ("1.0 2.0 garbage"), with no
// display: an export tells the line on stderr in one line and goes on; --strict ends the
// export, or the window run, with status 1 before any frame; a file without problems passes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {
const QString kProgram = QStringLiteral(TACTILO_PROGRAM);
const QString kSample = QStringLiteral(TACTILO_SAMPLE_DATA);
// Column 9 counts from 1: "1.0 " and "2.0 " fill columns 1 to 8. The 2 values read and the 19
// carried over make up a record of 21.
const QString kTold = QStringLiteral(
    ", line 1500, column 9 (\"garbage\"): record 1500 takes 2 values and carries 19 over; "
    "reading ends here");

// exitCode stays -1 unless the program ended by itself, so a crash or timeout matches neither 0
// nor 1.
struct ProgramRun {
    int exitCode = -1;
    QStringList errLines;
};

ProgramRun Program(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these gone and the xcb platform forced, a run that needs a window cannot find a
    // display, even on a desktop machine.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(kProgram, args);
    // False on a timeout (120 s) and also when the program could not be started. The second wait
    // lets the killed process end before p is destroyed.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    ProgramRun run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.errLines = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

QStringList Containing(const QStringList& lines, const QString& part) {
    QStringList found;
    for (const QString& l : lines)
        if (l.contains(part)) found.append(l);
    return found;
}

class DataProblemsProgram : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile in(kSample);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = in.readAll().split('\n');
        lines.insert(1499, QByteArrayLiteral("1.0 2.0 garbage"));
        bad_ = dir_.filePath(QStringLiteral("bad.dat"));
        // Closed, and so flushed, when SetUp returns, before a test starts the program on it.
        QFile out(bad_);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(lines.join('\n'));
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // A folder that was never created gives an empty list too, so "no frames" holds either way.
    QStringList Frames(const char* folder) const {
        return QDir(Path(folder)).entryList(QDir::Files);
    }

    // Each test has its own fixture object and so its own directory, removed with it.
    QTemporaryDir dir_;
    QString bad_;
};

TEST_F(DataProblemsProgram, AnExportTellsTheLineOnceAndGoesOn) {
    const ProgramRun run =
        Program({"--data", bad_, "--export-png", Path("frames"), "--range", "1499:1500"});
    EXPECT_EQ(run.exitCode, 0) << run.errLines.join('\n').toStdString();
    const QStringList told = Containing(run.errLines, QStringLiteral("data problem"));
    // ASSERT, since told[0] below needs an entry.
    ASSERT_EQ(told.size(), 1) << run.errLines.join('\n').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("tactilo: data problem: ") + bad_ + kTold);
    // The range includes both ends: record 1499 and the made-up 1500.
    EXPECT_EQ(Frames("frames").size(), 2);
}

TEST_F(DataProblemsProgram, StrictEndsWithStatusOneBeforeAnyFrame) {
    struct Case {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"PNG frames", {"--export-png", Path("frames")}},
        {"a screenshot", {"--screenshot-to", Path("shot.png")}},
        // A window run: told before any window (there is no display to open one here).
        {"the window", {"--replay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Program(QStringList{"--data", bad_, "--strict"} << c.args);
        EXPECT_EQ(run.exitCode, 1);
        // Only the end of the line is compared below, so the wording before the path is left open.
        const QStringList told = Containing(run.errLines, QStringLiteral("line 1500"));
        ASSERT_EQ(told.size(), 1) << run.errLines.join('\n').toStdString();
        EXPECT_TRUE(told[0].endsWith(bad_ + kTold)) << told[0].toStdString();
        // The cases share one directory, so output left by an earlier case would show here as
        // well.
        EXPECT_TRUE(Frames("frames").isEmpty());
        EXPECT_FALSE(QFile::exists(Path("shot.png")));
    }
}

TEST_F(DataProblemsProgram, StrictPassesAFileWithoutProblems) {
    const ProgramRun run =
        Program({"--data", kSample, "--strict", "--screenshot-to", Path("shot.png")});
    EXPECT_EQ(run.exitCode, 0) << run.errLines.join('\n').toStdString();
    EXPECT_TRUE(Containing(run.errLines, QStringLiteral("data problem")).isEmpty());
    EXPECT_TRUE(QFile::exists(Path("shot.png")));
    // A window run gets past the data to the display, which is not there.
    const ProgramRun window = Program({"--data", kSample, "--strict"});
    // Any failure status will do; the display message below shows that the run got that far.
    EXPECT_NE(window.exitCode, 0);
    EXPECT_TRUE(Containing(window.errLines, QStringLiteral("data problem")).isEmpty());
    EXPECT_FALSE(Containing(window.errLines, QStringLiteral("display")).isEmpty());
}

}  // namespace
