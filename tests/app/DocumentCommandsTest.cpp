// File > New, Open, Save, Save As and the recent-file list, through the real dialogs, the real
// profile and real files; saving never destroys a file's content.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "app/FilePrompts.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PinzetDoc.h"
#include "app/RecentFileList.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace app_test;

namespace {
// Sends the file commands to the main window and checks what they leave behind: the title, the
// recent-file menu, the profile and the bytes on disk. A test first queues handlers with
// OnNextModal, then routes the command whose dialogs they answer, then looks at the results. The
// profile is removed and the command line cleared before the window of a test starts, so entries
// do not carry over from one test to the next. Restart shows what survives in the profile.
CPinzetApp* App() {
    return CPinzetApp::Instance();
}

// A data file worth keeping: what Save must never wipe.
const QByteArray kPrecious = RecordLine({1, 2, 3}) + RecordLine({2, 4, 6});

// Has to name the very file the program keeps its settings in; otherwise the removals in init
// would miss it and the planted profiles further down would never be read.
QString ProfilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Local AppWizard-Generated Applications/Pinzet.conf");
}

// The handler is queued first because the command runs the dialog modally: by the time
// RouteCommand returns, the file has been chosen.
void OpenThroughDialog(CMainFrame* frame, const QString& path) {
    OnNextModal([path](QWidget* w) { ChooseFile(w, path); });
    frame->RouteCommand(cmd::kFileOpen);
}

// One source for the constructor, Start and Restart, so a restarted window works with the same
// records as the first.
SimRecordList Records() {
    return CountingRecords(30);
}
}  // namespace

class DocumentCommandsTest : public MainWindowFixture {
    Q_OBJECT
public:
    DocumentCommandsTest() : MainWindowFixture(Records(), Modals::Guarded) {}

private:
    // Start and Restart hide the fixture's versions, so that a test can call them without passing
    // the records again.
    void Start() { MainWindowFixture::Start(Records()); }
    void Restart() { MainWindowFixture::Restart(Records()); }

private slots:
    void initTestCase() {
        // The handlers cast the modal widget to QFileDialog and read its filters and selection; a
        // native dialog would give them no such widget.
        file_prompts::SetDialogOptions(QFileDialog::DontUseNativeDialog);
        QFile::remove(ProfilePath());
    }
    void init() {
        // Comes before the fixture's init, since the window takes its recent files from the
        // profile as it starts.
        QFile::remove(ProfilePath());
        App()->SetCommandLine({});
        MainWindowFixture::init();
    }
    // A failed check leaves a test function early, so the command line is cleared here too and not
    // only at the end of a test that set it.
    void cleanup() {
        MainWindowFixture::cleanup();
        App()->SetCommandLine({});
    }

    void newKeepsTheDocumentAndViewAndPlaybackGoesOn() {
        CPinzetDoc* doc = App()->Document();
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(3));
        const float record = g_simFrame.value[0];
        frame->RouteCommand(cmd::kFileNew);
        // Compared as pointers: New has to keep the same document and view objects, not put equal
        // ones in their place.
        QCOMPARE(App()->Document(), doc);
        QCOMPARE(View(), view);
        QCOMPARE(view->m_bFirstFrame, 0);
        QCOMPARE(view->m_bRunning, 1);
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Tactilo"));
        QVERIFY(RunFrames(2));
        QVERIFY2(g_simFrame.value[0] > record, "playback goes on, it does not start again");

