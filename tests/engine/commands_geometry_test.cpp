/*
 * Checks that the geometry, brush and texture commands forward to the members of TMesh, TSurface,
 * TBrush and TTexture. Each command's result is compared with the class function's own result for
 * the same arguments, or with the fields it should set. Row tests get a fresh object per row from
 * RunRows, so rows never see each other's changes. The texture tests need no GL context, and each
 * ends by resetting the world and its texture filters. The last test passes null objects to every
 * command and expects zero, null or an empty string, with only one entity created.
 */
#include "engine/CommandsGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/TextureFilter.h"
#include "support/entity_world.h"
#include "support/world.h"
#include "support/command_rows.h"

using namespace kestrel;

namespace {

using GeometryCommands = EntityWorldTest;

TEST_F(GeometryCommands, MeshCreators) {
    // One pivot serves as the parent for every parented case.
    auto parent = TPivot::CreatePivot(nullptr);
    struct Case {
        const char* command;
        MeshPtr mesh;
        MeshPtr like;  // the class function's own result for the same arguments
        std::shared_ptr<TEntity> parent;
    };
    // The unparented cases pin the command defaults. CreateSphere() matches 8 segments, and
    // CreateCylinder() and CreateCone() match 8 segments with solid 1.
    const std::vector<Case> cases = {
        {"CreateMesh", CreateMesh(), TMesh::CreateMesh(nullptr), nullptr},
        {"CreateMesh(parent)", CreateMesh(parent), TMesh::CreateMesh(nullptr), parent},
        {"CreateCube", CreateCube(), TMesh::CreateCube(nullptr), nullptr},
        {"CreateCube(parent)", CreateCube(parent), TMesh::CreateCube(nullptr), parent},
        {"CreateSphere", CreateSphere(), TMesh::CreateSphere(8, nullptr), nullptr},
        {"CreateSphere(12, parent)", CreateSphere(12, parent), TMesh::CreateSphere(12, nullptr), parent},
        {"CreateCylinder", CreateCylinder(), TMesh::CreateCylinder(8, 1, nullptr), nullptr},
        {"CreateCylinder(5, 0, parent)", CreateCylinder(5, 0, parent), TMesh::CreateCylinder(5, 0, nullptr), parent},
        {"CreateCone", CreateCone(), TMesh::CreateCone(8, 1, nullptr), nullptr},
        {"CreateCone(6, 0, parent)", CreateCone(6, 0, parent), TMesh::CreateCone(6, 0, nullptr), parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(c.mesh, nullptr);
        EXPECT_EQ(c.mesh->EntityClass(), "Mesh");
        // Every created mesh joins world_entities, whether or not it has a parent.
        EXPECT_TRUE(TGlobal::world_entities.Contains(c.mesh.get()));
        EXPECT_EQ(c.mesh->GetParent(), c.parent);
        EXPECT_EQ(c.mesh->CountSurfaces(), c.like->CountSurfaces());
        EXPECT_EQ(c.mesh->CountVertices(), c.like->CountVertices());
        EXPECT_EQ(c.mesh->CountTriangles(), c.like->CountTriangles());
    }
    // 24 is 4 corners for each of the cube's 6 faces, so the faces share no vertex.
    EXPECT_EQ(CreateCube()->CountVertices(), 24);
    // The primitives' own refusals reach the caller.
    EXPECT_EQ(CreateSphere(1), nullptr);
    EXPECT_EQ(CreateCylinder(2), nullptr);
    EXPECT_EQ(CreateCone(101), nullptr);
}

// Each row gets a fresh unit cube (2 x 2 x 2 about the origin, one surface).
TEST_F(GeometryCommands, MeshOperations) {
    const std::vector<Row<MeshPtr>> rows = {
        {"CopyMesh", [](const MeshPtr& m) {
             auto parent = TPivot::CreatePivot(nullptr);
             MeshPtr copy = CopyMesh(m, parent);
             ASSERT_NE(copy, nullptr);
             EXPECT_NE(copy, m);
             EXPECT_EQ(copy->GetParent(), parent);
             EXPECT_EQ(copy->CountVertices(), 24);
             // Without a parent argument the copy has no parent.
             EXPECT_EQ(CopyMesh(m)->GetParent(), nullptr);
         }},
        {"AddMesh", [](const MeshPtr& m) {
             MeshPtr dest = TMesh::CreateMesh(nullptr);
             // AddMesh returns null; the source's 24 vertices go into the empty destination and
             // the source keeps its own.
             EXPECT_EQ(AddMesh(m, dest), nullptr);
             EXPECT_EQ(dest->CountVertices(), 24);  // source first, destination second
             EXPECT_EQ(m->CountVertices(), 24);
         }},
        {"FlipMesh", [](const MeshPtr& m) {
             const SurfacePtr s = m->GetSurface(1);
             // FlipMesh must swap the first and last corner of each triangle and negate the
             // normals.
             const int first = s->TriangleVertex(0, 0), last = s->TriangleVertex(0, 2);
             const float nz = s->VertexNZ(0);
             EXPECT_EQ(FlipMesh(m), nullptr);
             EXPECT_EQ(s->TriangleVertex(0, 0), last);
             EXPECT_EQ(s->TriangleVertex(0, 2), first);
             EXPECT_FLOAT_EQ(s->VertexNZ(0), -nz);
         }},
        {"PaintMesh", [](const MeshPtr& m) {
             EXPECT_EQ(PaintMesh(m, TBrush::CreateBrush(255, 0, 0)), nullptr);
             // The red brush's green of 0 reaches the surface's brush.
             EXPECT_FLOAT_EQ(m->GetSurface(1)->brush->green, 0.0f);
         }},
        {"FitMesh", [](const MeshPtr& m) {
             // The 2 x 2 x 2 cube is fitted into 4 x 2 x 6 keeping proportions. The height allows
             // a scale of only 1, so width stays 2. Without the uniform flag each axis stretches
             // to its own size.
             EXPECT_EQ(FitMesh(m, 0, 0, 0, 4, 2, 6, 1), nullptr);
             EXPECT_FLOAT_EQ(m->MeshWidth(), 2.0f);  // proportions kept: height limits
             EXPECT_EQ(FitMesh(m, 0, 0, 0, 4, 2, 6), nullptr);  // not uniform by default
             EXPECT_FLOAT_EQ(m->MeshWidth(), 4.0f);
             EXPECT_FLOAT_EQ(m->MeshHeight(), 2.0f);
             EXPECT_FLOAT_EQ(m->MeshDepth(), 6.0f);
         }},
        {"ScaleMesh", [](const MeshPtr& m) {
             EXPECT_EQ(ScaleMesh(m, 2, 3, 4), nullptr);
             EXPECT_FLOAT_EQ(m->MeshWidth(), 4.0f);
             EXPECT_FLOAT_EQ(m->MeshHeight(), 6.0f);
             EXPECT_FLOAT_EQ(m->MeshDepth(), 8.0f);
         }},
        {"RotateMesh", [](const MeshPtr& m) {
             m->ScaleMesh(1, 1, 3);
             EXPECT_EQ(RotateMesh(m, 0, 90, 0), nullptr);
             // After z is scaled by 3 the cube is 2 wide and 6 deep; yaw 90 swaps width and depth.
             EXPECT_NEAR(m->MeshWidth(), 6.0f, 1e-5);
             EXPECT_NEAR(m->MeshDepth(), 2.0f, 1e-5);
         }},
        {"PositionMesh", [](const MeshPtr& m) {
             const float x = m->GetSurface(1)->VertexX(0);
             EXPECT_EQ(PositionMesh(m, 5, 0, 0), nullptr);
             // PositionMesh moves the vertices themselves, so vertex 0's x grows by 5.
             EXPECT_FLOAT_EQ(m->GetSurface(1)->VertexX(0), x + 5.0f);
         }},
        {"UpdateNormals", [](const MeshPtr& m) {
             EXPECT_EQ(UpdateNormals(m), 0);
             const SurfacePtr s = m->GetSurface(1);  // corners now shared: no axis-aligned normal
             EXPECT_NE(s->VertexNX(0), 0.0f);
             EXPECT_NE(s->VertexNY(0), 0.0f);
             EXPECT_NE(s->VertexNZ(0), 0.0f);
         }},
        {"CreateSurface", [](const MeshPtr& m) {
             BrushPtr b = TBrush::CreateBrush(0, 255, 0);
             SurfacePtr s = CreateSurface(m, b);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(m->CountSurfaces(), 2);
             EXPECT_EQ(m->GetSurface(2), s);
             // The surface holds a brush of its own, a different object carrying the given green
             // colour.
             EXPECT_NE(s->brush, b);
             EXPECT_FLOAT_EQ(s->brush->red, 0.0f);
             SurfacePtr plain = CreateSurface(m);
             ASSERT_NE(plain, nullptr);
             // Without a brush the new surface gets white, with red 1.
             EXPECT_FLOAT_EQ(plain->brush->red, 1.0f);
         }},
        {"MeshWidth/Height/Depth", [](const MeshPtr& m) {
             m->ScaleMesh(1, 2, 3);
             EXPECT_FLOAT_EQ(MeshWidth(m), 2.0f);
             EXPECT_FLOAT_EQ(MeshHeight(m), 4.0f);
             EXPECT_FLOAT_EQ(MeshDepth(m), 6.0f);
         }},
        {"CountSurfaces", [](const MeshPtr& m) {
             m->CreateSurface(nullptr);
             EXPECT_EQ(CountSurfaces(m), 2);
         }},
        {"GetSurface", [](const MeshPtr& m) {
             SurfacePtr second = m->CreateSurface(nullptr);
             EXPECT_EQ(GetSurface(m, 2), second);
             // Surfaces are numbered from 1; number 3 is past the two surfaces and gives null.
             EXPECT_EQ(GetSurface(m, 3), nullptr);
         }},
        {"FindSurface", [](const MeshPtr& m) {
             BrushPtr b = TBrush::CreateBrush(1, 2, 3);
             SurfacePtr s = m->CreateSurface(b);
             EXPECT_EQ(FindSurface(m, b), s);
             EXPECT_EQ(FindSurface(m, TBrush::CreateBrush(9, 9, 9)), nullptr);
         }},
    };
    RunRows<MeshPtr>(rows, [] { return TMesh::CreateCube(nullptr); });
}

// Each row gets a fresh surface of three vertices (0,0,0), (1,0,0), (0,1,0) and one triangle.
TEST_F(GeometryCommands, SurfaceCommands) {
    const std::vector<Row<SurfacePtr>> rows = {
        {"AddVertex", [](const SurfacePtr& s) {
             // Three vertices exist, so the new one is index 3. Its u and v go to texture set 0,
             // and an omitted u reads 0.
             EXPECT_EQ(AddVertex(s, 1, 2, 3, 0.5f, 0.25f), 3);  // the new vertex's index
             EXPECT_FLOAT_EQ(s->VertexZ(3), 3.0f);
             EXPECT_FLOAT_EQ(s->VertexV(3, 0), 0.25f);
             EXPECT_EQ(AddVertex(s, 4, 5, 6), 4);
             EXPECT_FLOAT_EQ(s->VertexU(4, 0), 0.0f);
         }},
        {"AddTriangle", [](const SurfacePtr& s) {
             EXPECT_EQ(AddTriangle(s, 2, 1, 0), 2);  // the new triangle count
             // The new triangle is index 1 and keeps its corners in the order given.
             EXPECT_EQ(s->TriangleVertex(1, 0), 2);
         }},
        {"ClearSurface", [](const SurfacePtr& s) {
             // The arguments (0, 1) keep the vertices and clear only the triangles; with no
             // arguments both go.
             EXPECT_EQ(ClearSurface(s, 0, 1), 0);
             EXPECT_EQ(s->CountVertices(), 3);
             EXPECT_EQ(s->CountTriangles(), 0);
             EXPECT_EQ(ClearSurface(s), 0);
             EXPECT_EQ(s->CountVertices(), 0);
         }},
        {"CountVertices/CountTriangles", [](const SurfacePtr& s) {
             EXPECT_EQ(CountVertices(s), 3);
             EXPECT_EQ(CountTriangles(s), 1);
         }},
        {"VertexCoords", [](const SurfacePtr& s) {
             EXPECT_EQ(VertexCoords(s, 1, 4, 5, 6), 0);
             EXPECT_FLOAT_EQ(s->VertexX(1), 4.0f);
             EXPECT_FLOAT_EQ(s->VertexY(1), 5.0f);
             EXPECT_FLOAT_EQ(s->VertexZ(1), 6.0f);
         }},
        {"VertexColor", [](const SurfacePtr& s) {
             // Alpha is set to 0.25 first, so the next call shows that an omitted alpha resets it
             // to 1 rather than keeping it.
             s->VertexColor(0, 0, 0, 0, 0.25f);
             EXPECT_EQ(VertexColor(s, 0, 255, 51, 0), 0);
             EXPECT_FLOAT_EQ(s->VertexRed(0), 255.0f);
             EXPECT_NEAR(s->VertexGreen(0), 51.0f, 1e-4);
             EXPECT_FLOAT_EQ(s->VertexAlpha(0), 1.0f);  // alpha defaults to opaque
             VertexColor(s, 0, 255, 51, 0, 0.5f);
             EXPECT_FLOAT_EQ(s->VertexAlpha(0), 0.5f);
         }},
        {"VertexNormal", [](const SurfacePtr& s) {
             EXPECT_EQ(VertexNormal(s, 2, 0, 1, -1), 0);
             EXPECT_FLOAT_EQ(s->VertexNY(2), 1.0f);
             EXPECT_FLOAT_EQ(s->VertexNZ(2), -1.0f);
         }},
        {"VertexTexCoords", [](const SurfacePtr& s) {
             // The arguments are vertex 0, u 0.25, v 0.75, w 0, and texture set 1.
             EXPECT_EQ(VertexTexCoords(s, 0, 0.25f, 0.75f, 0, 1), 0);
             EXPECT_FLOAT_EQ(s->VertexU(0, 1), 0.25f);
             EXPECT_FLOAT_EQ(s->VertexV(0, 1), 0.75f);
             VertexTexCoords(s, 0, 0.5f, 0.125f);  // set 0 by default
             EXPECT_FLOAT_EQ(s->VertexU(0, 0), 0.5f);
         }},
        {"vertex getters", [](const SurfacePtr& s) {
             s->VertexCoords(2, 7, 8, 9);
             s->VertexColor(2, 10, 20, 30, 0.5f);
             s->VertexNormal(2, 0.25f, 0.5f, 0.75f);
             s->VertexTexCoords(2, 0.125f, 0.375f, 0, 0);
             s->VertexTexCoords(2, 0.625f, 0.875f, 0, 1);
             EXPECT_FLOAT_EQ(VertexX(s, 2), 7.0f);
             EXPECT_FLOAT_EQ(VertexY(s, 2), 8.0f);
             EXPECT_FLOAT_EQ(VertexZ(s, 2), 9.0f);
             EXPECT_NEAR(VertexRed(s, 2), 10.0f, 1e-4);
             EXPECT_NEAR(VertexGreen(s, 2), 20.0f, 1e-4);
             EXPECT_NEAR(VertexBlue(s, 2), 30.0f, 1e-4);
             EXPECT_FLOAT_EQ(VertexAlpha(s, 2), 0.5f);
             EXPECT_FLOAT_EQ(VertexNX(s, 2), 0.25f);
             EXPECT_FLOAT_EQ(VertexNY(s, 2), 0.5f);
             EXPECT_FLOAT_EQ(VertexNZ(s, 2), 0.75f);
             EXPECT_FLOAT_EQ(VertexU(s, 2), 0.125f);
             EXPECT_FLOAT_EQ(VertexV(s, 2), 0.375f);
             EXPECT_FLOAT_EQ(VertexU(s, 2, 1), 0.625f);
             EXPECT_FLOAT_EQ(VertexV(s, 2, 1), 0.875f);
             EXPECT_FLOAT_EQ(VertexW(s, 2, 1), 0.0f);
         }},
        {"TriangleVertex", [](const SurfacePtr& s) {
             EXPECT_EQ(TriangleVertex(s, 0, 0), 0);  // corners in AddTriangle's order
             EXPECT_EQ(TriangleVertex(s, 0, 1), 1);
             EXPECT_EQ(TriangleVertex(s, 0, 2), 2);
         }},
        {"PaintSurface", [](const SurfacePtr& s) {
             BrushPtr b = TBrush::CreateBrush(0, 0, 255);
             b->BrushFX(4);
             // PaintSurface gives the surface the brush's colour and fx.
             EXPECT_EQ(PaintSurface(s, b), 0);
             EXPECT_FLOAT_EQ(s->brush->red, 0.0f);
             EXPECT_EQ(s->brush->fx, 4);
         }},
    };
    RunRows<SurfacePtr>(rows, [] {
        SurfacePtr s = TMesh::CreateMesh(nullptr)->CreateSurface(nullptr);
        s->AddVertex(0, 0, 0, 0, 0, 0);
        s->AddVertex(1, 0, 0, 0, 0, 0);
        s->AddVertex(0, 1, 0, 0, 0, 0);
        s->AddTriangle(0, 1, 2);
        return s;
    });
}

TEST_F(GeometryCommands, CountVerticesCountsOneSurfaceOfTheMesh) {
    MeshPtr m = TMesh::CreateCube(nullptr);
    SurfacePtr second = m->CreateSurface(nullptr);
    second->AddVertex(0, 0, 0, 0, 0, 0);
    second->AddVertex(1, 0, 0, 0, 0, 0);
    second->AddVertex(0, 1, 0, 0, 0, 0);
    second->AddTriangle(0, 1, 2);
    // The mesh count sums all surfaces, 24 + 3 = 27, while the surface command counts only its own
    // surface.
    EXPECT_EQ(m->CountVertices(), 27);
    EXPECT_EQ(CountVertices(second), 3);
    EXPECT_EQ(CountTriangles(second), 1);
    EXPECT_EQ(CountVertices(m->GetSurface(1)), 24);
    EXPECT_EQ(CountTriangles(m->GetSurface(1)), 12);
}

TEST_F(GeometryCommands, BrushCommands) {
    const TexturePtr texture = std::make_shared<TTexture>();
    const std::vector<Row<BrushPtr>> rows = {
        {"FreeBrush", [](const BrushPtr& b) {
             // The test still holds b, so freeing it leaves the brush and its values intact.
             EXPECT_EQ(FreeBrush(b), 0);
             EXPECT_FLOAT_EQ(b->red, 1.0f);  // a brush goes with its last reference
         }},
        {"BrushColor", [](const BrushPtr& b) {
             // Channels are given in 0..255 and stored in 0..1: 255 gives 1 and 51 gives 0.2.
             EXPECT_EQ(BrushColor(b, 0, 255, 51), 0);
             EXPECT_FLOAT_EQ(b->red, 0.0f);
             EXPECT_FLOAT_EQ(b->green, 1.0f);
             EXPECT_FLOAT_EQ(b->blue, 0.2f);
         }},
        {"BrushAlpha", [](const BrushPtr& b) {
             EXPECT_EQ(BrushAlpha(b, 0.5f), 0);
             EXPECT_FLOAT_EQ(b->alpha, 0.5f);
         }},
        {"BrushShininess", [](const BrushPtr& b) {
             EXPECT_EQ(BrushShininess(b, 0.75f), 0);
             EXPECT_FLOAT_EQ(b->shine, 0.75f);
         }},
        {"BrushTexture", [texture](const BrushPtr& b) {
             // no_texs is one past the highest slot used: slot 0 gives 1 and slot 3 gives 4.
             EXPECT_EQ(BrushTexture(b, texture), 0);  // frame 0, slot 0
             EXPECT_EQ(b->tex[0], texture);
             EXPECT_EQ(b->no_texs, 1);
             EXPECT_EQ(BrushTexture(b, texture, 0, 3), 0);
             EXPECT_EQ(b->tex[3], texture);
             EXPECT_EQ(b->no_texs, 4);
         }},
        {"BrushBlend", [](const BrushPtr& b) {
             EXPECT_EQ(BrushBlend(b, 3), 0);
             EXPECT_EQ(b->blend, 3);
         }},
        {"BrushFX", [](const BrushPtr& b) {
             EXPECT_EQ(BrushFX(b, 17), 0);
             EXPECT_EQ(b->fx, 17);
         }},
    };
    RunRows<BrushPtr>(rows, [] { return TBrush::CreateBrush(255, 255, 255); });

    BrushPtr white = CreateBrush();
    // CreateBrush with no arguments is white, with every channel at 1.
    EXPECT_FLOAT_EQ(white->red + white->green + white->blue, 3.0f);
    BrushPtr red = CreateBrush(255, 0, 0);
    EXPECT_FLOAT_EQ(red->red, 1.0f);
    EXPECT_FLOAT_EQ(red->green, 0.0f);
    // An image that cannot be found: the brush still comes, its slot 0 empty.
    BrushPtr loaded = LoadBrush("no_such_image.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->tex[0], nullptr);
    EXPECT_EQ(loaded->no_texs, 1);
}

// Both getters hand out a new brush equal to the owner's; changing it leaves the owner alone.
TEST_F(GeometryCommands, BrushGettersReturnCopies) {
    MeshPtr mesh = TMesh::CreateCube(nullptr);
    // The entity brush is red and the surface brush blue, so each case is checked against a
    // different owner.
    mesh->EntityColor(255, 0, 0);
    SurfacePtr surface = mesh->GetSurface(1);
    surface->brush->BrushColor(0, 0, 255);
    struct Case {
        const char* command;
        BrushPtr copy;
        BrushPtr owner;
    };
    const std::vector<Case> cases = {
        {"GetEntityBrush", GetEntityBrush(mesh), mesh->brush},
        {"GetSurfaceBrush", GetSurfaceBrush(surface), surface->brush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(c.copy, nullptr);
        // The copy is a different object yet compares equal. Turning its green to 1 leaves the
        // owner's green at 0.
        EXPECT_NE(c.copy, c.owner);
        EXPECT_EQ(TBrush::CompareBrushes(c.copy, c.owner), 1);
        c.copy->BrushColor(0, 255, 0);
        EXPECT_FLOAT_EQ(c.owner->green, 0.0f);
    }
}

// Texture settings need no GL context; the creators and loaders are driven in the GL tests.
class TextureCommands : public ::testing::Test {
protected:
    void TearDown() override {
        ResetWorld();
        // Adds a filter with empty text and flags 9 after the world reset, so Filters' clearing
        // does not carry over.
        TTexture::TextureFilter("", 9);
    }
};

TEST_F(TextureCommands, SettingsAndQueries) {
    const std::vector<Row<TexturePtr>> rows = {
        {"TextureBlend", [](const TexturePtr& t) {
             EXPECT_EQ(TextureBlend(t, 3), 0);
             EXPECT_EQ(t->blend, 3);
         }},
        {"TextureCoords", [](const TexturePtr& t) {
             EXPECT_EQ(TextureCoords(t, 1), 0);
             EXPECT_EQ(t->coords, 1);
         }},
        {"ScaleTexture", [](const TexturePtr& t) {
             EXPECT_EQ(ScaleTexture(t, 2, 4), 0);
             // The scale is stored as its reciprocal: 2 gives 0.5 and 4 gives 0.25.
             EXPECT_FLOAT_EQ(t->u_scale, 0.5f);
             EXPECT_FLOAT_EQ(t->v_scale, 0.25f);
         }},
        {"PositionTexture", [](const TexturePtr& t) {
             EXPECT_EQ(PositionTexture(t, 0.5f, 0.25f), 0);
             // The position is stored negated: 0.5 gives -0.5.
             EXPECT_FLOAT_EQ(t->u_pos, -0.5f);
             EXPECT_FLOAT_EQ(t->v_pos, -0.25f);
         }},
        {"RotateTexture", [](const TexturePtr& t) {
             EXPECT_EQ(RotateTexture(t, 30), 0);
             EXPECT_FLOAT_EQ(t->angle, 30.0f);
         }},
        {"TextureWidth/Height/Name", [](const TexturePtr& t) {
             t->width = 128;
             t->height = 64;
             t->file = "rock.png";
             t->file_abs = "/data/rock.png";
             EXPECT_EQ(TextureWidth(t), 128);
             EXPECT_EQ(TextureHeight(t), 64);
             // TextureName returns file_abs, not file.
             EXPECT_EQ(TextureName(t), "/data/rock.png");
         }},
        {"GetBrushTexture", [](const TexturePtr& t) {
             BrushPtr b = TBrush::CreateBrush(255, 255, 255);
             b->BrushTexture(t, 0, 2);
             EXPECT_EQ(GetBrushTexture(b, 2), t);
             // Slot 0 is the default and was never filled.
             EXPECT_EQ(GetBrushTexture(b), nullptr);  // slot 0 is empty
         }},
        {"SetCubeFace", [](const TexturePtr& t) {
             EXPECT_EQ(SetCubeFace(t, 3), 0);
             EXPECT_EQ(t->cube_face, 3);
         }},
        {"SetCubeMode", [](const TexturePtr& t) {
             EXPECT_EQ(SetCubeMode(t, 2), 0);
             EXPECT_EQ(t->cube_mode, 2);
         }},
        {"FreeTexture", [](const TexturePtr& t) {
             TGlobal::loaded_textures.AddLast(t);
             // FreeTexture takes the texture out of loaded_textures and returns null.
             EXPECT_EQ(FreeTexture(t), nullptr);
             EXPECT_FALSE(TGlobal::loaded_textures.Contains(t.get()));
         }},
    };
    RunRows<TexturePtr>(rows, [] { return std::make_shared<TTexture>(); });
}

TEST_F(TextureCommands, Filters) {
    // Clearing first leaves the new filter as the only entry.
    EXPECT_EQ(ClearTextureFilters(), 0);
    EXPECT_TRUE(TGlobal::texture_filters.IsEmpty());
    EXPECT_EQ(TextureFilter("rock", 4), 0);
    ASSERT_EQ(TGlobal::texture_filters.Count(), 1u);
    EXPECT_EQ(TGlobal::texture_filters.First()->text, "rock");
    EXPECT_EQ(TGlobal::texture_filters.First()->flags, 4);
}

// A null object is outside every command's contract: nothing happens and the result is empty.
TEST_F(GeometryCommands, NullObjectsGiveEmptyResults) {
    const MeshPtr mesh;
    const SurfacePtr surface;
    const BrushPtr brush;
    const TexturePtr texture;
    // A real brush, so only the object under test is null.
    const BrushPtr some_brush = TBrush::CreateBrush(255, 255, 255);

    EXPECT_EQ(CopyMesh(mesh), nullptr);
    EXPECT_EQ(AddMesh(mesh, TMesh::CreateMesh(nullptr)), nullptr);
    EXPECT_EQ(FlipMesh(mesh), nullptr);
    EXPECT_EQ(PaintMesh(mesh, some_brush), nullptr);
    EXPECT_EQ(FitMesh(mesh, 0, 0, 0, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(ScaleMesh(mesh, 1, 1, 1), nullptr);
    EXPECT_EQ(RotateMesh(mesh, 1, 1, 1), nullptr);
    EXPECT_EQ(PositionMesh(mesh, 1, 1, 1), nullptr);
    EXPECT_EQ(UpdateNormals(mesh), 0);
    EXPECT_EQ(CreateSurface(mesh, some_brush), nullptr);
    EXPECT_EQ(MeshWidth(mesh), 0.0f);
    EXPECT_EQ(MeshHeight(mesh), 0.0f);
    EXPECT_EQ(MeshDepth(mesh), 0.0f);
    EXPECT_EQ(CountSurfaces(mesh), 0);
    EXPECT_EQ(GetSurface(mesh, 1), nullptr);
    EXPECT_EQ(FindSurface(mesh, some_brush), nullptr);

    EXPECT_EQ(AddVertex(surface, 1, 2, 3), 0);
    EXPECT_EQ(AddTriangle(surface, 0, 1, 2), 0);
    EXPECT_EQ(ClearSurface(surface), 0);
    EXPECT_EQ(CountVertices(surface), 0);
    EXPECT_EQ(CountTriangles(surface), 0);
    EXPECT_EQ(VertexCoords(surface, 0, 1, 2, 3), 0);
    EXPECT_EQ(VertexColor(surface, 0, 1, 2, 3), 0);
    EXPECT_EQ(VertexNormal(surface, 0, 1, 2, 3), 0);
    EXPECT_EQ(VertexTexCoords(surface, 0, 1, 2), 0);
    for (const auto getter : {&VertexX, &VertexY, &VertexZ, &VertexRed, &VertexGreen, &VertexBlue, &VertexAlpha,
                              &VertexNX, &VertexNY, &VertexNZ})
        EXPECT_EQ(getter(surface, 0), 0.0f);
    for (const auto getter : {&VertexU, &VertexV, &VertexW}) EXPECT_EQ(getter(surface, 0, 0), 0.0f);
    EXPECT_EQ(TriangleVertex(surface, 0, 0), 0);
    EXPECT_EQ(PaintSurface(surface, some_brush), 0);

    EXPECT_EQ(FreeBrush(brush), 0);
    EXPECT_EQ(BrushColor(brush, 1, 2, 3), 0);
    EXPECT_EQ(BrushAlpha(brush, 0.5f), 0);
    EXPECT_EQ(BrushShininess(brush, 0.5f), 0);
    EXPECT_EQ(BrushTexture(brush, std::make_shared<TTexture>()), 0);
    EXPECT_EQ(BrushBlend(brush, 1), 0);
    EXPECT_EQ(BrushFX(brush, 1), 0);
    // GetEntityBrush takes an entity, so a bare nullptr stands for the null mesh.
    EXPECT_EQ(GetEntityBrush(nullptr), nullptr);
    EXPECT_EQ(GetSurfaceBrush(surface), nullptr);

    EXPECT_EQ(FreeTexture(texture), nullptr);
    EXPECT_EQ(TextureBlend(texture, 1), 0);
    EXPECT_EQ(TextureCoords(texture, 1), 0);
    EXPECT_EQ(ScaleTexture(texture, 2, 2), 0);
    EXPECT_EQ(PositionTexture(texture, 2, 2), 0);
    EXPECT_EQ(RotateTexture(texture, 2), 0);
    EXPECT_EQ(TextureWidth(texture), 0);
    EXPECT_EQ(TextureHeight(texture), 0);
    EXPECT_EQ(TextureName(texture), "");
    EXPECT_EQ(GetBrushTexture(brush, 0), nullptr);
    EXPECT_EQ(SetCubeFace(texture, 1), 0);
    EXPECT_EQ(SetCubeMode(texture, 1), 0);
    EXPECT_EQ(BackBufferToTex(texture, 0, 0), 0);

    EXPECT_EQ(TGlobal::world_entities.Count(), 1u);  // the AddMesh destination alone
}

}  // namespace
