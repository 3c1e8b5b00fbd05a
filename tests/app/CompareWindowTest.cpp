// Two recordings of different time steps in the window: after steps, scrubbing and playing
// through real keys and mouse clicks, each pane shows the record its run should show by time,
// checked against the records read as the player reads them and against the headless export
// of that record at the pane's size; the names and "ended" in the panes' corners; one camera
// for every pane; recordings added from the window.
#include <qcustomplot.h>

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "AppTestSupport.h"
#include "ReplayTestSupport.h"
#include "app/CompareWindow.h"
#include "app/MainFrame.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "export/ExportRun.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/RecordValues.h"
#include "playback/RunSet.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "support/ModalGuard.h"
#include "support/RunFixtures.h"
#include "view/CompareRenderer.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// The record playing shows at time t: reading on while the next record is not later than t.
long long ShownAt(const std::vector<double>& times, double t) {
    long long k = 0;
    while (k < static_cast<long long>(times.size()) && !(times[static_cast<std::size_t>(k)] > t))
        ++k;
    return std::max(1LL, k);
}

// Pixels of `shown` in `area`, outside `masked`, farther than ±2 from `expected`.
int PixelsBeyond(const QImage& shown, const QRect& area, const QImage& expected,
                 const QList<QRect>& masked) {
    if (expected.size() != area.size()) return area.width() * area.height() + 1;
    int beyond = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QPoint at(area.x() + x, area.y() + y);
            bool hidden = false;
            for (const QRect& r : masked) hidden = hidden || r.contains(at);
            if (hidden) continue;
            const QRgb a = shown.pixel(at), b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2)
                ++beyond;
        }
    }
    return beyond;
}

}  // namespace

class CompareWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::vector<double> fineTimes, coarseTimes;
    std::vector<SimFrame> fineRecords, coarseRecords;

    QString At(const QString& name) const { return dir.filePath(name); }

    // The export's picture of record k of `data` at w × h under `camera`.
    QImage Exported(const QString& data, long long k, int w, int h, const CameraPose& camera) {
        ExportJob job;
        job.kind = ExportJob::kScreenshot;
        job.dataPath = data.toStdString();
        job.target = At(QStringLiteral("pane-%1.png").arg(k)).toStdString();
        job.startRecord = k;
        job.width = w;
        job.height = h;
        job.camera = camera;
        ExportSettings quiet;
        quiet.progress = nullptr;
        const ExportOutcome outcome = RunExport(job, quiet);
        if (outcome.status != ExportOutcome::kDone) qWarning("%s", outcome.message.c_str());
        return QImage(QString::fromStdString(job.target)).convertToFormat(QImage::Format_RGB32);
    }

    // Every pane against what its run should show now, read and drawn another way.
    QString CheckPanes(CPinzetView* view, const QString& after) {
        const long long a = view->CurrentRecord();
        if (a < 1) return after + ": no record";
        if (!Same(g_simFrame, fineRecords[static_cast<std::size_t>(a)]))
            return after + ": the first run's values are not record " + QString::number(a);
        const long long b = ShownAt(coarseTimes, fineTimes[static_cast<std::size_t>(a - 1)]);
        view->Invalidate();
        const long before = PaintedFrames();
        if (!RunUntil([&] { return PaintedFrames() > before; })) return after + ": no frame";
        if (view->ShownRecords() != std::vector<long long>{a, b})
            return after + QStringLiteral(": panes show %1 and %2, wanted %3 and %4")
                               .arg(view->ShownRecords().at(0))
                               .arg(view->ShownRecords().size() > 1 ? view->ShownRecords()[1] : 0)
                               .arg(a)
                               .arg(b);
        const QImage shown = Picture(view).convertToFormat(QImage::Format_RGB32);
        const int w = shown.width(), h = shown.height();
        // The names over the picture are not the picture.
        QList<QRect> labels;
        const qreal scale = view->Surface()->devicePixelRatio();
        for (QLabel* label : view->RunLabels()) {
            const QRect r = label->geometry();
            labels.append(QRect(QPoint(int(r.left() * scale) - 1, int(r.top() * scale) - 1),
                                QPoint(int(std::ceil((r.right() + 1) * scale)) + 1,
                                       int(std::ceil((r.bottom() + 1) * scale)) + 1)));
        }
        const CameraPose camera = view->Camera();
        const PaneSpan left = PaneOf(0, 2, w), right = PaneOf(1, 2, w);
        const QImage first = Exported(At("fine.dat"), a, left.width, h, camera);
        const QImage second = Exported(At("coarse.dat"), b, right.width, h, camera);
        QList<QRect> rightLabels;
        for (const QRect& r : labels) rightLabels.append(r.translated(-right.x, 0));
        // A pane drawn in its place in the view may round a pixel on an edge the other way.
        const int budget = w * h / 5000 + 2;
        const int offLeft = PixelsBeyond(shown, QRect(0, 0, left.width, h), first, labels);
        const int offRight = PixelsBeyond(shown, QRect(right.x, 0, right.width, h), second, labels);
        if (offLeft > budget || offRight > budget) {
            SaveArtefact(shown, after + "-view");
            return after + QStringLiteral(": %1 and %2 pixels differ from records %3 and %4")
                               .arg(offLeft)
                               .arg(offRight)
                               .arg(a)
                               .arg(b);
        }
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // 0.01 s × 60 and a shorter run of 0.025 s × 16 that turns the other way.
        WriteFile(At("fine.dat").toStdString(), MakeRecording(60, 0.01, 300));
        WriteFile(At("coarse.dat").toStdString(), MakeRecording(16, 0.025, -200));
        fineTimes = TextTimes(At("fine.dat").toStdString());
        coarseTimes = TextTimes(At("coarse.dat").toStdString());
        fineRecords = ReadInOrder(At("fine.dat").toLocal8Bit().constData(), 60);
        coarseRecords = ReadInOrder(At("coarse.dat").toLocal8Bit().constData(), 16);
    }
    void init() { GuardModals(); }
    void cleanup() {
        End();
        ClearModalHandlers();
        const QStringList stray = TakeUnexpectedModals();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void eachPaneShowsItsRunsRecordAfterStepsScrubbingAndPlaying() {
        CMainFrame* frame = Start(
            {"--data", At("fine.dat"), "--compare", At("coarse.dat"), "--name", "coarse run"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(WaitIndexed(view));
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) view->m_pInfoDlg->OnBnClickedClose();
        app_test::Activate(frame);
        CReplayBar* bar = Bar(frame);
        QVERIFY(bar);
        QVERIFY(view->ComparedRuns() && view->ComparedRuns()->Size() == 2);
        QString failure = CheckPanes(view, "start");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->RunLabels().size(), std::size_t(2));
        QCOMPARE(view->RunLabels()[0]->text(), QStringLiteral("fine.dat"));
        QCOMPARE(view->RunLabels()[1]->text(), QStringLiteral("coarse run"));

        // Steps with the keys, the step button and the scrubber, each through real input.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(frame, Qt::Key_Right);
            failure = CheckPanes(view, QStringLiteral("step %1").arg(i + 1));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        QCOMPARE(view->CurrentRecord(), 5);
        auto* forward = bar->findChild<QToolButton*>(QStringLiteral("stepForward"));
        QTest::mouseClick(forward, Qt::LeftButton);
        QCOMPARE(view->CurrentRecord(), 6);
        failure = CheckPanes(view, "button");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QSlider* scrubber = bar->Scrubber();
        const int before = scrubber->value();
        QTest::mouseClick(scrubber, Qt::LeftButton, {},
                          QPoint(scrubber->width() * 3 / 4, scrubber->height() / 2));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() > before; }));
        failure = CheckPanes(view, "scrub");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // Play with Space, stop with Space: wherever it stopped, both panes agree with the time.
        QTest::keyClick(frame, Qt::Key_Home);
        QTest::keyClick(frame, Qt::Key_Space);
        QVERIFY(RunUntil([&] { return view->CurrentRecord() >= 20 || !view->m_bRunning; }));
        QTest::keyClick(frame, Qt::Key_Space);
        QCOMPARE(view->m_bRunning, 0);
        failure = CheckPanes(view, "play");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // At the end the shorter run holds its last record and says so.
        QTest::keyClick(frame, Qt::Key_End);
        failure = CheckPanes(view, "end");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->ShownRecords().at(1), 16);
        QCOMPARE(view->RunLabels()[1]->text(), QStringLiteral("coarse run (ended)"));
        QVERIFY(RunsReadoutText(frame).contains(QStringLiteral("coarse run 16 / 16 (ended)")));

        // One camera for every pane: a free-camera drag over the first pane turns both alike.
        QVERIFY(view->FreeCameraEnabled());
        const CameraPose unmoved = view->Camera();
        QWindow* surface = view->Surface();
        const QPoint from(surface->width() / 4, surface->height() / 2);
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(surface, from + QPoint(15 * step, 6 * step));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, from + QPoint(60, 24));
        QVERIFY(RunUntil([&] { return view->Camera().eye.x != unmoved.eye.x; }));
        failure = CheckPanes(view, "camera");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void plotsAndValuesShowEveryRecordingAndTheDifferences() {
        // The same motion with value 3 (the object's angle) 2.5 higher all through.
        const std::string shifted = [&] {
            std::string out;
            for (std::size_t k = 0; k < fineTimes.size(); ++k) {
                const SimFrame& r = fineRecords[k + 1];
                char line[512];
                std::snprintf(line, sizeof line, "%.9g", fineTimes[k]);
                std::string text = line;
                for (int v = 1; v < kSimFrameValueCount; ++v) {
                    std::snprintf(line, sizeof line, " %.9g",
                                  double(r.value[v]) + (v == 3 ? 2.5 : 0.0));
                    text += line;
                }
                out += text + "\n";
            }
            return out;
        }();
        WriteFile(At("shifted.dat").toStdString(), shifted);
        CMainFrame* frame =
            Start({"--data", At("fine.dat"), "--compare", At("shifted.dat"), "--compare",
                   At("coarse.dat"), "--plot", "angle,f1j1", "--values", "--plot-diff"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(WaitIndexed(view));
        CPlotDock* plot = PlotDockOf(frame);
        QVERIFY(plot);
        // Two values, each for two more recordings and their differences to the first.
        const std::vector<QCPGraph*>& graphs = plot->ComparedGraphs();
        QCOMPARE(graphs.size(), std::size_t(8));
        const std::vector<SimFrame> coarse = ReadInOrder(At("coarse.dat").toLocal8Bit(), 16);
        const auto values = [](QCPGraph* g) {
            std::vector<std::pair<double, double>> points;
            for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
                points.emplace_back(it->key, it->value);
            return points;
        };
        // The coarse recording's angle (its own curve) is its file's, record for record.
        const auto coarseAngle = values(graphs[4]);
        QVERIFY(graphs[4]->name().contains(QStringLiteral("coarse.dat")));
        QCOMPARE(coarseAngle.size(), std::size_t(16));
        for (std::size_t k = 0; k < 16; ++k) {
            QCOMPARE(coarseAngle[k].first, coarseTimes[k]);
            QCOMPARE(coarseAngle[k].second, double(coarse[k + 1].value[3]));
        }
        // The shifted copy differs by the shift in the angle and by nothing in f1j1.
        const auto angleShift = values(graphs[1]), jointShift = values(graphs[3]);
        QVERIFY(graphs[1]->name().contains(QStringLiteral("shifted.dat − fine.dat")));
        QCOMPARE(angleShift.size(), fineTimes.size());
        for (const auto& [t, d] : angleShift)
            QVERIFY2(std::abs(d - 2.5) < 1e-4, qPrintable(QString::number(d)));
        for (const auto& [t, d] : jointShift) QCOMPARE(d, 0.0);
        // Against the coarse one only within its time span: 0 to 0.375 s.
        const auto coarseDiff = values(graphs[5]);
        QVERIFY(!coarseDiff.empty());
        QVERIFY(coarseDiff.back().first <= coarseTimes.back());
        QVERIFY(coarseDiff.size() < fineTimes.size());

        // The Values dock: a column a recording, each its recording's record at the time.
        CValuesDock* valuesDock = ValuesDockOf(frame);
        QVERIFY(valuesDock);
        QVERIFY(view->SeekToRecord(9));
        const long long b = ShownAt(coarseTimes, fineTimes[8]);
        QCOMPARE(valuesDock->RunValueText(1, 3), QString::fromStdString(FormatRecordValue(float(
                                                     double(fineRecords[9].value[3]) + 2.5))));
        QCOMPARE(valuesDock->RunValueText(2, 3),
                 QString::fromStdString(
                     FormatRecordValue(coarse[static_cast<std::size_t>(b)].value[3])));
        QCOMPARE(valuesDock->Table()->horizontalHeaderItem(valuesDock->RunColumn(2))->text(),
                 QStringLiteral("coarse.dat"));

        // The plot's values export: a column per value and recording, named in the header.
        QString error;
        QVERIFY2(plot->ExportCsv(At("values.csv"), &error), qPrintable(error));
        QFile csv(At("values.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), qsizetype(fineTimes.size() + 1));
        QCOMPARE(lines[0], QStringLiteral("time (fine.dat),time (shifted.dat),time (coarse.dat),"
                                          "angle (fine.dat),angle (shifted.dat),angle (coarse.dat),"
                                          "f1j1 (fine.dat),f1j1 (shifted.dat),f1j1 (coarse.dat)"));
    }

    void recordingsAddedFromTheWindow() {
        CMainFrame* frame = Start({"--data", At("fine.dat")});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(WaitIndexed(view));
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) view->m_pInfoDlg->OnBnClickedClose();
        app_test::Activate(frame);
        auto* add = Bar(frame)->findChild<QToolButton*>(QStringLiteral("addRecording"));
        QVERIFY2(add, "the bar has an Add recording button");
        QCOMPARE(add->text(), QStringLiteral("Add recording…"));
        QVERIFY(view->ComparedRuns() == nullptr);

        QVERIFY(AddRecording(frame, At("coarse.dat")));
        QCOMPARE(view->ComparedRuns()->Size(), std::size_t(2));
        QTest::keyClick(frame, Qt::Key_Right);
        const QString failure = CheckPanes(view, "added");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // One that cannot be read is told; the others go on.
        QVERIFY(!AddRecording(frame, At("missing.dat")));
        QVERIFY(RunUntil([&] { return frame->findChild<QMessageBox*>("compareError"); }));
        auto* box = frame->findChild<QMessageBox*>("compareError");
        QVERIFY(box->text().contains(At("missing.dat")));
        box->close();
        QCOMPARE(view->ComparedRuns()->Size(), std::size_t(2));
        QVERIFY(AddRecording(frame, At("coarse.dat")));
        QVERIFY(AddRecording(frame, At("fine.dat")));
        QCOMPARE(view->ComparedRuns()->Size(), std::size_t(4));
        QCOMPARE(view->ComparedRuns()->At(2).Name(), std::string("coarse.dat (2)"));
        QVERIFY(!AddRecording(frame, At("coarse.dat")));  // a fifth
        QVERIFY(RunUntil([&] { return frame->findChild<QMessageBox*>("compareError"); }));
        frame->findChild<QMessageBox*>("compareError")->close();
        QVERIFY(RunFrames(1));
        QCOMPARE(view->ShownRecords().size(), std::size_t(4));
    }
};

TACTILO_GUI_TEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