        // New after an open drops the name again.
        frame->RouteCommand(cmd::kStop);
        OpenThroughDialog(frame, WriteFile(Here("run.dat"), kPrecious));
        QCOMPARE(frame->windowTitle(), QStringLiteral("run.dat - Tactilo"));
        frame->RouteCommand(cmd::kFileNew);
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Tactilo"));
        QCOMPARE(App()->Document()->GetPathName(), QString());
        // Playback was stopped part of the way through; neither the open nor the New may take it
        // back to the start.
        QVERIFY(g_simFrame.value[0] > 1.0f);
    }

    void openTakesAnyFileReadsNothingAndListsIt() {
        const QString path = WriteFile(Here("hand run.xyz"), kPrecious);
        const float record = g_simFrame.value[0];
        QStringList filters;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // A failing QVERIFY in a handler returns from the lambda only; the test function
            // itself goes on.
            QVERIFY(dialog);
            // Read while the dialog is still up. The locals are captured by reference and outlive
            // the handler, which runs inside RouteCommand.
            filters = dialog->nameFilters();
            mode = dialog->fileMode();
            ChooseFile(w, path);
        });
        frame->RouteCommand(cmd::kFileOpen);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(filters, QStringList({"すべてのﾌｧｲﾙ (*)"}));
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QCOMPARE(frame->windowTitle(), QStringLiteral("hand run.xyz - Tactilo"));
        QCOMPARE(App()->Document()->GetPathName(), path);
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 hand run.xyz"}));
        QCOMPARE(ReadFile(path), kPrecious);
        QCOMPARE(view->m_bFirstFrame, 0);
        // With >= the check holds whether or not frames went by while the dialog was open.
        QVERIFY2(g_simFrame.value[0] >= record, "playback is not started again");

        // Cancelling the dialog changes nothing.
        OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        frame->RouteCommand(cmd::kFileOpen);
        QCOMPARE(frame->windowTitle(), QStringLiteral("hand run.xyz - Tactilo"));
    }

    void recentFilesKeepTheFourLatestAcrossARestart() {
        QDir().mkpath("runs");
        QStringList paths;
        for (const char* name : {"a.dat", "b.dat", "c&d.dat", "e.dat", "f.dat"})
            paths << WriteFile(Here(QStringLiteral("runs/") + name), kPrecious);
        for (const QString& p : paths) OpenThroughDialog(frame, p);
        // Reopening an entry moves it up instead of listing it twice.
        OpenThroughDialog(frame, paths[2]);
        const QString dir = QDir::current().absoluteFilePath("runs");
        // Files outside the current folder are listed with a path, cut to 30 characters. The
        // ampersand is doubled after the cut, so the extra one does not use up room; a single one
        // would mark a mnemonic in the menu.
        auto shown = [&](const QString& name) {
            return AbbreviatePath(dir + "/" + name, 30).replace("&", "&&");
        };
        // The five opens leave f, e, c&d, b, with a.dat pushed out. Reopening c&d.dat then moves
        // it to the front and drops nothing: c&d, f, e, b.
        const QStringList expected = {"&1 " + shown("c&d.dat"), "&2 " + shown("f.dat"),
                                      "&3 " + shown("e.dat"), "&4 " + shown("b.dat")};
        QCOMPARE(RecentFileTexts(frame), expected);

        QSettings profile(ProfilePath(), QSettings::IniFormat);
        // The profile holds full paths, neither abbreviated nor with doubled ampersands, and File1
        // is the latest.
        QCOMPARE(profile.value("Recent File List/File1").toString(), paths[2]);
        QCOMPARE(profile.value("Recent File List/File4").toString(), paths[1]);
        QVERIFY(!profile.contains("Recent File List/File5"));

        Restart();
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), expected);
        // Picking an entry opens it, as File > Open does.
        frame->Action(cmd::kFileMruFile1 + 2)->trigger();
        QCOMPARE(frame->windowTitle(), QStringLiteral("e.dat - Tactilo"));
        QCOMPARE(RecentFileTexts(frame).first(), "&1 " + shown("e.dat"));
        QCOMPARE(ReadFile(paths[3]), kPrecious);
    }

    void anEntryGoesOnlyWhenOpeningItFails() {
        const QString a = WriteFile(Here("a.dat"), kPrecious);
        const QString b = WriteFile(Here("b.dat"), kPrecious);
        const QString c = WriteFile(Here("c.dat"), kPrecious);
        for (const QString& p : {a, b, c}) OpenThroughDialog(frame, p);
        // The last one opened stands first, so opening a, b, c lists them backwards.
        const QStringList all = {"&1 c.dat", "&2 b.dat", "&3 a.dat"};
        QCOMPARE(RecentFileTexts(frame), all);

        // Gone for now, as on a disk that is not mounted: the entry stays, at every menu
        // opening and across a start-up, and so does the profile.
        QVERIFY(QFile::rename(b, b + ".away"));
        QCOMPARE(RecentFileTexts(frame), all);
        Restart();
        QCOMPARE(RecentFileTexts(frame), all);
        QCOMPARE(QSettings(ProfilePath(), QSettings::IniFormat)
                     .value("Recent File List/File2")
                     .toString(),
                 b);

        // Back again: it opens as before.
        QVERIFY(QFile::rename(b + ".away", b));
        // Entry &2 is b.dat. Opening it moves it above c.dat and leaves a.dat third, which the + 2
        // further down relies on.
        frame->RouteCommand(cmd::kFileMruFile1 + 1);
        QCOMPARE(frame->windowTitle(), QStringLiteral("b.dat - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 b.dat", "&2 c.dat", "&3 a.dat"}));

        // Picking one that cannot be opened says so and drops it, for good.
        QVERIFY(QFile::remove(a));
        QString told;
        OnNextModal([&](QWidget* w) {
            told = qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        frame->RouteCommand(cmd::kFileMruFile1 + 2);
        QVERIFY(ModalHandlersDone());
        QVERIFY2(told.contains(a), qPrintable(told));
        QCOMPARE(frame->windowTitle(), QStringLiteral("b.dat - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 b.dat", "&2 c.dat"}));
        // The menu alone would not show whether the entry also left the profile; a new start does.
        Restart();
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 b.dat", "&2 c.dat"}));
    }

    void saveOfTheUntitledDocumentWritesAnEmptyFileUnderTheChosenName() {
        const QString path = Here("new run.pzt");
        QString suggested;
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            // Taken before ChooseFile puts another name in. value(0) gives an empty string when
            // nothing is selected, so the comparison fails instead of the access.
            suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            ChooseFile(w, path);
        });
        frame->RouteCommand(cmd::kFileSave);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(suggested, QStringLiteral("無題"));
        QVERIFY(QFileInfo(path).isFile());
        // The records being played are not part of what Save writes; the new file has no bytes at
        // all.
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(frame->windowTitle(), QStringLiteral("new run.pzt - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 new run.pzt"}));

        // Its file gone, Save puts the empty file back under the same name, asking nothing.
        QVERIFY(QFile::remove(path));
        frame->RouteCommand(cmd::kFileSave);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void saveLeavesTheFileADocumentWasOpenedFromIntact() {
        const QString path = WriteFile(Here("gl-copy.dat"), kPrecious);
        OpenThroughDialog(frame, path);
        // Catches a file rewritten with identical bytes, which the comparison of the content would
        // miss.
        const QDateTime modified = QFileInfo(path).lastModified();
        // Ctrl+S is sent as a key press below and needs an active window for its shortcut to fire.
        // Save is thus tried both as a routed command and from the keyboard.
        Activate(frame);
        frame->RouteCommand(cmd::kFileSave);
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        // No dialog asked for a name: there was nothing to ask.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(ReadFile(path), kPrecious);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(frame->windowTitle(), QStringLiteral("gl-copy.dat - Tactilo"));
    }

    void saveAsOntoAnExistingFileAsksBeforeReplacingIt_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No keeps the file") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void saveAsOntoAnExistingFileAsksBeforeReplacingIt() {
        QFETCH(bool, replace);
        const QString opened = WriteFile(Here("opened.dat"), kPrecious);
        const QString other = WriteFile(Here("other.dat"), kPrecious);
        OpenThroughDialog(frame, opened);
        QString question;
        // Handlers answer in the order they were queued: the file dialog, the question about
        // replacing and, after No, the file dialog that comes back.
        OnNextModal([&](QWidget* w) { ChooseFile(w, other); });
        OnNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            question = box->text();
            // No has to be the default, so that a hasty Enter keeps the file. The cast gives both
            // sides the same pointer type, which QCOMPARE requires.
            QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()),
                     box->button(QMessageBox::No));
            AnswerMessageBox(w, replace ? QMessageBox::Yes : QMessageBox::No);
        });
        // After No the name is asked again; the user gives up.
        if (!replace) OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        frame->RouteCommand(cmd::kFileSaveAs);
        QVERIFY(ModalHandlersDone());
        QVERIFY2(question.contains("other.dat"), qPrintable(question));
        QCOMPARE(ReadFile(opened), kPrecious);
        // Yes leaves other.dat empty, because Save As writes no records. The opened file keeps its
        // content in both rows.
        QCOMPARE(ReadFile(other), replace ? QByteArray() : kPrecious);
        QCOMPARE(frame->windowTitle(), replace ? QStringLiteral("other.dat - Tactilo")
                                               : QStringLiteral("opened.dat - Tactilo"));
    }

    void saveAsUnderANewNameWritesTheEmptyFileAndKeepsTheOpenedOne() {
        const QString opened = WriteFile(Here("opened.dat"), kPrecious);
        OpenThroughDialog(frame, opened);
        const QString copy = Here("copy.pzt");
        OnNextModal([&](QWidget* w) { ChooseFile(w, copy); });
        frame->RouteCommand(cmd::kFileSaveAs);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(ReadFile(copy), QByteArray());
        QCOMPARE(ReadFile(opened), kPrecious);
        QCOMPARE(frame->windowTitle(), QStringLiteral("copy.pzt - Tactilo"));
        // Save As lists the new name on top and leaves the file opened before it in the list.
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 copy.pzt", "&2 opened.dat"}));
    }

    void aSaveThatFailsIsToldAndChangesNothing() {
        const QString path = Here("no such folder/run.pzt");
        QString told;
        OnNextModal([&](QWidget* w) {
            told = qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        // Called with a path, so no file dialog comes up and the message box is the only one to
        // answer. The folder does not exist, which makes the write fail.
        QVERIFY(!App()->Document()->DoSave(path));
        QVERIFY(ModalHandlersDone());
        QVERIFY2(told.contains(path), qPrintable(told));
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), QStringList());
    }

    void aFileOnTheCommandLineIsOpenedAsFileOpenDoes() {
        const QString path = WriteFile(Here("given.dat"), kPrecious);
        // The command line is read at start-up, so the window opened by init has to go before the
        // path is set and Start is called.
        CloseMainWindow();
        App()->SetCommandLine({path});
        Start();
        QCOMPARE(frame->windowTitle(), QStringLiteral("given.dat - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), QStringList({"&1 given.dat"}));
        QCOMPARE(ReadFile(path), kPrecious);
    }

    void aMissingFileOnTheCommandLineEndsStartUp() {
        CloseMainWindow();
        const QString path = Here("not here.dat");
        App()->SetCommandLine({path});
        QString told;
        OnNextModal([&](QWidget* w) {
            told = qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        // InitInstance is called directly because it is expected to return false here, where Start
        // is for a window that does come up.
        QVERIFY(!App()->InitInstance());
        QVERIFY(ModalHandlersDone());
        QVERIFY2(told.contains(path), qPrintable(told));
        // A start-up that fails may leave neither a frame nor a document behind.
        QCOMPARE(App()->MainFrame(), nullptr);
        QCOMPARE(App()->Document(), nullptr);
        // The order matters: with the path still set, Start would run into the same file that is
        // not there. The new window gives cleanup the state it finds after the other tests.
        App()->SetCommandLine({});
        Start();
    }

    void exitClosesTheMainWindow() {
        frame->RouteCommand(cmd::kAppExit);
        // The frame is still read after the command, so at this point the exit may have hidden it
        // but not yet deleted it.
        QVERIFY(!frame->isVisible());
    }

    void aHostileProfileStillStartsWithAtMostFourEntries_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QStringList>("shown");
        // Only the paths are needed for the rows; the test function writes the two files before it
        // starts the window.
        const QString a = Here("a.dat");
        const QString b = Here("b.dat");
        QByteArray garbage;
        // A fixed formula, so each run gets the same bytes: 13 for i = 0, then 7932 % 256 = 252
        // for i = 1. As 7919 is odd, 256 steps in a row yield every byte value once, zero bytes
        // and line breaks included.
        for (int i = 0; i < 65536; ++i) garbage += char((i * 7919 + 13) % 256);
        QByteArray thousands = "[Recent%20File%20List]\n";
        // Odd numbers name files that do not exist, multiples of four b.dat and the other even
        // numbers a.dat. Entries 1 to 4 are therefore gone1, a, gone3 and b, and nothing after
        // them may show.
        for (int i = 1; i <= 5000; ++i)
            thousands += "File" + QByteArray::number(i) + "=" +
                         (i % 2 ? Here(QString("gone%1.dat").arg(i)) : (i % 4 ? a : b)).toUtf8() +
                         "\n";
        const QByteArray longPath = "/" + QByteArray(100000, 'x');
        QTest::newRow("binary garbage") << garbage << QStringList();
        // Missing files stay listed: opening one is what finds out.
        QTest::newRow("thousands of entries")
            << thousands << QStringList({"&1 gone1.dat", "&2 a.dat", "&3 gone3.dat", "&4 b.dat"});
        // The path of 100001 characters and the empty File3 are dropped, while gone.dat stays
        // although no such file exists. The two that remain are numbered afresh, so File4 shows as
        // &2.
        QTest::newRow("very long and missing paths")
            << "[Recent%20File%20List]\nFile1=" + longPath +
                   "\nFile2=" + Here("gone.dat").toUtf8() + "\nFile3=\nFile4=" + b.toUtf8() + "\n"
            << QStringList({"&1 gone.dat", "&2 b.dat"});
        // A serialized variant, a value that QSettings splits at the comma into a list, and a
        // relative path all fall out; only the single absolute path in File4 is kept.
        QTest::newRow("wrong kinds of value")
            << "[Recent%20File%20List]\nFile1=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\n"
               "File2=" +
                   a.toUtf8() + ", " + b.toUtf8() + "\nFile3=a.dat\nFile4=" + b.toUtf8() + "\n"
            << QStringList({"&1 b.dat"});
        // The repeated a.dat is listed once and the rest move up. A folder and a device stay in
        // the list, as entries are not judged by what they point to.
        QTest::newRow("duplicates, folders and devices")
            << "[Recent%20File%20List]\nFile1=" + a.toUtf8() + "\nFile2=" + a.toUtf8() +
                   "\nFile3=" + Here("folder").toUtf8() + "\nFile4=/dev/null\n"
            << QStringList({"&1 a.dat", "&2 folder", "&3 /dev/null"});
        // File1 stands before any section and the header lacks its closing bracket, so neither
        // line counts as part of the list.
        QTest::newRow("a section without its header")
            << QByteArray("File1=" + a.toUtf8() + "\n[Recent%20File%20List\nFile2=x\n")
            << QStringList();
    }
    void aHostileProfileStillStartsWithAtMostFourEntries() {
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, shown);
        WriteFile(Here("a.dat"), kPrecious);
        WriteFile(Here("b.dat"), kPrecious);
        // The window is closed before the profile is planted, so that the file stays as written
        // until Start reads it.
        CloseMainWindow();
        // The folder may not exist yet: init removes the profile file but creates nothing.
        QDir().mkpath(QFileInfo(ProfilePath()).absolutePath());
        WriteFile(ProfilePath(), profile);
        Start();
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Tactilo"));
        QCOMPARE(RecentFileTexts(frame), shown);
        // The menu texts are compared above; the list object behind them has to keep to the limit
        // as well.
        QVERIFY(App()->RecentFileList()->Count() <= 4);
        // The list goes on working: a new entry is kept.
        OpenThroughDialog(frame, Here("b.dat"));
        QCOMPARE(RecentFileTexts(frame).first(), QStringLiteral("&1 b.dat"));
        // Shows that the damaged profile was written again in a form the next start can read.
        Restart();
        QCOMPARE(RecentFileTexts(frame).first(), QStringLiteral("&1 b.dat"));
    }
};

TACTILO_GUI_TEST_MAIN(DocumentCommandsTest)
#include "DocumentCommandsTest.moc"
