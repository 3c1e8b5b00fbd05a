// The Information panel and the speed sheet through the real main window: opened by the first
// frame, refreshed by the next ones, its buttons, several panels, and the sheet's hold.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include "X11Stacking.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationTexts.h"
#include "panels/PropSheet.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "support/MainWindowFixture.h"
#include "support/ModalGuard.h"
#include "support/ProcessMemory.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

// Record 1 is numbered; record 2 carries 2.0, -0.25 and 7.26 in values 0, 3 and 4; records 3
// on are numbered again in value 0.
SimRecordList Records() {
    // Value 1 of record 2 is -1.5, value 2 is 3.25 and value 18 is 66. The numbers are picked for
    // their rounding: 7.26 must come out as 7.3, while 3.25, a tie that binary holds exactly, must
    // come out as 3.2. Changing one means changing the expected table in
    // theNextFrameFillsTheFields.
    SimRecordList records = {{1.0f, 0.5f, 0.75f, 4.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f},
                             {2.0f, -1.5f, 3.25f, -0.25f, 7.26f, 20.0f, -30.5f, 40.0f, 50.0f, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 66.0f}};
    // Value 0 equals the record's position in the list, so a time text can be checked against
    // CurrentRecordNumber() without knowing how many frames have run. The loop adds 58 records to
    // the two above, 60 in total.
    for (int k = 3; k <= 60; ++k) records.push_back({float(k), 0.1f * k, 0.2f * k, float(k)});
    return records;
}

// One frame now, as a repaint of the view runs it.
bool PaintOneFrame() {
    // Invalidate asks for the repaint and RunFrames lets it happen. On a stopped view with no stop
    // request pending this also moves on by one record, which the cases below count on. The result
    // has to be checked by the caller.
    View()->Invalidate();
    return RunFrames(1);
}

// The click goes to the panel's native window rather than to the button widget, so it takes the
// path of real mouse input and the button's centre has to be mapped into the panel's coordinates.
// By default a failed QVERIFY returns from this helper alone; the calling case carries on.
void Click(CEnergyDlg* panel, int buttonId) {
    QPushButton* button = panel->Button(buttonId);
    QVERIFY(button);
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(panel, button->rect().center()));
}

// Panels are direct children of the view, so the search need not go deeper. A closed panel may
// still exist, hidden, while the view points to it; the visibility test leaves it out.
QList<CEnergyDlg*> VisiblePanels() {
    QList<CEnergyDlg*> shown;
    for (CEnergyDlg* p : View()->findChildren<CEnergyDlg*>(Qt::FindDirectChildrenOnly))
        if (p->isVisible()) shown << p;
    return shown;
}

// The picture cases below grab their images before they read a text, so that the reading cannot
// influence what a field draws.
QString TextOf(CEnergyDlg* panel, int id) {
    return panel->Field(id)->text();
}

