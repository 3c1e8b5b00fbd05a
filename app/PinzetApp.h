#pragma once

#include <QApplication>

#include "app/CommandTarget.h"

class CMainFrame;
class CPinzetDoc;
class CPinzetView;
class IdlePump;

// The application object: start-up, the idle pump that plays frames back to back, and the
// commands that belong to the application.
class CPinzetApp : public QApplication, public CommandTarget {
    Q_OBJECT
public:
    CPinzetApp(int& argc, char** argv);
    ~CPinzetApp() override;

    static CPinzetApp* Instance();

    // Creates the document, the main frame and the view and shows them; false ends start-up.
    bool InitInstance();
    // Destroys the main frame, its view and the document (end of the program, or of a test).
    void CloseMainWindow();
    // Paints one frame of the running view; false when no view runs.
    bool OnIdle(long lCount);

    CMainFrame* MainFrame() const { return m_pMainFrame; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    CPinzetView* m_pAnimView = nullptr;

private:
    CPinzetDoc* m_pDoc = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    IdlePump* m_pIdlePump = nullptr;
};
