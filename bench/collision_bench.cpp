// Picks and per-frame sphere moves against terrain collision meshes of three sizes; per-query
// time should grow with the tree's depth, not with the triangle count.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "collision/collision.h"
#include "collision/support/terrain_fixture.h"

using namespace kestrel;

namespace {

struct MeshFree {
    void operator()(ColMesh* m) const { colmesh_free(m); }
};

// Built once per size and kept for the whole run.
ColMesh* terrain(int cells) {
    static std::map<int, std::unique_ptr<ColMesh, MeshFree>> meshes;
    auto& mesh = meshes[cells];
    if (!mesh) mesh.reset(terrain_mesh(cells));
    return mesh.get();
}

const Xform3 kStill{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};

// Camera-like rays: from 12 units up and 30 across, through a random ground point, one and a half
// times as far. The same rays, relative to the ground point, at every mesh size.
std::vector<Line3> pick_rays(int cells, int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(1, float(cells - 1)), turn(0, 6.2831853f);
    std::vector<Line3> rays;
    for (int n = 0; n < count; ++n) {
        const Vec3 target{at(rng), 0, at(rng)};
        const float a = turn(rng);
        const Vec3 eye{target.x + 30 * std::cos(a), 12, target.z + 30 * std::sin(a)};
        rays.push_back({eye, (Vec3{target.x, terrain_height(target.x, target.z), target.z} - eye) * 1.5f});
    }
    return rays;
}

void pick(benchmark::State& st, float radius) {
    const int cells = int(st.range(0));
    ColMesh* mesh = terrain(cells);
    const std::vector<Line3> rays = pick_rays(cells, 1024);
    const Vec3 zero{0, 0, 0};
    SweepState* state = sweepstate_new(&zero, &zero, &zero);
    size_t n = 0, hits = 0;
    for (auto _ : st) {
        SweepHit hit;
        hits += pick_test(state, &rays[n++ & 1023], radius, &hit, &kStill, mesh, 2);
        benchmark::DoNotOptimize(hit);
    }
    sweepstate_free(state);
    st.counters["tris"] = double(mesh->tris.size());
    st.counters["hit_rate"] = double(hits) / double(n);
}

void BM_RayPick(benchmark::State& st) { pick(st, 0.0f); }
void BM_SpherePick(benchmark::State& st) { pick(st, 0.5f); }

// One entity's move in one frame, as the engine runs it: a unit sphere 0.05 above the ground moves
// 0.4 units with a slight drop and slides (up to ten steps).
void BM_CollisionMove(benchmark::State& st) {
    const int cells = int(st.range(0));
    ColMesh* mesh = terrain(cells);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(2, float(cells - 2)), turn(0, 6.2831853f);
    std::vector<std::pair<Vec3, Vec3>> moves;
    for (int n = 0; n < 1024; ++n) {
        const Vec3 from{at(rng), 0, at(rng)};
        const float a = turn(rng);
        const Vec3 start{from.x, terrain_height(from.x, from.z) + 1.05f, from.z};
        moves.push_back({start, start + Vec3{0.4f * std::cos(a), -0.1f, 0.4f * std::sin(a)}});
    }
    const Vec3 radii{1, 1, 1};
    size_t n = 0, steps = 0;
    for (auto _ : st) {
        const auto& [from, to] = moves[n++ & 1023];
        SweepState* state = sweepstate_new(&to, &from, &radii);
        for (bool more = true; more;) {
            SweepHit hit;
            if (!collision_test(state, &hit, &kStill, mesh, 2)) break;
            more = collision_respond(state, &hit, 2);
            ++steps;
        }
        benchmark::DoNotOptimize(collision_final_position(state));
        sweepstate_free(state);
    }
    st.counters["tris"] = double(mesh->tris.size());
    st.counters["steps"] = double(steps) / double(n);
}

void BM_BuildTree(benchmark::State& st) {
    ColMeshSource* source = terrain_source(int(st.range(0)));
    for (auto _ : st) colmesh_free(colmesh_build(source));
    st.counters["tris"] = double(source->tris.size());
    colmesh_source_free(source);
}

// 6,272, 100,352 and 401,408 triangles.
BENCHMARK(BM_RayPick)->Arg(56)->Arg(224)->Arg(448);
BENCHMARK(BM_SpherePick)->Arg(56)->Arg(224)->Arg(448);
BENCHMARK(BM_CollisionMove)->Arg(56)->Arg(224)->Arg(448);
BENCHMARK(BM_BuildTree)->Arg(56)->Arg(224)->Unit(benchmark::kMillisecond);

}  // namespace
