#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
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
#include "support/world.h"

using namespace kestrel;

namespace {

class MeshTest : public ::testing::Test {
protected:
    void TearDown() override { ResetWorld(); }
};

// A surface holding one triangle at the given API corners.
SurfacePtr AddTri(TMesh& m, std::array<float, 9> p, const BrushPtr& brush = nullptr) {
    auto s = m.CreateSurface(brush);
    for (int i = 0; i < 3; ++i) s->AddVertex(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    s->AddTriangle(0, 1, 2);
    return s;
}

TEST_F(MeshTest, EmptyMeshBoundsAreInverted) {
    auto m = TMesh::CreateMesh();
    EXPECT_EQ(m->EntityClass(), "Mesh");
    EXPECT_TRUE(TGlobal::world_entities.Contains(m.get()));
    EXPECT_EQ(m->MeshWidth(), -2000000000.0f);
    EXPECT_EQ(m->MeshDepth(), -2000000000.0f);
    EXPECT_NEAR(m->cull_radius, 1.7320508e9f, 1e3f);
    EXPECT_EQ(m->reset_bounds, 0);
}

TEST_F(MeshTest, BoundsAndCullRadiusAreLazy) {
    auto m = TMesh::CreateMesh();
    auto s = AddTri(*m, {-1, 0, 0, 3, 0, 0, 0, 1, 2});
    EXPECT_EQ(m->MeshWidth(), 4.0f);
    EXPECT_EQ(m->MeshHeight(), 1.0f);
    EXPECT_EQ(m->MeshDepth(), 2.0f);
    EXPECT_FLOAT_EQ(m->min_z, 0.0f);  // API z
    EXPECT_FLOAT_EQ(m->max_z, 2.0f);
    EXPECT_FLOAT_EQ(m->cull_radius, std::sqrt(3.0f) * 2.0f);

    s->VertexCoords(1, 9, 0, 0);  // not through the mesh: bounds stay until marked
    EXPECT_EQ(m->MeshWidth(), 4.0f);
    m->ScaleMesh(1, 1, 1);
    EXPECT_EQ(m->MeshWidth(), 10.0f);

    m->MeshCullRadius(5);
    m->reset_bounds = 1;
    m->GetBounds();
    EXPECT_EQ(m->cull_radius, -5.0f);  // fixed radius left alone
}

TEST_F(MeshTest, SurfacesAreCountedFromOne) {
    auto m = TMesh::CreateMesh();
    auto red = TBrush::CreateBrush(255, 0, 0);
    auto s1 = AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    auto s2 = AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0}, red);
    EXPECT_EQ(m->CountSurfaces(), 2);
    EXPECT_EQ(m->GetSurface(1), s1);
    EXPECT_EQ(m->GetSurface(2), s2);
    EXPECT_EQ(m->GetSurface(0), nullptr);
    EXPECT_EQ(m->GetSurface(3), nullptr);
    EXPECT_NE(s2->brush, red);  // a copy
    EXPECT_EQ(m->FindSurface(red), s2);
    EXPECT_EQ(m->FindSurface(TBrush::CreateBrush(0, 0, 255)), nullptr);
    EXPECT_EQ(m->CountVertices(), 6);
    EXPECT_EQ(m->CountTriangles(), 2);
}

