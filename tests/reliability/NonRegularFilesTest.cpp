// gl.dat, the profile and a print target that are not regular files (a named pipe, with or
// without a writer, a socket, a device) are refused without blocking, with a message naming the
// path and what it is; the program plays on. A watchdog ends the test with a failure if the
// program blocks.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/AppChecks.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/WatchdogAndStderr.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace app_test;

namespace {

// Puts pipes, sockets and devices where gl.dat, the profile, its lock file or a print target
// belong, then drives the main window and checks that each is refused with a message. MakeShape
// creates the object, and PendingInPipe and IsPipe show afterwards whether a pipe was read,
// written or replaced. The start-up tests create it before StartMainWindow, since the files are
// looked at during start-up. The working directory, the environment and one kept descriptor are
// shared state, which cleanup puts back after each row.
enum class Shape { PipeWithoutWriter, PipeWithPausedWriter, Socket, CharDevice };

// Makes path that shape; the descriptor the test keeps open (a writer, a bound socket), or -1.
int MakeShape(const QString& path, Shape shape) {
    // A result of -2 means the shape could not be made. -1 is a success with nothing to close, so
    // a caller that took every negative value as failure would reject the pipe without a writer.
    const QByteArray name = QFile::encodeName(path);
    switch (shape) {
        case Shape::PipeWithoutWriter:
            // mkfifo only creates the name. With no end open, a plain blocking open for reading
            // would wait for a writer.
            return ::mkfifo(name, 0600) == 0 ? -1 : -2;
        case Shape::PipeWithPausedWriter: {
            if (::mkfifo(name, 0600) != 0) return -2;
            // Read and write ends in one: a writer that has sent half a record and pauses.
            const int fd = ::open(name, O_RDWR | O_NONBLOCK);
            // The descriptor is also the pipe's reader, so the write succeeds with nobody else
            // attached, and the six bytes stay in the pipe while it is open.
            if (fd >= 0 && ::write(fd, "1 2 3 ", 6) != 6) return -2;
            return fd;
        }
        case Shape::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
            // bind is what creates the socket file at the path.
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -2;
            ::listen(fd, 1);
            return fd;
        }
        case Shape::CharDevice:
            // Making a device node needs privileges, so a symbolic link to an existing device is
            // used, and the program has to judge what the link leads to.
            return QFile::link(QStringLiteral("/dev/zero"), path) ? -1 : -2;
    }
    return -2;
}

// These words are searched for in the program's messages, so they must match its wording exactly.
const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::PipeWithoutWriter:
        case Shape::PipeWithPausedWriter:
            return "a named pipe";
        case Shape::Socket:
            return "a socket";
        case Shape::CharDevice:
            return "a character device";
    }
    return "";
}

// What a reader of the pipe gets now, without waiting.
QByteArray PendingInPipe(const QString& path) {
    // Without O_NONBLOCK this open would itself wait when the pipe has no writer.
    const int fd = ::open(QFile::encodeName(path), O_RDONLY | O_NONBLOCK);
    // The error comes back as text, so a comparison with the expected bytes fails and shows the
    // reason.
    if (fd < 0) return "(cannot open: " + QByteArray(std::strerror(errno)) + ")";
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    // With no writer read gives 0, and with a silent writer it gives -1; both count as empty.
    // Bytes that are returned have been taken out of the pipe, so a second call does not see them.
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

bool IsPipe(const QString& path) {
    struct stat info;
    // lstat looks at the name itself, so a pipe swapped for a regular file or a link is noticed.
    return ::lstat(QFile::encodeName(path), &info) == 0 && S_ISFIFO(info.st_mode);
}

QString DataPath() {
    return QDir::current().absoluteFilePath(QString::fromLatin1(kSimFileName));
}

}  // namespace

