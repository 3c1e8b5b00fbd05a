// Seeded random use of the whole application under X: commands, mouse presses, drags, releases
// and wheel turns on the view, main-window resizes, the panel's buttons, with a few frames
// between steps. After every step the program must be alive and consistent. A failure names the
// seed and the step and lists the steps before it.
//
// CI runs seeds 1 and 2 with 2000 steps each, in both builds; on the development machine that
// takes about 30 s (some 8000 frames, a few dozen zooms, view rotations and dialogs), and 55 s
// under the sanitizers. For longer runs:
//   TACTILO_RANDOM_SEEDS=7,8,9 TACTILO_RANDOM_STEPS=50000 ./random_use_test
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <deque>
#include <random>

#include "RunScale.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "res/CommandIds.h"
#include "support/AppChecks.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace reliability;

namespace {

// Every command that acts without a modal dialog, whoever handles it; one nobody handles does
// nothing. Exit and Print without a dialog are left out: one ends the run, the other would send
// a page to the machine's printer.
constexpr int kCommands[] = {
    cmd::kStart,         cmd::kStop,
    cmd::kRestart,       cmd::kInformationDialog,
    cmd::kManualScaling, cmd::kZoomInitialState,
    cmd::kViewRotation,  cmd::kRotateInitialState,
    cmd::kFileNew,       cmd::kViewToolbar,
    cmd::kViewStatusBar, cmd::kStartSimulation,
    cmd::kEditUndo,      cmd::kEditCut,
    cmd::kEditCopy,      cmd::kEditPaste,
    cmd::kNextPane,      cmd::kPrevPane,
    cmd::kFileMruFile1,
};
// Commands that show a modal dialog; a timer answers it: OK or Cancel for the program's own,
// Cancel for the file and printer dialogs.
constexpr int kModalCommands[] = {
    cmd::kSpeed,      cmd::kAppAbout,  cmd::kFileOpen,         cmd::kFileSave,
    cmd::kFileSaveAs, cmd::kFilePrint, cmd::kFilePrintPreview, cmd::kFilePrintSetup};

class RandomUse {
public:
    RandomUse(std::uint64_t seed, CMainFrame* frame)
        : m_rng(seed), m_frame(frame), m_view(frame->GetActiveView()) {}

    // Runs one step and lets its frames happen; empty when the program is still consistent.
    QString Step() {
        const QString what = Act();
        m_history.push_back(what);
        if (m_history.size() > 15) m_history.pop_front();
        QString problem = m_problem;
        m_problem.clear();
        if (problem.isEmpty()) problem = Settle();
        if (problem.isEmpty()) problem = ConsistencyProblem(m_view);
        if (problem.isEmpty() && m_view->FramesDrawn() < m_lastFrames)
            problem = QStringLiteral("the frame count went back");
        m_lastFrames = m_view->FramesDrawn();
        if (m_wasZoomFly && !m_view->m_bZoomFly) ++m_zooms;
        if (m_wasRotateSelect && !m_view->m_bRotateSelect) ++m_rotations;
        m_wasZoomFly = m_view->m_bZoomFly;
        m_wasRotateSelect = m_view->m_bRotateSelect;
        return problem;
    }
    // What the run got to do, for the log.
    QString Summary() const {
        return QStringLiteral("%1 frames, %2 zooms and %3 view rotations carried out, %4 dialogs")
            .arg(m_view->FramesDrawn())
            .arg(m_zooms)
            .arg(m_rotations)
            .arg(m_dialogs);
    }
    QString History() const {
        QString text;
        for (const QString& step : m_history) text += QStringLiteral("\n    ") + step;
        return text;
    }
    // Lets go of a button still held, so the next run starts clean.
    void Finish() {
        if (m_buttonDown) QTest::mouseRelease(Window(), Qt::LeftButton, {}, m_lastPoint);
        m_buttonDown = false;
    }

private:
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(m_rng() % n); }
    QWindow* Window() const { return m_view->Surface(); }

