// What the replay bar, the Plot and the Values docks cost the frame loop, counted on the real
// widgets of the real main window (started with --plot and --values on the bundled sample):
// playing relays nothing out and repaints no window behind them; a redrawn picture of the same
// record repaints nothing of theirs; a value that stays the same is never painted again; and
// when playing stops between two refreshes, the last record is what they show.
#include <qcustomplot.h>

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <vector>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/Scrubber.h"
#include "docks/ValuesDock.h"
#include "panels/EnergyDlg.h"
#include "playback/RecordValues.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "support/RecordReading.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

// Paint and layout events, counted for every object, and the regions painted of the objects
// asked for.
class EventCounts : public QObject {
public:
    explicit EventCounts(std::vector<QObject*> regionsOf = {}) : m_regionsOf(std::move(regionsOf)) {
        qApp->installEventFilter(this);
    }
    ~EventCounts() override { qApp->removeEventFilter(this); }

    long Count(QObject* object, QEvent::Type type) const {
        const auto found = m_counts.find({object, type});
        return found == m_counts.end() ? 0 : found->second;
    }
    QRegion Painted(QObject* object) const {
        const auto found = m_regions.find(object);
        return found == m_regions.end() ? QRegion() : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint || type == QEvent::LayoutRequest) ++m_counts[{watched, type}];
        if (type == QEvent::Paint &&
            std::find(m_regionsOf.begin(), m_regionsOf.end(), watched) != m_regionsOf.end())
            m_regions[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    std::vector<QObject*> m_regionsOf;
    std::map<std::pair<QObject*, QEvent::Type>, long> m_counts;
    std::map<QObject*, QRegion> m_regions;
};

}  // namespace

class DockPaintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_sample = ReadAll(TACTILO_SAMPLE_DATA); }

    void cleanup() {
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine({});
        SetSimFilePath(kSimFileName);
    }

    void playingRelaysNothingOutAndRepaintsNothingBehindTheDocks() {
        const Docked docked = Start({QStringLiteral("--loop")});
        QVERIFY2(docked.Ready(), "the main window with its docks shown");
        auto [frame, view, bar, plot, values] = docked;
        QTableWidget* table = values->Table();
        // Rows of the record's own values that are the same in every record of the file.
        std::vector<int> steady;
        for (int v = 0; v < kSimFrameValueCount; ++v) {
            bool same = true;
            for (const SimFrame& f : m_sample) same = same && f.value[v] == m_sample[0].value[v];
            if (same) steady.push_back(v);
        }
        QVERIFY(!steady.empty());
        QRegion steadyCells;
        for (int v : steady) steadyCells += table->visualRect(table->model()->index(v, 1));
        steadyCells &= table->viewport()->rect();
        QVERIFY2(!steadyCells.isEmpty(), "no unchanging value in view");

        view->OnStart();
        QVERIFY(RunFrames(20));  // shown, laid out and playing
        EventCounts counts({table->viewport()});
        const long long textsBefore = bar->TextsSet();
        const long long recordBefore = view->CurrentRecord();
        QVERIFY(RunFrames(300));
        QCOMPARE(view->m_bRunning, 1);
        QVERIFY(view->CurrentRecord() != recordBefore);

        // New texts are painted where they stand: nothing grows or shrinks, so nothing is laid
        // out again, and the windows behind them are not painted.
        QWidget* behind[] = {frame,          bar,
                             plot,           values,
                             bar->widget(),  values->widget(),
                             plot->widget(), frame->statusBar()};
        for (QWidget* w : behind) {
            QCOMPARE(counts.Count(w, QEvent::LayoutRequest), 0L);
            QVERIFY2(counts.Count(w, QEvent::Paint) == 0,
                     qPrintable(w->metaObject()->className() + QStringLiteral(" painted")));
        }
        // What changes is painted, no more often than it is set.
        QVERIFY(counts.Count(bar->Readout(), QEvent::Paint) > 0);
        QVERIFY(counts.Count(bar->Readout(), QEvent::Paint) <= bar->TextsSet() - textsBefore + 1);
        QVERIFY(counts.Count(table->viewport(), QEvent::Paint) > 0);
        // A value that is the same in every record is never painted again.
        QVERIFY(!counts.Painted(table->viewport()).isEmpty());
        QVERIFY2(!counts.Painted(table->viewport()).intersects(steadyCells),
                 "an unchanging value was painted");
        view->OnStop();
    }

    void theSamePictureAgainRepaintsNothingOfTheDocks() {
        const Docked docked = Start({});
        QVERIFY2(docked.Ready(), "the main window with its docks shown");
        auto [frame, view, bar, plot, values] = docked;
        // Every record counted and in the plot, so that neither has anything of its own left to
        // draw.
        const int n = static_cast<int>(m_sample.size());
        QTRY_COMPARE(plot->Graph(0)->data()->size(), n);
        QTRY_VERIFY(bar->Scrubber()->maximum() == n && !bar->ReadoutText().contains(u'…'));
        QVERIFY(view->SeekToRecord(1500));
        QTRY_VERIFY(values->OnScreen() && plot->CursorOnScreen() && bar->ShowsCurrentRecord());
        QVERIFY(SettleView(view));
        QWidget* cursor = plot->Plot()->findChild<QWidget*>(QStringLiteral("plotCursor"));
        QLabel* record = values->findChild<QLabel*>(QStringLiteral("record"));
        QVERIFY(cursor && record);
        // (The plot itself repaints when more of the file's values come in, which the index may
        // still tell it of: its cursor is what follows the record.)
        QWidget* docks[] = {bar->Readout(),
                            bar->Scrubber(),
                            bar->MeasuredRate(),
                            cursor,
                            values->Table()->viewport(),
                            record};
        // Frames of the same record until one goes by with nothing of the docks painted (what
        // the seek itself changed may reach the screen a pass late); a redraw that repainted
        // them every time never gets there.
        const auto anyPainted = [&](const EventCounts& counts) {
            QString painted;
            for (QWidget* w : docks)
                if (counts.Count(w, QEvent::Paint) > 0) painted += w->objectName() + u' ';
            return painted;
        };
        const auto redraw = [&] {
            const long frames = PaintedFrames();
            view->Invalidate();
            return RunUntil([&] { return PaintedFrames() > frames; });
        };
        QString painted = QStringLiteral("not yet");
        for (int round = 0; round < 50 && !painted.isEmpty(); ++round) {
            EventCounts counts;
            QVERIFY(redraw());
            painted = anyPainted(counts);
        }
        QVERIFY2(painted.isEmpty(), qPrintable(painted));
        {
            EventCounts counts;
            // The picture drawn again, and the record it shows asked for again.
            for (int i = 0; i < 5; ++i) QVERIFY(redraw());
            QVERIFY(view->SeekToRecord(1500));
            QVERIFY(redraw());
            QVERIFY(SettleView(view));
            painted = anyPainted(counts);
            QVERIFY2(painted.isEmpty(), qPrintable(painted + QStringLiteral("painted")));
        }
        // The counting sees a change.
        EventCounts counts;
        QVERIFY(view->SeekToRecord(1501));
        QVERIFY(RunUntil([&] {
            return counts.Count(bar->Readout(), QEvent::Paint) > 0 &&
                   counts.Count(values->Table()->viewport(), QEvent::Paint) > 0 &&
                   counts.Count(record, QEvent::Paint) > 0;
        }));
    }

    void theLastRecordShowsWhenPlayingStops() {
        const Docked docked = Start({});
        QVERIFY2(docked.Ready(), "the main window with its docks shown");
        auto [frame, view, bar, plot, values] = docked;
        const long long n = static_cast<long long>(m_sample.size());
        QTRY_COMPARE(bar->Scrubber()->maximum(), static_cast<int>(n));
        // What the bar shows the moment playing stops at the end, most likely a few frames
        // after its last refresh.
        QString readoutAtStop;
        int scrubberAtStop = 0;
        connect(view, &CPinzetView::RunningChanged, this, [&](bool running) {
            if (running) return;
            readoutAtStop = bar->Readout()->text();
            scrubberAtStop = bar->Scrubber()->value();
        });
        view->OnStart();
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }, 60000));
        QCOMPARE(view->CurrentRecord(), n);
        QCOMPARE(scrubberAtStop, static_cast<int>(n));
        QCOMPARE(readoutAtStop, bar->ReadoutText());
        QVERIFY(readoutAtStop.startsWith(QStringLiteral("record %1 / %1 ").arg(n)));
        // The docks within a refresh.
        QVERIFY(RunUntil([&] { return values->OnScreen() && plot->CursorOnScreen(); }));
        QCOMPARE(values->findChild<QLabel*>(QStringLiteral("record"))->text(),
                 QStringLiteral("Record %1").arg(n));
        const SimFrame& last = m_sample.back();
        for (int v = 0; v < kSimFrameValueCount; ++v)
            QCOMPARE(values->Table()->item(v, CValuesDock::kValue)->text(),
                     QString::fromStdString(FormatRecordValue(last.value[v])));
        QCOMPARE(plot->CurrentRecord(), n);
        QWidget* cursor = plot->Plot()->findChild<QWidget*>(QStringLiteral("plotCursor"));
        QVERIFY(cursor && cursor->isVisible());
        QCOMPARE(cursor->x(), plot->CursorPixel());
    }

    void theScrubberRepaintsWhenItsHandleMoves() {
        CScrubber scrubber;
        scrubber.resize(600, 24);
        scrubber.setRange(1, 1000000);
        scrubber.setValue(500000);
        scrubber.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scrubber));
        // Shown and painted: event loop passes until one paints nothing of it.
        bool quiet = false;
        for (int round = 0; round < 50 && !quiet; ++round) {
            EventCounts counts;
            int passes = 0;
            QVERIFY(RunUntil([&] { return ++passes > 3; }));
            quiet = counts.Count(&scrubber, QEvent::Paint) == 0;
        }
        QVERIFY(quiet);
        EventCounts counts;
        // Ten records of a million are far less than a pixel.
        for (int k = 500001; k <= 500010; ++k) {
            scrubber.setValue(k);
            QCOMPARE(scrubber.value(), k);
        }
        int passes = 0;
        QVERIFY(RunUntil([&] { return ++passes > 3; }));
        QCOMPARE(counts.Count(&scrubber, QEvent::Paint), 0L);
        // A tenth of the range is many pixels.
        scrubber.setValue(600000);
        QVERIFY(RunUntil([&] { return counts.Count(&scrubber, QEvent::Paint) > 0; }));
        QCOMPARE(scrubber.value(), 600000);
    }

