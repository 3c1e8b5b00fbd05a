// A malformed line in the sample (line 1500 "1.0 2.0 garbage", as awk would put it there): the
// program started without options reads and shows it exactly as the reading rules say, with
// nothing told and nothing of the replay there; with --replay the status bar names the line
// and the scrubber marks the record, while the records stay the same.
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <algorithm>

#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "docks/Scrubber.h"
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

// Whether the widget, as drawn, has a pixel of that colour in column x.
bool MarkColourInColumn(QWidget* widget, int x, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    const int scaled = x * image.width() / std::max(1, widget->width());
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(scaled, y).rgb() == colour.rgb()) return true;
    return false;
}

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
        const std::vector<ScrubberMark>& marks =
            bar->Scrubber()->Marks(QStringLiteral("data problems"));
        QCOMPARE(marks.size(), std::size_t{1});
        QCOMPARE(marks[0].first, 1500);
        // Seen on the screen: at the end of the groove (record 1500 of 1500), in the mark's
        // colour, away from the handle, which stands at record 1.
        view->SeekToRecord(1);
        QTRY_COMPARE(bar->Scrubber()->value(), 1);
        const int x = bar->Scrubber()->PixelOfRecord(1500);
        QVERIFY2(x > bar->Scrubber()->width() * 3 / 4, qPrintable(QString::number(x)));
        QTRY_VERIFY(MarkColourInColumn(bar->Scrubber(), x, marks[0].colour));
        QVERIFY(
            !MarkColourInColumn(bar->Scrubber(), bar->Scrubber()->width() / 2, marks[0].colour));
        // The records are those the reading rules make, the made-up one included.
        const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, 1500);
        view->SeekToRecord(1500);
        QTRY_VERIFY(Same(g_simFrame, expected[1500]));
        view->SeekToRecord(1499);
        QTRY_VERIFY(Same(g_simFrame, expected[1499]));
    }

    void theProblemStaysToldPastAStartFurtherOn() {
        // Record 1400 lies beyond the records read before the window opens.
        CMainFrame* frame = Start({QStringLiteral("--start-record"), QStringLiteral("1400")});
        QVERIFY(frame);
        CPinzetView* view = View();
        QTRY_VERIFY_WITH_TIMEOUT(!view->Replay()->StartPending(), 20000);
        QTRY_VERIFY(frame->StatusBar()->currentMessage().contains(QStringLiteral("record 1400")));
        QTRY_VERIFY2(frame->StatusBar()->currentMessage().contains(kTold),
                     qPrintable(frame->StatusBar()->currentMessage()));
        QCOMPARE(view->CurrentRecord(), 1400);
    }
};

TACTILO_GUI_TEST_MAIN(DataProblemsTest)
#include "DataProblemsTest.moc"
