#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "docks/ScreenRefresh.h"
#include "playback/TimeOrigin.h"

class QCPAxis;
class QCPAxisRect;
class QCPCurve;
class QCPGraph;
class QCPLayer;
class QCustomPlot;
class QMouseEvent;
class QProgressDialog;
class QWheelEvent;
class SharedRecordSeries;
class ValuePass;

// The Plot dock: chosen values of the whole recording against the time (value 0), a cursor at
// the current record, click or drag to seek there, zoom and pan of the time axis, a legend,
// and export of the picture (PNG, SVG) and of the values (CSV).
//
// Mouse: the left button seeks; the right or middle button drags the time axis; the wheel
// zooms it about the pointer.
class CPlotDock : public QDockWidget {
    Q_OBJECT
public:
    // Up to this many points in view are drawn as they are; past that, decimated per column.
    static constexpr std::size_t kDrawAllUpTo = 16384;

    // series: filled by another pass over the file (the replay's index); null for the dock's
    // own pass, which Load starts.
    explicit CPlotDock(std::vector<int> values, QWidget* parent = nullptr,
                       std::shared_ptr<SharedRecordSeries> series = nullptr);
    ~CPlotDock() override;

    // Where the legend stands: a corner of the first pane, right of the panes, or nowhere.
    enum class LegendPlace { kTopRight, kTopLeft, kBottomLeft, kBottomRight, kOutside, kHidden };

    const std::vector<int>& Values() const { return m_values; }
    // Panes over one time axis, each with its own y axis, and a pane of one value against
    // another (the object centre's path, say) with the shown record as a dot. Each value must
    // be one of Values(). Without panes, one pane of all values.
    void SetPanes(const std::vector<std::vector<int>>& panes, const std::vector<int>& xy = {});
    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    QCPAxisRect* PaneRect(int pane) const;
    // The pane's y range: the whole run's, or what fit y chose.
    double ValueLow(int pane) const;
    double ValueHigh(int pane) const;
    QCPCurve* XYPath() const { return m_xyPath; }
    // Where the shown record's dot stands in the XY pane, in plot coordinates.
    QPointF XYDot() const;

    LegendPlace Legend() const;
    // Kept for the run: a plot made later places its legend the same way.
    void PlaceLegend(LegendPlace place);
    // While on and zoomed, playing past the shown times moves them on with the cursor, and
    // the y ranges fit what is shown.
    void SetFollow(bool on);
    bool Follow() const { return m_follow; }
    // Every pane's y range becomes the lowest and highest of the samples shown.
    void FitY();
    // Reads every record of the data file at path on a thread of its own; the plot fills as the
    // values come in. With a series fed from outside, only the path for the CSV export.
    void Load(const std::string& path);
    // The series the plot draws.
    SharedRecordSeries& Series() { return *m_series; }
    // Values come in: from another pass, or Load has been called.
    bool LoadStarted() const { return m_fedFromOutside || m_pass != nullptr; }
    // The dock's own pass has read the whole file.
    bool Loaded() const;
    bool ReadsFileItself() const { return m_pass != nullptr; }
    // Records the series holds.
    long long RecordCount() const;

    // The view shows record k (from 1), whose time is t.
    void SetCurrentRecord(long long k, double t);

    // What the time axis counts from; its ticks say seconds from there.
    void SetTimeOrigin(TimeOrigin origin);
    double TimeAxisOrigin() const { return m_axisOrigin; }
    long long CurrentRecord() const { return m_currentRecord; }
    double CursorTime() const;
    // Where the cursor stands in the plot widget, -1 while it is not shown.
    int CursorPixel() const;
    // The cursor line is where CursorPixel says (while playing it follows at most
    // kCursorIntervalMs behind).
    bool CursorOnScreen() const { return !m_cursorTimer.isActive(); }
    static constexpr qint64 kCursorIntervalMs = kScreenRefreshMs;
    // Asked for when the user picks a moment in the plot: the record to show.
    std::function<void(long long record)> onSeek;

    // The time axis.
    void ShowWholeRun();
    void ZoomTime(double factor, double aboutTime);
    void PanTime(double fractionOfRange);
    double TimeLow() const;
    double TimeHigh() const;
    // Horizontal widget pixel of the plot at time t, and the time at pixel x.
    double TimeToPixel(double t) const;
    double PixelToTime(double x) const;

    // The picture as the dock shows it: PNG or SVG by the file's suffix. The file appears whole
    // or not at all.
    bool ExportPicture(const QString& path, QString* error) const;
    // At the size given, in pixels (the widget's by default).
    bool ExportPicture(const QString& path, QSize size, QString* error) const;
    // What Export Picture asks for first: the size, the widget's unless the user changes it.
    // Empty when cancelled.
    QSize AskPictureSize();
    // The time and the chosen values of every record, as comma-separated text.
    bool ExportCsv(const QString& path, QString* error) const;

