#include "app/CompareWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>

#include "analysis/Signals.h"
#include "app/CommandLine.h"
#include "app/CompareWindowLoader.h"
#include "app/MainFrame.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/ComparedCsv.h"
#include "playback/FileType.h"
#include "playback/RecordValues.h"
#include "playback/RunSeries.h"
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

void Tell(CMainFrame* frame, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tactilo"), text,
                                QMessageBox::Ok, frame);
    box->setObjectName(QStringLiteral("compareError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// Recordings still being indexed to be added: each loader's, the first run not counted.
std::size_t RunsComing(CMainFrame* frame) {
    std::size_t coming = 0;
    for (const CompareWindowLoader* loader : frame->findChildren<CompareWindowLoader*>())
        coming += loader->Adding();
    return coming;
}

// Indexes the recordings in the background, its progress in the status bar, and adds them as
// runs once indexed: with `withFirst` the first of them is the replay's own, the set's first
// run when there is no set yet (made in step by `sync`).
void LoadRuns(CMainFrame* frame, std::vector<CompareWindowLoader::Recording> recordings,
              bool withFirst, RunSync sync) {
    const std::size_t adding = recordings.size() - (withFirst ? 1 : 0);
    auto* loader = new CompareWindowLoader(std::move(recordings), adding, frame);
    QStatusBar* status = frame->statusBar();
    status->showMessage(loader->ProgressText());
    QObject::connect(loader, &CompareWindowLoader::Progress, status,
                     [status](const QString& text) { status->showMessage(text); });
    QObject::connect(loader, &CompareWindowLoader::Ready, frame, [frame, loader, withFirst, sync] {
        std::vector<std::unique_ptr<Run>> made = loader->TakeRuns();
        const QString name = loader->Name();
        // No longer one still coming.
        loader->setParent(nullptr);
        loader->deleteLater();
        frame->statusBar()->clearMessage();
        CPinzetView* view = frame->GetActiveView();
        if (view == nullptr || made.empty()) return;
        std::size_t next = 0;
        if (withFirst) {
            std::unique_ptr<Run> first = std::move(made[next++]);
            // Another loader may have made the set meanwhile; else the first run is this one.
            if (view->ComparedRuns() == nullptr) {
                if (!first->Readable()) {
                    Tell(frame, QString::fromStdString(first->Problem()));
                    return;
                }
                auto set = std::make_unique<RunSet>(sync);
                set->Add(std::move(first));
                view->SetComparedRuns(std::move(set), view->Layout());
            }
        }
        if (view->ComparedRuns() == nullptr) return;
        bool added = false;
        for (; next < made.size(); ++next) {
            if (!made[next]->Readable()) {
                // Gone or changed since it was looked at: told, and the others go on.
                Tell(frame, QString::fromStdString(made[next]->Problem()));
            } else if (view->AddComparedRun(std::move(made[next]))) {
                added = true;
            } else {
                Tell(frame, QStringLiteral("At most four recordings are compared at once."));
            }
        }
        if (added) frame->statusBar()->showMessage(QStringLiteral("Added %1").arg(name), 5000);
    });
}

// The Plot dock's curves of the other recordings (and their differences to the first with
// --plot-diff), and the Values dock's column of each.
void ShowRunsInDocks(CMainFrame* frame, bool differences) {
    RunSet* runs = RunsOf(frame);
    const std::size_t n = runs ? runs->Size() : 0;
    if (CValuesDock* values = ValuesDockOf(frame)) {
        QStringList names;
        for (std::size_t i = 0; i < n && n > 1; ++i)
            names.append(QString::fromStdString(runs->At(i).Name()));
        values->SetRunNames(names);
    }
    CPlotDock* plot = PlotDockOf(frame);
    if (plot == nullptr) return;
    std::vector<CPlotDock::ComparedCurve> curves;
    ContactSignals derive;
    std::optional<RunSeries> first;
    if (n > 1 && differences) first = SeriesOf(runs->At(0), plot->Values(), &derive);
    for (std::size_t i = 1; i < n; ++i) {
        const std::optional<RunSeries> series = SeriesOf(runs->At(i), plot->Values(), &derive);
        if (!series) continue;
        const QString name = QString::fromStdString(runs->At(i).Name());
        for (std::size_t slot = 0; slot < plot->Values().size(); ++slot) {
            const QString value = QString::fromLatin1(RecordValue(plot->Values()[slot]).name);
            curves.push_back({value + " · " + name, slot, static_cast<int>(i), false, series->times,
                              series->values[slot]});
            if (!first) continue;
            Difference d = DifferenceOf(*first, *series, slot);
            curves.push_back(
                {value + " · " + name + " − " + QString::fromStdString(runs->At(0).Name()), slot,
                 static_cast<int>(i), true, std::move(d.times), std::move(d.values)});
        }
    }
    plot->SetComparedCurves(std::move(curves));

    // Its values export: every recording side by side.
    if (n < 2) {
        plot->csvWriter = nullptr;
        return;
    }
    std::vector<CsvRun> csvRuns;
    for (std::size_t i = 0; i < n; ++i) csvRuns.push_back({runs->At(i).Path(), runs->At(i).Name()});
    const bool byRecord = runs->Sync() == RunSync::kRecord;
    plot->csvWriter = [csvRuns, values = plot->Values(), byRecord](
                          const std::string& target, std::string* error,
                          const std::atomic<bool>* cancel) {
        return WriteComparedValuesCsv(csvRuns, values, byRecord, target, error, cancel,
                                      [] { return std::make_unique<ContactSignals>(); });
    };
}

// Each other recording's record in its Values column.
void ShowRunRecordsInValues(CMainFrame* frame) {
    // Every frame: the search for the dock only once there is something to show in it.
    RunSet* runs = RunsOf(frame);
    if (runs == nullptr || runs->Size() < 2) return;
    CValuesDock* values = ValuesDockOf(frame);
    CPinzetView* view = frame->GetActiveView();
    if (values == nullptr || view == nullptr) return;
    for (std::size_t i = 1; i < runs->Size(); ++i) {
        const std::optional<SimFrame> record = runs->At(i).Record(runs->Shown(i).record);
        if (record) values->SetRunRecord(static_cast<int>(i), *record);
    }
}

}  // namespace

bool AddRecording(CMainFrame* frame, const QString& path) {
    CPinzetView* view = frame->GetActiveView();
    if (view == nullptr) return false;
    RunSet* runs = view->ComparedRuns();
    // Those still being indexed count too.
    const std::size_t shown = runs ? runs->Size() : 1;
    if (shown + RunsComing(frame) >= RunSet::kMaxRuns) {
        Tell(frame, QStringLiteral("At most four recordings are compared at once."));
        return false;
    }
    // A file that cannot be opened is told at once; reading it through takes its time.
    const std::string file = QFile::encodeName(path).toStdString();
    int error = 0;
    FileType type = FileType::kMissing;
    if (FILE* f = OpenRegularFileForReading(file.c_str(), &error, &type)) {
        std::fclose(f);
    } else {
        Tell(frame, QString::fromStdString("cannot open \"" + PathForMessages(file) +
                                           "\": " + OpenFailureReason(error, type)));
        return false;
    }
    std::vector<CompareWindowLoader::Recording> recordings;
    // The replay's own recording is the first run once there is a second.
    const bool withFirst = runs == nullptr;
    if (withFirst) recordings.push_back({SimFilePath(), {}});
    recordings.push_back({file, {}});
    LoadRuns(frame, std::move(recordings), withFirst, RunSync::kTime);
    return true;
}

QString RunsReadoutText(CMainFrame* frame) {
    RunSet* runs = RunsOf(frame);
    CPinzetView* view = frame->GetActiveView();
    if (runs == nullptr || runs->Size() < 2 || view == nullptr) return {};
    QStringList parts;
    for (std::size_t i = 0; i < runs->Size(); ++i) {
        const RunShown shown = runs->Shown(i);
        QString part = QStringLiteral("%1 %2 / %3")
                           .arg(QString::fromStdString(runs->At(i).Name()))
                           .arg(shown.record)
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
    // A followed recording grows, and the runs' places are counted once, when read: nothing is
    // compared with it (the command line refuses --compare with --follow).
    if (info.replay.follow) return;
    const CompareOptions& c = info.compare;
    view->SetLayout(c.layout == CompareOptions::kOverlay ? RunsLayout::kOverlay
                                                         : RunsLayout::kSide);
    if (!c.paths.empty()) {
        const auto name = [&c](std::size_t i) {
            return i < c.names.size() ? c.names[i] : std::string();
        };
        // Checked before the window came; indexed while it shows the first, a file gone since
        // is told and left out.
        std::vector<CompareWindowLoader::Recording> recordings{{SimFilePath(), name(0)}};
        for (std::size_t i = 0; i < c.paths.size(); ++i)
            recordings.push_back({c.paths[i], name(i + 1)});
        LoadRuns(frame, std::move(recordings), true,
                 c.byRecord ? RunSync::kRecord : RunSync::kTime);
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
        RunSet* runs = RunsOf(frame);
        // Only with something to compare; nothing is written for a readout not shown.
        const bool several = runs != nullptr && runs->Size() > 1;
        if (several) readout->SetText(RunsReadoutText(frame));
        readout->setVisible(several);
        overlayButton->setVisible(several);
    };
    QObject::connect(view, &CPinzetView::CurrentRecordChanged, readout, update);
    QObject::connect(view, &CPinzetView::ComparedRunsChanged, readout, update);
    update();

    const bool differences = c.plotDiff;
    QObject::connect(view, &CPinzetView::ComparedRunsChanged, frame, [frame, differences] {
        ShowRunsInDocks(frame, differences);
        ShowRunRecordsInValues(frame);
    });
    QObject::connect(view, &CPinzetView::CurrentRecordChanged, frame,
                     [frame] { ShowRunRecordsInValues(frame); });
    ShowRunsInDocks(frame, differences);
    ShowRunRecordsInValues(frame);
    // The differences are for looking at.
    if (CPlotDock* plot = PlotDockOf(frame); plot != nullptr && differences) plot->show();

    // Over the picture the drop reaches the view's GL window, elsewhere the main window.
    auto* drop = new RecordingDrop(frame);
    frame->setAcceptDrops(true);
    frame->installEventFilter(drop);
    view->Surface()->installEventFilter(drop);
}
