// Dot lights: light directions baked into vertex colours, the range edge and the shadow test.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/CommandsScene.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "planetgen/AlignEntityToVector.h"
#include "planetgen/Dotlight.h"
#include "support/engine_world.h"

namespace {

// Fixture over EngineWorldTest's world; its helpers build the lit wall, read a vertex colour and
// place a pivot used as a light.
class DotlightTest : public EngineWorldTest {
protected:
    // A wall in the plane z = 0 (10 x 10, facing -z) whose vertex 4, at (0.5, 0.25, 0) inside
    // a triangle, is the one looked at; every vertex starts black with alpha 0.5.
    static std::shared_ptr<TMesh> Wall() {
        auto mesh = TMesh::CreateMesh(nullptr);
        auto s = mesh->CreateSurface();
        s->AddVertex(-5, -5, 0);
        s->AddVertex(-5, 5, 0);
        s->AddVertex(5, 5, 0);
        s->AddVertex(5, -5, 0);
        // Vertex 4 lies inside triangle 0, 2, 3 (there y < x) and is the probed vertex; the four
        // corners only carry the triangles.
        s->AddVertex(0.5f, 0.25f, 0);
        s->AddTriangle(0, 1, 2);
        s->AddTriangle(0, 2, 3);
        for (int v = 0; v < 5; ++v) {
            s->VertexNormal(v, 0, 0, -1);
            // Alpha 0.5 marks an unlit vertex; the lit cases below expect LightMesh to set alpha
            // to 1.
            s->VertexColor(v, 0, 0, 0, 0.5f);
        }
        return mesh;
    }
    static std::vector<float> Colour(const std::shared_ptr<TMesh>& mesh, int v = 4) {
        // Surfaces are counted from 1 here, so this reads the wall's only surface.
        auto s = mesh->GetSurface(1);
        return {s->VertexRed(v), s->VertexGreen(v), s->VertexBlue(v), s->VertexAlpha(v)};
    }
    static bool Untouched(const std::shared_ptr<TMesh>& mesh) {
        // This compares exactly against the starting colour, so a coloured vertex shows as touched
        // at least through its alpha becoming 1.
        return Colour(mesh) == std::vector<float>{0, 0, 0, 0.5f};
    }
    static std::shared_ptr<TPivot> Light(float x, float y, float z) {
        auto p = TPivot::CreatePivot(nullptr);
        p->PositionEntity(x, y, z, 0);
        return p;
    }
};

TEST_F(DotlightTest, ColoursEncodeTheLightDirectionInTheNormalsFrame) {
    // l is the direction from the light to the vertex in a frame whose z axis is the world
    // normal and whose roll is 0; a light at P - 10 A, A = l in world axes, gives that l.
    struct Direction {
        float lx, ly, lz;
        float r, g, b;  // for f = 1
    };
    const std::vector<Direction> directions = {
        {0, 0, -1, 127.5f, 127.5f, 255},  // in front, along the normal
        {0, 0, 1, 127.5f, 127.5f, 0},     // behind
        {1, 0, 0, 255, 127.5f, 127.5f},
        {0, 1, 0, 127.5f, 255, 127.5f},
    };
    // Three wall yaws, each with pitch 20, expect the same colours, so the encoding depends only
    // on l relative to the normal frame.
    for (float wall_yaw : {0.0f, 90.0f, -135.0f}) {
        for (const Direction& dir : directions) {
            auto wall = Wall();
            wall->RotateEntity(20, wall_yaw, 0, 0);
            // P is vertex 4 and N the wall normal, both carried into world space after the
            // rotation.
            TEntity::TFormPoint(0.5f, 0.25f, 0, wall, nullptr);
            const float P[3] = {TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ()};
            TEntity::TFormNormal(0, 0, -1, wall, nullptr);
            const float N[3] = {TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ()};
            auto frame = TPivot::CreatePivot(nullptr);
            AlignEntityToVector(frame, N[0], N[1], N[2]);
            // Re-applies the frame's global pitch and yaw with roll 0, giving the roll-free frame
            // the expected colours are defined in.
            frame->RotateEntity(frame->EntityPitch(1), frame->EntityYaw(1), 0, 1);
            TEntity::TFormVector(dir.lx, dir.ly, dir.lz, frame, nullptr);
            const float A[3] = {TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ()};
            FreeEntity(frame);

            // The light sits 10 units back along A, so the light-to-vertex direction is A. The
            // range of 1e6 makes a distance of 10 negligible, so f is about 1.
            LightMesh(wall, Light(P[0] - 10 * A[0], P[1] - 10 * A[1], P[2] - 10 * A[2]), 1e6f, 0, 0);
            const auto got = Colour(wall);
            const std::string what = "wall yaw " + std::to_string(wall_yaw) + ", l (" + std::to_string(dir.lx) +
                                     ", " + std::to_string(dir.ly) + ", " + std::to_string(dir.lz) + ")";
            EXPECT_NEAR(got[0], dir.r, 0.01) << what;
            EXPECT_NEAR(got[1], dir.g, 0.01) << what;
            EXPECT_NEAR(got[2], dir.b, 0.01) << what;
            // Every lit case here expects alpha 1, replacing the 0.5 the wall started with.
            EXPECT_EQ(got[3], 1.0f) << what;
            FreeEntity(wall);
        }
    }

    // The frame of the unturned wall (normal -z) is the world's turned half way about y.
    auto wall = Wall();
    // The light is 10 units along +x from the vertex, so it shines along world -x. That is the
    // frame's +x, giving red 255.
    LightMesh(wall, Light(10.5f, 0.25f, 0), 1e6f, 0, 0);
    EXPECT_NEAR(Colour(wall)[0], 255, 0.01) << "a light at +x shines along world -x, the frame's +x";
    FreeEntity(wall);

    // Falloff: 5 units away in range 10 gives f = 0.75.
    wall = Wall();
    LightMesh(wall, Light(0.5f, 0.25f, -5), 10, 0, 0);
    const auto got = Colour(wall);
    // With f = 0.75 the in-front direction expects red and green at 255 - 95.625 = 159.375 and
    // blue at 191.25.
    EXPECT_NEAR(got[0], 255 - 127.5f * 0.75f, 0.01);
    EXPECT_NEAR(got[1], 255 - 127.5f * 0.75f, 0.01);
    EXPECT_NEAR(got[2], 255 * 0.75f, 0.01);
}

TEST_F(DotlightTest, RangeIsMeasuredFromThePointShortOfTheVertexAndIsExclusive) {
    auto light = Light(3, 4, -7);
    // d as LightMesh measures it: 0.1 from the vertex towards the light.
    auto probe = TPivot::CreatePivot(nullptr);
    probe->PositionEntity(0.5f, 0.25f, 0, 0);
    probe->PointEntity(light, 0);
    probe->MoveEntity(0, 0, 0.1f);
    const float d = light->EntityDistance(probe);
    probe->FreeEntity();

    auto wall = Wall();
    // A range equal to d leaves the vertex uncoloured, so the range comparison is strict.
    LightMesh(wall, light, d, 0, 0);
    EXPECT_TRUE(Untouched(wall)) << "d == range is out of range";
    // The next float above d is therefore the smallest range that colours the vertex.
    LightMesh(wall, light, std::nextafter(d, 1e9f), 0, 0);
    EXPECT_FALSE(Untouched(wall));
}

TEST_F(DotlightTest, ShadowModeColoursOnlyWhatTheLightReaches) {
    auto light = Light(0.5f, 0.25f, -10);
    struct Case {
        const char* what;
        int shadows;
        bool wall_pickable, blocker;
        bool coloured;
    };
    const std::vector<Case> cases = {
        {"pick reaches the vertex", 1, true, false, true},
        {"nothing pickable: the pick misses", 1, false, false, false},
        {"blocked half way", 1, true, true, false},
        {"blocker only", 1, false, true, false},
        {"no shadow test", 0, false, true, true},
        {"shadows 2 colours nothing", 2, true, false, false},
        {"shadows -1 colours nothing", -1, false, false, false},
    };
    // Each case builds a fresh wall and blocker, so earlier colouring and pick settings cannot
    // leak into it.
    for (const Case& c : cases) {
        auto wall = Wall();
        if (c.wall_pickable) wall->EntityPickMode(2, 1);
        std::shared_ptr<TPivot> blocker;
        if (c.blocker) {
            // The blocker is a pickable pivot of radius 1, half way between the light at z = -10
            // and the vertex at z = 0.
            blocker = Light(0.5f, 0.25f, -5);
            blocker->EntityRadius(1, 0);
            blocker->EntityPickMode(1, 1);
        }
        // In these cases only shadows 0 and 1 colour anything. With 1, the vertex is coloured only
        // when the wall itself is pickable and no blocker is hit first.
        LightMesh(wall, light, 100, 0, c.shadows);
        EXPECT_EQ(!Untouched(wall), c.coloured) << c.what;
        FreeEntity(wall);
        if (blocker) FreeEntity(blocker);
    }
}

TEST_F(DotlightTest, DotLightSphereIsKeptOrFreedAndNoPivotIsLeft) {
    auto wall = Wall();
    const std::size_t before = TGlobal::world_entities.Count();
    // With the last argument 0, CreateDotLight returns null yet still lights the wall, and the
    // entity count is back to its earlier value.
    EXPECT_EQ(CreateDotLight(wall, 0, 0.5f, 0.25f, -10, 100, 0, 255, 128, 0, 3, 0), nullptr);
    EXPECT_EQ(TGlobal::world_entities.Count(), before) << "the sphere and LightMesh's pivot are freed";
    EXPECT_FALSE(Untouched(wall));

    // LightMesh does not free the light it is given, so the pivot from Light stays in the world.
    LightMesh(wall, Light(0, 0, -3), 100, 0, 0);
    EXPECT_EQ(TGlobal::world_entities.Count(), before + 1) << "only the light pivot stays";

    // With the last argument 1, the sphere is returned at the light position and scaled by 3; its
    // brush green is the 0..255 input divided by 255.
    auto sphere = CreateDotLight(wall, 0, 1, 2, -10, 100, 0, 255, 128, 0, 3, 1);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->EntityX(1), 1.0f);
    EXPECT_EQ(sphere->EntityY(1), 2.0f);
    EXPECT_EQ(sphere->EntityZ(1), -10.0f);
    EXPECT_EQ(sphere->EntityScaleX(0), 3.0f);
    EXPECT_EQ(sphere->brush->fx, 1);
    EXPECT_FLOAT_EQ(sphere->brush->green, 128.0f / 255.0f);
    EXPECT_EQ(DotlightList.Count(), 0u) << "CreateDotLight makes no record";

    // TDotlight::New appends its record to the global DotlightList; it is removed again so the
    // list is left empty.
    auto rec = TDotlight::New();
    EXPECT_EQ(DotlightList.Last(), rec);
    DotlightList.Remove(rec.get());
}

}  // namespace