    // Anywhere in the view, often in its corners and on its edges.
    QPoint RandomPoint() {
        const int w = std::max(1, Window()->width());
        const int h = std::max(1, Window()->height());
        switch (Below(8)) {
            case 0:
                return QPoint(Below(2) ? 0 : w - 1, Below(2) ? 0 : h - 1);
            case 1:
                return QPoint(Below(2) ? 0 : w - 1, int(Below(h)));
            case 2:
                return QPoint(int(Below(w)), Below(2) ? 0 : h - 1);
            default:
                return QPoint(int(Below(w)), int(Below(h)));
        }
    }

    QString Act() {
        const std::size_t pick = Below(100);
        if (pick < 30) {
            // Half of them start, stop or restart playback, so it runs for much of the time.
            const int id = Below(2) ? kCommands[Below(3)] : kCommands[Below(std::size(kCommands))];
            m_frame->RouteCommand(id);
            return QStringLiteral("command %1").arg(id);
        }
        if (pick < 33) return ModalCommand(kModalCommands[Below(std::size(kModalCommands))]);
        if (pick < 44) return Press();
        if (pick < 62) return Move();
        if (pick < 74) return Release();
        if (pick < 80) return Wheel();
        if (pick < 86) return Resize();
        if (pick < 92) return PanelButton(idc::kCloseButton, "Close");
        if (pick < 95) return PanelButton(idc::kStopButton, "Stop");
        return QStringLiteral("frames only");
    }

    QString ModalCommand(int id) {
        const bool ownDialog = id == cmd::kSpeed || id == cmd::kAppAbout;
        const bool accept = ownDialog && Below(2);
        int answers = 0;
        QString stuck;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            // A dialog that outlasts many answers would hold the run for ever.
            if (++answers > 200) {
                stuck = QString::fromLatin1(dialog->metaObject()->className());
                dialog->hide();
                return;
            }
            if (answers == 1) ++m_dialogs;
            answers == 1 && accept ? dialog->accept() : dialog->reject();
        });
        answer.start();
        m_frame->RouteCommand(id);
        if (!stuck.isEmpty()) m_problem = QStringLiteral("the modal %1 would not close").arg(stuck);
        return QStringLiteral("command %1, answered %2").arg(id).arg(accept ? "OK" : "Cancel");
    }

    QString Press() {
        if (m_buttonDown) return Release();
        m_lastPoint = RandomPoint();
        const Qt::MouseButton button = Below(6) == 0 ? Qt::RightButton : Qt::LeftButton;
        const Qt::KeyboardModifiers mods = Below(8) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mousePress(Window(), button, mods, m_lastPoint);
        if (button == Qt::LeftButton) {
            m_buttonDown = true;
        } else {
            QTest::mouseRelease(Window(), button, mods, m_lastPoint);
        }
        return QStringLiteral("%1 press at %2,%3")
            .arg(button == Qt::LeftButton ? "left" : "right click")
            .arg(m_lastPoint.x())
            .arg(m_lastPoint.y());
    }
    QString Move() {
        const int moves = 1 + int(Below(6));
        for (int i = 0; i < moves; ++i) {
            m_lastPoint = RandomPoint();
            QTest::mouseMove(Window(), m_lastPoint);
        }
        return QStringLiteral("%1 moves%2 to %3,%4")
            .arg(moves)
            .arg(m_buttonDown ? " with the button down" : "")
            .arg(m_lastPoint.x())
            .arg(m_lastPoint.y());
    }
    QString Release() {
        if (!m_buttonDown) return Press();
        m_lastPoint = RandomPoint();
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, m_lastPoint);
        m_buttonDown = false;
        return QStringLiteral("release at %1,%2").arg(m_lastPoint.x()).arg(m_lastPoint.y());
    }
    QString Wheel() {
        const QPoint at = RandomPoint();
        const int delta = (Below(2) ? 120 : -120) * (1 + int(Below(3)));
        QWheelEvent wheel(QPointF(at), QPointF(Window()->mapToGlobal(at)), QPoint(),
                          QPoint(0, delta), m_buttonDown ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Window(), &wheel);
        return QStringLiteral("wheel %1 at %2,%3").arg(delta).arg(at.x()).arg(at.y());
    }
    QString Resize() {
        // From a window smaller than its bars, so the view has no height, to a large one.
        const QSize size(40 + int(Below(960)), 30 + int(Below(770)));
        m_frame->resize(size);
        return QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height());
    }
    QString PanelButton(int id, const char* name) {
        QList<CEnergyDlg*> shown;
        for (CEnergyDlg* p : m_view->findChildren<CEnergyDlg*>(Qt::FindDirectChildrenOnly))
            if (p->isVisible() && p->Button(id)) shown << p;
        if (shown.isEmpty()) return QStringLiteral("no panel for %1").arg(name);
        CEnergyDlg* panel = shown[int(Below(shown.size()))];
        QPushButton* button = panel->Button(id);
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(panel, button->rect().center()));
        return QStringLiteral("panel %1 of %2 open").arg(name).arg(shown.size());
    }

    // A few frames while playback runs; otherwise until the repaints asked for have run.
    QString Settle() {
        if (m_view->m_bRunning) {
            const unsigned long target = m_view->FramesDrawn() + 1 + Below(8);
            if (!RunUntil([&] { return m_view->FramesDrawn() >= target || !m_view->m_bRunning; }))
                return QStringLiteral("playback runs but no frame comes");
        }
        if (!RunUntil([&] { return !m_view->Surface()->RepaintPending(); }))
            return QStringLiteral("the repaints asked for never run (%1)").arg(ViewState());
        return {};
    }

    // What decides the view's next repaint, for a failure message.
    QString ViewState() const {
        const CPinzetView* v = m_view;
        return QStringLiteral(
                   "exposed %1, %2x%3, running %4, zoom fly %5 select %6 step %7 reset %8, "
                   "rotation select %9 fly %10 step %11, button down %12")
            .arg(v->Surface()->isExposed())
            .arg(v->Surface()->width())
            .arg(v->Surface()->height())
            .arg(v->m_bRunning)
            .arg(v->m_bZoomFly)
            .arg(v->m_bZoomSelect)
            .arg(v->m_nZoomStep)
            .arg(v->m_bZoomReset)
            .arg(v->m_bRotateSelect)
            .arg(v->m_bRotateFly)
            .arg(v->m_nRotateStep)
            .arg(v->m_bLButtonDown);
    }

    std::mt19937_64 m_rng;
    CMainFrame* m_frame;
    CPinzetView* m_view;
    std::deque<QString> m_history;
    QString m_problem;  // found while acting
    unsigned long m_lastFrames = 0;
    bool m_buttonDown = false;
    QPoint m_lastPoint;
    int m_wasZoomFly = 0;
    int m_wasRotateSelect = 0;
    int m_zooms = 0;
    int m_rotations = 0;
    int m_dialogs = 0;
};

}  // namespace

class RandomUseTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseMainWindow(); }

    void randomStepsKeepTheProgramAliveAndConsistent_data() {
        QTest::addColumn<quint64>("seed");
        for (std::uint64_t seed : EnvSeeds("TACTILO_RANDOM_SEEDS", {1, 2}))
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << quint64(seed);
    }
    void randomStepsKeepTheProgramAliveAndConsistent() {
        QFETCH(quint64, seed);
        const long steps = EnvCount("TACTILO_RANDOM_STEPS", 2000);
        WriteSimFile(SampleSimFile());
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        RandomUse use(seed, frame);
        const QString start = ConsistencyProblem(View());
        QVERIFY2(start.isEmpty(), qPrintable(start));
        for (long step = 1; step <= steps; ++step) {
            const QString problem = use.Step();
            if (!problem.isEmpty()) {
                use.Finish();
                QFAIL(qPrintable(QStringLiteral("seed %1, step %2 of %3: %4; the last steps:%5")
                                     .arg(seed)
                                     .arg(step)
                                     .arg(steps)
                                     .arg(problem, use.History())));
            }
        }
        use.Finish();
        qInfo("seed %llu: %ld steps, %s", static_cast<unsigned long long>(seed), steps,
              qPrintable(use.Summary()));
    }
};

TACTILO_GUI_TEST_MAIN(RandomUseTest)
#include "RandomUseTest.moc"