    // Another recording's values, or its difference to the first, drawn beside the dock's own
    // in the value's colour with a dash of the recording's own, in every pane that draws the
    // value and decimated as the dock's own; replaced whole.
    struct ComparedCurve {
        QString name;          // in the legend
        std::size_t slot = 0;  // which of Values()
        int run = 1;           // which recording, from 1 (the first is the dock's own)
        bool difference = false;
        std::vector<double> times, values;
    };
    void SetComparedCurves(std::vector<ComparedCurve> curves);
    // Writes the values export instead of the dock's own one-recording writer, when set (the
    // compared recordings side by side); on the export's thread.
    std::function<bool(const std::string& target, std::string* error,
                       const std::atomic<bool>* cancel)>
        csvWriter;
    const std::vector<QCPGraph*>& ComparedGraphs() const { return m_comparedGraphs; }

    QCustomPlot* Plot() const { return m_plot; }
    // The time graph of the value in slot (the order of Values()); null for a value only the
    // XY pane shows.
    QCPGraph* Graph(int slot) const { return m_graphs.at(static_cast<std::size_t>(slot)); }
    // Takes what the series holds now into the drawing (the poll does it as values arrive).
    void Refresh();

    // With file dialogs.
    void OnExportPicture();
    void OnExportCsv();
    // What they do once a file is chosen: a failure is told in a message box with the path and
    // the reason.
    void ExportPictureAndTell(const QString& path);
    void ExportPictureAndTell(const QString& path, QSize size);
    void StartCsvExport(const QString& path);
    // A CSV export is on its way, with this progress window (null once it is closed).
    bool CsvExportRunning() const { return m_csvThread.joinable(); }
    QProgressDialog* CsvProgress() const;

private:
    class CursorInPicture;

    struct Pane {
        QCPAxisRect* rect = nullptr;
        std::vector<std::size_t> shown;  // slots of the values it draws
    };
    void BuildPlot();
    void BuildGraphs();
    void ApplyLegend();
    void FollowCursor();
    void UpdateXYPath();
    void PlaceXYDot();
    // The panes' time axes other than the first follow it.
    void SyncTimeAxes();
    // The time panes together, in widget pixels.
    QRect TimeArea() const;
    void BuildToolBar(QWidget* into);
    void Redecimate();
    void UpdateRanges();
    void PlaceCursor();
    // The cursor's line in the plot widget; empty while the cursor is out of view.
    QRect CursorLine() const;
    void Poll();
    void OnMousePress(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    void OnMouseRelease(QMouseEvent* event);
    void OnMouseWheel(QWheelEvent* event);
    void SeekAtPixel(double x);
    void FinishCsvExport();

    std::vector<int> m_values;
    std::shared_ptr<SharedRecordSeries> m_series;
    bool m_fedFromOutside = false;
    std::unique_ptr<ValuePass> m_pass;
    std::string m_dataPath;
    QCustomPlot* m_plot = nullptr;
    std::vector<QCPGraph*> m_graphs;
    std::vector<Pane> m_panes;
    std::vector<int> m_xy;
    QCPAxisRect* m_xyRect = nullptr;
    QCPCurve* m_xyPath = nullptr;
    QCPCurve* m_xyDot = nullptr;
    QCPLayer* m_dotLayer = nullptr;
    bool m_follow = false;
    bool m_yFitted = false;
    bool m_syncing = false;
    // The other recordings' curves, whole, and a graph of one in each pane that draws its
    // value (m_comparedCurveOf: which curve).
    std::vector<ComparedCurve> m_compared;
    std::vector<QCPGraph*> m_comparedGraphs;
    std::vector<std::size_t> m_comparedCurveOf;
    void BuildComparedGraphs();
    double m_comparedLow = 0, m_comparedHigh = -1;  // their values' range; empty when low > high
    double m_comparedTimeLow = 0, m_comparedTimeHigh = -1;  // and their times
    QWidget* m_cursor = nullptr;
    QTimer m_poll;
    QTimer m_cursorTimer;
    QElapsedTimer m_sinceCursor;
    unsigned long long m_drawnVersion = 0;
    bool m_wholeRun = true;  // the time axis follows the whole run until the user zooms or pans
    bool m_redecimating = false;
    int m_decimatedColumns = -1;
    long long m_currentRecord = 0;
    TimeOrigin m_timeOrigin = TimeOrigin::kAuto;
    double m_axisOrigin = 0;
    void ShowTimeOrigin(double firstTime);
    double m_cursorTime = 0;
    bool m_seeking = false;
    bool m_panning = false;
    double m_panStartX = 0, m_panLow = 0, m_panHigh = 0;

    // A CSV export running on a thread of its own, from OnExportCsv.
    std::thread m_csvThread;
    std::atomic<bool> m_csvCancel{false};
    std::atomic<bool> m_csvDone{false};
    std::atomic<long long> m_csvRecords{0};
    bool m_csvOk = false;
    std::string m_csvError;
    QPointer<QProgressDialog> m_csvProgress;
    QTimer m_csvPoll;
};
