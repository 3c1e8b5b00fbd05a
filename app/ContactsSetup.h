#pragma once

struct AnalysisOptions;
class CMainFrame;
class QObject;

// Analysis in the window: the view's contact markers and trails, the keys that show and hide
// the trails, the penetration spans marked on the replay bar's scrubber (found by a pass over
// the file on a thread of its own) and the keys that jump to the next or previous one.
void StartContacts(CMainFrame* frame, const AnalysisOptions& options);

// The object that holds the spans found, once there are (for tests); null before.
QObject* ContactSpansOf(CMainFrame* frame);
