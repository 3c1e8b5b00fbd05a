#include "app/PinzetApp.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <cerrno>
#include <clocale>
#include <cstdio>

#include "app/AboutDlg.h"
#include "app/CameraSetup.h"
#include "app/CommandLine.h"
#include "app/CompareWindow.h"
#include "app/ContactsSetup.h"
#include "app/FilePrompts.h"
#include "app/FrameSize.h"
#include "app/MainFrame.h"
#include "app/PinzetDoc.h"
#include "app/PlotDocksSetup.h"
#include "app/ProfileFile.h"
#include "app/RecentFileList.h"
#include "app/ReplaySetup.h"
#include "app/ResourceText.h"
#include "panels/DialogFont.h"
#include "playback/IdlePump.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "view/PinzetView.h"

namespace {
constexpr int kRecentFileCount = 4;
}  // namespace

CPinzetApp::CPinzetApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt has just taken the whole locale from the environment. Records are read and the panel's
    // values written with "." whatever the user's locale, so numbers keep the C rules; names,
    // messages and character handling keep the user's.
    std::setlocale(LC_NUMERIC, "C");
    // Menus and the status bar show the framework's Japanese texts in whatever the desktop's
    // font is; a Japanese Gothic stands behind it for the glyphs it lacks.
    setFont(WithJapaneseGlyphs(font()));
    setApplicationName(LoadText(res::kAppName));
    setApplicationVersion(QStringLiteral(TACTILO_VERSION));
    setDesktopFileName(QStringLiteral("tactilo"));
    // Icon 128, in both of its sizes, for every window of the program. Read as the PNGs they
    // are: given a file name alone, the image reader loads every image format plug-in installed
    // to ask each whether it knows the file.
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/res/tactilo-32.png"), "PNG"));
    icon.addPixmap(QPixmap(QStringLiteral(":/res/tactilo-16.png"), "PNG"));
    setWindowIcon(icon);
    m_pIdlePump = new IdlePump([this] { return OnIdle(0); }, this);
}

CPinzetApp::~CPinzetApp() {
    CloseMainWindow();
}

CPinzetApp* CPinzetApp::Instance() {
    return qobject_cast<CPinzetApp*>(QCoreApplication::instance());
}

