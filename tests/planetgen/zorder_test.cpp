// Triangle depth ordering: the per-axis orders, the order chosen for a view direction and the
// failure for a mesh without surfaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/CommandsScene.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "planetgen/Zorder.h"
#include "platform/system.h"
#include "support/engine_world.h"

namespace {

using Tri = std::array<int, 3>;

// Each triangle's three vertices are added in turn, so triangle t uses vertices 3t, 3t + 1 and 3t
// + 2, and InOrder relies on that.
class ZorderTest : public EngineWorldTest {
protected:
    // Four small triangles of three vertices each; triangle t sits at x = kX[t], y = kY[t],
    // z = kZ[t], so each axis orders them differently.
    static constexpr float kX[4] = {2, -1, 3, 0};
    static constexpr float kY[4] = {0, 3, -2, 1};
    static constexpr float kZ[4] = {1, 0, -3, 4};

    void SetUp() override {
        EngineWorldTest::SetUp();
        mesh_ = TMesh::CreateMesh(nullptr);
        surf_ = mesh_->CreateSurface();
        for (int t = 0; t < 4; ++t) {
            const int a = surf_->AddVertex(kX[t], kY[t], kZ[t]);
            const int b = surf_->AddVertex(kX[t] + 0.1f, kY[t], kZ[t]);
            const int c = surf_->AddVertex(kX[t], kY[t] + 0.1f, kZ[t]);
            surf_->AddTriangle(a, b, c);
        }
    }

    static std::vector<Tri> Triangles(const TSurface& s) {
        std::vector<Tri> out;
        for (int t = 0; t < s.CountTriangles(); ++t)
            out.push_back({s.TriangleVertex(t, 0), s.TriangleVertex(t, 1), s.TriangleVertex(t, 2)});
        return out;
    }
    // The original triangles in the order of `ids`.
    static std::vector<Tri> InOrder(std::vector<int> ids) {
        std::vector<Tri> out;
        for (int t : ids) out.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        return out;
    }
    // Each record in an order bank is 6 bytes: three 16-bit vertex indices of one triangle.
    static std::vector<Tri> Records(const TBank& bank) {
        std::vector<Tri> out;
        for (int off = 0; off < bank.Size(); off += 6)
            out.push_back({bank.PeekShort(off), bank.PeekShort(off + 2), bank.PeekShort(off + 4)});
        return out;
    }

