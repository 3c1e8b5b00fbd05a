// The replay options as a user meets them: nothing new without them; the bar, the data path,
// the start, autoplay, --until, --quit-at-end, the loop, the rate; keys and text fields.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "AppTestSupport.h"
#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "docks/ReplayBar.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationTemplate.h"
#include "playback/PlaybackState.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/KeyTable.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// Records k = 1..n with value 0 = k × dt and value 1 = k.
QByteArray Records(int n, double dt = 0.1) {
    // Value 1 names the record, so a test can tell from g_simFrame alone which record was read,
    // apart from the view's own count. With the defaults, Records(50) runs from 0.1 s to 5.0 s.
    // The time is k * dt rather than a running sum, so rounding errors do not pile up.
    QByteArray text;
    for (int k = 1; k <= n; ++k) text += RecordLine({float(k * dt), float(k)});
    return text;
}

// The menus and every key the main window answers, as the user finds them.
QStringList Shell(CMainFrame* frame) {
    // Flattens the window into one text list, so that two windows can be compared with a single
    // QCOMPARE. Submenus are followed one level down. Duplicates stay in the list, so a key bound
    // twice counts twice.
    QStringList shell;
    for (QAction* top : frame->menuBar()->actions()) {
        shell.append(top->text() + ": " + app_test::MenuTexts(top->menu()).join('|'));
        for (QAction* item : top->menu()->actions())
            if (item->menu())
                shell.append(item->text() + ": " + app_test::MenuTexts(item->menu()).join('|'));
    }
    for (QAction* action : frame->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) shell.append(key.toString());
    // The prefix keeps a QShortcut's key apart from the same key on a menu action, which is listed
    // bare.
    for (QShortcut* shortcut : frame->findChildren<QShortcut*>())
        shell.append(QStringLiteral("shortcut ") + shortcut->key().toString());
    // Sorted because the order in which findChildren meets the objects is no part of the
    // comparison.
    shell.sort();
    return shell;
}

// Time stands still unless the test moves it; a frame's wait returns at once.
class FakeClock : public ReplayClock {
public:
    // Now() reads through the pointer on every call, so a test moves time by changing its own
    // variable.
    explicit FakeClock(double* now) : now_(now) {}
    double Now() override { return *now_; }
    void SleepFor(double) override {}

private:
    double* now_;
};

}  // namespace

// Qt Test runs init before and cleanup after each private slot, so every test starts with the
// 50-record file and no window. A test that needs other data writes it before Open; one that needs
// a second window calls End and then Open again.
class ReplayOptionsTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    // Both pointers belong to the window of the latest Open. End does not reset them; cleanup or
    // the next Open does.
    CPinzetView* view = nullptr;

    // False when Start gives no window or the window has no view. The refused starts further down
    // rely on the null frame being handled here.
    bool Open(const QStringList& args) {
        frame = Start(args);
        view = frame ? frame->GetActiveView() : nullptr;
        return view != nullptr;
    }

