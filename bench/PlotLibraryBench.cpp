// The redraw cost of one line of N points in the two plotting libraries Debian ships for Qt 6,
// Qt Charts and QCustomPlot, drawn into an 800 x 400 picture; the time axis moves a little
// between redraws so that nothing is served from a cache. The Plot dock's library was chosen
// by these figures.
#include <qcustomplot.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;

double MedianMs(int reps, const std::function<void(int)>& draw) {
    std::vector<double> ms;
    draw(-1);  // the first draw lays out the widget
    for (int r = 0; r < reps; ++r) {
        const auto start = std::chrono::steady_clock::now();
        draw(r);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(ms.begin(), ms.begin() + reps / 2, ms.end());
    return ms[reps / 2];
}

double Value(int i) {
    return std::sin(i * 0.001) * 40 + std::sin(i * 0.37) * 3;
}

double CustomPlotMs(int points, int reps) {
    QCustomPlot plot;
    plot.resize(kWidth, kHeight);
    QVector<double> t(points), v(points);
    for (int i = 0; i < points; ++i) {
        t[i] = i * 0.01;
        v[i] = Value(i);
    }
    QCPGraph* graph = plot.addGraph();
    graph->setData(t, v, true);
    plot.yAxis->setRange(-45, 45);
    const double end = points * 0.01;
    return MedianMs(reps, [&](int r) {
        plot.xAxis->setRange(r * 0.001 * end, end);
        plot.replot(QCustomPlot::rpImmediateRefresh);
        (void)plot.toPixmap(kWidth, kHeight);
    });
}

double ChartsMs(int points, int reps) {
    auto* series = new QLineSeries;
    QList<QPointF> data;
    data.reserve(points);
    for (int i = 0; i < points; ++i) data.append(QPointF(i * 0.01, Value(i)));
    series->replace(data);
    auto* chart = new QChart;
    chart->addSeries(series);
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    y->setRange(-45, 45);
    chart->legend()->hide();
    QChartView view(chart);
    view.resize(kWidth, kHeight);
    const double end = points * 0.01;
    return MedianMs(reps, [&](int r) {
        x->setRange(r * 0.001 * end, end);
        (void)view.grab();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("redraw of one line, %d x %d, median of %d (ms)\n", kWidth, kHeight, reps);
    std::printf("%10s %12s %12s\n", "points", "QCustomPlot", "Qt Charts");
    for (int points : {100000, 1000000}) {
        const double qcp = CustomPlotMs(points, reps);
        const double charts = ChartsMs(points, reps);
        std::printf("%10d %12.1f %12.1f\n", points, qcp, charts);
        std::fflush(stdout);
    }
    return 0;
}
