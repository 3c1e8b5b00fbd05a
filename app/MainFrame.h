#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <span>
#include <vector>

#include "res/MainFrameResources.h"
#include "view/CommandTarget.h"

class CPinzetDoc;
class CPinzetView;
class CStatusBarPanes;
class QAction;
class QMenu;
class QStatusBar;
class QToolBar;

// The main window: menus, bars and the view; it routes every command to the class that
// handles it: view, document, frame, application, in that order.
class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CPinzetDoc* doc);
    ~CMainFrame() override;

    // Changes nothing of the window the framework makes.
    bool PreCreateWindow() { return true; }
    // Creates the view, the tool bar and the status bar and builds the menu; 0 on success,
    // -1 on failure.
    int OnCreate();

    CPinzetView* GetActiveView() const { return m_pView; }
    CPinzetDoc* GetActiveDocument() const { return m_pDoc; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    QStatusBar* StatusBar() const { return m_wndStatusBar; }
    CStatusBarPanes* StatusPanes() const { return m_pPanes; }

    // Runs the command as a menu pick would, then refreshes every command's state.
    void RouteCommand(int id);
    // Asks the handlers for the state of every command (enabled, checked) and brings the
    // recent-file entries of the File menu up to date.
    void UpdateCommandStates();
    QAction* Action(int id) const;
    // "<document> - Tactilo".
    void UpdateTitle();

    void OnViewToolbar();
    void OnUpdateViewToolbar(CommandState& state);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CommandState& state);
    // There is one pane only, so moving to the next or previous one changes nothing.
    void OnNextPane() {}

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    // A command has been routed, whether a class handled it or not.
    void CommandRouted(int id);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CreateView();
    bool CreateToolBar();
    bool LoadToolBar();
    bool CreateStatusBar();
    void BuildMenu();
    void AddMenuItems(QMenu* menu, std::span<const res::MenuItem> items);
    QAction* CommandAction(int id);
    void AddRecentFileItems(QMenu* menu, QAction* first);
    void UpdateRecentFileMenu();
    // The message pane while a menu is open, and back to the idle text once none is.
    void ShowMenuPrompt(QAction* item);
    void EndMenuPrompt();
    bool RouteUpdate(int id, CommandState& state);
    static std::span<const CommandEntry<CMainFrame>> Commands();

    CPinzetDoc* m_pDoc;
    CPinzetView* m_pView = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CStatusBarPanes* m_pPanes = nullptr;
    std::map<int, QAction*> m_actions;
    // The File menu's recent-file entries; the first one doubles as the greyed placeholder.
    std::vector<QAction*> m_recentFileActions;
    QString m_recentPlaceholder;
    std::vector<QPointer<QMenu>> m_menus;
    bool m_menuTracking = false;
};
