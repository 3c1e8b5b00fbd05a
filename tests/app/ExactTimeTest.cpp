// Times such as the epoch seconds a logger writes (1700000000.00, 1700000000.01, ...) differ
// below what a float holds: the replay bar, the plot and real-time pacing keep them as the text
// says them.
#include <qcustomplot.h>

#include <QFile>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "playback/ReplayClock.h"
#include "playback/ReplayStart.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// The sample with value 0 made epoch seconds, as
// awk '{$1=sprintf("%.6f",1700000000+(NR-1)*0.01)}1' gl.dat does it.
QByteArray EpochSample() {
    QFile sample(QStringLiteral(TACTILO_SAMPLE_DATA));
    if (!sample.open(QIODevice::ReadOnly)) return {};
    QByteArray out;
    long long n = 0;
    while (!sample.atEnd()) {
        const QList<QByteArray> fields = sample.readLine().simplified().split(' ');
        if (fields.isEmpty() || fields[0].isEmpty()) continue;
        char time[64];
        std::snprintf(time, sizeof time, "%.6f", 1700000000 + double(n++) * 0.01);
        out += time;
        for (qsizetype i = 1; i < fields.size(); ++i) out += ' ' + fields[i];
        out += '\n';
    }
    return out;
}

// Wall time moves only as the replay looks at it: each look is a little later, and a wait
// moves it on by the wait. Frames take no machine time, so what is measured is the pacing.
class SteppingClock : public ReplayClock {
public:
    double Now() override { return now += kStep; }
    void SleepFor(double seconds) override {
        if (seconds > 0) now += seconds;
    }
    static constexpr double kStep = 0.002;
    double now = 500;
};

}  // namespace

class ExactTimeTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;

    // The time axis's tick labels, as drawn, read as numbers: several, each within [low, high].
    static void CheckTickLabelsWithin(CPlotDock* plot, double low, double high) {
        plot->Plot()->replot();
        const QVector<QString> labels = plot->Plot()->xAxis->tickVectorLabels();
        QVERIFY2(labels.size() >= 3,
                 qPrintable(QStringList(labels.begin(), labels.end()).join('|')));
        for (const QString& label : labels) {
            bool ok = false;
            const double v = label.toDouble(&ok);
            QVERIFY2(ok && v >= low - 1e-9 && v <= high + 1e-9, qPrintable(label));
        }
    }

    bool Open(const QStringList& args) {
        frame = Start(QStringList{QStringLiteral("--data"), QStringLiteral("epoch.dat")} + args);
        view = frame ? frame->GetActiveView() : nullptr;
        return view != nullptr;
    }

