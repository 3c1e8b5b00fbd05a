// The Plot and Values docks as real windows, on the bundled sample and on small files.
#include <qcustomplot.h>

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <vector>

#include "analysis/Signals.h"
#include "docks/PlotDock.h"
#include "docks/ValuesDock.h"
#include "playback/RecordSeries.h"
#include "playback/RecordValues.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "support/GuiTestSupport.h"
#include "support/RecordReading.h"

using testing_support::ReadAll;

namespace {

// A main window holding one dock, as the program shows it.
struct DockHost {
    // The window takes ownership of the dock and of the central widget, so tests create the dock
    // with new and never delete it. The dock is gone once the host leaves scope.
    QMainWindow window;
    explicit DockHost(QDockWidget* dock) {
        window.resize(900, 600);
        window.setCentralWidget(new QWidget);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.show();
    }
};

}  // namespace

// Qt Test runs the private slots as separate tests, with init() before each of them. Every test
// builds its own dock, so they share nothing but the sample read from disk.
class DocksTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_sample = ReadAll(TACTILO_SAMPLE_DATA); }

    void plotHasEveryRecordOfTheSample() {
        // Later waits compare against the literal 3000, so a sample of another length fails here
        // first.
        QCOMPARE(m_sample.size(), std::size_t(3000));
        // The numbers given to the dock are indices into SimFrame::value. The 3 here is the same 3
        // as in r.value[3] below.
        auto* dock = new CPlotDock({3});
        DockHost host(dock);
        dock->Load(TACTILO_SAMPLE_DATA);
        QTRY_VERIFY(dock->Loaded());
        // Waited for separately from Loaded(), so the test does not rely on the points being in
        // the graph at the moment loading is reported done.
        QTRY_COMPARE(dock->Graph(0)->data()->size(), 3000);
        // One point per record, the file's values at the file's times as the text says them.
        const std::vector<double> times = testing_support::TimesOfLines(TACTILO_SAMPLE_DATA);
        // Must hold before the loop, which steps the time and point iterators once per record
        // without checking for their ends.
        QCOMPARE(times.size(), m_sample.size());
        auto point = dock->Graph(0)->data()->constBegin();
        auto time = times.begin();
        for (const SimFrame& r : m_sample) {
            // The times are compared as doubles read from the text, not with r.value[0]. A float
            // holds 20.01 only to about eight digits, while QCOMPARE on doubles tolerates about
            // one part in 10^12.
            QCOMPARE(point->key, *time++);
            QCOMPARE(point->value, double(r.value[3]));
            ++point;
        }
        // The y axis spans value 3 of the whole run, the time axis the whole run.
        float low = m_sample[0].value[3], high = low;
        for (const SimFrame& r : m_sample) {
            low = std::min(low, r.value[3]);
            high = std::max(high, r.value[3]);
        }
        const QCPRange y = dock->Plot()->yAxis->range();
        // The axis may leave a margin, but at most 5% of the span at either end. For values from 0
        // to 40, the lower end must lie between -2 and 0 and the upper end between 40 and 42.
        QVERIFY(y.lower <= low && y.lower >= low - 0.05 * (high - low));
        QVERIFY(y.upper >= high && y.upper <= high + 0.05 * (high - low));
        QCOMPARE(dock->TimeLow(), times.front());
        QCOMPARE(dock->TimeHigh(), times.back());
        // The legend names the value.
        QVERIFY(dock->Graph(0)->name().startsWith(QStringLiteral("angle: object orientation")));
    }

    void cursorAndClickToSeek() {
        auto* dock = new CPlotDock({3, 4, 8});
        DockHost host(dock);
        dock->Load(TACTILO_SAMPLE_DATA);
        QTRY_VERIFY(dock->Loaded());
        QTRY_COMPARE(dock->Graph(2)->data()->size(), 3000);
        std::vector<long long> sought;
        dock->onSeek = [&](long long k) { sought.push_back(k); };
        // The first, a middle and the last record. Records count from 1, so record k is m_sample[k
        // - 1].
        for (long long k : {1LL, 1500LL, 3000LL}) {
            const double t = m_sample[std::size_t(k - 1)].value[0];
            dock->SetCurrentRecord(k, t);
            QCOMPARE(dock->CursorTime(), t);
            QCOMPARE(dock->CurrentRecord(), k);
            // The last record's time is the axis's high end, which can map one pixel past the plot
            // area, because QRect::right() is left + width - 1. With left 50 and width 800 the
            // time maps to 850, while the last column is 849, where the cursor is held.
            QCOMPARE(dock->CursorPixel(), std::min(qRound(dock->TimeToPixel(t)),
                                                   dock->Plot()->axisRect()->rect().right()));
        }
        // A click asks for the record nearest the time under the pointer: over the whole run
        // a pixel holds a few records, so it is within half a pixel of t = 20.0.
        QCustomPlot* plot = dock->Plot();
        // Pixel positions depend on the layout and the axis range, so the plot is redrawn before
        // they are read.
        plot->replot();
        // Half the time covered by one pixel. The axis is linear, so pixels 0 and 1 serve as well
        // as any neighbouring pair.
        const double halfPixel = 0.5 * (dock->PixelToTime(1) - dock->PixelToTime(0));
        QPoint at(qRound(dock->TimeToPixel(20.0)), plot->axisRect()->center().y());
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(sought.size(), std::size_t(1));
        // Rounding 20.0 to a whole pixel moves the time by up to half a pixel. The extra 0.01 s
        // allows for the distance from there to the nearest record.
        QVERIFY(std::abs(m_sample[std::size_t(sought[0] - 1)].value[0] - 20.0) <= halfPixel + 0.01);
        // Zoomed in with the wheel until records lie pixels apart, the click at the pixel of
        // t = 20.0 asks for the record whose time is 20.0.
        while (dock->TimeToPixel(20.01) - dock->TimeToPixel(20.0) < 3) {
            // An angle delta of 120 is one wheel notch. The loop ends once 0.01 s spans three
            // pixels. Rounding then moves the click by at most half a pixel, well short of the 1.5
            // pixels at which a neighbouring record would be nearer.
            QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(plot, &wheel);
            // Zooming keeps the time under the pointer in place, and that is only nearly 20.0.
            // Without aiming again, the small error would grow in pixels with each step.
            at.setX(qRound(dock->TimeToPixel(20.0)));
        }
        plot->replot();
        sought.clear();
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(sought.size(), std::size_t(1));
        QCOMPARE(m_sample[std::size_t(sought[0] - 1)].value[0], 20.0f);
        QCOMPARE(sought[0], 2001LL);
        // Back to the whole run, where the drag from 20 s to 25 s lies inside the view. The pixel
        // for 20.0 has to be worked out again.
        dock->ShowWholeRun();
        plot->replot();
        at.setX(qRound(dock->TimeToPixel(20.0)));
        // Dragging goes on seeking, a record for each place.
        sought.clear();
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, at);
        const QPoint later(qRound(dock->TimeToPixel(25.0)), at.y());
        // Built by hand so that the event reports the left button as held during the move. The
        // button argument itself is NoButton, as for any mouse move.
        QMouseEvent move(QEvent::MouseMove, later, plot->mapToGlobal(later), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, later);
        // One seek for the press and one for the move. The release, at the same place as the move,
        // adds none.
        QCOMPARE(sought.size(), std::size_t(2));
        QVERIFY(std::abs(m_sample[std::size_t(sought[1] - 1)].value[0] - 25.0f) <=
                0.5f * float(dock->PixelToTime(1) - dock->PixelToTime(0)) + 0.01f);
    }

    void zoomAndPanTheTimeAxis() {
        auto* dock = new CPlotDock({3});
        DockHost host(dock);
        dock->Load(TACTILO_SAMPLE_DATA);
        QTRY_VERIFY(dock->Loaded());
        QTRY_COMPARE(dock->Graph(0)->data()->size(), 3000);
        QCustomPlot* plot = dock->Plot();
        plot->replot();
        const double whole = dock->TimeHigh() - dock->TimeLow();
        // The wheel zooms about the time under the pointer.
        const QPoint at(qRound(dock->TimeToPixel(10.0)), plot->axisRect()->center().y());
        // A delta of 240 is two notches in a single event.
        QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        const double zoomed = dock->TimeHigh() - dock->TimeLow();
        QVERIFY(zoomed < whole * 0.7);
        // The pointer sits on a whole pixel, so the time under it is only close to 10.0. The
        // allowance is 1% of the visible span, or 0.2 s if 20 s are in view.
        QVERIFY(std::abs(dock->PixelToTime(at.x()) - 10.0) < zoomed / 100);
        // Fewer points in view: the drawing holds those and one either side.
        QVERIFY(dock->Graph(0)->data()->size() < 3000);
        // The first point held lies before the visible range, so the line enters from the plot's
        // left edge instead of starting inside it.
        QVERIFY(dock->Graph(0)->data()->constBegin()->key < dock->TimeLow());
        // The right button drags the axis: dragging left shows later times.
        const double low = dock->TimeLow();
        QTest::mousePress(plot, Qt::RightButton, Qt::NoModifier, at);
        const QPoint left(at.x() - 50, at.y());
        QMouseEvent move(QEvent::MouseMove, left, plot->mapToGlobal(left), Qt::NoButton,
                         Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::RightButton, Qt::NoModifier, left);
        QVERIFY(dock->TimeLow() > low);
        // Panning shifts both ends by the same amount, so the span left by the wheel zoom is
        // unchanged.
        QCOMPARE(dock->TimeHigh() - dock->TimeLow(), zoomed);
        // The tool bar's buttons.
        auto* bar = dock->findChild<QToolBar*>(QStringLiteral("plotToolBar"));
        QVERIFY(bar);
        bar->findChild<QAction*>(QStringLiteral("zoomOut"))->trigger();
        QVERIFY(dock->TimeHigh() - dock->TimeLow() > zoomed);
        bar->findChild<QAction*>(QStringLiteral("wholeRun"))->trigger();
        const std::vector<double> times = testing_support::TimesOfLines(TACTILO_SAMPLE_DATA);
        QCOMPARE(dock->TimeLow(), times.front());
        QCOMPARE(dock->TimeHigh(), times.back());
        // Showing the whole run must also bring back the points that were dropped while zoomed in.
        QCOMPARE(dock->Graph(0)->data()->size(), 3000);
    }

    void longRecordingsAreDrawnDecimated() {
        // 10^6 records fed as another pass would: the drawing stays near two points a column.
        auto* dock = new CPlotDock({3});
        DockHost host(dock);
        std::vector<std::pair<long long, SimFrame>> batch;
        for (long long k = 1; k <= 1000000; ++k) {
            SimFrame f = {};
            f.value[0] = float(k * 1e-3);
            // One record of 50 among values within -1 to 1. Thinning that merely took every n-th
            // record would most likely lose it, so the peak check below shows that extremes
            // survive.
            f.value[3] = k == 654321 ? 50.0f : float(std::sin(k * 1e-3));
            batch.emplace_back(k, f);
        }
        // The batch goes straight into the series without Load(), so no file is involved and the
        // drawing can be checked right after Refresh().
        dock->Series().AddBatch(batch);
        dock->Refresh();
        const int columns = dock->Plot()->axisRect()->width();
        // Two points a column, with room for one more column on either side. For 800 columns that
        // is at most 1604 points out of 10^6. The check after it sets a floor, so that a nearly
        // empty drawing does not pass.
        QVERIFY(dock->Graph(0)->data()->size() <= 2 * (columns + 2));
        QVERIFY(dock->Graph(0)->data()->size() > columns);
        double peak = -1e9;
        for (const auto& p : *dock->Graph(0)->data()) peak = std::max(peak, p.value);
        QCOMPARE(peak, 50.0);
    }

    void exportsThePictureAndTheValues() {
        auto* dock = new CPlotDock({3, 8});
        DockHost host(dock);
        dock->Load(TACTILO_SAMPLE_DATA);
        QTRY_VERIFY(dock->Loaded());
        QTRY_COMPARE(dock->Graph(0)->data()->size(), 3000);
        QString error;
        QVERIFY2(dock->ExportPicture(QStringLiteral("plot.png"), &error), qPrintable(error));
        const QImage png(QStringLiteral("plot.png"));
        // The picture has the size of the plot widget in pixels.
        QCOMPARE(png.size(), dock->Plot()->size());
        QVERIFY2(dock->ExportPicture(QStringLiteral("plot.svg"), &error), qPrintable(error));
        QFile svg(QStringLiteral("plot.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray drawing = svg.readAll();
        QVERIFY(drawing.contains("<svg"));
        // Either element shows that the curves are in the file as vector shapes, not just an empty
        // svg frame.
        QVERIFY(drawing.contains("<path") || drawing.contains("<polyline"));
        // The folder does not exist, so the export must return false and put the path into the
        // error text.
        QVERIFY(!dock->ExportPicture(QStringLiteral("no/such/dir/plot.png"), &error));
        QVERIFY(error.contains(QStringLiteral("no/such/dir")));

        QVERIFY2(dock->ExportCsv(QStringLiteral("values.csv"), &error), qPrintable(error));
        QFile csv(QStringLiteral("values.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(csv.readLine(), QByteArray("time,angle,f2j1\n"));
        for (const SimFrame& r : m_sample) {
            // Fields are split at commas, so a decimal comma in a number would give more than
            // three fields and fail the count.
            const QList<QByteArray> fields = csv.readLine().trimmed().split(',');
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0].toFloat(), r.value[0]);
            QCOMPARE(fields[1].toFloat(), r.value[3]);
            QCOMPARE(fields[2].toFloat(), r.value[8]);
        }
        // No rows follow the last record, so the file is the header plus one row per record.
        QVERIFY(csv.atEnd());
    }

    void numbersHaveAPointInACommaLocale() {
        // German writes 0,25 for 0.25. The default locale is set before the docks are made, so
        // they are built under it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto* dock = new CPlotDock({3});
        DockHost host(dock);
        dock->Load(TACTILO_SAMPLE_DATA);
        QTRY_VERIFY(dock->Loaded());
        QTRY_COMPARE(dock->Graph(0)->data()->size(), 3000);
        dock->ZoomTime(0.01, 10.0);  // ticks a fraction of a second apart
        dock->Plot()->replot();
        const QVector<QString> labels = dock->Plot()->xAxis->tickVectorLabels();
        QVERIFY(!labels.isEmpty());
        // Guards against an empty check: labels of whole seconds hold no decimal mark, and would
        // pass the comma test without proving anything.
        bool fraction = false;
        for (const QString& l : labels) {
            QVERIFY2(!l.contains(QLatin1Char(',')), qPrintable(l));
            fraction = fraction || l.contains(QLatin1Char('.'));
        }
        QVERIFY(fraction);
        // This dock is never shown. ValueText() gives the new text straight after SetRecord(),
        // without waiting for a screen refresh.
        CValuesDock values;
        SimFrame f = {};
        f.value[3] = -0.25f;
        values.SetRecord(1, f);
        QCOMPARE(values.ValueText(3), QStringLiteral("-0.25"));
        // The default locale belongs to the whole process, so it is set back for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    void valuesShowTheFilesValues() {
        auto* dock = new CValuesDock;
        DockHost host(dock);
        const std::size_t n = m_sample.size();
        for (std::size_t k : {std::size_t(1), n / 2, n}) {
            dock->SetRecord(static_cast<long long>(k), m_sample[k - 1]);
            QCOMPARE(dock->RecordText(), QStringLiteral("Record %1").arg(k));
            for (int v = 0; v < kSimFrameValueCount; ++v) {
                bool ok = false;
                QCOMPARE(dock->ValueText(v).toFloat(&ok), m_sample[k - 1].value[v]);
                QVERIFY(ok);
            }
            // On the screen within a refresh.
            QTRY_VERIFY(dock->OnScreen());
            // The cells are compared only after OnScreen(), because ValueText() can be ahead of
            // what the table shows.
            for (int v = 0; v < kSimFrameValueCount; ++v)
                QCOMPARE(dock->Table()->item(v, CValuesDock::kValue)->text(), dock->ValueText(v));
            QCOMPARE(dock->findChild<QLabel*>(QStringLiteral("record"))->text(),
                     dock->RecordText());
        }
        // Names, units and meanings stand beside them.
        QTableWidget* table = dock->Table();
        // The record's own values, then those derived from it.
        QCOMPARE(table->rowCount(), kSignalCount);
        // A signal's number is its row. Rows below kSimFrameValueCount are the record's own
        // values, and the derived ones come after them.
        QCOMPARE(table->item(kTip1Gap, CValuesDock::kName)->text(), QStringLiteral("tip1.gap"));
        QCOMPARE(table->item(3, CValuesDock::kName)->text(), QStringLiteral("angle"));
        QCOMPARE(table->item(3, CValuesDock::kUnit)->text(), QStringLiteral("deg"));
        QCOMPARE(table->item(18, CValuesDock::kMeaning)->text(),
                 QStringLiteral("side of the square object"));
        // Only texts that change are set again.
        const long long before = dock->TextsSet();
        // The same record again: no text differs, so the count of texts set must not move.
        dock->SetRecord(static_cast<long long>(n), m_sample[n - 1]);
        QCOMPARE(dock->TextsSet(), before);
        SimFrame next = m_sample[n - 1];
        next.value[0] += 1;
        next.value[5] += 1;
        dock->SetRecord(static_cast<long long>(n) + 1, next);
        // The time and the angle, and what the first fingertip's move changes of its derived
        // values.
        SignalRow was, now;
        // The expected count comes from deriving both records with the same functions. Both
        // pointers are null in both calls, so the two rows can differ only through the frames.
        FillRow(m_sample[n - 1], Derive(nullptr, m_sample[n - 1], nullptr, ContactTolerance()),
                was);
        FillRow(next, Derive(nullptr, next, nullptr, ContactTolerance()), now);
        long long derivedChanged = 0;
        // Texts are compared, not numbers, because a change too small to alter the formatted text
        // does not set a cell. Each differing text adds 1.
        for (int v = kSimFrameValueCount; v < kSignalCount; ++v)
            derivedChanged += FormatRecordValue(was.value[v]) != FormatRecordValue(now.value[v]);
        QVERIFY(derivedChanged >= 2);  // at least the fingertip's centre moved
        // The 2 stands for value[0] and value[5]. If four derived texts change, the count rises by
        // six. The record label changes as well but is not counted.
        QCOMPARE(dock->TextsSet(), before + 2 + derivedChanged);
    }

    void ctrlCCopiesNameValueAndUnit() {
        auto* dock = new CValuesDock;
        DockHost host(dock);
        // Record 2001 is m_sample[2000], whose time is 20.0, the number expected in the copied
        // text.
        dock->SetRecord(2001, m_sample[2000]);
        QTableWidget* table = dock->Table();
        table->setFocus();
        table->selectRow(0);
        // Adds row 3 to the selection. A second selectRow() would replace row 0 instead.
        table->selectionModel()->select(table->model()->index(3, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QString expected =
            QStringLiteral("time\t%1\tsec\nangle\t%2\tdeg\n")
                .arg(QString::fromStdString(FormatRecordValue(20.0f)),
                     QString::fromStdString(FormatRecordValue(m_sample[2000].value[3])));
        QTRY_COMPARE(QApplication::clipboard()->text(), expected);
        // Nothing selected: every value.
        table->clearSelection();
        // Each row ends in one line break, so counting them counts the rows copied.
        QCOMPARE(dock->CopyText().count(QLatin1Char('\n')), kSignalCount);
    }

private:
    // The sample's records in file order, filled again by init() before each test.
    std::vector<SimFrame> m_sample;
};

TACTILO_GUI_TEST_MAIN(DocksTest)
#include "DocksTest.moc"
