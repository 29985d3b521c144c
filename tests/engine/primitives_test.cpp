/*
 * Tests the engine's primitive mesh builders for cube, sphere, cylinder and cone. Segment counts
 * out of range must return null and add no entity to the world. Valid shapes are checked, surface
 * by surface, for vertex and triangle counts, index validity, unit normals shared across seams,
 * sampled positions and UVs, cube face winding and smoothed corner normals. Each test only reads
 * the built surfaces through their accessors, and the fixture resets the world after every test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "support/world.h"

using namespace kestrel;

namespace {

class PrimitivesTest : public ::testing::Test {
protected:
    // Meshes made by the builders stay in the world's entity list, so without this reset the
    // emptiness check of a later test could see them.
    void TearDown() override { ResetWorld(); }
};

TEST_F(PrimitivesTest, OutOfRangeSegmentsGiveNullAndCreateNothing) {
    const std::vector<std::function<MeshPtr()>> makers = {
        [] { return TMesh::CreateSphere(1); },      [] { return TMesh::CreateSphere(101); },
        [] { return TMesh::CreateSphere(91); },     // more vertices than 16-bit indices address
        [] { return TMesh::CreateCylinder(2, 1); }, [] { return TMesh::CreateCylinder(101, 1); },
        [] { return TMesh::CreateCone(2, 1); },     [] { return TMesh::CreateCone(101, 0); },
    };
    // The index streamed with each failure names the maker that broke, in the order of the list
    // above.
    for (std::size_t i = 0; i < makers.size(); ++i) {
        EXPECT_EQ(makers[i](), nullptr) << i;
        // Checked after every maker, so a builder that fails part way and leaves an entity behind
        // is caught at once.
        EXPECT_TRUE(TGlobal::world_entities.IsEmpty()) << i;
    }
}

TEST_F(PrimitivesTest, VertexAndTriangleCounts) {
    struct Case {
        const char* what;
        std::function<MeshPtr()> make;
        // Entry i is compared with GetSurface(i + 1), since surfaces are numbered from 1.
        std::vector<std::array<int, 2>> surfaces;  // vertices, triangles
    };
    const std::vector<Case> cases = {
        {"cube", [] { return TMesh::CreateCube(); }, {{24, 12}}},
        {"sphere 2", [] { return TMesh::CreateSphere(2); }, {{16, 8}}},
        {"sphere 3", [] { return TMesh::CreateSphere(3); }, {{60, 24}}},
        {"sphere 90", [] { return TMesh::CreateSphere(90); }, {{8 * 90 * 90 - 4 * 90, 4 * 90 * 90 - 4 * 90}}},
        {"cylinder 3 solid", [] { return TMesh::CreateCylinder(3, 1); }, {{8, 6}, {6, 2}}},
        {"cylinder 8 solid 2", [] { return TMesh::CreateCylinder(8, 2); }, {{18, 16}}},
        {"cone 4 solid", [] { return TMesh::CreateCone(4, 1); }, {{9, 4}, {5, 3}}},
        {"cone 100 open", [] { return TMesh::CreateCone(100, 0); }, {{201, 100}}},
    };
    for (const auto& c : cases) {
        const auto m = c.make();
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(m->EntityClass(), "Mesh");
        ASSERT_EQ(m->CountSurfaces(), static_cast<int>(c.surfaces.size())) << c.what;
        for (std::size_t i = 0; i < c.surfaces.size(); ++i) {
            const auto s = m->GetSurface(static_cast<int>(i) + 1);
            EXPECT_EQ(s->no_verts, c.surfaces[i][0]) << c.what << " surface " << i + 1;
            EXPECT_EQ(s->no_tris, c.surfaces[i][1]) << c.what << " surface " << i + 1;
            // Every index of the surface must point at one of its own vertices.
            EXPECT_TRUE(s->IndicesValid()) << c.what;
        }
        // Each mesh is freed before the next case is built, so cases never share the world.
        m->FreeEntity();
    }
}

// Every normal is finite and unit length, and vertices at one position share their normal.
void ExpectSmoothUnitNormals(const TSurface& s, const char* what) {
    // Positions are rounded to steps of 1e-4 so that duplicate seam vertices map to one key:
    // 0.99999 and 1.00001 both become 10000.
    std::map<std::tuple<long, long, long>, std::array<float, 3>> seen;
    for (int v = 0; v < s.no_verts; ++v) {
        const std::array<float, 3> n = {s.VertexNX(v), s.VertexNY(v), s.VertexNZ(v)};
        // An ASSERT here returns only from this helper, so the caller goes on to the next surface.
        ASSERT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0f, 1e-5f) << what << " vertex " << v;
        const auto key = std::make_tuple(std::lround(s.VertexX(v) * 1e4f), std::lround(s.VertexY(v) * 1e4f),
                                         std::lround(s.VertexZ(v) * 1e4f));
        // The first vertex at a position records its normal, and each later vertex at that
        // position must match it.
        const auto [it, fresh] = seen.emplace(key, n);
        if (fresh) continue;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(it->second[i], n[i], 1e-5f) << what << " vertex " << v;
    }
}

TEST_F(PrimitivesTest, CurvedShapesHaveSmoothUnitNormals) {
    const std::vector<std::pair<const char*, MeshPtr>> meshes = {
        {"sphere 2", TMesh::CreateSphere(2)},      {"sphere 7", TMesh::CreateSphere(7)},
        {"cylinder 5", TMesh::CreateCylinder(5)}, {"cone 3", TMesh::CreateCone(3)},
        {"cone 16", TMesh::CreateCone(16)},  // its cap ends in a triangle without area
    };
    for (const auto& [what, m] : meshes)
        for (int i = 1; i <= m->CountSurfaces(); ++i) ExpectSmoothUnitNormals(*m->GetSurface(i), what);
}

TEST_F(PrimitivesTest, SampleVertices) {
    struct Sample {
        const char* what;
        MeshPtr mesh;
        int surface, vertex;
        std::array<float, 5> xyzuv;
    };
    const std::vector<Sample> samples = {
        {"cube 0", TMesh::CreateCube(), 1, 0, {-1, -1, -1, 0, 1}},
        {"cube 18", TMesh::CreateCube(), 1, 18, {1, 1, 1, 1, 0}},
        {"sphere north pole", TMesh::CreateSphere(3), 1, 0, {0, 1, 0, 1 - 1 / 12.0f, 0}},
        {"sphere first ring", TMesh::CreateSphere(3), 1, 2, {0, 0.5f, 0.8660254f, 1, 1 / 3.0f}},
        {"sphere next column", TMesh::CreateSphere(3), 1, 8, {0.75f, 0.5f, 0.4330127f, 5 / 6.0f, 1 / 3.0f}},
        {"sphere 2 equator", TMesh::CreateSphere(2), 1, 2, {0, 0, 1, 1, 0.5f}},
        {"cylinder top ring", TMesh::CreateCylinder(4), 1, 1, {1, 1, 0, 0.75f, 0}},
        {"cylinder bottom ring", TMesh::CreateCylinder(4), 1, 5, {0, -1, 1, 1, 1}},
        {"cylinder cap", TMesh::CreateCylinder(4), 2, 3, {1, -1, 0, 1, 0.5f}},
        {"cone apex", TMesh::CreateCone(4), 1, 0, {0, 1, 0, 1 - 0.125f, 0}},
        {"cone base", TMesh::CreateCone(4), 1, 1, {0, -1, 1, 1, 1}},
        {"cone second base", TMesh::CreateCone(4), 1, 2, {1, -1, 0, 0.75f, 1}},
        {"cone cap", TMesh::CreateCone(4), 2, 0, {0, -1, 1, 0.5f, 1}},
    };
    for (const auto& c : samples) {
        const auto s = c.mesh->GetSurface(c.surface);
        const int v = c.vertex;
        // UVs are read from texture set 0, and the expected values list x, y, z, u, v in that
        // order.
        const float got[] = {s->VertexX(v), s->VertexY(v), s->VertexZ(v), s->VertexU(v, 0), s->VertexV(v, 0)};
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.xyzuv[i], 1e-5f) << c.what << " " << i;
    }
}

TEST_F(PrimitivesTest, CubeHasHardFacesAndSecondTextureSet) {
    const auto s = TMesh::CreateCube()->GetSurface(1);
    // Vertices 0, 12 and 20 lie on the -z, -y and -x faces, and each carries its face's exact axis
    // normal, so no normal is shared across an edge.
    EXPECT_EQ(s->VertexNZ(0), -1.0f);
    EXPECT_EQ(s->VertexNY(12), -1.0f);
    EXPECT_EQ(s->VertexNX(20), -1.0f);
    for (int v = 0; v < 24; ++v) {
        // The builder fills texture set 1 with the same coordinates as set 0.
        EXPECT_EQ(s->VertexU(v, 1), s->VertexU(v, 0));
        EXPECT_EQ(s->VertexV(v, 1), s->VertexV(v, 0));
    }
    const int first[] = {s->TriangleVertex(0, 0), s->TriangleVertex(0, 1), s->TriangleVertex(0, 2)};
    const int last[] = {s->TriangleVertex(11, 0), s->TriangleVertex(11, 1), s->TriangleVertex(11, 2)};
    EXPECT_EQ((std::array<int, 3>{first[0], first[1], first[2]}), (std::array<int, 3>{0, 1, 2}));
    // The first and last triangles fix the index order of the 12 triangles over the 24 vertices.
    EXPECT_EQ((std::array<int, 3>{last[0], last[1], last[2]}), (std::array<int, 3>{16, 21, 20}));
    // Every face points outwards.
    for (int t = 0; t < 12; ++t) {
        const int v = s->TriangleVertex(t, 0);
        // A positive dot product of the triangle normal and its first vertex's normal shows the
        // winding faces the same way as the outward vertex normal.
        const float out = s->TriangleNX(t) * s->VertexNX(v) + s->TriangleNY(t) * s->VertexNY(v) +
                          s->TriangleNZ(t) * s->VertexNZ(v);
        EXPECT_GT(out, 0.0f) << t;
    }
}

TEST_F(PrimitivesTest, SmoothedCubeCornersShareWeightedNormal) {
    const auto m = TMesh::CreateCube();
    m->UpdateNormals();
    const auto s = m->GetSurface(1);
    // Corner (-1, -1, -1): both -z triangles touch it, one of the -y and one of the -x.
    const float k = 1.0f / std::sqrt(6.0f);
    for (const int v : {0, 12, 20}) {
        EXPECT_NEAR(s->VertexNX(v), -k, 1e-6f) << v;
        EXPECT_NEAR(s->VertexNY(v), -k, 1e-6f) << v;
        EXPECT_NEAR(s->VertexNZ(v), -2 * k, 1e-6f) << v;
    }
}

}  // namespace
