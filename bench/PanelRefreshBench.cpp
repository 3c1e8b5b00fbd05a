// One Information panel refresh and the paint of what it changed, as the frame routine runs them,
// with 2 or 5 values of a playing record changing: time per refresh and allocations per refresh.
// Run it on an X display (under Xvfb when there is none); without one the fields are painted the
// slow way, through the toolkit's repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "AllocationCounter.h"
#include "panels/EnergyDlg.h"
#include "platform/Display.h"
#include "playback/SimFrame.h"

namespace {

// The record values that change from frame to frame, in the order they start to change: the
// time, then the finger angles.
constexpr int kMovingValues[] = {0, 4, 5, 6, 7, 8};

void BM_PanelRefresh(benchmark::State& state) {
    QWidget parent;
    parent.resize(800, 700);
    CEnergyDlg panel;
    panel.Create(CEnergyDlg::IDD, &parent);
    parent.show();
    panel.ShowWithoutActivating();
    QApplication::processEvents();
    const auto moving = static_cast<std::size_t>(state.range(0));
    auto frame = [&] {
        for (std::size_t i = 0; i < moving; ++i) g_simFrame.value[kMovingValues[i]] += 0.1f;
        panel.RefreshFields(true);  // as the frame routine does while playback runs
        panel.PaintChangedFields();
        QApplication::processEvents();
    };
    for (int i = 0; i < 20; ++i) frame();  // steady state
    long allocations = 0;
    for (auto _ : state) {
        StartCountingAllocations();
        frame();
        allocations += StopCountingAllocations();
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PanelRefresh)->Arg(2)->Arg(5)->ArgName("values");

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        PrepareDisplayEnvironment();  // as the program itself does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
