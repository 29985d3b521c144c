/*
 * Checks how a mesh's collision tree turns its surfaces into one flat triangle list. TreeCheck
 * builds a ColMesh that joins the surfaces with running vertex offsets and leaves out triangles
 * that name vertices past their surface's end. It rebuilds only after a geometry change raises
 * reset_col_tree, and copies of a mesh share the same tree object. TargetPlacement is checked on
 * its own, turning a TMatrix into an Xform3 with z mirrored. Fixture tests end with ResetWorld so
 * meshes never carry into the next test.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "collision/colmesh.h"
#include "collision/geometry.h"
#include "engine/ColTree.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "support/world.h"

using namespace kestrel;

namespace {

class ColTreeTest : public ::testing::Test {
protected:
    void TearDown() override { ResetWorld(); }
};

// A surface of n vertices at x = 0..n-1, API z = 1, with the given triangles.
SurfacePtr AddSurface(TMesh& m, int n, const std::vector<std::array<int, 3>>& tris) {
    auto s = m.CreateSurface();
    for (int i = 0; i < n; ++i) s->AddVertex(static_cast<float>(i), 0, 1);
    for (const auto& t : tris) s->AddTriangle(t[0], t[1], t[2]);
    return s;
}

// Flattens each collision triangle into its surface number, three joined vertex indices and its
// index within its own surface, so a whole list compares in one EXPECT_EQ.
std::vector<std::array<int, 5>> Triangles(const ColMesh& c) {  // surface, v0, v1, v2, index
    std::vector<std::array<int, 5>> out;
    for (const auto& t : c.tris)
        out.push_back({t.surface, static_cast<int>(t.vert0), static_cast<int>(t.vert1), static_cast<int>(t.vert2),
                       t.index});
    return out;
}

TEST_F(ColTreeTest, SurfacesJoinWithRunningVertexOffsets) {
    auto m = TMesh::CreateMesh();
    AddSurface(*m, 4, {{0, 1, 2}, {1, 2, 3}});
    AddSurface(*m, 5, {});    // no triangles: adds nothing, shifts nothing
    m->CreateSurface();       // nothing at all
    AddSurface(*m, 3, {{2, 1, 0}});
    m->col_tree->TreeCheck(*m);
    const ColMesh* c = m->col_tree->c_col_tree;
    ASSERT_TRUE(c);
    // Surface 4's triangle (2, 1, 0) becomes (6, 5, 4). The offset is 4, the vertex count of
    // surface 1 alone, because surfaces 2 and 3 add no triangles. The surface number stays 4
    // rather than counting only the surfaces that joined.
    EXPECT_EQ(Triangles(*c), (std::vector<std::array<int, 5>>{{1, 0, 1, 2, 0}, {1, 1, 2, 3, 1}, {4, 6, 5, 4, 0}}));
    // 7 = the 4 vertices of surface 1 plus the 3 of surface 4; the 5 vertices of the surface
    // without triangles are not copied.
    ASSERT_EQ(c->verts.size(), 7u);
    // Joined vertex 6 is surface 4's vertex 2, added at (2, 0, 1).
    EXPECT_EQ(c->verts[6].x, 2.0f);
    EXPECT_EQ(c->verts[6].z, 1.0f);  // API handedness
}

TEST_F(ColTreeTest, TrianglesPastTheVerticesAreLeftOutKeepingNumbers) {
    auto m = TMesh::CreateMesh();
    AddSurface(*m, 3, {{0, 1, 7}, {0, 1, 2}});
    m->col_tree->TreeCheck(*m);
    // Triangle 0 names vertex 7 of a three-vertex surface and is dropped, yet the kept triangle
    // keeps its own index 1 instead of being renumbered to 0.
    EXPECT_EQ(Triangles(*m->col_tree->c_col_tree), (std::vector<std::array<int, 5>>{{1, 0, 1, 2, 1}}));
}

TEST_F(ColTreeTest, IndicesPast65536DoNotWrap) {
    auto m = TMesh::CreateMesh();
    AddSurface(*m, 40000, {{0, 1, 2}});
    AddSurface(*m, 30000, {{29997, 29998, 29999}});
    m->col_tree->TreeCheck(*m);
    const auto tris = Triangles(*m->col_tree->c_col_tree);
    ASSERT_EQ(tris.size(), 2u);
    // The second surface is offset by 40000, so its vertices 29997..29999 become 69997..69999,
    // beyond the 65535 a 16-bit index could hold.
    EXPECT_EQ(tris[1], (std::array<int, 5>{2, 69997, 69998, 69999, 0}));
}

TEST_F(ColTreeTest, RebuildsOnlyAfterAGeometryChangeAndIsSharedWithCopies) {
    auto m = TMesh::CreateMesh();
    AddSurface(*m, 3, {{0, 1, 2}});
    m->col_tree->TreeCheck(*m);
    const ColMesh* first = m->col_tree->c_col_tree;
    m->col_tree->TreeCheck(*m);
    // A second TreeCheck with nothing changed returns the same ColMesh pointer, so no rebuild took
    // place.
    EXPECT_EQ(m->col_tree->c_col_tree, first);

    auto copy = std::dynamic_pointer_cast<TMesh>(m->CopyEntity(nullptr));
    // The copy holds the very same tree object, so a change made through the copy raises
    // reset_col_tree on the tree the original reads too.
    ASSERT_EQ(copy->col_tree, m->col_tree);
    copy->ScaleMesh(2, 2, 2);
    EXPECT_EQ(m->col_tree->reset_col_tree, 1);
    m->col_tree->TreeCheck(*m);
    EXPECT_EQ(m->col_tree->reset_col_tree, 0);
    ASSERT_TRUE(m->col_tree->c_col_tree);
    // Vertex 2 was built at x = 2; after the copy's scale by 2 the rebuilt tree reads 4, so the
    // rebuild picked up the scaled geometry.
    EXPECT_EQ(m->col_tree->c_col_tree->verts[2].x, 4.0f);
}

// The first case translates by z = -3 and expects pos.z = 3, which is the mirroring of z between
// the matrix and the collision placement.
TEST(ColTreePlacement, MirrorsZOfTheWorldMatrix) {
    struct Case {
        const char* what;
        void (*build)(TMatrix&);
        std::array<float, 12> ijkpos;
    };
    const Case cases[] = {
        {"moved to (1, 2, 3)", [](TMatrix& m) { m.Translate(1, 2, -3); }, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}},
        // Yaw 90 faces -x: local +x (right) becomes world +z, local +z world -x.
        {"yaw 90", [](TMatrix& m) { m.RotateYaw(90); }, {0, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0, 0}},
        {"scaled", [](TMatrix& m) { m.Scale(2, 3, 4); }, {2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
    };
    // Scratch objects reused by every case; each TargetPlacement call overwrites them.
    Vec3 i{}, j{}, k{}, pos{};
    Mat3 m3{};
    Xform3 x{};
    for (const auto& c : cases) {
        TMatrix m;
        m.LoadIdentity();
        c.build(m);
        // TargetPlacement writes into the buffers it is given and returns the address of the
        // Xform3 passed in, so the result is read from x.
        EXPECT_EQ(TColTree::TargetPlacement(m, &i, &j, &k, &pos, &m3, &x), &x);
        const float got[] = {x.mat.i.x, x.mat.i.y, x.mat.i.z, x.mat.j.x, x.mat.j.y, x.mat.j.z,
                             x.mat.k.x, x.mat.k.y, x.mat.k.z, x.pos.x,   x.pos.y,   x.pos.z};
        for (int n = 0; n < 12; ++n) EXPECT_NEAR(got[n], c.ijkpos[n], 1e-6f) << c.what << " " << n;
    }
}

}  // namespace
