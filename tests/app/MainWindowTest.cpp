// The main window as the user meets it: start-up state, menus, keys, bars, prompts, About.
#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "app/AboutDlg.h"
#include "app/FilePrompts.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/StatusBarPanes.h"
#include "panels/DialogFont.h"
#include "panels/DialogUnits.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "view/PinzetView.h"

// Xlib last: its macros clash with Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace testing_support;
using namespace app_test;

namespace {
// Marks a separator row in the expected menus. Real commands are told apart by id > 0, so this
// marker and the submenu one must stay at zero or below.
constexpr int kSeparator = 0;
constexpr int kSubmenu = -1;

// One expected menu row. The text is UTF-8 and must be decoded with fromUtf8 before it is
// compared; the id is a command or one of the two markers above.
struct Item {
    const char* text;
    int id;
};

// Menu 128 as the user sees it (the recent-file list empty).
const QList<QPair<QString, QList<Item>>>& ExpectedMenus() {
    // Zoom and Rotate are listed as menus of their own although they hang below Tools, because
    // FindMenu resolves both kinds of title. A tab parts the label from the shortcut text, as in
    // QAction texts. Being a function static, the table is built on the first call and then
    // shared.
    static const QList<QPair<QString, QList<Item>>> menus = {
        {"File",
         {{"新規作成(&N)\tCtrl+N", cmd::kFileNew},
          {"開く(&O)...\tCtrl+O", cmd::kFileOpen},
          {"上書き保存(&S)\tCtrl+S", cmd::kFileSave},
          {"名前を付けて保存(&A)...", cmd::kFileSaveAs},
          {"-", kSeparator},
          {"印刷(&P)...\tCtrl+P", cmd::kFilePrint},
          {"印刷ﾌﾟﾚﾋﾞｭｰ(&V)", cmd::kFilePrintPreview},
          {"ﾌﾟﾘﾝﾀの設定(&R)...", cmd::kFilePrintSetup},
          {"-", kSeparator},
          {"最近使ったﾌｧｲﾙ", cmd::kFileMruFile1},
          {"-", kSeparator},
          {"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", cmd::kAppExit}}},
        {"Edit",
         {{"元に戻す(&U)\tCtrl+Z", cmd::kEditUndo},
          {"-", kSeparator},
          {"切り取り(&T)\tCtrl+X", cmd::kEditCut},
          {"ｺﾋﾟｰ(&C)\tCtrl+C", cmd::kEditCopy},
          {"貼り付け(&P)\tCtrl+V", cmd::kEditPaste}}},
        {"Display",
         {{"Tool bar", cmd::kViewToolbar},
          {"Status Bar", cmd::kViewStatusBar},
          {"-", kSeparator},
          {"Information Dialog", cmd::kInformationDialog}}},
        {"Execute",
         {{"Start", cmd::kStart},
          {"Stop", cmd::kStop},
          {"Restart", cmd::kRestart},
          {"-", kSeparator},
          {"Speed", cmd::kSpeed}}},
        {"Tools", {{"Zoom", kSubmenu}, {"Rotate", kSubmenu}}},
        {"Zoom",
         {{"Manual Scaling", cmd::kManualScaling}, {"Initial state", cmd::kZoomInitialState}}},
        {"Rotate",
         {{"View rotation", cmd::kViewRotation}, {"Initial state", cmd::kRotateInitialState}}},
        {"Help", {{"Version", cmd::kAppAbout}}},
    };
    return menus;
}

// A menu of the menu bar, or a submenu of Tools.
QMenu* FindMenu(CMainFrame* frame, const QString& title) {
    // The menu bar wins over a submenu of the same title. With no Tools menu the loop below runs
    // over an empty list, and the result is null.
    if (QMenu* menu = MenuBarMenu(frame, title)) return menu;
    QMenu* tools = MenuBarMenu(frame, QStringLiteral("Tools"));
    for (QAction* a : tools ? tools->actions() : QList<QAction*>())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

// Far enough from where OpenMenu puts a menu.
constexpr QPoint kOffTheMenus(700, 600);

// Opens the menu on the screen, as a click on its title does, and waits until it shows.
bool OpenMenu(QMenu* menu) {
    // popup() returns at once, unlike exec(), so the test can go on steering the open menu. It
    // also emits aboutToShow, the usual moment for updating item states. The menu stays open until
    // the caller closes it.
    menu->popup(QPoint(40, 40));
    return QTest::qWaitFor([menu] { return menu->isVisible(); });
}

// What the message pane shows: a prompt over the panes, or else the pane's own text.
QString PaneText(CMainFrame* frame) {
    // The order matters: a temporary message covers the pane, so the pane's text counts only when
    // there is no message. An empty result therefore means that no message is up and that the pane
    // is either hidden or blank.
    const QString message = frame->StatusBar()->currentMessage();
    if (!message.isEmpty()) return message;
    const QLabel* pane = frame->StatusPanes()->MessagePane();
    return pane->isVisible() ? pane->text() : QString();
}

// Presses a key combination on the main window, as the user does.
void PressKeys(CMainFrame* frame, const QString& keys) {
    // PortableText keeps names such as "Ins" and "Del" independent of the system language. Just
    // the first combination of the sequence is used, so multi-step shortcuts cannot be tested with
    // this helper.
    const QKeyCombination combination = QKeySequence(keys, QKeySequence::PortableText)[0];
    QTest::keyClick(frame, combination.key(), combination.keyboardModifiers());
}

// Needs the program to run on X11: on another platform nativeInterface() returns null and there is
// no display to ask for.
Display* XDisplay() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// Locks or unlocks a key as pressing it would, through the keyboard's lock modifiers.
void SetLock(unsigned mask, bool on) {
    // The mask names the modifiers to change and the last argument their new state, so other locks
    // keep theirs. Unlocking passes 0 for the masked bits. The lock lives in the X server, not in
    // the window, and stays set until it is released.
    XkbLockModifiers(XDisplay(), XkbUseCoreKbd, mask, on ? mask : 0);
    // Xlib buffers requests; the round trip makes sure the server has handled the lock before the
    // test looks at its effect.
    XSync(XDisplay(), False);
}
}  // namespace

// Drives the window through menus, keys and pointer moves and compares what it then shows. The
// tests work on the inherited frame and view. Results that arrive through the event loop are
// awaited with QTRY macros; direct calls are checked at once. Modal boxes need a handler
// registered beforehand, because the action that opens one does not return until the box closes.
class MainWindowTest : public MainWindowFixture {
    Q_OBJECT
public:
    // Four records are enough here: the tests look at the first one, whose value[0] they expect to
    // be 1.
    MainWindowTest() : MainWindowFixture(CountingRecords(4), Modals::Guarded) {}

private slots:
    // QtTest runs this once before the first test. A native file dialog would not be a Qt widget
    // on the screen, so the handler that rejects dialogs in the accelerator test could not work on
    // it.
    void initTestCase() { file_prompts::SetDialogOptions(QFileDialog::DontUseNativeDialog); }

