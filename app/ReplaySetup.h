#pragma once

#include <string>

#include "playback/RecordIndex.h"

struct ReplayOptions;
struct ReplayStart;
class CMainFrame;

// What the replay options ask the view's replay to start with.
ReplayStart ReplayStartFrom(const ReplayOptions& options);

// Starts the view's replay and docks the replay bar at the bottom of the main window; its
// messages go to the status bar, and --quit-at-end closes the window.
// onRecordIndexed sees every record the replay's index reads.
// Returns why the start asked for cannot be had (nothing is docked then), or empty.
std::string StartReplay(CMainFrame* frame, const ReplayOptions& options,
                        RecordIndex::TimedRecordCallback onRecordIndexed = nullptr);
