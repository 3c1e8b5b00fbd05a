#include "app/PlotDocksSetup.h"

#include <QAction>
#include <QTimer>
#include <algorithm>

#include "analysis/RecordNeighbours.h"
#include "app/CommandLine.h"
#include "app/DockRoom.h"
#include "app/MainFrame.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/ValuesDock.h"
#include "playback/RecordSignals.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace {

// The object orientation and the five finger angles of the Information panel, in degrees all.
const std::vector<int> kPanelAngles = {3, 4, 5, 6, 7, 8};
// The plot's width beside the view, where the window has room for it.
constexpr int kPlotWidth = 460;

// The action belongs to the dock and keeps its check mark in step with the dock's visibility; only
// its name and texts are set here.
QAction* Toggle(QDockWidget* dock, const QString& name, const QString& text) {
    QAction* action = dock->toggleViewAction();
    action->setObjectName(name);
    action->setText(text);
    action->setToolTip(QStringLiteral("Show or hide the %1 window").arg(text));
    return action;
}

}  // namespace

std::vector<int> PlottedValues(const PlotOptions& options) {
    std::vector<int> values = options.chosen;
    for (int v : options.xy)
        if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
    return values;
}

std::shared_ptr<SharedRecordSeries> PlotSeriesFor(const PlotOptions& options) {
    const std::vector<int> values = PlottedValues(options);
    // Derived values need the record after each one: the plot reads the file itself then.
    if (values.empty() || AnyDerivedValue(values)) return nullptr;
    return std::make_shared<SharedRecordSeries>(values);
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
    const std::vector<int> plotted = PlottedValues(options);
    auto* plot = new CPlotDock(plotted.empty() ? kPanelAngles : plotted, frame, std::move(series));
    if (options.panes.size() > 1 || !options.xy.empty()) plot->SetPanes(options.panes, options.xy);
    auto* values = new CValuesDock(frame);
    // Beside the view, the plot over the values: the view keeps the window's height, which the
    // Information panel needs, and the docks give way to it (CDockRoom).
    frame->addDockWidget(Qt::RightDockWidgetArea, plot);
    frame->addDockWidget(Qt::RightDockWidgetArea, values);
    frame->splitDockWidget(plot, values, Qt::Vertical);
    plot->hide();
    values->hide();
    // Shown, as wide as the values' columns or the plot wants, as far as the room allows.
    auto fit = [frame, plot, values] {
        const int wanted = std::max(values->isVisible() ? values->ContentWidth() : 0,
                                    plot->isVisible() ? kPlotWidth : 0);
        QDockWidget* dock = values->isVisible() ? static_cast<QDockWidget*>(values) : plot;
        if (wanted > 0 && dock->isVisible() && !dock->isFloating() &&
            frame->dockWidgetArea(dock) == Qt::RightDockWidgetArea && dock->width() < wanted)
            frame->resizeDocks({dock}, {std::min(wanted, dock->maximumWidth())}, Qt::Horizontal);
    };
    auto* room = new CDockRoom(frame, {plot, values}, frame->findChild<CReplayBar*>());
    // A larger window makes room for the values' columns too.
    room->afterApply = fit;
    for (QDockWidget* dock : {static_cast<QDockWidget*>(plot), static_cast<QDockWidget*>(values)})
        QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [fit](bool visible) {
            // After the room has set the docks' largest sizes.
            if (visible) QTimer::singleShot(0, fit);
        });

    // The whole file is read for the plot once it is first shown.
    const std::string path = SimFilePath();
    QObject::connect(plot, &QDockWidget::visibilityChanged, plot, [plot, path](bool visible) {
        if (visible && !plot->LoadStarted()) plot->Load(path);
    });
    plot->onSeek = [view](long long record) { view->SeekToRecord(record); };
    // The derived values of the shown record need the records beside it, read on a stream of
    // their own.
    auto neighbours = std::make_shared<RecordNeighbours>(path);
    // Asked only when the dock is painted: the records played between two paints are not
    // derived at all.
    values->SetRowSource([view, neighbours](long long record, SignalRow& row) {
        if (view->Replay() && record > 0 &&
            neighbours->Row(record, view->Replay()->Cursor().Index(), CurrentContactTolerance(),
                            row))
            return;
        CValuesDock::RowWithoutNeighbours(record, g_simFrame, row);
    });
    values->SetPlaying(view->m_bRunning != 0);
    QObject::connect(view, &CPinzetView::RunningChanged, values, &CValuesDock::SetPlaying);
    auto follow = [view, plot, values](long long record) {
        if (plot->isVisible() && view->Replay())
            // Compared recordings: at their cursor's time, which may be past the first's end.
            plot->SetCurrentRecord(record, view->Replay()->Places().Time());
        if (values->isVisible()) values->ShowRecord(record);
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
    plot->SetTimeOrigin(options.timeOrigin);
    if (!plotted.empty()) plot->show();
    if (options.showValues) values->show();
}

CPlotDock* PlotDockOf(CMainFrame* frame) {
    return frame->findChild<CPlotDock*>();
}

CValuesDock* ValuesDockOf(CMainFrame* frame) {
    return frame->findChild<CValuesDock*>();
}
