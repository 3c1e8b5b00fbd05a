#include "app/CompareWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QToolButton>

#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/RunSet.h"
#include "playback/SimFrame.h"
#include "view/CompareRenderer.h"
#include "view/PinzetView.h"

namespace {

// A file dropped on the main window becomes another run.
class RecordingDrop : public QObject {
public:
    explicit RecordingDrop(CMainFrame* frame) : QObject(frame), m_frame(frame) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!DroppedFile(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = DroppedFile(drop->mimeData());
            if (path.isEmpty()) return false;
            drop->acceptProposedAction();
            AddRecording(m_frame, path);
            return true;
        }
        return false;
    }

private:
    static QString DroppedFile(const QMimeData* data) {
        if (data == nullptr || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
            return {};
        return data->urls()[0].toLocalFile();
    }
    CMainFrame* m_frame;
};

RunSet* RunsOf(CMainFrame* frame) {
    CPinzetView* view = frame->GetActiveView();
    return view ? view->ComparedRuns() : nullptr;
}

// The set made when the second run comes: the replay's own recording first.
RunSet* EnsureRuns(CPinzetView* view, RunSync sync, const std::string& firstName) {
    if (view->ComparedRuns() == nullptr) {
        auto runs = std::make_unique<RunSet>(sync);
        runs->Add(std::make_unique<Run>(SimFilePath(), firstName));
        view->SetComparedRuns(std::move(runs), view->Layout());
    }
    return view->ComparedRuns();
}

void Tell(CMainFrame* frame, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tactilo"), text,
                                QMessageBox::Ok, frame);
    box->setObjectName(QStringLiteral("compareError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

}  // namespace

bool AddRecording(CMainFrame* frame, const QString& path) {
    CPinzetView* view = frame->GetActiveView();
    if (view == nullptr) return false;
    RunSet* runs = EnsureRuns(view, RunSync::kTime, {});
    if (runs->Size() >= RunSet::kMaxRuns) {
        Tell(frame, QStringLiteral("At most four recordings are compared at once."));
        return false;
    }
    auto run = std::make_unique<Run>(QFile::encodeName(path).toStdString());
    if (!run->Readable()) {
        Tell(frame, QString::fromStdString(run->Problem()));
        return false;
    }
    return view->AddComparedRun(std::move(run));
}

QString RunsReadoutText(CMainFrame* frame) {
    RunSet* runs = RunsOf(frame);
    CPinzetView* view = frame->GetActiveView();
    if (runs == nullptr || runs->Size() < 2 || view == nullptr) return {};
    runs->ShowRecordOf(0, std::max(1LL, view->CurrentRecord()));
    QStringList parts;
    for (std::size_t i = 0; i < runs->Size(); ++i) {
        const RunShown shown = runs->Shown(i);
        QString part = QStringLiteral("%1 %2 / %3")
                           .arg(QString::fromStdString(runs->At(i).Name()))
                           .arg(i == 0 ? view->CurrentRecord() : shown.record)
                           .arg(runs->At(i).Count());
        if (shown.ended) part += QStringLiteral(" (ended)");
        if (shown.waiting) part += QStringLiteral(" (waiting)");
        parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

void StartCompare(CMainFrame* frame, const CommandLineInfo& info) {
    CPinzetView* view = frame->GetActiveView();
    CReplayBar* bar = frame->findChild<CReplayBar*>();
    if (view == nullptr || bar == nullptr) return;
    const CompareOptions& c = info.compare;
    view->SetLayout(c.layout == CompareOptions::kOverlay ? RunsLayout::kOverlay
                                                         : RunsLayout::kSide);
    if (!c.paths.empty()) {
        const auto name = [&c](std::size_t i) {
            return i < c.names.size() ? c.names[i] : std::string();
        };
        EnsureRuns(view, c.byRecord ? RunSync::kRecord : RunSync::kTime, name(0));
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            auto run = std::make_unique<Run>(c.paths[i], name(i + 1));
            // Checked before the window came; a file gone since is told and left out.
            if (!run->Readable())
                Tell(frame, QString::fromStdString(run->Problem()));
            else
                view->AddComparedRun(std::move(run));
        }
    }

    auto* add = new QAction(QStringLiteral("Add recording…"), bar);
    add->setObjectName(QStringLiteral("addRecording"));
    add->setToolTip(QStringLiteral("Show another recording beside this one, in step"));
    QObject::connect(add, &QAction::triggered, frame, [frame] {
        const QString path =
            QFileDialog::getOpenFileName(frame, QStringLiteral("Add recording"), QString(),
                                         QStringLiteral("Recordings (*.dat);;All files (*)"));
        if (!path.isEmpty()) AddRecording(frame, path);
    });
    bar->AddToggle(add);

    auto* overlay = new QAction(QStringLiteral("Overlay"), bar);
    overlay->setObjectName(QStringLiteral("overlayLayout"));
    overlay->setToolTip(
        QStringLiteral("Draw the other recordings over the first, or side by side"));
    overlay->setCheckable(true);
    overlay->setChecked(view->Layout() == RunsLayout::kOverlay);
    QObject::connect(overlay, &QAction::toggled, view, [view](bool on) {
        view->SetLayout(on ? RunsLayout::kOverlay : RunsLayout::kSide);
    });
    QToolButton* overlayButton = bar->AddToggle(overlay);

    // However long the names, the bar keeps to the window's width: the text is cut instead, and
    // a new text every frame lays nothing out again.
    CBarText* readout =
        bar->AddText(QStringLiteral("runsReadout"), QStringLiteral("Recordings shown"),
                     QStringLiteral("The record each recording shows"), 24);
    const auto update = [frame, readout, overlayButton] {
        readout->SetText(RunsReadoutText(frame));
        RunSet* runs = RunsOf(frame);
        // Only with something to compare.
        const bool several = runs != nullptr && runs->Size() > 1;
        readout->setVisible(several);
        overlayButton->setVisible(several);
    };
    QObject::connect(view, &CPinzetView::CurrentRecordChanged, readout, update);
    QObject::connect(view, &CPinzetView::ComparedRunsChanged, readout, update);
    update();

    // Over the picture the drop reaches the view's GL window, elsewhere the main window.
    auto* drop = new RecordingDrop(frame);
    frame->setAcceptDrops(true);
    frame->installEventFilter(drop);
    view->Surface()->installEventFilter(drop);
}
