/*
 * Plots chosen record values against time in stacked panes, with an optional pane of one value
 * against another, a cursor and seeking by mouse. A reading pass, the dock's own or an outside
 * one, fills the shared series; a timer notices its new version, and Refresh sets the axis ranges
 * and gives the graphs points reduced to the pixel columns. The first pane's time axis leads: a
 * change in another pane goes to it, it starts the decimation, and the other axes are then copied
 * from it. CSV export runs on its own thread, which a second timer watches and joins.
 */
#include "docks/PlotDock.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/Signals.h"
#include "docks/TimeOriginTicker.h"
#include "playback/Decimation.h"
#include "playback/RecordValues.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "playback/ValuesCsv.h"
#include "view/CheckedSaveFile.h"

namespace {

// Kept for the run, so a plot made later shows its legend the same way.
CPlotDock::LegendPlace g_legendPlace = CPlotDock::LegendPlace::kTopRight;

// Used by both polling timers: the one that looks for new points and the one that watches a CSV
// export.
constexpr int kPollMs = 100;
// The largest side of an exported picture, in pixels.
constexpr int kLargestPictureSide = 16384;
// One button press or wheel notch scales the visible time by this: 10 s become 8 s zooming in and
// 12.5 s zooming out.
constexpr double kZoomStep = 1.25;

// The slot alone picks the colour, so a value looks the same in each pane that draws it. There are
// eight colours; slot 8 starts again with that of slot 0.
QColor SeriesColour(std::size_t slot) {
    static const QColor colours[] = {
        QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44), QColor(148, 103, 189),
        QColor(255, 127, 14), QColor(23, 190, 207), QColor(140, 86, 75), QColor(127, 127, 127)};
    return colours[slot % std::size(colours)];
}

// This text is also the key by which FitY and Redecimate find the graphs of a value. BuildGraphs
// names them with this same function, so the format can change here but must not be written a
// second time elsewhere.
QString LegendName(int value) {
    const RecordValueInfo& info = RecordValue(value);
    return QStringLiteral("%1: %2 [%3]")
        .arg(QString::fromLatin1(info.name), QString::fromLatin1(info.meaning),
             QString::fromLatin1(info.unit));
}

}  // namespace

// The cursor drawn into an exported picture as a dashed line, for as long as it lives.
class CPlotDock::CursorInPicture {
public:
    // The cursor on the screen is a child widget, which the plot does not draw into a picture, so
    // a plot item stands in for it. When the cursor is out of view no item is made, and the
    // destructor has nothing to remove.
    explicit CursorInPicture(const CPlotDock& dock) : m_plot(dock.m_plot) {
        if (dock.CursorPixel() < 0) return;
        // The plot takes ownership of the item as it is constructed.
        m_line = new QCPItemStraightLine(m_plot);
        m_line->setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        // Two points at one time and different heights make the line vertical. It has no ends, so
        // 0 and 1 need not lie within the value axis.
        m_line->point1->setCoords(dock.m_cursorTime, 0);
        m_line->point2->setCoords(dock.m_cursorTime, 1);
    }
    // removeItem also deletes the item, so the plot on the screen is left without it.
    ~CursorInPicture() {
        if (m_line) m_plot->removeItem(m_line);
    }
    // A copy would remove the same item a second time.
    CursorInPicture(const CursorInPicture&) = delete;
    CursorInPicture& operator=(const CursorInPicture&) = delete;

private:
    QCustomPlot* m_plot;
    QCPItemStraightLine* m_line = nullptr;
};

