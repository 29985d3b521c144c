#pragma once
// Test helper: an empty scene (entities, rules, picks) around each test, and quad geometry.

#include <gtest/gtest.h>

#include <memory>

#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pick.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "world.h"

using namespace kestrel;

class SceneWorldTest : public ::testing::Test {
protected:
    static void Empty() {
        ResetWorld();
        TPick::last_pick = TPickResult{};
    }
    void SetUp() override { Empty(); }
    void TearDown() override { Empty(); }

    static std::shared_ptr<TPivot> Pivot(float x, float y, float z) {
        auto p = TPivot::CreatePivot(nullptr);
        p->PositionEntity(x, y, z, 0);
        return p;
    }
};

// A pivot at (x, y, z) with a sphere of `radius` that line picks hit.
inline std::shared_ptr<TPivot> Ball(float x, float y, float z, float radius) {
    auto p = TPivot::CreatePivot(nullptr);
    p->PositionEntity(x, y, z, 0);
    p->EntityRadius(radius, 0);
    p->EntityPickMode(1, 0);
    return p;
}

// Adds to `s` the parallelogram o, o + u, o + v, o + u + v (API coordinates) as two triangles
// whose front faces u x v.
inline void AddQuad(TSurface& s, float ox, float oy, float oz, float ux, float uy, float uz, float vx, float vy,
                    float vz) {
    const int b = s.no_verts;
    s.AddVertex(ox, oy, oz);
    s.AddVertex(ox + ux, oy + uy, oz + uz);
    s.AddVertex(ox + vx, oy + vy, oz + vz);
    s.AddVertex(ox + ux + vx, oy + uy + vy, oz + uz + vz);
    s.AddTriangle(b, b + 1, b + 2);
    s.AddTriangle(b + 2, b + 1, b + 3);
}

// A mesh holding one floor square of side 2 * half at height y, facing up.
inline std::shared_ptr<TMesh> Floor(float y, float half) {
    auto m = TMesh::CreateMesh();
    AddQuad(*m->CreateSurface(), -half, y, -half, 0, 0, 2 * half, 2 * half, 0, 0);
    return m;
}
