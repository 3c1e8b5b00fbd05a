// One scene draw into the recording stand-in for GL: the cost of the scene code itself,
// without a driver behind it.
#include <benchmark/benchmark.h>

#include "GLRecorder.h"
#include "playback/SimFrame.h"
#include "scene/Scene.h"

namespace {

void BM_DrawScene(benchmark::State& state) {
    const float record[21] = {1.0f,  0.083f, 0.2f,  -12.5f, 40.1f, 30.2f,  20.3f,
                              10.4f, 40.5f,  30.6f, 20.7f,  0.05f, 0.05f,  0.05f,
                              0.05f, 0.05f,  0.05f, 0.05f,  0.1f,  0.166f, 0.02f};
    for (int i = 0; i < 21; ++i) g_simFrame.value[i] = record[i];
    glrec::Gl().SetStoring(false);  // keep the state only, as a driver would
    for (auto _ : state) {
        glrec::Gl().Reset();
        DrawScene();
        benchmark::DoNotOptimize(glrec::Gl().VertexCount());
    }
    state.counters["vertices"] = static_cast<double>(glrec::Gl().VertexCount());
}
BENCHMARK(BM_DrawScene);

}  // namespace

BENCHMARK_MAIN();