// Without a given series the dock makes its own and Load fills it; with one, m_fedFromOutside
// keeps Load from starting a pass. The new series is built from m_values because the parameter has
// been moved from by then, so m_values has to be declared before m_series in the class.
CPlotDock::CPlotDock(std::vector<int> values, QWidget* parent,
                     std::shared_ptr<SharedRecordSeries> series)
    : QDockWidget(QStringLiteral("Plot"), parent),
      m_values(std::move(values)),
      m_series(series ? series : std::make_shared<SharedRecordSeries>(m_values)),
      m_fedFromOutside(series != nullptr) {
    setObjectName(QStringLiteral("plotDock"));
    setAccessibleName(QStringLiteral("Plot"));
    setAccessibleDescription(QStringLiteral("Chosen values of the whole recording against time"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes before the plot is added, so that the bar stands above it in the layout. Its actions
    // touch m_plot when triggered, not while they are being made.
    BuildToolBar(body);
    m_plot = new QCustomPlot(body);
    m_plot->setObjectName(QStringLiteral("plot"));
    m_plot->setAccessibleName(QStringLiteral("Plot of the values against time"));
    m_plot->setAccessibleDescription(
        QStringLiteral("Click or drag to show the record at that time; the wheel zooms"));
    m_plot->setMinimumSize(240, 160);
    layout->addWidget(m_plot, 1);
    setWidget(body);
    BuildPlot();
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CPlotDock::Poll);
    m_poll.start();
    // Started by StartCsvExport and stopped by FinishCsvExport, unlike m_poll, which runs from
    // here on.
    m_csvPoll.setInterval(kPollMs);
    connect(&m_csvPoll, &QTimer::timeout, this, [this] {
        // The writing thread touches no widget. It leaves its count in m_csvRecords, and this
        // timer carries it to the progress window on the GUI thread, cut to what an int can hold.
        if (m_csvProgress)
            m_csvProgress->setValue(
                static_cast<int>(std::min<long long>(m_csvRecords.load(), INT32_MAX)));
        if (m_csvDone.load()) FinishCsvExport();
    });
}

// The export thread works on members of this object, so it is told to stop and waited for before
// they are destroyed. Destroying a std::thread that is still joinable would end the program.
CPlotDock::~CPlotDock() {
    m_csvCancel = true;
    if (m_csvThread.joinable()) m_csvThread.join();
    m_pass.reset();  // stops the pass before the series it fills goes
}

// The widget passed in must already have its QVBoxLayout: the last statement casts to that type
// and adds the bar there.
void CPlotDock::BuildToolBar(QWidget* into) {
    auto* bar = new QToolBar(into);
    bar->setObjectName(QStringLiteral("plotToolBar"));
    bar->setIconSize(QSize(16, 16));
    bar->setAccessibleName(QStringLiteral("Plot tools"));
    bar->setAccessibleDescription(QStringLiteral("Zoom, move and export the plot"));
    // Each button says what it does, by name and at more length, to a screen reader too.
    auto add = [&](const char* name, const QString& text, const QString& accessibleName,
                   const QString& description, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(description);
        // The bar makes a widget for the action, and that is what a screen reader meets, so the
        // accessible texts go there. The suffix keeps its object name apart from the action's.
        if (QWidget* button = bar->widgetForAction(a)) {
            button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
            button->setAccessibleName(accessibleName);
            button->setAccessibleDescription(description);
        }
        // The slot's own parameters decide whether it gets the checked state: the one for Follow
        // takes it, the others let it drop.
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // The factor is 1 / 1.25 = 0.8 of the present span. Without a finite cursor time ZoomTime
    // changes nothing.
    add("zoomIn", QStringLiteral("Zoom In"), QStringLiteral("Zoom in"),
        QStringLiteral("Show less time, about the cursor"),
        [this] { ZoomTime(1 / kZoomStep, CursorTime()); });
    add("zoomOut", QStringLiteral("Zoom Out"), QStringLiteral("Zoom out"),
        QStringLiteral("Show more time, about the cursor"),
        [this] { ZoomTime(kZoomStep, CursorTime()); });
    add("panLeft", QStringLiteral("<"), QStringLiteral("Earlier"),
        QStringLiteral("Move the time axis to earlier times"), [this] { PanTime(-0.25); });
    add("panRight", QStringLiteral(">"), QStringLiteral("Later"),
        QStringLiteral("Move the time axis to later times"), [this] { PanTime(0.25); });
    add("wholeRun", QStringLiteral("Whole Run"), QStringLiteral("Whole run"),
        QStringLiteral("Show the whole recording"), [this] { ShowWholeRun(); });
    QAction* follow = add("follow", QStringLiteral("Follow"), QStringLiteral("Follow"),
                          QStringLiteral("Keep the cursor in view while playing, zoomed in"),
                          [this](bool on) { SetFollow(on); });
    // Makes each click switch the state, which triggered then hands to SetFollow.
    follow->setCheckable(true);
    add("fitY", QStringLiteral("Fit Y"), QStringLiteral("Fit y"),
        QStringLiteral("Fit the value axes to the values shown"), [this] { FitY(); });
    // The legend's place, kept for the run.
    auto* legendMenu = new QMenu(bar);
    legendMenu->setObjectName(QStringLiteral("legendMenu"));
    const std::pair<const char*, LegendPlace> places[] = {
        {"Top Right", LegendPlace::kTopRight},     {"Top Left", LegendPlace::kTopLeft},
        {"Bottom Left", LegendPlace::kBottomLeft}, {"Bottom Right", LegendPlace::kBottomRight},
        {"Outside", LegendPlace::kOutside},        {"Hidden", LegendPlace::kHidden}};
    // The group is exclusive by default, so ticking one place clears the one before.
    auto* placeGroup = new QActionGroup(legendMenu);
    for (const auto& [text, place] : places) {
        QAction* a = legendMenu->addAction(QString::fromLatin1(text));
        a->setCheckable(true);
        a->setChecked(place == g_legendPlace);
        a->setData(static_cast<int>(place));
        placeGroup->addAction(a);
        // The init-capture makes a plain copy, as C++17 does not let a lambda capture a structured
        // binding by its name.
        connect(a, &QAction::triggered, this, [this, place = place] { PlaceLegend(place); });
    }
    // The place held before hiding is not remembered: a click on a hidden legend brings it back at
    // the top right.
    QAction* legend =
        add("legend", QStringLiteral("Legend"), QStringLiteral("Legend"),
            QStringLiteral("Put the legend in a corner, outside, or hide it"), [this] {
                // A click shows or hides it; the menu places it.
                PlaceLegend(Legend() == LegendPlace::kHidden ? LegendPlace::kTopRight
                                                             : LegendPlace::kHidden);
            });
    legend->setMenu(legendMenu);
    // Splits the button in two: its face triggers the action and its arrow opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(legend)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // The place is shared by the plots of the run and also changes by a click on the button, so
    // the ticks are set anew whenever the menu opens.
    connect(legendMenu, &QMenu::aboutToShow, this, [this, placeGroup] {
        for (QAction* a : placeGroup->actions())
            a->setChecked(a->data().toInt() == static_cast<int>(Legend()));
    });
    bar->addSeparator();
    add("exportPicture", QStringLiteral("Export Picture..."), QStringLiteral("Export picture"),
        QStringLiteral("Write the plot as a PNG or SVG picture"), [this] { OnExportPicture(); });
    add("exportCsv", QStringLiteral("Export CSV..."), QStringLiteral("Export CSV"),
        QStringLiteral("Write the time and the plotted values of every record as CSV"),
        [this] { OnExportCsv(); });
    // The bar's own button for what does not fit.
    for (QToolButton* more :
         bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More plot tools"));
    static_cast<QVBoxLayout*>(into->layout())->addWidget(bar);
}

// Sets up the plot with one pane that shows every value; SetPanes can divide them later. It needs
// m_plot and m_values, and the constructor calls it once both are there.
void CPlotDock::BuildPlot() {
    m_plot->setNoAntialiasingOnDrag(true);
    m_plot->setInteractions(QCP::Interactions());  // the dock handles the mouse itself
    m_plot->setLocale(QLocale::c());  // tick labels with '.' whatever the user's locale
    m_plot->xAxis->setLabel(QStringLiteral("time [sec]"));
    // BuildGraphs gives this same ticker to the other panes, so ShowTimeOrigin has one origin to
    // change for all of them.
    m_plot->xAxis->setTicker(QSharedPointer<TimeOriginTicker>(new TimeOriginTicker));
    m_plot->legend->setBrush(QColor(255, 255, 255, 200));
    // The dot of the XY pane is drawn on a layer of its own, so moving it redraws nothing else.
    m_plot->addLayer(QStringLiteral("dot"), m_plot->layer(QStringLiteral("main")),
                     QCustomPlot::limAbove);
    m_dotLayer = m_plot->layer(QStringLiteral("dot"));
    // A buffered layer has its own paint buffer. Without it, the layer's replot in PlaceXYDot
    // would redraw the whole plot.
    m_dotLayer->setMode(QCPLayer::lmBuffered);
    std::vector<std::size_t> all(m_values.size());
    for (std::size_t slot = 0; slot < all.size(); ++slot) all[slot] = slot;
    m_panes.push_back({m_plot->axisRect(), all});
    BuildGraphs();

    // The cursor is a thin window of its own over the plot: moving it every frame repaints
    // two strips of a pixel, not the plot.
    m_cursor = new QWidget(m_plot);
    m_cursor->setObjectName(QStringLiteral("plotCursor"));
    m_cursor->setAccessibleName(QStringLiteral("Cursor"));
    m_cursor->setAccessibleDescription(QStringLiteral("The time of the record shown"));
    // A press on the line has to reach the plot below, or seeking would fail just where the cursor
    // stands.
    m_cursor->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget has no painting of its own: the background filled with the palette's window
    // colour is the line.
    m_cursor->setAutoFillBackground(true);
    QPalette palette = m_cursor->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    m_cursor->setPalette(palette);
    m_cursor->hide();
    // A replot can follow a new range, new margins or a new size, each of which moves the pixel of
    // the cursor's time, so the line is placed again afterwards.
    connect(m_plot, &QCustomPlot::afterReplot, this, &CPlotDock::PlaceCursor);
    // SetCurrentRecord arms this for a record that comes too soon after the last placing, so the
    // final one of a quick run is still shown.
    m_cursorTimer.setSingleShot(true);
    connect(&m_cursorTimer, &QTimer::timeout, this, &CPlotDock::PlaceCursor);

    // UpdateRanges sets the range with m_redecimating raised, and its callers decimate right
    // afterwards. Without the check the work would be done twice.
    connect(m_plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange&) {
                if (!m_redecimating) Redecimate();
            });
    // The width is settled by the layout and not by the widget's size alone, since the margins
    // follow the tick labels. That is why it is compared here.
    connect(m_plot, &QCustomPlot::afterLayout, this, [this] {
        // A new width has other columns; any other replot keeps the points it has.
        if (!m_redecimating && m_plot->axisRect()->width() != m_decimatedColumns) Redecimate();
    });
    connect(m_plot, &QCustomPlot::mousePress, this, &CPlotDock::OnMousePress);
    connect(m_plot, &QCustomPlot::mouseMove, this, &CPlotDock::OnMouseMove);
    connect(m_plot, &QCustomPlot::mouseRelease, this, &CPlotDock::OnMouseRelease);
    connect(m_plot, &QCustomPlot::mouseWheel, this, &CPlotDock::OnMouseWheel);
}

// Each inner list names the values of one pane, from the top. Values the dock does not hold are
// skipped, and no lists at all give one pane with every value. Exactly two known values in xy add
// the XY pane at the bottom; otherwise there is none. The first pane's rectangle is kept
// throughout, because m_plot->xAxis belongs to it and the rest of the dock works through that
// axis.
void CPlotDock::SetPanes(const std::vector<std::vector<int>>& panes, const std::vector<int>& xy) {
    // A slot is the index of a value in m_values, and the series and m_graphs are indexed the same
    // way. A value listed twice gives its first slot.
    auto slotOf = [this](int value) -> std::optional<std::size_t> {
        for (std::size_t slot = 0; slot < m_values.size(); ++slot)
            if (m_values[slot] == value) return slot;
        return std::nullopt;
    };
    // Back to the first pane alone, then the panes asked for under it.
    for (std::size_t i = 1; i < m_panes.size(); ++i) m_plot->plotLayout()->remove(m_panes[i].rect);
    if (m_xyRect) m_plot->plotLayout()->remove(m_xyRect);
    m_xyRect = nullptr;
    m_xyPath = m_xyDot = nullptr;
    // Closes the rows left empty by the removals, so the panes added next stand directly under the
    // first.
    m_plot->plotLayout()->simplify();
    m_panes.resize(1);
    m_panes[0].shown.clear();
    for (std::size_t p = 0; p < panes.size(); ++p) {
        Pane pane;
        // A new rectangle is not in the layout yet; BuildGraphs adds it, and the layout owns it
        // from then on.
        pane.rect = p == 0 ? m_plot->axisRect() : new QCPAxisRect(m_plot);
        for (int value : panes[p])
            if (const auto slot = slotOf(value)) pane.shown.push_back(*slot);
        if (p == 0)
            m_panes[0] = pane;
        else
            m_panes.push_back(pane);
    }
    if (panes.empty())
        for (std::size_t slot = 0; slot < m_values.size(); ++slot) m_panes[0].shown.push_back(slot);
    m_xy.clear();
    if (xy.size() == 2 && slotOf(xy[0]) && slotOf(xy[1])) m_xy = {xy[0], xy[1]};
    // The graphs are made without points, so Refresh has to come after, to set the ranges and fill
    // them.
    BuildGraphs();
    Refresh();
}

// Makes the graphs anew from m_panes, m_xy and m_compared, so these must be set before the call.
// The time graphs stay empty until the next Redecimate.
void CPlotDock::BuildGraphs() {
    m_plot->clearGraphs();
    m_comparedGraphs.clear();  // gone with the others; made again for the new panes below
    m_comparedCurveOf.clear();
    // Holds the first graph of each slot, also when several panes draw it; a value in no pane
    // keeps a null pointer.
    m_graphs.assign(m_values.size(), nullptr);
    // Time panes share the left and right margins, so one time is one pixel column in all.
    auto* margins = new QCPMarginGroup(m_plot);
    for (std::size_t p = 0; p < m_panes.size(); ++p) {
        Pane& pane = m_panes[p];
        if (p > 0) {
            // The row is the pane's index, so the order in m_panes is the order on the screen.
            m_plot->plotLayout()->addElement(static_cast<int>(p), 0, pane.rect);
            // The same times, told the same way.
            pane.rect->axis(QCPAxis::atBottom)->setTicker(m_plot->xAxis->ticker());
            pane.rect->axis(QCPAxis::atBottom)->setLabel(m_plot->xAxis->label());
            pane.rect->axis(QCPAxis::atBottom)->setRange(m_plot->xAxis->range());
            // The change goes to the first pane's axis, whose own handler decimates and then
            // copies the range to the others. m_syncing marks that copying, so it is not sent back
            // up as a new change.
            connect(pane.rect->axis(QCPAxis::atBottom),
                    qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                    [this](const QCPRange& r) {
                        // A zoom or move in any pane is one in all.
                        if (!m_syncing) m_plot->xAxis->setRange(r);
                    });
        }
        pane.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        for (std::size_t slot : pane.shown) {
            QCPGraph* graph = m_plot->addGraph(pane.rect->axis(QCPAxis::atBottom),
                                               pane.rect->axis(QCPAxis::atLeft));
            graph->setName(LegendName(m_values[slot]));
            graph->setPen(QPen(SeriesColour(slot), 1));
            graph->setAdaptiveSampling(false);  // the points are decimated already
            if (m_graphs[slot] == nullptr) m_graphs[slot] = graph;
        }
    }
    if (m_xy.size() == 2) {
        m_xyRect = new QCPAxisRect(m_plot);
        // The row after the last time pane. This rectangle stays out of the margin group, as its
        // bottom axis is a value and need not line up with the times.
        m_plot->plotLayout()->addElement(static_cast<int>(m_panes.size()), 0, m_xyRect);
        m_xyRect->axis(QCPAxis::atBottom)->setLabel(QString::fromLatin1(RecordValue(m_xy[0]).name));
        m_xyRect->axis(QCPAxis::atLeft)->setLabel(QString::fromLatin1(RecordValue(m_xy[1]).name));
        // A curve rather than a graph: its points are joined in the order of a separate key, so x
        // may run back and the path may cross itself.
        m_xyPath = new QCPCurve(m_xyRect->axis(QCPAxis::atBottom), m_xyRect->axis(QCPAxis::atLeft));
        m_xyPath->setName(QStringLiteral("%1 against %2")
                              .arg(QString::fromLatin1(RecordValue(m_xy[1]).name),
                                   QString::fromLatin1(RecordValue(m_xy[0]).name)));
        m_xyPath->setPen(QPen(SeriesColour(m_panes.size() + 1), 1));
        m_xyDot = new QCPCurve(m_xyRect->axis(QCPAxis::atBottom), m_xyRect->axis(QCPAxis::atLeft));
        m_xyDot->setLayer(m_dotLayer);
        // This curve holds a single point, so the disc is all there is to draw.
        m_xyDot->setLineStyle(QCPCurve::lsNone);
        m_xyDot->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0, 0, 0), QColor(0, 0, 0), 7));
        m_xyDot->removeFromLegend();
    }
    BuildComparedGraphs();
    ApplyLegend();
    SyncTimeAxes();
}

