// Loading animated models from files of our own, side by side with Assimp's importer reading the
// same file without post-processing (built when Assimp is installed): a large one (a 3721-vertex
// grid skinned to a chain of 30 bones keyed at every one of 201 frames), a small one (168
// vertices, 6 bones, 221 frames), a character (880 vertices in 3 surfaces, 7 bones, 301 frames)
// and its heavily weighted twin, and two large layouts; the world update of 50 animated copies
// of the large one; and the shapes of file the loader bounds, each in time to load or refuse
// (those of texture records under an X display).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "engine/support/b3d_shapes.h"
#include "engine/support/b3d_writer.h"
#include "platform/support/temp_dir.h"

#ifdef KESTREL_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

using namespace kestrel;

namespace {

// A model the benchmarks load: how it is written and what a whole load of it holds.
struct ModelSpec {
    const char* name;
    b3d::Writer (*write)();
    int vertices, triangles, bones;
};

constexpr int kLargeSide = 60, kLargeBones = 30, kLargeFrames = 200;

// A figure of 6 bones in a chain, each moving a ring of 7 quads of its own (4 unshared vertices
// each, with normals, colours and texture coordinates), keyed in position, scale and rotation
// at every frame 0..220: 168 vertices, 84 triangles, about 70 KB.
b3d::Writer SkinnedFigure() {
    constexpr int kBones = 6, kQuads = 7, kFrames = 220;
    constexpr float kTurn = 6.2831853f / kQuads;
    b3d::Writer w;
    w.Header();
    w.Begin("TEXS").Texture("figure.png").End();
    w.Begin("BRUS").Int(1).Brush("figure", 1, 1, 1, 1, 0, 1, 0, {0}).End();
    w.Node("figure").Begin("MESH").Int(0);
    w.Begin("VRTS").Ints({1 | 2, 1, 2});
    for (int b = 0; b < kBones; ++b)
        for (int q = 0; q < kQuads; ++q) {
            const float mid = kTurn * (static_cast<float>(q) + 0.5f);
            for (int corner = 0; corner < 4; ++corner) {
                const float x = static_cast<float>(b + corner / 2);
                const float a = kTurn * static_cast<float>(q + corner % 2);
                w.Floats({x, std::cos(a), std::sin(a), 0, std::cos(mid), std::sin(mid)});
                w.Floats({0.2f * static_cast<float>(b), 0.5f, 1, 1, static_cast<float>(corner / 2),
                          static_cast<float>(corner % 2)});
            }
        }
    w.End();
    w.Begin("TRIS").Int(0);
    for (int quad = 0; quad < kBones * kQuads; ++quad) {
        const int v = 4 * quad;
        w.Ints({v, v + 1, v + 2, v + 2, v + 1, v + 3});
    }
    w.End();
    w.End();  // MESH
    w.Anim(kFrames);
    for (int b = 0; b < kBones; ++b) {
        w.Node("bone" + std::to_string(b), b == 0 ? 0.0f : 1.0f, 0, 0);
        w.Begin("BONE");
        for (int v = 4 * kQuads * b; v < 4 * kQuads * (b + 1); ++v) w.Int(v).Float(1);
        w.End();
        w.Begin("KEYS").Int(1 | 2 | 4);
        for (int f = 0; f <= kFrames; ++f) {
            const float t = static_cast<float>(f) / kFrames;
            w.Int(f).Floats({b == 0 ? 0.0f : 1.0f, 0.1f * t, 0, 1, 1 + 0.1f * t, 1, 0.99f, 0, 0, 0.14f * t});
        }
        w.End();
    }
    for (int b = 0; b < kBones; ++b) w.End();  // the bone nodes
    w.End().End();  // figure, header
    return w;
}

// A character of 880 vertices (normals, one texture-coordinate set) in 3 surfaces of their own
// vertex windows, each a tube of rings of 40 vertices, skinned to a chain of 7 bones keyed in
// position and rotation at every frame 0..frames; the vertex block comes first, then the bones
// and their keys. Light: each vertex weighted by the two bones nearest it (300 frames, about
// 100 KB). Heavy: by all seven, falling with the distance, so that the four slots fill and
// shift (6,160 weight records, 220 frames, about 150 KB).
template <bool heavy>
b3d::Writer SkinnedCharacter() {
    constexpr int kRing = 40, kRings = 22, kBones = 7, kFrames = heavy ? 220 : 300;
    constexpr int kFirstRing[] = {0, 8, 15, kRings};  // surface s: rings kFirstRing[s] .. kFirstRing[s + 1] - 1
    constexpr float kTurn = 6.2831853f / kRing;
    b3d::Writer w;
    w.Header();
    w.Begin("TEXS").Texture("body.png").Texture("head.png").End();
    w.Begin("BRUS").Int(1);
    w.Brush("body", 1, 1, 1, 1, 0, 1, 0, {0}).Brush("cloth", 0.5f, 0.5f, 1, 1, 0, 1, 0, {0});
    w.Brush("head", 1, 1, 1, 1, 0.2f, 1, 0, {1});
    w.End();
    w.Node("character").Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({1, 1, 2});
    for (int r = 0; r < kRings; ++r)
        for (int i = 0; i < kRing; ++i) {
            const float a = kTurn * static_cast<float>(i), y = 0.1f * static_cast<float>(r);
            w.Floats({0.3f * std::cos(a), y, 0.3f * std::sin(a), std::cos(a), 0, std::sin(a),
                      static_cast<float>(i) / kRing, y});
        }
    w.End();
    for (int s = 0; s < 3; ++s) {
        w.Begin("TRIS").Int(s);
        for (int r = kFirstRing[s]; r + 1 < kFirstRing[s + 1]; ++r)
            for (int i = 0; i < kRing; ++i) {
                const int a = r * kRing + i, b = r * kRing + (i + 1) % kRing, c = a + kRing, d = b + kRing;
                w.Ints({a, c, b, b, c, d});
            }
        w.End();
    }
    w.End();  // MESH
    w.Anim(kFrames);
    for (int b = 0; b < kBones; ++b) {
        w.Node("bone" + std::to_string(b), 0, b == 0 ? 0.0f : 0.32f, 0);
        w.Begin("BONE");
        for (int v = 0; v < kRing * kRings; ++v) {
            const float at = static_cast<float>(v / kRing) * kBones / kRings - static_cast<float>(b);
            const float weight = heavy                          ? 1 / (1 + std::fabs(at - 0.5f))
                                 : at < -0.5f || at > 1.5f ? 0.0f
                                 : at < 0.5f               ? 0.5f + at
                                                           : 1.5f - at;
            if (weight > 0) w.Int(v).Float(weight);
        }
        w.End();
        w.Begin("KEYS").Int(1 | 4);
        for (int f = 0; f <= kFrames; ++f) {
            const float t = 0.2f * std::sin(6.2831853f * static_cast<float>(f) / kFrames);
            w.Int(f).Floats({0, b == 0 ? 0.0f : 0.32f, 0, std::cos(t / 2), std::sin(t / 2), 0, 0});
        }
        w.End();
    }
    for (int b = 0; b < kBones; ++b) w.End();  // the bone nodes
    w.End().End();  // character, header
    return w;
}

constexpr ModelSpec kLarge{"large", [] { return b3d::SkinnedGrid(kLargeSide, kLargeBones, kLargeFrames); },
                           (kLargeSide + 1) * (kLargeSide + 1), 2 * kLargeSide * kLargeSide, kLargeBones};
constexpr ModelSpec kSmall{"small", SkinnedFigure, 168, 84, 6};
constexpr ModelSpec kCharacter{"character", SkinnedCharacter<false>, 880, 2 * 40 * 19, 7};
constexpr ModelSpec kHeavy{"heavy", SkinnedCharacter<true>, 880, 2 * 40 * 19, 7};
// Large layouts: 200,000 vertices in 4 surfaces with 100 bones keyed at 2,001 frames (21 MB);
// 30 materials whose triangles spread over one 20,000-vertex block, 20 bones at 301 frames.
constexpr ModelSpec kBig{"big", [] { return b3d::shapes::SkinnedLayout(200000, 4, false, 100, 2000); }, 200300,
                         2 * 99 * 1999, 100};
constexpr ModelSpec kMaterials{"materials", [] { return b3d::shapes::SkinnedLayout(20000, 30, true, 20, 300); },
                               599130, 2 * 99 * 199, 20};

// This run's folder of model files and the images they name, removed at exit.
const std::filesystem::path& Folder() {
    static const TempDir dir;
    static const std::filesystem::path path = dir.path();
    return path;
}

// The model's file, written once per run.
template <const auto& model>
const std::string& ModelFile() {
    static const std::string path = [] {
        const std::string p = (Folder() / (std::string(model.name) + ".b3d")).string();
        if (!model.write().Save(p)) std::abort();
        return p;
    }();
    return path;
}

// Page faults of this process so far that needed no disk read.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void ClearEntities() {
    TGlobal::ClearWorld(1, 1, 1);
    TGlobal::world_entities.Clear();
}