    void startUpShowsTheUntitledDocumentReadyAndStopped() {
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Tactilo"));
        QVERIFY(frame->isVisible());
        QCOMPARE(view->m_bFirstFrame, 0);
        // A lower bound, because the window may have been repainted since. The exact count at the
        // first picture is checked in the next test.
        QVERIFY(view->FramesDrawn() >= 1);
        QCOMPARE(g_simFrame.value[0], 1.0f);
        QVERIFY(frame->Action(cmd::kStop)->isChecked());
        QVERIFY(!frame->Action(cmd::kStart)->isChecked());

        QToolBar* bar = frame->ToolBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(frame->toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
        QVERIFY(bar->isMovable());
        // bottom() is the last row inside the rectangle, so the strict comparison still lets the
        // bar touch the view: a bar covering rows 20 to 47 passes with a view that starts at row
        // 48.
        QVERIFY(bar->geometry().bottom() < view->geometry().top());

        QStatusBar* status = frame->StatusBar();
        QVERIFY(status->isVisible());
        QVERIFY(status->geometry().top() > view->geometry().bottom());
        // No temporary message may be up at start-up, as it would cover the idle text checked
        // below.
        QCOMPARE(status->currentMessage(), QString());
        QLabel* message = frame->StatusPanes()->MessagePane();
        QCOMPARE(message->text(), QStringLiteral("ﾚﾃﾞｨ"));
        QVERIFY(message->isVisible());

        const QList<QSize> sizes = frame->windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(sizes.contains(QSize(16, 16)));
    }

    // The first picture goes on the screen before the Information panel is made; the panel
    // follows it within the same paint, and the start-up state is the same.
    void startUpPresentsThePictureBeforeThePanelIsMade() {
        // The window already started is past the moment to be observed, so start-up is repeated
        // here step by step. The inherited frame and view must then be set again, since they
        // belonged to the closed window.
        Close();
        CPinzetApp* app = CPinzetApp::Instance();
        QVERIFY(app->InitInstance());
        frame = app->MainFrame();
        view = frame->GetActiveView();
        QVERIFY(frame->isVisible());
        QVERIFY(view->m_pInfoDlg == nullptr);
        // The starting values are the opposite of what is expected, or impossible, so a snapshot
        // that was never taken cannot pass for a good one.
        struct {
            bool presented = false;
            unsigned long frames = 0;
            bool panelMade = true;
            int running = -1;
        } seen;
        // Connected before the event loop runs again, otherwise the signal could be missed. Sender
        // and receiver share a thread, so the lambda runs inside the emission and records the
        // state at that very moment, before the panel exists.
        connect(view, &CPinzetView::FirstFramePresented, this, [&seen, v = view] {
            seen = {true, v->FramesDrawn(), v->m_pInfoDlg != nullptr, v->m_bRunning};
        });
        // Runs the event loop so that the first paint can happen. When the wait ends, the paint
        // handler has returned, so the panel can be checked below without waiting again.
        QTRY_VERIFY(seen.presented);
        QCOMPARE(seen.frames, 1ul);
        QVERIFY(!seen.panelMade);
        QCOMPARE(seen.running, 0);
        // Then the panel at the top left of the view, over the first record.
        QVERIFY(view->m_pInfoDlg != nullptr && view->m_pInfoDlg->isVisible());
        QCOMPARE(view->m_pInfoDlg->pos(), QPoint(0, 0));
        // Making and showing the panel must not have cost a second drawing of the picture.
        QCOMPARE(view->FramesDrawn(), 1ul);
        QCOMPARE(g_simFrame.value[0], 1.0f);
        QVERIFY(frame->Action(cmd::kStop)->isChecked());
    }

    void menusListEveryItemInOrderWithItsCommand() {
        QStringList titles;
        for (QAction* a : frame->menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, QStringList({"File", "Edit", "Display", "Execute", "Tools", "Help"}));
        for (const auto& [title, items] : ExpectedMenus()) {
            QMenu* menu = FindMenu(frame, title);
            QVERIFY2(menu, qPrintable(title));
            QList<QAction*> actions = menu->actions();
            // Hidden actions would shift the positions compared below. The list is a copy, so the
            // menu itself keeps them.
            actions.removeIf([](QAction* a) { return !a->isVisible(); });
            QStringList expected;
            for (const Item& item : items)
                expected << QString::fromUtf8(item.text) + (item.id == kSubmenu ? ">" : "");
            // Submenu rows carry a trailing ">", so the table's "Zoom" is compared as "Zoom>".
            QCOMPARE(MenuTexts(menu), expected);
            // Also guards the loop below, which uses the table's index on the actions.
            QCOMPARE(actions.size(), items.size());
            for (int i = 0; i < items.size(); ++i) {
                if (items[i].id == kSeparator) QVERIFY(actions[i]->isSeparator());
                // Compares pointers, not texts: the menu must hold the very action that the frame
                // returns for the id, so that a change of state shows wherever that action is
                // used. Both markers are skipped by the test for a positive id.
                if (items[i].id > 0)
                    QVERIFY2(actions[i] == frame->Action(items[i].id), items[i].text);
            }
        }
    }

    // Each action is first put into the opposite of its expected state. A menu that failed to
    // update its items on opening would leave them wrong, and the test would notice.
    void unhandledItemsAreGreyedWhenTheMenuOpens() {
        const struct {
            int id;
            bool enabled;
        } cases[] = {
            {cmd::kFileNew, true},
            {cmd::kFileOpen, true},
            {cmd::kFileSave, true},
            {cmd::kFileSaveAs, true},
            {cmd::kFilePrint, true},
            {cmd::kFilePrintPreview, true},
            {cmd::kFilePrintSetup, true},
            {cmd::kFileMruFile1, false},
            {cmd::kAppExit, true},
            {cmd::kEditUndo, false},
            {cmd::kEditCut, false},
            {cmd::kEditCopy, false},
            {cmd::kEditPaste, false},
            {cmd::kViewToolbar, true},
            {cmd::kViewStatusBar, true},
            {cmd::kInformationDialog, true},
            {cmd::kStart, true},
            {cmd::kStop, true},
            {cmd::kRestart, true},
            {cmd::kSpeed, true},
            {cmd::kAppAbout, true},
            {cmd::kManualScaling, true},
            {cmd::kZoomInitialState, true},
            {cmd::kViewRotation, true},
            {cmd::kRotateInitialState, true},
        };
        // Open every menu: the states are set as it shows, whatever they were before.
        for (auto& [id, enabled] : cases) frame->Action(id)->setEnabled(!enabled);
        // Tools is left out because it holds just the two submenus, which are opened directly.
        // Together these seven menus contain every id in the table.
        for (const char* title : {"File", "Edit", "Display", "Execute", "Zoom", "Rotate", "Help"}) {
            QMenu* menu = FindMenu(frame, title);
            QVERIFY(OpenMenu(menu));
            menu->close();
        }
        for (auto& [id, enabled] : cases)
            QVERIFY2(frame->Action(id)->isEnabled() == enabled, qPrintable(QString::number(id)));
        // The disabled Edit buttons of the tool bar too.
        QVERIFY(!frame->ToolBar()->widgetForAction(frame->Action(cmd::kEditCut))->isEnabled());
        // Tool bar buttons follow the enabled state of their action, so updating it for the menu
        // must grey or free the button as well.
        QVERIFY(frame->ToolBar()->widgetForAction(frame->Action(cmd::kFileNew))->isEnabled());
    }

    void displayItemsShowAndHideTheBarsWithCheckMarks() {
        const struct {
            int id;
            QWidget* bar;
        } bars[] = {{cmd::kViewToolbar, frame->ToolBar()},
                    {cmd::kViewStatusBar, frame->StatusBar()}};
        // The item is triggered twice, once to hide and once to show, so each bar is left as it
        // was found. The view has to stay visible while a bar is gone.
        for (auto& [id, bar] : bars) {
            QAction* item = frame->Action(id);
            QVERIFY(bar->isVisible());
            QVERIFY(item->isChecked());
            item->trigger();
            QVERIFY(!bar->isVisible());
            QVERIFY(!item->isChecked());
            QVERIFY(view->isVisible());
            item->trigger();
            QVERIFY(bar->isVisible());
            QVERIFY(item->isChecked());
        }
    }

    void toolBarHasItsElevenSlotsWithEightImages() {
        // Zero stands for a separator: eight commands and three separators make the eleven slots.
        const int expected[] = {cmd::kFileNew,   cmd::kFileOpen,
                                cmd::kFileSave,  0,
                                cmd::kEditCut,   cmd::kEditCopy,
                                cmd::kEditPaste, 0,
                                cmd::kFilePrint, 0,
                                cmd::kAppAbout};
        const QList<QAction*> actions = frame->ToolBar()->actions();
        // The cast gives both sides the same type, which QCOMPARE requires. Equal sizes also keep
        // expected[i] within the array below.
        QCOMPARE(actions.size(), qsizetype(std::size(expected)));
        const QImage strip(QStringLiteral(":/res/toolbar.png"));
        // Eight pictures of 16 × 15 pixels side by side: 8 × 16 = 128.
        QCOMPARE(strip.size(), QSize(128, 15));
        // colorCount() is zero for an image without a palette, so this asks for an indexed image
        // of at most 16 colours.
        QVERIFY(strip.colorCount() > 0 && strip.colorCount() <= 16);
        QList<QImage> images;
        for (int i = 0; i < actions.size(); ++i) {
            if (expected[i] == 0) {
                QVERIFY(actions[i]->isSeparator());
                continue;
            }
            QCOMPARE(actions[i], frame->Action(expected[i]));
            // Button picture and strip section are brought to one pixel format, because images
            // with equal pixels but different formats can compare as unequal.
            const QImage image = actions[i]
                                     ->icon()
                                     .pixmap(QSize(16, 15))
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // The number of pictures collected so far is the position in the strip, since
            // separators have none. Cut stands in slot 4 of the bar but follows three pictures, so
            // its section starts at 3 × 16 = 48.
            const QImage slice = strip.copy(int(images.size()) * 16, 0, 16, 15)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(image, slice);
            QVERIFY2(!images.contains(image), "every button has a picture of its own");
            images << image;
        }
        QCOMPARE(images.size(), 8);
        // The About button is the rightmost.
        QWidget* about = frame->ToolBar()->widgetForAction(frame->Action(cmd::kAppAbout));
        for (QAction* a : actions)
            if (!a->isSeparator()) QVERIFY(frame->ToolBar()->widgetForAction(a)->x() <= about->x());
    }

    void iconsHoldTwoSixteenColourSizes() {
        for (const char* name : {":/res/tactilo-32.png", ":/res/tactilo-16.png",
                                 ":/res/pinzet-document-32.png", ":/res/pinzet-document-16.png"}) {
            const QImage image{QString::fromLatin1(name)};
            QVERIFY2(!image.isNull(), name);
            // The expected size is taken from the file name: "-32" means 32 × 32, otherwise 16 ×
            // 16.
            const int size = QString::fromLatin1(name).contains("-32") ? 32 : 16;
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY2(image.colorCount() > 0 && image.colorCount() <= 16, name);
        }
    }

    // The two Rotate commands are missing because they have no prompt; the next test covers them.
    // The greyed recent-file item is included, as a disabled item must explain itself too.
    void hoveringAnItemShowsItsPrompt_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("prompt");
        const struct {
            const char* menu;
            int id;
            const char* prompt;
        } rows[] = {
            {"File", cmd::kFileNew, "新規にﾌｧｲﾙを作成"},
            {"File", cmd::kFileOpen, "既存のﾌｧｲﾙを開く"},
            {"File", cmd::kFileSave, "作業中のﾌｧｲﾙを上書きして保存"},
            {"File", cmd::kFileSaveAs, "作業中のﾌｧｲﾙを新しい名前で保存"},
            {"File", cmd::kFilePrint, "作業中のﾌｧｲﾙを印刷"},
            {"File", cmd::kFilePrintPreview, "印刷ｲﾒｰｼﾞを表示"},
            {"File", cmd::kFilePrintSetup, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更"},
            {"File", cmd::kFileMruFile1, "指定のﾌｧｲﾙを開く"},
            {"File", cmd::kAppExit, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示"},
            {"Edit", cmd::kEditUndo, "直前に行った動作を元に戻す"},
            {"Edit", cmd::kEditCut, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
            {"Edit", cmd::kEditCopy, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
            {"Edit", cmd::kEditPaste, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け"},
            {"Display", cmd::kViewToolbar, "Display the tool bar"},
            {"Display", cmd::kViewStatusBar, "Display the status bar"},
            {"Display", cmd::kInformationDialog,
             "Show the process information of the potential energy"},
            {"Execute", cmd::kStart, "Start the simulation"},
            {"Execute", cmd::kStop, "Stop simulation"},
            {"Execute", cmd::kRestart, "Restart the simulation with initial status"},
            {"Execute", cmd::kSpeed, "Change the simulation speed"},
            {"Zoom", cmd::kManualScaling, "Zoom up by arbitrary scale factor with rectangular"},
            {"Zoom", cmd::kZoomInitialState, "Return zoom-up into original position"},
            {"Help", cmd::kAppAbout, "About version information"},
        };
        // The prompt doubles as the row's name, which works because no two prompts in the table
        // are equal.
        for (const auto& r : rows)
            QTest::newRow(r.prompt)
                << QString::fromUtf8(r.menu) << r.id << QString::fromUtf8(r.prompt);
    }
    void hoveringAnItemShowsItsPrompt() {
        QFETCH(QString, menu);
        QFETCH(int, id);
        QFETCH(QString, prompt);
        QMenu* popup = FindMenu(frame, menu);
        QVERIFY(OpenMenu(popup));
        QAction* item = frame->Action(id);
        QTest::mouseMove(popup, popup->actionGeometry(item).center());
        QTRY_COMPARE(frame->StatusBar()->currentMessage(), prompt);
        // QStatusBar hides its ordinary widgets while a temporary message is up, so the pane with
        // the idle text has to be out of sight.
        QVERIFY(!frame->StatusPanes()->MessagePane()->isVisible());
        popup->close();
        // Leaving the menu brings the idle text back.
        QTRY_COMPARE(frame->StatusBar()->currentMessage(), QString());
        QVERIFY(frame->StatusPanes()->MessagePane()->isVisible());
    }

    void anItemWithoutAPromptLeavesThePaneEmpty_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("View rotation") << cmd::kViewRotation;
        QTest::newRow("Initial state") << cmd::kRotateInitialState;
    }
    void anItemWithoutAPromptLeavesThePaneEmpty() {
        QFETCH(int, id);
        QMenu* rotate = FindMenu(frame, QStringLiteral("Rotate"));
        // A menu takes no notice of the pointer until it has moved from where it stood when
        // the menu opened: off the menu then.
        QCursor::setPos(kOffTheMenus);
        QVERIFY(OpenMenu(rotate));
        QAction* item = frame->Action(id);
        QTest::mouseMove(rotate, rotate->actionGeometry(item).center());
        // Waiting for the item to become active proves that the pointer has reached it. Without
        // this, an empty pane could not be put down to the item.
        QTRY_COMPARE(rotate->activeAction(), item);
        QCOMPARE(PaneText(frame), QString());
        rotate->close();
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾚﾃﾞｨ"));
    }

    void theItemUnderThePointerShowsItsPromptHoweverFastItGotThere() {
        QMenu* file = FindMenu(frame, QStringLiteral("File"));
        QCursor::setPos(kOffTheMenus);
        QVERIFY(OpenMenu(file));
        QAction* setup = frame->Action(cmd::kFilePrintSetup);
        QAction* placeholder = frame->Action(cmd::kFileMruFile1);
        // The case depends on this item being greyed, so that is checked first.
        QVERIFY(!placeholder->isEnabled());
        QTest::mouseMove(file, file->actionGeometry(setup).center());
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更"));
        // One move from the enabled item past the separator onto the greyed placeholder.
        QTest::mouseMove(file, file->actionGeometry(placeholder).center());
        QTRY_COMPARE(PaneText(frame), QStringLiteral("指定のﾌｧｲﾙを開く"));
        // Straight back: the enabled item's prompt again; a separator shows nothing.
        QTest::mouseMove(file, file->actionGeometry(setup).center());
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更"));
        // Found relative to the placeholder, so the test does not depend on a fixed index in the
        // File menu. The check below confirms that the neighbour really is a separator.
        QAction* separator = file->actions().at(file->actions().indexOf(placeholder) - 1);
        QVERIFY(separator->isSeparator());
        QTest::mouseMove(file, file->actionGeometry(separator).center());
        QTRY_COMPARE(PaneText(frame), QString());
        file->close();
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾚﾃﾞｨ"));
    }

    void toolBarButtonsShowPromptsAndTheirToolTipsOnly_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("tip");
        QTest::newRow("New") << cmd::kFileNew << "新規にﾌｧｲﾙを作成"
                             << "新規ﾌｧｲﾙ";
        QTest::newRow("Open") << cmd::kFileOpen << "既存のﾌｧｲﾙを開く"
                              << "開く";
        QTest::newRow("Save") << cmd::kFileSave << "作業中のﾌｧｲﾙを上書きして保存"
                              << "保存";
        QTest::newRow("Print") << cmd::kFilePrint << "作業中のﾌｧｲﾙを印刷"
                               << "印刷";
        // The empty tip is a case of its own: by default Qt builds a tool tip from the action's
        // text when none is set, and here none may appear.
        QTest::newRow("About") << cmd::kAppAbout << "About version information"
                               << "";
    }
    void toolBarButtonsShowPromptsAndTheirToolTipsOnly() {
        QFETCH(int, id);
        QFETCH(QString, prompt);
        QFETCH(QString, tip);
        QWidget* button = frame->ToolBar()->widgetForAction(frame->Action(id));
        QVERIFY(button);
        QTest::mouseMove(button, button->rect().center());
        QTRY_COMPARE(frame->StatusBar()->currentMessage(), prompt);

        // Clears a tip that an earlier row may have left, which would otherwise be taken for this
        // button's.
        QToolTip::hideText();
        // Sends the event that Qt would send after the hover delay, which saves the wait. It needs
        // the position both in the button and on the screen.
        QHelpEvent help(QEvent::ToolTip, button->rect().center(),
                        button->mapToGlobal(button->rect().center()));
        QApplication::sendEvent(button, &help);
        if (tip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tip);
        }
        QToolTip::hideText();
        // Off the button the idle text comes back, whether or not a menu was open before.
        QTest::mouseMove(frame->menuBar(), QPoint(frame->menuBar()->width() - 2, 2));
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾚﾃﾞｨ"));
    }

    // The menu item and the button share one prompt. The idle text is therefore awaited between
    // them, so that the second match must come from the button and not from the menu's message
    // still standing.
    void leavingAToolBarButtonAfterAMenuBringsTheIdleTextBack() {
        QMenu* help = FindMenu(frame, QStringLiteral("Help"));
        QVERIFY(OpenMenu(help));
        QTest::mouseMove(help, help->actionGeometry(frame->Action(cmd::kAppAbout)).center());
        QTRY_COMPARE(PaneText(frame), QStringLiteral("About version information"));
        help->close();
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾚﾃﾞｨ"));
        QWidget* about = frame->ToolBar()->widgetForAction(frame->Action(cmd::kAppAbout));
        QTest::mouseMove(about, about->rect().center());
        QTRY_COMPARE(PaneText(frame), QStringLiteral("About version information"));
        QTest::mouseMove(frame->menuBar(), QPoint(frame->menuBar()->width() - 2, 2));
        QTRY_COMPARE(PaneText(frame), QStringLiteral("ﾚﾃﾞｨ"));
    }

    // Several keys lead to one command: Alt+Backspace is undo just like Ctrl+Z, and Shift+Del,
    // Ctrl+Ins and Shift+Ins repeat cut, copy and paste. The last column says whether a dialog
    // must be dismissed.
    void everyAcceleratorReachesItsCommand_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("opensDialog");
        QTest::newRow("Ctrl+N") << "Ctrl+N" << cmd::kFileNew << false;
        QTest::newRow("Ctrl+O") << "Ctrl+O" << cmd::kFileOpen << true;
        QTest::newRow("Ctrl+S") << "Ctrl+S" << cmd::kFileSave << true;  // untitled: asks a name
        QTest::newRow("Ctrl+P") << "Ctrl+P" << cmd::kFilePrint << true;
        QTest::newRow("Ctrl+Z") << "Ctrl+Z" << cmd::kEditUndo << false;
        QTest::newRow("Ctrl+X") << "Ctrl+X" << cmd::kEditCut << false;
        QTest::newRow("Ctrl+C") << "Ctrl+C" << cmd::kEditCopy << false;
        QTest::newRow("Ctrl+V") << "Ctrl+V" << cmd::kEditPaste << false;
        QTest::newRow("Alt+Backspace") << "Alt+Backspace" << cmd::kEditUndo << false;
        QTest::newRow("Shift+Delete") << "Shift+Del" << cmd::kEditCut << false;
        QTest::newRow("Ctrl+Insert") << "Ctrl+Ins" << cmd::kEditCopy << false;
        QTest::newRow("Shift+Insert") << "Shift+Ins" << cmd::kEditPaste << false;
        QTest::newRow("F6") << "F6" << cmd::kNextPane << false;
        QTest::newRow("Shift+F6") << "Shift+F6" << cmd::kPrevPane << false;
    }
    void everyAcceleratorReachesItsCommand() {
        QFETCH(QString, keys);
        QFETCH(int, id);
        QFETCH(bool, opensDialog);
        Activate(frame);
        QSignalSpy routed(frame, &CMainFrame::CommandRouted);
        // Remembered before the state is changed. Qt does not fire the shortcut of a disabled
        // action, so such a key has to be tried twice: once greyed, once enabled.
        const bool greyed = !frame->Action(id)->isEnabled();
        if (greyed) {
            // A greyed command takes no key at all...
            PressKeys(frame, keys);
            QCOMPARE(routed.count(), 0);
            // ...so it is made available here to see where its key goes.
            frame->Action(id)->setEnabled(true);
        }
        // Registered before the key is pressed, since the press does not return while the dialog
        // is open. Rejecting it means no file is opened or saved and nothing is printed. The cast
        // relies on each of these boxes being a QDialog.
        if (opensDialog) OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        PressKeys(frame, keys);
        // Exactly one: a shortcut claimed by two actions is ambiguous to Qt and triggers neither,
        // while a command routed twice would give two.
        QCOMPARE(routed.count(), 1);
        QCOMPARE(routed.at(0).at(0).toInt(), id);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void nextAndPreviousPaneChangeNothing() {
        Activate(frame);
        const QString title = frame->windowTitle();
        const float record = g_simFrame.value[0];
        const unsigned long frames = view->FramesDrawn();
        QWidget* focus = QApplication::focusWidget();
        // A widget grab cannot read the GL window: what it shows there is undefined, so the
        // view's area is left out and the shell around it compared.
        const auto shell = [&] {
            QImage image = frame->grab().toImage();
            QPainter painter(&image);
            painter.fillRect(QRect(view->mapTo(frame, QPoint(0, 0)), view->size()), Qt::black);
            return image;
        };
        // Must be taken before the keys are pressed; the same black rectangle is painted over the
        // view in both pictures.
        const QImage before = shell();
        // An odd number of presses, so that next and previous do not cancel out. If the keys did
        // move the focus, the net effect would be one step forward, which the comparisons below
        // would see.
        for (const char* keys : {"F6", "Shift+F6", "F6"}) PressKeys(frame, keys);
        QCOMPARE(frame->windowTitle(), title);
        QCOMPARE(g_simFrame.value[0], record);
        QCOMPARE(view->FramesDrawn(), frames);
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(shell(), before);
    }

    void lockKeyIndicatorsFollowTheKeys() {
        QCOMPARE(frame->StatusPanes()->Indicator(59137)->text(), QString());
        // Caps Lock has a fixed modifier bit, but Num Lock's depends on the keyboard map and must
        // be looked up. A result of zero would make SetLock change nothing.
        const unsigned numLock = XkbKeysymToModifiers(XDisplay(), XK_Num_Lock);
        QVERIFY(numLock != 0);
        const struct {
            int indicator;
            unsigned mask;
            const char* text;
        } keys[] = {{59137, LockMask, "CAP"}, {59138, numLock, "NUM"}};
        for (const auto& key : keys) {
            QLabel* pane = frame->StatusPanes()->Indicator(key.indicator);
            QVERIFY(pane);
            // The pane has to keep its width when its text goes, otherwise the indicators beside
            // it would shift with each key press.
            const int width = pane->width();
            SetLock(key.mask, true);
            QTRY_COMPARE(pane->text(), QString::fromLatin1(key.text));
            // Releasing the key tests the way back and also keeps the lock from carrying over into
            // later tests.
            SetLock(key.mask, false);
            QTRY_COMPARE(pane->text(), QString());
            QCOMPARE(pane->width(), width);
        }
        // The panes stand in the order of the indicator table, right of the message pane.
        const int order[] = {59142, 59137, 59138, 59139};
        // Starts at the message pane's right edge and then moves to the left edge of each
        // indicator in turn, so every pane must begin further right than the one before.
        int x = frame->StatusPanes()->MessagePane()->geometry().right();
        for (int id : order) {
            QLabel* pane = frame->StatusPanes()->Indicator(id);
            QVERIFY(pane && pane->isVisible());
            QVERIFY(pane->x() > x);
            x = pane->x();
        }
    }

    void aboutBoxOpensFromTheHelpMenuAndClosesWithOk() {
        QMenuBar* bar = frame->menuBar();
        QAction* help = MenuBarMenu(frame, "Help")->menuAction();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
        QMenu* menu = help->menu();
        QTRY_VERIFY(menu->isVisible());
        // Set after the last check in the handler. A failing QVERIFY in there leaves just the
        // lambda, so this flag tells the test itself that the checks were cut short.
        bool checked = false;
        // Has to be in place before the click on the menu item: that click runs the modal box and
        // returns after OK has closed it.
        OnNextModal([&](QWidget* w) {
            auto* about = qobject_cast<CAboutDlg*>(w);
            QVERIFY(about);
            QCOMPARE(about->windowTitle(), QStringLiteral("Version Information"));
            // Template 100: 147 x 94 dialog units of its 9-point Japanese Gothic.
            QVERIFY(DialogFont().families().contains(QFontInfo(about->font()).family()));
            QCOMPARE(about->font().pointSize(), 9);
            const DialogBaseUnits base = BaseUnitsOf(about->font());
            // Dialog units scale with the font: a quarter of the base width across and an eighth
            // of the base height down. With base units of 8 × 16 pixels the box would be 294 ×
            // 188.
            QCOMPARE(about->size(), QSize(DluToPixelsX(147, base), DluToPixelsY(94, base)));
            QCOMPARE(about->findChild<QLabel*>("versionText")->text(),
                     QStringLiteral("Tactilo Version 2.2"));
            for (int i = 1; i <= 4; ++i) {
                auto* line = about->findChild<QLabel*>(QStringLiteral("aboutLine%1").arg(i));
                QVERIFY(line && !line->text().isEmpty());
                // The text's width in the label's own font must not exceed the label, or the line
                // would be cut off.
                QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->width(),
                         qPrintable(line->text()));
            }
            QCOMPARE(about->findChild<QLabel*>("aboutIcon")->pixmap().size(), QSize(32, 32));
            auto* ok = about->findChild<QPushButton*>("okButton");
            QVERIFY(ok->isDefault());
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            checked = true;
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(frame->Action(cmd::kAppAbout)).center());
        QVERIFY(checked);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The closed box must not stay behind as a child of the frame, where one more would pile
        // up with each opening.
        QVERIFY(frame->findChildren<CAboutDlg*>().isEmpty());
    }

    void aboutBoxOpensFromTheRightmostToolBarButton() {
        QWidget* button = frame->ToolBar()->widgetForAction(frame->Action(cmd::kAppAbout));
        bool shown = false;
        OnNextModal([&](QWidget* w) {
            // Recorded rather than verified here, so that OK is still clicked when the box is not
            // the expected one. The click that opened it can then return, and the check after it
            // reports the failure.
            shown = qobject_cast<CAboutDlg*>(w) != nullptr && w->isVisible();
            if (auto* ok = w->findChild<QPushButton*>("okButton"))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without that the program would not link.
TACTILO_GUI_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
