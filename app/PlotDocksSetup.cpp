#include "app/PlotDocksSetup.h"

#include <QAction>

#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace {

// The object orientation and the five finger angles of the Information panel, in degrees all.
const std::vector<int> kPanelAngles = {3, 4, 5, 6, 7, 8};
constexpr int kPlotHeight = 260;

QAction* Toggle(QDockWidget* dock, const QString& name, const QString& text) {
    QAction* action = dock->toggleViewAction();
    action->setObjectName(name);
    action->setText(text);
    action->setToolTip(QStringLiteral("Show or hide the %1 window").arg(text));
    return action;
}

}  // namespace

std::shared_ptr<SharedRecordSeries> PlotSeriesFor(const PlotOptions& options) {
    if (options.chosen.empty()) return nullptr;
    return std::make_shared<SharedRecordSeries>(options.chosen);
}

RecordIndex::TimedRecordCallback FillFromIndex(std::shared_ptr<SharedRecordSeries> series) {
    if (!series) return nullptr;
    // On the index's building thread; the series takes its own lock.
    return [series](long long record, const SimFrame& values, double time) {
        series->Add(record, values, time);
    };
}

void StartPlotDocks(CMainFrame* frame, const PlotOptions& options,
                    std::shared_ptr<SharedRecordSeries> series) {
    CPinzetView* view = frame->GetActiveView();
    if (view == nullptr) return;
    auto* plot = new CPlotDock(options.chosen.empty() ? kPanelAngles : options.chosen, frame,
                               std::move(series));
    auto* values = new CValuesDock(frame);
    // The plot under the replay bar, as wide as the window; the values beside the view.
    frame->addDockWidget(Qt::BottomDockWidgetArea, plot, Qt::Vertical);
    frame->addDockWidget(Qt::RightDockWidgetArea, values);
    plot->hide();
    values->hide();
    QObject::connect(plot, &QDockWidget::visibilityChanged, plot, [frame, plot](bool visible) {
        if (visible && plot->height() < kPlotHeight)
            frame->resizeDocks({plot}, {kPlotHeight}, Qt::Vertical);
    });

    // The whole file is read for the plot once it is first shown.
    const std::string path = SimFilePath();
    QObject::connect(plot, &QDockWidget::visibilityChanged, plot, [plot, path](bool visible) {
        if (visible && !plot->LoadStarted()) plot->Load(path);
    });
    plot->onSeek = [view](long long record) { view->SeekToRecord(record); };
    auto follow = [view, plot, values](long long record) {
        if (plot->isVisible() && view->Replay())
            plot->SetCurrentRecord(record, view->Replay()->Cursor().Time());
        if (values->isVisible()) values->SetRecord(record, g_simFrame);
    };
    QObject::connect(view, &CPinzetView::CurrentRecordChanged, plot, follow);
    // Shown later: what the view shows now, at once.
    QObject::connect(plot, &QDockWidget::visibilityChanged, plot, [view, follow](bool visible) {
        if (visible) follow(view->CurrentRecord());
    });
    QObject::connect(values, &QDockWidget::visibilityChanged, values, [view, follow](bool visible) {
        if (visible) follow(view->CurrentRecord());
    });

    if (auto* bar = frame->findChild<CReplayBar*>()) {
        bar->AddToggle(Toggle(plot, QStringLiteral("showPlot"), QStringLiteral("Plot")));
        bar->AddToggle(Toggle(values, QStringLiteral("showValues"), QStringLiteral("Values")));
    }
    if (!options.chosen.empty()) plot->show();
    if (options.showValues) values->show();
}

CPlotDock* PlotDockOf(CMainFrame* frame) {
    return frame->findChild<CPlotDock*>();
}

CValuesDock* ValuesDockOf(CMainFrame* frame) {
    return frame->findChild<CValuesDock*>();
}