TEST_F(MeshTest, CopySharesSurfacesAndCollisionTree) {
    auto m = TMesh::CreateMesh();
    AddTri(*m, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    m->EntityColor(0, 255, 0);
    auto c = std::dynamic_pointer_cast<TMesh>(m->CopyEntity(nullptr));
    ASSERT_TRUE(c);
    EXPECT_TRUE(TGlobal::world_entities.Contains(c.get()));
    EXPECT_EQ(c->surf_list, m->surf_list);
    EXPECT_EQ(c->col_tree, m->col_tree);
    EXPECT_NE(c->brush, m->brush);
    EXPECT_EQ(c->brush->red, 0.0f);

    auto extra = c->CreateSurface();
    EXPECT_EQ(c->CountSurfaces(), 2);
    EXPECT_EQ(m->CountSurfaces(), 1);
    EXPECT_EQ(m->GetSurface(2), extra);  // found through the shared list
}

TEST_F(MeshTest, CopyCollectsItsOwnBonesDepthFirst) {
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
    EXPECT_EQ(ca->reset_vbo, -1);

    c->FreeEntity();
    EXPECT_TRUE(c->bones.empty());
    EXPECT_TRUE(c->anim_surf_list.IsEmpty());
    EXPECT_FALSE(TGlobal::world_entities.Contains(c.get()));
}

TEST_F(MeshTest, BoneCopyOwnsItsKeysAndKeepsDefaultCollisionSettings) {
    auto holder = TMesh::CreateMesh();
    holder->PositionEntity(10, 0, 0, 0);
    auto bone = std::make_shared<TBone>();
    bone->AddParent(holder);
    bone->EntityListAdd(TGlobal::world_entities);
    bone->PositionEntity(1, 2, 3, 0);
    bone->n_px = 4.0f;
    bone->n_qw = -1.0f;
    bone->keys = std::make_shared<TAnimationKeys>();
    bone->keys->px[0] = 7.0f;
    bone->inv_mat = std::make_shared<TMatrix>();
    bone->inv_mat->LoadIdentity();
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
    EXPECT_FLOAT_EQ(c->EntityY(1), 7.0f);
    EXPECT_FLOAT_EQ(c->EntityZ(1), 3.0f);
    ASSERT_EQ(c->CountChildren(), 1);
    EXPECT_FLOAT_EQ(c->GetChild(1)->EntityY(1), 8.0f);

    EXPECT_EQ(c->n_px, 4.0f);
    EXPECT_EQ(c->n_qw, -1.0f);
    ASSERT_TRUE(c->keys);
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
    EXPECT_FALSE(TGlobal::pickable_entities.Contains(c.get()));
    EXPECT_FALSE(TGlobal::collision_type_lists[5]->Contains(c.get()));
    EXPECT_TRUE(TGlobal::collision_type_lists[5]->Contains(bone.get()));
}

TEST_F(MeshTest, AddMeshMergesByBrush) {
    auto src = TMesh::CreateMesh();
    AddTri(*src, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    auto s2 = AddTri(*src, {5, 0, 0, 6, 0, 0, 5, 1, 0});
    s2->VertexColor(2, 10, 20, 30, 0.5f);
    s2->VertexTexCoords(2, 0.25f, 0.5f, 0, 1);
    src->CreateSurface();  // neither vertices nor triangles: skipped
    auto loose = src->CreateSurface(TBrush::CreateBrush(0, 0, 255));
    loose->AddVertex(7, 7, 7);  // vertices without triangles: copied

    auto dest = TMesh::CreateMesh();
    dest->reset_bounds = 0;
    src->AddMesh(dest);
    ASSERT_EQ(dest->CountSurfaces(), 2);
    const auto d1 = dest->GetSurface(1);
    ASSERT_EQ(d1->no_verts, 6);
    ASSERT_EQ(d1->no_tris, 2);
    EXPECT_EQ(d1->TriangleVertex(1, 0), 3);
    EXPECT_EQ(d1->TriangleVertex(1, 2), 5);
    EXPECT_EQ(d1->VertexX(3), 5.0f);
    EXPECT_NEAR(d1->VertexBlue(5), 30.0f, 1e-3);
    EXPECT_EQ(d1->VertexAlpha(5), 0.5f);
    EXPECT_EQ(d1->VertexU(5, 1), 0.25f);
    EXPECT_EQ(d1->reset_vbo, -1);
    const auto d2 = dest->GetSurface(2);
    EXPECT_EQ(d2->no_verts, 1);
    EXPECT_EQ(d2->brush->blue, 1.0f);
    EXPECT_NE(d2->brush, loose->brush);
    EXPECT_EQ(dest->reset_bounds, 1);
    EXPECT_EQ(dest->col_tree->reset_col_tree, 1);

    // Into itself: each surface doubles once, from the counts taken before.
    src->AddMesh(src);
    EXPECT_EQ(src->CountSurfaces(), 4);
    EXPECT_EQ(src->GetSurface(1)->no_verts, 9);  // surface 2 merged into 1 too
    EXPECT_EQ(src->GetSurface(1)->no_tris, 3);
    EXPECT_EQ(src->GetSurface(2)->no_verts, 3);
    EXPECT_EQ(src->GetSurface(4)->no_verts, 2);
    EXPECT_TRUE(src->GetSurface(1)->IndicesValid());

    auto copy = src->CopyMesh();
    EXPECT_EQ(copy->CountSurfaces(), 2);
    EXPECT_EQ(copy->CountVertices(), 14);
}

// The x of corner 0 of each triangle of each surface: with one triangle per source at x =
// tag, where every source landed.
std::vector<std::vector<float>> TriangleTags(const TMesh& m) {
    std::vector<std::vector<float>> out;
    for (int i = 1; i <= m.CountSurfaces(); ++i) {
        const auto s = m.GetSurface(i);
        out.emplace_back();
        for (int t = 0; t < s->no_tris; ++t) out.back().push_back(s->VertexX(s->TriangleVertex(t, 0)));
    }
    return out;
}

TEST_F(MeshTest, CollapseMergesIntoTheFirstSurfaceWithAnEqualBrush) {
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
        if (!brush) s->brush = nullptr;
    };
    auto dest = TMesh::CreateMesh();
    add(*dest, 100, b);
    dest->CreateSurface()->brush = nullptr;  // empty, null brush
    add(*dest, 101, b);                      // equal to surface 1: never reached

    auto root = TMesh::CreateMesh();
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
    EXPECT_EQ(TriangleTags(*dest), want);
    for (int i = 1; i <= dest->CountSurfaces(); ++i) EXPECT_TRUE(dest->GetSurface(i)->IndicesValid()) << i;
}

// A surface of `verts` vertices at (v, tag, 0) with triangles (3i, 3i + 1, 3i + 2) over them.
void AddStrip(TMesh& m, int verts, float tag, const BrushPtr& brush) {
    auto s = m.CreateSurface(brush);
    for (int v = 0; v < verts; ++v) s->AddVertex(static_cast<float>(v), tag, 0);
    for (int t = 0; t + 2 < verts; t += 3) s->AddTriangle(t, t + 1, t + 2);
}

using Corners = std::vector<std::array<float, 3>>;  // three per triangle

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
    struct Case {
        const char* what;
        bool empty_dest_surface;  // dest starts with an empty surface of the same brush
        int on_root;              // the first sources are the root's surfaces, the rest one child mesh each
        std::vector<int> verts;   // of each source
        std::vector<std::vector<int>> layout;  // sources in each collapsed surface, in order
    };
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
            auto mesh = static_cast<int>(i) < c.on_root ? root : TMesh::CreateMesh(root);
            AddStrip(*mesh, c.verts[i], static_cast<float>(i), brush);
            want.push_back(TriangleCorners(*mesh->GetSurface(mesh->CountSurfaces())));
        }

        root->CollapseAnimMesh(dest);
        EXPECT_EQ(dest->CountSurfaces(), static_cast<int>(c.layout.size()));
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
                if (got[j] != corners[j] && wrong++ == 0) first = j;
            }
            EXPECT_EQ(wrong, 0u) << "surface " << k << ", first at corner " << first;
        }
    }
}