    std::shared_ptr<TMesh> mesh_;
    std::shared_ptr<TSurface> surf_;
};

TEST_F(ZorderTest, EachAxisOrdersTheTrianglesFarthestFirst) {
    // Zorderize builds one record bank per axis, each ordered farthest-first along that axis's
    // positive direction, and it leaves the surface's triangles untouched.
    const auto z = Zorderize(mesh_, 1);
    EXPECT_EQ(z->mesh, mesh_);
    EXPECT_EQ(z->surf, surf_);
    // n_tris is the highest triangle index, not the count: 3 for four triangles here, and -1 for
    // none.
    EXPECT_EQ(z->n_tris, 3);
    // prev starts at 0, which matches none of the codes ±1, ±2, ±3 seen below.
    EXPECT_EQ(z->prev, 0);
    ASSERT_TRUE(z->x && z->y && z->z);
    EXPECT_EQ(Records(*z->x), InOrder({2, 0, 3, 1}));  // x 3, 2, 0, -1
    EXPECT_EQ(Records(*z->y), InOrder({1, 3, 0, 2}));  // y 3, 1, 0, -2
    EXPECT_EQ(Records(*z->z), InOrder({3, 0, 1, 2}));  // z 4, 1, 0, -3
    EXPECT_EQ(Triangles(*surf_), InOrder({0, 1, 2, 3})) << "Zorderize leaves the surface alone";

    // With include_y 0 no y order is built.
    EXPECT_EQ(Zorderize(mesh_, 0)->y, nullptr);
}

TEST_F(ZorderTest, TheViewDirectionChoosesTheOrderAndASecondCallChangesNothing) {
    struct Case {
        const char* what;
        float pitch, yaw;
        int include_y;
        int code;
        std::vector<int> order;
    };
    // code is 1 for x, 2 for y or 3 for z, negated when the camera looks along the negative
    // direction; pitch 90 looks down -y. In the last case there is no y order, so z wins even
    // though the view is nearly straight down.
    const std::vector<Case> cases = {
        {"forward +z", 0, 0, 1, 3, {3, 0, 1, 2}},
        {"backward -z", 0, 180, 1, -3, {2, 1, 0, 3}},
        {"right +x", 0, -90, 1, 1, {2, 0, 3, 1}},
        {"left -x", 0, 90, 1, -1, {1, 3, 0, 2}},
        {"down -y", 90, 0, 1, -2, {2, 0, 3, 1}},
        {"up +y", -90, 0, 1, 2, {1, 3, 0, 2}},
        {"mostly x, a little up", -30, -80, 1, 1, {2, 0, 3, 1}},
        {"nearly straight down without y: z", 89, 0, 0, 3, {3, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        // ClearSurface(0, 1) drops the triangles and keeps the vertices, so each case rebuilds the
        // original order before it sorts.
        surf_->ClearSurface(0, 1);
        for (int t = 0; t < 4; ++t) surf_->AddTriangle(3 * t, 3 * t + 1, 3 * t + 2);
        auto cam = TPivot::CreatePivot(nullptr);
        cam->RotateEntity(c.pitch, c.yaw, 0, 0);
        const auto z = Zorderize(mesh_, c.include_y);
        EXPECT_EQ(UpdateZorder(z, cam), 0);
        EXPECT_EQ(z->prev, c.code) << c.what;
        EXPECT_EQ(Triangles(*surf_), InOrder(c.order)) << c.what;

        // Same view again: the surface is not touched (no upload is asked for).
        surf_->reset_vbo = 0;
        // prev already equals the code, so the repeat call leaves reset_vbo at 0 and the triangles
        // as they are.
        UpdateZorder(z, cam);
        EXPECT_EQ(surf_->reset_vbo, 0) << c.what;
        EXPECT_EQ(Triangles(*surf_), InOrder(c.order)) << c.what;
        FreeEntity(cam);
    }
}

TEST_F(ZorderTest, AZeroViewDirectionKeepsTheTriangles) {
    auto cam = TPivot::CreatePivot(nullptr);
    const auto z = Zorderize(mesh_, 1);
    cam->RotateEntity(0, 180, 0, 0);
    UpdateZorder(z, cam);
    ASSERT_EQ(Triangles(*surf_), InOrder({2, 1, 0, 3}));
    // Scaling to zero leaves no forward vector, so the surface keeps the backward -z order and
    // prev stays -3.
    cam->ScaleEntity(0, 0, 0, 0);  // no forward direction left
    UpdateZorder(z, cam);
    EXPECT_EQ(Triangles(*surf_), InOrder({2, 1, 0, 3}));
    EXPECT_EQ(z->prev, -3);
}

TEST_F(ZorderTest, EmptySurfaceAndMissingSurface) {
    auto empty = TMesh::CreateMesh(nullptr);
    auto s = empty->CreateSurface();
    s->AddVertex(0, 0, 0);
    const auto z = Zorderize(empty, 1);
    // A surface with no triangles gives n_tris -1 and three empty banks.
    EXPECT_EQ(z->n_tris, -1);
    EXPECT_EQ(z->x->Size(), 0);
    EXPECT_EQ(z->y->Size(), 0);
    EXPECT_EQ(z->z->Size(), 0);
    // A null camera stands for the world's +z, code 3; with no triangles the surface stays empty.
    UpdateZorder(z, nullptr);  // the world's +z
    EXPECT_EQ(z->prev, 3);
    EXPECT_EQ(s->CountTriangles(), 0);
    EXPECT_EQ(s->CountVertices(), 1);

    auto bare = TMesh::CreateMesh(nullptr);
    // A mesh with no surface raises KestrelError carrying this exact message.
    try {
        Zorderize(bare, 0);
        ADD_FAILURE() << "no error raised";
    } catch (const KestrelError& e) {
        EXPECT_STREQ(e.what(), "Zorderize(): No surface found!");
    }
}

TEST_F(ZorderTest, QuickSortOrdersKeysDescendingAndCarriesTheRecords) {
    const std::vector<std::vector<float>> key_sets = {
        {5}, {1, 2}, {2, 1}, {3, 3, 3, 3}, {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1},
        {0.5f, -2, 9, 9, -2, 0.5f, 3, -7, 100, 0}, {-0.0f, 0.0f, 1e-30f, -1e30f},
    };
    for (const auto& set : key_sets) {
        const int n = static_cast<int>(set.size());
        TBank keys(4 * n), records(6 * n);
        for (int i = 0; i < n; ++i) {
            keys.PokeFloat(4 * i, set[static_cast<std::size_t>(i)]);
            for (int k = 0; k < 3; ++k) records.PokeShort(6 * i + 2 * k, 100 * i + k);
        }
        // Sorts the keys in descending order over the inclusive indices 0 to n - 1, moving each
        // 6-byte record along with its key, and returns 0; the sets include single, duplicate and
        // signed-zero keys.
        EXPECT_EQ(QuickSortTriangles(keys, records, 0, n - 1), 0);
        std::vector<float> sorted(set);
        std::sort(sorted.begin(), sorted.end(), [](float a, float b) { return a > b; });
        std::vector<int> seen;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(keys.PeekFloat(4 * i), sorted[static_cast<std::size_t>(i)]);
            const int from = records.PeekShort(6 * i) / 100;
            EXPECT_EQ(records.PeekShort(6 * i + 2), 100 * from + 1);
            EXPECT_EQ(records.PeekShort(6 * i + 4), 100 * from + 2);
            // Each record's first short, divided by 100, gives its starting index, so every key is
            // checked against the key it started with.
            EXPECT_EQ(set[static_cast<std::size_t>(from)], keys.PeekFloat(4 * i)) << "record moved with its key";
            seen.push_back(from);
        }
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    }

    // A long run of equal and descending keys sorts without deep recursion.
    const int n = 200000;
    TBank keys(4 * n), records(6 * n);
    // Every seventh key is 0 and the rest rise, so the input runs almost opposite to the
    // descending order that is wanted.
    for (int i = 0; i < n; ++i) keys.PokeFloat(4 * i, static_cast<float>(i % 7 == 0 ? 0 : i));
    QuickSortTriangles(keys, records, 0, n - 1);
    // Only the key order is checked here, because the records were never filled.
    for (int i = 1; i < n; ++i) ASSERT_GE(keys.PeekFloat(4 * (i - 1)), keys.PeekFloat(4 * i)) << i;
}

}  // namespace
