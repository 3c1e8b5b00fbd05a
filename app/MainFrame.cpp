#include "app/MainFrame.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>

#include "app/PinzetApp.h"
#include "app/PinzetDoc.h"
#include "res/CommandIds.h"
#include "view/PinzetView.h"

CMainFrame::CMainFrame(CPinzetDoc* doc) : m_pDoc(doc) {}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate() {
    statusBar();
    QMenu* execute = menuBar()->addMenu(QStringLiteral("Execute"));
    AddCommand(execute, cmd::kStart, QStringLiteral("Start"));
    AddCommand(execute, cmd::kStop, QStringLiteral("Stop"));
    AddCommand(execute, cmd::kRestart, QStringLiteral("Restart"));
    execute->addSeparator();
    AddCommand(execute, cmd::kSpeed, QStringLiteral("Speed"));

    m_pView = new CPinzetView(this);
    m_pView->SetDocument(m_pDoc);
    m_pView->PreCreateWindow();
    setCentralWidget(m_pView);
    if (m_pView->OnCreate() != 0) return -1;
    m_pView->OnInitialUpdate();
    UpdateTitle();
    UpdateCommandStates();
    return 0;
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    menu->addAction(action);
    if (!m_actions.count(id)) m_actions[id] = action;
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates,
            Qt::UniqueConnection);
    return action;
}

QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::RouteCommand(int id) {
    CPinzetApp* app = CPinzetApp::Instance();
    const bool handled = (m_pView && m_pView->OnCommand(id)) || (m_pDoc && m_pDoc->OnCommand(id)) ||
                         OnCommand(id) || (app && app->OnCommand(id));
    (void)handled;  // a command nobody handles does nothing; its item is disabled
    UpdateCommandStates();
}

bool CMainFrame::RouteUpdate(int id, CommandState& state) {
    CPinzetApp* app = CPinzetApp::Instance();
    return (m_pView && m_pView->OnUpdateCommand(id, state)) ||
           (m_pDoc && m_pDoc->OnUpdateCommand(id, state)) || OnUpdateCommand(id, state) ||
           (app && app->OnUpdateCommand(id, state));
}

void CMainFrame::UpdateCommandStates() {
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
    setWindowTitle(m_pDoc->GetTitle() + QStringLiteral(" - Tactilo"));
}

bool CMainFrame::OnCommand(int) { return false; }

bool CMainFrame::OnUpdateCommand(int, CommandState&) { return false; }
