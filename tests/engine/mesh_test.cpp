/*
 * Tests TMesh: its bounds and cull radius, surface lookup, copying of meshes and bones, merging
 * through AddMesh, CollapseAnimMesh and CollapseChildren, fitting, vertex edits, flipping, alpha
 * marking and normal updates. Each test runs in the MeshTest fixture, which calls ResetWorld after
 * every test. Most merge expectations are traced by hand: small helpers build one-triangle
 * surfaces or strips, then read back vertex x values or triangle corners to show where each source
 * landed. One randomized test builds the same scene twice from a seed. It runs one copy through
 * the engine and the other through a plain move-then-add sequence per mesh in pre-order, then
 * compares the two byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Brush.h"
#include "engine/ColTree.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "support/plain_merge.h"
#include "support/world.h"

using namespace kestrel;

namespace {

class MeshTest : public ::testing::Test {
protected:
    // The randomized merge test also calls ResetWorld itself between seeds, inside a single test
    // body.
    void TearDown() override { ResetWorld(); }
};

// A surface holding one triangle at the given API corners.
SurfacePtr AddTri(TMesh& m, std::array<float, 9> p, const BrushPtr& brush = nullptr) {
    // The brush goes to CreateSurface, which stores a copy rather than the pointer (see
    // SurfacesAreCountedFromOne). Callers that need a null surface brush clear it after this
    // returns, as the collapse helpers do.
    auto s = m.CreateSurface(brush);
    // Vertex i takes p[3i], p[3i+1] and p[3i+2]. The triangle joins vertices 0, 1 and 2 in that
    // order, so its winding follows the order of the nine values.
    for (int i = 0; i < 3; ++i) s->AddVertex(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    s->AddTriangle(0, 1, 2);
    return s;
}

TEST_F(MeshTest, EmptyMeshBoundsAreInverted) {
    // A mesh with no vertices keeps inverted bounds, so width and depth read -2e9 rather than
    // zero. Creation also registers the mesh in world_entities.
    auto m = TMesh::CreateMesh();
    EXPECT_EQ(m->EntityClass(), "Mesh");
    EXPECT_TRUE(TGlobal::world_entities.Contains(m.get()));
    EXPECT_EQ(m->MeshWidth(), -2000000000.0f);
    EXPECT_EQ(m->MeshDepth(), -2000000000.0f);
    // The cull radius is sqrt(3) times the largest half extent: 2e9 / 2 = 1e9 gives about 1.732e9,
    // and the 1e3 tolerance allows for float rounding at that size.
    EXPECT_NEAR(m->cull_radius, 1.7320508e9f, 1e3f);
    EXPECT_EQ(m->reset_bounds, 0);
}

// Bounds are recomputed only when reset_bounds asks for it; mesh-level edits set the flag, but
// edits made directly on a surface do not.
TEST_F(MeshTest, BoundsAndCullRadiusAreLazy) {
    auto m = TMesh::CreateMesh();
    auto s = AddTri(*m, {-1, 0, 0, 3, 0, 0, 0, 1, 2});
    // The corners span x from -1 to 3, y from 0 to 1 and z from 0 to 2, giving width 4, height 1
    // and depth 2.
    EXPECT_EQ(m->MeshWidth(), 4.0f);
    EXPECT_EQ(m->MeshHeight(), 1.0f);
    EXPECT_EQ(m->MeshDepth(), 2.0f);
    EXPECT_FLOAT_EQ(m->min_z, 0.0f);  // API z
    EXPECT_FLOAT_EQ(m->max_z, 2.0f);
    // The largest half extent is 4 / 2 = 2, so the radius is sqrt(3) * 2, about 3.46.
    EXPECT_FLOAT_EQ(m->cull_radius, std::sqrt(3.0f) * 2.0f);

    s->VertexCoords(1, 9, 0, 0);  // not through the mesh: bounds stay until marked
    EXPECT_EQ(m->MeshWidth(), 4.0f);
    // Scaling by one moves no vertex but marks the bounds, so the next read sees x from -1 to 9, a
    // width of 10.
    m->ScaleMesh(1, 1, 1);
    EXPECT_EQ(m->MeshWidth(), 10.0f);

    // A radius set through MeshCullRadius is stored negated (5 becomes -5), and GetBounds leaves a
    // negative radius alone even when forced to recompute.
    m->MeshCullRadius(5);
    m->reset_bounds = 1;
    m->GetBounds();
    EXPECT_EQ(m->cull_radius, -5.0f);  // fixed radius left alone
}

TEST_F(MeshTest, SurfacesAreCountedFromOne) {
    auto m = TMesh::CreateMesh();
    auto red = TBrush::CreateBrush(255, 0, 0);
    // Both triangles are identical, so only the brush tells the two surfaces apart.
    auto s1 = AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    auto s2 = AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0}, red);
    EXPECT_EQ(m->CountSurfaces(), 2);
    EXPECT_EQ(m->GetSurface(1), s1);
    EXPECT_EQ(m->GetSurface(2), s2);
    // Index 0 and any index past the count return null; surfaces are numbered from 1.
    EXPECT_EQ(m->GetSurface(0), nullptr);
    EXPECT_EQ(m->GetSurface(3), nullptr);
    EXPECT_NE(s2->brush, red);  // a copy
    // FindSurface matches brushes by content: s2 holds a copy of red, not red itself, and is still
    // found, while an unused blue brush finds nothing.
    EXPECT_EQ(m->FindSurface(red), s2);
    EXPECT_EQ(m->FindSurface(TBrush::CreateBrush(0, 0, 255)), nullptr);
    // The counts sum over all surfaces: two surfaces with three vertices and one triangle each.
    EXPECT_EQ(m->CountVertices(), 6);
    EXPECT_EQ(m->CountTriangles(), 2);
}

TEST_F(MeshTest, CopySharesSurfacesAndCollisionTree) {
    auto m = TMesh::CreateMesh();
    AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    m->EntityColor(0, 255, 0);
    // A copy made without a parent is still registered in world_entities. It shares the surface
    // list and collision tree by pointer, but gets its own entity brush.
    auto c = std::dynamic_pointer_cast<TMesh>(m->CopyEntity(nullptr));
    ASSERT_TRUE(c);
    EXPECT_TRUE(TGlobal::world_entities.Contains(c.get()));
    EXPECT_EQ(c->surf_list, m->surf_list);
    EXPECT_EQ(c->col_tree, m->col_tree);
    EXPECT_NE(c->brush, m->brush);
    // The original was coloured (0, 255, 0) before copying, so a red of 0 shows the copy's brush
    // carries the same values.
    EXPECT_EQ(c->brush->red, 0.0f);

    // The copy's count grows to 2 while the original's stays at 1, yet both see the new surface
    // through the shared list.
    auto extra = c->CreateSurface();
    EXPECT_EQ(c->CountSurfaces(), 2);
    EXPECT_EQ(m->CountSurfaces(), 1);
    EXPECT_EQ(m->GetSurface(2), extra);  // found through the shared list
}

TEST_F(MeshTest, CopyCollectsItsOwnBonesDepthFirst) {
    // The copy must collect its bones depth-first through its own hierarchy, including b3, which
    // is reached only through a pivot. Each collected bone must be a new object.
    auto m = TMesh::CreateMesh();
    auto b1 = std::make_shared<TBone>();
    b1->AddParent(m);
    b1->NameEntity("b1");
    auto b2 = std::make_shared<TBone>();
    b2->AddParent(b1);
    b2->NameEntity("b2");
    auto pivot = TPivot::CreatePivot(m);
    auto b3 = std::make_shared<TBone>();
    b3->AddParent(pivot);
    b3->NameEntity("b3");
    // A hand-built animation surface; the copy must duplicate it rather than share the pointer.
    auto a = std::make_shared<TSurface>();
    a->no_verts = 2;
    a->vert_coords = {1, 2, 3, 4, 5, 6};
    a->vert_bone1_no = {1, 2, 0};
    m->anim_surf_list.AddLast(a);

    auto c = std::dynamic_pointer_cast<TMesh>(m->CopyEntity(nullptr));
    ASSERT_EQ(c->bones.size(), 3u);
    const char* names[] = {"b1", "b2", "b3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c->bones[i]->EntityName(), names[i]);
        EXPECT_NE(c->bones[i], b1);
    }
    ASSERT_EQ(c->anim_surf_list.Count(), 1u);
    const auto ca = c->anim_surf_list.First();
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->vert_coords, a->vert_coords);
    EXPECT_EQ(ca->vert_bone1_no, a->vert_bone1_no);
    // The copied animation surface carries reset_vbo -1, the same value AddMesh leaves on the
    // surfaces it fills.
    EXPECT_EQ(ca->reset_vbo, -1);

    // FreeEntity empties both the bone list and the animation surface list, and removes the copy
    // from world_entities.
    c->FreeEntity();
    EXPECT_TRUE(c->bones.empty());
    EXPECT_TRUE(c->anim_surf_list.IsEmpty());
    EXPECT_FALSE(TGlobal::world_entities.Contains(c.get()));
}

TEST_F(MeshTest, BoneCopyOwnsItsKeysAndKeepsDefaultCollisionSettings) {
    auto holder = TMesh::CreateMesh();
    // The holder's x of 10 affects only the original; the copy is placed under target, which sits
    // at y 5.
    holder->PositionEntity(10, 0, 0, 0);
    auto bone = std::make_shared<TBone>();
    bone->AddParent(holder);
    bone->EntityListAdd(TGlobal::world_entities);
    // The bone's local position is (1, 2, 3). The fields n_px, n_qw, keys and inv_mat are set by
    // hand so the test can check how the copy treats each one.
    bone->PositionEntity(1, 2, 3, 0);
    bone->n_px = 4.0f;
    bone->n_qw = -1.0f;
    bone->keys = std::make_shared<TAnimationKeys>();
    bone->keys->px[0] = 7.0f;
    bone->inv_mat = std::make_shared<TMatrix>();
    bone->inv_mat->LoadIdentity();
    // Collision type 5, pick mode and radius are given to the original only; the copy must come
    // back with default settings.
    bone->EntityType(5, 0);
    bone->EntityPickMode(2, 1);
    bone->EntityRadius(3, 4);
    auto tip = std::make_shared<TBone>();
    tip->AddParent(bone);
    tip->EntityListAdd(TGlobal::world_entities);
    tip->PositionEntity(0, 1, 0, 0);

    auto target = TPivot::CreatePivot(nullptr);
    target->PositionEntity(0, 5, 0, 0);
    auto c = std::dynamic_pointer_cast<TBone>(bone->CopyEntity(target));
    ASSERT_TRUE(c);
    EXPECT_TRUE(TGlobal::world_entities.Contains(c.get()));
    // Placed from its own local values under the new parent, subtree included.
    EXPECT_FLOAT_EQ(c->EntityX(1), 1.0f);
    // World y is target's 5 plus the bone's local 2. Target sits on the y axis, so x and z come
    // straight from the local values.
    EXPECT_FLOAT_EQ(c->EntityY(1), 7.0f);
    EXPECT_FLOAT_EQ(c->EntityZ(1), 3.0f);
    ASSERT_EQ(c->CountChildren(), 1);
    // The copied child keeps its local y of 1 on top of the copy's 7, giving 8.
    EXPECT_FLOAT_EQ(c->GetChild(1)->EntityY(1), 8.0f);

    EXPECT_EQ(c->n_px, 4.0f);
    EXPECT_EQ(c->n_qw, -1.0f);
    ASSERT_TRUE(c->keys);
    // keys is a deep copy: writing 9 into the copy's first key leaves the original's 7 in place.
    EXPECT_NE(c->keys, bone->keys);
    c->keys->px[0] = 9.0f;
    EXPECT_EQ(bone->keys->px[0], 7.0f);
    ASSERT_TRUE(c->inv_mat);
    EXPECT_NE(c->inv_mat, bone->inv_mat);
    EXPECT_NE(c->mat2, bone->mat2);

    EXPECT_EQ(c->collision_type, 0);
    EXPECT_EQ(c->pick_mode, 0);
    EXPECT_EQ(c->radius_x, 1.0f);
    EXPECT_EQ(c->radius_y, 1.0f);
    // The copy is in neither the pickable list nor type list 5, while the original stays in type
    // list 5.
    EXPECT_FALSE(TGlobal::pickable_entities.Contains(c.get()));
    EXPECT_FALSE(TGlobal::collision_type_lists[5]->Contains(c.get()));
    EXPECT_TRUE(TGlobal::collision_type_lists[5]->Contains(bone.get()));
}

TEST_F(MeshTest, AddMeshMergesByBrush) {
    // Source surfaces 1 and 2 share the brush CreateSurface gives by default, so they merge. The
    // empty surface is dropped, and the blue one becomes a second destination surface.
    auto src = TMesh::CreateMesh();
    AddTri(*src, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    auto s2 = AddTri(*src, {5, 0, 0, 6, 0, 0, 5, 1, 0});
    s2->VertexColor(2, 10, 20, 30, 0.5f);
    s2->VertexTexCoords(2, 0.25f, 0.5f, 0, 1);
    src->CreateSurface();  // neither vertices nor triangles: skipped
    auto loose = src->CreateSurface(TBrush::CreateBrush(0, 0, 255));
    loose->AddVertex(7, 7, 7);  // vertices without triangles: copied

    auto dest = TMesh::CreateMesh();
    // Cleared first so the test shows that AddMesh sets it.
    dest->reset_bounds = 0;
    src->AddMesh(dest);
    ASSERT_EQ(dest->CountSurfaces(), 2);
    const auto d1 = dest->GetSurface(1);
    ASSERT_EQ(d1->no_verts, 6);
    ASSERT_EQ(d1->no_tris, 2);
    // Merged triangle indices are offset by the vertex count already present, so the second
    // triangle becomes (3, 4, 5).
    EXPECT_EQ(d1->TriangleVertex(1, 0), 3);
    EXPECT_EQ(d1->TriangleVertex(1, 2), 5);
    EXPECT_EQ(d1->VertexX(3), 5.0f);
    // Vertex 5 is source surface 2's vertex 2, carrying blue 30, alpha 0.5 and its second texture
    // set across.
    EXPECT_NEAR(d1->VertexBlue(5), 30.0f, 1e-3);
    EXPECT_EQ(d1->VertexAlpha(5), 0.5f);
    EXPECT_EQ(d1->VertexU(5, 1), 0.25f);
    EXPECT_EQ(d1->reset_vbo, -1);
    const auto d2 = dest->GetSurface(2);
    EXPECT_EQ(d2->no_verts, 1);
    EXPECT_EQ(d2->brush->blue, 1.0f);
    EXPECT_NE(d2->brush, loose->brush);
    // AddMesh marks both the destination's bounds and its collision tree for rebuilding.
    EXPECT_EQ(dest->reset_bounds, 1);
    EXPECT_EQ(dest->col_tree->reset_col_tree, 1);

    // Into itself: each surface doubles once, from the counts taken before.
    src->AddMesh(src);
    // Vertex counts before the merge are 3, 3, 0 and 1. Surface 1 gains its own 3 plus surface 2's
    // 3, since it is the first surface with that brush, reaching 9 vertices and 3 triangles.
    // Surface 2 stays at 3, and surface 4 goes from 1 to 2.
    EXPECT_EQ(src->CountSurfaces(), 4);
    EXPECT_EQ(src->GetSurface(1)->no_verts, 9);  // surface 2 merged into 1 too
    EXPECT_EQ(src->GetSurface(1)->no_tris, 3);
    EXPECT_EQ(src->GetSurface(2)->no_verts, 3);
    EXPECT_EQ(src->GetSurface(4)->no_verts, 2);
    // After the self-merge, every triangle index must still point inside its surface.
    EXPECT_TRUE(src->GetSurface(1)->IndicesValid());

    // CopyMesh merges by brush again: 9 + 3 = 12 vertices in one surface plus 2 in the blue one,
    // 14 in all.
    auto copy = src->CopyMesh();
    EXPECT_EQ(copy->CountSurfaces(), 2);
    EXPECT_EQ(copy->CountVertices(), 14);
}

// The x of corner 0 of each triangle of each surface: with one triangle per source at x =
// tag, where every source landed.
std::vector<std::vector<float>> TriangleTags(const TMesh& m) {
    // There is one inner vector per surface, empty surfaces included, so the outer size equals the
    // surface count.
    std::vector<std::vector<float>> out;
    for (int i = 1; i <= m.CountSurfaces(); ++i) {
        const auto s = m.GetSurface(i);
        out.emplace_back();
        for (int t = 0; t < s->no_tris; ++t) out.back().push_back(s->VertexX(s->TriangleVertex(t, 0)));
    }
    return out;
}

TEST_F(MeshTest, CollapseMergesIntoTheFirstSurfaceWithAnEqualBrush) {
    // tex and twin are separate objects with equal fields; the expected layout shows brushes
    // compare textures by pointer.
    auto tex = std::make_shared<TTexture>();
    auto twin = std::make_shared<TTexture>();  // equal fields, another object
    auto textured = [](const TexturePtr& t) {
        auto b = TBrush::CreateBrush(9, 9, 9);
        b->tex[0] = t;
        b->no_texs = 1;
        return b;
    };
    auto a = TBrush::CreateBrush(0, 255, 255);
    auto a_neg = a->Copy();
    a_neg->red = -0.0f;  // compares equal to 0.0
    auto b = TBrush::CreateBrush(255, 0, 0);
    auto nan = TBrush::CreateBrush(1, 2, 3);
    nan->green = std::nanf("");  // equals nothing, not even a copy of itself
    const auto t1 = textured(tex), t1_again = textured(tex), t2 = textured(twin);
    const BrushPtr none;

    // One triangle at x = tag per surface; a null brush is set after creation.
    auto add = [](TMesh& m, float tag, const BrushPtr& brush) {
        auto s = AddTri(m, {tag, 0, 0, tag, 1, 0, tag, 0, 1}, brush);
        // Clears whatever brush CreateSurface stored, so a null source brush really is null.
        if (!brush) s->brush = nullptr;
    };
    auto dest = TMesh::CreateMesh();
    add(*dest, 100, b);
    dest->CreateSurface()->brush = nullptr;  // empty, null brush
    add(*dest, 101, b);                      // equal to surface 1: never reached

    auto root = TMesh::CreateMesh();
    // Grandchild hangs under a pivot under child. Pre-order therefore visits root, child,
    // grandchild, then sibling, the order tags 1 to 14 follow.
    auto child = TMesh::CreateMesh(root);
    auto grandchild = TMesh::CreateMesh(TPivot::CreatePivot(child));
    auto sibling = TMesh::CreateMesh(root);
    const std::vector<std::pair<TMesh*, std::vector<std::pair<float, BrushPtr>>>> sources = {
        {root.get(), {{1, a}, {2, b}, {3, nan}, {4, a_neg}}},
        {child.get(), {{5, t1}, {6, nan}, {7, none}, {8, a}}},
        {grandchild.get(), {{9, b}, {10, t2}, {11, t1_again}, {12, a_neg}}},
        {sibling.get(), {{13, nan}, {14, b}}},
    };
    for (const auto& [mesh, surfs] : sources)
        for (const auto& [tag, brush] : surfs) add(*mesh, tag, brush);

    // Each source surface goes into the first destination surface, existing or newly added, whose
    // brush compares equal. An unmatched brush appends a new surface, in the order the brushes are
    // first met.
    root->CollapseAnimMesh(dest);
    const std::vector<std::vector<float>> want = {
        {100, 2, 9, 14},  // b
        {7},              // null brush
        {101},            // b again
        {1, 4, 8, 12},    // a, 0.0 and -0.0
        {3},              // each NaN on its own
        {5, 11},          // the same texture object
        {6},
        {10},             // an equal texture, another object
        {13},
    };
    // Tags 3, 6 and 13 get three separate surfaces, because a brush holding NaN never equals
    // another.
    EXPECT_EQ(TriangleTags(*dest), want);
    // Streaming i into each expectation names the surface whose indices fail.
    for (int i = 1; i <= dest->CountSurfaces(); ++i) EXPECT_TRUE(dest->GetSurface(i)->IndicesValid()) << i;
}

// A surface of `verts` vertices at (v, tag, 0) with triangles (3i, 3i + 1, 3i + 2) over them.
void AddStrip(TMesh& m, int verts, float tag, const BrushPtr& brush) {
    // Leftover vertices beyond the last full triple get no triangle; 40000 vertices give 13333
    // triangles.
    auto s = m.CreateSurface(brush);
    for (int v = 0; v < verts; ++v) s->AddVertex(static_cast<float>(v), tag, 0);
    for (int t = 0; t + 2 < verts; t += 3) s->AddTriangle(t, t + 1, t + 2);
}

using Corners = std::vector<std::array<float, 3>>;  // three per triangle

// Corners are recorded by position rather than by index, so the comparison survives the index
// offset that merging adds.
Corners TriangleCorners(const TSurface& s) {
    Corners out;
    for (int t = 0; t < s.no_tris; ++t)
        for (int c = 0; c < 3; ++c) {
            const int v = s.TriangleVertex(t, c);
            out.push_back({s.VertexX(v), s.VertexY(v), s.VertexZ(v)});
        }
    return out;
}

TEST_F(MeshTest, CollapseKeepsSurfacesWithin65536Vertices) {
    // 65536 is the most vertices 16-bit triangle indices can address; tris holds std::uint16_t, as
    // the doubling test shows.
    struct Case {
        const char* what;
        bool empty_dest_surface;  // dest starts with an empty surface of the same brush
        int on_root;              // the first sources are the root's surfaces, the rest one child mesh each
        std::vector<int> verts;   // of each source
        std::vector<std::vector<int>> layout;  // sources in each collapsed surface, in order
    };
    // Third case traced: 60000 opens surface 1. The first 10000 would make 70000 there, so it
    // opens surface 2, and the second 10000 joins it at 20000. The 5000 then fits surface 1 at
    // 65000, the first with room. In the last case, dest's empty surface cannot take 70000, so
    // that source opens surface 2 and the 30 fills surface 1.
    const Case cases[] = {
        {"two of 40000 stay apart", false, 2, {40000, 40000}, {{0}, {1}}},
        {"a small later source fits the first", false, 2, {40000, 40000, 300}, {{0, 2}, {1}}},
        {"the next surface with room, then the first again", false, 0, {60000, 10000, 10000, 5000},
         {{0, 3}, {1, 2}}},
        {"exactly 65536 merge", false, 1, {32768, 32768}, {{0, 1}}},
        {"a source past 65536 takes a new surface", true, 1, {70000, 30}, {{1}, {0}}},
    };
    const auto brush = TBrush::CreateBrush(10, 20, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dest = TMesh::CreateMesh();
        if (c.empty_dest_surface) dest->CreateSurface(brush);
        auto root = TMesh::CreateMesh();
        std::vector<Corners> want;
        for (std::size_t i = 0; i < c.verts.size(); ++i) {
            // Sources below on_root become extra surfaces of the root. Each later source gets its
            // own child mesh, so pre-order order matches source index.
            auto mesh = static_cast<int>(i) < c.on_root ? root : TMesh::CreateMesh(root);
            AddStrip(*mesh, c.verts[i], static_cast<float>(i), brush);
            // The newest surface of the mesh is the one AddStrip just made.
            want.push_back(TriangleCorners(*mesh->GetSurface(mesh->CountSurfaces())));
        }

        root->CollapseAnimMesh(dest);
        EXPECT_EQ(dest->CountSurfaces(), static_cast<int>(c.layout.size()));
        // Limited by both counts, so a wrong surface count is reported once and layout is never
        // indexed past its end.
        for (int k = 1; k <= dest->CountSurfaces() && k <= static_cast<int>(c.layout.size()); ++k) {
            const auto s = dest->GetSurface(k);
            int verts = 0;
            Corners corners;
            for (const int i : c.layout[k - 1]) {
                verts += c.verts[i];
                corners.insert(corners.end(), want[i].begin(), want[i].end());
            }
            EXPECT_EQ(s->no_verts, verts) << "surface " << k;
            EXPECT_TRUE(TBrush::CompareBrushes(s->brush, brush)) << "surface " << k;
            const Corners got = TriangleCorners(*s);
            EXPECT_EQ(got.size(), corners.size()) << "surface " << k;
            std::size_t wrong = 0, first = 0;
            for (std::size_t j = 0; j < std::min(got.size(), corners.size()); ++j) {
                // The post-increment test records only the index of the first mismatch while still
                // counting all of them.
                if (got[j] != corners[j] && wrong++ == 0) first = j;
            }
            EXPECT_EQ(wrong, 0u) << "surface " << k << ", first at corner " << first;
        }
    }
}

// The x of every vertex of every listed surface, in list order.
std::vector<float> VertexXs(const TMesh& m) {
    std::vector<float> out;
    // Walks the whole shared surface list, not just the mesh's counted surfaces, so surfaces
    // reached only through a copy appear too.
    for (const auto& s : *m.surf_list)
        for (int v = 0; v < s->no_verts; ++v) out.push_back(s->VertexX(v));
    return out;
}

TEST_F(MeshTest, CollapseMovesAndAddsEachMeshBeforeTheNext) {
    const std::array<float, 9> at0 = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    {
        SCOPED_TRACE("a mesh and its copy: the copy's move follows the mesh's addition");
        auto pivot = TPivot::CreatePivot(nullptr);
        auto mesh = TMesh::CreateMesh(pivot);
        AddTri(*mesh, at0);
        // The copy shares mesh's surface list and is placed at x 1000 under the same pivot.
        mesh->CopyEntity(pivot)->PositionEntity(1000, 0, 0, 0);
        auto dest = TMesh::CreateMesh();
        TMesh::CollapseChildren(pivot, dest);
        // The mesh is moved (by identity) and added as 0, 1, 2 before the copy moves the shared
        // surface by 1000 and adds it again. Moving both first would have given 1000 to 1002
        // twice.
        EXPECT_EQ(VertexXs(*dest), (std::vector<float>{0, 1, 2, 1000, 1001, 1002}));
    }
    {
        SCOPED_TRACE("a root whose child is its copy");
        auto root = TMesh::CreateMesh();
        AddTri(*root, at0);
        // The root stays at the origin and is added first; its child copy then moves the shared
        // surface to 50 to 52 and adds it.
        root->CopyEntity(root)->PositionEntity(50, 0, 0, 0);
        // Called without a destination, CollapseAnimMesh makes and returns a new mesh.
        EXPECT_EQ(VertexXs(*root->CollapseAnimMesh()), (std::vector<float>{0, 1, 2, 50, 51, 52}));
    }
    {
        SCOPED_TRACE("a destination inside the tree: moved, then added to itself");
        auto pivot = TPivot::CreatePivot(nullptr);
        AddTri(*TMesh::CreateMesh(pivot), at0);
        auto dest = TMesh::CreateMesh(pivot);
        AddTri(*dest, {20, 0, 0, 21, 0, 0, 22, 0, 0});
        dest->PositionEntity(7, 0, 0, 0);
        TMesh::CollapseChildren(pivot, dest);
        // Trace: the sibling's 0, 1, 2 append to dest's 20, 21, 22. Dest then moves by 7 to 27,
        // 28, 29, 7, 8, 9, and appends to itself the six vertices it held before.
        EXPECT_EQ(VertexXs(*dest), (std::vector<float>{27, 28, 29, 7, 8, 9, 27, 28, 29, 7, 8, 9}));
    }
}

TEST_F(MeshTest, AddMeshIntoACopyFillsTheSurfaceItMakes) {
    auto original = TMesh::CreateMesh();
    AddTri(*original, {0, 0, 0, 1, 0, 0, 2, 0, 0}, TBrush::CreateBrush(255, 0, 0));
    auto copy = std::static_pointer_cast<TMesh>(original->CopyEntity(nullptr));
    // The copy's count stays at 1 while the shared list grows to two surfaces.
    AddTri(*original, {10, 0, 0, 11, 0, 0, 12, 0, 0}, TBrush::CreateBrush(0, 255, 0));  // past the copy's count

    auto src = TMesh::CreateMesh();
    AddTri(*src, {20, 0, 0, 21, 0, 0, 22, 0, 0}, TBrush::CreateBrush(0, 0, 255));
    // Blue matches none of the copy's counted surfaces (only red), so a new surface is appended as
    // list entry 3. The copy's count rises to 2, which now takes in the original's green surface.
    src->AddMesh(copy);
    ASSERT_EQ(copy->CountSurfaces(), 2);
    ASSERT_EQ(original->surf_list->Count(), 3u);
    EXPECT_EQ(VertexXs(*copy), (std::vector<float>{0, 1, 2, 10, 11, 12, 20, 21, 22}));
    EXPECT_EQ(copy->GetSurface(2)->no_verts, 3);  // the original's, painted by another brush
    EXPECT_EQ(copy->GetSurface(3)->no_verts, 3);
    EXPECT_EQ(copy->GetSurface(3)->no_tris, 1);
    EXPECT_EQ(copy->GetSurface(3)->brush->blue, 1.0f);
    // The copy's surface 2 is the original's: a second source of that brush merges there.
    auto green = TMesh::CreateMesh();
    AddTri(*green, {30, 0, 0, 31, 0, 0, 32, 0, 0}, TBrush::CreateBrush(0, 255, 0));
    green->AddMesh(copy);
    // Green matches the copy's surface 2, the original's green one, so 30 to 32 land after 10 to
    // 12 and before the blue 20 to 22.
    EXPECT_EQ(VertexXs(*copy), (std::vector<float>{0, 1, 2, 10, 11, 12, 30, 31, 32, 20, 21, 22}));
}

// A mesh built by AddMesh of many one-triangle pieces: its surface grows as AddVertex grows it,
// doubling, so its arrays move a few times in all, not once a piece.
TEST_F(MeshTest, AddMeshGrowsTheDestinationByDoubling) {
    auto piece = TMesh::CreateMesh();
    AddTri(*piece, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    auto dest = TMesh::CreateMesh();
    int moves = 0;  // of the vertex and triangle arrays
    const float* coords = nullptr;
    const std::uint16_t* tris = nullptr;
    for (int i = 0; i < 1000; ++i) {
        piece->AddMesh(dest);
        const auto s = dest->GetSurface(1);
        // A changed data pointer counts as a move. The first pass counts both arrays, since the
        // pointers start null.
        moves += (s->vert_coords.data() != coords) + (s->tris.data() != tris);
        coords = s->vert_coords.data();
        tris = s->tris.data();
    }
    ASSERT_EQ(dest->CountSurfaces(), 1);
    const auto s = dest->GetSurface(1);
    EXPECT_EQ(s->no_verts, 3000);
    // 3000 vertices round up to 4096; the 1000 triangles round up to 1024.
    EXPECT_EQ(s->vert_array_size, 4096);  // the smallest power of two above the count
    EXPECT_EQ(s->tri_array_size, 1024);
    EXPECT_LE(moves, 12 + 11);  // capacities 2, 4 .. 4096 and 2, 4 .. 1024
}

// Collapses and AddMesh, against the plain sequence: each mesh in turn (tree order, pre-order,
// children in list order) has its surfaces 1..count moved by its world matrix in place and is
// then appended by brush, surface by surface, before the next mesh is moved. Copies share their
// surface list, so a merge must not run ahead of the moves.

// Surfaces 1..count of m moved in place by its world matrix (stored coordinates, normals by
// the 3x3 part).
void PlainMove(TMesh& m) {
    // grid is applied to a row vector: a point's coordinates multiply rows 0 to 2 and row 3 adds
    // the translation.
    const auto& g = m.mat->grid;
    for (int i = 1; i <= m.CountSurfaces(); ++i) {
        auto s = m.GetSurface(i);
        for (int v = 0; v < s->no_verts; ++v) {
            float* p = &s->vert_coords[3 * static_cast<std::size_t>(v)];
            float* n = &s->vert_norm[3 * static_cast<std::size_t>(v)];
            const float px = p[0], py = p[1], pz = p[2], nx = n[0], ny = n[1], nz = n[2];
            for (int k = 0; k < 3; ++k) {
                p[k] = px * g[0][k] + py * g[1][k] + pz * g[2][k] + g[3][k];
                // Normals skip row 3. Adding 0.0f turns a -0.0 result into +0.0, which matters
                // because surfaces are later compared byte by byte.
                n[k] = nx * g[0][k] + ny * g[1][k] + nz * g[2][k] + 0.0f;
            }
        }
    }
}

void PlainCollapseChildren(TEntity& ent, TMesh& dest) {
    // Iterates a vector snapshot of the child list. Each mesh is moved and added before its own
    // children are visited; other entities are only descended into.
    for (const auto& child : ent.child_list.ToVector()) {
        if (auto mesh = std::dynamic_pointer_cast<TMesh>(child)) {
            PlainMove(*mesh);
            PlainAdd(*mesh, dest);
        }
        PlainCollapseChildren(*child, dest);
    }
}

// Every mesh of ent's subtree, pre-order.
void MeshesOf(const std::shared_ptr<TEntity>& ent, std::vector<MeshPtr>& out) {
    // The entity comes before its children, matching the order the collapses walk.
    if (auto mesh = std::dynamic_pointer_cast<TMesh>(ent)) out.push_back(mesh);
    for (const auto& child : ent->child_list) MeshesOf(child, out);
}

// A random tree of pivots, meshes and copies (made twice alike from one seed), a destination
// and an operation merging into it.
struct MergeScene {
    // The operation that RunMergeScene applies to the scene.
    enum Op { kCollapseChildren, kCollapseAnimMesh, kAddMesh };
    std::shared_ptr<TEntity> root;
    MeshPtr dest;  // null: CollapseAnimMesh makes one
    MeshPtr src;   // AddMesh's source
    Op op = kCollapseChildren;
    std::vector<MeshPtr> meshes;  // every mesh of the scene, in a fixed order
};

MergeScene BuildMergeScene(std::uint32_t seed) {
    // rnd steps a linear congruential generator and drops the low 8 bits before reducing mod n.
    // Two builds from one seed therefore make identical scenes.
    std::uint32_t state = seed * 2654435761u + 1;
    auto rnd = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    // Gives multiples of 1/8 from -125 to 125, each exactly representable as a float; rnd 1001
    // gives 0.125.
    auto val = [&] { return static_cast<float>(static_cast<int>(rnd(2001)) - 1000) / 8.0f; };
    // Few brushes, so surfaces merge; a null brush and one holding NaN, which equals nothing.
    std::vector<BrushPtr> brushes = {TBrush::CreateBrush(255, 0, 0), TBrush::CreateBrush(0, 255, 0),
                                     TBrush::CreateBrush(0, 0, 255), nullptr, TBrush::CreateBrush(1, 2, 3)};
    brushes[4]->alpha = std::nanf("");

    auto fill = [&](TMesh& m) {
        // Each of the five brushes is equally likely, null and the NaN one included.
        const BrushPtr& brush = brushes[rnd(brushes.size())];
        auto s = m.CreateSurface(brush);
        if (!brush) s->brush = nullptr;
        // A surface is empty one time in three, otherwise it has 1 to 5 vertices. Only non-empty
        // surfaces get triangles: 0 to 3, with random, possibly repeated, corners.
        const int verts = static_cast<int>(rnd(3) == 0 ? 0 : 1 + rnd(5));
        for (int v = 0; v < verts; ++v) {
            s->AddVertex(val(), val(), val(), val(), val(), val());
            s->VertexNormal(v, val(), val(), val());
            s->VertexColor(v, static_cast<float>(rnd(256)), static_cast<float>(rnd(256)),
                           static_cast<float>(rnd(256)), static_cast<float>(rnd(5)) / 4);
            s->VertexTexCoords(v, val(), val(), val(), 1);
        }
        const int tris = verts == 0 ? 0 : static_cast<int>(rnd(4));
        for (int t = 0; t < tris; ++t)
            s->AddTriangle(static_cast<int>(rnd(verts)), static_cast<int>(rnd(verts)), static_cast<int>(rnd(verts)));
    };
    auto place = [&](TEntity& e) {
        e.PositionEntity(val(), val(), val(), 0);
        if (rnd(2)) e.RotateEntity(val(), val(), val(), 0);
        // Scaling, when it happens, stretches x by 1 to 3 and z by 0.5.
        if (rnd(3) == 0) e.ScaleEntity(1 + rnd(3), 1, 0.5f, 0);
    };

    MergeScene scene;
    std::vector<std::shared_ptr<TEntity>> tree;
    // The root is a pivot half the time and otherwise a filled mesh.
    if (rnd(2)) {
        scene.root = TPivot::CreatePivot(nullptr);
    } else {
        auto m = TMesh::CreateMesh();
        fill(*m);
        scene.root = m;
    }
    tree.push_back(scene.root);
    auto tree_meshes = [&] {
        std::vector<MeshPtr> out;
        MeshesOf(scene.root, out);
        return out;
    };
    // Copies are few: each one sharing the destination's list doubles what the collapse adds.
    int copies = 0;
    // A scene takes between 3 and 12 growth steps.
    const int steps = 3 + static_cast<int>(rnd(10));
    for (int i = 0; i < steps; ++i) {
        // The parent is any entity in the tree, so meshes, copies and pivots can all gain
        // children.
        const std::shared_ptr<TEntity> parent = tree[rnd(tree.size())];
        const auto meshes = tree_meshes();
        switch (rnd(6)) {
            case 0:
                tree.push_back(TPivot::CreatePivot(parent));
                place(*tree.back());
                break;
            case 1:
            case 2: {
                auto m = TMesh::CreateMesh(parent);
                for (int n = static_cast<int>(rnd(4)); n > 0; --n) fill(*m);
                place(*m);
                tree.push_back(m);
                break;
            }
            case 3:
            case 4:
                // The counter caps a scene at three copies.
                if (!meshes.empty() && copies++ < 3) {  // a copy, moved, under any entity of the tree
                    auto copy = meshes[rnd(meshes.size())]->CopyEntity(parent);
                    place(*copy);
                    tree.push_back(copy);
                }
                break;
            default:
                if (!meshes.empty()) fill(*meshes[rnd(meshes.size())]);  // the list outgrows its copies' counts
                break;
        }
    }

    auto meshes = tree_meshes();
    // CollapseAnimMesh needs a mesh root, and AddMesh needs at least one source mesh; otherwise
    // the operation falls back to CollapseChildren.
    scene.op = static_cast<MergeScene::Op>(rnd(3));
    if (scene.op == MergeScene::kCollapseAnimMesh && !std::dynamic_pointer_cast<TMesh>(scene.root))
        scene.op = MergeScene::kCollapseChildren;
    if (scene.op == MergeScene::kAddMesh && meshes.empty()) scene.op = MergeScene::kCollapseChildren;
    // The destination may lie inside the tree, share a list with a tree mesh, be separate with its
    // own surfaces, or be empty or absent.
    switch (rnd(4)) {
        case 0:  // a mesh of the tree (or the root itself)
            if (!meshes.empty()) scene.dest = meshes[rnd(meshes.size())];
            break;
        case 1:  // a copy of one outside the tree, sharing its list
            if (!meshes.empty()) scene.dest = std::static_pointer_cast<TMesh>(meshes[rnd(meshes.size())]->CopyEntity(nullptr));
            break;
        case 2: {  // a mesh of its own
            scene.dest = TMesh::CreateMesh();
            for (int n = static_cast<int>(rnd(3)); n > 0; --n) fill(*scene.dest);
            break;
        }
        default:  // a new one (CollapseAnimMesh) or an empty one
            if (scene.op != MergeScene::kCollapseAnimMesh) scene.dest = TMesh::CreateMesh();
            break;
    }
    if (!scene.dest && scene.op != MergeScene::kCollapseAnimMesh) scene.dest = TMesh::CreateMesh();
    if (scene.dest && rnd(3) == 0) fill(*scene.dest);  // its list past its copies' counts
    // One time in four AddMesh merges the destination into itself; otherwise the source is any
    // tree mesh.
    if (scene.op == MergeScene::kAddMesh) scene.src = rnd(4) == 0 ? scene.dest : meshes[rnd(meshes.size())];
    // Collected by tree traversal, so two builds from one seed line up index by index.
    scene.meshes = tree_meshes();
    if (scene.dest && std::find(scene.meshes.begin(), scene.meshes.end(), scene.dest) == scene.meshes.end())
        scene.meshes.push_back(scene.dest);
    return scene;
}

// Runs the scene's operation through the engine, or through the plain sequence; returns the
// destination.
MeshPtr RunMergeScene(MergeScene& scene, bool plain) {
    // Null only for CollapseAnimMesh, where each path makes its own destination.
    MeshPtr dest = scene.dest;
    switch (scene.op) {
        case MergeScene::kCollapseChildren:
            if (plain) PlainCollapseChildren(*scene.root, *dest);
            else TMesh::CollapseChildren(scene.root, dest);
            break;
        case MergeScene::kCollapseAnimMesh: {
            auto& root = static_cast<TMesh&>(*scene.root);
            if (!plain) return root.CollapseAnimMesh(dest);
            // The plain path builds a bare TMesh when none was given; the engine path returns the
            // one it made.
            if (!dest) dest = std::make_shared<TMesh>();
            // The root is moved and added before its children, as in pre-order.
            PlainMove(root);
            PlainAdd(root, *dest);
            PlainCollapseChildren(root, *dest);
            break;
        }
        case MergeScene::kAddMesh:
            if (plain) PlainAdd(*scene.src, *dest);
            else scene.src->AddMesh(dest);
            break;
    }
    return dest;
}

// Field by field, NaN equal to NaN: what two runs from one seed must agree on.
void ExpectSameSurface(const TSurface& a, const TSurface& b, const std::string& where) {
    // An ASSERT in this helper returns from the helper only; the caller goes on to the next
    // surface.
    SCOPED_TRACE(where);
    ASSERT_EQ(a.no_verts, b.no_verts);
    ASSERT_EQ(a.no_tris, b.no_tris);
    EXPECT_EQ(a.reset_vbo, b.reset_vbo);
    auto same = [](const auto& x, const auto& y, std::size_t n, const char* what) {
        // Comparison is bytewise, so a NaN equals a NaN with the same bits and -0.0 differs from
        // +0.0. After a failed block compare, the loop finds the first differing element, which
        // must exist.
        if (n == 0 || std::memcmp(x.data(), y.data(), n * sizeof x[0]) == 0) return;
        std::size_t i = 0;
        while (std::memcmp(&x[i], &y[i], sizeof x[i]) == 0) ++i;
        ADD_FAILURE() << what << " differs at " << i;
    };
    const auto v = static_cast<std::size_t>(a.no_verts);
    same(a.vert_coords, b.vert_coords, 3 * v, "vert_coords");
    same(a.vert_norm, b.vert_norm, 3 * v, "vert_norm");
    same(a.vert_col, b.vert_col, 4 * v, "vert_col");
    same(a.vert_tex_coords0, b.vert_tex_coords0, 2 * v, "vert_tex_coords0");
    same(a.vert_tex_coords1, b.vert_tex_coords1, 2 * v, "vert_tex_coords1");
    same(a.tris, b.tris, 3 * static_cast<std::size_t>(a.no_tris), "tris");
    // Null-ness of the brushes must match before their contents are read.
    ASSERT_EQ(!a.brush, !b.brush);
    if (a.brush) {
        const TBrush &x = *a.brush, &y = *b.brush;
        const float fx[] = {x.red, x.green, x.blue, x.alpha, x.shine}, fy[] = {y.red, y.green, y.blue, y.alpha, y.shine};
        EXPECT_EQ(std::memcmp(fx, fy, sizeof fx), 0) << "brush colour";
        EXPECT_EQ(std::tie(x.no_texs, x.blend, x.fx), std::tie(y.no_texs, y.blend, y.fx)) << "brush";
    }
}

TEST_F(MeshTest, MergesGiveThePlainSequence) {
    const char* const ops[] = {"CollapseChildren", "CollapseAnimMesh", "AddMesh"};
    // Each of 400 seeds builds two identical scenes; one runs through the engine and the other
    // through the plain sequence.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        // Both scenes are built before ResetWorld, so they live side by side in one world.
        MergeScene engine = BuildMergeScene(seed), plain = BuildMergeScene(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + ops[engine.op]);
        ASSERT_EQ(engine.meshes.size(), plain.meshes.size());
        // What the engine's destination surfaces could hold before: a collapse grows each at most
        // once more, to exactly what it ends with. AddMesh grows them as the plain sequence does.
        std::unordered_map<const TSurface*, std::size_t> held;
        // Records the float capacity of each destination surface before the run, for the growth
        // bound checked below.
        if (engine.dest)
            for (const auto& s : *engine.dest->surf_list) held[s.get()] = s->vert_coords.size();

        const MeshPtr got = RunMergeScene(engine, false);
        const MeshPtr want = RunMergeScene(plain, true);
        // Every scene mesh is compared as well as the destination, because moves change source
        // vertices in place.
        engine.meshes.push_back(got);  // every mesh of the scene and the destination: sources change too
        plain.meshes.push_back(want);
        for (std::size_t i = 0; i < engine.meshes.size(); ++i) {
            const TMesh &a = *engine.meshes[i], &b = *plain.meshes[i];
            ASSERT_EQ(a.CountSurfaces(), b.CountSurfaces()) << "mesh " << i;
            ASSERT_EQ(a.surf_list->Count(), b.surf_list->Count()) << "mesh " << i;
            EXPECT_EQ(a.reset_bounds, b.reset_bounds) << "mesh " << i;
            auto sa = a.surf_list->begin(), sb = b.surf_list->begin();
            for (int k = 1; sa != a.surf_list->end(); ++sa, ++sb, ++k) {
                const std::string where = "mesh " + std::to_string(i) + ", surface " + std::to_string(k);
                ExpectSameSurface(**sa, **sb, where);
                // Capacities must match only for AddMesh; collapses are held to the bound below
                // instead.
                if (engine.op == MergeScene::kAddMesh) {
                    EXPECT_EQ(std::make_pair((*sa)->vert_array_size, (*sa)->tri_array_size),
                              std::make_pair((*sb)->vert_array_size, (*sb)->tri_array_size))
                        << where << ": capacity";
                }
            }
        }
        if (engine.op != MergeScene::kAddMesh) {
            for (const auto& s : *got->surf_list) {
                const auto it = held.find(s.get());
                // Worked bound: a surface that ends with 10 vertices may hold at most max(before,
                // 33) floats.
                const std::size_t before = it == held.end() ? 3 : it->second;  // a new surface holds one vertex
                EXPECT_LE(s->vert_coords.size(), std::max(before, 3 * (static_cast<std::size_t>(s->no_verts) + 1)));
            }
        }
        ResetWorld();
        // Stops at the first failing seed so one scene's failures are not buried under the rest.
        if (HasFailure()) return;  // one failing scene says enough
    }
}

struct FitCase {
    const char* what;
    // x, y, z give the box's minimum corner; w, h, d give its size.
    std::array<float, 6> box;  // x, y, z, w, h, d
    int uniform;
    std::array<float, 6> bounds;  // min x, y, z, max x, y, z after the fit
};

TEST_F(MeshTest, FitMeshPlacesIntoBox) {
    // Source: a 4 x 2 x 1 box from (0, 0, 0).
    const FitCase cases[] = {
        {"stretch", {1, 2, 3, 2, 2, 2}, 0, {1, 2, 3, 3, 4, 5}},
        {"uniform, width limits", {0, 0, 0, 8, 8, 8}, 1, {0, 2, 3, 8, 6, 5}},
        {"uniform, height limits", {0, 0, 0, 8, 1, 8}, 1, {3, 0, 3.75f, 5, 1, 4.25f}},
    };
    // Uniform cases scale by the smallest box-to-extent ratio and centre the mesh in the box. With
    // an 8, 8, 8 box: min(8/4, 8/2, 8/1) = 2 gives 8 by 4 by 2, offset (8 - 4) / 2 = 2 in y and 3
    // in z. With 8, 1, 8: 0.5 gives 2 by 1 by 0.5, so x runs 3 to 5 and z 3.75 to 4.25.
    for (const auto& c : cases) {
        auto m = TMesh::CreateMesh();
        // The corners span 0 to 4 in x, 0 to 2 in y and 0 to 1 in z.
        auto s = AddTri(*m, {0, 0, 0, 4, 2, 0, 0, 0, 1});
        s->VertexNormal(0, 1, 1, 1);
        m->FitMesh(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], c.uniform);
        m->GetBounds();
        const float got[] = {m->min_x, m->min_y, m->min_z, m->max_x, m->max_y, m->max_z};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.bounds[i], 1e-5f) << c.what << " " << i;
        EXPECT_EQ(m->col_tree->reset_col_tree, 1);
        if (c.uniform == 0) {  // normals scaled by extent / size: 4/2, 2/2, 1/2
            EXPECT_FLOAT_EQ(s->VertexNX(0), 2.0f);
            EXPECT_FLOAT_EQ(s->VertexNY(0), 1.0f);
            EXPECT_FLOAT_EQ(s->VertexNZ(0), 0.5f);
        }
    }
}

TEST_F(MeshTest, FitMeshOnFlatAxisUsesLowerFaceAndKeepsNormal) {
    auto m = TMesh::CreateMesh();
    auto s = AddTri(*m, {0, 0, 0, 4, 0, 0, 0, 2, 0});  // flat in z
    for (int v = 0; v < 3; ++v) s->VertexNormal(v, 0, 0, 1);
    // The z extent is zero, so every vertex goes to z 5, the lower face of the 5 to 15 range. x
    // from 0 to 4 maps onto -1 to 1, and y from 0 to 2 does the same.
    m->FitMesh(-1, -1, 5, 2, 2, 10, 0);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(s->VertexZ(v), 5.0f);
        EXPECT_EQ(s->VertexNZ(v), 1.0f);
    }
    EXPECT_EQ(s->VertexX(1), 1.0f);
    EXPECT_EQ(s->VertexY(2), 1.0f);
}

TEST_F(MeshTest, FitMeshOfAPointStaysFinite) {
    for (const int uniform : {0, 1}) {
        auto m = TMesh::CreateMesh();
        auto s = m->CreateSurface();
        // Two coincident vertices leave every extent zero; both must land at the box's minimum
        // corner, with the normal unchanged.
        s->AddVertex(3, 3, 3);
        s->AddVertex(3, 3, 3);
        s->VertexNormal(0, 0, 1, 0);
        m->FitMesh(1, 2, 3, 4, 4, 4, uniform);
        for (int v = 0; v < 2; ++v) {
            EXPECT_EQ(s->VertexX(v), 1.0f) << uniform;
            EXPECT_EQ(s->VertexY(v), 2.0f) << uniform;
            EXPECT_EQ(s->VertexZ(v), 3.0f) << uniform;
        }
        EXPECT_EQ(s->VertexNY(0), 1.0f) << uniform;
    }
}

TEST_F(MeshTest, VertexEditsMoveApiCoordinates) {
    struct Case {
        const char* what;
        void (*op)(TMesh&);
        std::array<float, 3> pos, nrm;  // of a vertex at API (0, 0, 1) with normal (0, 0, 1)
        int bits;
    };
    const Case cases[] = {
        {"position", [](TMesh& m) { m.PositionMesh(0, 0, 1); }, {0, 0, 2}, {0, 0, 1}, 1},
        {"scale", [](TMesh& m) { m.ScaleMesh(2, 3, 4); }, {0, 0, 4}, {0, 0, 1}, 1},
        {"yaw 90 faces -x", [](TMesh& m) { m.RotateMesh(0, 90, 0); }, {-1, 0, 0}, {-1, 0, 0}, 5},
        {"pitch 90 looks down", [](TMesh& m) { m.RotateMesh(90, 0, 0); }, {0, -1, 0}, {0, -1, 0}, 5},
        {"roll 90", [](TMesh& m) { m.RotateMesh(0, 0, 90); }, {0, 0, 1}, {0, 0, 1}, 5},
    };
    for (const auto& c : cases) {
        auto m = TMesh::CreateMesh();
        auto s = m->CreateSurface();
        s->AddVertex(0, 0, 1);
        s->VertexNormal(0, 0, 0, 1);
        // These markers are zeroed so the checks below see exactly what each edit sets.
        s->reset_vbo = 0;
        m->reset_bounds = 0;
        m->col_tree->reset_col_tree = 0;
        c.op(*m);
        const float pos[] = {s->VertexX(0), s->VertexY(0), s->VertexZ(0)};
        const float nrm[] = {s->VertexNX(0), s->VertexNY(0), s->VertexNZ(0)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pos[i], c.pos[i], 1e-6f) << c.what;
            EXPECT_NEAR(nrm[i], c.nrm[i], 1e-6f) << c.what;
        }
        // Each edit must leave exactly this value, not a superset; rotations expect a different
        // value from moves and scales.
        EXPECT_EQ(s->reset_vbo, c.bits) << c.what;
        EXPECT_EQ(m->reset_bounds, 1) << c.what;
        EXPECT_EQ(m->col_tree->reset_col_tree, 1) << c.what;
    }
}

TEST_F(MeshTest, FlipMeshTwiceRestores) {
    auto m = TMesh::CreateMesh();
    auto s = AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    s->VertexNormal(0, 0.5f, -1, 2);
    const auto tris = s->tris;
    const auto norm = s->vert_norm;
    s->reset_vbo = 0;
    m->FlipMesh();
    // Flipping swaps corners 0 and 2 of each triangle and negates every normal; doing it twice
    // restores both arrays exactly.
    EXPECT_EQ(s->TriangleVertex(0, 0), 2);
    EXPECT_EQ(s->TriangleVertex(0, 2), 0);
    EXPECT_EQ(s->VertexNX(0), -0.5f);
    // The surface must end with exactly this value in reset_vbo.
    EXPECT_EQ(s->reset_vbo, 20);
    EXPECT_EQ(m->col_tree->reset_col_tree, 1);
    m->FlipMesh();
    EXPECT_EQ(s->tris, tris);
    EXPECT_EQ(s->vert_norm, norm);
}

TEST_F(MeshTest, TransformMeshMovesWithoutMarking) {
    auto m = TMesh::CreateMesh();
    auto s = AddTri(*m, {0, 0, 1, 1, 0, 0, 0, 1, 0});
    s->VertexNormal(0, 1, 0, 0);
    m->GetBounds();
    s->reset_vbo = 0;
    m->col_tree->reset_col_tree = 0;
    TMatrix t;
    t.LoadIdentity();
    t.Translate(10, 0, 0);
    // The result shows the rotation is applied to the vertex before the translation: (0, 0, 1)
    // turns to (-1, 0, 0) and then moves to (9, 0, 0).
    t.RotateYaw(90);
    m->TransformMesh(t);
    EXPECT_NEAR(s->VertexX(0), 9.0f, 1e-6f);  // API (0, 0, 1) turned to (-1, 0, 0), then moved
    EXPECT_NEAR(s->VertexNZ(0), 1.0f, 1e-6f);  // normal (1, 0, 0) turned, not moved
    EXPECT_NEAR(s->VertexNX(0), 0.0f, 1e-6f);
    // All three markers were zeroed above and must stay zero, since TransformMesh marks nothing.
    EXPECT_EQ(s->reset_vbo, 0);
    EXPECT_EQ(m->reset_bounds, 0);
    EXPECT_EQ(m->col_tree->reset_col_tree, 0);
}

TEST_F(MeshTest, CollapseAnimMeshMergesTheHierarchyInWorldSpace) {
    auto root = TMesh::CreateMesh();
    AddTri(*root, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The root's x of 10 carries to the child through the pivot; the child adds y 5 of its own.
    root->PositionEntity(10, 0, 0, 0);
    auto pivot = TPivot::CreatePivot(root);
    auto child = TMesh::CreateMesh(pivot);
    AddTri(*child, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    child->PositionEntity(0, 5, 0, 0);

    auto out = root->CollapseAnimMesh();
    // The collapsed mesh is not registered in world_entities.
    EXPECT_FALSE(TGlobal::world_entities.Contains(out.get()));
    // Both triangles carry the default brush, so they merge into one surface.
    ASSERT_EQ(out->CountSurfaces(), 1);
    EXPECT_EQ(out->CountVertices(), 6);
    out->GetBounds();
    EXPECT_FLOAT_EQ(out->min_x, 10.0f);
    EXPECT_FLOAT_EQ(out->max_x, 11.0f);
    EXPECT_FLOAT_EQ(out->max_y, 6.0f);
}

TEST_F(MeshTest, PaintMeshCopiesIntoEachSurfaceBrush) {
    auto m = TMesh::CreateMesh();
    auto s1 = m->CreateSurface();
    auto s2 = m->CreateSurface();
    s2->brush = nullptr;
    auto b = TBrush::CreateBrush(0, 255, 0);
    // Every surface receives its own copy of the brush, including the one whose brush was null.
    m->PaintMesh(b);
    for (const auto& s : {s1, s2}) {
        ASSERT_TRUE(s->brush);
        EXPECT_NE(s->brush, b);
        EXPECT_EQ(s->brush->red, 0.0f);
    }
}

TEST_F(MeshTest, AlphaMarksFromFirstBlendedSurfaceOn) {
    struct Case {
        const char* what;
        void (*setup)(TMesh&);
        int result;
        std::array<int, 3> marks;
    };
    const Case cases[] = {
        {"opaque", [](TMesh&) {}, 0, {0, 0, 0}},
        {"second surface alpha 0.5", [](TMesh& m) { m.GetSurface(2)->brush->alpha = 0.5f; }, 1, {0, 1, 1}},
        {"third surface additive", [](TMesh& m) { m.GetSurface(3)->brush->blend = 3; }, 1, {0, 0, 1}},
        {"first surface fx 32", [](TMesh& m) { m.GetSurface(1)->brush->fx = 32; }, 1, {1, 1, 1}},
        {"alpha texture in slot 0",
         [](TMesh& m) {
             auto t = std::make_shared<TTexture>();
             t->flags = TEX_ALPHA;
             m.GetSurface(2)->brush->tex[0] = t;
         },
         1,
         {0, 1, 1}},
        {"entity multiply", [](TMesh& m) { m.brush->blend = 2; }, 1, {1, 1, 1}},
        {"entity fading", [](TMesh& m) { m.fade_alpha = 0.3f; }, 1, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto m = TMesh::CreateMesh();
        // Every surface starts marked, so the zeros show that Alpha clears the marks on surfaces
        // before the first blended one.
        for (int i = 0; i < 3; ++i) m->CreateSurface()->alpha_enable = 1;
        c.setup(*m);
        EXPECT_EQ(m->Alpha(), c.result) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m->GetSurface(i + 1)->alpha_enable, c.marks[i]) << c.what << " " << i;
    }
}

TEST_F(MeshTest, UpdateNormalsSmoothsEverySurface) {
    auto m = TMesh::CreateMesh();
    auto s = AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    s->reset_vbo = 0;
    // The triangle runs counter-clockwise in the xy plane seen from +z, so the recomputed vertex
    // and face normals point along +z.
    m->UpdateNormals();
    // After the update, reset_vbo must hold exactly 4.
    EXPECT_EQ(s->reset_vbo, 4);
    EXPECT_FLOAT_EQ(s->VertexNZ(0), 1.0f);  // along the face normal
    EXPECT_GT(s->TriangleNZ(0), 0.0f);
}

}  // namespace
