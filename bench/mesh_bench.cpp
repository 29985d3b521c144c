// Building a mesh by AddMesh of many small meshes, beside a plain walk-and-append of the same
// sequence (tests/engine/support/plain_merge.h) in the same run:
// - N one-triangle pieces, piece i of brush i % K: K = 1 (one surface grows) up to K = N
//   (every piece makes a surface, and each search walks all before it);
// - 200 calls of a one-triangle mesh into a mesh of S surfaces whose first surface matches.
// Per-piece time should stay flat as N grows for K = 1, and the calls into S surfaces should
// not depend on S.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/support/plain_merge.h"
#include "engine/support/world.h"

using namespace kestrel;

namespace {

// Brush number i: one of 2^24 distinct colours.
BrushPtr NumberedBrush(int i) {
    return TBrush::CreateBrush(static_cast<float>(i & 255), static_cast<float>((i >> 8) & 255),
                               static_cast<float>((i >> 16) & 255));
}

// Adds a surface of `brush` holding one triangle at x = i to `m`.
void AddTriangleSurface(TMesh& m, int i, const BrushPtr& brush) {
    auto s = m.CreateSurface(brush);
    const float x = static_cast<float>(i);
    s->AddVertex(x, 0, 0);
    s->AddVertex(x + 1, 0, 0);
    s->AddVertex(x, 1, 0);
    s->AddTriangle(0, 1, 2);
}

// A mesh of one triangle at x = i of `brush`.
MeshPtr Piece(int i, const BrushPtr& brush) {
    auto m = TMesh::CreateMesh();
    AddTriangleSurface(*m, i, brush);
    return m;
}

enum class Merge { engine, plain };

void Add(Merge how, const MeshPtr& src, const MeshPtr& dest) {
    if (how == Merge::engine) src->AddMesh(dest);
    else PlainAdd(*src, *dest);
}

void BuildFromPieces(benchmark::State& state, Merge how) {
    const int pieces = static_cast<int>(state.range(0)), brushes = static_cast<int>(state.range(1));
    std::vector<BrushPtr> brush(static_cast<std::size_t>(brushes));
    for (int b = 0; b < brushes; ++b) brush[b] = NumberedBrush(b);
    std::vector<MeshPtr> piece;
    for (int i = 0; i < pieces; ++i) piece.push_back(Piece(i, brush[i % brushes]));
    for (auto _ : state) {
        auto dest = TMesh::CreateMesh();
        for (const auto& p : piece) Add(how, p, dest);
        benchmark::DoNotOptimize(dest->CountVertices());
        state.PauseTiming();
        dest->FreeEntity();
        state.ResumeTiming();
    }
    state.counters["per_piece"] = benchmark::Counter(static_cast<double>(pieces) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    piece.clear();
    ResetWorld();
}

void IntoManySurfaces(benchmark::State& state, Merge how) {
    const int surfaces = static_cast<int>(state.range(0));
    constexpr int kCalls = 200;
    auto dest = TMesh::CreateMesh();
    for (int i = 0; i < surfaces; ++i) AddTriangleSurface(*dest, i, NumberedBrush(i));
    auto piece = Piece(0, NumberedBrush(0));  // surface 1's brush
    const auto first = dest->GetSurface(1);
    for (auto _ : state) {
        for (int c = 0; c < kCalls; ++c) Add(how, piece, dest);
        state.PauseTiming();
        first->ClearSurface(1, 1);  // room again for the next round
        state.ResumeTiming();
    }
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(kCalls) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ResetWorld();
}

void BM_AddMeshPieces(benchmark::State& state) { BuildFromPieces(state, Merge::engine); }
void BM_PlainAddPieces(benchmark::State& state) { BuildFromPieces(state, Merge::plain); }
void BM_AddMeshIntoManySurfaces(benchmark::State& state) { IntoManySurfaces(state, Merge::engine); }
void BM_PlainAddIntoManySurfaces(benchmark::State& state) { IntoManySurfaces(state, Merge::plain); }

void PieceArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"pieces", "brushes"})
        ->Args({10000, 1})
        ->Args({40000, 1})
        ->Args({10000, 1000})
        ->Args({10000, 10000})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
BENCHMARK(BM_AddMeshPieces)->Apply(PieceArgs);
BENCHMARK(BM_PlainAddPieces)->Apply(PieceArgs);
BENCHMARK(BM_AddMeshIntoManySurfaces)->ArgName("surfaces")->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainAddIntoManySurfaces)->ArgName("surfaces")->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Every case sees the same allocator: by default glibc maps large blocks afresh (each page
    // faulted in) until its threshold has risen past them, which only the first cases pay.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    EngineModuleInit();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
