#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "playback/SimFrame.h"
#include "support/RecordReading.h"

class CMainFrame;
class CPinzetView;
class CReplayBar;

namespace replay_test {

// Starts the main window with these command-line arguments and waits for its first frame.
CMainFrame* Start(const QStringList& args);
// Closes it and puts the data file path and the command line back.
void End();
CReplayBar* Bar(CMainFrame* frame);
// Waits until the record index has reached the end of the file.
bool WaitIndexed(CPinzetView* view, int timeoutMs = 60000);
// One frame of running playback, drawn at once; playback is left stopped.
void PlayOneFrame(CPinzetView* view);
// What the view's GL window shows once the window system has the last frame.
QImage Picture(CPinzetView* view);

using testing_support::ReadInOrder;
using testing_support::Same;
QString Show(const SimFrame& f);

}  // namespace replay_test
