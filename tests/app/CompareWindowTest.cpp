// Two recordings of different time steps in the window: after steps, scrubbing and playing
// through real keys and mouse clicks, each pane shows the record its run should show by time,
// checked against the records read as the player reads them and against the headless export
// of that record at the pane's size; the names and "ended" in the panes' corners; one camera
// for every pane; recordings added from the window.
#include <qcustomplot.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "AppTestSupport.h"
#include "ReplayTestSupport.h"
#include "analysis/Contact.h"
#include "analysis/HandChain.h"
#include "analysis/Signals.h"
#include "app/CompareWindow.h"
#include "app/CompareWindowLoader.h"
#include "app/MainFrame.h"
#include "app/PlotDocksSetup.h"
#include "docks/BarText.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "export/ExportRun.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/RecordValues.h"
#include "playback/RunSet.h"
#include "res/CommandIds.h"
#include "scene/Scene.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "support/ModalGuard.h"
#include "support/RunFixtures.h"
#include "view/CompareRenderer.h"
#include "view/ContactOverlay.h"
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

Vec3 Minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Unit(Vec3 a) {
    const double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
double Distance(Vec3 a, Vec3 b) {
    return std::sqrt(Dot(Minus(a, b), Minus(a, b)));
}

// The camera's frame as gluLookAt makes it (forward, side, up) and the tangent of half its
// vertical field of view.
struct ViewFrame {
    Vec3 f, s, u;
    double t;
};
ViewFrame FrameOf(const CameraPose& c) {
    const Vec3 f = Unit(Minus(c.center, c.eye));
    const Vec3 s = Unit(Cross(f, Vec3{0, 1, 0}));
    return {f, s, Cross(s, f), std::tan(c.fovy * 3.14159265358979323846 / 360.0)};
}

// The point of the floor (the plane y = kFloorHeight) seen through window point (wx, wy) of a
// pane w × h pixels drawn with `camera` (wx from the pane's left, wy from its bottom, as
// OpenGL counts): the ray from the eye through that point met with the plane.
Vec3 FloorThrough(const CameraPose& c, double wx, double wy, int w, int h) {
    const auto [f, s, u, t] = FrameOf(c);
    const double nx = 2.0 * wx / w - 1.0, ny = 2.0 * wy / h - 1.0;
    const double a = static_cast<double>(w) / h;
    const Vec3 d{f.x + (s.x * nx * a + u.x * ny) * t, f.y + (s.y * nx * a + u.y * ny) * t,
                 f.z + (s.z * nx * a + u.z * ny) * t};
    const double along = (kFloorHeight - c.eye.y) / d.y;
    return {c.eye.x + d.x * along, c.eye.y + d.y * along, c.eye.z + d.z * along};
}

// Where point p of the scene is seen in a pane w × h drawn with `camera`: pixel column from the
// pane's left, row from the top.
QPointF Projected(const CameraPose& c, Vec3 p, int w, int h) {
    const auto [f, s, u, t] = FrameOf(c);
    const Vec3 v = Minus(p, c.eye);
    const double a = static_cast<double>(w) / h;
    const double nx = Dot(v, s) / (Dot(v, f) * t * a), ny = Dot(v, u) / (Dot(v, f) * t);
    return {(nx + 1) / 2 * w, h - (ny + 1) / 2 * h};
}

}  // namespace

// A recording as the test knows it from its file: its text times and its records as the player
// reads them, and the name the window gives it.
struct Recording {
    QString path;
    QString name;
    std::vector<double> times;
    std::vector<SimFrame> records;  // [k], k from 1
};

