// Picks and per-frame sphere moves against terrain collision meshes of three sizes; per-query
// time should grow with the tree's depth, not with the triangle count. The engine benchmarks run
// the same picks and moves through the entity front-end on the 100,352-triangle terrain.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "collision/collision.h"
#include "collision/support/terrain_fixture.h"
#include "engine/engine.h"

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

// ---- through the engine ----

// The terrain as an engine mesh (one surface, API coordinates), pickable by polygons and of
// collision type 2; the scene is emptied first.
std::shared_ptr<TMesh> engine_terrain(int cells) {
    TGlobal::ClearWorld(1, 0, 0);
    auto mesh = TMesh::CreateMesh();
    auto surf = mesh->CreateSurface();
    const int side = cells + 1;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            surf->AddVertex(float(x), terrain_height(float(x), float(z)), float(z));
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            surf->AddTriangle(a, c, b);
            surf->AddTriangle(b, c, d);
        }
    mesh->EntityPickMode(2, 0);
    mesh->EntityType(2, 0);
    mesh->col_tree->TreeCheck(*mesh);
    return mesh;
}

// LinePick: the camera-like rays of BM_RayPick against every pickable entity.
void BM_EngineLinePick(benchmark::State& st) {
    const int cells = int(st.range(0));
    auto mesh = engine_terrain(cells);
    const std::vector<Line3> rays = pick_rays(cells, 1024);
    size_t n = 0, hits = 0;
    for (auto _ : st) {
        const Line3& r = rays[n++ & 1023];
        hits += TPick::LinePick(r.origin.x, r.origin.y, r.origin.z, r.direction.x, r.direction.y, r.direction.z,
                                0.0f) != nullptr;
    }
    st.counters["hit_rate"] = double(hits) / double(n);
    TGlobal::ClearWorld(1, 0, 0);
}

// EntityPick: pivots at the rays' origins turned along them, picking their length ahead.
void BM_EngineEntityPick(benchmark::State& st) {
    const int cells = int(st.range(0));
    auto mesh = engine_terrain(cells);
    const std::vector<Line3> rays = pick_rays(cells, 1024);
    auto aim = TPivot::CreatePivot(nullptr);
    std::vector<std::pair<std::shared_ptr<TPivot>, float>> lookers;
    for (const Line3& r : rays) {
        auto p = TPivot::CreatePivot(nullptr);
        p->PositionEntity(r.origin.x, r.origin.y, r.origin.z, 0);
        aim->PositionEntity(r.origin.x + r.direction.x, r.origin.y + r.direction.y, r.origin.z + r.direction.z, 0);
        p->PointEntity(aim, 0);
        lookers.emplace_back(p, std::sqrt(r.direction.x * r.direction.x + r.direction.y * r.direction.y +
                                          r.direction.z * r.direction.z));
    }
    size_t n = 0, hits = 0;
    for (auto _ : st) {
        const auto& [p, range] = lookers[n++ & 1023];
        hits += p->EntityPick(range) != nullptr;
    }
    st.counters["hit_rate"] = double(hits) / double(n);
    TGlobal::ClearWorld(1, 0, 0);
}

// UpdateWorld with 100 ellipsoids (radii 0.5, 1) of type 1 sliding over the terrain under rule
// (1, 2, polygons, slide): each frame every one moves 0.3 units with a slight drop and turns
// back at the edges. Time per frame (all 100).
void BM_EngineUpdateWorld(benchmark::State& st) {
    const int cells = int(st.range(0));
    auto mesh = engine_terrain(cells);
    TGlobal::Collisions(1, 2, 2, 2);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(4, float(cells - 4)), turn(0, 6.2831853f);
    struct Walker {
        std::shared_ptr<TPivot> p;
        float vx, vz;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < 100; ++i) {
        auto p = TPivot::CreatePivot(nullptr);
        const float x = at(rng), z = at(rng), a = turn(rng);
        p->EntityRadius(0.5f, 1.0f);
        p->PositionEntity(x, terrain_height(x, z) + 1.05f, z, 0);
        p->EntityType(1, 0);
        walkers.push_back({p, 0.3f * std::cos(a), 0.3f * std::sin(a)});
    }
    size_t records = 0, frames = 0;
    for (auto _ : st) {
        for (auto& w : walkers) {
            const float x = w.p->EntityX(1), z = w.p->EntityZ(1);
            if (x < 3 || x > float(cells - 3)) w.vx = x < 3 ? std::fabs(w.vx) : -std::fabs(w.vx);
            if (z < 3 || z > float(cells - 3)) w.vz = z < 3 ? std::fabs(w.vz) : -std::fabs(w.vz);
            w.p->TranslateEntity(w.vx, -0.1f, w.vz, 0);
        }
        TGlobal::UpdateWorld(1.0f);
        ++frames;
        for (auto& w : walkers) records += size_t(w.p->CountCollisions());
    }
    st.counters["records_per_entity"] = double(records) / double(frames * walkers.size());
    TGlobal::ClearWorld(1, 0, 0);
}

// 6,272, 100,352 and 401,408 triangles.
BENCHMARK(BM_RayPick)->Arg(56)->Arg(224)->Arg(448);
BENCHMARK(BM_SpherePick)->Arg(56)->Arg(224)->Arg(448);
BENCHMARK(BM_CollisionMove)->Arg(56)->Arg(224)->Arg(448);
BENCHMARK(BM_BuildTree)->Arg(56)->Arg(224)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLinePick)->Arg(224);
BENCHMARK(BM_EngineEntityPick)->Arg(224);
BENCHMARK(BM_EngineUpdateWorld)->Arg(224)->Unit(benchmark::kMicrosecond);

}  // namespace