class NonRegularFilesTest : public QObject {
    Q_OBJECT
    int m_keptOpen = -1;
    // The value before the test, since the profile test points the variable at its own folder.
    QByteArray m_configHome;

private slots:
    void init() {
        // Started first, so that a block anywhere later in the row is caught.
        reliability::StartWatchdog();
        GuardModals();
        m_configHome = qgetenv("XDG_CONFIG_HOME");
    }
    void cleanup() {
        // Collected now but checked on the last line: a failing QVERIFY returns at once and would
        // skip the rest of the clean-up.
        const QStringList stray = TakeUnexpectedModals();
        ClearModalHandlers();
        CloseMainWindow();
        if (m_keptOpen >= 0) ::close(m_keptOpen);
        m_keptOpen = -1;
        // QDir::System is needed for pipes and sockets to be listed at all; without it they would
        // remain for the next row.
        const auto all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
        for (const QFileInfo& entry : QDir::current().entryInfoList(all)) {
            // A link to a directory is removed as a link, so that the contents of its target are
            // left alone.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        qputenv("XDG_CONFIG_HOME", m_configHome);
        reliability::StopWatchdog();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void dataFileIsRefusedAtStartUp_data() {
        // The enum travels as an int, which QtTest can store without a metatype declaration, and
        // is cast back in the test.
        QTest::addColumn<int>("shape");
        QTest::newRow("a named pipe with no writer") << int(Shape::PipeWithoutWriter);
        QTest::newRow("a named pipe whose writer pauses") << int(Shape::PipeWithPausedWriter);
        QTest::newRow("a socket") << int(Shape::Socket);
        QTest::newRow("a link to a character device") << int(Shape::CharDevice);
    }
    void dataFileIsRefusedAtStartUp() {
        QFETCH(int, shape);
        m_keptOpen = MakeShape(DataPath(), Shape(shape));
        QVERIFY(m_keptOpen != -2);

        CMainFrame* frame = StartMainWindow();
        QVERIFY2(frame, "start-up goes on");
        // Two separate facts: the reason is recorded, and no stream is left open for playback to
        // read from.
        QCOMPARE(SimFileOpenError(), kSimFileNotRegular);
        QCOMPARE(g_pSimFile, nullptr);
        auto* box = frame->findChild<QMessageBox*>(QStringLiteral("simFileOpenError"));
        QVERIFY(box);
        const QString told = box->text();
        QVERIFY2(told.contains(QStringLiteral("\"%1\"").arg(DataPath())), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Not a regular file (%1)")
                                   .arg(QLatin1String(ShapeName(Shape(shape))))),
                 qPrintable(told));
        box->close();

        // It plays on with the all-zero record, and Restart refuses it the same way.
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(10));
        frame->RouteCommand(cmd::kRestart);
        QVERIFY(RunFrames(10));
        frame->RouteCommand(cmd::kStop);
        for (float v : g_simFrame.value) QCOMPARE(v, 0.0f);
        QCOMPARE(SimFileOpenError(), kSimFileNotRegular);
        const QString problem = reliability::ConsistencyProblem(View());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Only this row has bytes waiting. Finding all six untouched proves that neither start-up
        // nor Restart read from the pipe.
        if (Shape(shape) == Shape::PipeWithPausedWriter)
            QCOMPARE(PendingInPipe(DataPath()), QByteArray("1 2 3 "));
    }

    void restartWithTheDataFileReplacedByAPipe() {
        WriteSimFile(RecordLine({1, 2, 3}) + RecordLine({2, 4, 6}));
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        QCOMPARE(g_simFrame.value[0], 1.0f);
        // The name has to be free first, since mkfifo fails on an existing path. The old file is
        // moved, not emptied.
        QVERIFY(QFile::rename(DataPath(), QStringLiteral("old.dat")));
        QCOMPARE(MakeShape(DataPath(), Shape::PipeWithoutWriter), -1);

        frame->RouteCommand(cmd::kRestart);
        QVERIFY(RunFrames(5));
        frame->RouteCommand(cmd::kStop);
        QCOMPARE(SimFileOpenError(), kSimFileNotRegular);
        const QString shown = frame->statusBar()->currentMessage();
        QVERIFY2(shown.contains(DataPath()) && shown.contains(QLatin1String("a named pipe")),
                 qPrintable(shown));
        QCOMPARE(g_simFrame.value[0], 1.0f);  // the record is kept, as with a missing file

        // Once it is a file again, Restart reads it from the start.
        QVERIFY(QFile::remove(DataPath()));
        // The pipe had to be removed before this, because opening it for writing would wait for a
        // reader.
        WriteSimFile(RecordLine({7, 8, 9}));
        frame->RouteCommand(cmd::kRestart);
        QVERIFY(RunFrames(2));
        frame->RouteCommand(cmd::kStop);
        QCOMPARE(SimFileOpenError(), 0);
        QCOMPARE(g_simFrame.value[0], 7.0f);
    }

