/*
 * Drives the real main window for the replay tests: a test starts it with a command line, waits
 * for the index, plays single frames and looks at pictures or values, then closes it and puts back
 * the state shared by the whole process.
 */
#include "ReplayTestSupport.h"

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "docks/ReplayBar.h"
#include "platform/GLSurfaceWindow.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace replay_test {

CMainFrame* Start(const QStringList& args) {
    CPinzetApp::Instance()->SetCommandLine(args);
    return testing_support::StartMainWindow();
}

void End() {
    testing_support::CloseMainWindow();
    SetSimFilePath(kSimFileName);
    CPinzetApp::Instance()->SetCommandLine({});
}

CReplayBar* Bar(CMainFrame* frame) {
    return frame ? frame->findChild<CReplayBar*>() : nullptr;
}

bool WaitIndexed(CPinzetView* view, int timeoutMs) {
    return testing_support::RunUntil(
        [view] { return view->Replay() != nullptr && view->Replay()->Indexed(); }, timeoutMs);
}

void PlayOneFrame(CPinzetView* view) {
    view->SetRunning(1);
    view->RedrawNow();
    view->SetRunning(0);
}

QImage Picture(CPinzetView* view) {
    // The swap reaches the X server before the next request of this client is answered.
    QImage shown;
    // Two grabs in a row must match, so a frame still on its way is not taken; on a timeout the
    // last grab is returned, possibly null.
    testing_support::RunUntil([&] {
        const QImage a = testing_support::GrabWindow(view->Surface());
        const QImage b = testing_support::GrabWindow(view->Surface());
        shown = a;
        return !a.isNull() && a == b;
    });
    return shown;
}

QString Show(const SimFrame& f) {
    QStringList values;
    // Nine significant digits tell any two different floats apart.
    for (float v : f.value) values.append(QString::number(v, 'g', 9));
    return values.join(' ');
}

}  // namespace replay_test
