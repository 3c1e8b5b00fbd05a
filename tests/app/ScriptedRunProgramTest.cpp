// Scripted runs of the built program on a display of its own: what cannot be played ends the run
// at once with a status and one line saying why, and a run that can be played still plays.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "support/ProgramRun.h"

namespace {

using testing_support::ProgramRun;

ProgramRun RunIn(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir);  // no real profile is touched
    // Qt says so on stderr when there is none.
    const QString runtime = dir + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TACTILO_PROGRAM), args);
    return testing_support::FinishProgram(p, 120000);
}

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ScriptedRunProgram, WhatCannotBePlayedEndsTheRunWithAStatusAndOneLine) {
    ASSERT_TRUE(QProcessEnvironment::systemEnvironment().contains("DISPLAY"))
        << "run the tests with ctest: it gives this test a display";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The sample: 3000 records, 0 s to 29.99 s, record k at (k - 1) / 100 s.
    const QString data = QStringLiteral(TACTILO_SAMPLE_DATA);
    const QString missing = dir.filePath(QStringLiteral("nothere.dat"));
    // The system's reason, in the language the program speaks too.
    std::setlocale(LC_MESSAGES, "");
    const QString noSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));
    const struct {
        const char* what;
        QStringList args;
        int status;
        QStringList told;  // what the one line says; none: nothing on stderr
    } cases[] = {
        {"unopenable, autoplay and quit",
         {"--data", missing, "--autoplay", "--quit-at-end"},
         1,
         {missing, noSuchFile}},
        {"unopenable, quit", {"--data", missing, "--quit-at-end"}, 1, {missing}},
        {"unopenable, autoplay", {"--data", missing, "--autoplay"}, 1, {missing}},
        {"until before the start time",
         {"--data", data, "--start-time", "10", "--until", "5", "--autoplay", "--quit-at-end"},
         2,
         {"--until", "--start-time"}},
        {"until at the start record's time",
         {"--data", data, "--start-record", "3", "--until", "0.02", "--autoplay", "--quit-at-end"},
         2,
         {"--until 0.02", "record 3 at 0.02 s"}},
        {"until at the first record",
         {"--data", data, "--until", "0", "--autoplay", "--quit-at-end"},
         2,
         {"record 1 at 0 s"}},
        {"start time past the end",
         {"--data", data, "--start-time", "100", "--autoplay", "--quit-at-end"},
         2,
         {"100 s", "the last record, 3000, is at 29.99 s"}},
        {"start record past the end",
         {"--data", data, "--start-record", "5000", "--quit-at-end"},
         2,
         {"record 5000", "the last record, 3000, is at 29.99 s"}},
        // What can be played still plays, to its end or to the stop time, and ends with 0.
        {"plays to the end",
         {"--data", data, "--start-record", "2990", "--autoplay", "--quit-at-end"},
         0,
         {}},
        {"plays to the stop time",
         {"--data", data, "--start-time", "29.9", "--until", "29.95", "--autoplay",
          "--quit-at-end"},
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunIn(dir.path(), c.args);
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        const QStringList lines = Lines(run.err);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << run.err.toStdString();
            continue;
        }
        ASSERT_FALSE(lines.isEmpty());
        const QString& line = lines.front();
        EXPECT_TRUE(line.startsWith(QStringLiteral("tactilo: "))) << line.toStdString();
        for (const QString& part : c.told)
            EXPECT_TRUE(line.contains(part))
                << line.toStdString() << " lacks " << part.toStdString();
        // Told once; a mistake in the options alone also says where help is.
        EXPECT_LE(lines.size(), 2) << run.err.toStdString();
        if (lines.size() == 2) {
            EXPECT_TRUE(lines[1].contains(QStringLiteral("tactilo --help")));
        }
    }
}

}  // namespace
