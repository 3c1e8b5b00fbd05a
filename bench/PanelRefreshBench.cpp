// One Information panel refresh with the values of a playing record changing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "panels/EnergyDlg.h"
#include "platform/Display.h"
#include "playback/SimFrame.h"

namespace {

void BM_PanelRefresh(benchmark::State& state) {
    QWidget parent;
    parent.resize(800, 700);
    CEnergyDlg panel;
    panel.Create(CEnergyDlg::IDD, &parent);
    parent.show();
    panel.ShowWithoutActivating();
    for (auto _ : state) {
        g_simFrame.value[0] += 0.01f;  // the time and a finger angle move every frame
        g_simFrame.value[4] += 0.1f;
        panel.RefreshFields();
        panel.PaintChangedFields();  // as the frame routine does
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PanelRefresh);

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
