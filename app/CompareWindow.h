#pragma once

#include <QString>

struct CommandLineInfo;
class CMainFrame;

// Comparing recordings in the window, beside a replay: the runs given on the command line in
// the view, the replay bar's "Add recording…" and layout buttons and its readout of every run's
// record, and a recording dropped on the window added as another run.
void StartCompare(CMainFrame* frame, const CommandLineInfo& info);

// Adds the recording at path as another run of the view once it is indexed, which goes on in the
// background with its progress in the status bar; false, after telling why in a message box,
// when it cannot be opened or four runs are shown (or coming) already. One found unreadable
// while indexing is told then.
bool AddRecording(CMainFrame* frame, const QString& path);

// "fine 12 / 40 · coarse 10 / 10 (ended)": each run's record shown, its count and state.
QString RunsReadoutText(CMainFrame* frame);