// Counts the time panes from 0, without the XY pane. at() throws for an index past the end, and
// for a negative one too, which becomes a huge number in the cast.
QCPAxisRect* CPlotDock::PaneRect(int pane) const {
    return m_panes.at(static_cast<std::size_t>(pane)).rect;
}

double CPlotDock::ValueLow(int pane) const {
    return PaneRect(pane)->axis(QCPAxis::atLeft)->range().lower;
}

double CPlotDock::ValueHigh(int pane) const {
    return PaneRect(pane)->axis(QCPAxis::atLeft)->range().upper;
}

// Raises m_syncing so that the handlers BuildGraphs connected stay quiet while the first pane's
// range is copied down.
void CPlotDock::SyncTimeAxes() {
    m_syncing = true;
    for (std::size_t p = 1; p < m_panes.size(); ++p)
        m_panes[p].rect->axis(QCPAxis::atBottom)->setRange(m_plot->xAxis->range());
    m_syncing = false;
}

// The rectangle around the time panes, with the gaps between them. The cursor line runs through
// it, and a press outside it is ignored. front() is valid because the first pane is never removed.
QRect CPlotDock::TimeArea() const {
    QRect area = m_panes.front().rect->rect();
    for (const Pane& pane : m_panes) area = area.united(pane.rect->rect());
    return area;
}

