#include "app/PinzetApp.h"

#include <QMessageBox>

#include "app/MainFrame.h"
#include "app/PinzetDoc.h"
#include "playback/IdlePump.h"
#include "playback/SimFrame.h"
#include "view/PinzetView.h"

CPinzetApp::CPinzetApp(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    setApplicationName(QStringLiteral("Pinzet"));
    setApplicationVersion(QStringLiteral(TACTILO_VERSION));
    m_pIdlePump = new IdlePump([this] { return OnIdle(0); }, this);
}

CPinzetApp::~CPinzetApp() { CloseMainWindow(); }

CPinzetApp* CPinzetApp::Instance() { return qobject_cast<CPinzetApp*>(QCoreApplication::instance()); }

bool CPinzetApp::InitInstance() {
    m_pDoc = new CPinzetDoc;
    m_pDoc->OnNewDocument();
    m_pMainFrame = new CMainFrame(m_pDoc);
    if (m_pMainFrame->OnCreate() != 0) {
        CloseMainWindow();
        return false;
    }
    m_pMainFrame->resize(800, 600);
    m_pMainFrame->show();
    if (SimFileOpenError() != 0) {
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

void CPinzetApp::CloseMainWindow() {
    m_pAnimView = nullptr;
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
}

bool CPinzetApp::OnIdle(long) {
    if (m_pAnimView == nullptr) return false;
    m_pAnimView->RedrawNow();
    return true;
}

bool CPinzetApp::OnCommand(int) { return false; }

bool CPinzetApp::OnUpdateCommand(int, CommandState&) { return false; }
