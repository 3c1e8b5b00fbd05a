#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>

#include "app/PinzetApp.h"
#include "app/PinzetDoc.h"
#include "app/RecentFileList.h"
#include "app/ResourceText.h"
#include "app/StatusBarPanes.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "view/PinzetView.h"

namespace {
// Status-bar indicator table: the message pane, then kana, caps, num and scroll lock.
constexpr int kIndicators[] = {0, res::kIndicatorKana, res::kIndicatorCaps, res::kIndicatorNum,
                               res::kIndicatorScroll};

const char* const kCommandIdProperty = "commandId";

}  // namespace

CMainFrame::CMainFrame(CPinzetDoc* doc) : m_pDoc(doc) {}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate() {
    // The base frame creation loads menu 128 and makes the client area: the view.
    BuildMenu();
    if (!CreateView()) return -1;
    if (!CreateToolBar() || !LoadToolBar()) return -1;
    if (!CreateStatusBar()) return -1;
    m_pPanes = new CStatusBarPanes(m_wndStatusBar);
    if (!m_pPanes->SetIndicators(kIndicators)) return -1;
    // Dockable on any side, docked where it was made for: at the top.
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    UpdateTitle();
    UpdateCommandStates();
    return 0;
}

bool CMainFrame::CreateView() {
    m_pView = new CPinzetView(this);
    m_pView->SetHost(CPinzetApp::Instance());
    m_pView->PreCreateWindow();
    setCentralWidget(m_pView);
    // The active view has the keyboard whenever the frame is activated.
    m_pView->setFocus();
    return m_pView->OnCreate() == 0;
}

bool CMainFrame::CreateToolBar() {
    m_wndToolBar = new QToolBar(QStringLiteral("Tool bar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolBar"));
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setIconSize(QSize(res::kToolBarImageWidth, res::kToolBarImageHeight));
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return true;
}

bool CMainFrame::LoadToolBar() {
    const QPixmap strip(QStringLiteral(":/res/toolbar.png"));
    if (strip.width() != res::kToolBarImageWidth * res::kToolBarImageCount ||
        strip.height() != res::kToolBarImageHeight)
        return false;
    int image = 0;
    for (int id : res::MainToolBarButtons()) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        if (image >= res::kToolBarImageCount) return false;
        QAction* action = CommandAction(id);
        action->setIcon(QIcon(strip.copy(image * res::kToolBarImageWidth, 0,
                                         res::kToolBarImageWidth, res::kToolBarImageHeight)));
        action->setIconVisibleInMenu(false);
        m_wndToolBar->addAction(action);
        if (QWidget* button = m_wndToolBar->widgetForAction(action)) {
            button->setProperty(kCommandIdProperty, id);
            button->installEventFilter(this);
        }
        ++image;
    }
    return image == res::kToolBarImageCount;
}

bool CMainFrame::CreateStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_wndStatusBar);
    return true;
}

void CMainFrame::BuildMenu() {
    for (const res::MenuItem& popup : res::MainMenu()) {
        QMenu* menu = menuBar()->addMenu(ResourceText(popup.text));
        AddMenuItems(menu, popup.items);
    }
    // Keys without a menu item still reach their commands through the window.
    for (const res::Accelerator& accel : res::MainAccelerators()) CommandAction(accel.id);
}

void CMainFrame::AddMenuItems(QMenu* menu, std::span<const res::MenuItem> items) {
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (!m_menuTracking) ShowMenuPrompt(nullptr);
    });
    // A menu passes on the hover of any of its actions, a tool bar button's included: only an
    // open menu's items are tracked.
    connect(menu, &QMenu::hovered, this, [this, menu](QAction* item) {
        if (menu->isVisible()) ShowMenuPrompt(item);
    });
    menu->installEventFilter(this);
    m_menus.push_back(menu);
    for (const res::MenuItem& item : items) {
        switch (item.kind) {
            case res::MenuItem::kSeparator:
                menu->addSeparator();
                break;
            case res::MenuItem::kPopup:
                AddMenuItems(menu->addMenu(ResourceText(item.text)), item.items);
                break;
            case res::MenuItem::kCommand: {
                QAction* action = CommandAction(item.id);
                action->setText(ResourceText(item.text));
                menu->addAction(action);
                if (item.id == cmd::kFileMruFile1) AddRecentFileItems(menu, action);
                break;
            }
        }
    }
}

