/*
 * Exercises TSurface without a GL context: array growth, the stored forms of coordinates, colours
 * and triangle indices, the dirty bits each edit sets, clearing, copying, painting, sorting,
 * removal of triangles and unused vertices, and index validity. MakeSurface builds numbered
 * vertices whose x and z both identify them after renumbering, and Corners reads triangles back in
 * the order they were added.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Brush.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

using namespace kestrel;

namespace {

// A surface with `n` vertices at x = 0, 1, 2, ... (API z = 10 + x) and the given triangles.
SurfacePtr MakeSurface(int n, const std::vector<std::array<int, 3>>& tris) {
    auto s = std::make_shared<TSurface>();
    // x = i and stored z = -(10 + i), so a vertex can be recognised after any renumbering.
    for (int i = 0; i < n; ++i) s->AddVertex(static_cast<float>(i), 0.0f, 10.0f + static_cast<float>(i));
    for (const auto& t : tris) s->AddTriangle(t[0], t[1], t[2]);
    return s;
}

std::vector<int> Corners(const TSurface& s) {
    std::vector<int> out;
    for (int t = 0; t < s.no_tris; ++t)
        for (int c = 0; c < 3; ++c) out.push_back(s.TriangleVertex(t, c));
    return out;
}

TEST(Surface, NewSurfaceIsEmptyWithEverythingDirty) {
    TSurface s;
    EXPECT_EQ(s.no_verts, 0);
    EXPECT_EQ(s.no_tris, 0);
    // Capacity starts at 1 with empty arrays, and reset_vbo -1 marks every array for upload.
    EXPECT_EQ(s.vert_array_size, 1);
    EXPECT_EQ(s.tri_array_size, 1);
    EXPECT_TRUE(s.vert_coords.empty());
    EXPECT_TRUE(s.tris.empty());
    EXPECT_EQ(s.reset_vbo, -1);
    EXPECT_EQ(s.vbo_id[0], 0u);
    ASSERT_TRUE(s.brush);
}

TEST(Surface, CapacityIsSmallestPowerOfTwoAboveCount) {
    struct Case {
        int appends, capacity;
    };
    // Capacity is the smallest power of two above the count: 3 appends give 4, 4 give 8, 100 give
    // 128.
    for (const Case c : {Case{1, 2}, {2, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 16}, {100, 128}}) {
        TSurface s;
        for (int i = 0; i < c.appends; ++i) {
            // AddVertex returns the new vertex's index, 0 for the first.
            EXPECT_EQ(s.AddVertex(0, 0, 0), i);
            EXPECT_EQ(s.AddTriangle(0, 0, 0), i + 1);  // the count, not an index
        }
        EXPECT_EQ(s.vert_array_size, c.capacity) << c.appends;
        EXPECT_EQ(s.tri_array_size, c.capacity) << c.appends;
        // Arrays span the whole capacity: 3 floats per position, 4 per colour, 3 indices per
        // triangle.
        EXPECT_EQ(s.vert_coords.size(), static_cast<std::size_t>(3 * c.capacity));
        EXPECT_EQ(s.vert_col.size(), static_cast<std::size_t>(4 * c.capacity));
        EXPECT_EQ(s.tris.size(), static_cast<std::size_t>(3 * c.capacity));
    }
}

TEST(Surface, StoredFormsAndAccessors) {
    TSurface s;
    s.AddVertex(1, 2, 3, 0.25f, 0.75f, 9.0f);
    // Z is stored negated: API 3 is -3 in vert_coords, and VertexZ negates it back.
    EXPECT_EQ(s.vert_coords[2], -3.0f);
    EXPECT_EQ(s.VertexZ(0), 3.0f);
    EXPECT_EQ(s.VertexU(0, 0), 0.25f);
    EXPECT_EQ(s.VertexV(0, 0), 0.75f);
    EXPECT_EQ(s.VertexU(0, 1), 0.0f);
    EXPECT_EQ(s.VertexW(0, 0), 0.0f);
    // The default colour is opaque white: red reads 255 from a stored 1.0, alpha reads 1.
    EXPECT_EQ(s.VertexAlpha(0), 1.0f);
    EXPECT_EQ(s.VertexRed(0), 255.0f);

    s.VertexNormal(0, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(s.vert_norm[2], -1.0f);
    EXPECT_EQ(s.VertexNZ(0), 1.0f);

    s.VertexColor(0, 255, 128, 0, 0.5f);
    EXPECT_FLOAT_EQ(s.vert_col[0], 1.0f);
    // Colour channels are stored divided by 255 (128 / 255 = 0.50196); alpha is stored unscaled.
    EXPECT_NEAR(s.vert_col[1], 0.50196f, 1e-5);
    EXPECT_EQ(s.vert_col[2], 0.0f);
    EXPECT_EQ(s.vert_col[3], 0.5f);
    EXPECT_FLOAT_EQ(s.VertexRed(0), 255.0f);
    EXPECT_EQ(s.VertexAlpha(0), 0.5f);

    s.VertexTexCoords(0, 7, 8, 0, 2);  // no such set: nothing stored
    EXPECT_EQ(s.VertexU(0, 0), 0.25f);
    EXPECT_EQ(s.VertexU(0, 2), 0.0f);
    s.VertexTexCoords(0, 7, 8, 0, 1);
    EXPECT_EQ(s.VertexU(0, 1), 7.0f);
    EXPECT_EQ(s.VertexV(0, 1), 8.0f);
}

TEST(Surface, TrianglesStoreReversedLow16Bits) {
    auto s = MakeSurface(3, {{0, 1, 2}});
    // Corners are stored in reverse order: (0, 1, 2) becomes 2, 1, 0.
    EXPECT_EQ(s->tris[0], 2);
    EXPECT_EQ(s->tris[1], 1);
    EXPECT_EQ(s->tris[2], 0);
    EXPECT_EQ(Corners(*s), (std::vector<int>{0, 1, 2}));

    // Only the low 16 bits survive: 65541 gives 5, 70000 gives 4464, -1 gives 65535.
    s->AddTriangle(65536 + 5, 70000, -1);
    EXPECT_EQ(s->TriangleVertex(1, 0), 5);
    EXPECT_EQ(s->TriangleVertex(1, 1), 70000 - 65536);
    EXPECT_EQ(s->TriangleVertex(1, 2), 65535);  // read unsigned
}

TEST(Surface, FaceNormalIsUnnormalisedCrossOfApiEdges) {
    TSurface s;
    s.AddVertex(0, 0, 0);
    s.AddVertex(2, 0, 0);
    s.AddVertex(0, 3, 0);
    s.AddTriangle(0, 1, 2);
    EXPECT_FLOAT_EQ(s.TriangleNX(0), 0.0f);
    EXPECT_FLOAT_EQ(s.TriangleNY(0), 0.0f);
    // API edges (2, 0, 0) and (0, 3, 0) cross to (0, 0, 6), left unnormalised.
    EXPECT_FLOAT_EQ(s.TriangleNZ(0), 6.0f);
}

// Bits: 1 positions, 2 texture coordinates, 4 normals, 8 colours, 16 triangles; AddTriangle sets
// 19 and ClearSurface sets -1, everything.
TEST(Surface, DirtyBitsPerOperation) {
    struct Case {
        const char* what;
        std::function<void(TSurface&)> op;
        int bits;
    };
    const std::vector<Case> cases = {
        {"AddVertex", [](TSurface& s) { s.AddVertex(0, 0, 0); }, 0},
        {"AddTriangle", [](TSurface& s) { s.AddTriangle(0, 1, 2); }, 19},
        {"VertexCoords", [](TSurface& s) { s.VertexCoords(0, 1, 1, 1); }, 1},
        {"VertexTexCoords set 2", [](TSurface& s) { s.VertexTexCoords(0, 1, 1, 0, 2); }, 2},
        {"VertexNormal", [](TSurface& s) { s.VertexNormal(0, 1, 0, 0); }, 4},
        {"VertexColor", [](TSurface& s) { s.VertexColor(0, 1, 2, 3, 1); }, 8},
        {"ClearSurface(0, 0)", [](TSurface& s) { s.ClearSurface(0, 0); }, -1},
    };
    for (const auto& c : cases) {
        auto s = MakeSurface(3, {{0, 1, 2}});
        // Starts from nothing flagged so each case shows only its own bits.
        s->reset_vbo = 0;
        c.op(*s);
        EXPECT_EQ(s->reset_vbo, c.bits) << c.what;
    }
}

TEST(Surface, ClearSurfaceKeepsBoneArrays) {
    auto s = MakeSurface(3, {{0, 1, 2}});
    s->vert_bone1_no = {1, 2, 3, 0};
    // Clearing vertices alone resets count and capacity to 1 but keeps the triangles and the bone
    // arrays.
    s->ClearSurface(1, 0);
    EXPECT_EQ(s->no_verts, 0);
    EXPECT_EQ(s->vert_array_size, 1);
    EXPECT_TRUE(s->vert_coords.empty());
    EXPECT_EQ(s->no_tris, 1);
    EXPECT_EQ(s->vert_bone1_no.size(), 4u);
    s->ClearSurface(0, 1);
    EXPECT_EQ(s->no_tris, 0);
    EXPECT_TRUE(s->tris.empty());
}

TEST(Surface, CopyIsDeepWithFreshBuffersAndOwnBrush) {
    auto s = MakeSurface(3, {{0, 1, 2}});
    s->vbo_id = {7, 8, 9, 10, 11, 12, 0};  // as after a buffered draw
    s->reset_vbo = 0;
    s->alpha_enable = 1;
    s->vmin = 4;
    s->brush->red = 0.5f;
    auto c = s->Copy();
    EXPECT_EQ(c->vbo_id[0], 0u);
    // The copy has no buffer names, every array flagged and alpha_enable back at 0, while fields
    // such as vmin carry over.
    EXPECT_EQ(c->reset_vbo, -1);
    EXPECT_EQ(c->alpha_enable, 0);
    EXPECT_EQ(c->vmin, 4);
    EXPECT_EQ(c->vert_coords, s->vert_coords);  // spare capacity included
    EXPECT_EQ(c->tris, s->tris);
    EXPECT_EQ(c->vert_array_size, s->vert_array_size);
    // A separate brush object holding the same values.
    ASSERT_NE(c->brush, s->brush);
    EXPECT_EQ(c->brush->red, 0.5f);
    // Editing the copy leaves the original's coordinates alone: the arrays are deep copies.
    c->VertexCoords(0, 5, 5, 5);
    EXPECT_EQ(s->VertexX(0), 0.0f);
    // Destroying a surface deletes the buffer names it holds, so these are cleared first.
    s->vbo_id.fill(0);  // the names above are not real buffers

    s->brush = nullptr;
    EXPECT_TRUE(s->Copy()->brush);  // keeps its own default brush
}

TEST(Surface, PaintSurfaceCopiesIntoOwnBrush) {
    TSurface s;
    const auto own = s.brush;
    auto b = TBrush::CreateBrush(255, 0, 0);
    auto tex = std::make_shared<TTexture>();
    b->tex[3] = tex;
    b->no_texs = 4;
    b->tex_frame = 2;
    b->name = "paint";
    // PaintSurface copies b's colour, texture slots, frame and name into the brush the surface
    // already has; textures are shared by pointer.
    s.PaintSurface(b);
    EXPECT_EQ(s.brush, own);
    EXPECT_EQ(s.brush->green, 0.0f);
    EXPECT_EQ(s.brush->no_texs, 4);
    EXPECT_EQ(s.brush->tex_frame, 2);
    EXPECT_EQ(s.brush->name, "paint");
    EXPECT_EQ(s.brush->tex[3], tex);  // shared texture

    s.brush = nullptr;
    // With no brush, a new one is made rather than adopting b.
    s.PaintSurface(b);
    ASSERT_TRUE(s.brush);
    EXPECT_NE(s.brush, b);
}

TEST(Surface, CompareOrdersByAlphaEnable) {
    TSurface a, b;
    a.alpha_enable = 1;
    // A surface with alpha_enable set sorts after one without; a null other compares equal.
    EXPECT_EQ(a.Compare(&b), 1);
    EXPECT_EQ(b.Compare(&a), -1);
    EXPECT_EQ(a.Compare(&a), 0);
    EXPECT_EQ(a.Compare(nullptr), 0);
}

TEST(Surface, RemoveTriKeepsOrderOfTheRest) {
    struct Case {
        int t;
        std::vector<int> corners;
    };
    const std::vector<Case> cases = {
        {2, {0, 1, 2, 1, 2, 3}},  // the last
        {0, {1, 2, 3, 2, 3, 0}},
        {1, {0, 1, 2, 2, 3, 0}},
        {3, {0, 1, 2, 1, 2, 3, 2, 3, 0}},  // out of range: all kept
        {-1, {0, 1, 2, 1, 2, 3, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        auto s = MakeSurface(4, {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}});
        // RemoveTri shifts later triangles down, keeps every vertex and ignores an index outside
        // 0..no_tris - 1.
        TSurface::RemoveTri(s, c.t);
        EXPECT_EQ(Corners(*s), c.corners) << "t = " << c.t;
        EXPECT_EQ(s->no_verts, 4);
    }
}

TEST(Surface, RemoveVertsDropsUnusedAndRenumbers) {
    // Once vertex 1 goes, 2, 3 and 4 become 1, 2 and 3, so (0, 2, 3) and (3, 4, 0) read (0, 1, 2)
    // and (2, 3, 0).
    auto s = MakeSurface(5, {{0, 2, 3}, {3, 4, 0}});  // vertex 1 unused
    s->VertexColor(3, 10, 20, 30, 0.25f);
    s->VertexNormal(3, 0, 1, 0);
    s->VertexTexCoords(3, 0.5f, 0.5f, 0, 1);
    s->vert_bone1_no = {10, 11, 12, 13, 14, 0};  // one spare entry past the vertices
    s->vert_weight1 = {0.f, 0.1f, 0.2f, 0.3f, 0.4f, 0.f};
    // Colour, normal and texture coordinates move with their vertex; the bone arrays are compacted
    // too and keep their spare trailing entry, six entries becoming five.
    TSurface::RemoveVerts(s);

    ASSERT_EQ(s->no_verts, 4);
    EXPECT_EQ(Corners(*s), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    const float xs[] = {0, 2, 3, 4};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(s->VertexX(v), xs[v]);
        EXPECT_EQ(s->VertexZ(v), 10.0f + xs[v]);
        EXPECT_EQ(s->VertexAlpha(v), 1.0f);
    }
    EXPECT_NEAR(s->VertexGreen(2), 20.0f, 1e-3);
    EXPECT_EQ(s->VertexNY(2), 1.0f);
    EXPECT_EQ(s->VertexU(2, 1), 0.5f);
    EXPECT_EQ(s->vert_bone1_no, (std::vector<int>{10, 12, 13, 14, 0}));
    EXPECT_EQ(s->vert_weight1, (std::vector<float>{0.f, 0.2f, 0.3f, 0.4f, 0.f}));
}

TEST(Surface, RemoveVertsDropsTrianglesPastTheVertices) {
    auto s = MakeSurface(3, {{0, 1, 2}, {1, 2, 9}});
    // Triangle (1, 2, 9) names a vertex that does not exist and is dropped; all three real
    // vertices stay in use.
    TSurface::RemoveVerts(s);
    EXPECT_EQ(s->no_verts, 3);
    EXPECT_EQ(Corners(*s), (std::vector<int>{0, 1, 2}));
}

TEST(Surface, IndicesValidFollowsTrianglesAndVertexCount) {
    auto s = MakeSurface(3, {{0, 1, 2}});
    EXPECT_TRUE(s->IndicesValid());
    s->AddTriangle(0, 2, 3);  // vertex 3 not there yet
    EXPECT_FALSE(s->IndicesValid());
    s->AddVertex(0, 0, 0);
    EXPECT_TRUE(s->IndicesValid());
    s->tris[0] = 60000;  // direct write, announced
    // The direct write is announced with TrianglesChanged before validity is asked; index 60000
    // lies past the four vertices.
    s->TrianglesChanged();
    EXPECT_FALSE(s->IndicesValid());
    s->ClearSurface(0, 1);
    EXPECT_TRUE(s->IndicesValid());
    s->no_verts = 50;  // counts beyond the arrays
    EXPECT_FALSE(s->IndicesValid());
    s->no_verts = 4;
}

}  // namespace
