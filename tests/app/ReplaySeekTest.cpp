// Seeking through the view: a sought record holds what reading the file from its start to it
// gives, the next frame reads on from it, its picture is the one playback showed; stepping
// with the bar and the keys; scrubbing.
#include <QDockWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <random>

#include "AppTestSupport.h"
#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationTemplate.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "support/ReadingRuleFixtures.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// Seeks to k and checks the record, then one frame of playback and the record after it.
QString CheckSeek(CPinzetView* view, long long k, long long n, const SimFrame& at,
                  const SimFrame& after) {
    // Returns an empty string on success and otherwise what went wrong, so the caller can add the
    // fixture's name and fail the test itself; a QVERIFY in here would return from this helper
    // alone. The view is left one record past k, or at n.
    if (!view->SeekToRecord(k)) return QStringLiteral("no seek to %1").arg(k);
    if (view->CurrentRecord() != k)
        return QStringLiteral("record %1 after seeking %2").arg(view->CurrentRecord()).arg(k);
    // The whole frame is compared, not just the record number, since a seek could report the right
    // number and still hold other values.
    if (!Same(g_simFrame, at))
        return QStringLiteral("record %1: %2\nwanted %3").arg(k).arg(Show(g_simFrame), Show(at));
    PlayOneFrame(view);
    // After the last record the next frame stays on it, so for k = n the caller passes record n
    // again as the frame wanted.
    const long long next = std::min(k + 1, n);
    if (view->CurrentRecord() != next)
        return QStringLiteral("the frame after record %1 shows %2")
            .arg(k)
            .arg(view->CurrentRecord());
    if (!Same(g_simFrame, after))
        return QStringLiteral("the frame after record %1: %2\nwanted %3")
            .arg(k)
            .arg(Show(g_simFrame), Show(after));
    return {};
}

// A large file of small numbers; value 0 counts hundredths of a second.
void WriteLargeFile(const char* path, long long records) {
    // QVERIFY returns without a value when it fails, so this function has to be void.
    FILE* f = std::fopen(path, "w");
    QVERIFY(f);
    for (long long r = 0; r < records; ++r) {
        // Row 123 is written as 1.23. Rows count from 0 and records from 1, so record k holds (k -
        // 1) / 100.
        std::fprintf(f, "%lld.%02lld", r / 100, r % 100);
        // Values lie between -300 and 696; row 1, value 1 gives 7 + 13 - 300 = -280. They shift
        // from row to row, so a neighbouring record does not pass for the right one.
        for (int v = 1; v < kSimFrameValueCount; ++v)
            std::fprintf(f, " %lld", (r * 7 + v * 13) % 997 - 300);
        std::fputc('\n', f);
    }
    // Buffered text is written out on closing, so a full disk may not show before this call.
    QCOMPARE(std::fclose(f), 0);
}

}  // namespace