// Loads the model once with our reader; false unless all of it arrived.
bool LoadOurs(const std::string& file, const ModelSpec& model) {
    auto mesh = TModel::LoadAnimB3D(file, nullptr);
    return mesh && mesh->bones.size() == static_cast<std::size_t>(model.bones) &&
           mesh->CountVertices() == model.vertices && mesh->CountTriangles() == model.triangles;
}

template <const ModelSpec& model>
void BM_LoadB3D(benchmark::State& state) {
    const std::string& file = ModelFile<model>();
    for (auto _ : state) {
        if (!LoadOurs(file, model)) {
            state.SkipWithError("model did not load whole");
            break;
        }
        state.PauseTiming();
        ClearEntities();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadB3D<kLarge>)->Name("BM_LoadB3D/large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadB3D<kSmall>)->Name("BM_LoadB3D/small")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadB3D<kCharacter>)->Name("BM_LoadB3D/character")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadB3D<kHeavy>)->Name("BM_LoadB3D/heavy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadB3D<kBig>)->Name("BM_LoadB3D/big")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadB3D<kMaterials>)->Name("BM_LoadB3D/materials")->Unit(benchmark::kMillisecond);

// The engine's window, for texture records to load and upload, and the images they name beside
// the model files: "c.png" (six 1 x 1 cube faces), "i.png" (1 x 1) and "u.png" (2048 x 2048,
// 55 KB, cut to 95%: it fails to read near its end). False without a display.
bool TexturesLoad() {
    static const bool ready = [] {
        for (const auto& [name, width] : {std::pair{"c.png", 6}, std::pair{"i.png", 1}}) {
            PixmapPtr p = pixmap_create(width, 1, PF_RGBA8888);
            if (!p || !pixmap_save_png(*p, (Folder() / name).string(), 0)) return false;
        }
        const std::filesystem::path cut = Folder() / "u.png";
        PixmapPtr p = pixmap_create(2048, 2048, PF_RGBA8888);
        if (!p || !pixmap_save_png(*p, cut.string(), 1)) return false;
        std::error_code error;
        const auto bytes = std::filesystem::file_size(cut, error);
        if (!error) std::filesystem::resize_file(cut, bytes * 95 / 100, error);
        if (error) return false;
        if (!std::getenv("DISPLAY")) return false;
        TGlobal::Graphics3D(64, 64, 0, 2, 0, -1);
        return graphics_has_context();
    }();
    return ready;
}

