#pragma once

#include <QApplication>
#include <QStringList>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "view/CommandTarget.h"
#include "view/ViewHost.h"

class CMainFrame;
class CPinzetDoc;
class CPinzetView;
class CRecentFileList;
class IdlePump;
class QPrinter;
struct CommandLineInfo;

// The application object: start-up, the idle pump that plays frames back to back, the
// single-document template and the commands that belong to the application.
class CPinzetApp : public QApplication, public CommandTarget, public ViewHost {
    Q_OBJECT
public:
    CPinzetApp(int& argc, char** argv);
    ~CPinzetApp() override;

    static CPinzetApp* Instance();

    // Creates the document, the main frame and the view and shows them; false ends start-up.
    bool InitInstance();
    // The exit status when InitInstance returned false: 1, or 2 for a start that the options
    // and the data together rule out.
    int StartFailureStatus() const { return m_nStartFailureStatus; }
    // Destroys the main frame, its view and the document (end of the program, or of a test).
    void CloseMainWindow();
    // Paints one frame of the running view; false when no view runs.
    bool OnIdle(long lCount);

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    CPinzetDoc* Document() const { return m_pDoc; }
    CRecentFileList* RecentFileList() const { return m_pRecentFileList.get(); }
    QPrinter* Printer() override;
    void SetAnimatedView(CPinzetView* view) override { m_pAnimView = view; }
    CPinzetView* AnimatedView() const override { return m_pAnimView; }
    QString DocumentTitle() const override;

    // The arguments InitInstance processes (the program's name and Qt's options left out);
    // none by default: a new, empty document. The program hands over argv's own bytes: a file
    // name need not be valid in the file-name encoding.
    void SetCommandLine(const QStringList& args);
    void SetRawCommandLine(std::vector<std::string> args) { m_commandLine = std::move(args); }

    // The single-document template: the one document takes path (a new, empty document when
    // path is empty), creating the frame and view the first time. Null when that fails.
    CPinzetDoc* OpenDocumentFile(const QString& path);
    void AddToRecentFileList(const QString& path);
    // Writes the profile: the recent-file list.
    void SaveStdProfileSettings();

    // Commands
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    void OnOpenRecentFile(int id);
    void OnUpdateRecentFileMenu(int id, CommandState& state);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    CPinzetView* m_pAnimView = nullptr;

private:
    void SetRegistryKey(const QString& key);
    void LoadStdProfileSettings(int maxRecentFiles);
    // False when there is no profile to use, or its file must not be opened (said once on
    // stderr): the recent-file list then lives only as long as the program runs.
    bool ProfileUsable();
    bool ProcessShellCommand(const CommandLineInfo& info);
    bool CreateMainWindow();
    void InitialUpdateFrame(bool firstTime);
    static std::span<const CommandEntry<CPinzetApp>> Commands();

    CPinzetDoc* m_pDoc = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    IdlePump* m_pIdlePump = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::vector<std::string> m_commandLine;
    QString m_profilePath;
    bool m_bProfileProblemTold = false;
    int m_nStartFailureStatus = 1;
};
