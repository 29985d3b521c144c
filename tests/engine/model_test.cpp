/*
 * Exercises the B3D model loader and the entry points built on it (LoadAnimB3D, LoadAnimMesh,
 * LoadMesh, LoadAnimSeq and the animation commands). Each test writes a file chunk by chunk with
 * b3d::Writer, saves it through the fixture, loads it and checks the entity tree, surfaces, bone
 * weight slots and key tables that result. Writer chunks open with Begin or Node and must be
 * closed with End in reverse order, so helpers such as TriMesh, SkinnedFile, Skeleton, Leg and
 * Legs leave the enclosing node open for the caller to close. All tests share the global list
 * TGlobal::world_entities, which CountEntities and Listed read, so tests that loop over cases call
 * ResetWorld at the end of each pass to start the counts over. A table of damaged files checks
 * that a broken file either raises KestrelError with a fixed message or returns without leaving
 * any entity listed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animation.h"
#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Brush.h"
#include "engine/CommandsAnimation.h"
#include "engine/CommandsModels.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/support/model_world.h"
#include "platform/stream.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

using ModelTest = ModelWorldTest;

// A closed MESH chunk with one triangle (API corners (0,0,0), (1,0,0), (0,1,0)).
void TriMesh(b3d::Writer& w, int brush = -1) {
    // The MESH chunk starts with its brush id: a TRIS chunk of -1 gives a surface red of 1 in the
    // merge test, and a MESH brush of 1 paints the entity with the second brush.
    w.Begin("MESH").Int(brush);
    // The VRTS header is flags, coordinate-set count and components per set; with all three 0 each
    // vertex record is only x, y, z, so nine floats make the three corners.
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    // TRIS starts with its own brush id, then triples of vertex ids that count from the first
    // vertex of the mesh.
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
    // Closes MESH only; the NODE around it is left open so callers can add child nodes or an ANIM
    // chunk first.
    w.End();
}

// The message of the KestrelError `load` raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& load) {
    // Only KestrelError is caught; any other exception escapes and fails the test that called
    // this.
    try {
        load();
    } catch (const KestrelError& e) {
        return e.what();
    }
    return "";
}

// Gathers raw pointers into a set, so a set smaller than the list means some entity was listed
// twice.
std::set<TEntity*> Listed() {
    std::set<TEntity*> s;
    for (const auto& e : TGlobal::world_entities) s.insert(e.get());
    return s;
}

// The file's node sits at the origin under a pivot at (1, 2, 3), so the mesh's world position is
// the pivot's.
TEST_F(ModelTest, TriangleMeshLoadsInStoredFormUnderItsParent) {
    auto parent = Pivot(1, 2, 3);
    // Save's result is passed straight on as the path, so saving and loading happen in one
    // expression.
    auto m = TModel::LoadAnimB3D(Save("tri.b3d", b3d::Triangle("tri")), parent);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->EntityClass(), "Mesh");
    EXPECT_EQ(m->EntityName(), "tri");
    EXPECT_EQ(m->GetParent(), parent);
    // The pivot and the loaded mesh; the load adds exactly one entity.
    EXPECT_EQ(CountEntities(), 2);
    EXPECT_FLOAT_EQ(m->EntityX(1), 1);
    EXPECT_FLOAT_EQ(m->EntityZ(1), 3);
    ASSERT_EQ(m->CountSurfaces(), 1);
    auto s = m->GetSurface(1);
    ASSERT_EQ(s->CountVertices(), 3);
    ASSERT_EQ(s->CountTriangles(), 1);
    EXPECT_TRUE(s->IndicesValid());
    // Ids stay in file order after trimming, since the triangle uses ids 0, 1, 2 and the window
    // starts at 0.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s->TriangleVertex(0, c), c);
    EXPECT_FLOAT_EQ(s->VertexX(1), 1);
    EXPECT_FLOAT_EQ(s->VertexY(2), 1);
    // No normals in the file: smoothed ones, along z for a triangle in the xy plane.
    EXPECT_FLOAT_EQ(std::fabs(s->VertexNZ(0)), 1);
    // No colours in the file: black with alpha 0.
    EXPECT_FLOAT_EQ(s->VertexRed(0), 0);
    EXPECT_FLOAT_EQ(s->VertexAlpha(2), 0);
    // No ANIM chunk, so the mesh is not marked as animated.
    EXPECT_EQ(m->anim, 0);
}

TEST_F(ModelTest, VertexRecordsCarryNormalsColoursAndTwoCoordinateSets) {
    b3d::Writer w;
    // One node "a" holding a mesh without a brush; a second node "b" is nested inside it further
    // down.
    w.Header().Node("a").Begin("MESH").Int(-1);
    // Normals and colours, three sets of three components: w and the third set are dropped.
    w.Begin("VRTS").Ints({3, 3, 3});
    // Record i: position (i, 0, 2), normal (0, 0, 1), colour (0.5, 0.25, 1, 0.75), then coordinate
    // sets (0.1, 0.2, 0.3), (0.4, 0.5, 0.6) and (7, 8, 9).
    for (int i = 0; i < 3; ++i)
        w.Floats({float(i), 0, 2, 0, 0, 1, 0.5f, 0.25f, 1, 0.75f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 7, 8, 9});
    w.End();
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
    w.End();
    // A second mesh whose records carry neither: the values last read.
    w.Node("b").Begin("MESH").Int(-1);
    // Flags 0 here: each record is a bare position, yet the colour and second set come out equal
    // to mesh a's last values.
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
    w.End().End().End().End();

    auto m = TModel::LoadAnimB3D(Save("v.b3d", w), nullptr);
    ASSERT_TRUE(m);
    auto s = m->GetSurface(1);
    ASSERT_TRUE(s);
    // Vertex 1's API z is the 2 from the file, while the stored array holds it negated: index 5 is
    // 3 × 1 + 2.
    EXPECT_FLOAT_EQ(s->VertexZ(1), 2);
    EXPECT_FLOAT_EQ(s->vert_coords[5], -2);  // stored z negated
    EXPECT_FLOAT_EQ(s->VertexNZ(0), 1);      // given normals are kept: no smoothing
    // Index 2 is vertex 0's stored normal z, negated like positions.
    EXPECT_FLOAT_EQ(s->vert_norm[2], -1);
    // The first four colour floats are vertex 0's red, green, blue and alpha exactly as written.
    EXPECT_EQ(std::vector<float>(s->vert_col.begin(), s->vert_col.begin() + 4),
              (std::vector<float>{0.5f, 0.25f, 1, 0.75f}));
    // Set 0 of vertex 2 takes the first two of its three components, so 0.3 is not kept.
    EXPECT_FLOAT_EQ(s->VertexU(2, 0), 0.1f);
    EXPECT_FLOAT_EQ(s->VertexV(2, 0), 0.2f);
    // Set 1 takes (0.4, 0.5) of its three components; the third set (7, 8, 9) does not appear.
    EXPECT_FLOAT_EQ(s->VertexU(2, 1), 0.4f);
    EXPECT_FLOAT_EQ(s->VertexV(2, 1), 0.5f);

    // Mesh a and its child b; no further entity is made for the second mesh.
    ASSERT_EQ(CountEntities(), 2);
    // Node b was written inside node a, so it is a's first child.
    auto b = std::dynamic_pointer_cast<TMesh>(m->GetChild(1));
    ASSERT_TRUE(b && b->GetSurface(1));
    // Index 1 is vertex 0's green: the 0.25 last read from mesh a.
    EXPECT_FLOAT_EQ(b->GetSurface(1)->vert_col[1], 0.25f);
    EXPECT_FLOAT_EQ(b->GetSurface(1)->VertexU(0, 1), 0.4f);
}

TEST_F(ModelTest, NodesNestByLengthAndPlaceTheirEntities) {
    // c and s are the cosine and sine of half the angle, so (c, s·axis/|axis|) is a unit
    // quaternion turning 0.6 rad about (1, 2, 3).
    const float c = std::cos(0.3f), s = std::sin(0.3f);  // a turn of 0.6 rad about (1, 2, 3)/|..|
    // The length of (1, 2, 3): √(1 + 4 + 9) = √14.
    const float n = std::sqrt(14.0f);
    b3d::Writer w;
    w.Header();
    // Node arguments after the name are position, then scale, then the quaternion w, x, y, z; root
    // sits at (1, 0, 0) unrotated.
    w.Node("root", 1, 0, 0);
    // Group at (0, 2, 0) under root, unit scale, rotated by the quaternion above, so its world
    // position is (1, 2, 0).
    w.Node("group", 0, 2, 0, 1, 1, 1, c, s / n, 2 * s / n, 3 * s / n);
    w.Node("child", 0, 0, 3);
    TriMesh(w);
    w.End().End();  // child, group
    // Sibling is a direct child of root with scale 2 on each axis.
    w.Node("sibling", 0, 0, 0, 2, 2, 2);
    TriMesh(w);
    w.End().End().End();  // sibling, root, header

    // With a null parent the returned entity is the file's first node.
    auto root = TModel::LoadAnimB3D(Save("nest.b3d", w), nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->EntityName(), "root");
    // Root has no MESH chunk yet still loads as class Mesh, only without surfaces.
    EXPECT_EQ(root->CountSurfaces(), 0);  // a grouping node: an empty mesh
    ASSERT_EQ(root->CountChildren(), 2);
    // Children come back in file order: group first, sibling second.
    auto group = root->GetChild(1);
    auto sibling = root->GetChild(2);
    EXPECT_EQ(group->EntityName(), "group");
    EXPECT_EQ(group->EntityClass(), "Mesh");
    EXPECT_EQ(sibling->EntityName(), "sibling");
    ASSERT_EQ(group->CountChildren(), 1);
    auto child = group->GetChild(1);
    EXPECT_EQ(child->EntityName(), "child");
    // Root, group, child and sibling: every node becomes exactly one entity.
    EXPECT_EQ(CountEntities(), 4);

    // The child's world matrix chains through its ancestors.
    TEntity::TFormPoint(0, 0, 0, child, nullptr);
    // The child's origin, carried to world space through child, group and root.
    const float wx = TEntity::TFormedX(), wy = TEntity::TFormedY(), wz = TEntity::TFormedZ();
    // The same point expressed in group space, since the child sits at (0, 0, 3) inside group;
    // both routes must land on one world point.
    TEntity::TFormPoint(0, 0, 3, group, nullptr);
    EXPECT_NEAR(wx, TEntity::TFormedX(), 1e-5);
    EXPECT_NEAR(wy, TEntity::TFormedY(), 1e-5);
    EXPECT_NEAR(wz, TEntity::TFormedZ(), 1e-5);
    // Root is unrotated, so group's world x is root's 1 and its world y is its own 2.
    EXPECT_NEAR(group->EntityX(1), 1, 1e-6);
    EXPECT_NEAR(group->EntityY(1), 2, 1e-6);
    // The local scale read from the file, not a world scale.
    EXPECT_FLOAT_EQ(sibling->EntityScaleX(0), 2);

    // The loaded angles describe the same rotation as the matrix: rebuilding the matrix from
    // them (any setter does) leaves every element where it was.
    TMatrix before;
    // Copies the loaded matrix so it can be compared after the rebuild.
    before.Overwrite(*group->mat);
    // Positioning at the current local position changes nothing but forces the matrix to be
    // rebuilt from the stored angles.
    group->PositionEntity(group->EntityX(0), group->EntityY(0), group->EntityZ(0), 0);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(group->mat->grid[r][k], before.grid[r][k], 1e-5) << r << k;
    // qw and qz hold the file's w and z components unchanged, with no negation.
    EXPECT_FLOAT_EQ(group->qw, c);  // the quaternion as read
    EXPECT_FLOAT_EQ(group->qz, 3 * s / n);
}

TEST_F(ModelTest, TriangleChunksMergeBySurfaceBrushAndAreTrimmed) {
    // chunk_brushes lists the brush id of each TRIS chunk in order; tris_per_surface lists the
    // triangles each resulting surface should hold.
    struct Case {
        const char* name;
        std::vector<int> chunk_brushes;  // one TRIS chunk each, in a row
        std::vector<int> tris_per_surface;
    };
    // Chunks share a surface only when a chunk repeats the brush of the one before it: returning
    // to brush 0 after brush 1 starts a third surface.
    const Case cases[] = {
        {"same brush", {0, 0}, {2}},
        {"two brushes", {0, 1}, {1, 1}},
        {"back to the first", {0, 1, 0}, {1, 1, 1}},
        {"no brush", {-1}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b3d::Writer w;
        w.Header();
        // BRUS starts with the texture count per brush, 0 here, then the brush records.
        w.Begin("BRUS").Int(0);
        // Brush arguments: name, red, green, blue, alpha, shine, blend, fx, texture ids; red is
        // (0.5, 0, 0) opaque, green is (0, 0.25, 0) at alpha 0.5 with shine 0.7, blend 3 and fx 4.
        w.Brush("red", 0.5f, 0, 0, 1, 0, 1, 0, {}).Brush("green", 0, 0.25f, 0, 0.5f, 0.7f, 3, 4, {});
        w.End();
        // MESH brush 1 names the green brush, which the entity takes on.
        w.Node("m").Begin("MESH").Int(1);
        w.Begin("VRTS").Ints({0, 0, 0});
        // Nine vertices with x equal to their id, so a surface's first x shows which id its window
        // starts at.
        for (int i = 0; i < 9; ++i) w.Floats({float(i), float(i % 3), 0});
        w.End();
        // Each chunk uses three fresh ids, so surface windows are 0..2, 3..5 and 6..8 in turn.
        int next = 0;
        for (int b : c.chunk_brushes) {
            w.Begin("TRIS").Int(b).Ints({next, next + 1, next + 2}).End();
            next += 3;
        }
        w.End().End().End();
        auto m = TModel::LoadAnimB3D(Save("merge.b3d", w), nullptr);
        ASSERT_TRUE(m);
        // The expected surface count is the length of the case's tris_per_surface list.
        ASSERT_EQ(m->CountSurfaces(), static_cast<int>(c.tris_per_surface.size()));
        int first = 0;
        for (int i = 1; i <= m->CountSurfaces(); ++i) {
            auto s = m->GetSurface(i);
            const int tris = c.tris_per_surface[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(s->CountTriangles(), tris);
            EXPECT_EQ(s->CountVertices(), 3 * tris);  // cut to the ids its triangles use
            // vmin keeps the file id the trimmed window starts at: 0, then 3, then 6 for three
            // one-triangle surfaces.
            EXPECT_EQ(s->vmin, first);
            // Each chunk's last id becomes 2 once the window is renumbered from its first id.
            EXPECT_EQ(s->TriangleVertex(0, 2), 2);
            EXPECT_FLOAT_EQ(s->VertexX(0), float(first));
            EXPECT_TRUE(s->IndicesValid());
            first += 3 * tris;
        }
        // The mesh brush (id 1) paints the entity; each chunk's brush its surface.
        EXPECT_FLOAT_EQ(m->brush->green, 0.25f);
        EXPECT_FLOAT_EQ(m->brush->alpha, 0.5f);
        EXPECT_FLOAT_EQ(m->brush->shine, 0.7f);
        EXPECT_EQ(m->brush->blend, 3);
        EXPECT_EQ(m->brush->fx, 4);
        // Brush 0 is red with red 0.5, brush 1 is green with red 0, and a chunk of -1 leaves the
        // surface's red at 1.
        const float red = c.chunk_brushes[0] == 0 ? 0.5f : c.chunk_brushes[0] == 1 ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(m->GetSurface(1)->brush->red, red);
        // Clears the entities before the next case so its counts start from zero.
        ResetWorld();
    }
}

TEST_F(ModelTest, SmoothedNormalsAreThoseOfTheWholeMesh) {
    // A surface with the file's normals, then runs of triangle chunks over vertices without
    // normals, each run ended by another chunk: after each run the mesh is smoothed, the
    // surface with the file's normals too.
    b3d::Writer w;
    // Two brushes, a and b, so runs can alternate between them.
    w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).Brush("b", 0, 1, 0, 1, 0, 1, 0, {}).End();
    w.Node("m").Begin("MESH").Int(-1);
    // Flags 1: each of the next four records carries a normal after its position.
    w.Begin("VRTS").Ints({1, 0, 0});
    // Every record gives the normal (0, 0, 1), which the later check shows is replaced.
    for (int i = 0; i < 4; ++i) w.Floats({float(i % 2), float(i / 2), float(i % 3), 0, 0, 1});
    // One chunk of brush 0 with two triangles over ids 0..3 makes the surface that has file
    // normals.
    w.End().Begin("TRIS").Int(0).Ints({0, 1, 2, 2, 1, 3}).End();
    // A second VRTS chunk, flags 0, with twelve vertices and no normals.
    w.Begin("VRTS").Ints({0, 0, 0});
    for (int i = 0; i < 12; ++i) w.Floats({float(i % 4), float(i / 4), float(i * i % 5)});
    w.End();
    // Runs use brushes 0, 1, 0, 1, 0 and id blocks starting at 0, 4, 8, 0, 4.
    for (int run = 0; run < 5; ++run) {
        // run % 3 * 4 gives 0, 4, 8, 0, 4 for runs 0 to 4.
        const int v = run % 3 * 4;
        w.Begin("TRIS").Int(run % 2).Ints({v, v + 1, v + 2}).End();
        w.Begin("TRIS").Int(run % 2).Ints({v + 2, v + 1, v + 3}).End();
        if (run % 2 == 0) w.Begin("TEXS").End();  // other runs end at the next brush's chunk
    }
    w.End().End().End();
    auto m = TModel::LoadAnimB3D(Save("runs.b3d", w), nullptr);
    ASSERT_TRUE(m);
    // Six: the surface with file normals, then one per run; each run's two chunks share a brush
    // and merge.
    ASSERT_EQ(m->CountSurfaces(), 6);
    std::vector<float> loaded;
    // Concatenates every surface's normals in order, as they came from the load.
    for (const auto& s : *m->surf_list) loaded.insert(loaded.end(), s->vert_norm.begin(), s->vert_norm.end());
    EXPECT_NE(m->GetSurface(1)->VertexNZ(0), 1);  // smoothed over the file's normal
    // Recomputes normals over the whole mesh; equal arrays show the loader already smoothed across
    // all surfaces together.
    m->UpdateNormals();
    std::vector<float> whole;
    for (const auto& s : *m->surf_list) whole.insert(whole.end(), s->vert_norm.begin(), s->vert_norm.end());
    EXPECT_EQ(loaded, whole);
}

TEST_F(ModelTest, TrimVertsKeepsTheUsedRange) {
    auto s = std::make_shared<TSurface>();
    // Thirty vertices with x equal to their index, so the kept range shows in VertexX.
    for (int i = 0; i < 30; ++i) s->AddVertex(float(i), 0, 0);
    // TrimVerts reports 0 when the surface has no triangles and leaves it as it is.
    EXPECT_EQ(TModel::TrimVerts(s), 0);  // no triangles: unchanged
    EXPECT_EQ(s->CountVertices(), 30);
    // Ids 10..19 are used; vmin and vmax are then set by hand to that range.
    s->AddTriangle(12, 11, 10);
    s->AddTriangle(19, 15, 10);
    s->vmin = 10;
    s->vmax = 19;
    // Keeps vertices 10..19 and subtracts 10 from every triangle id.
    TModel::TrimVerts(s);
    EXPECT_EQ(s->CountVertices(), 10);
    // 12, 11, 10 become 2, 1, 0.
    EXPECT_EQ(s->TriangleVertex(0, 0), 2);
    EXPECT_EQ(s->TriangleVertex(0, 1), 1);
    EXPECT_EQ(s->TriangleVertex(0, 2), 0);
    // 19 becomes 9, the last of the ten kept vertices.
    EXPECT_EQ(s->TriangleVertex(1, 0), 9);
    EXPECT_FLOAT_EQ(s->VertexX(0), 10);
    EXPECT_FLOAT_EQ(s->VertexX(9), 19);
    // The range stays in file ids after the renumbering.
    EXPECT_EQ(s->vmin, 10);
    EXPECT_EQ(s->vmax, 19);
    EXPECT_TRUE(s->IndicesValid());
    // A second trim finds the range beyond the vertices it has left and changes nothing.
    TModel::TrimVerts(s);
    EXPECT_EQ(s->CountVertices(), 10);
    EXPECT_FLOAT_EQ(s->VertexX(0), 10);
}

TEST_F(ModelTest, SurfaceBeyondSixteenBitIdsIsRenumberedFromZero) {
    b3d::Writer w;
    w.Header().Node("big").Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({0, 0, 0});
    // 70,011 vertices, ids 0 to 70010, x equal to id.
    for (int i = 0; i <= 70010; ++i) w.Floats({float(i), 0, 0});
    w.End();
    w.Begin("TRIS").Int(-1);
    // Nine triangles, i from 70000 to 70008, each over i, i+1, i+2.
    for (int i = 70000; i + 2 <= 70010; ++i) w.Ints({i, i + 1, i + 2});
    w.End().End().End().End();
    auto m = TModel::LoadAnimB3D(Save("big.b3d", w), nullptr);
    ASSERT_TRUE(m);
    auto s = m->GetSurface(1);
    // Only ids 70000..70010 are kept: eleven vertices.
    ASSERT_EQ(s->CountVertices(), 11);
    EXPECT_EQ(s->TriangleVertex(0, 0), 0);
    // Triangle 8 is (70008, 70009, 70010), renumbered to (8, 9, 10) by subtracting 70000.
    EXPECT_EQ(s->TriangleVertex(8, 2), 10);
    EXPECT_FLOAT_EQ(s->VertexX(10), 70010);
    // vmin keeps the file id even though stored ids now start at 0.
    EXPECT_EQ(s->vmin, 70000);
}

// A mesh of `verts` vertices in one surface, animated over `frames` frames, then the nodes
// written by `bones` inside it; the header and mesh node are closed.
b3d::Writer SkinnedFile(int verts, int frames, const std::function<void(b3d::Writer&)>& bones) {
    // Vertex i sits at (i, 0, 0), so weights in the tests can be matched to vertices by x.
    b3d::Writer w;
    w.Header().Node("body").Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({0, 0, 0});
    for (int i = 0; i < verts; ++i) w.Floats({float(i), 0, 0});
    w.End();
    w.Begin("TRIS").Int(-1);
    // One triangle per full triple of ids; leftover vertices get none.
    for (int i = 0; i + 2 < verts; i += 3) w.Ints({i, i + 1, i + 2});
    // Closes TRIS and MESH; the body node stays open for ANIM and the bones.
    w.End().End();
    // ANIM goes inside the body node, after its mesh.
    w.Anim(frames);
    // The callback writes its bone nodes as children of the body node.
    bones(w);
    // Closes the body node and then the header.
    w.End().End();
    return w;
}

TEST_F(ModelTest, BoneWeightsStaySortedInFourSlots) {
    // Five bones b1..b5, each weighting vertices 0, 1 and 2.
    auto w = SkinnedFile(3, 10, [](b3d::Writer& w) {
        // Vertex 0 from bones 1..3; vertex 1 from bones 1..5, the lightest dropped.
        const float v0[] = {0.2f, 0.5f, 0.3f, 0, 0};
        // Sorted descending by weight, vertex 1 keeps 0.4, 0.3, 0.2 and 0.1 from bones 1..4; bone
        // 5's 0.05 is the fifth and finds no slot.
        const float v1[] = {0.4f, 0.3f, 0.2f, 0.1f, 0.05f};
        for (int b = 0; b < 5; ++b) {
            // Bone b+1 rests at (0, b, 0).
            w.Node("b" + std::to_string(b + 1), 0, float(b), 0).Begin("BONE");
            // Vertex 0 gets a record only from bones with a nonzero weight in v0: bones 1, 2 and
            // 3.
            if (v0[b] > 0) w.Int(0).Float(v0[b]);
            w.Int(1).Float(v1[b]);
            // Bone 1 gives vertex 2 a weight of 0 and the others give -1; neither is stored.
            w.Int(2).Float(b == 0 ? 0.0f : -1.0f);  // never stored
            w.End().End();
        }
    });
    auto m = TModel::LoadAnimB3D(Save("weights.b3d", w), nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->anim, 1);
    EXPECT_EQ(m->anim_seqs_last[0], 10);
    ASSERT_EQ(m->bones.size(), 5u);
    ASSERT_EQ(m->anim_surf_list.Count(), 1u);
    auto a = m->anim_surf_list.ToVector()[0];
    // One slot more than the three vertices.
    EXPECT_EQ(a->vert_bone1_no.size(), 4u);  // no_verts + 1
    auto slots = [&](std::size_t v) {
        return std::vector<std::pair<int, float>>{{a->vert_bone1_no[v], a->vert_weight1[v]},
                                                  {a->vert_bone2_no[v], a->vert_weight2[v]},
                                                  {a->vert_bone3_no[v], a->vert_weight3[v]},
                                                  {a->vert_bone4_no[v], a->vert_weight4[v]}};
    };
    using S = std::vector<std::pair<int, float>>;
    // Vertex 0: 0.5 from bone 2, 0.3 from bone 3, 0.2 from bone 1, then an empty slot as bone 0
    // with weight 0.
    EXPECT_EQ(slots(0), (S{{2, 0.5f}, {3, 0.3f}, {1, 0.2f}, {0, 0.0f}}));
    // Slots are filled in descending weight order, with bones numbered from 1.
    EXPECT_EQ(slots(1), (S{{1, 0.4f}, {2, 0.3f}, {3, 0.2f}, {4, 0.1f}}));
    // No positive weight reached vertex 2, so all four slots stay empty.
    EXPECT_EQ(slots(2), (S{{0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}}));

    // Bones: under the mesh, listed once each, rest pose and bind inverse from the node.
    EXPECT_EQ(CountEntities(), 6);
    for (int b = 0; b < 5; ++b) {
        const auto& bone = m->bones[static_cast<std::size_t>(b)];
        ASSERT_TRUE(bone);
        EXPECT_EQ(bone->EntityClass(), "Bone");
        EXPECT_EQ(bone->EntityName(), "b" + std::to_string(b + 1));
        EXPECT_EQ(bone->GetParent(), m);
        // n_py holds the y the bone's node was written at.
        EXPECT_FLOAT_EQ(bone->n_py, float(b));
        // The w of each bone's stored rest quaternion reads as -1.
        EXPECT_FLOAT_EQ(bone->n_qw, -1);
        // The inverse bind matrix's translation row holds the negated rest y.
        EXPECT_FLOAT_EQ(bone->inv_mat->grid[3][1], -float(b));
        // Key tables take the ANIM frame count of 10 and hold one entry per frame 0..10: 11.
        EXPECT_EQ(bone->keys->frames, 10);
        EXPECT_EQ(bone->keys->qz.size(), 11u);
    }
}

TEST_F(ModelTest, WeightsReachEverySurfaceThatHoldsTheVertex) {
    // Surfaces (each one triangle spanning its id window, brushes alternating), then five bones
    // weighting ids 0..29 with weights of 0 to 0.9, repeats among them.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> windows;
    };
    // 100 windows of the form (k % 10, 20 + k % 10), all inside ids 0..29 and overlapping one
    // another.
    std::vector<std::pair<int, int>> many;
    // The same ten windows repeat ten times, so several surfaces cover the same ids.
    for (int k = 0; k < 100; ++k) many.push_back({k % 10, 20 + k % 10});
    const Case cases[] = {
        {"windows ascending and apart", {{0, 9}, {10, 19}, {20, 29}}},
        {"windows descending", {{20, 29}, {10, 19}, {0, 9}}},
        {"windows overlapping", {{0, 19}, {5, 29}, {10, 14}}},
        {"100 windows over one block", many},
    };
    // For example bone 1, id 0 gives 3 % 10 / 10 = 0.3; values run from 0 to 0.9 and repeat.
    auto weight = [](int bone, int id) { return float((id * 7 + bone * 3) % 10) / 10; };
    // The four slots each id should end with: the records inserted in file order.
    using Slots = std::vector<std::pair<int, float>>;
    // Every id starts with four empty slots (bone 0, weight 0).
    std::vector<Slots> want(30, Slots(4, {0, 0.0f}));
    // Bones are applied in file order, each inserted before the first slot it strictly outweighs.
    for (int b = 1; b <= 5; ++b)
        for (int id = 0; id < 30; ++id) {
            Slots& s = want[static_cast<std::size_t>(id)];
            const float w = weight(b, id);
            // Id 0 works out as bone 3 at 0.9, bone 2 at 0.6, bone 5 at 0.5, bone 1 at 0.3; bone
            // 4's 0.2 finds no slot.
            std::size_t at = 0;
            while (at < 4 && !(w > s[at].second)) ++at;
            // A weight that beats no slot, 0 included, is not recorded.
            if (at == 4) continue;
            // A strict comparison keeps an earlier bone ahead of a later one with an equal weight.
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), {b, w});
            // The lightest slot falls off so four remain.
            s.pop_back();
        }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b3d::Writer w;
        // One brush, so TRIS chunks can alternate between brush 0 and -1.
        w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).End();
        w.Node("body").Begin("MESH").Int(-1).Begin("VRTS").Ints({0, 0, 0});
        // Thirty vertices, x equal to id, y alternating 0 and 1.
        for (int i = 0; i < 30; ++i) w.Floats({float(i), float(i % 2), 0});
        w.End();
        // One TRIS chunk per window.
        for (std::size_t k = 0; k < c.windows.size(); ++k) {
            const auto [lo, hi] = c.windows[k];
            // The triangle (lo, hi, lo) spans the window, and the alternating brush keeps
            // neighbouring chunks from merging.
            w.Begin("TRIS").Int(k % 2 == 0 ? 0 : -1).Ints({lo, hi, lo}).End();
        }
        // Closes MESH and adds ANIM with one frame inside the body node.
        w.End().Anim(1);
        // Five bones, each weighting every id 0..29.
        for (int b = 1; b <= 5; ++b) {
            w.Node("b" + std::to_string(b)).Begin("BONE");
            // Each bone writes one record per id; zero weights among them are skipped.
            for (int id = 0; id < 30; ++id) w.Int(id).Float(weight(b, id));
            w.End().End();
        }
        w.End().End();
        auto m = TModel::LoadAnimB3D(Save("weights.b3d", w), nullptr);
        ASSERT_TRUE(m);
        // One animation surface per TRIS chunk.
        ASSERT_EQ(m->anim_surf_list.Count(), c.windows.size());
        for (const auto& a : m->anim_surf_list) {
            // Its window's ids, and the spare slot past them, which stays empty.
            for (int id = a->vmin; id <= a->vmax + 1; ++id) {
                // Slots are indexed from the surface's first file id, vmin.
                const auto i = static_cast<std::size_t>(id - a->vmin);
                const Slots got = {{a->vert_bone1_no[i], a->vert_weight1[i]},
                                   {a->vert_bone2_no[i], a->vert_weight2[i]},
                                   {a->vert_bone3_no[i], a->vert_weight3[i]},
                                   {a->vert_bone4_no[i], a->vert_weight4[i]}};
                const Slots none(4, {0, 0.0f});
                // Ids inside the window match the whole-mesh expectation however windows overlap
                // or are ordered; the spare slot stays empty.
                ASSERT_EQ(got, id <= a->vmax ? want[static_cast<std::size_t>(id)] : none)
                    << "vertex " << id << " of " << a->vmin << ".." << a->vmax;
            }
        }
        ResetWorld();
    }
}

TEST_F(ModelTest, KeysCombineAndGrowPastTheFrameCount) {
    // A single bone weighting vertex 0, with four KEYS chunks after its BONE chunk.
    auto w = SkinnedFile(3, 10, [](b3d::Writer& w) {
        // The first flag bits mean position (1, three floats), scale (2, three floats) and
        // rotation (4, four floats: w, x, y, z).
        w.Node("bone").Begin("BONE").Int(0).Float(1).End();
        // Position key at frame 3: (1, 2, 3).
        w.Begin("KEYS").Int(1).Int(3).Floats({1, 2, 3}).End();
        // Rotation key at frame 3: (0.5, 0.1, 0.2, 0.3).
        w.Begin("KEYS").Int(4).Int(3).Floats({0.5f, 0.1f, 0.2f, 0.3f}).End();
        // Frame 3 position again, now (4, 5, 6), and a position key at frame 11, past the 10-frame
        // animation.
        w.Begin("KEYS").Int(1).Int(3).Floats({4, 5, 6}).Int(11).Floats({7, 8, 9}).End();
        // Scale key at frame 0: (2, 2, 2).
        w.Begin("KEYS").Int(2).Int(0).Floats({2, 2, 2}).End();
        w.End();
    });
    auto m = TModel::LoadAnimB3D(Save("keys.b3d", w), nullptr);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->bones.size(), 1u);
    const TAnimationKeys& k = *m->bones[0]->keys;
    // Position and rotation at frame 3 combine: 1 | 4 = 5.
    EXPECT_EQ(k.flags[3], 5);
    EXPECT_FLOAT_EQ(k.px[3], 4);
    // The later chunk wins: z is 6, stored negated.
    EXPECT_FLOAT_EQ(k.pz[3], -6);
    // Rotation w and z are stored negated; x is kept as given.
    EXPECT_FLOAT_EQ(k.qw[3], -0.5f);
    EXPECT_FLOAT_EQ(k.qx[3], 0.1f);
    EXPECT_FLOAT_EQ(k.qz[3], -0.3f);
    // Frame 0 holds only the scale key.
    EXPECT_EQ(k.flags[0], 2);
    EXPECT_FLOAT_EQ(k.sy[0], 2);
    // Frame 11 of a 10-frame animation: the table holds 12 frames, the key kept.
    EXPECT_EQ(k.frames, 11);
    for (const auto* v : {&k.px, &k.py, &k.pz, &k.sx, &k.sy, &k.sz, &k.qw, &k.qx, &k.qy, &k.qz})
        EXPECT_EQ(v->size(), 12u);
    EXPECT_EQ(k.flags[11], 1);
    EXPECT_FLOAT_EQ(k.pz[11], -9);
    // A key past the frame count grows the bone's table but not the sequence's last frame.
    EXPECT_EQ(m->anim_seqs_last[0], 10);
    // Mesh and bone.
    EXPECT_EQ(CountEntities(), 2);  // the bone registered once, after its last KEYS chunk
}

TEST_F(ModelTest, LaterAnimChunksAddNoAnimationSurfaces) {
    // Two surfaces (two brushes), animated three times over; the last frame count holds.
    b3d::Writer w;
    // Four vertices; two TRIS chunks with different brushes make two surfaces sharing ids 1 and 2.
    w.Header().Node("body").Begin("MESH").Int(-1);
    // Vertex 3 is (1, 1, 0); the second triangle is (1, 3, 2).
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}).End();
    // Brush ids 0 and 1 with no BRUS chunk; they still separate the surfaces.
    w.Begin("TRIS").Int(0).Ints({0, 1, 2}).End().Begin("TRIS").Int(1).Ints({1, 3, 2}).End();
    w.End();
    // Three ANIM chunks with 5, 9 and 7 frames.
    w.Anim(5).Anim(9).Anim(7);
    // The bone weights vertex 2 with weight 1.
    w.Node("bone").Begin("BONE").Int(2).Float(1).End().End();
    w.End().End();
    auto m = TModel::LoadAnimB3D(Save("anims.b3d", w), nullptr);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->CountSurfaces(), 2);
    // Two, one per surface, no matter how many ANIM chunks follow.
    EXPECT_EQ(m->anim_surf_list.Count(), 2u);
    // The last ANIM chunk's frame count is the one kept.
    EXPECT_EQ(m->anim_seqs_last[0], 7);
    // Vertex id 2 is in both surfaces: the bone weights it once in each.
    for (const auto& a : m->anim_surf_list) {
        // Id 2 lies in both surfaces' windows, at index 2 minus each window's vmin.
        const auto i = static_cast<std::size_t>(2 - a->vmin);
        // Bone 1 fills the first slot; the second stays empty.
        EXPECT_EQ(a->vert_bone1_no[i], 1);
        EXPECT_EQ(a->vert_bone2_no[i], 0);
    }
}

TEST_F(ModelTest, DamagedOrMissingBoneTagsNeverListABoneTwice) {
    auto w = SkinnedFile(3, 4, [](b3d::Writer& w) {
        // Bone "one" weights vertex 0 fully and is keyed at frame 0.
        w.Node("one").Begin("BONE").Int(0).Float(1).End();
        w.Begin("KEYS").Int(1).Int(0).Floats({1, 1, 1}).End().End();
        // No BONE chunk: the keys belong to no bone; the node groups like one without chunks.
        w.Node("two").Begin("KEYS").Int(1).Int(1).Floats({5, 5, 5}).End().End();
        // A damaged tag: its bytes are passed over, the keys after it belong to no bone.
        w.Node("three").Begin("BXNE").Int(1).Float(1).End();
        w.Begin("KEYS").Int(1).Int(2).Floats({6, 6, 6}).End().End();
    });
    auto m = TModel::LoadAnimB3D(Save("damaged.b3d", w), nullptr);
    ASSERT_TRUE(m);
    // Snapshot of the global list after loading.
    const auto all = TGlobal::world_entities.ToVector();
    // An entity listed twice would give a set smaller than the list.
    EXPECT_EQ(all.size(), Listed().size());  // no entity twice
    ASSERT_EQ(m->bones.size(), 1u);
    // The mesh, bone "one" and node "two"; node "three" adds no listed entity.
    EXPECT_EQ(all.size(), 3u);
    ASSERT_EQ(m->CountChildren(), 2);
    // Node "two" has keys but no BONE chunk, so it loads as an empty mesh child rather than a
    // bone.
    EXPECT_EQ(m->GetChild(2)->EntityName(), "two");
    EXPECT_EQ(std::dynamic_pointer_cast<TMesh>(m->GetChild(2))->CountSurfaces(), 0);
    const TAnimationKeys& k = *m->bones[0]->keys;
    // Four frames give five entries; only the bone's own frame 0 key is set, so the keys at frames
    // 1 and 2 land nowhere.
    EXPECT_EQ(k.flags, (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST_F(ModelTest, LoadedSkeletonDeformsTheMesh) {
    // One bone at (0, 1, 0) moving +2 along API z over frames 0..10.
    auto w = SkinnedFile(3, 10, [](b3d::Writer& w) {
        // Vertex 1 with weight 1, vertex 2 with weight 0.5.
        w.Node("bone", 0, 1, 0).Begin("BONE").Int(1).Float(1).Int(2).Float(0.5f).End();
        // Flags 5: each record is position (3 floats) then rotation (4); z goes 0 → 2 over frames
        // 0 → 10, rotation stays identity.
        w.Begin("KEYS").Int(1 | 4).Int(0).Floats({0, 1, 0, 1, 0, 0, 0}).Int(10).Floats({0, 1, 2, 1, 0, 0, 0}).End();
        w.End();
    });
    auto m = TModel::LoadAnimB3D(Save("skin.b3d", w), nullptr);
    ASSERT_TRUE(m);
    // Frame 5 of sequence 0..10: the bone is halfway, at z 1.
    TAnimation::AnimateMesh(m, 5, 0, 10);
    // Set once the mesh has been posed from its bones.
    EXPECT_EQ(m->anim_render, 1);
    auto a = m->anim_surf_list.ToVector()[0];
    // Vertex 1 at (1, 0, 0) is carried whole by the bone's +1 in z.
    EXPECT_NEAR(a->VertexX(1), 1, 1e-5);
    EXPECT_NEAR(a->VertexZ(1), 1, 1e-5);    // weight 1: the whole move
    // Vertex 2 at (2, 0, 0) moved to (2, 0, 1), then scaled by 0.5: (1, 0, 0.5).
    EXPECT_NEAR(a->VertexZ(2), 0.5, 1e-5);  // weight 0.5: half the transformed position
    EXPECT_NEAR(a->VertexX(2), 1, 1e-5);
    // The bone's local z follows the keys: halfway from 0 to 2.
    EXPECT_NEAR(m->bones[0]->EntityZ(0), 1, 1e-5);
}

TEST_F(ModelTest, HeaderTagAndVersionAreChecked) {
    // error is the expected message; an empty string means the load succeeds.
    struct Case {
        const char* tag;
        int version;
        std::string error;
    };
    // Versions under 100, negatives included, load; 100 and above are refused, and a tag other
    // than BB3D is refused.
    const Case cases[] = {
        {"BB3D", 1, ""},
        {"BB3D", 99, ""},
        {"BB3D", -150, ""},
        {"BB3D", 100, "Invalid b3d file version"},
        {"BB3D", 250, "Invalid b3d file version"},
        {"BB3E", 1, "Invalid b3d file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.version));
        b3d::Writer w;
        // The header is a tag, a length, then the version integer; Node then opens the file's one
        // node.
        w.Begin(c.tag).Int(c.version).Node("n");
        TriMesh(w);
        w.End().End();
        // Saved to a fixed name, which the load below reads back.
        Save("h.b3d", w);
        // Declared outside the lambda so the result survives it.
        std::shared_ptr<TMesh> m;
        EXPECT_EQ(ErrorOf([&] { m = TModel::LoadAnimB3D("h.b3d", nullptr); }), c.error);
        // A mesh is returned exactly when no error is raised.
        EXPECT_EQ(bool(m), c.error.empty());
        ResetWorld();
    }
}

TEST_F(ModelTest, LoadAnimMeshFindsTheFileOrStandsInACube) {
    // The .b3d files that the other endings are mapped to.
    Save("robot.b3d", b3d::Triangle("robot"));
    // A name with the ending doubled, to show which ending is swapped.
    Save("twice.b3d.b3d", b3d::Triangle("twice"));
    // Pivot passed as parent; only a file that loads is attached to it.
    auto parent = Pivot(0, 0, 0);
    struct Case {
        const char* name;
        const char* loaded;  // "" for the stand-in cube
    };
    // A .3ds name loads the .b3d file of the same stem; for "twice.3ds.3ds" only the last ending
    // is swapped, giving twice.3ds.b3d... as the twice.b3d.b3d file is found, both endings count.
    const Case cases[] = {
        {"robot.b3d", "robot"},
        {"robot.3ds", "robot"},
        {"twice.3ds.3ds", "twice"},
        {"robot.3DS", ""},  // the ending is case-sensitive: read as named, and missing
        {"missing.b3d", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Never null: either the file's model or the cube.
        auto m = TMesh::LoadAnimMesh(c.name, parent);
        ASSERT_TRUE(m);
        // loaded is "" for the cube cases, so its first character decides.
        if (*c.loaded) {
            EXPECT_EQ(m->EntityName(), c.loaded);
            EXPECT_EQ(m->GetParent(), parent);
        } else {
            // The cube is recognised by its surface count.
            EXPECT_EQ(m->CountSurfaces(), TMesh::CreateCube()->CountSurfaces());
            // The cube is returned without the requested parent.
            EXPECT_EQ(m->GetParent(), nullptr);
        }
    }
}

TEST_F(ModelTest, FilesThatCannotBeOpenedAreNotFound) {
    // A directory with a model's name, which opens as no file.
    std::filesystem::create_directories("folder.b3d");
    for (const char* name : {"missing.b3d", "folder.b3d"}) {
        SCOPED_TRACE(name);
        // Both a missing file and a directory raise the same message from LoadAnimB3D.
        EXPECT_EQ(ErrorOf([&] { TModel::LoadAnimB3D(name, nullptr); }), "File not found");
    }
    // LoadAnimMesh raises for the directory, while a missing name gives the cube in the test
    // above.
    EXPECT_EQ(ErrorOf([] { TMesh::LoadAnimMesh("folder.b3d", nullptr); }), "File not found");
    // A failed open lists no entity.
    EXPECT_EQ(CountEntities(), 0);
}

TEST_F(ModelTest, TheModelsFolderIsCurrentOnlyWhileLoading) {
    // The working directory, compared after every load to show it is restored.
    const std::string here = current_dir();
    // A model inside a subfolder, so loading may change into that folder.
    Save("models/robot.b3d", b3d::Triangle());
    b3d::Writer bad;
    // A header with version 100, which the header test shows is refused.
    bad.Header(100);
    Save("models/bad.b3d", bad);
    // Success through a relative path.
    EXPECT_TRUE(TModel::LoadAnimB3D("models/robot.b3d", nullptr));
    EXPECT_EQ(current_dir(), here);
    // A refused file must still restore the directory.
    EXPECT_EQ(ErrorOf([] { TModel::LoadAnimB3D("models/bad.b3d", nullptr); }), "Invalid b3d file version");
    EXPECT_EQ(current_dir(), here);
    // An absolute path gives the same result and the same restoration.
    EXPECT_TRUE(TModel::LoadAnimB3D(here + "/models/robot.b3d", nullptr));
    EXPECT_EQ(current_dir(), here);
}

TEST_F(ModelTest, UnknownChunksArePassedOverByteByByte) {
    b3d::Writer w;
    // An unknown top-level chunk holding a string and raw bytes is skipped.
    w.Header().Begin("XTRA").Str("skip me").Raw({1, 2, 3}).End();
    w.Node("n").Begin("MESH").Int(-1);
    // An unknown chunk whose data holds known chunks: reading resumes at their tags.
    w.Begin("JUNK").Raw({9, 9});
    // Four vertices; vertex 3 is (1, 1, 0).
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}).End();
    // Triangle (1, 3, 2) uses ids 1..3, so vertex 0 is trimmed away.
    w.Begin("TRIS").Int(-1).Ints({1, 3, 2}).End();
    w.End().End().End().End();
    auto m = TModel::LoadAnimB3D(Save("junk.b3d", w), nullptr);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->CountSurfaces(), 1);
    EXPECT_EQ(m->GetSurface(1)->CountTriangles(), 1);
    // Ids 1, 2, 3 remain after the trim.
    EXPECT_EQ(m->GetSurface(1)->CountVertices(), 3);  // ids 1..3
    // Index 2 is id 3 = (1, 1, 0).
    EXPECT_FLOAT_EQ(m->GetSurface(1)->VertexY(2), 1);
}

TEST_F(ModelTest, StreamHelpersReadTagsAndStrings) {
    b3d::Writer w;
    // "name" with its terminating zero (five bytes), the tag NODE, then two stray bytes: eleven
    // bytes in all.
    w.Str("name").Tag("NODE").Raw({'A', 'B'});
    Save("s.bin", w);
    auto s = stream_open_read("s.bin");
    ASSERT_TRUE(s);
    // The string ends at the zero byte, which is consumed.
    EXPECT_EQ(TModel::b3dReadString(*s), "name");
    // ReadTag looks ahead: the position after it is still 5, the end of the string.
    EXPECT_EQ(TModel::ReadTag(*s), "NODE");
    EXPECT_EQ(s->Pos(), 5);
    // The same four bytes read again, as NODE is one of the chunk tags.
    EXPECT_EQ(TModel::NewTag(TModel::ReadTag(*s)), 1);
    // Offset 9 leaves only the two stray bytes.
    s->Seek(9);
    // Reading stops at the end of the stream rather than raising.
    EXPECT_EQ(TModel::ReadTag(*s), "AB");  // only the bytes before the end
    // A partial tag is not a chunk tag.
    EXPECT_EQ(TModel::NewTag("AB"), 0);
    // The header tag is not one of the chunk tags NewTag recognises.
    EXPECT_EQ(TModel::NewTag("BB3D"), 0);
    // The nine tags recognised inside the header.
    for (const char* t : {"TEXS", "BRUS", "NODE", "ANIM", "MESH", "VRTS", "TRIS", "BONE", "KEYS"})
        EXPECT_EQ(TModel::NewTag(t), 1) << t;
}

// ---- broken files ----

// Outcomes: the error message, or one of these.
const std::string kNull = "<null>";
// Outcomes for a load that raises nothing: kMesh when a mesh comes back, kNull (above) when it
// returns null.
const std::string kMesh = "<mesh>";

// One damaged file: a name for the trace, a writer filling its bytes, and the expected outcome.
struct Broken {
    const char* name;
    std::function<void(b3d::Writer&)> write;
    std::string outcome;
};

// Writes bytes verbatim, for files that the chunk helpers cannot make.
void Bytes(b3d::Writer& w, std::initializer_list<std::uint8_t> b) { w.Raw(b); }

// Built once and kept for the life of the test run, since the cases hold lambdas.
const std::vector<Broken>& BrokenFiles() {
    // Each case is loaded by BrokenFilesFailCleanly below; outcomes are an error message, kNull or
    // kMesh.
    static const std::vector<Broken> cases = {
        {"empty file", [](b3d::Writer&) {}, "Invalid b3d file"},
        {"truncated header", [](b3d::Writer& w) { Bytes(w, {'B', 'B', '3', 'D', 4, 0}); }, "Invalid b3d file"},
        {"header without chunks", [](b3d::Writer& w) { w.Header().End(); }, kNull},
        {"truncated node",
         [](b3d::Writer& w) {
             // A node with no chunks after its header.
             w.Header().Node("n");
             // Drops the node's last two bytes, cutting its record short.
             w.bytes.erase(w.bytes.end() - 2, w.bytes.end());
         },
         "Invalid b3d file"},
        {"unterminated name", [](b3d::Writer& w) { w.Header().Tag("NODE").Int(4).Raw({'a', 'b'}); },
         "Invalid b3d file"},
        {"animation chunk cut short",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // ANIM claims 12 bytes but gives only four.
             w.Tag("ANIM").Int(12).Int(0);
         },
         "Invalid b3d file"},
        {"nesting 100 deep",
         [](b3d::Writer& w) {
             w.Header();
             // The mesh sits under 100 nested nodes; all of them and the header are closed by the
             // 101 Ends.
             for (int i = 0; i < 100; ++i) w.Node("n");
             TriMesh(w);
             // 100 node Ends plus the header's.
             for (int i = 0; i < 101; ++i) w.End();
         },
         kMesh},
        {"nesting 101 deep",
         [](b3d::Writer& w) {
             w.Header();
             // One level deeper than the case above, which is refused.
             for (int i = 0; i < 101; ++i) w.Node("n");
             TriMesh(w);
             for (int i = 0; i < 102; ++i) w.End();
         },
         "Invalid b3d file"},
        {"ten texture ids per brush",
         [](b3d::Writer& w) {
             // A brush with ten texture ids, none of which exist, still loads.
             w.Header().Begin("BRUS").Int(10).Brush("b", 1, 1, 1, 1, 0, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}).End();
             w.Node("n");
             TriMesh(w, 0);
             w.End().End();
         },
         kMesh},
        {"texture and brush ids outside their tables",
         [](b3d::Writer& w) {
             // Texture ids 5 and -7 with no TEXS chunk at all.
             w.Header().Begin("BRUS").Int(2).Brush("b", 1, 1, 1, 1, 0, 1, 0, {5, -7}).End();
             // MESH brush 9 outside the two-record brush table.
             w.Node("n").Begin("MESH").Int(9);
             w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
             // TRIS brush ids -5 and 77, both outside the table.
             w.Begin("TRIS").Int(-5).Ints({0, 1, 2}).End();
             w.Begin("TRIS").Int(77).Ints({0, 1, 2}).End();
             w.End().End().End();
         },
         kMesh},
        {"negative brush texture count",
         [](b3d::Writer& w) { w.Header().Begin("BRUS").Int(-5).Brush("b", 1, 1, 1, 1, 0, 1, 0, {}).End().End(); },
         kNull},
        {"absurd brush texture count",
         [](b3d::Writer& w) { w.Header().Begin("BRUS").Int(0x7fffffff).Brush("b", 1, 1, 1, 1, 0, 1, 0, {1}).End(); },
         "Invalid b3d file"},
        {"vertex id past the vertices",
         [](b3d::Writer& w) {
             // Three vertices, ids 0..2.
             w.Header().Node("n").Begin("MESH").Int(-1);
             w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
             // Id 3 is one past the last vertex.
             w.Begin("TRIS").Int(-1).Ints({0, 1, 3}).End();
         },
         "Invalid b3d file"},
        {"negative vertex id",
         [](b3d::Writer& w) {
             w.Header().Node("n").Begin("MESH").Int(-1);
             w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
             // Id -1 is below the first vertex.
             w.Begin("TRIS").Int(-1).Ints({-1, 1, 2}).End();
         },
         "Invalid b3d file"},
        {"triangles before vertices",
         [](b3d::Writer& w) { w.Header().Node("n").Begin("MESH").Int(-1).Begin("TRIS").Int(-1).Ints({0, 1, 2}); },
         "Invalid b3d file"},
        {"triangles before a mesh",
         [](b3d::Writer& w) {
             // VRTS and TRIS directly in the node, without a MESH chunk around them.
             w.Header().Node("n").Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
             w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
         },
         "Invalid b3d file"},
        {"surface spanning more than 65536 ids",
         [](b3d::Writer& w) {
             // 65,538 vertices, ids 0..65537.
             w.Header().Node("n").Begin("MESH").Int(-1).Begin("VRTS").Ints({0, 0, 0});
             for (int i = 0; i < 65538; ++i) w.Floats({0, 0, 0});
             // A triangle spanning ids 0..65537, one more than 65,536 ids.
             w.End().Begin("TRIS").Int(-1).Ints({0, 1, 65537}).End();
         },
         "Invalid b3d file"},
        {"bone first: no mesh root",
         [](b3d::Writer& w) {
             // The first node is a bone with keys, with the mesh only in a child; the load returns
             // null without raising.
             w.Header().Anim(5).Node("bone").Begin("BONE").Int(0).Float(1).End();
             w.Begin("KEYS").Int(1).Int(2).Floats({1, 1, 1}).End();
             w.Node("child");
             TriMesh(w);
         },
         kNull},
        {"bone and keys outside a mesh and animation",
         [](b3d::Writer& w) {
             // A bone inside a grouping node, with no ANIM and no mesh above it.
             w.Header().Node("g").Node("bone").Begin("BONE").Int(3).Float(1).End();
             // Flags 7: position, scale and rotation, ten floats.
             w.Begin("KEYS").Int(7).Int(0).Floats({1, 1, 1, 1, 1, 1, 1, 0, 0, 0}).End();
         },
         kMesh},
        {"keys without any bone",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // KEYS straight after a mesh, in a node without BONE.
             w.Begin("KEYS").Int(1).Int(2).Floats({1, 1, 1}).End();
         },
         kMesh},
        {"weights for vertices outside the surfaces",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // Ids -4, 3 and 1 << 30 all lie outside the three vertices.
             w.Anim(3).Node("b").Begin("BONE").Int(-4).Float(1).Int(3).Float(1).Int(1 << 30).Float(1).End();
         },
         kMesh},
        {"negative frame count",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // ANIM with -2 frames.
             w.Anim(-2);
         },
         "Invalid b3d file"},
        {"absurd frame count",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // 0x7fffffff frames, followed by a bone.
             w.Anim(0x7fffffff).Node("b").Begin("BONE").End();
         },
         "Invalid b3d file"},
        {"absurd key frame",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // A key frame of 0x7ffffff0 on a 3-frame animation.
             w.Anim(3).Node("b").Begin("BONE").End().Begin("KEYS").Int(1).Int(0x7ffffff0).Floats({1, 1, 1}).End();
         },
         "Invalid b3d file"},
        {"negative key frame",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // A key frame of -1.
             w.Anim(3).Node("b").Begin("BONE").End().Begin("KEYS").Int(1).Int(-1).Floats({1, 1, 1}).End();
         },
         "Invalid b3d file"},
        {"many bones of many frames",
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // 200,000 frames with 40 bones following.
             w.Anim(200000);
             // Forty empty BONE chunks straight in the node.
             for (int i = 0; i < 40; ++i) w.Begin("BONE").End();
         },
         "Invalid b3d file"},
        {"sparse keys past the allowance of the file's size",  // three key cells a file byte
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // A frame count of (1 << 20) + 100000 = 1,148,576.
             w.Anim((1 << 20) + 100000).Node("b").Begin("BONE");
             // 4096 weight records for vertex 5, which lies outside the triangle's ids.
             for (int i = 0; i < 4096; ++i) w.Int(5).Float(1);
             w.End().End();
         },
         "Invalid b3d file"},
        {"keys one past the frame count near the allowance",  // tables grow by what they need
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // 500,000 frames, two bones each keyed at frame 500,001.
             w.Anim(500000);
             for (const char* bone : {"a", "b"}) {
                 w.Node(bone).Begin("BONE").End();
                 // One key past the frame count per bone.
                 w.Begin("KEYS").Int(1).Int(500001).Floats({1, 1, 1}).End().End();
             }
         },
         kMesh},
        {"absurd coordinate sets without components",
         [](b3d::Writer& w) {
             // 0x7fffffff coordinate sets of 0 components: each record is still only a position.
             w.Header().Node("n").Begin("MESH").Int(-1).Begin("VRTS").Ints({0, 0x7fffffff, 0});
             w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End().Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
         },
         kMesh},
        {"absurd coordinate sets",
         [](b3d::Writer& w) {
             // The same set count with two components each is refused.
             w.Header().Node("n").Begin("MESH").Int(-1).Begin("VRTS").Ints({0, 0x7fffffff, 2});
             w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
         },
         "Invalid b3d file"},
        {"fifty thousand bones, then cut short",  // freed in time linear in their number
         [](b3d::Writer& w) {
             w.Header().Node("n");
             TriMesh(w);
             // 50,000 empty BONE chunks before a short ANIM.
             for (int i = 0; i < 50000; ++i) w.Begin("BONE").End();
             // ANIM says 12 bytes but the file ends after the length.
             w.Tag("ANIM").Int(12);
         },
         "Invalid b3d file"},
        {"chunk lengths past the parent and negative",
         [](b3d::Writer& w) {
             // Node length 0x7fffffff, far past the header's end.
             w.Header().Tag("NODE").Int(0x7fffffff).Str("a").Floats({0, 0, 0, 1, 1, 1, 1, 0, 0, 0});
             // Node length -100.
             w.Tag("NODE").Int(-100).Str("b").Floats({0, 0, 0, 1, 1, 1, 1, 0, 0, 0});
             TriMesh(w);
         },
         kMesh},
    };
    // The same static vector on every call.
    return cases;
}

TEST_F(ModelTest, BrokenFilesFailCleanly) {
    // The working directory before any case.
    const std::string here = current_dir();
    for (const auto& c : BrokenFiles()) {
        SCOPED_TRACE(c.name);
        b3d::Writer w;
        // Each case's writer starts empty.
        c.write(w);
        Save("broken/model.b3d", w);
        std::shared_ptr<TMesh> m;
        // Saved under a subfolder, like the models-folder test, so the directory check covers it.
        const std::string error = ErrorOf([&] { m = TModel::LoadAnimB3D("broken/model.b3d", nullptr); });
        // A raised message wins; otherwise the mesh or null decides kMesh or kNull.
        const std::string outcome = !error.empty() ? error : m ? kMesh : kNull;
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(current_dir(), here);
        // Nothing made during a failed or null load stays listed.
        if (outcome != kMesh) {
            EXPECT_EQ(CountEntities(), 0);  // nothing half-made is left
        } else {
            // A loaded mesh must still have valid ids in every surface.
            for (const auto& s : *m->surf_list) EXPECT_TRUE(s->IndicesValid());
            // Frame 1.5 of sequence 0 is played to show a loaded mesh can be animated.
            TAnimation::AnimateMesh(m, 1.5f, 0, m->anim_seqs_last[0]);
        }
        // Clears the entities left by a kMesh case.
        ResetWorld();
    }
}

// ---- collapsing and further sequences ----

TEST_F(ModelTest, LoadMeshCollapsesTheHierarchyIntoOneMesh) {
    // One brush, used by both triangles.
    b3d::Writer w;
    // Brush b: red 0.5, green 1, blue 1, alpha 1.
    w.Header().Begin("BRUS").Int(0).Brush("b", 0.5f, 1, 1, 1, 0, 1, 0, {}).End();
    // Root at the origin with a triangle of brush 0.
    w.Node("root", 0, 0, 0);
    TriMesh(w, 0);
    // A child at (10, 0, 0) with a second triangle of brush 0, nested inside root.
    w.Node("child", 10, 0, 0);
    TriMesh(w, 0);
    w.End().End().End();
    // Pivot at (0, 5, 0) becomes the parent of the collapsed mesh.
    auto parent = Pivot(0, 5, 0);
    auto m = TMesh::LoadMesh(Save("two.b3d", w), parent);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->EntityClass(), "Mesh");
    EXPECT_EQ(m->GetParent(), parent);
    EXPECT_EQ(m->CountChildren(), 0);
    // The hierarchy built during loading is freed once collapsed.
    EXPECT_EQ(CountEntities(), 2);  // the pivot and the collapsed mesh: the hierarchy is freed
    EXPECT_EQ(m->hide, 0);
    // The collapsed mesh keeps the pivot's world y.
    EXPECT_FLOAT_EQ(m->EntityY(1), 5);
    // Both triangles share brush 0, so they share one surface.
    ASSERT_EQ(m->CountSurfaces(), 1);  // equal brushes merge
    auto s = m->GetSurface(1);
    EXPECT_EQ(s->CountTriangles(), 2);
    // Vertex 4 is the child's (1, 0, 0) carried by x 10: 11.
    EXPECT_FLOAT_EQ(s->VertexX(4), 11);  // the child's vertices carried by its matrix

    // A file whose root is a bone gives null and leaves nothing behind.
    b3d::Writer bone;
    // A bone as the first node, with a mesh node inside it.
    bone.Header().Node("b").Begin("BONE").End().Node("m");
    TriMesh(bone);
    bone.End().End().End();
    // LoadMesh returns null here and the count below stays at 2.
    EXPECT_EQ(TMesh::LoadMesh(Save("bone.b3d", bone), parent), nullptr);
    EXPECT_EQ(CountEntities(), 2);
    // A missing file: the stand-in cube, collapsed.
    auto cube = TMesh::LoadMesh("missing.b3d", parent);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetParent(), parent);
    // The pivot, the collapsed mesh, and the cube.
    EXPECT_EQ(CountEntities(), 3);
}

TEST_F(ModelTest, FreeingTheResultLeavesNothingOfTheLoad) {
    struct Case {
        const char* name;
        std::function<void(b3d::Writer&)> after_root;  // top-level nodes after the root's
        // How many entities from after_root end up in the root's tree.
        int joined;  // of them, entities that join the root's tree
    };
    // Only a bone weighting the root's skin joins it; other top-level nodes are freed by the load.
    const Case cases[] = {
        {"a second mesh", [](b3d::Writer& w) { w.Node("second"); TriMesh(w); w.End(); }, 0},
        {"a second tree",
         [](b3d::Writer& w) {
             w.Node("group").Node("leaf");
             TriMesh(w);
             w.End().End();
         },
         0},
        {"a bone of the root's skin",
         [](b3d::Writer& w) {
             // ANIM then a bone weighting vertex 1 of the root's mesh, keyed at frame 2.
             w.Anim(3).Node("loose").Begin("BONE").Int(1).Float(1).End();
             w.Begin("KEYS").Int(1).Int(2).Floats({1, 1, 1}).End().End();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b3d::Writer w;
        // The root holds a triangle, an ANIM chunk and one bone weighting vertex 0.
        w.Header().Node("root");
        TriMesh(w);
        // The bone's node closes here; the second End closes root.
        w.Anim(3).Node("bone").Begin("BONE").Int(0).Float(1).End().End();
        w.End();
        // The case's top-level nodes follow the root node inside the header.
        c.after_root(w);
        w.End();
        Save("two.b3d", w);

        // LoadAnimMesh returns the root node's mesh.
        auto m = TMesh::LoadAnimMesh("two.b3d", nullptr);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->EntityName(), "root");
        // The root's own bone plus any that joined.
        EXPECT_EQ(m->CountChildren(), 1 + c.joined);
        // Top-level nodes that did not join are not listed.
        EXPECT_EQ(CountEntities(), 2 + c.joined);  // the root, its bone and what joined them
        EXPECT_EQ(m->bones.size(), 1u + c.joined);
        // Every bone the mesh lists is alive.
        for (const auto& bone : m->bones) EXPECT_TRUE(bone && !bone->Freed());
        // Plays frames 0..3 to show the joined bones can be animated.
        TAnimation::AnimateMesh(m, 1, 0, 3);
        // Freeing the mesh frees its bones and children with it.
        m->FreeEntity();
        EXPECT_EQ(CountEntities(), 0);

        // A collapsed load reads only the root's tree.
        auto flat = TMesh::LoadMesh("two.b3d", nullptr);
        ASSERT_TRUE(flat);
        EXPECT_EQ(CountEntities(), 1);
        // Only the root's one triangle; the second mesh or tree is not collapsed in.
        EXPECT_EQ(flat->CountTriangles(), 1);
        ResetWorld();
    }
}

// A two-bone skeleton (hip, knee under it) keyed at frames 0 and 10, weighting the three
// vertices of a skinned triangle; with `rig`, inside a grouping node placed at (0, 0, 4).
void Skeleton(b3d::Writer& w, bool rig) {
    // With rig, both bones sit inside a grouping node at (0, 0, 4).
    if (rig) w.Node("rig", 0, 0, 4);
    // Hip at (0, 1, 0) weights vertex 0 fully and vertex 1 by half.
    w.Node("hip", 0, 1, 0).Begin("BONE").Int(0).Float(1).Int(1).Float(0.5f).End();
    // Flags 5; frame 0 is identity at (0, 1, 0), frame 10 moves to (0, 1, 2) and turns by (0.8,
    // 0.6, 0, 0), a unit quaternion as 0.64 + 0.36 = 1.
    w.Begin("KEYS").Int(1 | 4).Int(0).Floats({0, 1, 0, 1, 0, 0, 0}).Int(10).Floats({0, 1, 2, 0.8f, 0.6f, 0, 0});
    w.End();
    // Knee at (1, 0, 0) under hip, weighting vertex 1 by half and vertex 2 fully.
    w.Node("knee", 1, 0, 0).Begin("BONE").Int(1).Float(0.5f).Int(2).Float(1).End();
    // Rotation keys only: identity at frame 0, (0.6, 0, 0.8, 0) at frame 10.
    w.Begin("KEYS").Int(4).Int(0).Floats({1, 0, 0, 0}).Int(10).Floats({0.6f, 0, 0.8f, 0}).End();
    w.End().End();  // knee, hip
    // Closes rig, which the caller otherwise closes itself.
    if (rig) w.End();
}

TEST_F(ModelTest, BonesOutsideTheMeshNodeSkinItAsInside) {
    // The same skeleton inside the skinned mesh's node and in a top-level node after it.
    auto write = [](bool inside, bool rig) {
        // The body node sits at (5, 0, 0) with a triangle and ten frames of animation.
        b3d::Writer w;
        w.Header().Node("body", 5, 0, 0);
        TriMesh(w);
        w.Anim(10);
        // Inside: the skeleton is written as a child of the body node.
        if (inside) Skeleton(w, rig);
        w.End();
        // Outside: the skeleton is a top-level node after the body node closes.
        if (!inside) Skeleton(w, rig);
        w.End();
        return w;
    };
    // Each layout is tried bare and inside a grouping node.
    for (const bool rig : {false, true}) {
        SCOPED_TRACE(rig ? "in a grouping node" : "bare");
        auto inside = TModel::LoadAnimB3D(Save("inside.b3d", write(true, rig)), nullptr);
        auto outside = TModel::LoadAnimB3D(Save("outside.b3d", write(false, rig)), nullptr);
        ASSERT_TRUE(inside && outside);
        // Two meshes, each with hip and knee, plus rig when present.
        EXPECT_EQ(CountEntities(), 2 * (rig ? 4 : 3));
        ASSERT_EQ(outside->bones.size(), 2u);
        for (const auto& bone : outside->bones) ASSERT_TRUE(bone && !bone->Freed());
        // The skeleton's top node, the rig or hip, is reattached under the mesh.
        auto top = rig ? outside->GetChild(1) : outside->bones[0];
        EXPECT_EQ(top->GetParent(), outside);

        // Frame 5 of sequence 0 on both models.
        SetAnimTime(inside, 5, 0);
        SetAnimTime(outside, 5, 0);
        const auto a = inside->anim_surf_list.ToVector()[0], b = outside->anim_surf_list.ToVector()[0];
        for (int v = 0; v < 3; ++v) {
            EXPECT_FLOAT_EQ(b->VertexX(v), a->VertexX(v)) << v;
            EXPECT_FLOAT_EQ(b->VertexY(v), a->VertexY(v)) << v;
            EXPECT_FLOAT_EQ(b->VertexZ(v), a->VertexZ(v)) << v;
        }
        // A vertex gathered at the origin would show |z| near 0.
        EXPECT_GT(std::fabs(b->VertexZ(0)), 0.3f);  // posed, not gathered at the origin
        for (std::size_t i = 0; i < 2; ++i) {
            TEntity& p = *inside->bones[i];
            TEntity& q = *outside->bones[i];
            EXPECT_FLOAT_EQ(q.EntityX(1), p.EntityX(1)) << i;
            EXPECT_FLOAT_EQ(q.EntityY(1), p.EntityY(1)) << i;
            EXPECT_FLOAT_EQ(q.EntityZ(1), p.EntityZ(1)) << i;
        }
        if (rig) {
            // The rig keeps its own local z of 4 under the body at (5, 0, 0).
            EXPECT_FLOAT_EQ(top->EntityZ(1), 4);
        }

        // Freeing both meshes must take every bone and rig with them.
        inside->FreeEntity();
        outside->FreeEntity();
        EXPECT_EQ(CountEntities(), 0);
        // The outside skeleton is not part of the collapsed mesh.
        auto flat = TMesh::LoadMesh("outside.b3d", nullptr);
        EXPECT_EQ(flat->CountTriangles(), 1);
        EXPECT_EQ(CountEntities(), 1);
        ResetWorld();
    }
}

TEST_F(ModelTest, DamagedNodeHeadersLeaveNoEmptyBoneSlot) {
    // The mesh node plus hip and knee nodes.
    const b3d::Writer intact = SkinnedFile(3, 10, [](b3d::Writer& w) { Skeleton(w, false); });
    // Offsets in the bytes where a NODE tag begins.
    std::vector<std::size_t> nodes;  // offsets of the NODE headers
    // Scans every four-byte window for the tag NODE.
    for (std::size_t i = 0; i + 4 <= intact.bytes.size(); ++i)
        if (std::equal(intact.bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       intact.bytes.begin() + static_cast<std::ptrdiff_t>(i) + 4, "NODE"))
            nodes.push_back(i);
    // One NODE per node written: body, hip and knee.
    ASSERT_EQ(nodes.size(), 3u);  // the mesh, the hip and the knee
    // Three ways to damage a node's eight-byte header: the tag, or the length as bits inverted or
    // bytes reversed.
    const std::vector<std::pair<const char*, void (*)(std::uint8_t*)>> damages = {
        {"tag's first byte", [](std::uint8_t* h) { h[0] = 'X'; }},
        {"length's bits inverted", [](std::uint8_t* h) { for (int i = 4; i < 8; ++i) h[i] = static_cast<std::uint8_t>(~h[i]); }},
        {"length's bytes reversed", [](std::uint8_t* h) { std::reverse(h + 4, h + 8); }},
    };
    // Counts damaged files that still load.
    int loaded = 0;
    for (const std::size_t at : nodes) {
        for (const auto& [name, damage] : damages) {
            SCOPED_TRACE(std::string(name) + " of the node at " + std::to_string(at));
            // A fresh copy of the intact bytes for each damage.
            b3d::Writer w = intact;
            // Damage is applied at the NODE header's offset.
            damage(&w.bytes[at]);
            std::shared_ptr<TMesh> m;
            // Saved and loaded in one step.
            const std::string error = ErrorOf([&] { m = TModel::LoadAnimB3D(Save("damaged.b3d", w), nullptr); });
            // A refused file leaves nothing listed.
            if (!error.empty()) {
                EXPECT_EQ(error, "Invalid b3d file");
                EXPECT_EQ(CountEntities(), 0);
                continue;
            }
            // A loaded file must still have both bones, alive and listed.
            ++loaded;
            ASSERT_TRUE(m);
            ASSERT_EQ(m->bones.size(), 2u);
            const auto listed = Listed();
            for (const auto& bone : m->bones) {
                ASSERT_TRUE(bone && !bone->Freed());
                EXPECT_TRUE(listed.count(bone.get()));
            }
            // Poses and frees the model to show the bones are intact.
            SetAnimTime(m, 5, 0);
            m->FreeEntity();
            EXPECT_EQ(CountEntities(), 0);
            ResetWorld();
        }
    }
    // All but the knee's tag: the hip's KEYS records run on into the bytes it no longer ends.
    EXPECT_EQ(loaded, 8);
}

TEST_F(ModelTest, KeyedNodeWithoutMeshGroupsItsChildren) {
    b3d::Writer w;
    // A node at (0, 2, 0) with keys but no MESH or BONE chunk.
    w.Header().Node("walker", 0, 2, 0);
    // Position keys at frames 0 and 5 moving z from 0 to 9.
    w.Begin("KEYS").Int(1).Int(0).Floats({0, 2, 0}).Int(5).Floats({0, 2, 9}).End();
    // A child at (1, 0, 0) with a triangle.
    w.Node("left", 1, 0, 0);
    TriMesh(w);
    // A second child at (0, 0, 5) with a triangle.
    w.End().Node("right", 0, 0, 5);
    TriMesh(w);
    w.End().End().End();
    Save("walker.b3d", w);

    // The keyed node becomes the returned mesh, with no surfaces of its own.
    auto m = TMesh::LoadAnimMesh("walker.b3d", nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->EntityName(), "walker");
    // The keyed node holds no triangles itself.
    EXPECT_EQ(m->CountSurfaces(), 0);
    ASSERT_EQ(m->CountChildren(), 2);
    // Walker, left and right.
    EXPECT_EQ(CountEntities(), 3);
    const auto right = std::dynamic_pointer_cast<TMesh>(m->GetChild(2));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->EntityName(), "right");
    EXPECT_EQ(right->CountTriangles(), 1);
    EXPECT_EQ(right->Hidden(), 0);
    // Right's local y 0 plus walker's 2.
    EXPECT_FLOAT_EQ(right->EntityY(1), 2);
    EXPECT_FLOAT_EQ(right->EntityZ(1), 5);
    // Walker stays at its node z of 0, not the keyed 9.
    EXPECT_FLOAT_EQ(m->EntityZ(1), 0);  // the keys are not applied
    m->FreeEntity();
    EXPECT_EQ(CountEntities(), 0);

    // Collapsing gathers both children's triangles.
    auto flat = TMesh::LoadMesh("walker.b3d", nullptr);
    // One triangle from each child.
    EXPECT_EQ(flat->CountTriangles(), 2);
    EXPECT_EQ(CountEntities(), 1);
}

// Vertex positions of the mesh's animation surfaces and the bones' world positions, in order.
std::vector<float> Pose(const std::shared_ptr<TMesh>& m) {
    // Positions are laid out surface by surface, then bone by bone.
    std::vector<float> p;
    // Every vertex of every animation surface in order.
    for (const auto& a : m->anim_surf_list)
        for (int v = 0; v < a->CountVertices(); ++v) p.insert(p.end(), {a->VertexX(v), a->VertexY(v), a->VertexZ(v)});
    // World positions of the bones.
    for (const auto& bone : m->bones) p.insert(p.end(), {bone->EntityX(1), bone->EntityY(1), bone->EntityZ(1)});
    return p;
}

// Compares two poses coordinate by coordinate within 1e-5.
void ExpectSamePose(const std::vector<float>& a, const std::vector<float>& b) {
    // Sizes must match before the coordinates are compared.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << "coordinate " << i;
}

// A leg: vertices (0,0,0), (0,1,0), (0,2,0), animated over 10 frames; bone hip (vertices 0
// and 1, turning 90 degrees about z by frame 10) > node middle at (0,1,0), whose chunks
// `middle` writes > bone knee at (0,1,0) (vertex 2).
b3d::Writer Leg(const std::function<void(b3d::Writer&)>& middle) {
    // Vertices on the y axis at 0, 1, 2.
    b3d::Writer w;
    // Body node with one mesh and no brush.
    w.Header().Node("body").Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 0, 1, 0, 0, 2, 0}).End();
    // Closes TRIS and MESH and adds ten frames of animation.
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(10);
    // Hip weights vertices 0 and 1 fully.
    w.Node("hip").Begin("BONE").Int(0).Float(1).Int(1).Float(1).End();
    // Rotation keys: identity at 0, (cos 45°, 0, 0, sin 45°) at 10, a 90° turn about z.
    w.Begin("KEYS").Int(4).Int(0).Floats({1, 0, 0, 0}).Int(10).Floats({0.70710678f, 0, 0, 0.70710678f}).End();
    // The middle node at (0, 1, 0) under hip; its chunks come from the caller.
    w.Node("middle", 0, 1, 0);
    middle(w);
    // Knee at (0, 1, 0) under middle, weighting vertex 2; its node is closed at once.
    w.Node("knee", 0, 1, 0).Begin("BONE").Int(2).Float(1).End().End();
    w.End().End();  // middle, hip
    // Closes the body node and the header.
    return w.End().End();
}

TEST_F(ModelTest, KeyedNodeInsideASkeletonIsABoneWithoutWeights) {
    // The middle node's keys: staying at its rest position, or moving up by one.
    const std::vector<std::pair<const char*, float>> cases = {{"keys that stay put", 1}, {"keys that move", 2}};
    // end_y is middle's keyed y at frame 10.
    for (const auto& [name, end_y] : cases) {
        SCOPED_TRACE(name);
        // Position keys only: (0, 1, 0) at frame 0 and (0, end_y, 0) at frame 10.
        auto keys = [end_y = end_y](b3d::Writer& w) {
            w.Begin("KEYS").Int(1).Int(0).Floats({0, 1, 0}).Int(10).Floats({0, end_y, 0}).End();
        };
        // Middle with keys only.
        auto keyed = TModel::LoadAnimB3D(Save("keyed.b3d", Leg(keys)), nullptr);
        // Middle with an empty BONE chunk before the same keys, as the reference.
        auto boned = TModel::LoadAnimB3D(Save("boned.b3d", Leg([&](b3d::Writer& w) {
                                             w.Begin("BONE").End();
                                             keys(w);
                                         })),
                                         nullptr);
        ASSERT_TRUE(keyed && boned);
        // Hip, middle and knee: middle counts as a bone though it weights nothing.
        ASSERT_EQ(keyed->bones.size(), 3u);
        EXPECT_EQ(keyed->bones[1]->EntityName(), "middle");
        // Knee's parent is middle, not hip.
        EXPECT_EQ(keyed->bones[2]->GetParent(), keyed->bones[1]);
        // Each mesh with three bones: 2 × (1 + 3).
        EXPECT_EQ(CountEntities(), 8);  // two meshes of three bones each
        SetAnimTime(keyed, 10, 0);
        SetAnimTime(boned, 10, 0);
        ExpectSamePose(Pose(keyed), Pose(boned));
        // The knee's vertex turned with the hip, a knee length beyond the middle node.
        const auto a = keyed->anim_surf_list.ToVector()[0];
        // Turned 90° about z, the knee's vertex lies along x at middle's y plus the knee's 1: 2
        // for end_y 1, 3 for end_y 2.
        EXPECT_NEAR(std::fabs(a->VertexX(2)), end_y + 1, 1e-4);
        EXPECT_NEAR(a->VertexY(2), 0, 1e-4);
        ResetWorld();
    }
}

// A mesh of five vertices animated over 10 frames, skinned by the skeleton
// pelvis{lthigh{lknee}, rthigh{rknee}} (one vertex each; the pelvis turns 90 degrees about z by
// frame 10, the knees bend), inside the mesh's node or in a top-level node after it.
b3d::Writer Legs(bool inside) {
    b3d::Writer w;
    // Body at (0, 3, 0).
    w.Header().Node("body", 0, 3, 0).Begin("MESH").Int(-1);
    // Five vertices: pelvis at the origin, left at (-1, -1) and (-1, -2), right at (1, -1) and (1,
    // -2).
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, -1, -1, 0, -1, -2, 0, 1, -1, 0, 1, -2, 0}).End();
    // Two triangles sharing vertex 0; ten frames of animation.
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2, 0, 3, 4}).End().End().Anim(10);
    // When apart, the body closes before the skeleton so the pelvis is top-level.
    if (!inside) w.End();
    // Opens a bone node weighting one vertex fully; the node stays open for its children.
    auto bone = [&](const char* name, float x, float y, int vertex, bool keyed) {
        w.Node(name, x, y, 0).Begin("BONE").Int(vertex).Float(1).End();
        // Unkeyed bones hold their rest pose.
        if (!keyed) return;
        // Rotation keys: identity at 0, a 90° turn about z at 10.
        w.Begin("KEYS").Int(4).Int(0).Floats({1, 0, 0, 0});
        w.Int(10).Floats({0.7071068f, 0, 0, 0.7071068f}).End();
    };
    // Pelvis at the origin, weighting vertex 0.
    bone("pelvis", 0, 0, 0, true);
    bone("lthigh", -1, -1, 1, false);
    bone("lknee", 0, -1, 2, true);
    // Closes lknee and lthigh, leaving pelvis open for the right leg.
    w.End().End();  // lknee, lthigh
    bone("rthigh", 1, -1, 3, false);
    bone("rknee", 0, -1, 4, true);
    w.End().End().End();  // rknee, rthigh, pelvis
    // Inside: the body node closes after its skeleton.
    if (inside) w.End();
    // Closes the header.
    return w.End();
}

TEST_F(ModelTest, BranchedSkeletonApartPosesAsInside) {
    auto inside = TModel::LoadAnimB3D(Save("inside.b3d", Legs(true)), nullptr);
    auto apart = TModel::LoadAnimB3D(Save("apart.b3d", Legs(false)), nullptr);
    ASSERT_TRUE(inside && apart);
    // Both layouts give the same bone order and parents.
    for (const auto& m : {inside, apart}) {
        ASSERT_EQ(m->bones.size(), 5u);
        // Names the parent of bone b.
        const auto parent = [&](std::size_t b) { return m->bones[b]->GetParent()->EntityName(); };
        EXPECT_EQ(parent(0), "body");
        EXPECT_EQ(parent(1), "pelvis");
        EXPECT_EQ(parent(2), "lthigh");
        EXPECT_EQ(parent(3), "pelvis");
        EXPECT_EQ(parent(4), "rthigh");
    }
    // Frames at the start, middle and end of the sequence.
    for (const float t : {0.0f, 5.0f, 10.0f}) {
        SCOPED_TRACE(t);
        SetAnimTime(inside, t, 0);
        SetAnimTime(apart, t, 0);
        // Every vertex and bone position matches within 1e-5.
        ExpectSamePose(Pose(apart), Pose(inside));
    }
    // At frame 10 the right knee's vertex has turned with the pelvis: it is no longer below it.
    EXPECT_GT(std::fabs(apart->anim_surf_list.ToVector()[0]->VertexX(4) - 1), 0.5f);
    apart->FreeEntity();
    inside->FreeEntity();
    EXPECT_EQ(CountEntities(), 0);
}

// The parent of every node's entity is the entity of the node open around it, named here as
// "name<parent" in the order the entities were listed.
TEST_F(ModelTest, ParentsFollowTheNodesNesting) {
    // file is the written model; parents lists "name<parent" in the order entities were listed.
    struct Case {
        const char* name;
        b3d::Writer file;
        std::vector<std::string> parents;
    };
    // The expected order is parents before children, in file order.
    const Case cases[] = {
        {"a skinned grid's chain of bones", b3d::SkinnedGrid(2, 4, 1),
         {"body<", "bone0<body", "bone1<bone0", "bone2<bone1", "bone3<bone2"}},
        {"a branched skeleton", Legs(true),
         {"body<", "pelvis<body", "lthigh<pelvis", "lknee<lthigh", "rthigh<pelvis", "rknee<rthigh"}},
        {"a keyed node between bones",
         Leg([](b3d::Writer& w) { w.Begin("KEYS").Int(1).Int(0).Floats({0, 1, 0}).End(); }),
         {"body<", "hip<body", "middle<hip", "knee<middle"}},
        {"grouping nodes and siblings",
         [] {
             b3d::Writer w;
             w.Header().Node("root").Node("a").Node("a1");
             TriMesh(w);
             w.End().Node("a2");
             TriMesh(w);
             w.End().End().Node("b");
             TriMesh(w);
             w.Node("b1");
             TriMesh(w);
             return w.End().End().End().End();
         }(),
         {"root<", "a<root", "a1<a", "a2<a", "b<root", "b1<b"}},
    };
    // Each case is loaded alone and cleared after.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = TModel::LoadAnimB3D(Save("model.b3d", c.file), nullptr);
        ASSERT_TRUE(m);
        std::vector<std::string> parents;
        // Walks the global list in the order entities were added.
        for (const auto& e : TGlobal::world_entities) {
            const auto p = e->GetParent();
            parents.push_back(e->EntityName() + "<" + (p ? p->EntityName() : ""));
        }
        // A parentless entity gives "name<".
        EXPECT_EQ(parents, c.parents);
        ResetWorld();
    }
}

// A skinned file whose bones (named) each carry a position key at every frame 0..last_key
// (default: the frame count) equal to base + frame.
b3d::Writer KeyedFile(const std::vector<std::string>& bones, int frames, float base, int last_key = -1) {
    // A negative last_key means the keys end at the frame count.
    if (last_key < 0) last_key = frames;
    // Three vertices; each named bone weights vertex 0 fully.
    return SkinnedFile(3, frames, [&](b3d::Writer& w) {
        for (const auto& name : bones) {
            w.Node(name).Begin("BONE").Int(0).Float(1).End();
            w.Begin("KEYS").Int(1);
            // Position key (base + f, 0, 0) at each frame f: base 0 gives x 0, 1, 2, ...
            for (int f = 0; f <= last_key; ++f) w.Int(f).Floats({base + float(f), 0, 0});
            w.End().End();
        }
    });
}

TEST_F(ModelTest, LoadAnimSeqAppendsTheKeysOfNamesakes) {
    // Bones hip and knee keyed at frames 0..4 with x equal to the frame.
    auto m = TModel::LoadAnimB3D(Save("walk.b3d", KeyedFile({"hip", "knee"}, 4, 0)), nullptr);
    ASSERT_TRUE(m);
    // Bones knee and toe, 3 frames, x 100 + frame.
    Save("run.b3d", KeyedFile({"knee", "toe"}, 3, 100));
    // Knee only, 3 frames, keys running to frame 4: x 200..204.
    Save("long.b3d", KeyedFile({"knee"}, 3, 200, 4));
    Save("still.b3d", b3d::Triangle());
    // Entities listed before any sequence is added.
    const int listed = CountEntities();

    // A missing file adds no sequence and returns 0.
    EXPECT_EQ(m->LoadAnimSeq("missing.b3d"), 0);
    EXPECT_EQ(m->LoadAnimSeq("still.b3d"), 0);  // no animation in the file
    EXPECT_EQ(m->no_seqs, 0);
    EXPECT_EQ(CountEntities(), listed);

    // The first added sequence is number 1.
    ASSERT_EQ(m->LoadAnimSeq("run.b3d"), 1);
    EXPECT_EQ(CountEntities(), listed);  // the second file's entities are freed
    // It starts where sequence 0 ended: frame 4.
    EXPECT_EQ(m->anim_seqs_first[1], 4);
    // 4 + 3 frames.
    EXPECT_EQ(m->anim_seqs_last[1], 7);
    EXPECT_EQ(m->anim_seqs_last[0], 7);
    const TAnimationKeys& knee = *m->bones[1]->keys;
    EXPECT_EQ(knee.frames, 7);
    // Walk frames 0..3, then run's frames 0..3 at 4..7; run's frame 0 lands on walk's old frame 4
    // and replaces its key.
    EXPECT_EQ(knee.px, (std::vector<float>{0, 1, 2, 3, 100, 101, 102, 103}));
    EXPECT_EQ(knee.flags, (std::vector<int>(8, 1)));
    // A bone without a namesake keeps its own frames and gets empty ones after them.
    const TAnimationKeys& hip = *m->bones[0]->keys;
    EXPECT_EQ(hip.frames, 7);
    // Hip has no namesake in run: its frames 4..7 are empty, frame 4 included.
    EXPECT_EQ(hip.flags, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(hip.qw.size(), 8u);

    // A file whose keys run one past its frame count: its frame 0 still follows the whole run.
    ASSERT_EQ(m->LoadAnimSeq("long.b3d"), 2);
    EXPECT_EQ(m->anim_seqs_first[2], 7);
    EXPECT_EQ(m->anim_seqs_last[2], 10);
    // Starting at 7, long's keys at 0..4 reach frame 11.
    EXPECT_EQ(knee.frames, 11);
    EXPECT_EQ(knee.qz.size(), 12u);
    // Run's frame 3 at 4 + 3 = 7 is now long's frame 0, so 6 keeps run's 102.
    EXPECT_FLOAT_EQ(knee.px[6], 102);
    // Long's frame 0 at 7 + 0.
    EXPECT_FLOAT_EQ(knee.px[7], 200);
    EXPECT_FLOAT_EQ(knee.px[11], 204);
    EXPECT_EQ(hip.flags.size(), 11u);

    // A triangle without an ANIM chunk.
    auto still = TModel::LoadAnimB3D("still.b3d", nullptr);
    EXPECT_EQ(still->LoadAnimSeq("run.b3d"), 0);  // an entity without animation
}

TEST_F(ModelTest, LoadAnimSeqTakesTheNamesakeFindChildFinds) {
    // Bones hip, knee and toe, keyed at frames 0..2.
    auto m = TModel::LoadAnimB3D(Save("walk.b3d", KeyedFile({"hip", "knee", "toe"}, 2, 0)), nullptr);
    ASSERT_TRUE(m);
    // hip > knee, then a second knee beside hip: the first in depth-first order is taken, not the
    // shallower one. A mesh named toe comes before the bone toe: the name is taken by no bone.
    const b3d::Writer run = SkinnedFile(3, 2, [](b3d::Writer& w) {
        // Opens a bone node with position keys base + f at frames 0..2; the node is left open.
        auto bone = [&](const std::string& name, float base) {
            w.Node(name).Begin("BONE").Int(0).Float(1).End().Begin("KEYS").Int(1);
            for (int f = 0; f <= 2; ++f) w.Int(f).Floats({base + float(f), 0, 0});
            w.End();
        };
        // Hip with a knee inside it.
        bone("hip", 100);
        bone("knee", 10);
        w.End().End();
        // After closing knee and hip, a second knee beside hip.
        bone("knee", 20);
        // A mesh node named toe before the bone toe.
        w.End().Node("toe");
        TriMesh(w);
        w.End();
        // The bone named toe comes after the mesh of the same name.
        bone("toe", 30);
        w.End();
    });
    // The sequence starts at frame 2.
    ASSERT_EQ(m->LoadAnimSeq(Save("run.b3d", run)), 1);
    // Hip's frames 0, 1, then run's 100, 101, 102 from frame 2.
    EXPECT_EQ(m->bones[0]->keys->px, (std::vector<float>{0, 1, 100, 101, 102}));
    EXPECT_EQ(m->bones[1]->keys->px, (std::vector<float>{0, 1, 10, 11, 12}));
    // Toe's frames after 2 stay empty: the toe found first by name is the mesh.
    EXPECT_EQ(m->bones[2]->keys->flags, (std::vector<int>{1, 1, 0, 0, 0}));
}

// A mesh animated over `frames` frames, without bones.
b3d::Writer Unboned(int frames) {
    // One node with a triangle.
    b3d::Writer w;
    w.Header().Node("n");
    TriMesh(w);
    // ANIM follows the mesh; no bones.
    w.Anim(frames).End().End();
    return w;
}

TEST_F(ModelTest, LoadAnimSeqHoldsFrameTotalsInTheIntRange) {
    // The largest int as a frame count.
    const int most = std::numeric_limits<int>::max();
    auto m = TModel::LoadAnimB3D(Save("long.b3d", Unboned(most)), nullptr);
    ASSERT_TRUE(m);
    // Appending it to itself would pass the int range; the totals stop at the largest int.
    ASSERT_EQ(m->LoadAnimSeq("long.b3d"), 1);
    // The new sequence starts at the end of sequence 0.
    EXPECT_EQ(m->anim_seqs_first[1], most);
    EXPECT_EQ(m->anim_seqs_last[1], most);
    EXPECT_EQ(m->anim_seqs_last[0], most);
    // Playing sequence 1, which starts and ends at the same frame, gives a length of 0.
    EXPECT_EQ(m->Animate(0, 1, 1, 0), 0);
    EXPECT_EQ(m->AnimLength(), 0);
    // Sequence 0 runs over the whole range: length most.
    EXPECT_EQ(m->Animate(0, 1, 0, 0), 0);
    EXPECT_EQ(m->AnimLength(), most);
}

TEST_F(ModelTest, LoadAnimSeqPastTheKeyAllowanceChangesNothing) {
    auto m = TModel::LoadAnimB3D(Save("walk.b3d", KeyedFile({"hip", "knee"}, 4, 0)), nullptr);
    ASSERT_TRUE(m);
    const int listed = CountEntities();
    // A small file whose frame count alone would give each of the two bones 600,000 frames.
    EXPECT_EQ(m->LoadAnimSeq(Save("vast.b3d", Unboned(600000))), 0);
    // The refused file leaves the counts and tables as they were.
    EXPECT_EQ(m->no_seqs, 0);
    EXPECT_EQ(m->anim_seqs_last[0], 4);
    // Each bone still has frames 0..4 keyed.
    for (const auto& bone : m->bones) {
        EXPECT_EQ(bone->keys->frames, 4);
        EXPECT_EQ(bone->keys->flags, (std::vector<int>(5, 1)));
        EXPECT_EQ(bone->keys->qz.size(), 5u);
    }
    // The second file's entities are freed even though it is refused.
    EXPECT_EQ(CountEntities(), listed);
    // Within the allowance the same bones take the frames.
    ASSERT_EQ(m->LoadAnimSeq(Save("long.b3d", Unboned(400000))), 1);
    // Knee now runs over 4 + 400,000 frames.
    EXPECT_EQ(m->bones[1]->keys->frames, 400004);
}

TEST_F(ModelTest, ModelCommandsForwardToTheLoaders) {
    Save("walk.b3d", KeyedFile({"hip"}, 4, 0));
    Save("run.b3d", KeyedFile({"hip"}, 2, 10));
    auto parent = Pivot(0, 0, 0);

    // The command form of LoadAnimMesh, with a parent.
    auto anim = LoadAnimMesh("walk.b3d", parent);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->GetParent(), parent);
    // The walk file's one bone.
    EXPECT_EQ(anim->CountChildren(), 1);  // the bone
    // The second file adds sequence 1.
    EXPECT_EQ(LoadAnimSeq(anim, "run.b3d"), 1);
    // 4 frames of walk plus 2 of run.
    EXPECT_EQ(anim->anim_seqs_last[1], 6);
    // A null entity adds nothing and returns 0.
    EXPECT_EQ(LoadAnimSeq(nullptr, "run.b3d"), 0);

    // The collapsed form attaches to the same parent.
    auto flat = LoadMesh("walk.b3d", parent);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetParent(), parent);
    EXPECT_EQ(flat->CountChildren(), 0);
    EXPECT_EQ(flat->CountTriangles(), 1);
    // A missing name gives the cube, matching CreateCube's triangle count.
    EXPECT_EQ(LoadMesh("missing.b3d")->CountTriangles(), TMesh::CreateCube()->CountTriangles());
}

// ---- playing loaded animation ----

// Three vertices at x = 0, 1, 2; vertex 1 follows bone `bone` fully. The bone rests at
// (0, 1, 0) and is keyed at every frame, z going evenly from z0 to z1, so vertex 1's API z is
// the bone's z at the pose.
b3d::Writer MovingBone(const std::string& bone, int frames, float z0, float z1) {
    return SkinnedFile(3, frames, [&](b3d::Writer& w) {
        // The bone rests at (0, 1, 0) and weights vertex 1 fully.
        w.Node(bone, 0, 1, 0).Begin("BONE").Int(1).Float(1).End();
        w.Begin("KEYS").Int(1);
        // Frame f's z is z0 + (z1 − z0)·f/frames: for 0 → 2 over 10 frames, frame 2 gives 0.4.
        for (int f = 0; f <= frames; ++f) w.Int(f).Floats({0, 1, z0 + (z1 - z0) * float(f) / float(frames)});
        w.End().End();
    });
}

// Vertex 1 of the first animation surface, which the bone carries in full.
float Vertex1Z(const std::shared_ptr<TMesh>& m) { return m->anim_surf_list.ToVector()[0]->VertexZ(1); }

TEST_F(ModelTest, LoadedAnimationPlaysThroughTheCommands) {
    // Ten frames, z going 0 → 2.
    auto m = LoadAnimMesh(Save("walk.b3d", MovingBone("leg", 10, 0, 2)));
    ASSERT_TRUE(m);
    // Mode 1 at speed 1 on sequence 0 with no transition.
    Animate(m, 1, 1, 0, 0);
    // Three world updates of one time step each.
    for (int i = 0; i < 3; ++i) TGlobal::UpdateWorld(1);
    EXPECT_NEAR(Vertex1Z(m), 0.4f, 1e-5);  // posed at frame 2, then advanced
    EXPECT_FLOAT_EQ(AnimTime(m), 3);
    EXPECT_EQ(Animating(m), 1);
    EXPECT_EQ(AnimLength(m), 10);

    // 25 wraps to 5 within 0..10: z is 5 × 0.2 = 1.
    SetAnimTime(m, 25, 0);  // 25 frames into 0..10: frame 5
    EXPECT_NEAR(Vertex1Z(m), 1, 1e-5);
    EXPECT_FLOAT_EQ(AnimTime(m), 5);
    // Setting a time stops the animation.
    EXPECT_EQ(Animating(m), 0);
    // An update without Animate leaves the pose alone.
    TGlobal::UpdateWorld(1);
    EXPECT_NEAR(Vertex1Z(m), 1, 1e-5);  // held until the next Animate

    // Frames 2..6 cut out and played once at two frames per update: it stops at frame 6.
    ASSERT_EQ(ExtractAnimSeq(m, 2, 6, 0), 1);
    // Mode 3 at speed 2 on sequence 1, with no transition.
    Animate(m, 3, 2, 1, 0);
    // Five updates at two frames each would pass the four-frame sequence.
    for (int i = 0; i < 5; ++i) TGlobal::UpdateWorld(1);
    EXPECT_EQ(Animating(m), 0);
    // Frame 6 of the original: 6 × 0.2 = 1.2.
    EXPECT_NEAR(Vertex1Z(m), 1.2f, 1e-5);
    EXPECT_EQ(AnimSeq(m), 1);
    // Frames 2..6: a length of 4.
    EXPECT_EQ(AnimLength(m), 4);
}

TEST_F(ModelTest, SequencesFromAnotherFilePlayAfterTheirOwn) {
    auto m = LoadAnimMesh(Save("walk.b3d", MovingBone("leg", 10, 0, 2)));
    // Four frames, z going 4 → 8.
    Save("kick.b3d", MovingBone("leg", 4, 4, 8));
    ASSERT_TRUE(m);
    // Added as sequence 1.
    const int kick = LoadAnimSeq(m, "kick.b3d");
    ASSERT_EQ(kick, 1);
    // The kick's frame 2: 4 + 4 × 2/4 = 6.
    SetAnimTime(m, 2, kick);  // frame 12: the kick's frame 2
    EXPECT_NEAR(Vertex1Z(m), 6, 1e-5);
    EXPECT_EQ(AnimLength(m), 4);
    // Walk's frame 10 is replaced by the kick's frame 0, at z 4.
    SetAnimTime(m, 10, 0);  // sequence 0 now runs over both: frame 10 is the kick's first
    EXPECT_NEAR(Vertex1Z(m), 4, 1e-5);
    // Sequence 7 does not exist.
    SetAnimTime(m, 99, 7);  // no such sequence: nothing changes
    EXPECT_NEAR(Vertex1Z(m), 4, 1e-5);
    // The failed call leaves sequence 0 current.
    EXPECT_EQ(AnimSeq(m), 0);

    // A transition into the kick blends from the held pose towards its first keys.
    Animate(m, 1, 1, kick, 4);
    // A transition of four updates into the kick.
    EXPECT_EQ(Animating(m), 1);
    EXPECT_FLOAT_EQ(AnimTime(m), 0);
    // The first transition step.
    TGlobal::UpdateWorld(1);
    // The pose leaves the held z 4 towards the kick's keys.
    EXPECT_GT(Vertex1Z(m), 4 - 1e-5);
    TGlobal::UpdateWorld(1);
    TGlobal::UpdateWorld(1);
    TGlobal::UpdateWorld(1);
    // After four updates the transition is over.
    EXPECT_EQ(m->anim_trans, 0);
    // The kick then plays from its first frame.
    EXPECT_FLOAT_EQ(AnimTime(m), 1);  // the kick plays from its first frame
}

TEST_F(ModelTest, CopiesOfALoadedModelAnimateApart) {
    auto m = LoadAnimMesh(Save("walk.b3d", MovingBone("leg", 10, 0, 2)));
    ASSERT_TRUE(m);
    // The copy is a mesh with its own bones.
    auto copy = std::dynamic_pointer_cast<TMesh>(m->CopyEntity(nullptr));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->bones.size(), 1u);
    // The copy's bone is a separate entity.
    EXPECT_NE(copy->bones[0], m->bones[0]);
    // Frame 10 on the copy, frame 5 on the original.
    SetAnimTime(copy, 10, 0);
    SetAnimTime(m, 5, 0);
    // Frame 10: z 2.
    EXPECT_NEAR(Vertex1Z(copy), 2, 1e-5);
    // Frame 5: z 1, unaffected by the copy.
    EXPECT_NEAR(Vertex1Z(m), 1, 1e-5);
}

}  // namespace