CPlotDock::LegendPlace CPlotDock::Legend() const {
    return g_legendPlace;
}

// The place is stored for the run, but only this plot is redrawn; another one takes it up when it
// next builds its graphs.
void CPlotDock::PlaceLegend(LegendPlace place) {
    g_legendPlace = place;
    ApplyLegend();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// The legend must sit in one layout at a time, so it is first taken from the grid or the inset,
// whichever holds it. take() gives it up without deleting it, where remove() would destroy it.
void CPlotDock::ApplyLegend() {
    QCPLegend* legend = m_plot->legend;
    // Out of wherever it is, then into its place.
    if (QCPLayoutGrid* grid = m_plot->plotLayout();
        grid->hasElement(0, 1) && grid->element(0, 1) == legend) {
        grid->take(legend);
        // Without this the column to the right of the plot would remain, empty.
        grid->simplify();
    }
    QCPLayoutInset* inset = m_plot->axisRect()->insetLayout();
    if (inset->elementCount() > 0 && inset->elementAt(0) == legend) inset->take(legend);
    // A hidden legend still goes on to the inset below, at the top right corner, so that a layout
    // holds it.
    legend->setVisible(g_legendPlace != LegendPlace::kHidden);
    if (g_legendPlace == LegendPlace::kOutside) {
        m_plot->plotLayout()->addElement(0, 1, legend);
        // Next to the default factor of 1 this is almost nothing, so the legend gets about the
        // width it needs and the panes the rest.
        m_plot->plotLayout()->setColumnStretchFactor(1, 0.001);
        return;
    }
    Qt::Alignment corner = Qt::AlignTop | Qt::AlignRight;
    if (g_legendPlace == LegendPlace::kTopLeft) corner = Qt::AlignTop | Qt::AlignLeft;
    if (g_legendPlace == LegendPlace::kBottomLeft) corner = Qt::AlignBottom | Qt::AlignLeft;
    if (g_legendPlace == LegendPlace::kBottomRight) corner = Qt::AlignBottom | Qt::AlignRight;
    inset->addElement(legend, corner);
}

// Brings the cursor into view first and then fits the values of that stretch. While the whole run
// is shown, FollowCursor returns at once and the value axes stay as they are.
void CPlotDock::SetFollow(bool on) {
    m_follow = on;
    if (on) {
        FollowCursor();
        if (!m_wholeRun) FitY();
    }
}

// Turns pages instead of scrolling: the range stays still until the cursor leaves it on either
// side, so playing does not decimate on each frame. A record number of 0 or less means that no
// record is shown.
void CPlotDock::FollowCursor() {
    if (!m_follow || m_wholeRun || m_currentRecord <= 0 || !std::isfinite(m_cursorTime)) return;
    const QCPRange r = m_plot->xAxis->range();
    if (m_cursorTime >= r.lower && m_cursorTime <= r.upper) return;
    // The cursor starts the new page a tenth in, so what comes next is in view.
    const double low = m_cursorTime - 0.1 * r.size();
    m_plot->xAxis->setRange(low, low + r.size());
    // setRange has already decimated for the new page through rangeChanged, so the fit works on
    // the new points.
    FitY();
}

// Fits each pane by itself, from the points its graphs hold now and not from the series. They must
// therefore have been decimated for the present time range before the call.
void CPlotDock::FitY() {
    const QCPRange time = m_plot->xAxis->range();
    for (const Pane& pane : m_panes) {
        double low = INFINITY, high = -INFINITY;
        for (std::size_t slot : pane.shown) {
            // A value can be drawn in several panes, so the graph has to match both in its name
            // and in the value axis of this pane.
            QCPGraph* graph = nullptr;
            for (int g = 0; g < m_plot->graphCount(); ++g)
                if (m_plot->graph(g)->valueAxis() == pane.rect->axis(QCPAxis::atLeft) &&
                    m_plot->graph(g)->name() == LegendName(m_values[slot]))
                    graph = m_plot->graph(g);
            if (graph == nullptr) continue;
            for (const QCPGraphData& point : *graph->data()) {
                if (point.key < time.lower || point.key > time.upper) continue;
                // An infinite value would leave the axis without finite limits.
                if (!std::isfinite(point.value)) continue;
                low = std::min(low, point.value);
                high = std::max(high, point.value);
            }
        }
        // With no finite point in view, low is still plus infinity and high minus infinity; the
        // pane then keeps its range.
        if (!(low <= high)) continue;
        // An axis needs some extent: a constant 3 is shown from 2.5 to 3.5.
        if (high == low) {
            low -= 0.5;
            high += 0.5;
        }
        pane.rect->axis(QCPAxis::atLeft)->setRange(low, high);
    }
    // From now on UpdateRanges leaves the value axes alone when new points arrive, until
    // ShowWholeRun clears this.
    m_yFitted = true;
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Draws the path over the whole series, whatever stretch of time is in view, and fits both axes of
// the XY pane to it.
void CPlotDock::UpdateXYPath() {
    if (m_xyPath == nullptr) return;
    // Both searches below succeed, as SetPanes fills m_xy only with values it has found in
    // m_values.
    std::size_t xs = 0, ys = 0;
    for (std::size_t slot = 0; slot < m_values.size(); ++slot) {
        if (m_values[slot] == m_xy[0]) xs = slot;
        if (m_values[slot] == m_xy[1]) ys = slot;
    }
    // The path through the kept points: each point's middle where several records share one.
    constexpr std::size_t kMostPathPoints = 20000;
    QVector<double> t, x, y;
    double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    m_series->Read([&](const RecordSeries& s) {
        const std::size_t n = s.Size();
        // The division drops its remainder: up to 39999 points the step is 1 and each is taken,
        // while 50000 give a step of 2 and 25000 path points.
        const std::size_t step = std::max<std::size_t>(1, n / kMostPathPoints);
        for (std::size_t i = 0; i < n; i += step) {
            const double px = 0.5 * (double(s.Low(xs, i)) + double(s.High(xs, i)));
            const double py = 0.5 * (double(s.Low(ys, i)) + double(s.High(ys, i)));
            // One coordinate that is not finite drops the point, and the line then joins its
            // neighbours directly.
            if (!std::isfinite(px) || !std::isfinite(py)) continue;
            // The index orders the points along the path. It rises as they are added, so setData
            // can be told below that they are sorted.
            t.push_back(double(i));
            x.push_back(px);
            y.push_back(py);
            xLow = std::min(xLow, px);
            xHigh = std::max(xHigh, px);
            yLow = std::min(yLow, py);
            yHigh = std::max(yHigh, py);
        }
    });
    m_xyPath->setData(t, x, y, true);
    if (xLow <= xHigh && yLow <= yHigh) {
        // Leaves 5 % of the spread on each side: x from 10 to 30 gives an axis from 9 to 31. A
        // value that never changes gets 0.5 on each side.
        const double padX = xHigh > xLow ? 0.05 * (xHigh - xLow) : 0.5;
        const double padY = yHigh > yLow ? 0.05 * (yHigh - yLow) : 0.5;
        m_xyRect->axis(QCPAxis::atBottom)->setRange(xLow - padX, xHigh + padX);
        m_xyRect->axis(QCPAxis::atLeft)->setRange(yLow - padY, yHigh + padY);
    }
}

// Gives NaN for both coordinates while there is no XY pane or no dot has been placed in it.
QPointF CPlotDock::XYDot() const {
    if (m_xyDot == nullptr || m_xyDot->data()->isEmpty()) return {NAN, NAN};
    const QCPCurveData& d = *m_xyDot->data()->constBegin();
    return {d.key, d.value};
}

// The dot comes from g_simFrame and not from the series, so it shows the record itself, where a
// path point may be the middle of several. The frame has to hold the record last told to
// SetCurrentRecord.
void CPlotDock::PlaceXYDot() {
    if (m_xyDot == nullptr || m_currentRecord <= 0) return;
    const SimFrame& f = g_simFrame;
    const int xv = m_xy[0], yv = m_xy[1];
    // Record values only: a derived value has no place in the current record.
    if (xv < 0 || yv < 0 || xv >= kSimFrameValueCount || yv >= kSimFrameValueCount) return;
    m_xyDot->setData(QVector<double>{0}, QVector<double>{double(f.value[xv])},
                     QVector<double>{double(f.value[yv])});
    m_dotLayer->replot();
}

void CPlotDock::Load(const std::string& path) {
    // Kept for a dock fed from outside too, since the CSV export reads the recording again from
    // this path.
    m_dataPath = path;
    if (m_fedFromOutside) return;  // the other pass reads it
    // The old pass writes into the series, so it has to be gone before that is cleared.
    m_pass.reset();
    m_series->Clear();
    m_dataPath = path;
    m_wholeRun = true;
    // The pass gets an object for derived values only when one of the plotted values needs it, and
    // otherwise a null pointer.
    m_pass = std::make_unique<ValuePass>(
        path, *m_series, AnyDerivedValue(m_values) ? std::make_unique<ContactSignals>() : nullptr);
    m_pass->Start();
}

// Stays false for a dock fed from outside, which never has a pass of its own.
bool CPlotDock::Loaded() const {
    return m_pass && m_pass->Done();
}

long long CPlotDock::RecordCount() const {
    long long count = 0;
    m_series->Read([&](const RecordSeries& s) { count = s.RecordCount(); });
    return count;
}

// Compares version numbers instead of points, so a series that stands still costs next to nothing.
void CPlotDock::Poll() {
    // A hidden plot draws nothing; shown again, the next poll catches up.
    if (isVisible() && m_series->Version() != m_drawnVersion) Refresh();
}

// The version is noted before the series is read. Points that arrive in between make the next poll
// refresh again; noted afterwards, they could be missed. The ranges come before the decimation,
// which works on the time axis as it then stands.
void CPlotDock::Refresh() {
    m_drawnVersion = m_series->Version();
    UpdateRanges();
    Redecimate();
}

// Replaces the curves of the other recordings and measures how far they reach in time and value. A
// low above its high, as in the starting 0 and -1, means that no finite point was found, and
// UpdateRanges then leaves the curves out.
void CPlotDock::SetComparedCurves(std::vector<ComparedCurve> curves) {
    m_compared = std::move(curves);
    m_comparedLow = 0;
    m_comparedHigh = -1;
    m_comparedTimeLow = 0;
    m_comparedTimeHigh = -1;
    for (const ComparedCurve& curve : m_compared) {
        // If the two lists differ in length, the surplus of the longer one is not counted.
        for (std::size_t i = 0; i < std::min(curve.times.size(), curve.values.size()); ++i) {
            const double t = curve.times[i], v = curve.values[i];
            if (!std::isfinite(v) || !std::isfinite(t)) continue;
            // The first usable point sets both ends. Without this, a curve between 5 and 8 would
            // be measured from 0.
            if (m_comparedLow > m_comparedHigh) m_comparedLow = m_comparedHigh = v;
            if (m_comparedTimeLow > m_comparedTimeHigh) m_comparedTimeLow = m_comparedTimeHigh = t;
            m_comparedLow = std::min(m_comparedLow, v);
            m_comparedHigh = std::max(m_comparedHigh, v);
            m_comparedTimeLow = std::min(m_comparedTimeLow, t);
            m_comparedTimeHigh = std::max(m_comparedTimeHigh, t);
        }
    }
    BuildComparedGraphs();
    UpdateRanges();
    Redecimate();
}

// m_comparedGraphs and m_comparedCurveOf run in parallel: graph g draws the curve
// m_compared[m_comparedCurveOf[g]]. A curve has one graph in each pane that shows its slot, which
// may be none. The list must hold living graphs on entry, which is why BuildGraphs empties it
// after clearGraphs.
void CPlotDock::BuildComparedGraphs() {
    for (QCPGraph* graph : m_comparedGraphs) m_plot->removeGraph(graph);
    m_comparedGraphs.clear();
    m_comparedCurveOf.clear();
    static const Qt::PenStyle kDashes[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    for (std::size_t c = 0; c < m_compared.size(); ++c) {
        const ComparedCurve& curve = m_compared[c];
        // In every pane that draws the value, named once in the legend.
        bool named = false;
        for (const Pane& pane : m_panes) {
            if (std::find(pane.shown.begin(), pane.shown.end(), curve.slot) == pane.shown.end())
                continue;
            QCPGraph* graph = m_plot->addGraph(pane.rect->axis(QCPAxis::atBottom),
                                               pane.rect->axis(QCPAxis::atLeft));
            graph->setName(curve.name);
            QPen pen(SeriesColour(curve.slot), curve.difference ? 2 : 1);
            // Runs 1, 2 and 3 are dashed, dotted and dash-dotted; a number outside is clamped, so
            // 0 looks like 1 and 5 like 3. The colour is that of the value's own solid line.
            pen.setStyle(kDashes[static_cast<std::size_t>(std::clamp(curve.run, 1, 3) - 1)]);
            graph->setPen(pen);
            graph->setAdaptiveSampling(false);  // decimated as the dock's own
            if (named) graph->removeFromLegend();
            named = true;
            m_comparedGraphs.push_back(graph);
            m_comparedCurveOf.push_back(c);
        }
    }
}

// An empty series leaves the first time at NaN. UpdateRanges calls ShowTimeOrigin again on each
// refresh, so the origin settles once points are there.
void CPlotDock::SetTimeOrigin(TimeOrigin origin) {
    m_timeOrigin = origin;
    double first = NAN;
    m_series->Read([&](const RecordSeries& s) {
        if (s.Size() > 0) first = s.FirstTime(0);
    });
    ShowTimeOrigin(first);
}

// Changes only how times are written, in the tick labels and the axis titles. The axis coordinates
// remain the recording's own times, so ranges, cursor and seeking need no shift.
void CPlotDock::ShowTimeOrigin(double firstTime) {
    const double origin = ::TimeAxisOrigin(m_timeOrigin, firstTime);
    auto* ticker = dynamic_cast<TimeOriginTicker*>(m_plot->xAxis->ticker().data());
    // Both are compared, as the title was made for m_axisOrigin while the tick labels follow the
    // ticker. Nothing is rebuilt when the two already agree with the new origin.
    if (ticker == nullptr || (origin == m_axisOrigin && ticker->Origin() == origin)) return;
    m_axisOrigin = origin;
    ticker->SetOrigin(origin);
    m_plot->xAxis->setLabel(
        origin == 0
            ? QStringLiteral("time [sec]")
            : QStringLiteral("time [sec] from %1").arg(QString::fromStdString(FormatTime(origin))));
    for (std::size_t p = 1; p < m_panes.size(); ++p)
        m_panes[p].rect->axis(QCPAxis::atBottom)->setLabel(m_plot->xAxis->label());
}

// Takes the limits from the series, widens them by the compared curves and sets the axes that the
// user has not changed. It does not decimate: the caller has to call Redecimate afterwards.
void CPlotDock::UpdateRanges() {
    double tLow = 0, tHigh = 0, vLow = 0, vHigh = 0, first = NAN;
    m_series->Read([&](const RecordSeries& s) {
        if (s.Size() > 0) first = s.FirstTime(0);
        tLow = s.TimeLow();
        tHigh = s.TimeHigh();
        vLow = s.ValueLow();
        vHigh = s.ValueHigh();
    });
    ShowTimeOrigin(first);
    // The other recordings' curves are seen whole as well, a longer one to its end.
    if (m_comparedTimeLow <= m_comparedTimeHigh) {
        // A low above the high means that the series has no times yet. The compared limits then
        // stand by themselves instead of being joined to meaningless ones.
        if (tLow > tHigh) tLow = m_comparedTimeLow, tHigh = m_comparedTimeHigh;
        tLow = std::min(tLow, m_comparedTimeLow);
        tHigh = std::max(tHigh, m_comparedTimeHigh);
    }
    if (m_comparedLow <= m_comparedHigh) {
        if (vLow > vHigh) vLow = m_comparedLow, vHigh = m_comparedHigh;
        vLow = std::min(vLow, m_comparedLow);
        vHigh = std::max(vHigh, m_comparedHigh);
    }
    if (vLow <= vHigh && !m_yFitted) {
        // Adds 3 % of the spread on each side: 0 to 100 becomes -3 to 103. A constant gets its own
        // size as the margin, but at least 1: 50 is shown from 0 to 100, and 0.2 from -0.8 to 1.2.
        // The panes share this one range; FitY is what fits them singly.
        const double pad = vHigh > vLow ? (vHigh - vLow) * 0.03 : std::max(1.0, std::abs(vLow));
        for (const Pane& pane : m_panes)
            pane.rect->axis(QCPAxis::atLeft)->setRange(vLow - pad, vHigh + pad);
    }
    UpdateXYPath();
    if (m_wholeRun && tLow <= tHigh) {
        m_redecimating = true;
        // A recording with a single time is shown one second wide, since the axis cannot have a
        // span of zero.
        m_plot->xAxis->setRange(tLow, tHigh > tLow ? tHigh : tLow + 1);
        m_redecimating = false;
    }
}

// Gives the time graphs new points for the visible range, reduced to the width in pixels. It has
// to run after each change of the range, the width, the series or the graphs. m_redecimating keeps
// the range and layout handlers from starting it again from within.
void CPlotDock::Redecimate() {
    m_redecimating = true;
    const QCPRange range = m_plot->xAxis->range();
    const int columns = std::max(1, m_plot->axisRect()->width());
    // Stores the width as it is, not raised to 1 as above, because the layout handler compares it
    // with the bare width. A width of 0 stored as 1 would decimate at each layout.
    m_decimatedColumns = m_plot->axisRect()->width();
    m_series->Read([&](const RecordSeries& s) {
        for (std::size_t slot = 0; slot < m_values.size(); ++slot) {
            const Polyline line =
                DecimateForDrawing(s, slot, range.lower, range.upper, columns, kDrawAllUpTo);
            const QVector<double> x(line.x.begin(), line.x.end());
            const QVector<double> y(line.y.begin(), line.y.end());
            // Goes through the graphs by name, so a value drawn in several panes gets the same
            // points in each. The last argument tells QCustomPlot whether it can skip sorting them
            // by time.
            for (int g = 0; g < m_plot->graphCount(); ++g)
                if (m_plot->graph(g)->name() == LegendName(m_values[slot]))
                    m_plot->graph(g)->setData(x, y, s.TimeNonDecreasing());
        }
    });
    // The other recordings' curves, in the same columns.
    for (std::size_t g = 0; g < m_comparedGraphs.size(); ++g) {
        const ComparedCurve& curve = m_compared[m_comparedCurveOf[g]];
        const Polyline line = DecimatePointsForDrawing(curve.times, curve.values, range.lower,
                                                       range.upper, columns, kDrawAllUpTo);
        const QVector<double> x(line.x.begin(), line.x.end());
        const QVector<double> y(line.y.begin(), line.y.end());
        // These curves are handed in from outside, so the order of their points is tested here;
        // setData sorts them when the answer is no.
        m_comparedGraphs[g]->setData(x, y, std::is_sorted(line.x.begin(), line.x.end()));
    }
    SyncTimeAxes();
    // Queued, so several changes made before control returns to the event loop end in one redraw.
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    m_redecimating = false;
}

// Remembers the record at once but places the cursor no more than once per kCursorIntervalMs. A
// record that comes sooner arms the timer for the rest of the interval. A timer already running
// needs no change, as it reads the latest record and time when it fires.
void CPlotDock::SetCurrentRecord(long long k, double t) {
    m_currentRecord = k;
    m_cursorTime = t;
    // Every frame tells its record; the screen shows no more than its refresh rate anyway.
    if (!m_sinceCursor.isValid() || m_sinceCursor.elapsed() >= kCursorIntervalMs)
        PlaceCursor();
    else if (!m_cursorTimer.isActive())
        m_cursorTimer.start(static_cast<int>(kCursorIntervalMs - m_sinceCursor.elapsed()));
}

// One pixel wide and as high as the time panes together, or empty when no record is shown or its
// time is out of view.
QRect CPlotDock::CursorLine() const {
    const QRect area = TimeArea();
    // A time that is not finite is sent far to the left, where the test below turns it away;
    // converting NaN to an int would be undefined.
    const double x = std::isfinite(m_cursorTime) ? std::round(TimeToPixel(m_cursorTime)) : -1e9;
    // The axis ends on the pixel past the rectangle's last.
    const bool shown = m_currentRecord > 0 && x >= area.left() && x <= area.left() + area.width();
    if (!shown) return {};
    // For an area from pixel 50 to 449, a time at the very end of the axis falls on 450 and is
    // drawn at 449.
    return QRect(std::min(static_cast<int>(x), area.right()), area.top(), 1, area.height());
}

// Reached from SetCurrentRecord, from its timer and after each replot; whichever comes first
// restarts the interval. FollowCursor has to go before CursorLine, because it may move the axis
// that turns the time into a pixel.
void CPlotDock::PlaceCursor() {
    m_cursorTimer.stop();
    m_sinceCursor.start();
    FollowCursor();
    PlaceXYDot();
    const QRect line = CursorLine();
    const bool shown = !line.isEmpty();
    // Position and visibility are touched only when they change, so a cursor that stays on its
    // pixel causes no repaint.
    if (shown && m_cursor->geometry() != line) m_cursor->setGeometry(line);
    if (m_cursor->isVisible() != shown) m_cursor->setVisible(shown);
}

double CPlotDock::CursorTime() const {
    return m_cursorTime;
}

// Gives -1 when the cursor is not in view, which CursorInPicture uses to leave it out of the
// picture.
int CPlotDock::CursorPixel() const {
    const QRect line = CursorLine();
    return line.isEmpty() ? -1 : line.x();
}

double CPlotDock::TimeLow() const {
    return m_plot->xAxis->range().lower;
}

double CPlotDock::TimeHigh() const {
    return m_plot->xAxis->range().upper;
}

double CPlotDock::TimeToPixel(double t) const {
    return m_plot->xAxis->coordToPixel(t);
}

double CPlotDock::PixelToTime(double x) const {
    return m_plot->xAxis->pixelToCoord(x);
}

// Also gives up a fit made by FitY: with m_yFitted left set, UpdateRanges would keep the value
// axes as they are.
void CPlotDock::ShowWholeRun() {
    m_wholeRun = true;
    m_yFitted = false;
    UpdateRanges();
    Redecimate();
}

// Scales the distances to both ends, so the time given stays at its place on the screen: 0 to 10 s
// about 4 s with a factor of 0.5 becomes 2 to 7 s.
void CPlotDock::ZoomTime(double factor, double about) {
    // Written as a negation so that a factor of NaN is turned away together with zero and negative
    // ones.
    if (!(factor > 0) || !std::isfinite(about)) return;
    const QCPRange r = m_plot->xAxis->range();
    const double low = about - (about - r.lower) * factor;
    const double high = about + (r.upper - about) * factor;
    // Not below what double precision can still tell apart at these times.
    if (!(high - low > 1e-9 * std::max(1.0, std::abs(about)))) return;
    // Without this, the next refresh would set the axis back to the whole run.
    m_wholeRun = false;
    m_plot->xAxis->setRange(low, high);
}

// The fraction is a share of the visible span, negative for earlier times: with 0 to 40 s in view,
// 0.25 leads to 10 to 50 s.
void CPlotDock::PanTime(double fraction) {
    const QCPRange r = m_plot->xAxis->range();
    m_wholeRun = false;
    m_plot->xAxis->setRange(r.lower + r.size() * fraction, r.upper + r.size() * fraction);
}

void CPlotDock::OnMousePress(QMouseEvent* event) {
    if (!TimeArea().contains(event->pos())) return;
    if (event->button() == Qt::LeftButton) {
        m_seeking = true;
        SeekAtPixel(event->position().x());
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_panning = true;
        // The start of the drag and the range at that moment are kept, so each move is reckoned
        // from the press and small errors do not add up.
        m_panStartX = event->position().x();
        m_panLow = m_plot->xAxis->range().lower;
        m_panHigh = m_plot->xAxis->range().upper;
    }
}

void CPlotDock::OnMouseMove(QMouseEvent* event) {
    if (m_seeking && (event->buttons() & Qt::LeftButton)) {
        const QRect area = TimeArea();
        // A drag beyond the edge keeps seeking at the first or last pixel of the panes.
        SeekAtPixel(std::clamp<double>(event->position().x(), area.left(), area.right()));
    } else if (m_panning) {
        const double width = std::max(1, m_plot->axisRect()->width());
        // The picture follows the mouse: 100 pixels to the right on a plot 400 wide that shows 40
        // s shift the range by -10 s.
        const double shift = (m_panStartX - event->position().x()) / width * (m_panHigh - m_panLow);
        m_wholeRun = false;
        m_plot->xAxis->setRange(m_panLow + shift, m_panHigh + shift);
    }
}

// The release of any button ends both seeking and moving.
void CPlotDock::OnMouseRelease(QMouseEvent*) {
    m_seeking = false;
    m_panning = false;
}

void CPlotDock::OnMouseWheel(QWheelEvent* event) {
    // Qt reports 120 for one notch of a usual wheel; finer devices send less, which gives a
    // fraction of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // Turning the wheel away gives positive steps and so a factor below 1: one notch is 0.8, two
    // are 0.64. The time under the pointer stays in place.
    ZoomTime(std::pow(kZoomStep, -steps), PixelToTime(event->position().x()));
}

// Does not move the cursor itself: that happens when SetCurrentRecord is told the record. onSeek
// is called after Read has returned, so its work is not done inside the reading, and not at all
// when no record is found.
void CPlotDock::SeekAtPixel(double x) {
    const double t = PixelToTime(x);
    long long record = 0;
    m_series->Read([&](const RecordSeries& s) { record = s.RecordAtTime(t); });
    if (record > 0 && onSeek) onSeek(record);
}

bool CPlotDock::ExportPicture(const QString& path, QString* error) const {
    return ExportPicture(path, m_plot->size(), error);
}

// Returns an empty size when the dialog is cancelled. An accepted one is never empty, as the boxes
// start at 1.
QSize CPlotDock::AskPictureSize() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("pictureSize"));
    dialog.setWindowTitle(QStringLiteral("Picture Size"));
    auto* form = new QFormLayout(&dialog);
    auto spin = [&](const char* name, int value, const QString& label) {
        auto* box = new QSpinBox(&dialog);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(1, kLargestPictureSide);
        box->setValue(value);
        box->setSuffix(QStringLiteral(" px"));
        box->setAccessibleName(label);
        form->addRow(label, box);
        return box;
    };
    QSpinBox* width = spin("pictureWidth", m_plot->width(), QStringLiteral("Width"));
    QSpinBox* height = spin("pictureHeight", m_plot->height(), QStringLiteral("Height"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return {};
    return {width->value(), height->value()};
}

// Draws into memory and hands the finished bytes to Commit, so a failed drawing or encoding
// returns before anything is committed. The reason goes to error if the caller gave one.
bool CPlotDock::ExportPicture(const QString& path, QSize size, QString* error) const {
    // Sizes out of range are brought to the nearest limit: 0 becomes 1, and 20000 becomes 16384.
    const int w = std::clamp(size.width(), 1, kLargestPictureSide);
    const int h = std::clamp(size.height(), 1, kLargestPictureSide);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, why);
        return false;
    };
    // The target is checked before anything is drawn: a link, a device or a pipe is refused.
    CheckedSaveFile file(path);
    if (const QString problem = file.Open(); !problem.isEmpty()) return fail(problem);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // The ending of the name chooses the format: svg in either case of letters gives SVG, any
    // other ending or none gives PNG.
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&bytes);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(QStringLiteral("Plot"));
        QCPPainter painter;
        if (!painter.begin(&svg)) return fail(QStringLiteral("cannot draw the SVG picture"));
        const CursorInPicture cursor(*this);
        m_plot->toPainter(&painter, w, h);
        // QSvgGenerator completes the document when painting ends, so this must come before the
        // bytes are read.
        painter.end();
    } else {
        QPixmap picture;
        {
            // The block ends the cursor's life as soon as the picture is drawn, before the slower
            // encoding.
            const CursorInPicture cursor(*this);
            picture = m_plot->toPixmap(w, h);
        }
        if (!picture.save(&bytes, "PNG")) return fail(QStringLiteral("cannot encode it as PNG"));
    }
    if (const QString problem = file.Commit(bytes.data()); !problem.isEmpty()) return fail(problem);
    return true;
}

