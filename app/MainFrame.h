#pragma once

#include <QMainWindow>
#include <map>

#include "app/CommandTarget.h"

class CPinzetDoc;
class CPinzetView;
class QAction;
class QMenu;

// The main window: menus, bars and the view; it routes every command to the class that
// handles it: view, document, frame, application, in that order.
class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CPinzetDoc* doc);
    ~CMainFrame() override;

    // Builds the bars and menus and creates the view; 0 on success, -1 on failure.
    int OnCreate();

    CPinzetView* GetActiveView() const { return m_pView; }
    CPinzetDoc* GetActiveDocument() const { return m_pDoc; }

    // Runs the command as a menu pick would, then refreshes every command's state.
    void RouteCommand(int id);
    // Asks the handlers for the state of every command (enabled, checked).
    void UpdateCommandStates();
    QAction* Action(int id) const;
    void UpdateTitle();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    bool RouteUpdate(int id, CommandState& state);

    CPinzetDoc* m_pDoc;
    CPinzetView* m_pView = nullptr;
    std::map<int, QAction*> m_actions;
};