// The cursor's places by time, worked out from the files: every time at which some recording
// shows another record (these recordings' times increase), in order.
std::vector<double> PlacesOf(const std::vector<const Recording*>& runs) {
    std::vector<double> places;
    for (const Recording* run : runs)
        places.insert(places.end(), run->times.begin(), run->times.end());
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

// What each recording shows with the cursor at time t, and what its label adds.
struct Expected {
    std::vector<long long> records;
    std::vector<QString> labels;
};

Expected ByTime(const std::vector<const Recording*>& runs, double t) {
    Expected e;
    for (const Recording* run : runs) {
        e.records.push_back(ShownAt(run->times, t));
        e.labels.push_back(run->name + (t > run->times.back()    ? QStringLiteral(" (ended)")
                                        : t < run->times.front() ? QStringLiteral(" (waiting)")
                                                                 : QString()));
    }
    return e;
}

Expected ByRecord(const std::vector<const Recording*>& runs, long long k) {
    Expected e;
    for (const Recording* run : runs) {
        const long long n = static_cast<long long>(run->times.size());
        e.records.push_back(std::min(k, n));
        e.labels.push_back(run->name + (k > n ? QStringLiteral(" (ended)") : QString()));
    }
    return e;
}

class CompareWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    Recording fine, coarse, longer;
    std::vector<double> fineTimes, coarseTimes;
    std::vector<SimFrame> fineRecords, coarseRecords;

    QString At(const QString& name) const { return dir.filePath(name); }

    Recording Load(const QString& file, const QString& name, long long count) {
        Recording r;
        r.path = At(file);
        r.name = name;
        r.times = TextTimes(r.path.toStdString());
        r.records = ReadInOrder(r.path.toLocal8Bit().constData(), count);
        return r;
    }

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

    // Every pane against what its run should show now, read and drawn another way: the records
    // shown, the first run's values, each pane's pixels against the export of its record at
    // the pane's size, and each label.
    QString CheckPanes(CPinzetView* view, const std::vector<const Recording*>& runs,
                       const Expected& want, const QString& after) {
        const std::size_t n = runs.size();
        const long long a = want.records[0];
        if (view->CurrentRecord() != a)
            return after + QStringLiteral(": the replay shows record %1, wanted %2")
                               .arg(view->CurrentRecord())
                               .arg(a);
        if (!Same(g_simFrame, runs[0]->records[static_cast<std::size_t>(a)]))
            return after + ": the first run's values are not record " + QString::number(a);
        view->Invalidate();
        const long before = PaintedFrames();
        if (!RunUntil([&] { return PaintedFrames() > before; })) return after + ": no frame";
        if (view->ShownRecords() != want.records) {
            QStringList shown, wanted;
            for (long long k : view->ShownRecords()) shown << QString::number(k);
            for (long long k : want.records) wanted << QString::number(k);
            return after + QStringLiteral(": panes show %1, wanted %2")
                               .arg(shown.join(" and "), wanted.join(" and "));
        }
        if (view->RunLabels().size() < n) return after + ": a label is missing";
        for (std::size_t i = 0; i < n; ++i)
            if (view->RunLabels()[i]->text() != want.labels[i])
                return after + QStringLiteral(": label \"%1\", wanted \"%2\"")
                                   .arg(view->RunLabels()[i]->text(), want.labels[i]);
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
        // A pane drawn in its place in the view may round a pixel on an edge the other way.
        const int budget = w * h / 5000 + 2;
        for (std::size_t i = 0; i < n; ++i) {
            const PaneSpan pane = PaneOf(int(i), int(n), w);
            const long long k = want.records[i];
            const QImage expected = Exported(runs[i]->path, k, pane.width, h, camera);
            const int off = PixelsBeyond(shown, QRect(pane.x, 0, pane.width, h), expected, labels);
            if (off > budget) {
                SaveArtefact(shown, after + "-view");
                return after + QStringLiteral(": %1 pixels of pane %2 differ from record %3")
                                   .arg(off)
                                   .arg(i + 1)
                                   .arg(k);
            }
        }
        return {};
    }

    // The panes at the place the bar shows, by time.
    QString CheckPlace(CPinzetView* view, CReplayBar* bar,
                       const std::vector<const Recording*>& runs, const std::vector<double>& places,
                       const QString& after) {
        const int p = bar->Scrubber()->value();
        if (p < 1 || p > int(places.size()))
            return after + ": the bar stands at " + QString::number(p);
        return CheckPanes(view, runs, ByTime(runs, places[std::size_t(p - 1)]), after);
    }

    // The window, once the replay and every recording to compare are indexed.
    static CMainFrame* StartIndexed(const QStringList& args) {
        CMainFrame* frame = Start(args);
        if (frame == nullptr) return nullptr;
        CPinzetView* view = frame->GetActiveView();
        if (!WaitIndexed(view)) return nullptr;
        const std::size_t runs = std::size_t(args.count(QStringLiteral("--compare")));
        if (runs > 0 &&
            !RunUntil(
                [&] { return view->ComparedRuns() && view->ComparedRuns()->Size() == runs + 1; },
                120000))
            return nullptr;
        return frame;
    }

    CMainFrame* StartShown(const QStringList& args) {
        CMainFrame* frame = StartIndexed(args);
        if (frame == nullptr) return nullptr;
        CPinzetView* view = frame->GetActiveView();
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) view->m_pInfoDlg->OnBnClickedClose();
        app_test::Activate(frame);
        return frame;
    }

    // Plays with Space from the start until the bar has passed `place`, then stops with Space.
    static bool PlayPast(CMainFrame* frame, CPinzetView* view, CReplayBar* bar, int place) {
        QTest::keyClick(frame, Qt::Key_Home);
        QTest::keyClick(frame, Qt::Key_Space);
        if (!view->m_bRunning) return false;
        while (view->m_bRunning && bar->Scrubber()->value() <= place)
            if (!RunFrames(1)) return false;
        if (view->m_bRunning) QTest::keyClick(frame, Qt::Key_Space);
        return view->m_bRunning == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // 0.01 s × 60; a shorter run of 0.025 s × 16 that turns the other way; and one of
        // 0.025 s × 36 that goes on after the first has ended.
        WriteFile(At("fine.dat").toStdString(), MakeRecording(60, 0.01, 300));
        WriteFile(At("coarse.dat").toStdString(), MakeRecording(16, 0.025, -200));
        WriteFile(At("long.dat").toStdString(), MakeRecording(36, 0.025, -200));
        fine = Load("fine.dat", "fine.dat", 60);
        coarse = Load("coarse.dat", "coarse.dat", 16);
        longer = Load("long.dat", "long run", 36);
        fineTimes = fine.times;
        coarseTimes = coarse.times;
        fineRecords = fine.records;
        coarseRecords = coarse.records;
    }
    void init() { GuardModals(); }
    void cleanup() {
        End();
        ClearModalHandlers();
        const QStringList stray = TakeUnexpectedModals();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void eachPaneShowsItsRunsRecordAfterStepsScrubbingAndPlaying() {
        CMainFrame* frame =
            StartShown({"--data", fine.path, "--compare", longer.path, "--name", "long run"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        QVERIFY(bar);
        QVERIFY(view->ComparedRuns() && view->ComparedRuns()->Size() == 2);
        const std::vector<const Recording*> runs{&fine, &longer};
        // The bar spans every time at which either shows another record: 60 of the first, the
        // second's 12 between them and its 12 after the first has ended.
        const std::vector<double> places = PlacesOf(runs);
        QCOMPARE(places.size(), std::size_t(84));
        QCOMPARE(bar->Scrubber()->maximum(), 84);
        QCOMPARE(bar->Scrubber()->value(), 1);
        QString failure = CheckPlace(view, bar, runs, places, "start");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->RunLabels()[0]->text(), QStringLiteral("fine.dat"));
        QCOMPARE(view->RunLabels()[1]->text(), QStringLiteral("long run"));

        // Steps with the keys, the step button and the scrubber, each through real input: each
        // goes to the next time either recording changes at (0.01, 0.02, 0.025, 0.03, ...).
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(frame, Qt::Key_Right);
            QCOMPARE(bar->Scrubber()->value(), i + 2);
            failure = CheckPlace(view, bar, runs, places, QStringLiteral("step %1").arg(i + 1));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        QCOMPARE(view->CurrentRecord(), 4);  // at 0.04 s, the third step being the second's
        QCOMPARE(view->ShownRecords().at(1), 2);
        auto* forward = bar->findChild<QToolButton*>(QStringLiteral("stepForward"));
        QTest::mouseClick(forward, Qt::LeftButton);
        QCOMPARE(bar->Scrubber()->value(), 6);
        failure = CheckPlace(view, bar, runs, places, "button");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTest::keyClick(frame, Qt::Key_Left);
        QCOMPARE(bar->Scrubber()->value(), 5);
        failure = CheckPlace(view, bar, runs, places, "step back");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // A click far along the scrubber: past the first recording's end, which holds its last
        // record and says so.
        QSlider* scrubber = bar->Scrubber();
        {
            // The handle dragged with the mouse to near the scrubber's end.
            QStyleOptionSlider option;
            option.initFrom(scrubber);
            option.orientation = scrubber->orientation();
            option.minimum = scrubber->minimum();
            option.maximum = scrubber->maximum();
            option.sliderPosition = option.sliderValue = scrubber->value();
            const QPoint handle =
                scrubber->style()
                    ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, scrubber)
                    .center();
            const QPoint to(scrubber->width() * 19 / 20, handle.y());
            QTest::mousePress(scrubber, Qt::LeftButton, {}, handle);
            for (int step = 1; step <= 5; ++step)
                QTest::mouseMove(scrubber, handle + (to - handle) * step / 5);
            QTest::mouseRelease(scrubber, Qt::LeftButton, {}, to);
        }
        QVERIFY2(RunUntil([&] { return scrubber->value() > 72; }),
                 qPrintable(QString::number(scrubber->value())));
        QVERIFY(places[std::size_t(scrubber->value() - 1)] > fine.times.back());
        failure = CheckPlace(view, bar, runs, places, "scrub");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->CurrentRecord(), 60);
        QCOMPARE(view->RunLabels()[0]->text(), QStringLiteral("fine.dat (ended)"));

        // Play with Space, stop with Space past the first's end; play on to the end, where
        // playing stops by itself.
        QVERIFY(PlayPast(frame, view, bar, 74));
        QVERIFY(scrubber->value() > 74);
        failure = CheckPlace(view, bar, runs, places, "play");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTest::keyClick(frame, Qt::Key_Space);
        QVERIFY(RunUntil([&] { return !view->m_bRunning; }));
        QCOMPARE(scrubber->value(), 84);
        failure = CheckPlace(view, bar, runs, places, "played to the end");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->ShownRecords(), (std::vector<long long>{60, 36}));

        // The readouts: where the cursor stands, and each recording's record.
        QVERIFY(bar->ShowsCurrentRecord());
        QCOMPARE(bar->ReadoutText(), QStringLiteral("step 84 / 84 · t = 0.875 s / 0.875 s"));
        QCOMPARE(RunsReadoutText(frame),
                 QStringLiteral("fine.dat 60 / 60 (ended) · long run 36 / 36"));
        auto* readout = bar->findChild<CBarText*>(QStringLiteral("runsReadout"));
        QVERIFY(readout && readout->isVisible());
        QCOMPARE(readout->Text(), RunsReadoutText(frame));

        // Home, then End with the keys.
        QTest::keyClick(frame, Qt::Key_Home);
        QCOMPARE(scrubber->value(), 1);
        QTest::keyClick(frame, Qt::Key_End);
        QCOMPARE(scrubber->value(), 84);
        failure = CheckPlace(view, bar, runs, places, "end");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // Looping goes on from the first place once the longer recording has ended, not the
        // first: Space at the end starts again from the first place, and the loop wraps.
        QTest::mouseClick(bar->LoopButton(), Qt::LeftButton);
        QVERIFY(bar->LoopButton()->isChecked());
        QTest::keyClick(frame, Qt::Key_Space);
        QVERIFY(view->m_bRunning);
        QVERIFY(RunUntil([&] { return scrubber->value() > 80; }));
        QVERIFY(RunUntil([&] { return scrubber->value() < 80; }));
        QVERIFY(view->m_bRunning);
        QTest::keyClick(frame, Qt::Key_Space);
        QCOMPARE(view->m_bRunning, 0);
        failure = CheckPlace(view, bar, runs, places, "looped");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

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
        failure = CheckPlace(view, bar, runs, places, "camera");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void aRateActsOnTheCursor() {
        // Paced at 5 s a second, the cursor's time drives both: played from the start it ends
        // at the longer recording's end, each pane on its record there.
        CMainFrame* frame = StartShown(
            {"--data", fine.path, "--compare", longer.path, "--name", "long run", "--rate", "5"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        QVERIFY(view->Replay()->Controller().Paced());
        QCOMPARE(bar->RateSelector()->currentData().toDouble(), 5.0);
        const std::vector<const Recording*> runs{&fine, &longer};
        const std::vector<double> places = PlacesOf(runs);
        QTest::keyClick(frame, Qt::Key_Space);
        QVERIFY(view->m_bRunning);
        QVERIFY(RunUntil([&] { return !view->m_bRunning; }));
        QCOMPARE(bar->Scrubber()->value(), int(places.size()));
        const QString failure = CheckPlace(view, bar, runs, places, "paced");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void byRecordEveryRunStepsByRecordNumber() {
        // The shorter first, the cursor over the longer one's 60 records.
        CMainFrame* frame =
            StartShown({"--data", coarse.path, "--compare", fine.path, "--sync", "record"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        const std::vector<const Recording*> runs{&coarse, &fine};
        QCOMPARE(bar->Scrubber()->maximum(), 60);
        for (int i = 0; i < 3; ++i) QTest::keyClick(frame, Qt::Key_Right);
        QCOMPARE(bar->Scrubber()->value(), 4);
        QString failure = CheckPanes(view, runs, ByRecord(runs, 4), "by record, step");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTest::keyClick(frame, Qt::Key_End);
        failure = CheckPanes(view, runs, ByRecord(runs, 60), "by record, end");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->RunLabels()[0]->text(), QStringLiteral("coarse.dat (ended)"));
        QTest::keyClick(frame, Qt::Key_Left);
        failure = CheckPanes(view, runs, ByRecord(runs, 59), "by record, back");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(RunsReadoutText(frame),
                 QStringLiteral("coarse.dat 16 / 16 (ended) · fine.dat 59 / 60"));
        // Played from the start it stops at the longest's last record.
        QTest::keyClick(frame, Qt::Key_Home);
        QTest::keyClick(frame, Qt::Key_Space);
        QVERIFY(RunUntil([&] { return !view->m_bRunning; }));
        QCOMPARE(bar->Scrubber()->value(), 60);
        failure = CheckPanes(view, runs, ByRecord(runs, 60), "by record, played");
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
            StartIndexed({"--data", At("fine.dat"), "--compare", At("shifted.dat"), "--compare",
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
        QVERIFY(
            RunUntil([&] { return view->ComparedRuns() && view->ComparedRuns()->Size() == 2; }));
        QTest::keyClick(frame, Qt::Key_Right);
        const std::vector<const Recording*> runs{&fine, &coarse};
        const QString failure = CheckPlace(view, Bar(frame), runs, PlacesOf(runs), "added");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // One that cannot be read is told; the others go on.
        QVERIFY(!AddRecording(frame, At("missing.dat")));
        QVERIFY(RunUntil([&] { return frame->findChild<QMessageBox*>("compareError"); }));
        auto* box = frame->findChild<QMessageBox*>("compareError");
        QVERIFY(box->text().contains(At("missing.dat")));
        box->close();
        QCOMPARE(view->ComparedRuns()->Size(), std::size_t(2));
        QVERIFY(AddRecording(frame, At("coarse.dat")));
        QVERIFY(RunUntil([&] { return view->ComparedRuns()->Size() == 3; }));
        QVERIFY(AddRecording(frame, At("fine.dat")));
        QVERIFY(RunUntil([&] { return view->ComparedRuns()->Size() == 4; }));
        QCOMPARE(view->ComparedRuns()->At(2).Name(), std::string("coarse.dat (2)"));
        QVERIFY(!AddRecording(frame, At("coarse.dat")));  // a fifth
        QVERIFY(RunUntil([&] { return frame->findChild<QMessageBox*>("compareError"); }));
        frame->findChild<QMessageBox*>("compareError")->close();
        QVERIFY(RunFrames(1));
        QCOMPARE(view->ShownRecords().size(), std::size_t(4));
    }

    void aLargeRecordingIsIndexedInTheBackground() {
        // Large enough that reading it through takes a while on any machine.
        const QString big = At("big.dat");
        WriteFile(big.toStdString(), MakeRecording(200000, 0.001, 20));
        CMainFrame* frame = StartShown({"--data", fine.path});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QStringList told;
        connect(frame->statusBar(), &QStatusBar::messageChanged, this,
                [&told](const QString& text) { told << text; });
        QVERIFY(AddRecording(frame, big));
        // Not indexed on the spot: nothing was added on the way, and the window goes on
        // meanwhile, told how far indexing got.
        QVERIFY(view->ComparedRuns() == nullptr);
        QVERIFY2(!told.isEmpty() && told.front().startsWith(QStringLiteral("Indexing big.dat: ")),
                 qPrintable(told.join(" | ")));
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&turns] { ++turns; });
        turn.start();
        QVERIFY(RunUntil([&] { return view->ComparedRuns() && view->ComparedRuns()->Size() == 2; },
                         120000));
        turn.stop();
        QVERIFY2(turns > 3, qPrintable(QString::number(turns)));
        QVERIFY2(told.contains(QStringLiteral("Added big.dat")), qPrintable(told.join(" | ")));
        // It plays with the other: at the end of all it shows its last record.
        QCOMPARE(view->ComparedRuns()->At(1).Count(), 200000);
        QTest::keyClick(frame, Qt::Key_End);
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(view->ShownRecords(), (std::vector<long long>{60, 200000}));
        QCOMPARE(view->RunLabels()[0]->text(), QStringLiteral("fine.dat (ended)"));
    }

    void closingTheWindowWhileARecordingIsIndexedIsSafe() {
        const QString big = At("big.dat");
        if (!QFile::exists(big)) WriteFile(big.toStdString(), MakeRecording(200000, 0.001, 20));
        CMainFrame* frame = StartShown({"--data", fine.path});
        QVERIFY(frame);
        QVERIFY(AddRecording(frame, big));
        QPointer<CompareWindowLoader> loader = frame->findChild<CompareWindowLoader*>();
        QVERIFY(loader);
        // The window goes while the file is read: the reading stops with it.
        End();
        QVERIFY(loader.isNull());
        // And the next window is as new.
        frame = StartShown({"--data", fine.path, "--compare", coarse.path});
        QVERIFY(frame);
        QCOMPARE(frame->GetActiveView()->ComparedRuns()->Size(), std::size_t(2));
    }

    void pickingInAPaneAimsAtWhatThatPaneShows() {
        CMainFrame* frame = StartShown({"--data", fine.path, "--compare", longer.path});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(view->FreeCameraEnabled());
        QWindow* surface = view->Surface();
        const double scale = surface->devicePixelRatio();
        const QImage picture = Picture(view);
        const int w = picture.width(), h = picture.height();
        const CameraPose start = view->Camera();
        // A double click a little in from the top left of each pane, where the floor is seen:
        // the look-at point becomes the floor's point under it in that pane's own picture.
        for (int i = 0; i < 2; ++i) {
            view->SetCamera(start);
            QVERIFY(RunFrames(1));
            const PaneSpan pane = PaneOf(i, 2, w);
            const QPoint at(int((pane.x + pane.width * 0.3) / scale), int(h * 0.08 / scale));
            const double x = at.x() * scale, row = h - at.y() * scale;
            // Where the pixel's middle sees the floor, and how far a pixel reaches on it.
            const Vec3 expected = FloorThrough(start, x - pane.x + 0.5, row + 0.5, pane.width, h);
            const double reach =
                Distance(FloorThrough(start, x - pane.x, row, pane.width, h),
                         FloorThrough(start, x - pane.x + 1, row + 1, pane.width, h));
            QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
            QVERIFY(RunUntil([&] { return Distance(view->Camera().center, start.center) > 0; }));
            const Vec3 picked = view->Camera().center;
            QVERIFY2(Distance(picked, expected) <= reach,
                     qPrintable(QStringLiteral("pane %1: picked (%2, %3, %4), wanted (%5, %6, %7) "
                                               "within %8")
                                    .arg(i + 1)
                                    .arg(picked.x)
                                    .arg(picked.y)
                                    .arg(picked.z)
                                    .arg(expected.x)
                                    .arg(expected.y)
                                    .arg(expected.z)
                                    .arg(reach)));
            QCOMPARE(view->Camera().eye.x, start.eye.x);
        }
    }

    void otherRecordingsAreInEveryPlotPaneAndDecimated() {
        // Two panes, and a recording of 200 000 records that goes on long after the first.
        const QString big = At("big.dat");
        if (!QFile::exists(big)) WriteFile(big.toStdString(), MakeRecording(200000, 0.001, 20));
        CMainFrame* frame = StartShown(
            {"--data", fine.path, "--compare", big, "--plot", "angle", "--plot", "f1j1"});
        QVERIFY(frame);
        CPlotDock* plot = PlotDockOf(frame);
        QVERIFY(plot);
        plot->show();
        QCOMPARE(plot->PaneCount(), 2);
        const std::vector<QCPGraph*>& graphs = plot->ComparedGraphs();
        QCOMPARE(graphs.size(), std::size_t(2));
        const std::vector<SimFrame> records = ReadInOrder(big.toLocal8Bit().constData(), 200000);
        const std::vector<double> times = TextTimes(big.toStdString());
        QCOMPARE(times.size(), std::size_t(200000));
        const struct {
            const char* name;
            int value;
        } panes[] = {{"angle · big.dat", 3}, {"f1j1 · big.dat", 4}};
        for (int p = 0; p < 2; ++p) {
            QCPGraph* graph = graphs[std::size_t(p)];
            QCOMPARE(graph->name(), QString::fromUtf8(panes[p].name));
            // In the pane that draws its value.
            QCOMPARE(graph->keyAxis()->axisRect(), plot->PaneRect(p));
            // The whole of it in view, a pair of points a pixel column at most, with the
            // lowest and highest of the file's values and its first and last times.
            QVERIFY(plot->TimeHigh() >= times.back());
            const int columns = plot->PaneRect(p)->width();
            QVERIFY2(graph->dataCount() > 0 && graph->dataCount() <= 2 * (columns + 2),
                     qPrintable(QStringLiteral("%1 points for %2 columns")
                                    .arg(graph->dataCount())
                                    .arg(columns)));
            double lo = HUGE_VAL, hi = -HUGE_VAL, drawnLo = HUGE_VAL, drawnHi = -HUGE_VAL;
            for (std::size_t k = 1; k <= 200000; ++k) {
                lo = std::min(lo, double(records[k].value[panes[p].value]));
                hi = std::max(hi, double(records[k].value[panes[p].value]));
            }
            for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
                drawnLo = std::min(drawnLo, it->value);
                drawnHi = std::max(drawnHi, it->value);
            }
            QCOMPARE(drawnLo, lo);
            QCOMPARE(drawnHi, hi);
            QCOMPARE(graph->data()->constBegin()->key, times.front());
            QCOMPARE((graph->data()->constEnd() - 1)->key, times.back());
        }
    }

    void contactsAreMarkedInEachPane() {
        CMainFrame* frame = StartShown(
            {"--data", fine.path, "--compare", longer.path, "--name", "long run", "--contacts"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        const std::vector<const Recording*> runs{&fine, &longer};
        const std::vector<double> places = PlacesOf(runs);
        // On to where the second shows its record 10, a fingertip reaching into the object.
        const auto place = std::find(places.begin(), places.end(), longer.times[9]);
        QVERIFY(place != places.end());
        const int p = int(place - places.begin()) + 1;
        while (bar->Scrubber()->value() < p) QTest::keyClick(frame, Qt::Key_Right);
        QCOMPARE(bar->Scrubber()->value(), p);
        const Expected want = ByTime(runs, places[std::size_t(p - 1)]);
        QCOMPARE(want.records[1], 10);
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(view->ShownRecords(), want.records);
        const QImage shown = Picture(view).convertToFormat(QImage::Format_RGB32);
        const int w = shown.width(), h = shown.height();
        // Each marker where its run's contact point is seen in that run's pane, in the colour
        // of its state.
        int markers = 0;
        bool secondMarked = false;
        for (std::size_t i = 0; i < 2; ++i) {
            const PaneSpan pane = PaneOf(int(i), 2, w);
            const SimFrame& r = runs[i]->records[std::size_t(want.records[i])];
            const HandPose pose = HandPoseOf(r);
            const double tolerance = CurrentContactTolerance().For(r.value[18]);
            for (int tip = 0; tip < 2; ++tip) {
                const TipContact contact = ContactOf(pose, tip, tolerance);
                if (contact.state == ContactState::kApart) continue;
                const float* colour = contact.state == ContactState::kTouching
                                          ? ContactOverlay::kTouchingColour
                                          : ContactOverlay::kPenetratingColour;
                const QPointF at = Projected(
                    view->Camera(),
                    Vec3{contact.closest.x * kSceneScale, contact.closest.y * kSceneScale, 0},
                    pane.width, h);
                const QPoint pixel(pane.x + int(std::floor(at.x())), int(std::floor(at.y())));
                QVERIFY(pixel.x() >= pane.x && pixel.x() < pane.x + pane.width);
                const QRgb c = shown.pixel(pixel);
                const QString where = QStringLiteral("pane %1 tip %2 at (%3, %4): %5")
                                          .arg(i + 1)
                                          .arg(tip)
                                          .arg(pixel.x())
                                          .arg(pixel.y())
                                          .arg(QColor(c).name());
                QVERIFY2(std::abs(qRed(c) - int(colour[0] * 255 + 0.5)) <= 2 &&
                             std::abs(qGreen(c) - int(colour[1] * 255 + 0.5)) <= 2 &&
                             std::abs(qBlue(c) - int(colour[2] * 255 + 0.5)) <= 2,
                         qPrintable(where));
                ++markers;
                secondMarked = secondMarked || i == 1;
            }
        }
        // The second run reaches in here (its report says so: records 2 to 20).
        QVERIFY(secondMarked);
        QVERIFY(markers >= 1);
    }

    void aRunThatStartsLaterWaitsAndOneThatEndsHolds() {
        // 0.025 s × 12 from 0.2 s: before its first record it shows that record and waits, after
        // its last it holds it; the first goes on to 0.59 s.
        WriteFile(At("late.dat").toStdString(), MakeRecording(12, 0.025, 40, 0.2));
        const Recording late = Load("late.dat", "late.dat", 12);
        CMainFrame* frame = StartShown({"--data", fine.path, "--compare", late.path});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        const std::vector<const Recording*> runs{&fine, &late};
        const std::vector<double> places = PlacesOf(runs);
        QCOMPARE(bar->Scrubber()->maximum(), int(places.size()));
        QString failure = CheckPlace(view, bar, runs, places, "start");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(view->RunLabels()[1]->text(), QStringLiteral("late.dat (waiting)"));
        QVERIFY(RunsReadoutText(frame).endsWith(QStringLiteral("late.dat 1 / 12 (waiting)")));
        // Through every place with the key; the panes are compared at some of them.
        for (int p = 2; p <= int(places.size()); ++p) {
            QTest::keyClick(frame, Qt::Key_Right);
            QCOMPARE(bar->Scrubber()->value(), p);
            const double t = places[std::size_t(p - 1)];
            const bool edge = t == late.times.front() || t == late.times.back() ||
                              (p > 1 && places[std::size_t(p - 2)] == late.times.back());
            if (!edge && p % 12 != 0) continue;
            failure = CheckPlace(view, bar, runs, places, QStringLiteral("place %1").arg(p));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        QCOMPARE(view->RunLabels()[1]->text(), QStringLiteral("late.dat (ended)"));
        QCOMPARE(view->RunLabels()[0]->text(), QStringLiteral("fine.dat"));
    }

    void aFileDroppedOnThePictureIsAdded() {
        CMainFrame* frame = StartShown({"--data", fine.path});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(coarse.path)});
        const QPointF at(view->Surface()->width() / 2, view->Surface()->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->Surface(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->Surface(), &drop);
        QVERIFY(
            RunUntil([&] { return view->ComparedRuns() && view->ComparedRuns()->Size() == 2; }));
        QCOMPARE(view->ComparedRuns()->At(1).Name(), std::string("coarse.dat"));
        // A missing one is told, and nothing else changes.
        data.setUrls({QUrl::fromLocalFile(At("gone.dat"))});
        QDropEvent dropGone(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->Surface(), &dropGone);
        QVERIFY(RunUntil([&] { return frame->findChild<QMessageBox*>("compareError"); }));
        auto* box = frame->findChild<QMessageBox*>("compareError");
        QVERIFY(box->text().contains(At("gone.dat")));
        box->close();
        QCOMPARE(view->ComparedRuns()->Size(), std::size_t(2));
    }

    // A followed recording grows, and the runs' places are counted once: nothing can be added.
    void nothingIsComparedWithAFollowedRecording() {
        CMainFrame* frame = StartShown({"--data", fine.path, "--follow"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(Bar(frame));
        QCOMPARE(Bar(frame)->findChild<QToolButton*>(QStringLiteral("addRecording")), nullptr);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(coarse.path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->Surface(), &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(view->ComparedRuns() == nullptr || view->ComparedRuns()->Size() == 1);
    }

    void aStartFarIntoTheFirstRecordingIsWhereTheRunsStart() {
        // Found only once the index has read that far, after the window is shown.
        const QString big = At("big.dat");
        if (!QFile::exists(big)) WriteFile(big.toStdString(), MakeRecording(200000, 0.001, 20));
        CMainFrame* frame =
            StartShown({"--data", big, "--start-record", "150000", "--compare", longer.path});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 150000; }));
        view->Invalidate();
        QVERIFY(RunFrames(2));
        QCOMPARE(view->CurrentRecord(), 150000);
        QCOMPARE(view->ShownRecords(), (std::vector<long long>{150000, 36}));
        QCOMPARE(view->RunLabels()[1]->text(), QStringLiteral("long.dat (ended)"));
    }

    void recordingsToCompareFromTheStartAreIndexedWhileTheWindowShows() {
        const QString big = At("big.dat");
        if (!QFile::exists(big)) WriteFile(big.toStdString(), MakeRecording(200000, 0.001, 20));
        CMainFrame* frame = Start({"--data", fine.path, "--compare", big});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        // The window is there with the first recording, told what is being read.
        QVERIFY(view->ComparedRuns() == nullptr);
        QVERIFY2(
            frame->statusBar()->currentMessage().startsWith(QStringLiteral("Indexing big.dat")),
            qPrintable(frame->statusBar()->currentMessage()));
        QVERIFY(RunUntil([&] { return view->ComparedRuns() && view->ComparedRuns()->Size() == 2; },
                         120000));
        QVERIFY(RunUntil([&] { return Bar(frame)->Scrubber()->maximum() == 200000; }));
        QCOMPARE(view->ComparedRuns()->At(0).Name(), std::string("fine.dat"));
        QCOMPARE(view->ComparedRuns()->At(1).Count(), 200000);
    }

    void restartPlaysTheRunsFromTheirStart() {
        CMainFrame* frame =
            StartShown({"--data", fine.path, "--compare", longer.path, "--name", "long run"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        QTest::keyClick(frame, Qt::Key_End);
        QCOMPARE(bar->Scrubber()->value(), 84);
        // Execute > Restart: from the first place of all, playing, on to the end of all.
        frame->RouteCommand(cmd::kRestart);
        QCOMPARE(view->CurrentPlace(), 1);
        QVERIFY(view->m_bRunning);
        QVERIFY(RunUntil([&] { return !view->m_bRunning; }));
        QCOMPARE(bar->Scrubber()->value(), 84);
        const std::vector<const Recording*> runs{&fine, &longer};
        const QString failure = CheckPlace(view, bar, runs, PlacesOf(runs), "restarted");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void trailsAreDrawnInEachPane() {
        CMainFrame* frame = StartShown({"--data", fine.path, "--compare", longer.path, "--name",
                                        "long run", "--contacts", "--trails", "10"});
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = Bar(frame);
        const std::vector<const Recording*> runs{&fine, &longer};
        const std::vector<double> places = PlacesOf(runs);
        // On to the second's record 20, one step after another.
        const int p =
            int(std::find(places.begin(), places.end(), longer.times[19]) - places.begin()) + 1;
        while (bar->Scrubber()->value() < p) QTest::keyClick(frame, Qt::Key_Right);
        const Expected want = ByTime(runs, places[std::size_t(p - 1)]);
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(view->ShownRecords(), want.records);
        const QImage shown = Picture(view).convertToFormat(QImage::Format_RGB32);
        const int w = shown.width(), h = shown.height();
        // The first fingertip's trail runs through the middle of the step from its run's
        // record k - 3 to k - 2, in that run's pane.
        const float* colour = ContactOverlay::kTrailColour[TrailHistory::kTip1];
        for (std::size_t i = 0; i < 2; ++i) {
            const PaneSpan pane = PaneOf(int(i), 2, w);
            const long long k = want.records[i];
            const HandPose a = HandPoseOf(runs[i]->records[std::size_t(k - 3)]);
            const HandPose b = HandPoseOf(runs[i]->records[std::size_t(k - 2)]);
            const Vec3 middle{(a.tip[0].centre.x + b.tip[0].centre.x) / 2 * kSceneScale,
                              (a.tip[0].centre.y + b.tip[0].centre.y) / 2 * kSceneScale, 0};
            const QPointF at = Projected(view->Camera(), middle, pane.width, h);
            const QPoint pixel(pane.x + int(std::floor(at.x())), int(std::floor(at.y())));
            bool found = false;
            // A line two pixels wide covers the pixel it passes through or its neighbour.
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const QRgb c = shown.pixel(pixel + QPoint(dx, dy));
                    found = std::abs(qRed(c) - int(colour[0] * 255 + 0.5)) <= 2 &&
                            std::abs(qGreen(c) - int(colour[1] * 255 + 0.5)) <= 2 &&
                            std::abs(qBlue(c) - int(colour[2] * 255 + 0.5)) <= 2;
                }
            QVERIFY2(found, qPrintable(QStringLiteral("pane %1: no trail at (%2, %3)")
                                           .arg(i + 1)
                                           .arg(pixel.x())
                                           .arg(pixel.y())));
        }
    }
};

TACTILO_GUI_TEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
