#include "docks/PlotDock.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/Signals.h"
#include "docks/TimeOriginTicker.h"
#include "playback/Decimation.h"
#include "playback/RecordValues.h"
#include "playback/SimFrame.h"
#include "playback/ValuePass.h"
#include "playback/ValuesCsv.h"
#include "view/CheckedSaveFile.h"

namespace {

constexpr int kPollMs = 100;
constexpr double kZoomStep = 1.25;

QColor SeriesColour(std::size_t slot) {
    static const QColor colours[] = {
        QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44), QColor(148, 103, 189),
        QColor(255, 127, 14), QColor(23, 190, 207), QColor(140, 86, 75), QColor(127, 127, 127)};
    return colours[slot % std::size(colours)];
}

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
    explicit CursorInPicture(const CPlotDock& dock) : m_plot(dock.m_plot) {
        if (dock.CursorPixel() < 0) return;
        m_line = new QCPItemStraightLine(m_plot);
        m_line->setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        m_line->point1->setCoords(dock.m_cursorTime, 0);
        m_line->point2->setCoords(dock.m_cursorTime, 1);
    }
    ~CursorInPicture() {
        if (m_line) m_plot->removeItem(m_line);
    }
    CursorInPicture(const CursorInPicture&) = delete;
    CursorInPicture& operator=(const CursorInPicture&) = delete;

private:
    QCustomPlot* m_plot;
    QCPItemStraightLine* m_line = nullptr;
};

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
    m_csvPoll.setInterval(kPollMs);
    connect(&m_csvPoll, &QTimer::timeout, this, [this] {
        if (m_csvProgress)
            m_csvProgress->setValue(
                static_cast<int>(std::min<long long>(m_csvRecords.load(), INT32_MAX)));
        if (m_csvDone.load()) FinishCsvExport();
    });
}

CPlotDock::~CPlotDock() {
    m_csvCancel = true;
    if (m_csvThread.joinable()) m_csvThread.join();
    m_pass.reset();  // stops the pass before the series it fills goes
}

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
        if (QWidget* button = bar->widgetForAction(a)) {
            button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
            button->setAccessibleName(accessibleName);
            button->setAccessibleDescription(description);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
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

void CPlotDock::BuildPlot() {
    m_plot->setNoAntialiasingOnDrag(true);
    m_plot->setInteractions(QCP::Interactions());  // the dock handles the mouse itself
    m_plot->setLocale(QLocale::c());  // tick labels with '.' whatever the user's locale
    m_plot->xAxis->setLabel(QStringLiteral("time [sec]"));
    m_plot->xAxis->setTicker(QSharedPointer<TimeOriginTicker>(new TimeOriginTicker));
    for (std::size_t slot = 0; slot < m_values.size(); ++slot) {
        QCPGraph* graph = m_plot->addGraph();
        graph->setName(LegendName(m_values[slot]));
        graph->setPen(QPen(SeriesColour(slot), 1));
        graph->setAdaptiveSampling(false);  // the points are decimated already
        m_graphs.push_back(graph);
    }
    m_plot->legend->setVisible(true);
    m_plot->legend->setBrush(QColor(255, 255, 255, 200));
    m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    // The cursor is a thin window of its own over the plot: moving it every frame repaints
    // two strips of a pixel, not the plot.
    m_cursor = new QWidget(m_plot);
    m_cursor->setObjectName(QStringLiteral("plotCursor"));
    m_cursor->setAccessibleName(QStringLiteral("Cursor"));
    m_cursor->setAccessibleDescription(QStringLiteral("The time of the record shown"));
    m_cursor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cursor->setAutoFillBackground(true);
    QPalette palette = m_cursor->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    m_cursor->setPalette(palette);
    m_cursor->hide();
    connect(m_plot, &QCustomPlot::afterReplot, this, &CPlotDock::PlaceCursor);
    m_cursorTimer.setSingleShot(true);
    connect(&m_cursorTimer, &QTimer::timeout, this, &CPlotDock::PlaceCursor);

    connect(m_plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange&) {
                if (!m_redecimating) Redecimate();
            });
    connect(m_plot, &QCustomPlot::afterLayout, this, [this] {
        // A new width has other columns; any other replot keeps the points it has.
        if (!m_redecimating && m_plot->axisRect()->width() != m_decimatedColumns) Redecimate();
    });
    connect(m_plot, &QCustomPlot::mousePress, this, &CPlotDock::OnMousePress);
    connect(m_plot, &QCustomPlot::mouseMove, this, &CPlotDock::OnMouseMove);
    connect(m_plot, &QCustomPlot::mouseRelease, this, &CPlotDock::OnMouseRelease);
    connect(m_plot, &QCustomPlot::mouseWheel, this, &CPlotDock::OnMouseWheel);
}

