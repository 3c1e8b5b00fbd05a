// The replay bar and the docks hold their shape in the real main window, started with
// --plot angle,f1j1 --values at 1024 x 768 and 1920 x 1080: the scrubber keeps its place and
// length whatever record, count, rate or measured rate is shown; the view keeps half of the
// window and the whole Information panel, whose Stop button stays within reach; showing a dock
// or resizing the window does not stop playback.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <charconv>
#include <cstdio>
#include <string>

#include "app/DockRoom.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "panels/EnergyDlg.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;

namespace {

constexpr long long kLongFileRecords = 10'000'000;

// n records, the time k / 1000 s of record k, everything else 0: short lines, so that ten
// million of them are written in a second or two.
bool WriteLongFile(const char* path, long long n) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    static const char kRest[] = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    std::string chunk;
    chunk.reserve(1 << 22);
    bool ok = true;
    for (long long k = 1; k <= n && ok; ++k) {
        char number[32];
        char* end = std::to_chars(number, number + sizeof number, k / 1000).ptr;
        *end++ = '.';
        const long long milli = k % 1000;
        *end++ = char('0' + milli / 100);
        *end++ = char('0' + milli / 10 % 10);
        *end++ = char('0' + milli % 10);
        chunk.append(number, end);
        chunk.append(kRest, sizeof kRest - 1);
        if (chunk.size() > (1u << 22) - 64 || k == n) {
            ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
            chunk.clear();
        }
    }
    return std::fclose(file) == 0 && ok;
}

// Where a widget stands in its window.
QRect InWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// What the bar's shape is made of: the scrubber's and the rate box's places and sizes, and the
// play button's.
struct BarShape {
    QRect scrubber, rate, play, measured;
    bool operator==(const BarShape&) const = default;
};
BarShape ShapeOf(CReplayBar* bar) {
    return {InWindow(bar->Scrubber()), InWindow(bar->RateSelector()), InWindow(bar->PlayButton()),
            InWindow(bar->MeasuredRate())};
}
QString Show(const BarShape& s) {
    auto r = [](const QRect& q) {
        return QStringLiteral("%1,%2 %3x%4").arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height());
    };
    return r(s.scrubber) + " / " + r(s.rate) + " / " + r(s.play) + " / " + r(s.measured);
}

// Chooses the rate at index i as a user does: a click opens the list, the keys go to the
// entry and Enter takes it.
bool ChooseRate(QComboBox* box, int i) {
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    if (!RunUntil([&] { return list->isVisible(); })) return false;
    QTest::keyClick(list, Qt::Key_Home);
    for (int k = 0; k < i; ++k) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    return RunUntil([&] { return box->currentIndex() == i && !list->isVisible(); });
}

CEnergyDlg* OpenPanel(CPinzetView* view) {
    for (CEnergyDlg* panel : view->findChildren<CEnergyDlg*>())
        if (panel->isVisible() && panel->m_bOpen) return panel;
    return nullptr;
}

}  // namespace

class DockLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine({});
        SetSimFilePath(kSimFileName);
    }

    void theScrubberKeepsItsShapeAtEveryRecordAndRate() {
        QVERIFY(WriteLongFile("long.dat", kLongFileRecords));
        CPinzetApp::Instance()->SetCommandLine(
            {QStringLiteral("--data"), QStringLiteral("long.dat"), QStringLiteral("--plot"),
             QStringLiteral("angle,f1j1"), QStringLiteral("--values")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = frame->findChild<CReplayBar*>();
        QVERIFY(bar);
        // The whole count is known: the readout is at its longest.
        QVERIFY(RunUntil([&] { return view->Replay()->Indexed(); }, 600000));
        QCOMPARE(view->Replay()->RecordCount(), kLongFileRecords);
        // The scrubber spans them all: the final count is told too.
        QTRY_COMPARE(bar->Scrubber()->maximum(), int(kLongFileRecords));
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QVERIFY(RunUntil([&] { return frame->size() == size; }));
            SyncWithWindowSystem();
            QVERIFY(view->SeekToRecord(1));
            QTRY_VERIFY(bar->ShowsCurrentRecord());
            QCOMPARE(bar->ReadoutText(),
                     QStringLiteral("record 1 / 10000000 · t = 0.001 s / 10000.000 s"));
            const BarShape first = ShapeOf(bar);
            QVERIFY2(first.scrubber.width() > size.width() / 3, qPrintable(Show(first)));
            QVERIFY(view->SeekToRecord(kLongFileRecords));
            QTRY_VERIFY(bar->ShowsCurrentRecord());
            QCOMPARE(bar->ReadoutText(),
                     QStringLiteral("record 10000000 / 10000000 · t = 10000.000 s / 10000.000 s"));
            QCOMPARE(bar->Readout()->text(), bar->ReadoutText());  // whole, not shortened
            // The same record again sets nothing.
            const long long set = bar->TextsSet();
            QVERIFY(view->SeekToRecord(kLongFileRecords));
            QTRY_VERIFY(bar->ShowsCurrentRecord());
            QCOMPARE(bar->TextsSet(), set);
            QCoreApplication::sendPostedEvents();  // any relayout the texts asked for
            QCOMPARE(Show(ShapeOf(bar)), Show(first));
            // Every rate, chosen with the mouse, and played at: the measured rate shows too.
            QVERIFY(view->SeekToRecord(kLongFileRecords / 2));
            for (int i = 0; i < bar->RateSelector()->count(); ++i) {
                QVERIFY(ChooseRate(bar->RateSelector(), i));
                view->OnStart();
                const long long from = view->CurrentRecord();
                // Paced rates show the rate played.
                const bool paced = bar->Rates()[i] > 0;
                QVERIFY(RunUntil([&] {
                    return view->CurrentRecord() > from &&
                           (!paced || !bar->MeasuredRate()->text().isEmpty());
                }));
                QCoreApplication::sendPostedEvents();
                QVERIFY2(ShapeOf(bar) == first, qPrintable(Show(ShapeOf(bar)) + " at rate " +
                                                           bar->RateSelector()->currentText()));
                view->OnStop();
                QCOMPARE(Show(ShapeOf(bar)), Show(first));
            }
            QVERIFY(ChooseRate(bar->RateSelector(), 0));
        }
        QFile::remove(QStringLiteral("long.dat"));
    }

    void theViewKeepsHalfTheWindowAndTheWholePanel() {
        CPinzetApp::Instance()->SetCommandLine(
            {QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA),
             QStringLiteral("--plot"), QStringLiteral("angle,f1j1"), QStringLiteral("--values")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CPlotDock* plot = PlotDockOf(frame);
        CValuesDock* values = ValuesDockOf(frame);
        QTRY_VERIFY(plot->isVisible() && values->isVisible());
        CEnergyDlg* panel = OpenPanel(view);
        QVERIFY(panel);
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080), QSize(1024, 768)}) {
            frame->resize(size);
            QVERIFY(RunUntil([&] { return frame->size() == size; }));
            // The docks give way within a pass or two of the event loop.
            QVERIFY2(RunUntil([&] {
                         return 2 * view->width() * view->height() >=
                                frame->width() * frame->height();
                     }),
                     qPrintable(QStringLiteral("view %1x%2 in %3x%4")
                                    .arg(view->width())
                                    .arg(view->height())
                                    .arg(frame->width())
                                    .arg(frame->height())));
            QVERIFY(RunUntil([&] { return view->rect().contains(panel->geometry()); }));
            // Every column of the values as wide as its texts (a narrow dock scrolls); at the
            // large size all of them in view, and the dock can still be made wider.
            QTableWidget* table = values->Table();
            int columns = 0;
            for (int c = 0; c < table->columnCount(); ++c) {
                for (int r = 0; r < table->rowCount(); ++r)
                    QVERIFY2(table->columnWidth(c) >=
                                 table->fontMetrics().horizontalAdvance(table->item(r, c)->text()),
                             qPrintable(QStringLiteral("column %1 (%2 px): '%3'")
                                            .arg(c)
                                            .arg(table->columnWidth(c))
                                            .arg(table->item(r, c)->text())));
                columns += table->columnWidth(c);
            }
            if (size.width() >= 1920)
                QVERIFY2(RunUntil([&] { return table->viewport()->width() >= columns; }),
                         qPrintable(QStringLiteral("columns %1, viewport %2")
                                        .arg(columns)
                                        .arg(table->viewport()->width())));
            QVERIFY(values->maximumWidth() > values->width() || size.width() < 1920);
            // The docks still show something, and can be closed from their title bars.
            QVERIFY(plot->width() >= 80 && values->width() >= 80);
            QVERIFY(plot->features() & QDockWidget::DockWidgetClosable);
            QVERIFY(values->features() & QDockWidget::DockWidgetClosable);
        }
        // Dragged to the bottom right and the window made smaller: the panel moves along.
        panel->move(view->width() - panel->width(), view->height() - panel->height());
        frame->resize(QSize(1000, 740));
        QVERIFY(RunUntil([&] { return frame->size() == QSize(1000, 740); }));
        QVERIFY(RunUntil([&] { return view->rect().contains(panel->geometry()); }));
        // Every control of the panel is inside the view; its Stop button, clicked, stops
        // playback.
        const QRect viewInWindow = InWindow(view);
        for (QWidget* control : panel->findChildren<QWidget*>())
            if (control->isVisible())
                QVERIFY2(viewInWindow.contains(InWindow(control)),
                         qPrintable(control->objectName()));
        QPushButton* stop = nullptr;
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Stop")) stop = b;
        QVERIFY(stop);
        view->OnStart();
        const long long from = view->CurrentRecord();
        QVERIFY(RunUntil([&] { return view->CurrentRecord() > from + 5; }));
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
        QCOMPARE(g_playback.stopRequested, 1);
    }

    void docksAndResizesDoNotStopPlayback() {
        CPinzetApp::Instance()->SetCommandLine(
            {QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA),
             QStringLiteral("--loop"), QStringLiteral("--plot"), QStringLiteral("angle"),
             QStringLiteral("--values")});
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPinzetView* view = frame->GetActiveView();
        CReplayBar* bar = frame->findChild<CReplayBar*>();
        auto* showPlot = bar->findChild<QToolButton*>(QStringLiteral("showPlot"));
        auto* showValues = bar->findChild<QToolButton*>(QStringLiteral("showValues"));
        QVERIFY(showPlot && showValues);
        view->OnStart();
        auto clickBoth = [&] {
            QTest::mouseClick(showPlot, Qt::LeftButton);
            QTest::mouseClick(showValues, Qt::LeftButton);
        };
        // Hidden, shown, and the window made larger and smaller again.
        const std::function<void()> acts[] = {
            clickBoth,
            clickBoth,
            [&] { frame->resize(frame->size() + QSize(60, 40)); },
            [&] { frame->resize(frame->size() - QSize(60, 40)); },
        };
        for (const auto& act : acts) {
            const QSize before = view->size();
            act();
            QVERIFY(RunUntil([&] { return view->size() != before; }));
            // Frames after the view's new size still read records.
            const unsigned long frames = view->FramesDrawn();
            const long long record = view->CurrentRecord();
            QVERIFY(RunUntil([&] {
                return view->FramesDrawn() > frames + 3 && view->CurrentRecord() != record;
            }));
            QCOMPARE(view->m_bRunning, 1);
        }
    }

    void theRoomIsShared() {
        // Beside the view only: width is given up until the view has half of the window.
        DockRoomNeeds needs{QSize(1000, 800), QSize(1000, 600), QSize(300, 500), true, false};
        DockRoomLimits limits = DockLimitsFor(needs);
        QVERIFY((1000 - limits.sideWidth) * 600 >= 1000 * 800 / 2);
        QVERIFY((1000 - limits.sideWidth - 10) * 600 < 1000 * 800 / 2 * 1.03);
        // Under the view only: the panel's height is kept before the area.
        needs = {QSize(1000, 800), QSize(1000, 700), QSize(300, 600), false, true};
        limits = DockLimitsFor(needs);
        QCOMPARE(limits.bottomHeight, 100);
        // Both: each gives way, and the view keeps half and the panel.
        needs = {QSize(1920, 1080), QSize(1920, 900), QSize(300, 570), true, true};
        limits = DockLimitsFor(needs);
        QVERIFY(900 - limits.bottomHeight >= 570);
        QVERIFY((1920 - limits.sideWidth) * (900 - limits.bottomHeight) >= 1920 * 1080 / 2);
        // A window too small for any of it: the docks keep a least size.
        needs = {QSize(300, 200), QSize(300, 100), QSize(300, 500), true, true};
        limits = DockLimitsFor(needs);
        QCOMPARE(limits.sideWidth, 80);
        QCOMPARE(limits.bottomHeight, 80);
    }
};

TACTILO_GUI_TEST_MAIN(DockLayoutTest)
#include "DockLayoutTest.moc"