// Files of shapes where a few bytes ask for much memory or work, each loaded with the call
// that meets it: the time a load takes, refused or not (counter "refused" 1 when it was).
// LoadAnimSeq's shape is read into a copy of itself. Shapes of texture records need the
// engine's window.
enum class Call { anim, mesh, seq };
struct ShapeSpec {
    const char* name;
    b3d::Writer (*write)();
    bool textures = false;
};
template <const ShapeSpec& shape, Call call>
void BM_LoadShape(benchmark::State& state) {
    if (shape.textures && !TexturesLoad()) {
        state.SkipWithError("no X display: texture records load no image");
        return;
    }
    const std::string& file = ModelFile<shape>();
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = call == Call::seq ? TModel::LoadAnimB3D(file, nullptr) : nullptr;
        state.ResumeTiming();
        try {
            if (call == Call::anim) benchmark::DoNotOptimize(TModel::LoadAnimB3D(file, nullptr));
            if (call == Call::mesh) benchmark::DoNotOptimize(TMesh::LoadMesh(file, nullptr));
            if (call == Call::seq) benchmark::DoNotOptimize(target->LoadAnimSeq(file));
        } catch (const KestrelError&) {
            refused = true;
        }
        state.PauseTiming();
        ClearEntities();
        state.ResumeTiming();
    }
    state.counters["refused"] = refused ? 1 : 0;
}
constexpr ShapeSpec kLongNameBones{"long_name_bones", [] { return b3d::shapes::LongNameBones(65536, 15000); }};
constexpr ShapeSpec kPaintedCopies{"painted_copies", [] { return b3d::shapes::PaintedCopies(65536, 20000); }};
constexpr ShapeSpec kMeshBonePairs{"mesh_bone_pairs", [] { return b3d::shapes::MeshBonePairs(8000); }};
constexpr ShapeSpec kUnsmoothedRuns{"unsmoothed_runs", [] { return b3d::shapes::UnsmoothedRuns(8000); }};
constexpr ShapeSpec kCrowdedWeights{"crowded_weights", [] { return b3d::shapes::CrowdedWeights(20000, 50000, false); }};
constexpr ShapeSpec kSharedWeights{"shared_weights", [] { return b3d::shapes::CrowdedWeights(20000, 50000, true); }};
constexpr ShapeSpec kNamedBones{"named_bones", [] { return b3d::shapes::NamedBones("bone", 15000); }};
constexpr ShapeSpec kManyBrushes{"many_brushes", [] { return b3d::shapes::ManyBrushSurfaces(10000, 40000); }};
constexpr ShapeSpec kCrowdedCluster{"crowded_cluster", [] { return b3d::shapes::CrowdedCluster(65536, 8); }};
constexpr ShapeSpec kCubeMapRecords{"cube_map_records", [] { return b3d::shapes::CubeMapRecords(20000); }, true};
constexpr ShapeSpec kImageRecords{"image_records", [] { return b3d::shapes::RepeatedImageRecords(100000); }, true};
constexpr ShapeSpec kUnreadableImageRecords{
    "unreadable_image_records", [] { return b3d::shapes::RepeatedImageRecords(2560, "u.png"); }, true};