void CPlotDock::Load(const std::string& path) {
    m_dataPath = path;
    if (m_fedFromOutside) return;  // the other pass reads it
    m_pass.reset();
    m_series->Clear();
    m_dataPath = path;
    m_wholeRun = true;
    m_pass = std::make_unique<ValuePass>(
        path, *m_series, AnyDerivedValue(m_values) ? std::make_unique<ContactSignals>() : nullptr);
    m_pass->Start();
}

bool CPlotDock::Loaded() const {
    return m_pass && m_pass->Done();
}

long long CPlotDock::RecordCount() const {
    long long count = 0;
    m_series->Read([&](const RecordSeries& s) { count = s.RecordCount(); });
    return count;
}

void CPlotDock::Poll() {
    // A hidden plot draws nothing; shown again, the next poll catches up.
    if (isVisible() && m_series->Version() != m_drawnVersion) Refresh();
}

void CPlotDock::Refresh() {
    m_drawnVersion = m_series->Version();
    UpdateRanges();
    Redecimate();
}

void CPlotDock::SetComparedCurves(std::vector<ComparedCurve> curves) {
    for (QCPGraph* graph : m_comparedGraphs) m_plot->removeGraph(graph);
    m_comparedGraphs.clear();
    m_comparedLow = 0;
    m_comparedHigh = -1;
    static const Qt::PenStyle kDashes[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    for (const ComparedCurve& curve : curves) {
        QCPGraph* graph = m_plot->addGraph();
        graph->setName(curve.name);
        QPen pen(SeriesColour(curve.slot), curve.difference ? 2 : 1);
        pen.setStyle(kDashes[static_cast<std::size_t>(std::clamp(curve.run, 1, 3) - 1)]);
        graph->setPen(pen);
        const QVector<double> x(curve.times.begin(), curve.times.end());
        const QVector<double> y(curve.values.begin(), curve.values.end());
        graph->setData(x, y, std::is_sorted(curve.times.begin(), curve.times.end()));
        for (double v : curve.values) {
            if (!std::isfinite(v)) continue;
            if (m_comparedLow > m_comparedHigh) m_comparedLow = m_comparedHigh = v;
            m_comparedLow = std::min(m_comparedLow, v);
            m_comparedHigh = std::max(m_comparedHigh, v);
        }
        m_comparedGraphs.push_back(graph);
    }
    UpdateRanges();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CPlotDock::SetTimeOrigin(TimeOrigin origin) {
    m_timeOrigin = origin;
    double first = NAN;
    m_series->Read([&](const RecordSeries& s) {
        if (s.Size() > 0) first = s.FirstTime(0);
    });
    ShowTimeOrigin(first);
}

void CPlotDock::ShowTimeOrigin(double firstTime) {
    const double origin = ::TimeAxisOrigin(m_timeOrigin, firstTime);
    auto* ticker = dynamic_cast<TimeOriginTicker*>(m_plot->xAxis->ticker().data());
    if (ticker == nullptr || (origin == m_axisOrigin && ticker->Origin() == origin)) return;
    m_axisOrigin = origin;
    ticker->SetOrigin(origin);
    m_plot->xAxis->setLabel(
        origin == 0
            ? QStringLiteral("time [sec]")
            : QStringLiteral("time [sec] from %1").arg(QString::fromStdString(FormatTime(origin))));
}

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
    // The other recordings' curves are seen whole as well.
    if (m_comparedLow <= m_comparedHigh) {
        if (vLow > vHigh) vLow = m_comparedLow, vHigh = m_comparedHigh;
        vLow = std::min(vLow, m_comparedLow);
        vHigh = std::max(vHigh, m_comparedHigh);
    }
    if (vLow <= vHigh) {
        const double pad = vHigh > vLow ? (vHigh - vLow) * 0.03 : std::max(1.0, std::abs(vLow));
        m_plot->yAxis->setRange(vLow - pad, vHigh + pad);
    }
    if (m_wholeRun && tLow <= tHigh) {
        m_redecimating = true;
        m_plot->xAxis->setRange(tLow, tHigh > tLow ? tHigh : tLow + 1);
        m_redecimating = false;
    }
}

void CPlotDock::Redecimate() {
    m_redecimating = true;
    const QCPRange range = m_plot->xAxis->range();
    const int columns = std::max(1, m_plot->axisRect()->width());
    m_decimatedColumns = m_plot->axisRect()->width();
    m_series->Read([&](const RecordSeries& s) {
        for (std::size_t slot = 0; slot < m_graphs.size(); ++slot) {
            const Polyline line =
                DecimateForDrawing(s, slot, range.lower, range.upper, columns, kDrawAllUpTo);
            const QVector<double> x(line.x.begin(), line.x.end());
            const QVector<double> y(line.y.begin(), line.y.end());
            m_graphs[slot]->setData(x, y, s.TimeNonDecreasing());
        }
    });
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    m_redecimating = false;
}

void CPlotDock::SetCurrentRecord(long long k, double t) {
    m_currentRecord = k;
    m_cursorTime = t;
    // Every frame tells its record; the screen shows no more than its refresh rate anyway.
    if (!m_sinceCursor.isValid() || m_sinceCursor.elapsed() >= kCursorIntervalMs)
        PlaceCursor();
    else if (!m_cursorTimer.isActive())
        m_cursorTimer.start(static_cast<int>(kCursorIntervalMs - m_sinceCursor.elapsed()));
}

QRect CPlotDock::CursorLine() const {
    const QRect area = m_plot->axisRect()->rect();
    const double x = std::isfinite(m_cursorTime) ? std::round(TimeToPixel(m_cursorTime)) : -1e9;
    // The axis ends on the pixel past the rectangle's last.
    const bool shown = m_currentRecord > 0 && x >= area.left() && x <= area.left() + area.width();
    if (!shown) return {};
    return QRect(std::min(static_cast<int>(x), area.right()), area.top(), 1, area.height());
}

void CPlotDock::PlaceCursor() {
    m_cursorTimer.stop();
    m_sinceCursor.start();
    const QRect line = CursorLine();
    const bool shown = !line.isEmpty();
    if (shown && m_cursor->geometry() != line) m_cursor->setGeometry(line);
    if (m_cursor->isVisible() != shown) m_cursor->setVisible(shown);
}

double CPlotDock::CursorTime() const {
    return m_cursorTime;
}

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

void CPlotDock::ShowWholeRun() {
    m_wholeRun = true;
    UpdateRanges();
    Redecimate();
}

void CPlotDock::ZoomTime(double factor, double about) {
    if (!(factor > 0) || !std::isfinite(about)) return;
    const QCPRange r = m_plot->xAxis->range();
    const double low = about - (about - r.lower) * factor;
    const double high = about + (r.upper - about) * factor;
    // Not below what double precision can still tell apart at these times.
    if (!(high - low > 1e-9 * std::max(1.0, std::abs(about)))) return;
    m_wholeRun = false;
    m_plot->xAxis->setRange(low, high);
}

void CPlotDock::PanTime(double fraction) {
    const QCPRange r = m_plot->xAxis->range();
    m_wholeRun = false;
    m_plot->xAxis->setRange(r.lower + r.size() * fraction, r.upper + r.size() * fraction);
}

void CPlotDock::OnMousePress(QMouseEvent* event) {
    if (!m_plot->axisRect()->rect().contains(event->pos())) return;
    if (event->button() == Qt::LeftButton) {
        m_seeking = true;
        SeekAtPixel(event->position().x());
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panStartX = event->position().x();
        m_panLow = m_plot->xAxis->range().lower;
        m_panHigh = m_plot->xAxis->range().upper;
    }
}

void CPlotDock::OnMouseMove(QMouseEvent* event) {
    if (m_seeking && (event->buttons() & Qt::LeftButton)) {
        const QRect area = m_plot->axisRect()->rect();
        SeekAtPixel(std::clamp<double>(event->position().x(), area.left(), area.right()));
    } else if (m_panning) {
        const double width = std::max(1, m_plot->axisRect()->width());
        const double shift = (m_panStartX - event->position().x()) / width * (m_panHigh - m_panLow);
        m_wholeRun = false;
        m_plot->xAxis->setRange(m_panLow + shift, m_panHigh + shift);
    }
}

void CPlotDock::OnMouseRelease(QMouseEvent*) {
    m_seeking = false;
    m_panning = false;
}

void CPlotDock::OnMouseWheel(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    ZoomTime(std::pow(kZoomStep, -steps), PixelToTime(event->position().x()));
}

void CPlotDock::SeekAtPixel(double x) {
    const double t = PixelToTime(x);
    long long record = 0;
    m_series->Read([&](const RecordSeries& s) { record = s.RecordAtTime(t); });
    if (record > 0 && onSeek) onSeek(record);
}

bool CPlotDock::ExportPicture(const QString& path, QString* error) const {
    const int w = std::max(1, m_plot->width()), h = std::max(1, m_plot->height());
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, why);
        return false;
    };
    // The target is checked before anything is drawn: a link, a device or a pipe is refused.
    CheckedSaveFile file(path);
    if (const QString problem = file.Open(); !problem.isEmpty()) return fail(problem);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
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
        painter.end();
    } else {
        QPixmap picture;
        {
            const CursorInPicture cursor(*this);
            picture = m_plot->toPixmap(w, h);
        }
        if (!picture.save(&bytes, "PNG")) return fail(QStringLiteral("cannot encode it as PNG"));
    }
    if (const QString problem = file.Commit(bytes.data()); !problem.isEmpty()) return fail(problem);
    return true;
}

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
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Picture"), QStringLiteral("plot.png"),
        QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"));
    if (!path.isEmpty()) ExportPictureAndTell(path);
}

