// The Plot dock's picture and CSV exports against what is in their way: another user's links in
// a sticky folder (the program runs as root), device nodes and named pipes at the name or at
// the name the CSV used to be written under, a full disk and a read-only one. Every failure is
// a message box with the path and the reason; nothing is replaced; Cancel and closing the
// window end the worker.
#include <fcntl.h>
#include <grp.h>
#include <qcustomplot.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "docks/PlotDock.h"
#include "support/FolderState.h"
#include "support/GuiTestSupport.h"
#include "support/ModalGuard.h"

using testing_support::ModalHandlersDone;
using testing_support::OnNextModalOf;
using testing_support::SystemReason;

using testing_support::AsOtherUser;
using testing_support::FolderSnapshot;
using testing_support::kOtherUser;

namespace {

std::string Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
}

bool Put(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

struct DockHost {
    QMainWindow window;
    CPlotDock* dock;
    DockHost() : dock(new CPlotDock({3, 8})) {
        window.resize(900, 600);
        window.setCentralWidget(new QWidget);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.show();
        dock->Load(TACTILO_SAMPLE_DATA);
    }
};

enum class Fault {
    kPipe,
    kDevice,
    kForeignLink,
    kPipeAtPart,
    kForeignLinkAtPart,
    kFull,
    kReadOnly
};
}  // namespace

class PlotExportSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (geteuid() != 0) QSKIP("these cases run as root, as CI does");
        char name[] = "/tmp/plot-export-safety-XXXXXX";
        QVERIFY(mkdtemp(name) != nullptr);
        m_dir = name;
        chmod(m_dir.c_str(), 01777);  // a sticky folder anyone may write to
        const std::string secret = m_dir + "/root-only";
        QVERIFY(mkdir(secret.c_str(), 0700) == 0);
        m_victim = secret + "/victim";
        QVERIFY(Put(m_victim, "root's own data"));
    }
    void cleanup() {
        for (const std::string& m : m_mounts) umount2(m.c_str(), MNT_DETACH);
        m_mounts.clear();
        testing_support::ClearModalHandlers();
        if (!m_dir.empty()) QDir(QString::fromStdString(m_dir)).removeRecursively();
    }

    void failuresAreToldAndNothingIsReplaced_data() {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");  // empty: the export succeeds
        // As the system says them, in whatever language the user's locale gives.
        const struct {
            const char* name;
            Fault fault;
            QString reason;
        } faults[] = {
            {"named pipe at the name", Fault::kPipe, QStringLiteral("named pipe")},
            {"device at the name", Fault::kDevice, QStringLiteral("device")},
            {"another user's link at the name", Fault::kForeignLink,
             QStringLiteral("symbolic link")},
            {"full disk", Fault::kFull, SystemReason(ENOSPC)},
            {"read-only disk", Fault::kReadOnly, SystemReason(EROFS)},
        };
        for (const bool csv : {true, false})
            for (const auto& f : faults)
                QTest::newRow(qPrintable(QString::fromLatin1(csv ? "CSV, " : "picture, ") +
                                         QString::fromLatin1(f.name)))
                    << csv << int(f.fault) << f.reason;
        // Where the CSV used to be written first, under a name anyone could tell in advance.
        QTest::newRow("CSV, named pipe at NAME.part") << true << int(Fault::kPipeAtPart) << "";
        QTest::newRow("CSV, another user's link at NAME.part")
            << true << int(Fault::kForeignLinkAtPart) << "";
    }
    void failuresAreToldAndNothingIsReplaced() {
        QFETCH(bool, csv);
        QFETCH(int, fault);
        QFETCH(QString, reason);
        std::string dir = m_dir;
        if (Fault(fault) == Fault::kFull || Fault(fault) == Fault::kReadOnly) {
            dir = m_dir + "/disk";
            QVERIFY(mkdir(dir.c_str(), 0755) == 0);
            const bool readOnly = Fault(fault) == Fault::kReadOnly;
            if (mount("tactilo-small", dir.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                      "size=16k") != 0)
                QSKIP("this machine mounts no tmpfs here");
            m_mounts.push_back(dir);
            if (!readOnly) {
                // Fill it up.
                const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
                const std::string block(4096, 'f');
                while (write(fd, block.data(), block.size()) > 0) {
                }
                close(fd);
            }
        }
        const std::string target = dir + (csv ? "/values.csv" : "/plot.png");
        switch (Fault(fault)) {
            case Fault::kPipe:
                QVERIFY(mkfifo(target.c_str(), 0666) == 0);
                break;
            case Fault::kDevice:
                QVERIFY(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
                break;
            case Fault::kForeignLink:
                QVERIFY(
                    AsOtherUser([&] { return symlink(m_victim.c_str(), target.c_str()) == 0; }));
                break;
            case Fault::kPipeAtPart:
                QVERIFY(mkfifo((target + ".part").c_str(), 0666) == 0);
                break;
            case Fault::kForeignLinkAtPart:
                QVERIFY(AsOtherUser(
                    [&] { return symlink(m_victim.c_str(), (target + ".part").c_str()) == 0; }));
                break;
            case Fault::kFull:
            case Fault::kReadOnly:
                break;
        }
        const auto before = FolderSnapshot(dir);

        auto host = std::make_unique<DockHost>();
        QTRY_VERIFY(host->dock->Loaded());
        QTRY_COMPARE(host->dock->Graph(0)->data()->size(), 3000);
        QString told;
        if (!reason.isEmpty())
            OnNextModalOf<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                box->accept();
            });
        if (csv) {
            host->dock->StartCsvExport(QString::fromStdString(target));
            QTRY_VERIFY(!host->dock->CsvExportRunning());
        } else {
            host->dock->ExportPictureAndTell(QString::fromStdString(target));
        }
        if (!reason.isEmpty()) {
            QTRY_VERIFY2(ModalHandlersDone(), "the failure is told");
            QVERIFY2(told.contains(QString::fromStdString(target)), qPrintable(told));
            QVERIFY2(told.contains(reason), qPrintable(told));
            QCOMPARE(FolderSnapshot(dir), before);
        } else {
            // Written in full, beside what was planted, which stays as it was.
            const std::string written = Read(target);
            QVERIFY(written.starts_with("time,angle,f2j1\n"));
            QCOMPARE(std::count(written.begin(), written.end(), '\n'), 3001);
            auto after = FolderSnapshot(dir);
            QVERIFY(after.erase("values.csv") == 1);
            QCOMPARE(after, before);
        }
        QCOMPARE(Read(m_victim), std::string("root's own data"));
        host.reset();  // closing the window ends it
    }

    void cancelAndClosingEndTheWorker() {
        // A pipe at the old temporary name once held the worker in its open for good.
        const std::string target = m_dir + "/values.csv";
        QVERIFY(mkfifo((target + ".part").c_str(), 0666) == 0);
        for (const bool cancel : {true, false}) {
            auto host = std::make_unique<DockHost>();
            QTRY_VERIFY(host->dock->Loaded());
            host->dock->StartCsvExport(QString::fromStdString(target));
            if (cancel) {
                QVERIFY(host->dock->CsvProgress() != nullptr);
                host->dock->CsvProgress()->cancel();
                QTRY_VERIFY(!host->dock->CsvExportRunning());
            }
            host->window.close();
            host.reset();  // joins the worker: it must have ended or end now
            struct stat st;
            QVERIFY(lstat((target + ".part").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
    }

private:
    std::string m_dir;
    std::string m_victim;
    std::vector<std::string> m_mounts;
};

TACTILO_GUI_TEST_MAIN(PlotExportSafetyTest)
#include "PlotExportSafetyTest.moc"
