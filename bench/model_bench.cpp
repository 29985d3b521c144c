// Loading an animated model (a 3721-vertex grid skinned to a chain of 30 bones keyed at every
// one of 201 frames) from a file of our own, side by side with Assimp's importer reading the same
// file without post-processing (built when Assimp is installed); and the world update of 50
// animated copies of it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "engine/support/b3d_writer.h"

#ifdef KESTREL_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

using namespace kestrel;

namespace {

constexpr int kGridSide = 60;  // (60 + 1)^2 vertices
constexpr int kBones = 30;
constexpr int kFrames = 200;

// The model, written once per run and removed at exit.
const std::string& ModelFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/kestrel_model_bench_" + std::to_string(::getpid()) + ".b3d";
        if (!b3d::SkinnedGrid(kGridSide, kBones, kFrames).Save(p)) std::abort();
        return p;
    }();
    // Registered once `path` is complete, so it runs before `path` is destroyed.
    static const bool removed_at_exit = std::atexit([] { std::remove(ModelFile().c_str()); }) == 0;
    (void)removed_at_exit;
    return path;
}

void ClearEntities() {
    TGlobal::ClearWorld(1, 1, 1);
    TGlobal::world_entities.Clear();
}

void BM_LoadB3D(benchmark::State& state) {
    const std::string& file = ModelFile();
    for (auto _ : state) {
        auto mesh = TModel::LoadAnimB3D(file, nullptr);
        if (!mesh || mesh->bones.size() != kBones || mesh->CountVertices() != (kGridSide + 1) * (kGridSide + 1) ||
            mesh->CountTriangles() != 2 * kGridSide * kGridSide) {
            state.SkipWithError("model did not load whole");
            break;
        }
        state.PauseTiming();
        ClearEntities();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadB3D)->Unit(benchmark::kMillisecond);

#ifdef KESTREL_HAVE_ASSIMP
void BM_LoadAssimp(benchmark::State& state) {
    const std::string& file = ModelFile();
    Assimp::Importer importer;
    for (auto _ : state) {
        const aiScene* scene = importer.ReadFile(file, 0);
        if (!scene || scene->mNumMeshes == 0) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        state.PauseTiming();
        importer.FreeScene();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAssimp)->Unit(benchmark::kMillisecond);
#endif

// 50 copies of the model, each looping sequence 0 at its own phase: collision update (no
// rules), pose of 30 bones and skinning of 3721 vertices per copy.
void BM_UpdateWorld50Animated(benchmark::State& state) {
    auto mesh = TModel::LoadAnimB3D(ModelFile(), nullptr);
    if (!mesh) {
        state.SkipWithError("model did not load");
        return;
    }
    std::vector<std::shared_ptr<TEntity>> copies = {mesh};
    for (int i = 1; i < 50; ++i) copies.push_back(mesh->CopyEntity(nullptr));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        TEntity& e = *copies[i];
        e.anim_mode = 1;
        e.anim_speed = 1;
        e.anim_seq = 0;
        e.anim_trans = 0;
        e.anim_time = static_cast<float>(i * 4 % kFrames);
        e.anim_update = 1;
    }
    for (auto _ : state) TGlobal::UpdateWorld(1);
    ClearEntities();
}
BENCHMARK(BM_UpdateWorld50Animated)->Unit(benchmark::kMillisecond);

}  // namespace