    void profileThatIsAPipeIsNeverOpened_data() {
        QTest::addColumn<bool>("lockFile");
        QTest::newRow("the profile is a named pipe") << false;
        QTest::newRow("its lock file is a named pipe") << true;
    }
    void profileThatIsAPipeIsNeverOpened() {
        QFETCH(bool, lockFile);
        const QString configHome = QDir::current().absoluteFilePath(QStringLiteral("config"));
        // Set before StartMainWindow so that start-up finds the profile prepared here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
        const QString folder =
            configHome + QStringLiteral("/Local AppWizard-Generated Applications");
        const QString profile = folder + QStringLiteral("/Pinzet.conf");
        const QString pipe = lockFile ? profile + QStringLiteral(".lock") : profile;
        QVERIFY(QDir().mkpath(folder));
        WriteFile(Here("a.dat"), "1 2 3\n");
        // In the lock row the profile itself is readable and lists an existing file, so an empty
        // list below comes from the refused lock and not from a missing entry.
        if (lockFile)
            WriteFile(profile, "[Recent%20File%20List]\nFile1=" + Here("a.dat").toUtf8() + "\n");
        QCOMPARE(MakeShape(pipe, Shape::PipeWithoutWriter), -1);
        WriteSimFile(RecordLine({1, 2, 3}));

        // Capturing begins before start-up, where the message is expected.
        reliability::StderrCapture err;
        CMainFrame* frame = StartMainWindow();
        QVERIFY2(frame, "start-up goes on");
        QCOMPARE(RecentFileTexts(frame), QStringList());

        // The list works for this run, and nothing is written through the pipe.
        CPinzetApp::Instance()->AddToRecentFileList(Here("a.dat"));
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 a.dat"}));
        // Taken after the list was changed as well, so a second message from that step would raise
        // the count above one.
        const QStringList lines = err.Lines();
        QVERIFY(IsPipe(pipe));
        QCOMPARE(PendingInPipe(pipe), QByteArray());
        if (lockFile) QVERIFY(ReadFile(profile).contains("File1="));

        // Told once, on stderr, naming the file and what it is.
        const QStringList told = lines.filter(QStringLiteral("tactilo:"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(pipe) && told[0].contains(QLatin1String("a named pipe")) &&
                     told[0].contains(QLatin1String("recent-file list starts empty")),
                 qPrintable(told[0]));
    }

    void printToATargetThatIsNotAFileIsRefused_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("target");
        QTest::newRow("a named pipe with no reader")
            << int(Shape::PipeWithoutWriter) << QStringLiteral("pipe.pdf");
        QTest::newRow("a named pipe with a reader")
            << int(Shape::PipeWithPausedWriter) << QStringLiteral("pipe.pdf");
        QTest::newRow("/dev/full") << int(Shape::CharDevice) << QStringLiteral("/dev/full");
    }
    // The two pipe rows differ in how an open for writing behaves: without a reader it would
    // block, while the descriptor kept by the paused-writer shape also reads, so it would succeed
    // and data could flow in.
    void printToATargetThatIsNotAFileIsRefused() {
        QFETCH(int, shape);
        QFETCH(QString, target);
        WriteSimFile(RecordLine({1, 2, 3}));
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        const QString path = QDir::current().absoluteFilePath(target);
        // The device row names an existing device directly, so there is nothing to create and
        // nothing for cleanup to remove.
        if (Shape(shape) != Shape::CharDevice) {
            m_keptOpen = MakeShape(path, Shape(shape));
            QVERIFY(m_keptOpen != -2);
            // Otherwise the six bytes from MakeShape would be mistaken below for printed output.
            if (m_keptOpen >= 0) PendingInPipe(path);  // empties what MakeShape wrote
        }
        QPrinter* printer = CPinzetApp::Instance()->Printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);

        QString told;
        // Registered before the command, because the message box is modal and has to be answered
        // while the command is still running.
        OnNextModal([&](QWidget* w) {
            // Object name and text are joined so that one string shows both which box came up and
            // what it said.
            told = w->objectName() + QLatin1Char(' ') + qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        frame->RouteCommand(cmd::kFilePrintDirect);
        QVERIFY2(ModalHandlersDone(), "the refusal is told");
        QVERIFY2(told.startsWith(QLatin1String("printFailure")), qPrintable(told));
        QVERIFY2(told.contains(path), qPrintable(told));
        QVERIFY2(told.contains(QLatin1String(ShapeName(Shape(shape)))), qPrintable(told));
        if (Shape(shape) != Shape::CharDevice) {
            // Still a pipe and still empty: the print neither replaced the target with a file nor
            // wrote to it.
            QVERIFY(IsPipe(path));
            QCOMPARE(PendingInPipe(path), QByteArray());
        }
        // The printer belongs to the application object, so the path is cleared to keep it from
        // reaching later prints.
        printer->setOutputFileName(QString());
    }
};

int main(int argc, char** argv) {
    NonRegularFilesTest suite;
    return RunGuiTestSuite(argc, argv, &suite);
}
#include "NonRegularFilesTest.moc"