// Uncovers the view as a window moved away from it would: a real expose of the GL window.
void UncoverView() {
    // The cover's top left corner sits at the middle of the view. Hiding it before it was really
    // exposed could leave the view without an expose event, hence the wait in between.
    QWidget cover;
    cover.setWindowFlag(Qt::FramelessWindowHint);
    const QPoint at = View()->mapToGlobal(QPoint(View()->width() / 2, View()->height() / 2));
    cover.setGeometry(QRect(at, QSize(120, 90)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
}

}  // namespace

// The cases rely on the fixture having drawn the first frame already: record 1 is current, the
// view points to an open panel and playback is stopped. Those that need playback start it
// themselves with the Start command.
class PanelsWindowTest : public MainWindowFixture {
    Q_OBJECT
public:
    PanelsWindowTest() : MainWindowFixture(Records()) {}

private slots:

    void startUpOpensAnEmptyPanelAtTheTopLeftWithPlaybackStopped();
    void theNextFrameFillsTheFields();
    void typedTextIsOverwrittenByTheNextRefreshButInTheEnergyFields();
    void stopHoldsTheNextFrameAndStopsPlayback();
    void closeEndsTheRefreshAndTheCommandOpensANewPanel();
    void aSecondPanelLeavesTwoOnlyTheNewOneRefreshed();
    void panelOnScreenShowsItsTextAboveTheScene();
    void anUncoveredPanelShowsTheTextsOfTheLastFrame();
    void aFieldHoldsTheShownTextOncePlaybackStops();
    void aFrameHasItsNewTextsOnScreenWhenItReturns();
    void speedStopsPlaybackAndHoldsRepaintsWhileTheSheetIsUp();
    void speedSheetStepsAndCancel();
    void openingAndClosingPanelsForLongKeepsOnePanelAlive();
};

void PanelsWindowTest::startUpOpensAnEmptyPanelAtTheTopLeftWithPlaybackStopped() {
    // Record 1 has non-zero values, so the empty fields checked below show that the first frame
    // opens the panel without filling it.
    QCOMPARE(CurrentRecordNumber(), 1);
    QCOMPARE(view->m_bRunning, 0);
    QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
    CEnergyDlg* panel = view->m_pInfoDlg;
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), static_cast<QWidget*>(view));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->pos(), QPoint(0, 0));
    QCOMPARE(panel->m_bOpen, 1);
    QCOMPARE(VisiblePanels().size(), 1);
    for (int id : InformationExchangeOrder()) {
        QVERIFY2(TextOf(panel, id).isEmpty(), qPrintable(QString::number(id)));
        QVERIFY(!panel->Field(id)->hasFocus());
    }
    // No focus at all is accepted too, since the test window need not be the active one. What must
    // not happen is that the new panel takes the keyboard.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(!focus || !panel->isAncestorOf(focus));

    // A native window of its own, stacked above the GL window's container.
    QVERIFY(panel->internalWinId() != 0);
    // The GL window is a QWindow, so its container widget is found through the parent window's id.
    // Without a parent the id is 0, no widget is found and the check below fails.
    QWidget* container =
        QWidget::find(view->Surface()->parent() ? view->Surface()->parent()->winId() : 0);
    QVERIFY(container);
    // The list runs from bottom to top, so a larger index means nearer to the viewer.
    const auto stack = X11ChildrenBottomFirst(view->winId());
    const auto position = [&](unsigned long id) {
        return std::find(stack.begin(), stack.end(), id) - stack.begin();
    };
    // An id that is not in the list gets the position stack.size(), so this proves that the
    // container really is among the children of the view's window before its place is compared.
    QVERIFY(position(container->winId()) < std::ptrdiff_t(stack.size()));
    QVERIFY(position(panel->winId()) > position(container->winId()));
}

void PanelsWindowTest::theNextFrameFillsTheFields() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    QVERIFY(PaintOneFrame());
    QCOMPARE(CurrentRecordNumber(), 2);
    const struct {
        int id;
        const char* text;
    } expected[] = {
        {idc::kTime, "2.000"},
        {idc::kObjectOrientation, "-0.25"},
        {idc::kLeftFingerAngle1, "7.3"},
        {idc::kLeftFingerAngle2, "20.0"},
        {idc::kLeftFingerAngle3, "-30.5"},
        {idc::kRightFingerAngle1, "40.0"},
        {idc::kRightFingerAngle2, "50.0"},
        {idc::kXobj, "-1.5"},
        {idc::kYobj, "3.2"},
        {idc::kLeftDesiredAngle2, "66.0"},
        {idc::kDesiredXobj, "Non"},
        {idc::kDesiredYobj, "Non"},
    };
    // These texts follow from record 2 alone: value 0 gives 2.000, value 3 gives -0.25 and value
    // 18 gives 66.0. The number of decimals differs from field to field.
    for (const auto& e : expected) QCOMPARE(TextOf(panel, e.id), QString::fromUtf8(e.text));
    const int alwaysEmpty[] = {1018, 1021, 1030, 1031, 1013, 1024, 1025, 1002, 1003, 1010};
    // The check comes before the paint, so it sees records 2, 3 and 4, and the last paint leaves
    // record 5. Fields that stay empty have to do so on later refreshes as well, not just on the
    // first one.
    for (int frames = 0; frames < 3; ++frames) {
        for (int id : alwaysEmpty)
            QVERIFY2(TextOf(panel, id).isEmpty(), qPrintable(QString::number(id)));
        QCOMPARE(TextOf(panel, idc::kDesiredXobj), QStringLiteral("Non"));
        QCOMPARE(TextOf(panel, idc::kDesiredYobj), QStringLiteral("Non"));
        QVERIFY(PaintOneFrame());
    }
    // Four paints after start-up the record number is 5, so the text expected here is 5.000.
    QCOMPARE(TextOf(panel, idc::kTime),
             QString::fromStdString(FormatFixed(CurrentRecordNumber(), 4, 3)));
}

