// The Plot and Values docks in the real main window, started with --plot and --values on the
// bundled sample: the plot's cursor follows the view, a click in the plot seeks the view, the
// values are the shown record's.
#include <qcustomplot.h>

#include <QFile>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "support/RecordReading.h"
#include "view/PinzetView.h"

using namespace testing_support;

// Starts the real main window in each test and checks the docks against the sample's records and
// the view's state. Options have to be set on the application before StartMainWindow, and cleanup
// then takes both window and options away again. Three things are held against each other: the
// records read once into m_sample, the global g_simFrame with the record on show, and what the
// docks report. The docks catch up through the event loop, so most of their state is awaited with
// the QTRY macros.
class PlotDocksAppTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_sample = ReadAll(TACTILO_SAMPLE_DATA); }

    // Qt Test runs this after each test function, failed ones included. The window goes first, so
    // it is no longer open when options and path change under it. The path matters to
    // plotGrowsWithAFileBeingWritten, which passes no --data.
    void cleanup() {
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine({});
        SetSimFilePath(kSimFileName);
    }

    void withoutOptionsThereAreNoDocks() {
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        QVERIFY(PlotDockOf(frame) == nullptr);
        QVERIFY(ValuesDockOf(frame) == nullptr);
        QVERIFY(frame->findChild<CReplayBar*>() == nullptr);
    }

    void plotFollowsAndSeeksTheView() {
        CPinzetApp::Instance()->SetCommandLine({QStringLiteral("--data"),
                                                QStringLiteral(TACTILO_SAMPLE_DATA),
                                                QStringLiteral("--plot"), QStringLiteral("3")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPlotDock* plot = PlotDockOf(frame);
        QVERIFY(plot);
        QTRY_VERIFY(plot->isVisible());
        // Asking for one dock creates both: this one exists but stays hidden, whereas without
        // options the lookup gives null.
        QVERIFY(!ValuesDockOf(frame)->isVisible());
        // The values come from the replay's pass over the file, not from one of the plot's.
        QVERIFY(!plot->ReadsFileItself());
        QTRY_COMPARE(plot->Graph(0)->data()->size(), 3000);
        QCOMPARE(plot->Values(), std::vector<int>{3});
        CPinzetView* view = View();
        QTRY_COMPARE(plot->CurrentRecord(), view->CurrentRecord());
        QCOMPARE(plot->CursorTime(), double(g_simFrame.value[0]));

        // Playing moves the cursor along with the view's record.
        view->OnStart();
        QVERIFY(RunUntil([&] { return view->CurrentRecord() > 50; }));
        // Playback has to stand still before the comparisons below, otherwise the view could move
        // on between reading its record and reading g_simFrame.
        view->OnStop();
        QTRY_COMPARE(plot->CurrentRecord(), view->CurrentRecord());
        QCOMPARE(plot->CursorTime(), double(g_simFrame.value[0]));
        QCOMPARE(g_simFrame.value[0], m_sample[std::size_t(view->CurrentRecord() - 1)].value[0]);

        // A click at the pixel of t = 20.0 (zoomed in so that records lie pixels apart) shows
        // the record whose time is 20.0.
        QCustomPlot* widget = plot->Plot();
        QPoint at(0, widget->axisRect()->center().y());
        plot->ZoomTime(0.02, 20.0);
        widget->replot();
        // Records lie 0.01 s apart. With at least 3 pixels between two of them, the half pixel
        // that qRound may shift the click cannot bring it nearer to a neighbour.
        QVERIFY(plot->TimeToPixel(20.01) - plot->TimeToPixel(20.0) >= 3);
        at.setX(qRound(plot->TimeToPixel(20.0)));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        // Record k has the time 0.01 (k - 1), so 20.0 belongs to record 2001. There is no waiting
        // here: the view must have moved by the time mouseClick returns, while the plot may follow
        // later.
        QCOMPARE(view->CurrentRecord(), 2001LL);
        QCOMPARE(g_simFrame.value[0], 20.0f);
        QTRY_COMPARE(plot->CurrentRecord(), 2001LL);
        QCOMPARE(plot->CursorTime(), 20.0);
        QCOMPARE(plot->CursorPixel(), at.x());
        // Dragging to a later time shows a later record.
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        const QPoint later(at.x() + 40, at.y());
        // A move event has no button of its own, hence NoButton; the left button still held down
        // goes into the buttons argument, which is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, later, widget->mapToGlobal(later), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, later);
        QVERIFY(view->CurrentRecord() > 2001);
        QCOMPARE(g_simFrame.value[0], m_sample[std::size_t(view->CurrentRecord() - 1)].value[0]);
    }

    void plotGrowsWithAFileBeingWritten() {
        QByteArray text;
        // Half seconds are exact in binary, and the fourth value, the one plotted here, equals k.
        // Index 14 therefore has the value 14 and the time 7.0.
        for (int k = 0; k < 10; ++k) text += RecordLine({k * 0.5f, 0, 0, float(k)});
        WriteSimFile(text);
        CPinzetApp::Instance()->SetCommandLine(
            {QStringLiteral("--follow"), QStringLiteral("--plot"), QStringLiteral("angle")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPlotDock* plot = PlotDockOf(frame);
        QTRY_COMPARE(plot->Graph(0)->data()->size(), 10);
        QFile file(QStringLiteral("gl.dat"));
        QVERIFY(file.open(QIODevice::Append));
        QByteArray more;
        for (int k = 10; k < 15; ++k) more += RecordLine({k * 0.5f, 0, 0, float(k)});
        file.write(more);
        file.close();
        QTRY_COMPARE(plot->Graph(0)->data()->size(), 15);
        QCOMPARE(plot->Graph(0)->data()->at(14)->value, 14.0);
        QCOMPARE(plot->TimeHigh(), 7.0);
        // Cut short: the file is read anew, and so is the plot.
        WriteSimFile(RecordLine({0, 0, 0, 5}) + RecordLine({1, 0, 0, 6}));
        // Two points, not 17: the points from before the cut must be gone.
        QTRY_COMPARE(plot->Graph(0)->data()->size(), 2);
        QCOMPARE(plot->Graph(0)->data()->at(1)->value, 6.0);
    }

    void valuesAreTheShownRecords() {
        CPinzetApp::Instance()->SetCommandLine({QStringLiteral("--data"),
                                                QStringLiteral(TACTILO_SAMPLE_DATA),
                                                QStringLiteral("--values")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CValuesDock* values = ValuesDockOf(frame);
        QVERIFY(values);
        QTRY_VERIFY(values->isVisible());
        QVERIFY(!PlotDockOf(frame)->isVisible());
        CPinzetView* view = View();
        const long long n = static_cast<long long>(m_sample.size());
        for (long long k : {1LL, n / 2, n}) {
            // The macro repeats the call until it returns true, so a seek refused at first does
            // not fail the test. Asking again for the same record does no harm.
            QTRY_VERIFY(view->SeekToRecord(k));
            // Wait for the new record's number before reading values, or those of the previous
            // record could be compared.
            QTRY_COMPARE(values->RecordText(), QStringLiteral("Record %1").arg(k));
            for (int v = 0; v < kSimFrameValueCount; ++v) {
                bool ok = false;
                // QCOMPARE allows floats a small relative difference, so the text needs enough
                // digits for that; a zero must come back as zero.
                QCOMPARE(values->ValueText(v).toFloat(&ok), m_sample[std::size_t(k - 1)].value[v]);
                // A text that is no number also converts to 0 and would pass for a value that is
                // 0.
                QVERIFY(ok);
            }
        }
    }

    void theReplayBarShowsAndHidesTheDocks() {
        CPinzetApp::Instance()->SetCommandLine({QStringLiteral("--data"),
                                                QStringLiteral(TACTILO_SAMPLE_DATA),
                                                QStringLiteral("--replay")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        auto* bar = frame->findChild<CReplayBar*>();
        QVERIFY(bar);
        CPlotDock* plot = PlotDockOf(frame);
        CValuesDock* values = ValuesDockOf(frame);
        QVERIFY(plot && values);
        QVERIFY(!plot->isVisible() && !values->isVisible());
        QVERIFY(!plot->LoadStarted());  // nothing is read for a plot nobody looks at
        auto* showPlot = bar->findChild<QToolButton*>(QStringLiteral("showPlot"));
        auto* showValues = bar->findChild<QToolButton*>(QStringLiteral("showValues"));
        QVERIFY(showPlot && showValues);
        QTest::mouseClick(showPlot, Qt::LeftButton);
        QTRY_VERIFY(plot->isVisible());
        QVERIFY(plot->ReadsFileItself());
        // Without --plot: the angles the Information panel shows.
        QCOMPARE(plot->Values(), (std::vector<int>{3, 4, 5, 6, 7, 8}));
        // Six values make graphs 0 to 5, so this waits for the last of them.
        QTRY_COMPARE(plot->Graph(5)->data()->size(), 3000);
        QTest::mouseClick(showValues, Qt::LeftButton);
        QTRY_VERIFY(values->isVisible());
        QTRY_COMPARE(values->ValueText(0), QStringLiteral("0"));  // record 1's time
        QTest::mouseClick(showPlot, Qt::LeftButton);
        QTRY_VERIFY(!plot->isVisible());
    }

private:
    // Record k is at index k - 1, as records are counted from 1.
    std::vector<SimFrame> m_sample;
};

TACTILO_GUI_TEST_MAIN(PlotDocksAppTest)
#include "PlotDocksAppTest.moc"