bool CPinzetApp::InitInstance() {
    // No ActiveX control is contained and the rich edit fields are Qt's own, so neither needs
    // a library set up first.
    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(kRecentFileCount);
    // The single-document template of resource 128 ties CPinzetDoc, CMainFrame and
    // CPinzetView together: OpenDocumentFile.

    const CommandLineInfo info = ParseCommandLine(m_commandLine);
    if (!info.replay.dataPath.empty()) SetSimFilePath(info.replay.dataPath);
    m_nStartFailureStatus = 1;
    if (!ProcessShellCommand(info)) return false;
    // A file still to be written is waited for; a script that cannot play what it asks for ends
    // at once, saying why, rather than run on the all-zero record.
    const bool waitForFile = info.replay.follow && SimFileOpenError() == ENOENT;
    if (SimFileOpenError() != 0 && !waitForFile &&
        (info.replay.autoplay || info.replay.quitAtEnd)) {
        std::fprintf(stderr, "tactilo: %s\n", SimFileOpenFailure().c_str());
        return false;
    }
    // The docks seek the view, so they come with a replay.
    const bool docks = !info.plot.chosen.empty() || !info.plot.xy.empty() || info.plot.showValues;
    if (info.replay.showBar || docks) {
        // The plot's values come from the replay's own pass over the file.
        const auto series = PlotSeriesFor(info.plot);
        if (const std::string refused =
                StartReplay(m_pMainFrame, info.replay, FillFromIndex(series));
            !refused.empty()) {
            std::fprintf(stderr, "tactilo: %s\n", refused.c_str());
            m_nStartFailureStatus = 2;
            return false;
        }
        StartPlotDocks(m_pMainFrame, info.plot, series);
        StartCompare(m_pMainFrame, info);
        StartFreeCamera(m_pMainFrame, info);
        StartContacts(m_pMainFrame, info.analysis);
    }

    m_pMainFrame->show();
    m_pMainFrame->UpdateCommandStates();  // the bars' check marks follow them being shown
    if (waitForFile) {
        // Not a mistake: the file comes once the writer starts, and playing begins with it.
        m_pMainFrame->StatusBar()->showMessage(
            QStringLiteral("Waiting for \"%1\" to be written: playing starts with its first "
                           "complete record")
                .arg(QString::fromStdString(PathForMessages(SimFilePath()))));
    } else if (SimFileOpenError() != 0) {
        // Told once, without holding up start-up: the view plays on with the all-zero record.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tactilo"),
                                    QString::fromStdString(SimFileOpenErrorMessage()),
                                    QMessageBox::Ok, m_pMainFrame);
        box->setObjectName(QStringLiteral("simFileOpenError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
    return true;
}

void CPinzetApp::SetCommandLine(const QStringList& args) {
    m_commandLine.clear();
    for (const QString& a : args) m_commandLine.push_back(QFile::encodeName(a).toStdString());
}

void CPinzetApp::SetRegistryKey(const QString& key) {
    setOrganizationName(key);
}

void CPinzetApp::LoadStdProfileSettings(int maxRecentFiles) {
    m_pRecentFileList = std::make_unique<CRecentFileList>(maxRecentFiles);
    m_profilePath = ProfileFilePath(organizationName(), applicationName());
    m_bProfileProblemTold = false;
    if (!ProfileUsable()) return;
    QSettings settings(m_profilePath, QSettings::IniFormat);
    m_pRecentFileList->ReadList(settings);
}

void CPinzetApp::SaveStdProfileSettings() {
    if (!m_pRecentFileList || !ProfileUsable()) return;
    QSettings settings(m_profilePath, QSettings::IniFormat);
    m_pRecentFileList->WriteList(settings);
    settings.sync();
}

bool CPinzetApp::ProfileUsable() {
    // Looked at before every use: the settings library would block opening a pipe, and would
    // read or write a device.
    const QString problem = m_profilePath.isEmpty()
                                ? QStringLiteral(
                                      "no home directory is known (HOME is not set and the user "
                                      "database has no entry for this user)")
                                : ProfileFileProblem(m_profilePath);
    if (problem.isEmpty()) return true;
    if (!m_bProfileProblemTold) {
        std::fprintf(stderr,
                     "tactilo: the profile is not used: %s; the recent-file list starts empty "
                     "and is not kept\n",
                     qPrintable(problem));
        m_bProfileProblemTold = true;
    }
    return false;
}

bool CPinzetApp::ProcessShellCommand(const CommandLineInfo& info) {
    if (info.action != CommandLineInfo::kRun) return false;
    if (info.fileName.empty()) return OpenDocumentFile(QString()) != nullptr;
    const QByteArray name = QByteArray::fromStdString(info.fileName);
    const QString path = QFile::decodeName(name);
    if (QFile::encodeName(path) != name) {
        // The name would open another file, or none: its bytes are not valid in the file-name
        // encoding, and every path the program keeps is text.
        const QString why = QStringLiteral(
            "its name is not valid UTF-8, so it cannot be represented; rename the file (for "
            "instance with convmv)");
        std::fprintf(stderr, "tactilo: cannot open \"%s\": %s\n", qPrintable(path),
                     qPrintable(why));
        file_prompts::ReportFailure(
            nullptr, QStringLiteral("%1 を開くことができません。\n%2").arg(path, why));
        return false;
    }
    return OpenDocumentFile(path) != nullptr;
}

bool CPinzetApp::CreateMainWindow() {
    m_pDoc = new CPinzetDoc;
    m_pMainFrame = new CMainFrame(m_pDoc);
    if (!m_pMainFrame->PreCreateWindow() || m_pMainFrame->OnCreate() != 0) {
        CloseMainWindow();
        return false;
    }
    return true;
}

CPinzetDoc* CPinzetApp::OpenDocumentFile(const QString& path) {
    const bool firstTime = m_pMainFrame == nullptr;
    if (firstTime && !CreateMainWindow()) return nullptr;
    const bool opened = path.isEmpty() ? m_pDoc->OnNewDocument() : m_pDoc->OnOpenDocument(path);
    if (!opened) {
        // A failed open leaves the document it had; at start-up there is none to go back to.
        if (firstTime) CloseMainWindow();
        return nullptr;
    }
    if (!path.isEmpty()) m_pDoc->SetPathName(path);
    InitialUpdateFrame(firstTime);
    return m_pDoc;
}

void CPinzetApp::InitialUpdateFrame(bool firstTime) {
    if (CPinzetView* view = m_pMainFrame->GetActiveView()) {
        view->OnInitialUpdate();
        view->Invalidate();  // the view shows the document it now has
    }
    m_pMainFrame->UpdateTitle();
    m_pMainFrame->UpdateCommandStates();
    // Tall enough for the whole Information panel beside the hand at the dialog font's size,
    // where the screen has room for that.
    if (firstTime) {
        const QScreen* screen = m_pMainFrame->screen();
        const QSize available = screen ? screen->availableGeometry().size() : QSize();
        m_pMainFrame->resize(
            InitialFrameSize(QSize(1024, 768), available, m_pMainFrame->minimumSizeHint()));
    }
}

void CPinzetApp::AddToRecentFileList(const QString& path) {
    if (!m_pRecentFileList) return;
    m_pRecentFileList->Add(path);
    SaveStdProfileSettings();
}

void CPinzetApp::CloseMainWindow() {
    m_pAnimView = nullptr;
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
}

bool CPinzetApp::OnIdle(long) {
    if (m_pAnimView == nullptr) return false;
    // A followed file that has not grown: the next event (the file's watch, its poll) comes
    // back here, and playing goes on once there is a record to show.
    if (m_pAnimView->WaitingForRecords()) return false;
    m_pAnimView->RedrawNow();
    return true;
}

QString CPinzetApp::DocumentTitle() const {
    return m_pDoc ? m_pDoc->GetTitle() : QString();
}

QPrinter* CPinzetApp::Printer() {
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_pPrinter.get();
}

void CPinzetApp::OnAppAbout() {
    CAboutDlg aboutDlg(m_pMainFrame);
    aboutDlg.DoModal();
}

void CPinzetApp::OnFileNew() {
    OpenDocumentFile(QString());
}

void CPinzetApp::OnFileOpen() {
    const QString path = file_prompts::PromptOpenFileName(m_pMainFrame);
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CPinzetApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(Printer(), m_pMainFrame);
    dialog.setWindowTitle(QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
    dialog.exec();
}

void CPinzetApp::OnAppExit() {
    if (m_pMainFrame) m_pMainFrame->close();
}

void CPinzetApp::OnOpenRecentFile(int id) {
    const int index = id - cmd::kFileMruFile1;
    const QString path = m_pRecentFileList->Entry(index);
    if (path.isEmpty()) return;
    if (OpenDocumentFile(path) == nullptr) {
        // It cannot be opened any more (the user has been told why): it leaves the list.
        m_pRecentFileList->Remove(index);
        SaveStdProfileSettings();
    }
}

void CPinzetApp::OnUpdateRecentFileMenu(int id, CommandState& state) {
    state.enabled = m_pRecentFileList && id - cmd::kFileMruFile1 < m_pRecentFileList->Count();
}

std::span<const CommandEntry<CPinzetApp>> CPinzetApp::Commands() {
    static const CommandEntry<CPinzetApp> map[] = {
        {cmd::kAppAbout, &CPinzetApp::OnAppAbout, nullptr},
        {cmd::kFileNew, &CPinzetApp::OnFileNew, nullptr},
        {cmd::kFileOpen, &CPinzetApp::OnFileOpen, nullptr},
        {cmd::kFilePrintSetup, &CPinzetApp::OnFilePrintSetup, nullptr},
        {cmd::kAppExit, &CPinzetApp::OnAppExit, nullptr},
    };
    return map;
}

bool CPinzetApp::OnCommand(int id) {
    if (id >= cmd::kFileMruFile1 && id <= cmd::kFileMruLast) {
        OnOpenRecentFile(id);
        return true;
    }
    return DispatchCommand(Commands(), *this, id);
}

bool CPinzetApp::OnUpdateCommand(int id, CommandState& state) {
    if (id >= cmd::kFileMruFile1 && id <= cmd::kFileMruLast) {
        OnUpdateRecentFileMenu(id, state);
        return true;
    }
    return DispatchUpdate(Commands(), *this, id, state);
}