void PanelsWindowTest::typedTextIsOverwrittenByTheNextRefreshButInTheEnergyFields() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    QVERIFY(PaintOneFrame());
    // Both counters are read after the paint and before the typing, so any frame caused by the key
    // strokes shows up as a difference.
    const int record = CurrentRecordNumber();
    const long frames = PaintedFrames();
    for (int id : InformationExchangeOrder()) QTest::keyClicks(panel->Field(id), "x9");
    // Typing changes nothing else.
    QCOMPARE(CurrentRecordNumber(), record);
    QCOMPARE(PaintedFrames(), frames);
    QCOMPARE(view->m_bRunning, 0);
    QCOMPARE(g_playback.stopRequested, 0);

    QVERIFY(PaintOneFrame());
    for (int id : InformationExchangeOrder()) {
        const bool energy = id == 1002 || id == 1003 || id == 1010;
        const QString text = TextOf(panel, id);
        // An exact match says two things about the energy fields: they were empty before the
        // typing, and the refresh left them alone. For the other fields it is enough that the
        // typed part is gone.
        if (energy)
            QCOMPARE(text, QStringLiteral("x9"));
        else
            QVERIFY2(!text.contains("x9"), qPrintable(QString::number(id)));
    }
    QCOMPARE(TextOf(panel, idc::kTime),
             QString::fromStdString(FormatFixed(CurrentRecordNumber(), 4, 3)));
}

void PanelsWindowTest::stopHoldsTheNextFrameAndStopsPlayback() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    frame->RouteCommand(cmd::kStart);
    QVERIFY(RunFrames(3));
    QVERIFY(view->m_bRunning);
    Click(panel, idc::kStopButton);
    // The button merely sets a request in g_playback; m_bRunning changes when the next frame looks
    // at it. That is why a frame has to run before the stop can be checked.
    QCOMPARE(g_playback.stopRequested, 1);
    const int atClick = CurrentRecordNumber();
    QVERIFY(RunFrames(1));
    QCOMPARE(CurrentRecordNumber(), atClick);  // the next frame holds ...
    QCOMPARE(view->m_bRunning, 0);             // ... and stops playback
    QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
    QCOMPARE(TextOf(panel, idc::kTime), QString::fromStdString(FormatFixed(atClick, 4, 3)));
    // A repaint of a stopped view would normally advance the record. Here it does not, so the hold
    // lasts beyond the frame that stopped playback, until Start clears the request below.
    QVERIFY(PaintOneFrame());
    QCOMPARE(CurrentRecordNumber(), atClick);

    frame->RouteCommand(cmd::kStart);
    QCOMPARE(g_playback.stopRequested, 0);
    QVERIFY(RunFrames(1));
    frame->RouteCommand(cmd::kStop);
    QVERIFY(CurrentRecordNumber() > atClick);
}

