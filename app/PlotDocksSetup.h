#pragma once

struct PlotOptions;
class CMainFrame;
class CPlotDock;
class CValuesDock;

// The Plot and Values docks beside a replay, both made hidden and shown when --plot or
// --values asks, or from the replay bar's "Plot" and "Values" buttons. The view's current
// record moves the plot's cursor and fills the values; a pick in the plot seeks the view.
// Without --plot the plot shows the angles the Information panel shows.
void StartPlotDocks(CMainFrame* frame, const PlotOptions& options);

CPlotDock* PlotDockOf(CMainFrame* frame);
CValuesDock* ValuesDockOf(CMainFrame* frame);