// Each test writes or names its own data file, starts a window on it and compares the view with an
// independent reading or with pictures taken earlier. No state is kept between tests in the class
// itself.
class ReplaySeekTest : public QObject {
    Q_OBJECT

private slots:
    void init() { app_test::GuardModals(); }
    void cleanup() {
        // The window is closed before its data file is removed, so nothing is still reading it.
        End();
        QFile::remove(QStringLiteral("records.dat"));
        app_test::ClearModalHandlers();
        const QStringList stray = app_test::TakeUnexpectedModals();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void seekOnEveryReadingRuleGivesWhatReadingInOrderGives() {
        for (const reading_rules::Fixture& fixture : reading_rules::Fixtures()) {
            app_test::WriteFile(QStringLiteral("records.dat"),
                                QByteArray::fromStdString(fixture.text));
            CMainFrame* frame = Start({QStringLiteral("--data"), QStringLiteral("records.dat")});
            QVERIFY2(frame, fixture.name);
            CPinzetView* view = frame->GetActiveView();
            QVERIFY(WaitIndexed(view));
            const long long n = view->Replay()->RecordCount();
            // Indexed by the record number itself, so entry 0 is not asked for and the list needs
            // n + 1 entries.
            const std::vector<SimFrame> expected = ReadInOrder("records.dat", n + 1);
            // A file without records has nothing to seek to, and the loop below runs zero times
            // for it.
            if (n == 0) QVERIFY2(!view->SeekToRecord(1), fixture.name);
            // Every record, forwards and then backwards.
            for (long long i = 1; i <= 2 * n; ++i) {
                // For n = 3, i = 1 to 6 gives k = 1, 2, 3, 3, 2, 1. The way back matters because a
                // seek then cannot profit from having just read the records before it.
                const long long k = i <= n ? i : 2 * n + 1 - i;
                const QString wrong =
                    CheckSeek(view, k, n, expected[k], expected[std::min(k + 1, n)]);
                QVERIFY2(wrong.isEmpty(), qPrintable(QString(fixture.name) + ": " + wrong));
            }
            // The next fixture rewrites the same file, so the window on the old one is closed
            // first.
            End();
        }
    }

    void seekInAMillionRecordsGivesWhatReadingInOrderGives() {
        constexpr long long kRecords = 1000000;
        WriteLargeFile("records.dat", kRecords);
        CMainFrame* frame = Start({QStringLiteral("--data"), QStringLiteral("records.dat")});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(WaitIndexed(view));
        const long long n = view->Replay()->RecordCount();
        QCOMPARE(n, kRecords);

        // The ends and the middle are always included. The random ones come from a fixed seed, so
        // a failing run can be repeated.
        std::vector<long long> ks = {1, 2, n / 2, n - 1, n};
        std::mt19937_64 rng(11);
        std::uniform_int_distribution<long long> pick(1, n);
        for (int i = 0; i < 1000; ++i) ks.push_back(pick(rng));
        // One pass through the file for the values wanted, records k and k + 1.
        std::vector<long long> wanted;
        // CheckSeek looks at the record after k too, so both are collected; at k = n the pair is n
        // twice.
        for (long long k : ks) wanted.insert(wanted.end(), {k, std::min(k + 1, n)});
        // In ascending order the expected values can be gathered in one forward pass, instead of
        // reading up to a million records for each seek.
        std::sort(wanted.begin(), wanted.end());
        std::map<long long, SimFrame> expected;
        FILE* f = std::fopen("records.dat", "r");
        SimFrame state = {};
        long long read = 0;
        for (long long k : wanted) {
            // The state is carried on from record to record, as in plain reading from the start.
            // For a repeated k the loop does not run and the same state is stored again.
            while (read < k) {
                (void)ReadSimRecord(f, state);
                ++read;
            }
            expected[k] = state;
        }
        std::fclose(f);

        // Taken in the order drawn, not sorted, so the seeks jump back and forth across the file.
        for (long long k : ks) {
            const QString wrong = CheckSeek(view, k, n, expected[k], expected[std::min(k + 1, n)]);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    void stepsAndKeysMoveOneOrTenRecordsWithinTheFileAndStopPlayback() {
        QByteArray text;
        for (int k = 1; k <= 50; ++k) text += RecordLine({float(k)});
        WriteSimFile(text);
        CMainFrame* frame = Start({QStringLiteral("--replay")});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(WaitIndexed(view));
        app_test::Activate(frame);
        CReplayBar* bar = Bar(frame);
        QVERIFY(bar);
        // The buttons are looked up by object name, so renaming one in the bar breaks the cases
        // below.
        auto button = [bar](const char* name) {
            return bar->findChild<QToolButton*>(QString::fromLatin1(name));
        };
        // Gives back an action instead of pressing the key, so that the table can hold it and the
        // loop can run it after its own seek. The key is captured by value because the action
        // outlives this call.
        auto key = [frame](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return [frame, k, m] { QTest::keyClick(frame, k, m); };
        };
        struct Step {
            const char* what;
            long long from;
            std::function<void()> act;
            long long shown;
        };
        // Plain steps move by 1 and Shift steps by 10, held within 1 to 50: 2 + 10 = 12, but 5 -
        // 10 stops at 1 and 45 + 10 at 50.
        const Step steps[] = {
            {"Right", 1, key(Qt::Key_Right), 2},
            {"Shift+Right", 2, key(Qt::Key_Right, Qt::ShiftModifier), 12},
            {"Left", 12, key(Qt::Key_Left), 11},
            {"Shift+Left", 11, key(Qt::Key_Left, Qt::ShiftModifier), 1},
            {"Left at the first", 1, key(Qt::Key_Left), 1},
            {"Shift+Left near the first", 5, key(Qt::Key_Left, Qt::ShiftModifier), 1},
            {"End", 7, key(Qt::Key_End), 50},
            {"Right at the last", 50, key(Qt::Key_Right), 50},
            {"Shift+Left from the last", 50, key(Qt::Key_Left, Qt::ShiftModifier), 40},
            {"Shift+Right near the last", 45, key(Qt::Key_Right, Qt::ShiftModifier), 50},
            {"Home", 30, key(Qt::Key_Home), 1},
            {"step forward button", 9, [&] { button("stepForward")->click(); }, 10},
            {"step back button", 9, [&] { button("stepBack")->click(); }, 8},
            {"last button", 9, [&] { button("last")->click(); }, 50},
            {"first button", 9, [&] { button("first")->click(); }, 1},
        };
        for (const Step& step : steps) {
            // Every case seeks to its own start, so none depends on where the one before it ended.
            QVERIFY(view->SeekToRecord(step.from));
            step.act();
            QVERIFY2(view->CurrentRecord() == step.shown, step.what);
            // Value 0 equals the record number in this file, so the data must have moved along
            // with the count.
            QCOMPARE(g_simFrame.value[0], float(step.shown));
            // The scrubber is given time to follow, whereas the record itself must be right at
            // once.
            QVERIFY(RunUntil([&] { return bar->Scrubber()->value() == step.shown; }));
            QVERIFY(
                bar->ReadoutText().startsWith(QStringLiteral("record %1 / 50 ").arg(step.shown)));
        }
        // A step while playing stops playback and moves from the record shown then.
        for (auto [k, delta] : {std::pair{Qt::Key_Right, 1}, {Qt::Key_Left, -1}}) {
            QVERIFY(view->SeekToRecord(20));
            view->OnStart();
            QVERIFY(RunFrames(3));
            QCOMPARE(frame->Action(cmd::kStart)->isChecked(), true);
            // Playback has moved on from 20 during the three frames, so a step counted from where
            // it started would give a different record.
            const long long before = view->CurrentRecord();
            QTest::keyClick(frame, k);
            QCOMPARE(view->m_bRunning, 0);
            QCOMPARE(view->CurrentRecord(), before + delta);
            // A repaint while paused shows the same record: a replay does not creep on.
            view->Invalidate();
            QVERIFY(RunFrames(1));
            QCOMPARE(view->CurrentRecord(), before + delta);
            QCOMPARE(frame->Action(cmd::kStop)->isChecked(), true);
        }
        // Space plays and pauses, as Execute > Start and Stop do.
        QTest::keyClick(frame, Qt::Key_Space);
        QCOMPARE(view->m_bRunning, 1);
        QTest::keyClick(frame, Qt::Key_Space);
        QCOMPARE(view->m_bRunning, 0);
    }

    void aSoughtRecordLooksAsPlaybackShowedIt() {
        CMainFrame* frame = Start({QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA)});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        // The Information panel over the picture is painted whole on the event loop, which the
        // frames below do not turn: it is painted first, so that every picture holds all of it.
        QTRY_VERIFY(view->m_pInfoDlg != nullptr && view->m_pInfoDlg->isVisible());
        QWidget* panel = view->m_pInfoDlg;
        // A panel without a native window of its own has no handle, and then there is no exposure
        // to wait for.
        QTRY_VERIFY(panel->windowHandle() == nullptr || panel->windowHandle()->isExposed());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        while (view->CurrentRecord() < 40) PlayOneFrame(view);
        // The reference picture, taken when record 40 was reached by playback and before any seek.
        const QImage played = Picture(view);
        PlayOneFrame(view);
        // If neighbouring records looked alike, the equal pictures below would prove nothing.
        QVERIFY2(Picture(view) != played, "records 40 and 41 look different");

        // Goes far away first, so that the picture of record 40 has to be drawn anew and cannot
        // simply be left over.
        QVERIFY(view->SeekToRecord(2500));
        QVERIFY(Picture(view) != played);
        QVERIFY(view->SeekToRecord(40));
        QCOMPARE(Picture(view), played);
        // Stepping back to it from the record after.
        PlayOneFrame(view);
        // PlayOneFrame has moved to record 41; the window is activated so that the key reaches the
        // bar's shortcut, which goes back to 40.
        app_test::Activate(frame);
        QTest::keyClick(frame, Qt::Key_Left);
        QCOMPARE(view->CurrentRecord(), 40);
        QCOMPARE(Picture(view), played);
    }

    void draggingTheScrubberShowsTheRecordsAsItGoes() {
        QByteArray text;
        // Eighths are exact in binary, so the values can be compared for equality and print
        // without rounding: record 9 is 1.125.
        for (int k = 1; k <= 30; ++k) text += RecordLine({float(k) / 8});
        WriteSimFile(text);
        CMainFrame* frame = Start({QStringLiteral("--replay")});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(WaitIndexed(view));
        QSlider* scrubber = Bar(frame)->Scrubber();
        QCOMPARE(scrubber->minimum(), 1);
        QCOMPARE(scrubber->maximum(), 30);
        QLineEdit* time = view->m_pInfoDlg->Field(idc::kTime);
        QVERIFY(time);

        // Pressed on its handle and dragged to the right end: records on the way are shown.
        QList<long long> shown;
        connect(view, &CPinzetView::CurrentRecordChanged, this,
                [&](long long k) { shown.append(k); });
        const unsigned long framesBefore = view->FramesDrawn();
        // Marks the handle as held, as during a drag, without depending on where it lies in
        // pixels.
        scrubber->setSliderDown(true);
        // The last position goes back, so dragging left is covered too. No position repeats the
        // one before it, so each must cause exactly one change of record.
        for (int v : {4, 9, 17, 30, 12}) {
            scrubber->setValue(v);
            // Checked without turning the event loop: record, values and the panel's time field
            // must all have changed within setValue.
            QCOMPARE(view->CurrentRecord(), v);
            QCOMPARE(g_simFrame.value[0], float(v) / 8);
            QCOMPARE(time->text(), QString::asprintf("%4.3f", double(v) / 8));
        }
        scrubber->setSliderDown(false);
        QVERIFY2(view->FramesDrawn() >= framesBefore + 5, "each position drawn at once");
        // Letting go adds no further entry, so the release does not seek again.
        QCOMPARE(shown, (QList<long long>{4, 9, 17, 30, 12}));
        QCOMPARE(view->m_bRunning, 0);

        // With the mouse: a click on the groove's right end jumps a page towards it.
        const int before = scrubber->value();
        QTest::mouseClick(scrubber, Qt::LeftButton, {},
                          QPoint(scrubber->width() - 2, scrubber->height() / 2));
        // How far a page goes is left open: the record must move forward from 12 and then agree
        // with the scrubber.
        QVERIFY(RunUntil([&] { return view->CurrentRecord() > before; }));
        QCOMPARE(view->CurrentRecord(), scrubber->value());
    }
};

// As the test class with Q_OBJECT is defined in this source file, its moc output has to be
// included here too.
TACTILO_GUI_TEST_MAIN(ReplaySeekTest)
#include "ReplaySeekTest.moc"