// Writes on the calling thread and returns when done; StartCsvExport does the same work in the
// background. A csvWriter, if set, takes the place of the dock's own writing. Without a loaded
// path the recording is the one SimFilePath names.
bool CPlotDock::ExportCsv(const QString& path, QString* error) const {
    std::string why;
    const std::string data = m_dataPath.empty() ? SimFilePath() : m_dataPath;
    ContactSignals deriver;
    const std::string target = QFile::encodeName(path).toStdString();
    const bool ok = csvWriter
                        ? csvWriter(target, &why, nullptr)
                        : WriteValuesCsv(data, m_values, target, &why, nullptr, nullptr, &deriver);
    if (!ok && error) *error = QString::fromStdString(why);
    return ok;
}

void CPlotDock::OnExportPicture() {
    const QSize size = AskPictureSize();
    if (size.isEmpty()) return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Picture"), QStringLiteral("plot.png"),
        QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"));
    if (!path.isEmpty()) ExportPictureAndTell(path, size);
}

void CPlotDock::ExportPictureAndTell(const QString& path) {
    ExportPictureAndTell(path, m_plot->size());
}

void CPlotDock::ExportPictureAndTell(const QString& path, QSize size) {
    QString error;
    if (!ExportPicture(path, size, &error))
        QMessageBox::warning(this, QStringLiteral("Tactilo"), error);
}

