// File > Print to a PDF file where the disk is full: the failure is told in a message box naming
// the file and the reason, no partial file is left, and a page printed there before stays as
// it was. A full disk is a small tmpfs mounted in a mount namespace of the test's own where the
// test may (as root), and always a file-size limit (writes fail with EFBIG).
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <optional>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "res/CommandIds.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/WatchdogAndStderr.h"

using namespace testing_support;
using namespace app_test;

namespace {
// Whether this process has a mount namespace of its own, where mounting changes nothing else.
bool g_ownMounts = false;

enum class Full { Tmpfs, FileSizeLimit };

// A file-size limit for as long as it lives, with the signal that would end the process
// ignored, so that writes past it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old = {};
    sighandler_t m_oldHandler = nullptr;
};

// Fills the file system that holds path until a write fails for want of space.
bool FillUp(const QString& path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return filler.error() != QFileDevice::NoError;
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}
}  // namespace

class PrintFullDiskTest : public QObject {
    Q_OBJECT
    QString m_dir;
    bool m_mounted = false;

private slots:
    void init() {
        reliability::StartWatchdog();
        GuardModals();
        WriteSimFile(RecordLine({0.0f, 0.05f, 0.02f, 10,   20,   30,   40,   50,   60,   70,  80,
                                 0.3f, 0.3f,  0.3f,  0.3f, 0.3f, 0.3f, 0.3f, 1.5f, 1.5f, 0.2f}));
        m_dir = QDir::current().absoluteFilePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_dir));
    }
    void cleanup() {
        const QStringList stray = TakeUnexpectedModals();
        ClearModalHandlers();
        CloseMainWindow();
        if (m_mounted) ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
        m_mounted = false;
        QDir(m_dir).removeRecursively();
        reliability::StopWatchdog();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void fullDiskIsToldAndLeavesNoPartialFile_data() {
        QTest::addColumn<int>("full");
        QTest::addColumn<bool>("earlierPage");
        QTest::addColumn<QString>("reason");
        // As the file reports them, in whatever language the user's locale gives.
        const QString noSpace = SystemReason(ENOSPC);
        const QString tooLarge = SystemReason(EFBIG);
        QTest::newRow("tmpfs full") << int(Full::Tmpfs) << false << noSpace;
        QTest::newRow("tmpfs full, a page there before") << int(Full::Tmpfs) << true << noSpace;
        QTest::newRow("file-size limit") << int(Full::FileSizeLimit) << false << tooLarge;
        QTest::newRow("file-size limit, a page there before")
            << int(Full::FileSizeLimit) << true << tooLarge;
    }
    void fullDiskIsToldAndLeavesNoPartialFile() {
        QFETCH(int, full);
        QFETCH(bool, earlierPage);
        QFETCH(QString, reason);
        if (Full(full) == Full::Tmpfs) {
            if (!g_ownMounts) QSKIP("no mount namespace of the test's own (needs root)");
            QVERIFY2(::mount("tactilo-full", QFile::encodeName(m_dir).constData(), "tmpfs", 0,
                             "size=256k,mode=0700") == 0,
                     std::strerror(errno));
            m_mounted = true;
        }
        const QString pdf = m_dir + QStringLiteral("/page.pdf");
        const QByteArray earlier = "%PDF-1.4 an earlier page\n";
        if (earlierPage) WriteFile(pdf, earlier);
        if (Full(full) == Full::Tmpfs) QVERIFY(FillUp(m_dir + QStringLiteral("/filler")));
        const QStringList before = Entries(m_dir);

        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        QPrinter* printer = CPinzetApp::Instance()->Printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        QString told;
        OnNextModal([&](QWidget* w) {
            told = w->objectName() + QLatin1Char(' ') + qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        {
            // Anything past 4 KiB fails to write: far less than any page.
            std::optional<FileSizeLimit> limit;
            if (Full(full) == Full::FileSizeLimit) limit.emplace(4096);
            frame->RouteCommand(cmd::kFilePrintDirect);
        }
        QVERIFY2(ModalHandlersDone(), "the failure is told");
        QVERIFY2(told.startsWith(QLatin1String("printFailure")), qPrintable(told));
        QVERIFY2(told.contains(pdf) && told.contains(reason), qPrintable(told));

        // Nothing partial is left: the folder holds what it held, and an earlier page is whole.
        QCOMPARE(Entries(m_dir), before);
        if (earlierPage) QCOMPARE(ReadFile(pdf), earlier);

        // With room again the same print gives the whole page.
        QFile::remove(m_dir + QStringLiteral("/filler"));
        frame->RouteCommand(cmd::kFilePrintDirect);
        const QByteArray page = ReadFile(pdf);
        QVERIFY(page.startsWith("%PDF-"));
        QVERIFY(page.trimmed().endsWith("%%EOF"));
        printer->setOutputFileName(QString());
    }
};

int main(int argc, char** argv) {
    // Before any thread exists: a mount namespace of the process's own, whose mounts nothing
    // outside it sees.
    g_ownMounts = ::unshare(CLONE_NEWNS) == 0 &&
                  ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    PrintFullDiskTest suite;
    return RunGuiTestSuite(argc, argv, &suite);
}
#include "PrintFullDiskTest.moc"
