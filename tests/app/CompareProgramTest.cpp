// The built program comparing recordings in its window, started as a user would: --sync and
// --name, which Qt's application object would take for its own X11 options, stay ours, so a
// document named after them is still one file and the run plays to its end.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/RunFixtures.h"

using testing_support::MakeRecording;
using testing_support::WriteFile;

#include "support/ProgramRun.h"

namespace {

using testing_support::ProgramRun;

ProgramRun RunInWindow(const QStringList& args, const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/.config");
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TACTILO_PROGRAM), args);
    return testing_support::FinishProgram(p, 120000);
}

TEST(CompareProgram, SyncAndNameStayOursBesideADocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("fine.dat").toStdString(), MakeRecording(20, 0.01));
    WriteFile(dir.filePath("coarse.dat").toStdString(), MakeRecording(8, 0.025));
    WriteFile(dir.filePath("doc.txt").toStdString(), "");  // the document File > Open takes
    const QList<QStringList> cases = {
        {"--sync", "record", "--name", "before"},
        {"--sync=record", "--name=before"},
        {"--name", "before", "--sync", "time"},
    };
    for (const QStringList& extra : cases) {
        const ProgramRun run = RunInWindow(
            QStringList{"--data", dir.filePath("fine.dat"), "--compare", dir.filePath("coarse.dat")}
                << extra << QStringList{"--autoplay", "--quit-at-end", dir.filePath("doc.txt")},
            dir.path());
        EXPECT_EQ(run.exitCode, 0)
            << extra.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("only one file")) << run.err.toStdString();
    }
}

}  // namespace