private:
    // The main window and its docks, each found and shown.
    struct Docked {
        CMainFrame* frame = nullptr;
        CPinzetView* view = nullptr;
        CReplayBar* bar = nullptr;
        CPlotDock* plot = nullptr;
        CValuesDock* values = nullptr;
        bool Ready() const { return frame && bar && plot && values; }
    };

    Docked Start(QStringList more) {
        Docked d;
        d.frame = StartWindow(std::move(more));
        if (d.frame == nullptr) return d;
        d.view = View();
        d.bar = d.frame->findChild<CReplayBar*>();
        d.plot = PlotDockOf(d.frame);
        d.values = ValuesDockOf(d.frame);
        if (!d.bar || !d.plot || !d.values ||
            !RunUntil([&] { return d.plot->isVisible() && d.values->isVisible(); }))
            d.frame = nullptr;
        return d;
    }

    CMainFrame* StartWindow(QStringList more) {
        QStringList args = {QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA),
                            QStringLiteral("--plot"), QStringLiteral("angle,f1j1"),
                            QStringLiteral("--values")};
        args += more;
        CPinzetApp::Instance()->SetCommandLine(args);
        CMainFrame* frame = StartMainWindow();
        if (frame == nullptr) return nullptr;
        frame->resize(1280, 900);
        CPinzetView* view = View();
        // The panel's own repaints are not the docks'.
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) view->m_pInfoDlg->OnBnClickedClose();
        return frame;
    }

    std::vector<SimFrame> m_sample;
};

TACTILO_GUI_TEST_MAIN(DockPaintTest)
#include "DockPaintTest.moc"