struct FitCase {
    const char* what;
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
    for (const auto& c : cases) {
        auto m = TMesh::CreateMesh();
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
    EXPECT_EQ(s->TriangleVertex(0, 0), 2);
    EXPECT_EQ(s->TriangleVertex(0, 2), 0);
    EXPECT_EQ(s->VertexNX(0), -0.5f);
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
    t.RotateYaw(90);
    m->TransformMesh(t);
    EXPECT_NEAR(s->VertexX(0), 9.0f, 1e-6f);  // API (0, 0, 1) turned to (-1, 0, 0), then moved
    EXPECT_NEAR(s->VertexNZ(0), 1.0f, 1e-6f);  // normal (1, 0, 0) turned, not moved
    EXPECT_NEAR(s->VertexNX(0), 0.0f, 1e-6f);
    EXPECT_EQ(s->reset_vbo, 0);
    EXPECT_EQ(m->reset_bounds, 0);
    EXPECT_EQ(m->col_tree->reset_col_tree, 0);
}

TEST_F(MeshTest, CollapseAnimMeshMergesTheHierarchyInWorldSpace) {
    auto root = TMesh::CreateMesh();
    AddTri(*root, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    root->PositionEntity(10, 0, 0, 0);
    auto pivot = TPivot::CreatePivot(root);
    auto child = TMesh::CreateMesh(pivot);
    AddTri(*child, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    child->PositionEntity(0, 5, 0, 0);

    auto out = root->CollapseAnimMesh();
    EXPECT_FALSE(TGlobal::world_entities.Contains(out.get()));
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
    m->UpdateNormals();
    EXPECT_EQ(s->reset_vbo, 4);
    EXPECT_FLOAT_EQ(s->VertexNZ(0), 1.0f);  // along the face normal
    EXPECT_GT(s->TriangleNZ(0), 0.0f);
}

}  // namespace
