// Start-up and Restart when gl.dat cannot be opened: told once, plays on with zeros, and
// Restart picks the file up once it is there.
#include <QDir>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {
// Looks the box up by its object name, null when the frame has none. A closed box may still be
// found, so a caller has to check isVisible() too.
QMessageBox* OpenErrorBox(CMainFrame* frame) {
    return frame->findChild<QMessageBox*>(QStringLiteral("simFileOpenError"));
}
}  // namespace

// Each test arranges the data file before it calls StartMainWindow(), because the file is opened
// at start-up.
class MissingDataFileTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and each data row. rmdir takes away the directory of the
    // second row and simply fails on a plain file, which RemoveSimFile() then handles.
    void cleanup() {
        CloseMainWindow();
        QDir().rmdir(QString::fromLatin1(kSimFileName));
        RemoveSimFile();
    }

    void unopenableFileIsToldOnceAndPlaybackGoesOnWithZeros_data() {
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("reason");
        // The expected reason comes from strerror, so the test follows the system's own wording
        // and language.
        QTest::newRow("missing") << false << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("a directory") << true << QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    void unopenableFileIsToldOnceAndPlaybackGoesOnWithZeros() {
        QFETCH(bool, directory);
        QFETCH(QString, reason);
        RemoveSimFile();
        if (directory) QVERIFY(QDir().mkdir(QString::fromLatin1(kSimFileName)));
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        QMessageBox* box = OpenErrorBox(frame);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->text().contains(QDir::current().absoluteFilePath("gl.dat")),
                 qPrintable(box->text()));
        QVERIFY2(box->text().contains(reason), qPrintable(box->text()));
        QCOMPARE(g_pSimFile, nullptr);

        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(5));
        // With no file open nothing is read, so the values must still be exactly 0 after five
        // frames.
        for (float v : g_simFrame.value) QCOMPARE(v, 0.0f);
        frame->RouteCommand(cmd::kStop);
        box->close();
    }

    void restartPicksTheFileUpOnceItExists() {
        RemoveSimFile();
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        OpenErrorBox(frame)->close();

        // The file is still missing here; this time the failure goes to the status bar.
        frame->RouteCommand(cmd::kRestart);
        QVERIFY(frame->statusBar()->currentMessage().contains(QStringLiteral("gl.dat")));
        QVERIFY2(!OpenErrorBox(frame) || !OpenErrorBox(frame)->isVisible(), "no second box");
        frame->RouteCommand(cmd::kStop);

        WriteSimFile(RecordLine({7, 1, 2, 3}));
        frame->RouteCommand(cmd::kRestart);
        // Stop directly after Restart turns the pump off again, leaving the repaint that Restart
        // asked for to read the new record.
        frame->RouteCommand(cmd::kStop);
        const long frames = PaintedFrames();
        QVERIFY(RunUntil([&] { return PaintedFrames() > frames; }));
        QCOMPARE(g_simFrame.value[0], 7.0f);
        QCOMPARE(g_simFrame.value[3], 3.0f);
    }
};

TACTILO_GUI_TEST_MAIN(MissingDataFileTest)
#include "MissingDataFileTest.moc"