void CPlotDock::ExportPictureAndTell(const QString& path) {
    QString error;
    if (!ExportPicture(path, &error)) QMessageBox::warning(this, QStringLiteral("Tactilo"), error);
}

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
    m_csvCancel = false;
    m_csvDone = false;
    m_csvRecords = 0;
    m_csvProgress =
        new QProgressDialog(QStringLiteral("Writing %1").arg(path), QStringLiteral("Cancel"), 0,
                            static_cast<int>(std::min<long long>(total, INT32_MAX)), this);
    m_csvProgress->setWindowTitle(QStringLiteral("Export CSV"));
    m_csvProgress->setAttribute(Qt::WA_DeleteOnClose);
    m_csvProgress->setMinimumDuration(500);
    connect(m_csvProgress, &QProgressDialog::canceled, this, [this] { m_csvCancel = true; });
    const std::string data = m_dataPath.empty() ? SimFilePath() : m_dataPath;
    const std::string target = QFile::encodeName(path).toStdString();
    m_csvThread = std::thread([this, data, target, writer = csvWriter] {
        ContactSignals deriver;
        m_csvOk = writer ? writer(target, &m_csvError, &m_csvCancel)
                         : WriteValuesCsv(data, m_values, target, &m_csvError, &m_csvCancel,
                                          &m_csvRecords, &deriver);
        m_csvDone = true;
    });
    m_csvPoll.start();
}

QProgressDialog* CPlotDock::CsvProgress() const {
    return m_csvProgress;
}

void CPlotDock::FinishCsvExport() {
    m_csvPoll.stop();
    m_csvThread.join();
    // Closing the progress window says "cancelled": what the user asked is known before.
    const bool cancelled = m_csvCancel;
    if (m_csvProgress) {
        m_csvProgress->disconnect(this);
        m_csvProgress->close();
    }
    if (!m_csvOk && !cancelled)
        QMessageBox::warning(this, QStringLiteral("Tactilo"), QString::fromStdString(m_csvError));
}
