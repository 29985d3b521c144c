// Clearing the world and building the frame's render list, at sizes where quadratic work
// would show: ClearWorld of 10,000 to 100,000 pivots (time per pivot should stay flat), and
// one frame of 50,000 and 64,000 small meshes of order 0 (each new one drawn first among the
// opaque meshes) against the same meshes at order -1 (each appended). The frame needs an X
// display; without one those cases are skipped with a message.

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/support/scene_world.h"

using namespace kestrel;

namespace {

void BM_ClearWorldOfPivots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) TPivot::CreatePivot(nullptr);
        state.ResumeTiming();
        TGlobal::ClearWorld(1, 0, 0);
    }
    state.counters["per_pivot"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClearWorldOfPivots)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of `n` floor squares of side 0.02 in a 250 x 250 grid ahead of the camera, all
// of draw order `order`; glFinish keeps the drawing inside the frame.
void BM_FrameOfSmallMeshes(benchmark::State& state) {
    if (!graphics_has_context()) {
        state.SkipWithError("no X display");
        return;
    }
    const int n = static_cast<int>(state.range(0)), order = static_cast<int>(state.range(1));
    ResetWorld();
    auto camera = TCamera::CreateCamera();
    camera->PositionEntity(0, 30, -15, 0);
    auto centre = TPivot::CreatePivot(nullptr);
    centre->PositionEntity(0, 0, 12.8f, 0);
    camera->PointEntity(centre, 0);
    std::vector<std::shared_ptr<TMesh>> meshes;
    for (int i = 0; i < n; ++i) {
        auto m = Floor(0, 0.01f);
        m->PositionEntity(static_cast<float>(i % 250) * 0.1f - 12.5f, 0, static_cast<float>(i / 250) * 0.1f, 0);
        meshes.push_back(m);
    }
    // Set once all are listed: a new entity walks past the negative orders at the list's end.
    for (const auto& m : meshes) m->EntityOrder(order);
    TGlobal::RenderWorld();  // the first frame makes the bounds
    for (auto _ : state) {
        TGlobal::RenderWorld();
        glFinish();
    }
    meshes.clear();
    ResetWorld();
}
BENCHMARK(BM_FrameOfSmallMeshes)
    ->ArgNames({"meshes", "order"})
    ->Args({50000, 0})
    ->Args({50000, -1})
    ->Args({64000, 0})
    ->Args({64000, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    EngineModuleInit();
    TGlobal::Graphics3D(640, 400, 0, 2, 0, -1);
    benchmark::RunSpecifiedBenchmarks();
    ResetWorld();  // the meshes' GL buffers go before the context does
    graphics_close();
    return 0;
}
