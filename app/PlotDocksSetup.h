#pragma once

#include <memory>
#include <vector>

#include "playback/RecordIndex.h"

class SharedRecordSeries;
struct PlotOptions;
class CMainFrame;
class CPlotDock;
class CValuesDock;

// The Plot and Values docks beside a replay, both made hidden and shown when --plot or
// --values asks, or from the replay bar's "Plot" and "Values" buttons. The view's current
// record moves the plot's cursor and fills the values; a pick in the plot seeks the view.
// Without --plot the plot shows the angles the Information panel shows.
void StartPlotDocks(CMainFrame* frame, const PlotOptions& options,
                    std::shared_ptr<SharedRecordSeries> series = nullptr);
// The series for --plot, filled by the replay's index as it reads the file, and the callback
// that fills it; null without --plot (the plot then reads the file itself once it is shown).
std::shared_ptr<SharedRecordSeries> PlotSeriesFor(const PlotOptions& options);
// Every value the plot draws: those of --plot's panes, then those of --plot-xy.
std::vector<int> PlottedValues(const PlotOptions& options);
RecordIndex::TimedRecordCallback FillFromIndex(std::shared_ptr<SharedRecordSeries> series);

CPlotDock* PlotDockOf(CMainFrame* frame);
CValuesDock* ValuesDockOf(CMainFrame* frame);
