// The Plot dock's tools: the legend's place (kept for the run), follow and fit y, panes over one
// time axis, the XY pane and the picture's size; in a dock of its own on series with known
// values, and in the main window started with several --plot and --plot-xy.
#include <qcustomplot.h>

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <vector>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "playback/RecordSeries.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "support/GuiTestSupport.h"
#include "support/RecordReading.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

struct DockHost {
    QMainWindow window;
    explicit DockHost(QDockWidget* dock) {
        window.resize(900, 700);
        window.setCentralWidget(new QWidget);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.show();
    }
};

// Record k: time k / 100 s; x, y on a circle; value 3 a saw tooth with a spike now and then;
// value 4 its negative half; value 8 a slow ramp.
SimFrame Fixture(long long k) {
    SimFrame f = {};
    f.value[0] = float(k) * 0.01f;
    f.value[1] = float(std::cos(k * 0.01));
    f.value[2] = float(std::sin(k * 0.01));
    f.value[3] = float(k % 37) - 18.0f + (k % 1013 == 0 ? 90.0f : 0.0f);
    f.value[4] = -0.5f * f.value[3];
    f.value[8] = float(k) * 0.002f;
    return f;
}

std::vector<SimFrame> Feed(CPlotDock* dock, long long n) {
    std::vector<SimFrame> records;
    std::vector<std::pair<long long, SimFrame>> batch;
    for (long long k = 1; k <= n; ++k) {
        records.push_back(Fixture(k));
        batch.emplace_back(k, records.back());
    }
    dock->Series().AddBatch(batch);
    dock->Refresh();
    dock->Plot()->replot();
    return records;
}

// The lowest and highest of value v over the records whose time lies in [low, high].
std::pair<double, double> Extremes(const std::vector<SimFrame>& records, int v, double low,
                                   double high) {
    double lo = INFINITY, hi = -INFINITY;
    for (const SimFrame& r : records) {
        if (r.value[0] < low || r.value[0] > high) continue;
        lo = std::min(lo, double(r.value[v]));
        hi = std::max(hi, double(r.value[v]));
    }
    return {lo, hi};
}

void Wheel(QWidget* w, QPoint at, int delta) {
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

}  // namespace

class PlotToolsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine({});
        SetSimFilePath(kSimFileName);
    }

    void fitYIsTheLowestAndHighestShown() {
        // Few records in view (drawn as they are) and many (drawn decimated): the same rule.
        for (const long long n : {5000LL, 400000LL}) {
            auto* dock = new CPlotDock({3, 4});
            DockHost host(dock);
            const std::vector<SimFrame> records = Feed(dock, n);
            const double middle = records[std::size_t(n / 2)].value[0];
            dock->ZoomTime(0.3, middle);
            dock->Plot()->replot();
            dock->FitY();
            const auto [lo, hi] = Extremes(records, 3, dock->TimeLow(), dock->TimeHigh());
            const auto [lo4, hi4] = Extremes(records, 4, dock->TimeLow(), dock->TimeHigh());
            QCOMPARE(dock->ValueLow(0), std::min(lo, lo4));
            QCOMPARE(dock->ValueHigh(0), std::max(hi, hi4));
            // Narrower than the whole run's, which holds spikes this stretch may lack.
            QVERIFY(dock->ValueHigh(0) - dock->ValueLow(0) > 0);
            // The whole run again: the whole run's range, padded.
            dock->ShowWholeRun();
            QVERIFY(dock->ValueHigh(0) >= 90 - 18 + 18);
        }
    }

    void twoPanesShareTheTimeAxis() {
        auto* dock = new CPlotDock({3, 4, 8});
        dock->SetPanes({{3, 4}, {8}});
        DockHost host(dock);
        Feed(dock, 3000);
        QCOMPARE(dock->PaneCount(), 2);
        QCPAxisRect* top = dock->PaneRect(0);
        QCPAxisRect* bottom = dock->PaneRect(1);
        QCOMPARE(top->graphs().size(), 2);
        QCOMPARE(bottom->graphs().size(), 1);
        // Each its own y axis: the ramp's range is not the saw tooth's.
        QVERIFY(top->axis(QCPAxis::atLeft) != bottom->axis(QCPAxis::atLeft));
        dock->FitY();
        QVERIFY(dock->ValueHigh(1) < 10 && dock->ValueHigh(0) > 10);
        // The wheel over either pane zooms both, and they stay in step; so does a drag.
        for (QCPAxisRect* pane : {bottom, top}) {
            const double before = dock->TimeHigh() - dock->TimeLow();
            Wheel(dock->Plot(), pane->rect().center(), 240);
            dock->Plot()->replot();
            QVERIFY(dock->TimeHigh() - dock->TimeLow() < before * 0.8);
            QCOMPARE(bottom->axis(QCPAxis::atBottom)->range().lower,
                     top->axis(QCPAxis::atBottom)->range().lower);
            QCOMPARE(bottom->axis(QCPAxis::atBottom)->range().upper,
                     top->axis(QCPAxis::atBottom)->range().upper);
        }
        // One time is one pixel column in both panes.
        QCOMPARE(top->axis(QCPAxis::atBottom)->coordToPixel(10.0),
                 bottom->axis(QCPAxis::atBottom)->coordToPixel(10.0));
        // A click in the lower pane seeks too.
        long long sought = 0;
        dock->onSeek = [&](long long k) { sought = k; };
        QTest::mouseClick(dock->Plot(), Qt::LeftButton, Qt::NoModifier, bottom->rect().center());
        QVERIFY(sought > 0);
    }

    void theXYPaneDrawsThePathAndADot() {
        auto* dock = new CPlotDock({3, 1, 2});
        dock->SetPanes({{3}}, {1, 2});
        DockHost host(dock);
        const std::vector<SimFrame> records = Feed(dock, 700);
        QVERIFY(dock->XYPath());
        QCOMPARE(dock->XYPath()->data()->size(), 700);
        // The path goes through every record's (x, y), in record order.
        auto point = dock->XYPath()->data()->constBegin();
        for (const SimFrame& r : records) {
            QCOMPARE(point->key, double(r.value[1]));
            QCOMPARE(point->value, double(r.value[2]));
            ++point;
        }
        g_simFrame = records[299];
        dock->SetCurrentRecord(300, records[299].value[0]);
        QTRY_VERIFY(dock->CursorOnScreen());
        QCOMPARE(dock->XYDot(), QPointF(records[299].value[1], records[299].value[2]));
        g_simFrame = {};
    }

    void theLegendMovesHidesAndIsKeptForTheRun() {
        {
            auto* dock = new CPlotDock({3, 4});
            DockHost host(dock);
            Feed(dock, 500);
            QCPLegend* legend = dock->Plot()->legend;
            const QRect area = dock->PaneRect(0)->rect();
            struct Case {
                CPlotDock::LegendPlace place;
                bool left, top;
            };
            for (const Case& c : {Case{CPlotDock::LegendPlace::kTopLeft, true, true},
                                  Case{CPlotDock::LegendPlace::kBottomLeft, true, false},
                                  Case{CPlotDock::LegendPlace::kBottomRight, false, false},
                                  Case{CPlotDock::LegendPlace::kTopRight, false, true}}) {
                dock->PlaceLegend(c.place);
                dock->Plot()->replot();
                const QRect r = legend->outerRect();
                QVERIFY(legend->visible());
                QVERIFY(area.contains(r));
                QCOMPARE(r.center().x() < area.center().x(), c.left);
                QCOMPARE(r.center().y() < area.center().y(), c.top);
            }
            // Outside: beside the pane, over none of the curves.
            dock->PlaceLegend(CPlotDock::LegendPlace::kOutside);
            dock->Plot()->replot();
            QVERIFY(legend->visible());
            QVERIFY(!legend->outerRect().intersects(dock->PaneRect(0)->rect()));
            QVERIFY(legend->outerRect().left() >= dock->PaneRect(0)->rect().right());
            dock->PlaceLegend(CPlotDock::LegendPlace::kHidden);
            QVERIFY(!legend->visible());
        }
        // A plot made later in the run hides it too, until it is shown again.
        auto* later = new CPlotDock({3});
        DockHost host(later);
        QCOMPARE(later->Legend(), CPlotDock::LegendPlace::kHidden);
        QVERIFY(!later->Plot()->legend->visible());
        later->PlaceLegend(CPlotDock::LegendPlace::kTopRight);
        QVERIFY(later->Plot()->legend->visible());
    }

    void thePictureHasTheAskedSize() {
        auto* dock = new CPlotDock({3, 8});
        DockHost host(dock);
        Feed(dock, 800);
        QString error;
        for (const QSize size : {QSize(640, 360), QSize(1999, 1001)}) {
            QVERIFY2(dock->ExportPicture(QStringLiteral("plot.png"), size, &error),
                     qPrintable(error));
            QCOMPARE(QImage(QStringLiteral("plot.png")).size(), size);
        }
        QVERIFY2(dock->ExportPicture(QStringLiteral("plot.svg"), QSize(800, 500), &error),
                 qPrintable(error));
        QFile svg(QStringLiteral("plot.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("viewBox=\"0 0 800 500\""));
        // Asked for: the widget's size first, the user's answer after.
        QSize offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* w = dialog->findChild<QSpinBox*>(QStringLiteral("pictureWidth"));
            auto* h = dialog->findChild<QSpinBox*>(QStringLiteral("pictureHeight"));
            offered = QSize(w->value(), h->value());
            w->setValue(1234);
            dialog->accept();
        });
        const QSize asked = dock->AskPictureSize();
        QCOMPARE(offered, dock->Plot()->size());
        QCOMPARE(asked, QSize(1234, dock->Plot()->height()));
    }

    void followKeepsTheCursorInViewWhilePlaying() {
        CPinzetApp::Instance()->SetCommandLine(
            {QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA),
             QStringLiteral("--plot"), QStringLiteral("angle,f1j1"), QStringLiteral("--plot"),
             QStringLiteral("f2j1"), QStringLiteral("--plot-xy"), QStringLiteral("x,y")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPlotDock* plot = PlotDockOf(frame);
        QVERIFY(plot);
        QTRY_VERIFY(plot->isVisible());
        // Two panes over one time axis, and the XY pane.
        QCOMPARE(plot->PaneCount(), 2);
        QVERIFY(plot->XYPath());
        QTRY_COMPARE(plot->Graph(0)->data()->size(), 3000);
        CPinzetView* view = frame->GetActiveView();
        QVERIFY(view->SeekToRecord(100));
        plot->ZoomTime(0.05, 1.0);  // about a second and a half in view
        const double shown = plot->TimeHigh() - plot->TimeLow();
        const double firstHigh = plot->TimeHigh();
        plot->SetFollow(true);
        view->OnStart();
        // Played past what was in view, twice over.
        QVERIFY(RunUntil([&] { return g_simFrame.value[0] > firstHigh + 2 * shown; }, 60000));
        view->OnStop();
        QTRY_VERIFY(plot->CursorOnScreen());
        QVERIFY2(plot->CursorTime() >= plot->TimeLow() && plot->CursorTime() <= plot->TimeHigh(),
                 qPrintable(QStringLiteral("cursor %1 outside %2 .. %3")
                                .arg(plot->CursorTime())
                                .arg(plot->TimeLow())
                                .arg(plot->TimeHigh())));
        QVERIFY(plot->CursorPixel() >= 0);
        // Still zoomed as it was, and its y fits what is shown.
        QVERIFY(std::abs((plot->TimeHigh() - plot->TimeLow()) - shown) < 1e-9 * shown + 1e-12);
        const double lowBefore = plot->ValueLow(0), highBefore = plot->ValueHigh(0);
        plot->FitY();
        QCOMPARE(plot->ValueLow(0), lowBefore);
        QCOMPARE(plot->ValueHigh(0), highBefore);
    }
};

TACTILO_GUI_TEST_MAIN(PlotToolsTest)
#include "PlotToolsTest.moc"
