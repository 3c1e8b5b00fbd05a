// A malformed line in the sample (line 1500 "1.0 2.0 garbage", as awk would put it there): the
// program started without options reads and shows it exactly as the reading rules say, with
// nothing told and nothing of the replay there; with --replay the status bar names the line
// and the scrubber marks the record, while the records stay the same.
#include <QSlider>
#include <QStatusBar>
#include <QTest>

#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "docks/ScrubberMarks.h"
#include "panels/EnergyDlg.h"
#include "res/CommandIds.h"
#include "support/AppChecks.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// awk 'NR==1500{print "1.0 2.0 garbage"}1'
QByteArray Malformed() {
    QList<QByteArray> lines = SampleSimFile().split('\n');
    lines.insert(1499, QByteArrayLiteral("1.0 2.0 garbage"));
    return lines.join('\n');
}

const QString kTold = QStringLiteral(
    "line 1500, column 9 (\"garbage\"): record 1500 takes 2 values and carries 19 over; "
    "reading ends here");

}  // namespace

class DataProblemsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { WriteSimFile(Malformed()); }
    void cleanup() {
        End();
        RemoveSimFile();
    }

    void theSpecifiedProgramReadsItAsTheRulesSayAndTellsNothing() {
        CMainFrame* frame = Start({});
        QVERIFY(frame);
        CPinzetView* view = View();
        QCOMPARE(view->Replay(), nullptr);
        QCOMPARE(Bar(frame), nullptr);
        const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, 1502);
        // Record 1500 is made up (time 1, x 2, the rest carried over); nothing follows it.
        QCOMPARE(expected[1500].value[0], 1.0f);
        QCOMPARE(expected[1500].value[1], 2.0f);
        QCOMPARE(expected[1500].value[2], expected[1499].value[2]);
        QVERIFY(Same(expected[1501], expected[1500]));
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunUntil([&] { return Same(g_simFrame, expected[1500]); }, 120000));
        QVERIFY(RunFrames(5));
        frame->RouteCommand(cmd::kStop);
        QVERIFY2(Same(g_simFrame, expected[1500]), qPrintable(Show(g_simFrame)));
        const QString panel = reliability::PanelTextProblem(view->m_pInfoDlg);
        QVERIFY2(panel.isEmpty(), qPrintable(panel));
        QVERIFY(!frame->StatusBar()->currentMessage().contains(QStringLiteral("line")));
    }

    void theReplayTellsTheLineAndMarksTheRecord() {
        CMainFrame* frame = Start({QStringLiteral("--replay")});
        QVERIFY(frame);
        CPinzetView* view = View();
        CReplayBar* bar = Bar(frame);
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(frame->StatusBar()->currentMessage().contains(kTold), 20000);
        QVERIFY(frame->StatusBar()->currentMessage().contains(QStringLiteral("gl.dat")));
        QVERIFY(WaitIndexed(view));
        QCOMPARE(view->Replay()->RecordCount(), 1500);
        QVERIFY(bar->Marks());
        QCOMPARE(bar->Marks()->Records(), QList<long long>{1500});
        // The mark stands where the scrubber's handle stands at record 1500: its end.
        QWidget* mark = bar->Marks()->MarkOf(1500);
        QVERIFY(mark && mark->isVisible());
        QVERIFY(mark->accessibleDescription().contains(kTold));
        view->SeekToRecord(1500);
        QTRY_COMPARE(bar->Scrubber()->value(), 1500);
        QVERIFY2(mark->geometry().center().x() > bar->Scrubber()->width() * 3 / 4,
                 qPrintable(QStringLiteral("mark at x %1 of %2")
                                .arg(mark->geometry().center().x())
                                .arg(bar->Scrubber()->width())));
        QCOMPARE(mark->height(), bar->Scrubber()->height());
        const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, 1500);
        QTRY_VERIFY(Same(g_simFrame, expected[1500]));
        view->SeekToRecord(1499);
        QTRY_VERIFY(Same(g_simFrame, expected[1499]));
    }
};

TACTILO_GUI_TEST_MAIN(DataProblemsTest)
#include "DataProblemsTest.moc"
