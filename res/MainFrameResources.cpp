/*
 * Holds the main window's menu tree, keyboard shortcuts and tool bar as constant tables, handed
 * out as spans that copy nothing. The tables are tied together by the command ids of CommandIds.h.
 * Inner menus are defined before the menus that refer to them, up to kMainMenu, which MainMenu
 * returns.
 */
#include "res/MainFrameResources.h"

#include "res/CommandIds.h"

namespace res {
namespace {
using K = MenuItem::Kind;

constexpr MenuItem Command(int id, std::string_view text) {
    return {K::kCommand, id, text, {}};
}
constexpr MenuItem Separator() {
    return {K::kSeparator, 0, {}, {}};
}
// The item keeps a view of items, not a copy, so the array must have static storage, as the tables
// below do.
constexpr MenuItem Popup(std::string_view text, std::span<const MenuItem> items) {
    return {K::kPopup, 0, text, items};
}

// The key text after a tab is just a label; the binding is in kAccelerators, so change both
// together. The recent-file entry uses the first id of a range that runs to cmd::kFileMruLast.
constexpr MenuItem kFileMenu[] = {
    Command(cmd::kFileNew, "新規作成(&N)\tCtrl+N"),
    Command(cmd::kFileOpen, "開く(&O)...\tCtrl+O"),
    Command(cmd::kFileSave, "上書き保存(&S)\tCtrl+S"),
    Command(cmd::kFileSaveAs, "名前を付けて保存(&A)..."),
    Separator(),
    Command(cmd::kFilePrint, "印刷(&P)...\tCtrl+P"),
    Command(cmd::kFilePrintPreview, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"),
    Command(cmd::kFilePrintSetup, "ﾌﾟﾘﾝﾀの設定(&R)..."),
    Separator(),
    Command(cmd::kFileMruFile1, "最近使ったﾌｧｲﾙ"),
    Separator(),
    Command(cmd::kAppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"),
};

constexpr MenuItem kEditMenu[] = {
    Command(cmd::kEditUndo, "元に戻す(&U)\tCtrl+Z"),  Separator(),
    Command(cmd::kEditCut, "切り取り(&T)\tCtrl+X"),   Command(cmd::kEditCopy, "ｺﾋﾟｰ(&C)\tCtrl+C"),
    Command(cmd::kEditPaste, "貼り付け(&P)\tCtrl+V"),
};

constexpr MenuItem kDisplayMenu[] = {
    Command(cmd::kViewToolbar, "Tool bar"),
    Command(cmd::kViewStatusBar, "Status Bar"),
    Separator(),
    Command(cmd::kInformationDialog, "Information Dialog"),
};

constexpr MenuItem kExecuteMenu[] = {
    Command(cmd::kStart, "Start"),     Command(cmd::kStop, "Stop"),
    Command(cmd::kRestart, "Restart"), Separator(),
    Command(cmd::kSpeed, "Speed"),
};

constexpr MenuItem kZoomMenu[] = {
    Command(cmd::kManualScaling, "Manual Scaling"),
    Command(cmd::kZoomInitialState, "Initial state"),
};

// "Initial state" also occurs in kZoomMenu with another id, so an item must be told apart by id,
// not by text.
constexpr MenuItem kRotateMenu[] = {
    Command(cmd::kViewRotation, "View rotation"),
    Command(cmd::kRotateInitialState, "Initial state"),
};

// Pop-ups inside a pop-up: whoever builds the menu from MainMenu has to descend more than one
// level.
constexpr MenuItem kToolsMenu[] = {
    Popup("Zoom", kZoomMenu),
    Popup("Rotate", kRotateMenu),
};

constexpr MenuItem kHelpMenu[] = {
    Command(cmd::kAppAbout, "Version"),
};

constexpr MenuItem kMainMenu[] = {
    Popup("File", kFileMenu),       Popup("Edit", kEditMenu),   Popup("Display", kDisplayMenu),
    Popup("Execute", kExecuteMenu), Popup("Tools", kToolsMenu), Popup("Help", kHelpMenu),
};

// Several keys may share an id: undo, cut, copy and paste have two each, of which the menu text
// shows the Ctrl+letter one. F6 and Shift+F6 have no menu item.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+N", cmd::kFileNew},    {"Ctrl+O", cmd::kFileOpen},   {"Ctrl+S", cmd::kFileSave},
    {"Ctrl+P", cmd::kFilePrint},  {"Ctrl+Z", cmd::kEditUndo},   {"Ctrl+X", cmd::kEditCut},
    {"Ctrl+C", cmd::kEditCopy},   {"Ctrl+V", cmd::kEditPaste},  {"Alt+Backspace", cmd::kEditUndo},
    {"Shift+Del", cmd::kEditCut}, {"Ctrl+Ins", cmd::kEditCopy}, {"Shift+Ins", cmd::kEditPaste},
    {"F6", cmd::kNextPane},       {"Shift+F6", cmd::kPrevPane},
};

// The nonzero entries must stay in step with the bitmap's images and number kToolBarImageCount,
// here 8. Print sits at index 8 with two separators before it, so it is the seventh button.
constexpr int kToolBar[] = {
    cmd::kFileNew,   cmd::kFileOpen,
    cmd::kFileSave,  0,
    cmd::kEditCut,   cmd::kEditCopy,
    cmd::kEditPaste, 0,
    cmd::kFilePrint, 0,
    cmd::kAppAbout,
};
}  // namespace

std::span<const MenuItem> MainMenu() {
    return kMainMenu;
}
std::span<const Accelerator> MainAccelerators() {
    return kAccelerators;
}
std::span<const int> MainToolBarButtons() {
    return kToolBar;
}
}  // namespace res
