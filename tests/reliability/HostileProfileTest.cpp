// A hostile profile never stops start-up: the settings file empty, unreadable as a file (a
// folder, a symbolic-link loop, inside a "folder" that is a file), full of invalid bytes or one
// huge line, or listing more files than the menu holds, or entries that name things that are
// not plain files. The File menu shows at most four existing files, the program plays on, and
// the list keeps working (and is written back sane where the profile can be written).
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/RecentFileList.h"
#include "res/CommandIds.h"
#include "support/AppChecks.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace app_test;

namespace {

// Each case has a profile folder of its own: the settings library keeps what it could not write
// in memory for the life of the process, and one case's must not show up in the next.
QString g_configHome;

QString ProfileFolder() {
    return g_configHome + QStringLiteral("/Local AppWizard-Generated Applications");
}
QString ProfilePath() {
    return ProfileFolder() + QStringLiteral("/Pinzet.conf");
}

QByteArray Section(const QStringList& entries) {
    QByteArray text = "[Recent%20File%20List]\n";
    for (int i = 0; i < entries.size(); ++i)
        text += "File" + QByteArray::number(i + 1) + "=" + entries[i].toUtf8() + "\n";
    return text;
}

enum class Shape { File, Folder, LinkLoop, FolderIsAFile };

// A file nine folders of 200 characters deep: an existing entry with a path of some 1,800.
QString DeepFile() {
    QString dir = QDir::currentPath();
    for (int i = 0; i < 9; ++i) dir += QLatin1Char('/') + QString(200, QLatin1Char('a' + i));
    QDir().mkpath(dir);
    return WriteFile(dir + QStringLiteral("/deep.dat"), "1 2 3\n");
}

}  // namespace

class HostileProfileTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        static int run = 0;
        g_configHome = QDir::current().absoluteFilePath(QStringLiteral("config-%1").arg(++run));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_configHome));
        for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat", "e.dat", "f.dat"})
            WriteFile(Here(name), "1 2 3\n");
        WriteSimFile(RecordLine({1, 2, 3}) + RecordLine({2, 4, 6}));
    }
    void cleanup() { CloseMainWindow(); }

    void startUpGoesOnWithAtMostFourEntries_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QStringList>("shown");
        const QStringList six = {Here("a.dat"), Here("b.dat"), Here("c.dat"),
                                 Here("d.dat"), Here("e.dat"), Here("f.dat")};
        const QStringList firstFour = {"&1 a.dat", "&2 b.dat", "&3 c.dat", "&4 d.dat"};
        const QByteArray invalid =
            "[Recent%20File%20List]\nFile1=\xff\xfe\x80/%zz\x01\nFile2=" + Here("a.dat").toUtf8() +
            "\n%%%=" + QByteArray(1, '\0') + "\n[%ff]\n\xc3(=\xe2\x82\n";
        const QByteArray hugeLine =
            "[Other]\nKey=" + QByteArray(4 * 1024 * 1024, 'x') + "\n" + Section({Here("b.dat")});

        QTest::newRow("empty file") << int(Shape::File) << QByteArray() << QStringList();
        QTest::newRow("six existing files") << int(Shape::File) << Section(six) << firstFour;
        QTest::newRow("invalid bytes and encodings")
            << int(Shape::File) << invalid << QStringList({"&1 a.dat"});
        QTest::newRow("a line of four megabytes")
            << int(Shape::File) << hugeLine << QStringList({"&1 b.dat"});
        // Listed as they are; opening one is what finds out it is no document.
        QTest::newRow("entries that are not plain files")
            << int(Shape::File)
            << Section({Here("fifo"), Here("loop"), Here("folder"), Here("c.dat")})
            << QStringList({"&1 fifo", "&2 loop", "&3 folder", "&4 c.dat"});
        QTest::newRow("an existing file deep down")
            << int(Shape::File) << Section({QStringLiteral("@deep")})
            << QStringList({"&1 /.../deep.dat"});
        QTest::newRow("the profile is a folder")
            << int(Shape::Folder) << QByteArray() << QStringList();
        QTest::newRow("the profile is a symbolic-link loop")
            << int(Shape::LinkLoop) << QByteArray() << QStringList();
        QTest::newRow("the profile's folder is a file")
            << int(Shape::FolderIsAFile) << QByteArray() << QStringList();
    }
    void startUpGoesOnWithAtMostFourEntries() {
        QFETCH(int, shape);
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, shown);
        QVERIFY(::mkfifo("fifo", 0600) == 0 || errno == EEXIST);
        QFile::link(Here("loop"), Here("loop"));
        QDir().mkpath(Here("folder"));
        profile.replace("@deep", DeepFile().toUtf8());

        switch (Shape(shape)) {
            case Shape::File:
                QVERIFY(QDir().mkpath(ProfileFolder()));
                WriteFile(ProfilePath(), profile);
                break;
            case Shape::Folder:
                QVERIFY(QDir().mkpath(ProfilePath()));
                break;
            case Shape::LinkLoop:
                QVERIFY(QDir().mkpath(ProfileFolder()));
                QVERIFY(QFile::link(ProfilePath(), ProfilePath()));
                break;
            case Shape::FolderIsAFile:
                QVERIFY(QDir().mkpath(QFileInfo(ProfileFolder()).absolutePath()));
                WriteFile(ProfileFolder(), "not a folder\n");
                break;
        }

        CMainFrame* frame = StartMainWindow();
        QVERIFY2(frame, "start-up goes on whatever the profile holds");
        QCOMPARE(RecentFileTexts(frame), shown);
        QVERIFY(CPinzetApp::Instance()->RecentFileList()->Count() <= 4);

        // The program plays on.
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(5));
        frame->RouteCommand(cmd::kStop);
        const QString problem = reliability::ConsistencyProblem(View());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The list goes on working: a new entry comes first, and where the profile can be
        // written it holds at most four of the entries shown.
        CPinzetApp::Instance()->AddToRecentFileList(Here("e.dat"));
        QCOMPARE(RecentFileTexts(frame).value(0), QStringLiteral("&1 e.dat"));
        QVERIFY(RecentFileTexts(frame).size() <= 4);
        if (Shape(shape) == Shape::File) {
            QSettings written(ProfilePath(), QSettings::IniFormat);
            QCOMPARE(written.value("Recent File List/File1").toString(), Here("e.dat"));
            written.beginGroup("Recent File List");
            const QStringList keys = written.childKeys();
            QVERIFY2(keys.size() <= 4, qPrintable(keys.join(',')));
            const QStringList listed = CPinzetApp::Instance()->RecentFileList()->Entries();
            for (const QString& key : keys) QVERIFY(listed.contains(written.value(key).toString()));
        }
    }
};

TACTILO_GUI_TEST_MAIN(HostileProfileTest)
#include "HostileProfileTest.moc"