private slots:
    void init() {
        const QByteArray epoch = EpochSample();
        QVERIFY(epoch.count('\n') == 3000);
        QFile file(QStringLiteral("epoch.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(epoch), epoch.size());
    }
    void cleanup() { End(); }

    void theReadoutShowsTheLastRecordsTime() {
        QVERIFY(Open({QStringLiteral("--start-record"), QStringLiteral("3000")}));
        QVERIFY(WaitIndexed(view));
        QTRY_VERIFY2(Bar(frame)->Readout()->text().contains(
                         QStringLiteral("t = 1700000029.990 s / 1700000029.990 s")),
                     qPrintable(Bar(frame)->Readout()->text()));
        view->SeekToRecord(2);
        QTRY_VERIFY2(Bar(frame)->Readout()->text().contains(
                         QStringLiteral("t = 1700000000.010 s / 1700000029.990 s")),
                     qPrintable(Bar(frame)->Readout()->text()));
    }

    void thePlotHasEveryRecordAtItsOwnTime() {
        QVERIFY(Open({QStringLiteral("--plot"), QStringLiteral("angle")}));
        auto* plot = frame->findChild<CPlotDock*>();
        QVERIFY(plot);
        QTRY_COMPARE(plot->RecordCount(), 3000LL);
        plot->Refresh();
        QTRY_COMPARE(plot->Graph(0)->data()->size(), 3000);
        std::set<double> keys;
        for (auto p = plot->Graph(0)->data()->constBegin(); p != plot->Graph(0)->data()->constEnd();
             ++p)
            keys.insert(p->key);
        QCOMPARE(keys.size(), std::size_t(3000));
        // 10 ms apart, as the text says, to well below a microsecond.
        QVERIFY(std::abs(*keys.begin() - 1700000000.0) < 1e-6);
        QVERIFY(std::abs(*keys.rbegin() - 1700000029.99) < 1e-6);
        // The values export writes the times as the text says them.
        QString error;
        QVERIFY2(plot->ExportCsv(QStringLiteral("epoch.csv"), &error), qPrintable(error));
        QFile csv(QStringLiteral("epoch.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QVERIFY(lines.size() >= 3001);
        QVERIFY2(lines[1].startsWith("1700000000,"), lines[1].constData());
        QVERIFY2(lines[2].startsWith("1700000000.01,"), lines[2].constData());
        QVERIFY2(lines[3000].startsWith("1700000029.99,"), lines[3000].constData());
        // The time axis counts from the first record: its ticks are the seconds of the run.
        QCOMPARE(plot->TimeAxisOrigin(), 1700000000.0);
        QVERIFY(plot->Plot()->xAxis->label().contains(QStringLiteral("from 1700000000")));
        CheckTickLabelsWithin(plot, 0, 30);
    }

    void theTimeAxisCountsFromWhereItIsAsked_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<double>("origin");
        QTest::newRow("epoch, by default") << QStringList{} << 1700000000.0;
        QTest::newRow("epoch, first") << QStringList{"--time-origin", "first"} << 1700000000.0;
        QTest::newRow("epoch, zero") << QStringList{"--time-origin", "zero"} << 0.0;
    }
    void theTimeAxisCountsFromWhereItIsAsked() {
        QFETCH(QStringList, args);
        QFETCH(double, origin);
        QVERIFY(Open(QStringList{"--plot", "angle"} + args));
        auto* plot = frame->findChild<CPlotDock*>();
        QVERIFY(plot);
        QTRY_COMPARE(plot->RecordCount(), 3000LL);
        plot->Refresh();
        QTRY_COMPARE(plot->TimeAxisOrigin(), origin);
        if (origin != 0) CheckTickLabelsWithin(plot, 0, 30);
    }

    void aSmallFirstTimeCountsFromZeroUnlessAsked() {
        // Records from 100 s: readable as they are, unless the first is asked for.
        QByteArray text;
        for (int k = 0; k < 50; ++k)
            text +=
                QByteArray::number(100 + k * 0.1, 'f', 1) + QByteArray(" 0").repeated(20) + '\n';
        QFile file(QStringLiteral("late.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        for (const auto& [args, origin] :
             {std::pair{QStringList{}, 0.0},
              std::pair{QStringList{"--time-origin", "first"}, 100.0}}) {
            frame = Start(QStringList{"--data", "late.dat", "--plot", "angle"} + args);
            QVERIFY(frame);
            auto* plot = frame->findChild<CPlotDock*>();
            QVERIFY(plot);
            QTRY_COMPARE(plot->RecordCount(), 50LL);
            plot->Refresh();
            QTRY_COMPARE(plot->TimeAxisOrigin(), origin);
            if (origin != 0) CheckTickLabelsWithin(plot, 0, 5);
            End();
        }
    }

    void rateOnePlaysTheRecordingInItsOwnTime() {
        QVERIFY(Open({}));
        QVERIFY(WaitIndexed(view));
        auto clock = std::make_unique<SteppingClock>();
        SteppingClock* wall = clock.get();
        ReplayStart start;
        start.settings.rate = 1;
        view->EnableReplay(start, std::move(clock));
        QVERIFY(WaitIndexed(view));
        view->SeekToRecord(1);
        QStringList messages;
        connect(view, &CPinzetView::ReplayMessage, this,
                [&](const QString& m) { messages.append(m); });
        double began = 0, ended = 0;
        connect(view, &CPinzetView::CurrentRecordChanged, this, [&](long long k) {
            if (k == 3000 && ended == 0) ended = wall->now;
        });
        began = wall->now;
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunUntil([&] { return ended != 0; }, 120000));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QVERIFY(view->Replay()->Controller().Paced());
        // 29.99 s from the first record to the last, within 1 %.
        const double played = ended - began;
        QVERIFY2(std::abs(played - 29.99) <= 0.01 * 29.99, qPrintable(QString::number(played)));
    }
};

TACTILO_GUI_TEST_MAIN(ExactTimeTest)
#include "ExactTimeTest.moc"
