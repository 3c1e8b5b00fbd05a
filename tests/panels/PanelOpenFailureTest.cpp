// A panel that cannot be made, through the real main window: on the first frame and from the
// Display menu, the message box comes up once the frame or the command is over.
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <new>

#include "PanelAllocationFailure.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "playback/PlaybackState.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

// What the view was doing when a message box came up.
struct BoxSeen {
    QString text;
    int firstFrame = -1;
    bool contextCurrent = false;
    unsigned long framesDrawn = 0;
};

// Closes every message box that comes up, noting the view's state under it; asks the view for a
// repaint while the first box is up, as an uncovered window would.
class BoxWatcher : public QObject {
public:
    BoxWatcher() {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("seen").toBool()) return;
            box->setProperty("seen", true);
            CPinzetView* view = View();
            seen.push_back({box->text(), view ? view->m_bFirstFrame : -1,
                            QOpenGLContext::currentContext() != nullptr,
                            view ? view->FramesDrawn() : 0});
            if (view && seen.size() == 1) view->RedrawNow();
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start();
    }
    std::vector<BoxSeen> seen;

private:
    QTimer m_timer;
};

}  // namespace

class PanelOpenFailureTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        g_playback = {};
        WriteSimFile(RecordLine({1.0f}) + RecordLine({2.0f}) + RecordLine({3.0f}));
    }
    void cleanup() {
        g_failNextPanelAllocation = false;
        CloseMainWindow();
        FlushDeferredDeletes();
    }

    void aFirstFrameWithoutPanelReportsItOnceTheFrameIsOver() {
        BoxWatcher boxes;
        g_failNextPanelAllocation = true;
        QVERIFY(StartMainWindow());
        CPinzetView* view = View();
        QVERIFY(RunUntil([&] { return !boxes.seen.empty(); }));
        QVERIFY(!g_failNextPanelAllocation);
        const BoxSeen& box = boxes.seen.front();
        QCOMPARE(box.text, QStringLiteral("Error Creating Dialog Object"));
        // The frame that failed had finished: first frame over, no context current.
        QCOMPARE(box.firstFrame, 0);
        QVERIFY(!box.contextCurrent);
        QVERIFY(box.framesDrawn >= 1);
        // The repaint under the box was an ordinary frame: no second first frame, no second box,
        // no panel.
        FlushDeferredDeletes();
        QCOMPARE(boxes.seen.size(), std::size_t{1});
        QVERIFY(view->m_pInfoDlg == nullptr);
        QVERIFY(view->findChildren<CEnergyDlg*>().isEmpty());
        QCOMPARE(view->m_bRunning, 0);
        QVERIFY(view->FramesDrawn() >= 2);
    }

    void theCommandReportsItOnceTheCommandIsOver() {
        QVERIFY(StartMainWindow());
        CPinzetView* view = View();
        CMainFrame* frame = CPinzetApp::Instance()->MainFrame();
        frame->RouteCommand(cmd::kStart);
        BoxWatcher boxes;
        g_failNextPanelAllocation = true;
        frame->RouteCommand(cmd::kInformationDialog);
        QCOMPARE(view->m_bRunning, 0);  // stopped before the panel was tried
        QVERIFY(view->m_pInfoDlg == nullptr);
        QVERIFY(boxes.seen.empty());
        QVERIFY(RunUntil([&] { return !boxes.seen.empty(); }));
        QCOMPARE(boxes.seen.front().text, QStringLiteral("Error Creating Dialog Object"));
        QVERIFY(!boxes.seen.front().contextCurrent);
        // The next attempt works again.
        frame->RouteCommand(cmd::kInformationDialog);
        QVERIFY(view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen);
        QCOMPARE(boxes.seen.size(), std::size_t{1});
    }
};

TACTILO_GUI_TEST_MAIN(PanelOpenFailureTest)
#include "PanelOpenFailureTest.moc"
