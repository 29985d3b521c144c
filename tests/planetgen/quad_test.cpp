/*
 * Exercises quads written into one shared mesh surface. Add appends four vertices and two
 * triangles, AlignToTarget lays the quad tangent at a point and facing the origin, and Update,
 * UpdateRotation and UpdateAlpha move, hide or fade it. Remove takes it out of QuadList and frees
 * its pivot. The fixture clears QuadList around each test so counts start from an empty list, and
 * every quad gets the fixture's mesh and surface before Add writes into them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "support/engine_world.h"
#include "planetgen/Quad.h"

namespace {

class QuadTest : public EngineWorldTest {
protected:
    void SetUp() override {
        EngineWorldTest::SetUp();
        QuadList.Clear();
        mesh_ = TMesh::CreateMesh();
        surf_ = mesh_->CreateSurface();
    }
    void TearDown() override {
        QuadList.Clear();
        EngineWorldTest::TearDown();
    }
    // TQuad::New puts the quad in QuadList, as the count of 1 in the first test shows. mesh and
    // surf must be set before Add, because Add writes into surf.
    std::shared_ptr<TQuad> NewQuad() {
        auto q = TQuad::New();
        q->mesh = mesh_;
        q->surf = surf_;
        return q;
    }
    // Corners are numbered 1 to 4: corner 1 is vertex q.v and corner 4 is q.v + 3.
    std::array<float, 3> Corner(const TQuad& q, int corner) const {
        const int v = q.v + corner - 1;
        return {surf_->VertexX(v), surf_->VertexY(v), surf_->VertexZ(v)};
    }
    std::shared_ptr<TMesh> mesh_;
    std::shared_ptr<TSurface> surf_;
};

TEST_F(QuadTest, AddAppendsFourVerticesTwoTrianglesAndTexCoords) {
    auto q1 = NewQuad();
    EXPECT_EQ(QuadList.Count(), 1u);
    q1->Add(0, 0);
    EXPECT_EQ(q1->v, 0);
    const float uv[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(surf_->VertexU(i), uv[i][0]) << i;
        EXPECT_EQ(surf_->VertexV(i), uv[i][1]) << i;
        EXPECT_EQ(Corner(*q1, i + 1), (std::array<float, 3>{0, 0, 0}));
        EXPECT_EQ(surf_->VertexRed(i), 255.0f);
        EXPECT_EQ(surf_->VertexAlpha(i), 1.0f);
    }
    EXPECT_EQ(surf_->TriangleVertex(0, 0), 0);
    EXPECT_EQ(surf_->TriangleVertex(0, 1), 1);
    EXPECT_EQ(surf_->TriangleVertex(0, 2), 2);
    EXPECT_EQ(surf_->TriangleVertex(1, 1), 2);
    EXPECT_EQ(surf_->TriangleVertex(1, 2), 3);

    // Fresh quads go into the caller's surface however full it is.
    for (int i = 0; i < 8200; ++i) surf_->AddVertex(0, 0, 0);
    // Even after 8200 loose vertices the quad goes into surf_: its first vertex is 4 + 8200, and
    // the mesh still has one surface.
    auto q2 = NewQuad();
    q2->Add(2, 5);
    EXPECT_EQ(q2->v, 4 + 8200);
    EXPECT_EQ(q2->surf, surf_);
    // Add offsets the texture coordinates: Add(2, 5) gives u = 1 + 2 = 3 on corner 1 and v = 1 + 5
    // = 6 on corner 2.
    EXPECT_EQ(surf_->VertexU(q2->v), 3.0f);
    EXPECT_EQ(surf_->VertexV(q2->v + 1), 6.0f);
    EXPECT_EQ(mesh_->CountSurfaces(), 1);
}

TEST_F(QuadTest, AlignToTargetLiesTangentFacingTheOriginAndRemoveFreesThePivot) {
    const struct {
        float x, y, z, roll;
    } cases[] = {{0, 0, 1, 0}, {0.3f, -0.2f, 0.5f, 0}, {0.3f, 0.2f, 0.5f, 0}, {-1, 2, -3, 33}, {1, 0, 0, 0},
                 {0.1f, -0.15f, -0.05f, 1.0e9f}};
    for (const auto& c : cases) {
        auto q = NewQuad();
        // scalex 0.5 and scaley 0.25 give edges of length 1 and 0.5, which is what the checks
        // below expect.
        q->scalex = 0.5f;
        q->scaley = 0.25f;
        // RGB1 and Alpha3 colour only corner 1's red and corner 3's alpha; corner 2 keeps alpha 1.
        q->RGB1 = {10, 10, 10, 10};
        q->Alpha3 = 0.5f;
        q->Add(0, 0);
        q->AlignToTarget(c.x, c.y, c.z, c.roll);
        const float p[3] = {c.x, c.y, c.z};
        const float len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        std::array<float, 3> k[4];
        for (int i = 0; i < 4; ++i) k[i] = Corner(*q, i + 1);
        // Corners 1 and 3 are opposite, so their midpoint is the point. Edges 2-3 and 1-2 have no
        // part along the direction to the point, so the quad lies tangent to it.
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR((k[0][a] + k[2][a]) / 2, p[a], 1e-5);  // centred on the point
            float dr = 0, du = 0;
            for (int j = 0; j < 3; ++j) {
                dr += (k[2][j] - k[1][j]) * p[j] / len;  // 2r along the normal
                du += (k[1][j] - k[0][j]) * p[j] / len;  // 2u along the normal
            }
            EXPECT_NEAR(dr, 0, 1e-4) << c.x << "," << c.y << "," << c.z;
            EXPECT_NEAR(du, 0, 1e-4) << c.x << "," << c.y << "," << c.z;
        }
        float lr = 0, lu = 0;
        for (int j = 0; j < 3; ++j) {
            lr += (k[2][j] - k[1][j]) * (k[2][j] - k[1][j]);
            lu += (k[1][j] - k[0][j]) * (k[1][j] - k[0][j]);
        }
        EXPECT_NEAR(std::sqrt(lr), 1.0f, 1e-4);  // 2 * scalex
        EXPECT_NEAR(std::sqrt(lu), 0.5f, 1e-4);  // 2 * scaley
        EXPECT_EQ(surf_->VertexRed(q->v), 10.0f);
        EXPECT_EQ(surf_->VertexAlpha(q->v + 2), 0.5f);
        EXPECT_EQ(surf_->VertexAlpha(q->v + 1), 1.0f);

        // Remove frees the quad's pivot, so the world loses exactly one entity.
        const std::size_t entities = TGlobal::world_entities.Count();
        q->Remove();
        EXPECT_FALSE(QuadList.Contains(q.get()));
        EXPECT_EQ(q->PIVOT, nullptr);
        EXPECT_EQ(TGlobal::world_entities.Count(), entities - 1);
    }
}

TEST_F(QuadTest, RollOfTheAlignmentOffTheHorizonIsNearZero) {
    // Below the horizon the 180 added to the roll brings it back near 0 (or 360); on the
    // horizontal plane the roll can reach 90.
    const struct {
        float x, y, z, roll;
    } cases[] = {{0.3f, -0.2f, 0.5f, 0.0f}, {0.3f, 0.2f, 0.5f, 0.0f}, {1, 0, 0, -90.0f}};
    for (const auto& c : cases) {
        auto q = NewQuad();
        q->Add(0, 0);
        q->AlignToTarget(c.x, c.y, c.z, 0);
        // std::remainder folds the difference into -180..180, so a roll of 360 compares as 0.
        const float roll = std::remainder(q->PIVOT->EntityRoll(0) - c.roll, 360.0f);
        EXPECT_NEAR(roll, 0.0f, 1e-3) << c.x << "," << c.y << "," << c.z;
        q->Remove();
    }
}

TEST_F(QuadTest, UpdateHidesAtAlphaZero) {
    auto cam = TPivot::CreatePivot(nullptr);
    auto q = NewQuad();
    q->Add(0, 0);
    q->Alpha = 0;
    q->Update(cam);
    EXPECT_EQ(q->hidden, 1);
    // Alpha 0 sets hidden and moves the distance and every corner coordinate to 2^32.
    EXPECT_EQ(q->distance, 4294967296.0f);
    EXPECT_EQ(Corner(*q, 3), (std::array<float, 3>{4294967296.0f, 4294967296.0f, 4294967296.0f}));

    q->Alpha = 0.25f;
    q->x = 1;
    q->Update(cam);
    EXPECT_EQ(q->hidden, 0);
    // Once Alpha is above 0 the quad is shown again, and its corners 1 and 3 land at (0, -1, 0)
    // and (2, 1, 0) around x = 1.
    EXPECT_EQ(Corner(*q, 1), (std::array<float, 3>{0, -1, 0}));
    EXPECT_EQ(Corner(*q, 3), (std::array<float, 3>{2, 1, 0}));
    EXPECT_EQ(surf_->VertexAlpha(q->v + 3), 0.25f);

    q->Alpha1 = q->Alpha2 = q->Alpha3 = q->Alpha4 = 0;
    q->hidden = 7;
    // UpdateRotation hides the quad when all four corner alphas are 0, moving corner 1 to 2^32,
    // but it does not write hidden.
    q->UpdateRotation(cam);  // hides, leaving hidden alone
    EXPECT_EQ(q->hidden, 7);
    EXPECT_EQ(Corner(*q, 1)[0], 4294967296.0f);

    q->Alpha1 = 0.5f;
    // UpdateAlpha multiplies each corner alpha: 0.5 * 0.5 = 0.25 on corner 1, and 0 stays 0 on
    // corner 2.
    q->UpdateAlpha(0.5f);
    EXPECT_EQ(surf_->VertexAlpha(q->v), 0.25f);
    EXPECT_EQ(surf_->VertexAlpha(q->v + 1), 0.0f);
}

}  // namespace