BENCHMARK(BM_LoadShape<kLongNameBones, Call::anim>)
    ->Name("BM_LoadShape/long_name_bones")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kPaintedCopies, Call::anim>)
    ->Name("BM_LoadShape/painted_copies")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kMeshBonePairs, Call::anim>)
    ->Name("BM_LoadShape/mesh_bone_pairs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kUnsmoothedRuns, Call::anim>)
    ->Name("BM_LoadShape/unsmoothed_runs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kCrowdedWeights, Call::anim>)
    ->Name("BM_LoadShape/crowded_weights")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kSharedWeights, Call::anim>)
    ->Name("BM_LoadShape/shared_weights")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kNamedBones, Call::seq>)
    ->Name("BM_LoadShape/named_bones_seq")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kManyBrushes, Call::mesh>)
    ->Name("BM_LoadShape/many_brushes_mesh")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kCrowdedCluster, Call::anim>)
    ->Name("BM_LoadShape/crowded_cluster")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kCubeMapRecords, Call::anim>)
    ->Name("BM_LoadShape/cube_map_records")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kImageRecords, Call::anim>)
    ->Name("BM_LoadShape/image_records")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShape<kUnreadableImageRecords, Call::anim>)
    ->Name("BM_LoadShape/unreadable_image_records")
    ->Unit(benchmark::kMillisecond);

