// A start far into the file: the replay does not wait for the index to get there. Its session
// is made with only the first records indexed, the start pending and told as progress; the
// record is gone to once the index reaches it, and a start past the end is told once the index
// has read the whole file. Then the same through the window.
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <limits>

#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "docks/Scrubber.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

constexpr int kRecords = 20000;

// Record k: value 0 = k / 100 s, value 1 = k.
QByteArray Hundredths() {
    QByteArray text;
    for (int k = 1; k <= kRecords; ++k) {
        text += QByteArray::number(k / 100) + '.' +
                QByteArray::number(k % 100).rightJustified(2, '0') + ' ' + QByteArray::number(k);
        for (int v = 2; v < kSimFrameValueCount; ++v) text += " 1";
        text += '\n';
    }
    return text;
}

}  // namespace

class StartNearTheEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { WriteSimFile(Hundredths()); }
    void cleanupTestCase() { RemoveSimFile(); }
    void cleanup() { End(); }

    void theSessionDoesNotWaitForTheIndex_data() {
        QTest::addColumn<qlonglong>("record");
        QTest::addColumn<double>("time");  // NaN: none
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("told");
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("record near the end") << qlonglong(kRecords - 1) << none << kRecords - 1
                                             << QStringLiteral("Went to record 19999");
        QTest::newRow("record past the end")
            << qlonglong(9999999) << none << kRecords
            << QStringLiteral("there is no record 9999999: the last record, 20000, is at 200 s");
        QTest::newRow("time near the end")
            << qlonglong(0) << 199.985 << kRecords - 1 << QStringLiteral("Went to record 19999");
        QTest::newRow("time past the end") << qlonglong(0) << 1e300 << kRecords
                                           << QStringLiteral(
                                                  "no record has a time of 1e+300 s or later: the "
                                                  "last record, 20000, is at 200 s");
    }
    void theSessionDoesNotWaitForTheIndex() {
        QFETCH(qlonglong, record);
        QFETCH(double, time);
        QFETCH(int, shown);
        QFETCH(QString, told);
        SetSimFilePath(kSimFileName);
        OpenSimFile();
        ReplayStart start;
        if (record > 0) start.startRecord = record;
        if (!std::isnan(time)) start.startTime = time;
        QStringList messages, refused;
        {
            ReplaySession session(start);
            connect(&session, &ReplaySession::Message, this,
                    [&](const QString& text) { messages.append(text); });
            connect(&session, &ReplaySession::StartRefused, this,
                    [&](const QString& text) { refused.append(text); });
            // Made with the first records only: the start is still to come, nothing is read.
            QVERIFY(session.StartPending());
            QCOMPARE(session.CurrentRecord(), 0);
            QVERIFY(session.RecordCount() < record || !std::isnan(time));
            QTRY_VERIFY_WITH_TIMEOUT(!session.StartPending(), 60000);
            QCOMPARE(session.CurrentRecord(), qlonglong(shown));
            QCOMPARE(g_simFrame.value[1], float(shown));
            // Past the end, the run is refused (the program ends with status 2); otherwise the
            // record is told as reached.
            if (told.startsWith(QStringLiteral("Went"))) {
                QTRY_VERIFY(messages.contains(told));
                QVERIFY(refused.isEmpty());
                QVERIFY(session.StartRefusal().empty());
            } else {
                QCOMPARE(refused, QStringList{told});
                QCOMPARE(QString::fromStdString(session.StartRefusal()), told);
            }
            // Progress was told before.
            QVERIFY2(messages.front().contains(QStringLiteral("records read so far")),
                     qPrintable(messages.join('\n')));
        }
        CloseSimFile();
    }

    void theWindowShowsAtOnceAndGoesThereLater() {
        CMainFrame* frame =
            Start({QStringLiteral("--start-record"), QString::number(kRecords - 1)});
        QVERIFY(frame);
        CPinzetView* view = View();
        QVERIFY(view->Replay());
        QTRY_VERIFY_WITH_TIMEOUT(!view->Replay()->StartPending(), 60000);
        // Shown, with the bar following, and left there.
        QTRY_COMPARE(view->CurrentRecord(), qlonglong(kRecords - 1));
        QCOMPARE(g_simFrame.value[1], float(kRecords - 1));
        QTRY_COMPARE(Bar(frame)->Scrubber()->value(), kRecords - 1);
        for (int i = 0; i < 3; ++i) {
            view->Invalidate();
            QVERIFY(RunFrames(1));
        }
        QCOMPARE(view->CurrentRecord(), qlonglong(kRecords - 1));
        QCOMPARE(view->m_bRunning, 0);
    }

    void autoplayWaitsForTheStart() {
        CMainFrame* frame = Start({QStringLiteral("--start-record"), QString::number(kRecords - 1),
                                   QStringLiteral("--autoplay"), QStringLiteral("--loop")});
        QVERIFY(frame);
        CPinzetView* view = View();
        QTRY_VERIFY_WITH_TIMEOUT(!view->Replay()->StartPending(), 60000);
        QTRY_COMPARE(view->m_bRunning, 1);
    }
};

TACTILO_GUI_TEST_MAIN(StartNearTheEndTest)
#include "StartNearTheEndTest.moc"