// The thread stays joinable from its start until FinishCsvExport joins it, also after its work is
// done, so that serves as the sign of a running export.
void CPlotDock::OnExportCsv() {
    if (m_csvThread.joinable()) return;  // one export at a time
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export CSV"), QStringLiteral("values.csv"),
        QStringLiteral("Comma-separated values (*.csv)"));
    if (!path.isEmpty()) StartCsvExport(path);
}

void CPlotDock::StartCsvExport(const QString& path) {
    if (m_csvThread.joinable()) return;  // one export at a time
    long long total = 0;
    m_series->Read([&](const RecordSeries& s) { total = s.RecordCount(); });
    // Reset before the thread starts: a flag left from the last export would cancel this one or
    // have it taken for finished.
    m_csvCancel = false;
    m_csvDone = false;
    m_csvRecords = 0;
    m_csvProgress =
        new QProgressDialog(QStringLiteral("Writing %1").arg(path), QStringLiteral("Cancel"), 0,
                            static_cast<int>(std::min<long long>(total, INT32_MAX)), this);
    m_csvProgress->setWindowTitle(QStringLiteral("Export CSV"));
    m_csvProgress->setAttribute(Qt::WA_DeleteOnClose);
    m_csvProgress->setMinimumDuration(500);
    // Cancelling only raises the flag. The thread ends by itself, and the window is closed by
    // FinishCsvExport in the usual way.
    connect(m_csvProgress, &QProgressDialog::canceled, this, [this] { m_csvCancel = true; });
    const std::string data = m_dataPath.empty() ? SimFilePath() : m_dataPath;
    const std::string target = QFile::encodeName(path).toStdString();
    // The path, the target and the writer are copied, so a later Load or a new csvWriter does not
    // disturb a running export. m_values and the result members are reached through this, which
    // the destructor keeps alive by joining.
    m_csvThread = std::thread([this, data, target, writer = csvWriter] {
        ContactSignals deriver;
        m_csvOk = writer ? writer(target, &m_csvError, &m_csvCancel)
                         : WriteValuesCsv(data, m_values, target, &m_csvError, &m_csvCancel,
                                          &m_csvRecords, &deriver);
        // Set last, when the result and its message are already stored.
        m_csvDone = true;
    });
    m_csvPoll.start();
}

QProgressDialog* CPlotDock::CsvProgress() const {
    return m_csvProgress;
}

// Called by the timer after m_csvDone is set, so the join hardly waits. It makes the thread's
// result readable here and leaves m_csvThread free for the next export.
void CPlotDock::FinishCsvExport() {
    m_csvPoll.stop();
    m_csvThread.join();
    // Closing the progress window says "cancelled": what the user asked is known before.
    const bool cancelled = m_csvCancel;
    if (m_csvProgress) {
        m_csvProgress->disconnect(this);
        m_csvProgress->close();
    }
    // A cancelled export also ends without success, but that was asked for, so no warning is
    // shown.
    if (!m_csvOk && !cancelled)
        QMessageBox::warning(this, QStringLiteral("Tactilo"), QString::fromStdString(m_csvError));
}
