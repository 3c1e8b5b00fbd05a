#include "app/ReplaySetup.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

ReplayStart ReplayStartFrom(const ReplayOptions& options) {
    ReplayStart start;
    start.settings.rate = options.rate;
    start.settings.loop = options.loop;
    start.settings.follow = options.follow;
    start.settings.until = options.until;
    start.settings.quitAtEnd = options.quitAtEnd;
    start.startRecord = options.startRecord;
    start.startTime = options.startTime;
    start.autoplay = options.autoplay;
    return start;
}

std::string StartReplay(CMainFrame* frame, const ReplayOptions& options,
                        RecordIndex::TimedRecordCallback onRecordIndexed) {
    CPinzetView* view = frame->GetActiveView();
    if (view == nullptr) return {};
    ReplayStart start = ReplayStartFrom(options);
    start.onRecordIndexed = std::move(onRecordIndexed);
    view->EnableReplay(start);
    if (const std::string refused = view->Replay()->StartRefusal(); !refused.empty())
        return refused;
    auto* bar = new CReplayBar(view, frame);
    frame->addDockWidget(Qt::BottomDockWidgetArea, bar);
    QObject::connect(view, &CPinzetView::ReplayMessage, frame->StatusBar(),
                     [frame](const QString& text) { frame->StatusBar()->showMessage(text); });
    // A problem in the data: told in the status bar (as every replay message), marked on the
    // scrubber.
    QObject::connect(
        view->Replay(), &ReplaySession::DataProblemFound, bar,
        [bar](long long record, const QString&) {
            bar->SetScrubberMarks(QStringLiteral("data problems"), {ScrubberMark{record, 0}});
        });
    // A start far into the file found to be past its end once the index got there: told as one
    // refused at start-up is, and the run ends the same way.
    QObject::connect(view->Replay(), &ReplaySession::StartRefused, frame, [](const QString& why) {
        std::fprintf(stderr, "tactilo: %s\n", why.toLocal8Bit().constData());
        QCoreApplication::exit(2);
    });
    // The check marks of Start and Stop follow the bar's play button and the keys.
    QObject::connect(view, &CPinzetView::RunningChanged, frame, &CMainFrame::UpdateCommandStates);
    QObject::connect(view, &CPinzetView::ReplayFinished, frame, &CMainFrame::close);
    return {};
}
