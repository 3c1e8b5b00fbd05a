// The main window's first size: 1024 × 768 where the screen has room, otherwise the screen's
// available area. Registered on the suite's display, on a display scaled by two and on a
// screen smaller than the window.
#include <QScreen>
#include <QTest>

#include "app/MainFrame.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;

class FrameSizeTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseMainWindow(); }

    void mainWindowStartsWithinTheScreen() {
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        const QScreen* screen = frame->screen();
        QVERIFY(screen);
        const QRect available = screen->availableGeometry();
        if (qEnvironmentVariableIsSet("TACTILO_TEST_SMALL_SCREEN"))
            QVERIFY2(available.width() < 1024 || available.height() < 768,
                     "this run is meant for a screen that cannot hold 1024 × 768");

        const QSize expected(qMin(1024, available.width()), qMin(768, available.height()));
        QCOMPARE(frame->size(), expected);
        QVERIFY(available.contains(frame->frameGeometry()) ||
                frame->frameGeometry().size() == available.size());
        // Still a working window at that size: the view fills what the bars leave.
        QVERIFY(frame->GetActiveView()->width() > 0 && frame->GetActiveView()->height() > 0);
    }
};

TACTILO_GUI_TEST_MAIN(FrameSizeTest)
#include "FrameSizeTest.moc"