void PanelsWindowTest::closeEndsTheRefreshAndTheCommandOpensANewPanel() {
    // A QPointer turns null when its object is deleted, so the case can tell a hidden panel from a
    // released one without touching freed memory.
    QPointer<CEnergyDlg> first = view->m_pInfoDlg;
    QVERIFY(PaintOneFrame());
    Click(first, idc::kCloseButton);
    QCOMPARE(first->m_bOpen, 0);
    QVERIFY(VisiblePanels().isEmpty());
    // The panel's place on the view is uncovered, and that repaint is a frame of its own: let it
    // come before counting.
    QVERIFY(SettleView(view));
    // Frames go on and draw as before, only without the panel.
    const int record = CurrentRecordNumber();
    QVERIFY(PaintOneFrame());
    QVERIFY(PaintOneFrame());
    QCOMPARE(CurrentRecordNumber(), record + 2);
    // Closing hides the panel but the view keeps pointing to it, so the object has to stay alive
    // until the command puts another in its place.
    QCOMPARE(view->m_pInfoDlg, first.data());

    frame->RouteCommand(cmd::kStart);
    QVERIFY(RunFrames(2));
    // Issued while playback runs, to show that opening a panel stops it as well.
    frame->RouteCommand(cmd::kInformationDialog);
    QCOMPARE(view->m_bRunning, 0);
    QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
    CEnergyDlg* second = view->m_pInfoDlg;
    QVERIFY(second && second != first.data());
    QCOMPARE(VisiblePanels(), QList<CEnergyDlg*>{second});
    QCOMPARE(second->pos(), QPoint(0, 0));
    // The new panel has not been through a refresh yet; its texts arrive with the frame painted
    // further down.
    QVERIFY(TextOf(second, idc::kTime).isEmpty());
    FlushDeferredDeletes();
    QVERIFY(first.isNull());  // closed and no longer pointed to: released

    QVERIFY(PaintOneFrame());
    QCOMPARE(TextOf(second, idc::kTime),
             QString::fromStdString(FormatFixed(CurrentRecordNumber(), 4, 3)));
}

void PanelsWindowTest::aSecondPanelLeavesTwoOnlyTheNewOneRefreshed() {
    QPointer<CEnergyDlg> first = view->m_pInfoDlg;
    QVERIFY(PaintOneFrame());
    // This is the text of record 2, "2.000". The later frames move on to other records, so a
    // refresh that still reached the old panel would change it.
    const QString firstTime = TextOf(first, idc::kTime);
    frame->RouteCommand(cmd::kInformationDialog);
    QPointer<CEnergyDlg> second = view->m_pInfoDlg;
    QCOMPARE(VisiblePanels().size(), 2);
    // Both panels open at the same place, so the new one lies over the old one. Clicks are sent to
    // a panel's own window and reach the covered one all the same.
    QCOMPARE(second->pos(), first->pos());

    QVERIFY(PaintOneFrame());
    QVERIFY(PaintOneFrame());
    QCOMPARE(TextOf(second, idc::kTime),
             QString::fromStdString(FormatFixed(CurrentRecordNumber(), 4, 3)));
    QCOMPARE(TextOf(first, idc::kTime), firstTime);  // keeps its last texts

    // Closing the new one leaves the old one on screen, working.
    Click(second, idc::kCloseButton);
    QCOMPARE(VisiblePanels(), QList<CEnergyDlg*>{first.data()});
    QCOMPARE(first->m_bOpen, 1);
    // The old panel's Stop button still works although the view now points to another panel,
    // because the request goes through the shared g_playback and not through the view's pointer.
    frame->RouteCommand(cmd::kStart);
    QVERIFY(RunFrames(2));
    Click(first, idc::kStopButton);
    QVERIFY(RunUntil([&] { return view->m_bRunning == 0; }));
    QCOMPARE(TextOf(first, idc::kTime), firstTime);

    // And closing the old one then affects only itself.
    Click(first, idc::kCloseButton);
    // The two closed panels differ in one respect: the view still points to the second. Flushing
    // the deferred deletes therefore releases the first and must leave the second alive.
    FlushDeferredDeletes();
    QVERIFY(first.isNull());
    QVERIFY(!second.isNull());  // still the panel the view points to
    QCOMPARE(view->m_pInfoDlg, second.data());
    QVERIFY(VisiblePanels().isEmpty());
}