QAction* CMainFrame::CommandAction(int id) {
    if (QAction* existing = Action(id)) return existing;
    auto* action = new QAction(this);
    action->setStatusTip(ResourceText(res::Prompt(id)));
    action->setToolTip(ResourceText(res::ToolTip(id)));
    QList<QKeySequence> keys;
    for (const res::Accelerator& accel : res::MainAccelerators())
        if (accel.id == id)
            keys.append(QKeySequence(ResourceText(accel.keys), QKeySequence::PortableText));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    addAction(action);
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::AddRecentFileItems(QMenu* menu, QAction* first) {
    // The entries follow each other where the placeholder stands; unused ones are hidden.
    m_recentPlaceholder = first->text();
    m_recentFileActions.push_back(first);
    CPinzetApp* app = CPinzetApp::Instance();
    const int size = app && app->RecentFileList() ? app->RecentFileList()->GetSize() : 1;
    for (int i = 1; i < size; ++i) {
        QAction* action = CommandAction(cmd::kFileMruFile1 + i);
        menu->addAction(action);
        m_recentFileActions.push_back(action);
    }
}

void CMainFrame::UpdateRecentFileMenu() {
    CPinzetApp* app = CPinzetApp::Instance();
    CRecentFileList* list = app ? app->RecentFileList() : nullptr;
    if (list == nullptr) return;
    const int count = list->Count();
    const QString currentDir = QDir::currentPath();
    for (int i = 0; i < static_cast<int>(m_recentFileActions.size()); ++i) {
        QAction* action = m_recentFileActions[i];
        const QString text = i < count ? list->MenuText(i, currentDir) : m_recentPlaceholder;
        if (action->text() != text) action->setText(text);
        action->setVisible(i < count || i == 0);
    }
}

void CMainFrame::RouteCommand(int id) {
    CPinzetApp* app = CPinzetApp::Instance();
    const bool handled = (m_pView && m_pView->OnCommand(id)) || (m_pDoc && m_pDoc->OnCommand(id)) ||
                         OnCommand(id) || (app && app->OnCommand(id));
    (void)handled;  // a command nobody handles does nothing; its item is disabled
    UpdateTitle();
    UpdateCommandStates();
    emit CommandRouted(id);
}

bool CMainFrame::RouteUpdate(int id, CommandState& state) {
    CPinzetApp* app = CPinzetApp::Instance();
    return (m_pView && m_pView->OnUpdateCommand(id, state)) ||
           (m_pDoc && m_pDoc->OnUpdateCommand(id, state)) || OnUpdateCommand(id, state) ||
           (app && app->OnUpdateCommand(id, state));
}

void CMainFrame::UpdateCommandStates() {
    UpdateRecentFileMenu();
    for (auto& [id, action] : m_actions) {
        CommandState state;
        const bool handled = RouteUpdate(id, state);
        action->setEnabled(handled && state.enabled);
        // Only a checked item shows a mark, as in a classic menu.
        action->setCheckable(handled && state.checked);
        action->setChecked(handled && state.checked);
    }
}

void CMainFrame::UpdateTitle() {
    if (m_pDoc == nullptr) return;
    const QString title = m_pDoc->GetTitle() + QStringLiteral(" - ") +
                          ResourceText(res::DocTemplateString(res::kWindowTitle));
    if (windowTitle() != title) setWindowTitle(title);
}

void CMainFrame::OnViewToolbar() {
    m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
}

void CMainFrame::OnUpdateViewToolbar(CommandState& state) {
    state.checked = m_wndToolBar->isVisible();
}

void CMainFrame::OnViewStatusBar() {
    m_wndStatusBar->setVisible(!m_wndStatusBar->isVisible());
}

void CMainFrame::OnUpdateViewStatusBar(CommandState& state) {
    state.checked = m_wndStatusBar->isVisible();
}

std::span<const CommandEntry<CMainFrame>> CMainFrame::Commands() {
    static const CommandEntry<CMainFrame> map[] = {
        {cmd::kViewToolbar, &CMainFrame::OnViewToolbar, &CMainFrame::OnUpdateViewToolbar},
        {cmd::kViewStatusBar, &CMainFrame::OnViewStatusBar, &CMainFrame::OnUpdateViewStatusBar},
        {cmd::kNextPane, &CMainFrame::OnNextPane, nullptr},
        {cmd::kPrevPane, &CMainFrame::OnNextPane, nullptr},
    };
    return map;
}

bool CMainFrame::OnCommand(int id) {
    return DispatchCommand(Commands(), *this, id);
}

bool CMainFrame::OnUpdateCommand(int id, CommandState& state) {
    return DispatchUpdate(Commands(), *this, id, state);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The document is never modified, so there is nothing to ask before closing.
    event->accept();
    QCoreApplication::quit();
}

void CMainFrame::ShowMenuPrompt(QAction* item) {
    // As the framework does while a menu is tracked: a command's prompt, greyed or not, and an
    // empty pane for a command without one, a separator, a submenu or no item at all.
    m_menuTracking = true;
    const bool command = item && !item->isSeparator() && !item->menu();
    m_pPanes->ShowPrompt(command ? item->statusTip() : QString());
}

void CMainFrame::EndMenuPrompt() {
    for (const QPointer<QMenu>& menu : m_menus)
        if (menu && menu->isVisible()) return;
    if (!m_menuTracking) return;
    m_menuTracking = false;
    m_pPanes->ShowIdle();
}

bool CMainFrame::event(QEvent* event) {
    // While a menu is open its pane follows the item under the pointer (ShowMenuPrompt); Qt's
    // own prompts, which skip greyed items and can arrive after a fast move, do not count.
    if (event->type() == QEvent::StatusTip && m_menuTracking) return true;
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        // The item under the pointer, however it got there; the keyboard's goes by hovered.
        if (event->type() == QEvent::MouseMove &&
            menu->rect().contains(static_cast<QMouseEvent*>(event)->pos()))
            ShowMenuPrompt(menu->actionAt(static_cast<QMouseEvent*>(event)->pos()));
        else if (event->type() == QEvent::Hide)
            EndMenuPrompt();
        return QMainWindow::eventFilter(watched, event);
    }
    // A tool bar button whose command has no tool tip text shows none, rather than Qt's
    // fallback to the command's name.
    if (event->type() == QEvent::ToolTip) {
        const QVariant id = watched->property(kCommandIdProperty);
        if (id.isValid() && res::ToolTip(id.toInt()).empty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