#ifdef KESTREL_HAVE_ASSIMP
template <const ModelSpec& model>
void BM_LoadAssimp(benchmark::State& state) {
    const std::string& file = ModelFile<model>();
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
BENCHMARK(BM_LoadAssimp<kLarge>)->Name("BM_LoadAssimp/large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAssimp<kSmall>)->Name("BM_LoadAssimp/small")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAssimp<kCharacter>)->Name("BM_LoadAssimp/character")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAssimp<kHeavy>)->Name("BM_LoadAssimp/heavy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAssimp<kBig>)->Name("BM_LoadAssimp/big")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAssimp<kMaterials>)->Name("BM_LoadAssimp/materials")->Unit(benchmark::kMillisecond);

// Both readers in turn on the same file, each load followed by its free (not timed), as an
// application loading and dropping models would: counters "ours" and "assimp" are the mean
// load times in microseconds, "ratio" ours / assimp, "ours_faults" and "assimp_faults" the mean
// page faults of each load (memory the allocator gave back at the last free and takes again).
template <const ModelSpec& model>
void BM_LoadAlternating(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& file = ModelFile<model>();
    Assimp::Importer importer;
    Clock::duration ours{}, theirs{};
    long our_faults = 0, their_faults = 0;
    for (auto _ : state) {
        const long f0 = MinorFaults();
        const auto t0 = Clock::now();
        const bool ok = LoadOurs(file, model);
        const auto t1 = Clock::now();
        const long f1 = MinorFaults();
        ClearEntities();
        const long f2 = MinorFaults();
        const auto t2 = Clock::now();
        const aiScene* scene = importer.ReadFile(file, 0);
        const auto t3 = Clock::now();
        our_faults += f1 - f0;
        their_faults += MinorFaults() - f2;
        if (!ok || !scene || scene->mNumMeshes == 0) {
            state.SkipWithError("a model did not load");
            break;
        }
        importer.FreeScene();
        ours += t1 - t0;
        theirs += t3 - t2;
    }
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    const double n = static_cast<double>(state.iterations());
    state.counters["ours"] = us(ours) / n;
    state.counters["assimp"] = us(theirs) / n;
    state.counters["ratio"] = theirs.count() > 0 ? us(ours) / us(theirs) : 0;
    state.counters["ours_faults"] = static_cast<double>(our_faults) / n;
    state.counters["assimp_faults"] = static_cast<double>(their_faults) / n;
}
BENCHMARK(BM_LoadAlternating<kLarge>)->Name("BM_LoadAlternating/large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAlternating<kSmall>)->Name("BM_LoadAlternating/small")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAlternating<kCharacter>)->Name("BM_LoadAlternating/character")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAlternating<kHeavy>)->Name("BM_LoadAlternating/heavy")->Unit(benchmark::kMicrosecond);
#endif

// 50 copies of the model, each looping sequence 0 at its own phase: collision update (no
// rules), pose of 30 bones and skinning of 3721 vertices per copy.
void BM_UpdateWorld50Animated(benchmark::State& state) {
    auto mesh = TModel::LoadAnimB3D(ModelFile<kLarge>(), nullptr);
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
        e.anim_time = static_cast<float>(i * 4 % kLargeFrames);
        e.anim_update = 1;
    }
    for (auto _ : state) TGlobal::UpdateWorld(1);
    ClearEntities();
}
BENCHMARK(BM_UpdateWorld50Animated)->Unit(benchmark::kMillisecond);

}  // namespace