void PanelsWindowTest::panelOnScreenShowsItsTextAboveTheScene() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    // Room for the whole panel, whatever size the frame starts at.
    frame->resize(std::max(frame->width(), panel->width() + 300),
                  frame->height() + std::max(0, panel->height() + 40 - view->height()));
    // A resize may take effect later, through the window system, so the case waits for the height
    // it needs. With a panel 500 high and a view 400 high, the frame grows by 500 + 40 - 400 =
    // 140.
    QVERIFY(RunUntil([&] { return view->height() >= panel->height() + 40; }));
    QVERIFY(PaintOneFrame());
    QVERIFY(PaintOneFrame());

    const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
    // The grab is taken from the desktop and not from the view's window, so it holds what is
    // really visible, panel and scene stacked together. Window id 0 makes the coordinates global,
    // hence mapToGlobal above.
    const QImage screen =
        view->screen()
            ->grabWindow(0, topLeft.x(), topLeft.y(), view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage drawn = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The panel's geometry is relative to the view, and the screen picture starts at the view's
    // top left corner, so the rectangle can be used as it is.
    const QImage shown = screen.copy(panel->geometry());
    // The text cursor of a field may blink between the two pictures; nothing else may differ.
    const QString mismatch = ImageMismatch(shown, drawn, 40, QStringLiteral("panel"));
    if (!mismatch.isEmpty()) SaveArtefact(screen, QStringLiteral("screen"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Beside the panel the screen shows the scene as the GL window itself holds it.
    const QImage scene = testing_support::GrabWindow(view->Surface());
    // The panel sits at the top left and the view is at least 40 higher, so a point 5 pixels from
    // the bottom lies below it.
    const QPoint beside(view->width() - 5, view->height() - 5);
    QCOMPARE(QColor(screen.pixel(beside)), QColor(scene.pixel(beside)));
    // Guards the comparison above: if scene and panel had the same colour at these points, it
    // could not tell whether the panel covered the scene.
    QVERIFY(QColor(screen.pixel(beside)) !=
            QColor(drawn.pixel(drawn.width() - 5, drawn.height() - 5)));
}

void PanelsWindowTest::anUncoveredPanelShowsTheTextsOfTheLastFrame() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    for (int i = 0; i < 4; ++i) QVERIFY(PaintOneFrame());
    QWidget* time = panel->Field(idc::kTime);
    QVERIFY(PaintOneFrame());  // a time the field put on screen itself
    // Taken before the cover appears, as the reference. No frame may be painted from here on, or
    // the panel would rightly show a newer record than this picture.
    const QImage drawn = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // A window over the panel, then gone: the window system asks the panel for its picture.
    QWidget cover;
    cover.setWindowFlag(Qt::FramelessWindowHint);
    cover.setGeometry(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
    QImage shown;
    // The repaint after the uncovering arrives in its own time, so the screen is polled for up to
    // 3 seconds until no pixel differs. The last grab is kept outside the lambda so that it can be
    // saved on failure.
    const bool same = RunUntil(
        [&] {
            shown = GrabWindow(panel->windowHandle());
            return DifferingPixels(shown, drawn) == 0;
        },
        3000);
    if (!same) {
        qWarning() << "saved" << SaveArtefact(shown, "uncovered_panel_screen")
                   << SaveArtefact(drawn, "uncovered_panel_drawn");
    }
    QVERIFY2(same, "the uncovered panel shows older texts than the last frame wrote");
    QCOMPARE(TextOf(panel, idc::kTime),
             QString::fromStdString(FormatFixed(CurrentRecordNumber(), 4, 3)));
    Q_UNUSED(time);
}

void PanelsWindowTest::aFieldHoldsTheShownTextOncePlaybackStops() {
    // QLineEdit::text() is not virtual, so through this pointer type the call reads the editor's
    // own content. Code that holds a plain QLineEdit must find the displayed time there once
    // playback has stopped.
    QLineEdit* time = view->m_pInfoDlg->Field(idc::kTime);
    frame->RouteCommand(cmd::kStart);
    QVERIFY(RunFrames(3));
    frame->RouteCommand(cmd::kStop);
    // Read through the field itself, not through the panel.
    QCOMPARE(time->text(), QString::fromStdString(FormatFixed(CurrentRecordNumber(), 4, 3)));
}

void PanelsWindowTest::aFrameHasItsNewTextsOnScreenWhenItReturns() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    QVERIFY(PaintOneFrame());
    QVERIFY(PaintOneFrame());
    QLineEdit* time = panel->Field(idc::kTime);
    // Worked out before the frame, so that nothing but the grab itself stands between RedrawNow
    // and the picture.
    const QRect onScreen(time->mapToGlobal(QPoint(0, 0)), time->size());
    const auto grabField = [&] {
        return view->screen()
            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = grabField();
    const int record = CurrentRecordNumber();

    // One frame painted right here, no event handled after it.
    view->RedrawNow();
    QCOMPARE(CurrentRecordNumber(), record + 1);
    const QImage after = grabField();
    const QImage drawn = time->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two conditions are needed. The first shows that the screen changed at all, for instance from
    // 3.000 to 4.000; the second that it changed to what the field now draws, with up to 4 pixels
    // of slack.
    QVERIFY2(DifferingPixels(before, after) > 20, "the screen still shows the old time");
    QVERIFY2(DifferingPixels(after, drawn) <= 4, "the screen does not show the new time");
}

void PanelsWindowTest::speedStopsPlaybackAndHoldsRepaintsWhileTheSheetIsUp() {
    CEnergyDlg* panel = view->m_pInfoDlg;
    // A delay other than 0, so that the 0 expected after OK can only come from the sheet's
    // untouched slider and not from the value set beforehand.
    g_playback.frameDelayMs = 60;
    frame->RouteCommand(cmd::kStart);
    QVERIFY(RunFrames(2));

    // The handler only collects values, and the checks follow after the command. A failing check
    // inside the lambda would return before the OK click and leave the modal sheet up. The
    // starting values are ones that the checks on buttons, running state and records reject, so a
    // handler that never ran is noticed.
    struct {
        QString title, tab;
        int buttons = 0;
        bool apply = true;
        int running = -1, speedPanelOpen = -1;
        int recordBefore = -1, recordAfter = -1;
        long framesBefore = 0, framesAfter = 0;
        QString refreshed;
    } seen;
    // Has to be set up before the command is sent: RouteCommand does not return until the sheet is
    // closed, and the handler is what closes it.
    OnNextModalOf<CPropSheet>([&](CPropSheet* sheet) {
        seen.title = sheet->windowTitle();
        seen.tab = sheet->TabControl()->tabText(0);
        seen.buttons = int(sheet->ButtonBox()->buttons().size());
        seen.apply = sheet->ButtonBox()->button(QDialogButtonBox::Apply) != nullptr;
        seen.running = view->m_bRunning;
        seen.speedPanelOpen = g_playback.speedPanelOpen;
        seen.recordBefore = CurrentRecordNumber();
        seen.framesBefore = PaintedFrames();
        // Typed text serves as a marker. The held frame leaves the record alone, so the vanished
        // text is the evidence that the panel was still refreshed.
        QTest::keyClicks(panel->Field(idc::kLeftDesiredAngle1), "typed");
        UncoverView();
        RunUntil([&] { return PaintedFrames() > seen.framesBefore; }, 5000);
        seen.framesAfter = PaintedFrames();
        seen.recordAfter = CurrentRecordNumber();
        seen.refreshed = TextOf(panel, idc::kLeftDesiredAngle1);
        sheet->ButtonBox()->button(QDialogButtonBox::Ok)->click();
    });
    frame->RouteCommand(cmd::kSpeed);

    QCOMPARE(seen.title, QStringLiteral("Property"));
    QCOMPARE(seen.tab, QStringLiteral("Speed"));
    QCOMPARE(seen.buttons, 2);
    QVERIFY(!seen.apply);
    QCOMPARE(seen.running, 0);  // stopped before the sheet showed
    QCOMPARE(seen.speedPanelOpen, 1);
    QVERIFY2(seen.framesAfter > seen.framesBefore, "uncovering the view redraws it");
    QCOMPARE(seen.recordAfter, seen.recordBefore);  // ... without advancing the record
    QCOMPARE(seen.refreshed, QString());            // the held frame still refreshed the panel

    QCOMPARE(g_playback.frameDelayMs, 0);  // OK without touching the slider
    QCOMPARE(g_playback.speedPanelOpen, 0);
    QCOMPARE(view->m_bRunning, 0);
    QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
    const long frames = PaintedFrames();
    // Here the timeout is the success. Up to two frames within 300 ms are allowed, as the closing
    // sheet may uncover the view; playback still running with a delay of 0 would draw more.
    QVERIFY(!RunUntil([&] { return PaintedFrames() > frames + 2; }, 300));
    QCOMPARE(view->m_bRunning, 0);
}

void PanelsWindowTest::speedSheetStepsAndCancel() {
    // One right arrow from 0 gives 20; OK stores it.
    OnNextModalOf<CPropSheet>([&](CPropSheet* sheet) {
        QTest::keyClick(sheet->m_propSpeed.m_sliderSpeed, Qt::Key_Right);
        sheet->ButtonBox()->button(QDialogButtonBox::Ok)->click();
    });
    frame->RouteCommand(cmd::kSpeed);
    QCOMPARE(g_playback.frameDelayMs, 20);

    // One Page Down from 0 gives 5, but Cancel keeps the 20.
    int position = -1;
    // The position is copied while the sheet is still up, since the sheet need not outlive the
    // command. It shows that the slider did move to 5, so the unchanged delay is due to Cancel and
    // not to a lost key stroke. The 5 also shows that the slider starts from 0 again and not from
    // the stored 20.
    OnNextModalOf<CPropSheet>([&](CPropSheet* sheet) {
        QTest::keyClick(sheet->m_propSpeed.m_sliderSpeed, Qt::Key_PageDown);
        position = sheet->m_propSpeed.m_nSliderPos;
        sheet->ButtonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    // Playback is started first so that the check for a stopped view below has something to prove:
    // Cancel does not resume it.
    frame->RouteCommand(cmd::kStart);
    frame->RouteCommand(cmd::kSpeed);
    QCOMPARE(position, 5);
    QCOMPARE(g_playback.frameDelayMs, 20);
    QCOMPARE(g_playback.speedPanelOpen, 0);
    QCOMPARE(view->m_bRunning, 0);
    // g_playback is global and outlives this case, so the delay is put back to 0.
    g_playback.frameDelayMs = 0;
}

void PanelsWindowTest::openingAndClosingPanelsForLongKeepsOnePanelAlive() {
    // Counts hidden panels too. The expected 1 is the panel just closed, which the view still
    // points to; the one before it has been released by then.
    auto live = [&] { return view->findChildren<CEnergyDlg*>().size(); };
    // One round opens a panel in place of the closed one, refreshes it and closes it. The flush at
    // the end matters: without it, panels waiting for their deferred delete would still be
    // counted.
    auto cycle = [&] {
        frame->RouteCommand(cmd::kInformationDialog);
        PaintOneFrame();
        Click(view->m_pInfoDlg, idc::kCloseButton);
        FlushDeferredDeletes();
    };
    Click(view->m_pInfoDlg, idc::kCloseButton);  // the panel the first frame opened
    // Ten rounds before the count let widgets that are created once, on first use, come into
    // being, so that they are not taken for a leak.
    for (int i = 0; i < 10; ++i) cycle();
    const auto widgets = QApplication::allWidgets().size();
    for (int i = 0; i < 100; ++i) {
        cycle();
        QCOMPARE(live(), qsizetype(1));
    }
    // The total covers widgets outside the view as well. One widget left behind per round would
    // make it 100 higher.
    QCOMPARE(QApplication::allWidgets().size(), widgets);
}

TACTILO_GUI_TEST_MAIN(PanelsWindowTest)
#include "PanelsWindowTest.moc"
