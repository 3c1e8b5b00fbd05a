#pragma once

// The real main window as the benchmarks start and end it, between measurements of one run.
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "view/PinzetView.h"

inline void RunEventLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts the main window with this command line and sizes it so that the GL window is
// width × height (docks beside it may keep it smaller: said on stderr). Exits if start-up fails.
inline CMainFrame* StartSizedMainWindow(const QStringList& args, int width, int height) {
    CPinzetApp* app = CPinzetApp::Instance();
    app->SetCommandLine(args);
    if (!app->InitInstance()) std::exit(1);
    CMainFrame* frame = app->MainFrame();
    CPinzetView* view = frame->GetActiveView();
    RunEventLoopFor(0.3);
    const QSize surface = view->Surface()->size();
    frame->resize(frame->width() + width - surface.width(),
                  frame->height() + height - surface.height());
    RunEventLoopFor(0.3);
    if (view->Surface()->size() != QSize(width, height))
        std::fprintf(stderr, "note: view is %dx%d, not %dx%d\n", view->Surface()->width(),
                     view->Surface()->height(), width, height);
    return frame;
}

// Closes it and puts the process-wide playback state back to its start values, for the next.
inline void CloseMainWindowForNextRun() {
    CPinzetApp::Instance()->CloseMainWindow();
    CloseSimFile();
    g_simFrame = {};
    g_playback = {};
}