private slots:
    void init() {
        app_test::GuardModals();
        WriteSimFile(Records(50));
    }
    // Runs after a failed test too. End comes before the stray dialogs are collected, so one that
    // appears while the window closes is reported as well. Some tests have already called End
    // themselves, so it must bear a call with nothing open.
    void cleanup() {
        End();
        frame = nullptr;
        view = nullptr;
        app_test::ClearModalHandlers();
        const QStringList stray = app_test::TakeUnexpectedModals();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void withoutOptionsThereIsNoBarNoKeyAndNoReplay() {
        QVERIFY(Open({}));
        QVERIFY(frame->findChildren<QDockWidget*>().isEmpty());
        QVERIFY(frame->findChildren<QShortcut*>().isEmpty());
        QVERIFY(view->Replay() == nullptr);
        // Without a replay the view counts no records: this stays 0 although record 1 has been
        // read, as value 1 shows below.
        QCOMPARE(view->CurrentRecord(), 0);
        // Kept as the reference for the second window, whose list must shrink back to exactly this
        // one.
        const QStringList plain = Shell(frame);
        for (const QKeySequence& key : CReplayBar::Keys())
            QVERIFY2(!plain.contains(key.toString()), qPrintable(key.toString()));
        // The plain playback: record 1 first, stopped; a repaint while stopped reads on.
        QCOMPARE(g_simFrame.value[1], 1.0f);
        QCOMPARE(view->m_bRunning, 0);
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(g_simFrame.value[1], 2.0f);
        End();

        // With the bar: the same menus and menu keys, the bar's keys beside them.
        QVERIFY(Open({QStringLiteral("--replay")}));
        // Each expected addition is struck out once. removeOne drops a single occurrence, so a key
        // bound twice by mistake would be left over and fail the final comparison.
        QStringList withBar = Shell(frame);
        for (const QKeySequence& key : CReplayBar::Keys())
            QVERIFY(withBar.removeOne(QStringLiteral("shortcut ") + key.toString()));
        // ... and the camera's and the key sheet's keys, each from the key table.
        for (const KeyEntry& entry : KeyTable()) {
            // The contact keys come with the contact options only.
            if (entry.mouse || entry.command == KeyCommand::kNone ||
                entry.group == KeyGroup::kReplay || entry.group == KeyGroup::kContacts)
                continue;
            // The table's key text goes through QKeySequence and back, which gives it the same
            // portable spelling that Shell records.
            const QString key =
                QKeySequence(QString::fromUtf8(entry.keys), QKeySequence::PortableText).toString();
            // A table key may be a QShortcut or the shortcut of an action, so either form is
            // accepted.
            QVERIFY2(withBar.removeOne(QStringLiteral("shortcut ") + key) || withBar.removeOne(key),
                     qPrintable(key));
        }
        // Removing entries keeps the sorted order, so the lists can be compared directly. Anything
        // the bar added beyond its known keys shows up here.
        QCOMPARE(withBar, plain);
    }

    void theBarSitsAtTheBottomWithTheReadout() {
        QVERIFY(Open({QStringLiteral("--replay")}));
        CReplayBar* bar = Bar(frame);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(frame->dockWidgetArea(bar), Qt::BottomDockWidgetArea);
        QVERIFY(bar->geometry().top() >= view->geometry().bottom());
        QVERIFY(!(bar->features() & QDockWidget::DockWidgetClosable));
        // The window's first focus is the scrubber, not a panel field: the keys work at once.
        app_test::Activate(frame);
        // Focus arrives through the event loop, so it is waited for rather than checked at once.
        QVERIFY(RunUntil([&] { return QApplication::focusWidget() == bar->Scrubber(); }));
        QVERIFY(WaitIndexed(view));
        // The scrubber's range is waited for separately, as it may follow the finished index a
        // little later. The totals in the readout below need the whole file counted: 50 records ×
        // 0.1 s = 5.000 s.
        QVERIFY(RunUntil([&] { return bar->Scrubber()->maximum() == 50; }));
        QCOMPARE(bar->ReadoutText(), QStringLiteral("record 1 / 50 · t = 0.100 s / 5.000 s"));
        QVERIFY(view->SeekToRecord(25));
        QCOMPARE(bar->Readout()->text(), QStringLiteral("record 25 / 50 · t = 2.500 s / 5.000 s"));
        // Numbers with '.' whatever the language's separator is.
        const QLocale before;
        // A German default would write 2,600. The readout has to be built during the seek for this
        // to test anything, and the old default is put back before the comparison because a
        // failing QCOMPARE returns from the function and would leave German set for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(view->SeekToRecord(26));
        QLocale::setDefault(before);
        QCOMPARE(bar->Readout()->text(), QStringLiteral("record 26 / 50 · t = 2.600 s / 5.000 s"));
        QCOMPARE(bar->RateSelector()->currentText(), QStringLiteral("per frame"));
        // The leading 0 is the "per frame" entry, which plays without pacing.
        QCOMPARE(bar->Rates(), (QList<double>{0, 0.1, 0.25, 0.5, 1, 2, 5, 10}));
        QVERIFY(!bar->LoopButton()->isChecked());
        // The play button is Execute > Start and Stop.
        bar->PlayButton()->click();
        QCOMPARE(view->m_bRunning, 1);
        QVERIFY(frame->Action(cmd::kStart)->isChecked());
        // The commands now go through the menu's route instead of the button, to show that the
        // button follows the state whichever side changed it. Its tooltip names what a click would
        // do next.
        frame->RouteCommand(cmd::kStop);
        QVERIFY(bar->PlayButton()->toolTip().startsWith(QStringLiteral("Play")));
        frame->RouteCommand(cmd::kStart);
        QVERIFY(bar->PlayButton()->toolTip().startsWith(QStringLiteral("Pause")));
    }

    void dataReadsAnotherFileAndRestartReopensIt() {
        // The first time here is 7, while the default file starts at 0.1, so a 7 proves that
        // run.dat was read.
        app_test::WriteFile(QStringLiteral("run.dat"), Records(5, 7));
        QVERIFY(Open({QStringLiteral("-d"), QStringLiteral("run.dat")}));
        QCOMPARE(g_simFrame.value[0], 7.0f);
        // Moves away from the first record, to one that the rewritten two-record file no longer
        // has.
        view->SeekToRecord(4);
        app_test::WriteFile(QStringLiteral("run.dat"), RecordLine({123}) + RecordLine({124}));
        frame->RouteCommand(cmd::kRestart);
        // The wait accepts either new record, so if 123 were skipped the next line would report
        // the wrong value instead of this one timing out.
        QVERIFY(RunUntil([&] { return g_simFrame.value[0] >= 123.0f; }));
        QCOMPARE(g_simFrame.value[0], 123.0f);
        // Restart also sets playback going: it runs through the new file and stops at its second
        // and last record.
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 2 && view->m_bRunning == 0; }));
        QCOMPARE(g_simFrame.value[0], 124.0f);
        QCOMPARE(view->Replay()->RecordCount(), 2);

        // A path that cannot be opened is named, at start-up and on Restart.
        End();
        // The handler leaves the error box alone, so it is still there to be found by its object
        // name and is closed by hand below.
        app_test::OnNextModal([](QWidget*) {});
        QVERIFY(Open({QStringLiteral("--data"), QStringLiteral("gone.dat")}));
        auto* box = frame->findChild<QMessageBox*>(QStringLiteral("simFileOpenError"));
        QVERIFY(box);
        QVERIFY(box->text().contains(app_test::Here(QStringLiteral("gone.dat"))));
        box->close();
        frame->RouteCommand(cmd::kRestart);
        // On Restart the path is reported in the status bar, where the start-up used a message
        // box.
        QVERIFY(frame->StatusBar()->currentMessage().contains(
            app_test::Here(QStringLiteral("gone.dat"))));
        QCOMPARE(view->Replay()->RecordCount(), 0);
        app_test::ClearModalHandlers();
    }

    void startRecordAndStartTimeAreTheFirstFrame() {
        struct Case {
            QStringList args;
            // Value 1 equals the record number, so this one number checks both the data and
            // CurrentRecord().
            float shown;  // value 1; 0: the start is refused
        };
        // Record k lies at k × 0.1 s, and a start time picks the first record at or after it: 2.45
        // gives record 25 at 2.5 s, -3 gives record 1, and 5 is exactly the last. Record 51 and 99
        // s lie past the end and are refused.
        const Case cases[] = {
            {{"--start-record", "20"}, 20}, {{"--start-record", "1"}, 1},
            {{"--start-record", "50"}, 50}, {{"--start-record", "51"}, 0},
            {{"--start-time", "2.45"}, 25}, {{"--start-time", "-3"}, 1},
            {{"--start-time", "5"}, 50},    {{"--start-time", "99"}, 0},
        };
        for (const Case& c : cases) {
            const QByteArray what = c.args.join(' ').toUtf8();
            if (c.shown == 0) {
                // Past the end: no window, status 2 (the program test reads what it says).
                QVERIFY2(!Open(c.args), what);
                // Read before End, while the failed start is still the current one.
                QCOMPARE(CPinzetApp::Instance()->StartFailureStatus(), 2);
                End();
                continue;
            }
            QVERIFY2(Open(c.args), what);
            QVERIFY2(g_simFrame.value[1] == c.shown, what);
            QCOMPARE(view->CurrentRecord(), static_cast<long long>(c.shown));
            QVERIFY(view->m_pInfoDlg != nullptr && view->m_pInfoDlg->m_bOpen);
            QCOMPARE(view->m_bRunning, 0);
            QVERIFY2(frame->StatusBar()->currentMessage().isEmpty(), what);
            // Playing goes on from it.
            PlayOneFrame(view);
            // From record 20 the next frame shows 21; from record 50 there is nothing further, so
            // it stays at 50.
            QCOMPARE(g_simFrame.value[1], std::min(c.shown + 1, 50.0f));
            End();
        }
    }

    void autoplayUntilAndQuitAtEnd() {
        QVERIFY(
            Open({QStringLiteral("--autoplay"), QStringLiteral("--until"), QStringLiteral("3")}));
        // The second condition keeps the wait from ending before playback has begun, when the view
        // may be stopped at record 1.
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0 && view->CurrentRecord() > 1; }));
        QCOMPARE(view->CurrentRecord(), 30);  // 3.0 s, the first record from 3 s
        QVERIFY(frame->isVisible());
        End();

        QVERIFY(Open({QStringLiteral("--autoplay"), QStringLiteral("--quit-at-end")}));
        // Quitting is seen as the window being hidden. The view is still there to be asked for its
        // record until End.
        QVERIFY(RunUntil([&] { return !frame->isVisible(); }));
        QCOMPARE(view->CurrentRecord(), 50);
        End();

        QVERIFY(Open({QStringLiteral("--autoplay"), QStringLiteral("--until"), QStringLiteral("1"),
                      QStringLiteral("--quit-at-end")}));
        QVERIFY(RunUntil([&] { return !frame->isVisible(); }));
        // The record at 1.0 s. With --until, that point counts as the end for --quit-at-end,
        // though 40 records are left.
        QCOMPARE(view->CurrentRecord(), 10);
    }

    void playingToTheEndStopsThere_andPlayStartsAgainFromTheFirst() {
        QVERIFY(Open({QStringLiteral("--replay")}));
        QVERIFY(WaitIndexed(view));
        view->SeekToRecord(45);
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QCOMPARE(view->CurrentRecord(), 50);
        QVERIFY(frame->Action(cmd::kStop)->isChecked());
        Bar(frame)->PlayButton()->click();
        // Checked straight after the click, before the event loop can draw another frame, so the
        // record is still the first.
        QCOMPARE(view->CurrentRecord(), 1);
        QCOMPARE(view->m_bRunning, 1);
    }

    void loopGoesOnFromTheFirstRecordWithTheCameraAndPanelKept() {
        // Five records keep a round short enough to watch more than one.
        WriteSimFile(Records(5));
        QVERIFY(Open({QStringLiteral("--loop"), QStringLiteral("--autoplay")}));
        QVERIFY(Bar(frame)->LoopButton()->isChecked());
        // An eye position set by hand, so that a loop which reset the camera would be noticed.
        view->m_eye = {12, -3, 18};
        CEnergyDlg* panel = view->m_pInfoDlg;
        QList<long long> shown;
        connect(view, &CPinzetView::CurrentRecordChanged, this,
                [&](long long k) { shown.append(k); });
        // Autoplay may have begun before the connection, so the first 1 can be missing from the
        // list. Waiting for two of them and a record beyond guarantees a complete passage over the
        // end, such as 5, 1, 2.
        QVERIFY(RunUntil([&] { return shown.count(1) >= 2 && shown.last() > 1; }));
        QCOMPARE(view->m_bRunning, 1);
        QCOMPARE(shown.mid(shown.indexOf(5), 3), (QList<long long>{5, 1, 2}));
        QCOMPARE(view->m_pInfoDlg, panel);
        QVERIFY(panel->m_bOpen);
        QCOMPARE(view->m_eye.x, 12.0);
        // Off: it stops at the end.
        Bar(frame)->LoopButton()->click();
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QCOMPARE(view->CurrentRecord(), 5);
    }

    void rateFromTheCommandLineIsChosenAndPacesTheFrames() {
        // 2.5 is not one of the standard rates, so the selector has to take it in as an extra
        // entry.
        QVERIFY(Open({QStringLiteral("--rate"), QStringLiteral("2.5")}));
        CReplayBar* bar = Bar(frame);
        QCOMPARE(bar->RateSelector()->currentText(), QStringLiteral("×2.5"));
        QVERIFY(bar->Rates().contains(2.5));
        QVERIFY(view->Replay()->Controller().Paced());
        // Playing, the bar shows the rate it played at.
        QVERIFY(bar->MeasuredRate()->text().isEmpty());
        frame->RouteCommand(cmd::kStart);
        // A measured rate needs some played time first, so the label stays empty for a while after
        // the start.
        QVERIFY(RunUntil([&] { return !bar->MeasuredRate()->text().isEmpty(); }));
        QVERIFY(bar->MeasuredRate()->text().startsWith(QStringLiteral("played ×")));
        frame->RouteCommand(cmd::kStop);
        QVERIFY(bar->MeasuredRate()->text().isEmpty());
        bar->RateSelector()->setCurrentIndex(0);
        QVERIFY(!view->Replay()->Controller().Paced());
        bar->RateSelector()->setCurrentText(QStringLiteral("×10"));
        QCOMPARE(view->Replay()->Controller().Settings().rate, 10.0);
        End();

        // The frame routine paces by the clock: half a second at rate 2 is ten records.
        QVERIFY(Open({}));
        // The start value does not matter, since the test depends on the difference added below.
        double now = 50;
        ReplayStart start;
        start.settings.rate = 2;
        // The replay is enabled directly instead of by an option, because this is where a clock
        // can be passed in.
        view->EnableReplay(start, std::make_unique<FakeClock>(&now));
        view->SeekToRecord(5);
        frame->RouteCommand(cmd::kStart);
        // Frames are drawn but the clock stands still, so no record may become due.
        QVERIFY(RunFrames(5));
        QCOMPARE(view->CurrentRecord(), 5);
        now += 0.5;
        // 0.5 s × rate 2 = 1.0 s of recorded time, which is 10 records of 0.1 s: from record 5 at
        // 0.5 s to record 15 at 1.5 s. The frames after it show that playback does not run past
        // that.
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 15; }));
        QVERIFY(RunFrames(5));
        QCOMPARE(view->CurrentRecord(), 15);
    }

    void aTimeThatDoesNotIncreasePlaysOneRecordAFrameWithOneMessage() {
        QByteArray text;
        // Every record has time 0, so the gap between two records gives nothing to pace by.
        for (int k = 1; k <= 20; ++k) text += RecordLine({0, float(k)});
        WriteSimFile(text);
        QVERIFY(
            Open({QStringLiteral("--rate"), QStringLiteral("1"), QStringLiteral("--autoplay")}));
        QStringList messages;
        connect(view, &CPinzetView::ReplayMessage, this,
                [&](const QString& m) { messages.append(m); });
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 20; }));
        // Nineteen steps fail to increase the time, yet the message must come once and not per
        // frame.
        QCOMPARE(messages.size(), 1);
        QVERIFY(frame->StatusBar()->currentMessage().contains(QStringLiteral("does not increase")));
    }

    void keysBelongToAnInformationFieldWhileItHasTheFocus() {
        QVERIFY(Open({QStringLiteral("--replay")}));
        QVERIFY(WaitIndexed(view));
        app_test::Activate(frame);
        view->SeekToRecord(10);
        QLineEdit* field = view->m_pInfoDlg->Field(idc::kTime);
        field->setFocus();
        QVERIFY(RunUntil([&] { return field->hasFocus(); }));
        field->setText(QStringLiteral("ab"));
        // Space comes first, while setText has left the caret at the end, so it is appended. The
        // other keys move the caret or the selection and leave the text unchanged.
        const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {Qt::Key_Space, Qt::NoModifier},    {Qt::Key_Left, Qt::NoModifier},
            {Qt::Key_Right, Qt::NoModifier},    {Qt::Key_Left, Qt::ShiftModifier},
            {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Home, Qt::NoModifier},
            {Qt::Key_End, Qt::NoModifier}};
        for (const auto& [key, modifiers] : keys) QTest::keyClick(field, key, modifiers);
        QCOMPARE(view->CurrentRecord(), 10);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(field->text(), QStringLiteral("ab "));  // the space went into the field
        // Clicking the scrubber takes the focus out of the field: the keys step again.
        QSlider* scrubber = Bar(frame)->Scrubber();
        QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() / 2, 2));
        QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() / 2, 2));
        QVERIFY(scrubber->hasFocus());
        // Read after the click, because pressing the scrubber may itself have moved to another
        // record.
        const long long k = view->CurrentRecord();
        QTest::keyClick(frame, Qt::Key_Right);
        QCOMPARE(view->CurrentRecord(), k + 1);
        // A hidden bar takes no key.
        Bar(frame)->hide();
        QTest::keyClick(frame, Qt::Key_Right);
        QCOMPARE(view->CurrentRecord(), k + 1);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file
// rather than in a header.
TACTILO_GUI_TEST_MAIN(ReplayOptionsTest)
#include "ReplayOptionsTest.moc"
