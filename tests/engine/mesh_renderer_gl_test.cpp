/*
 * Tests the mesh renderer against a real OpenGL context. Each test builds meshes with the helpers
 * below and draws them through the same three calls the render loop uses. It then checks either
 * the GL state the draw left behind or pixels read back from the 64 x 64 framebuffer. The fixture
 * creates the window once per suite and resets the projection, modelview, fog, light 0, wireframe,
 * ambient and clear colour before each test. After each test it requires that no GL error is
 * pending, so every draw must also leave GL free of errors.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "platform/graphics.h"
#include "support/entity_world.h"

using namespace kestrel;

namespace {

// Width and height of the window in pixels. With the -2..2 orthographic view this is 16 pixels per
// unit, so x = -1 lands on pixel 16, x = 0 on 32 and x = 1 on 48.
constexpr int kSize = 64;

// The engine's window and GL state once per process; an orthographic view of x, y in -2..2
// looking along +z (API) from the origin; black, fog off, no lights and default ambient
// before each test. Meshes are drawn as the render loop does: GetBounds, Alpha, Update.
class MeshRendererGL : public EntityWorldTest {
protected:
    // The context is created only when none exists, so one window serves the whole suite.
    static void SetUpTestSuite() {
        if (!graphics_has_context()) TGlobal::Graphics3D(kSize, kSize, 0, 2, 0, -1);
    }
    // Closes the window at the end of the suite, so the next suite's setup finds no context and
    // creates one again.
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        EntityWorldTest::SetUp();
        // Stops the test at once when the window could not be made, instead of failing on every GL
        // query.
        ASSERT_TRUE(graphics_has_context()) << "no window under this display";
        // glGetError reports one flag per call, so it is looped until clear. This way TearDown
        // reports only errors raised by this test.
        while (glGetError() != GL_NO_ERROR) {
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A distance of 5, where the test meshes sit, falls well inside the near and far planes
        // 0.1..100.
        glOrtho(-2, 2, -2, 2, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_FOG);
        glDisable(GL_LIGHT0);
        // One test turns wireframe on, so it is forced off here for every other test.
        TGlobal::Wireframe(0);
        // The default ambient is 0.5 on each channel; tests that check lighting or ambient
        // override it.
        TGlobal::ambient_red = TGlobal::ambient_green = TGlobal::ambient_blue = 0.5f;
        glClearColor(0, 0, 0, 1);
        Clear();
    }
    void TearDown() override {
        // Checked before the base teardown frees the world, so only errors from the test body and
        // its draws count.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EntityWorldTest::TearDown();
    }

    // Black, depth cleared (a blended surface leaves depth writes off, which a clear obeys).
    static void Clear() {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static void Draw(const MeshPtr& mesh) {
        // The order matters: Alpha decides which surfaces need blending (alpha_enable), and Update
        // reads that when it draws. OpaqueSurfacesDrawBeforeBlendedOnes relies on editing the flag
        // between the two.
        mesh->GetBounds();
        mesh->Alpha();
        mesh->Update();
    }

    // Pixel at window (x, y) from the top-left, as 0xRRGGBB.
    static std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[4] = {};
        // GL rows count from the bottom, so y is flipped. For example, y = 0 at the top reads row
        // 63.
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        // Alpha is dropped: a full red pixel packs to 0xFF0000.
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    // The tolerance absorbs rounding in the framebuffer. For example, 0.5 x 255 = 127.5 may read
    // back as 127 or 128.
    static void ExpectPixelNear(int x, int y, int r, int g, int b, int tolerance = 3) {
        const std::uint32_t c = Pixel(x, y);
        const int got[3] = {static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
        const int want[3] = {r, g, b};
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(got[i] - want[i]), tolerance)
                << "pixel (" << x << ", " << y << ") channel " << i << ": " << got[i] << " vs " << want[i];
    }

    static GLint Int(GLenum name) {
        // Returns -1 if the query writes nothing into v.
        GLint v = -1;
        glGetIntegerv(name, &v);
        return v;
    }
    static std::array<float, 4> Material(GLenum what) {
        std::array<float, 4> v{};
        // Reads the front-face material only, which is what the renderer's material checks compare
        // against.
        glGetMaterialfv(GL_FRONT, what, v.data());
        return v;
    }
    static GLint BoundTexture(int unit, GLenum binding) {
        // This leaves the chosen unit active. Bindings are per unit, so each query must first
        // select its unit.
        glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        return Int(binding);
    }
};

// Adds a quad of half size `half` centred at (cx, cy) facing the viewer, with texture
// coordinates 0..1, then `pad` triangles that cover nothing (to reach a triangle count).
void AddQuad(TSurface& s, float cx, float cy, float half = 1.0f, int pad = 0) {
    // The vertices go bottom-left, top-left, top-right, bottom-right, with v = 1 at the bottom and
    // v = 0 at the top. Texture row 0 therefore shows at the top of the quad.
    const int v0 = s.AddVertex(cx - half, cy - half, 0, 0, 1);
    s.AddVertex(cx - half, cy + half, 0, 0, 0);
    s.AddVertex(cx + half, cy + half, 0, 1, 0);
    s.AddVertex(cx + half, cy - half, 0, 1, 1);
    for (int i = 0; i < 4; ++i) {
        // The normal along -z points back towards the viewer at the origin, since the quad sits at
        // distance 5. This is what the lighting test needs.
        s.VertexNormal(v0 + i, 0, 0, -1);
        s.VertexTexCoords(v0 + i, s.VertexU(v0 + i), s.VertexV(v0 + i), 0, 1);
    }
    // Both triangles share v0 and keep the same winding. Face culling is on unless FX 16 is set,
    // so the winding must face the viewer for the quad to show.
    s.AddTriangle(v0, v0 + 1, v0 + 2);
    s.AddTriangle(v0, v0 + 2, v0 + 3);
    // Each padding triangle repeats v0 three times, so it covers no pixel but still counts in
    // no_tris. For example, pad = 248 gives exactly 250 triangles.
    for (int i = 0; i < pad; ++i) s.AddTriangle(v0, v0, v0);
}

// A mesh 5 units in front of the viewer with one quad surface per centre x.
MeshPtr QuadMesh(std::vector<float> centres = {0.0f}, float half = 1.0f) {
    auto mesh = TMesh::CreateMesh();
    mesh->PositionEntity(0, 0, 5, 0);
    // Each centre gets its own surface, so centres {-1, 1} give surfaces 1 and 2 for GetSurface.
    for (float cx : centres) AddQuad(*mesh->CreateSurface(), cx, 0, half);
    return mesh;
}

// A texture of `frames` 4 x 4 frames, frame i filled with colours[i] (0xRRGGBB).
TexturePtr SolidTexture(std::vector<std::uint32_t> colours, int flags = TEX_COLOR) {
    const int frames = static_cast<int>(colours.size());
    // All frames share one pixmap: frame f is written into columns 4f..4f+3 and then uploaded from
    // the 4 x 4 window starting at column 4f.
    auto tex = TTexture::CreateTexture(4, 4, flags, frames);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) tex->pixmap->WritePixel(4 * f + x, y, 0xFF000000u | colours[f]);
        tex->UploadFrame(tex->pixmap->Window(4 * f, 0, 4, 4), f);
    }
    return tex;
}

// The table shows that blends 0 and 1 both give ordinary alpha blending. It also shows that a
// nonzero entity blend takes precedence over the surface's.
TEST_F(MeshRendererGL, BlendFunctionFollowsTheMergedBlend) {
    struct Case {
        int entity_blend, surface_blend;
        GLint src, dst;
    } cases[] = {
        {0, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {1, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {0, 2, GL_DST_COLOR, GL_ZERO},                {0, 3, GL_SRC_ALPHA, GL_ONE},
        {2, 3, GL_DST_COLOR, GL_ZERO},  // the entity's blend wins
    };
    for (const Case& c : cases) {
        // A function no case expects is set first, so a match proves the draw itself set it.
        glBlendFunc(GL_ONE, GL_ONE);
        auto mesh = QuadMesh();
        mesh->brush->blend = c.entity_blend;
        mesh->GetSurface(1)->brush->blend = c.surface_blend;
        Draw(mesh);
        EXPECT_EQ(Int(GL_BLEND_SRC), c.src) << c.entity_blend << "/" << c.surface_blend;
        EXPECT_EQ(Int(GL_BLEND_DST), c.dst) << c.entity_blend << "/" << c.surface_blend;
        // Each case's mesh is freed so meshes do not pile up in the world across cases.
        mesh->FreeEntity();
    }
    // An unknown blend keeps the previous surface's function.
    auto mesh = QuadMesh({-1, 1});
    mesh->GetSurface(1)->brush->blend = 3;
    // Blend 7 matches no case, so GL_ONE, left by the first surface's blend 3, is still set after
    // the draw.
    mesh->GetSurface(2)->brush->blend = 7;
    Draw(mesh);
    EXPECT_EQ(Int(GL_BLEND_DST), GL_ONE);
}

TEST_F(MeshRendererGL, FXBitsSetAndClearTheirState) {
    // Distinct per-channel values catch a swapped channel when the global ambient is restored.
    TGlobal::ambient_red = 0.1f;
    TGlobal::ambient_green = 0.2f;
    TGlobal::ambient_blue = 0.3f;
    auto mesh = QuadMesh();
    // The mesh is drawn first with all four bits and then with none. This proves that each state
    // is undone once its bit is cleared, not just set.
    for (int fx : {1 | 2 | 4 | 16, 0}) {
        mesh->brush->fx = fx;
        Draw(mesh);
        std::array<float, 4> ambient{};
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
        // FX 1 raises the light-model ambient to full white; without it the global ambient is
        // used.
        if (fx & 1) {
            EXPECT_EQ((std::array<float, 3>{ambient[0], ambient[1], ambient[2]}), (std::array<float, 3>{1, 1, 1}));
        } else {
            EXPECT_FLOAT_EQ(ambient[0], 0.1f);
            EXPECT_FLOAT_EQ(ambient[1], 0.2f);
            EXPECT_FLOAT_EQ(ambient[2], 0.3f);
        }
        EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), (fx & 2) ? GL_TRUE : GL_FALSE) << fx;
        EXPECT_EQ(Int(GL_SHADE_MODEL), (fx & 4) ? GL_FLAT : GL_SMOOTH) << fx;
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), (fx & 16) ? GL_FALSE : GL_TRUE) << fx;
    }
}

TEST_F(MeshRendererGL, MaterialMergesColourShineAndFade) {
    struct Case {
        float entity_shine, surface_shine, specular;
    } cases[] = {{0.0f, 0.5f, 0.25f}, {0.5f, 0.0f, 0.5f}, {0.4f, 0.5f, 0.2f}};
    for (const Case& c : cases) {
        auto mesh = QuadMesh();
        mesh->brush->shine = c.entity_shine;
        mesh->GetSurface(1)->brush->shine = c.surface_shine;
        Draw(mesh);
        EXPECT_FLOAT_EQ(Material(GL_SPECULAR)[0], c.specular) << c.entity_shine << " x " << c.surface_shine;
        // The specular alpha component is expected to carry the same value.
        EXPECT_FLOAT_EQ(Material(GL_SPECULAR)[3], c.specular);
        mesh->FreeEntity();
    }
    float shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    // Shininess stays at 100 whatever the shine values were.
    EXPECT_FLOAT_EQ(shininess, 100.0f);

    auto mesh = QuadMesh();
    // Colours multiply per channel: red 255/255 x 0.5 = 0.5. Green, 127.5/255 = 0.5, is expected
    // to reach the material unchanged.
    mesh->EntityColor(255, 127.5f, 255);
    mesh->GetSurface(1)->brush->red = 0.5f;
    // fade_alpha subtracts from full opacity: 1 - 0.3 leaves alpha 0.7.
    mesh->fade_alpha = 0.3f;
    Draw(mesh);
    const auto diffuse = Material(GL_DIFFUSE);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
    EXPECT_NEAR(diffuse[3], 0.7f, 1e-6);
    // The ambient material is expected to match the diffuse one exactly, alpha included.
    EXPECT_EQ(Material(GL_AMBIENT), diffuse);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);  // a fading mesh is blended
}

TEST_F(MeshRendererGL, OrderAndAlphaSetDepthAndBlending) {
    auto mesh = QuadMesh();
    Draw(mesh);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    // A nonzero order and an alpha below 1 are applied together, so the checks below cover their
    // combined effect, not each alone.
    mesh->EntityOrder(1);
    mesh->EntityAlpha(0.5f);
    Draw(mesh);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

TEST_F(MeshRendererGL, OpaqueSurfacesDrawBeforeBlendedOnes) {
    // Listed first: a blended red quad in front; second: an opaque green one behind it.
    auto mesh = TMesh::CreateMesh();
    mesh->PositionEntity(0, 0, 5, 0);
    // FX 1 (full bright) makes the brush colours reach the screen unlit, so the expected pixel
    // values are plain colour arithmetic.
    mesh->EntityFX(1);
    auto red = mesh->CreateSurface();
    AddQuad(*red, 0, 0);
    red->brush->green = red->brush->blue = 0;
    red->brush->alpha = 0.5f;
    auto green = mesh->CreateSurface();
    AddQuad(*green, 0, 0);
    // Moves the green quad's vertices to z 1, one unit farther than the red one.
    for (int v = 0; v < 4; ++v) green->VertexCoords(v, green->VertexX(v), green->VertexY(v), 1);
    green->brush->red = green->brush->blue = 0;
    mesh->GetBounds();
    mesh->Alpha();
    // Forced after Alpha has run and before Update reads it.
    green->alpha_enable = 0;  // as if only the red one needed blending
    mesh->Update();
    // Green first, then red blended over it; in list order green would cover red.
    ExpectPixelNear(kSize / 2, kSize / 2, 128, 128, 0);
}

TEST_F(MeshRendererGL, NoFogSurfaceDrawsWithoutFogAndTheNextWithIt) {
    const float blue[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, blue);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    // Fog starts at 0 and ends at 0.001, so anything at distance 5 is fully replaced by the blue
    // fog colour.
    glFogf(GL_FOG_END, 0.001f);  // everything fully fogged
    // A half size of 0.9 leaves a gap between the quads centred at -1 and 1, pixels 16 and 48.
    auto mesh = QuadMesh({-1, 1}, 0.9f);
    mesh->EntityFX(1);
    // Only the first (left) surface gets FX 8.
    mesh->GetSurface(1)->brush->fx = 8;
    for (bool fog : {true, false}) {
        Clear();
        if (fog) glEnable(GL_FOG); else glDisable(GL_FOG);
        Draw(mesh);
        // The fog enable state after the draw must equal what it was before, whether it was on or
        // off.
        EXPECT_EQ(glIsEnabled(GL_FOG), fog ? GL_TRUE : GL_FALSE);
        ExpectPixelNear(kSize / 4, kSize / 2, 255, 255, 255);                    // FX 8: no fog
        ExpectPixelNear(3 * kSize / 4, kSize / 2, fog ? 0 : 255, fog ? 0 : 255, 255);  // fogged when on
    }
}

TEST_F(MeshRendererGL, EntitySlotsOverrideSurfaceSlotsOneByOne) {
    auto a = SolidTexture({0xFF0000, 0x00FF00});
    auto b = SolidTexture({0x0000FF});
    auto c = SolidTexture({0xFFFF00});
    auto d = SolidTexture({0x00FFFF});
    auto mesh = QuadMesh();
    // The entity has one slot, so only slot 0 overrides the surface's b. Slots 1 and 2 keep the
    // surface's c and d.
    mesh->EntityTexture(a, 1, 0);  // no_texs 1, frame 1
    auto sbrush = mesh->GetSurface(1)->brush;
    sbrush->BrushTexture(b, 0, 0);
    sbrush->BrushTexture(c, 0, 1);
    sbrush->BrushTexture(d, 0, 2);
    // Every unit is unbound first, so the bindings checked below can only come from the draw.
    for (int u = 0; u < 3; ++u) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    Draw(mesh);
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);  // the last unit reset
    // gltex[1] is the GL name of frame 1, the frame the entity asked for.
    EXPECT_EQ(BoundTexture(0, GL_TEXTURE_BINDING_2D), static_cast<GLint>(a->gltex[1]));
    EXPECT_EQ(BoundTexture(1, GL_TEXTURE_BINDING_2D), static_cast<GLint>(c->gltex[0]));
    EXPECT_EQ(BoundTexture(2, GL_TEXTURE_BINDING_2D), static_cast<GLint>(d->gltex[0]));
    // The layers are reset: no texturing, no coordinate array, identity texture matrices.
    for (int u = 0; u < 3; ++u) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE) << u;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE) << u;
        float m[16];
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        // The diagonal sum equals 4 for an identity matrix; this is a quick check, not a full
        // comparison.
        EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4.0f) << u;
    }
    // The first layer, frame 1 of the entity's texture, modulates the white quad: green.
    mesh->EntityFX(1);
    // Limiting the surface to one layer leaves only the entity's slot 0 to texture the quad.
    mesh->GetSurface(1)->brush->no_texs = 1;
    Clear();
    Draw(mesh);
    // Frame 1 of a is 0x00FF00, and white modulated by it is pure green.
    ExpectPixelNear(kSize / 2, kSize / 2, 0, 255, 0);
}

TEST_F(MeshRendererGL, LayersThatCannotBeDrawnAreSkipped) {
    auto freed = SolidTexture({0xFF0000});
    freed->FreeTexture();
    auto unnamed = SolidTexture({0xFF0000});
    // The texture object stays, but its frame has no GL name any more.
    glDeleteTextures(1, &unnamed->gltex[0]);
    unnamed->gltex[0] = 0;
    auto frameless = SolidTexture({0xFF0000});
    frameless->no_frames = 0;
    auto one_frame = SolidTexture({0xFF0000});
    auto good = SolidTexture({0x00FF00});

    auto mesh = QuadMesh();
    mesh->EntityFX(1);
    auto sbrush = mesh->GetSurface(1)->brush;
    sbrush->tex[0] = freed;
    sbrush->tex[1] = unnamed;
    sbrush->tex[3] = frameless;
    sbrush->tex[4] = good;
    sbrush->no_texs = 5;
    mesh->brush->tex[2] = one_frame;  // drawn with the entity's frame 3: out of range
    mesh->brush->tex_frame = 3;
    mesh->brush->no_texs = 3;
    for (int u = 0; u < 5; ++u) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    Draw(mesh);
    // Units 0..3 keep the zero binding set before the draw, so none of the bad layers were bound.
    for (int u = 0; u < 4; ++u) EXPECT_EQ(BoundTexture(u, GL_TEXTURE_BINDING_2D), 0) << u;
    EXPECT_EQ(BoundTexture(4, GL_TEXTURE_BINDING_2D), static_cast<GLint>(good->gltex[0]));
    ExpectPixelNear(kSize / 2, kSize / 2, 0, 255, 0);  // only the good layer applies
}

TEST_F(MeshRendererGL, CubeMapIsBoundToTheCubeTargetOnly) {
    auto cube = TTexture::CreateCubeMapTexture(4, 4, TEX_COLOR | TEX_CUBE_MAP);
    ASSERT_TRUE(cube);
    auto mesh = QuadMesh();
    mesh->EntityTexture(cube, 0, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    Draw(mesh);
    // Binding a cube-map name to the 2D target would raise a GL error, so a clean error state
    // shows the right target was used.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(BoundTexture(0, GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(BoundTexture(0, GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLint>(cube->gltex[0]));
    GLint wrap_r = 0, min_filter = 0;
    // These parameters are read from the cube target that the draw left bound on unit 0.
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, &wrap_r);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &min_filter);
    EXPECT_EQ(wrap_r, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(min_filter, GL_NEAREST);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_CUBE_MAP), GL_FALSE);  // reset after the draw
}

TEST_F(MeshRendererGL, TextureFlagsSetFilteringWrapAndAlphaTest) {
    struct Case {
        int flags;
        GLint min_filter, wrap_s, wrap_t;
        GLboolean alpha_test;
    } cases[] = {
        {TEX_COLOR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_FALSE},
        {TEX_COLOR | TEX_MASKED | TEX_MIPMAPPED | TEX_CLAMP_U, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE, GL_REPEAT,
         GL_TRUE},
        {TEX_COLOR | TEX_CLAMP_V, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_FALSE},
    };
    for (const Case& c : cases) {
        auto mesh = QuadMesh();
        auto tex = SolidTexture({0xFFFFFF}, c.flags);
        mesh->EntityTexture(tex, 0, 0);
        Draw(mesh);
        // Alpha test is read straight after the draw, before the rebinding below changes anything.
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alpha_test) << c.flags;
        glActiveTextureARB(GL_TEXTURE0_ARB);
        // Filter and wrap are stored in the texture object, so binding it back reads what the draw
        // set.
        glBindTexture(GL_TEXTURE_2D, tex->gltex[0]);
        GLint min_filter = 0, wrap_s = 0, wrap_t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        EXPECT_EQ(min_filter, c.min_filter) << c.flags;
        EXPECT_EQ(wrap_s, c.wrap_s) << c.flags;
        EXPECT_EQ(wrap_t, c.wrap_t) << c.flags;
        mesh->FreeEntity();
    }
}

TEST_F(MeshRendererGL, TextureBlendChoosesTheEnvironment) {
    struct Case {
        int blend;
        GLint mode, combine_rgb;
        float rgb_scale;
    } cases[] = {
        {0, GL_REPLACE, 0, 0},  {1, GL_REPLACE, 0, 0},   {2, GL_MODULATE, 0, 0},
        {3, GL_ADD, 0, 0},      {5, GL_COMBINE, GL_MODULATE, 2}, {4, GL_COMBINE, GL_DOT3_RGB, 1},  // not doubled
        {9, GL_MODULATE, 0, 0},
    };
    auto tex = SolidTexture({0xFFFFFF});
    auto mesh = QuadMesh();
    mesh->EntityTexture(tex, 0, 0);
    for (const Case& c : cases) {
        // The same texture and mesh are reused, so each case also shows that the previous case's
        // environment does not linger.
        tex->TextureBlend(c.blend);
        Draw(mesh);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        GLint mode = 0, combine_rgb = 0;
        float rgb_scale = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, c.mode) << c.blend;
        // The combine function and scale are checked only in combine mode.
        if (c.mode != GL_COMBINE) continue;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &combine_rgb);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &rgb_scale);
        EXPECT_EQ(combine_rgb, c.combine_rgb) << c.blend;
        EXPECT_EQ(rgb_scale, c.rgb_scale) << c.blend;
    }
}

TEST_F(MeshRendererGL, TextureMatrixMovesTheTexture) {
    // Quadrants red, green / blue, white; the texture moved by half its width shows green
    // where red was.
    auto tex = TTexture::CreateTexture(4, 4, TEX_COLOR, 1);
    const std::uint32_t quadrant[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->pixmap->WritePixel(x, y, 0xFF000000u | quadrant[y / 2][x / 2]);
    tex->UploadFrame(tex->pixmap, 0);
    // A u shift of 0.5 moves the texture by half its width. With TEX_COLOR alone the texture
    // repeats, so the half shifted out reappears on the other side.
    tex->PositionTexture(0.5f, 0);
    auto mesh = QuadMesh({0.0f}, 2.0f);
    mesh->EntityFX(1);
    mesh->EntityTexture(tex, 0, 0);
    Draw(mesh);
    // Sampled where the moved quadrants have their centres.
    ExpectPixelNear(kSize / 4, kSize / 4, 0, 255, 0);
    // Bottom-right, which was white, now shows blue.
    ExpectPixelNear(3 * kSize / 4, 3 * kSize / 4, 0, 0, 255);
}

TEST_F(MeshRendererGL, BufferObjectsFromTwoHundredFiftyTriangles) {
    // Without buffer objects the 250-triangle threshold cannot be tested.
    ASSERT_NE(TGlobal::vbo_enabled, 0);
    for (int tris : {249, 250}) {
        Clear();
        auto mesh = TMesh::CreateMesh();
        mesh->PositionEntity(0, 0, 5, 0);
        mesh->EntityFX(1);
        auto s = mesh->CreateSurface();
        // Padding is tris - 2 because the quad already has two triangles.
        AddQuad(*s, 0, 0, 1.0f, tris - 2);
        ASSERT_EQ(s->no_tris, tris);
        Draw(mesh);
        EXPECT_EQ(s->vbo_id[0] != 0, tris >= 250) << tris;
        // Both paths, client arrays and buffers, must draw the same white quad.
        ExpectPixelNear(kSize / 2, kSize / 2, 255, 255, 255);
        mesh->FreeEntity();
    }
}

TEST_F(MeshRendererGL, BuffersAreUploadedOnceAndFollowTheThreshold) {
    auto mesh = QuadMesh();
    auto s = mesh->GetSurface(1);
    // 248 padding triangles plus the quad's two make 250, just at the threshold.
    for (int i = 0; i < 248; ++i) s->AddTriangle(0, 0, 0);
    Draw(mesh);
    const GLuint name = s->vbo_id[0];
    ASSERT_NE(name, 0u);
    auto first_x = [&] {
        float x = 0;
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, s->vbo_id[0]);
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof x, &x);
        return x;
    };
    // The coordinate is changed without marking the surface, so the buffer keeps the uploaded x of
    // -1, which is cx - half.
    s->vert_coords[0] = 42.0f;  // behind the surface's back: clean buffers are not uploaded again
    Draw(mesh);
    EXPECT_EQ(s->vbo_id[0], name);
    EXPECT_EQ(first_x(), -1.0f);
    // VertexCoords marks the change, so the next draw uploads the new x of 7.
    s->VertexCoords(0, 7, -1, 0);
    Draw(mesh);
    EXPECT_EQ(first_x(), 7.0f);

    // Dropping to 249 triangles is expected to delete the buffers, zero their names and leave
    // reset_vbo at -1.
    TSurface::RemoveTri(s, 249);  // 249 triangles: the buffers go
    Draw(mesh);
    EXPECT_EQ(s->vbo_id[0], 0u);
    EXPECT_EQ(s->reset_vbo, -1);
    EXPECT_EQ(glIsBufferARB(name), GL_FALSE);
    s->AddTriangle(0, 0, 0);  // 250 again: all six made and filled
    Draw(mesh);
    ASSERT_NE(s->vbo_id[0], 0u);
    EXPECT_EQ(s->reset_vbo, 0);
    GLint colour_bytes = 0;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, s->vbo_id[4]);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &colour_bytes);
    // The colour buffer holds 16 bytes for each of the quad's four vertices.
    EXPECT_EQ(colour_bytes, 4 * 16);
}

TEST_F(MeshRendererGL, AnimationSurfaceSuppliesPositionsWhenItCoversTheSurface) {
    // The static quad sits left; the animation surface moves it right.
    enum Anim { kFull, kShort, kMissing };
    // Two triangles use client arrays and 250 use buffers, so both paths are tested with each kind
    // of animation surface.
    for (int tris : {2, 250}) {
        for (Anim kind : {kFull, kShort, kMissing}) {
            Clear();
            auto mesh = TMesh::CreateMesh();
            mesh->PositionEntity(0, 0, 5, 0);
            mesh->EntityFX(1);
            auto s = mesh->CreateSurface();
            AddQuad(*s, -1, 0, 0.5f, tris - 2);
            mesh->anim = mesh->anim_render = 1;
            auto moved = std::make_shared<TSurface>();
            moved->no_verts = kind == kShort ? 3 : 4;
            // Copies x, y, z of the first no_verts vertices, then shifts each x by 2 to move the
            // quad from centre -1 to 1.
            moved->vert_coords.assign(s->vert_coords.begin(), s->vert_coords.begin() + 3 * moved->no_verts);
            for (int v = 0; v < moved->no_verts; ++v) moved->vert_coords[3 * v] += 2.0f;
            if (kind != kMissing) mesh->anim_surf_list.AddLast(moved);
            Draw(mesh);
            // Only a complete animation surface replaces the positions. A short one (3 of 4
            // vertices) or none leaves the static quad on the left.
            const bool right = kind == kFull;
            ExpectPixelNear(kSize / 4, kSize / 2, right ? 0 : 255, right ? 0 : 255, right ? 0 : 255);
            ExpectPixelNear(3 * kSize / 4, kSize / 2, right ? 255 : 0, right ? 255 : 0, right ? 255 : 0);
            if (tris == 250 && kind == kFull) {
                // Positions only: one buffer, sized for the positions.
                ASSERT_NE(moved->vbo_id[0], 0u);
                for (int b = 1; b < 6; ++b) EXPECT_EQ(moved->vbo_id[b], 0u) << b;
                GLint bytes = 0;
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, moved->vbo_id[0]);
                glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &bytes);
                // Four vertices of 12 bytes each give 48 bytes.
                EXPECT_EQ(bytes, 4 * 12);
            }
            mesh->FreeEntity();
        }
    }
}

// A mesh drawn with a matrix of its own, as sprites are.
class OffsetMesh : public TMesh {
public:
    // The renderer takes this matrix instead of the entity's own.
    TMatrix* RenderMatrix() override { return &offset; }
    TMatrix offset;
};

TEST_F(MeshRendererGL, DrawsWithTheRenderMatrix) {
    auto mesh = std::make_shared<OffsetMesh>();
    mesh->UpdateMat(1);
    mesh->EntityFX(1);
    AddQuad(*mesh->CreateSurface(), 0, 0, 0.5f);
    mesh->offset.LoadIdentity();
    // Row 3 holds the translation: x 1 moves the quad's centre to pixel 48.
    mesh->offset.grid[3][0] = 1.0f;   // right
    mesh->offset.grid[3][2] = -5.0f;  // in front (stored z)
    Draw(mesh);
    // The quad spans x 0.5..1.5, pixels 40..56, so the centre pixel 32 stays black.
    ExpectPixelNear(kSize / 2, kSize / 2, 0, 0, 0);
    ExpectPixelNear(3 * kSize / 4, kSize / 2, 255, 255, 255);
}

TEST_F(MeshRendererGL, LitCubeFacesFollowTheLight) {
    // One light from the viewer; ambient 0.2, diffuse 0.5: a face towards the viewer gets 0.7,
    // faces turned 45 degrees 0.2 + 0.5 cos 45.
    TGlobal::ambient_red = TGlobal::ambient_green = TGlobal::ambient_blue = 0.2f;
    // A w of 0 makes light 0 directional, shining along z towards the cube.
    const float half[4] = {0.5f, 0.5f, 0.5f, 1}, dir[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, half);
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glEnable(GL_LIGHT0);
    auto cube = TMesh::CreateCube();
    cube->PositionEntity(0, 0, 5, 0);
    cube->ScaleEntity(0.8f, 0.8f, 0.8f, 0);
    Draw(cube);
    // 0.2 + 0.5 = 0.7, and 0.7 x 255 = 178.5, which rounds to 179.
    ExpectPixelNear(kSize / 2, kSize / 2, 179, 179, 179);
    Clear();
    cube->RotateEntity(0, 45, 0, 0);
    Draw(cube);
    // Worked out, (0.2 + 0.3536) x 255 + 0.5 gives 141.
    const int side = static_cast<int>((0.2f + 0.5f * 0.70710678f) * 255.0f + 0.5f);
    // Six pixels either side of the centre lands on one of the two faces turned 45 degrees.
    ExpectPixelNear(kSize / 2 - 6, kSize / 2, side, side, side);
    ExpectPixelNear(kSize / 2 + 6, kSize / 2, side, side, side);
    glDisable(GL_LIGHT0);
}

TEST_F(MeshRendererGL, TexturedQuadShowsItsTexels) {
    // Four quadrants: red, green / blue, white, sampled at their centres (no mip chain).
    auto tex = TTexture::CreateTexture(4, 4, TEX_COLOR | TEX_CLAMP_U | TEX_CLAMP_V, 1);
    const std::uint32_t quadrant[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->pixmap->WritePixel(x, y, 0xFF000000u | quadrant[y / 2][x / 2]);
    tex->UploadFrame(tex->pixmap, 0);
    auto mesh = QuadMesh({0.0f}, 2.0f);
    mesh->EntityFX(1);
    mesh->EntityTexture(tex, 0, 0);
    Draw(mesh);
    // Texture row 0 is v = 0, at the top of the quad.
    ExpectPixelNear(kSize / 8, kSize / 8, 255, 0, 0);
    ExpectPixelNear(7 * kSize / 8, kSize / 8, 0, 255, 0);
    ExpectPixelNear(kSize / 8, 7 * kSize / 8, 0, 0, 255);
    ExpectPixelNear(7 * kSize / 8, 7 * kSize / 8, 255, 255, 255);
}

TEST_F(MeshRendererGL, HalfTransparentRedOverBlackIsHalfRed) {
    auto mesh = QuadMesh();
    mesh->EntityFX(1);
    mesh->EntityColor(255, 0, 0);
    mesh->EntityAlpha(0.5f);
    Draw(mesh);
    // 0.5 x 255 = 127.5, and the tighter tolerance of 2 still allows either rounding.
    ExpectPixelNear(kSize / 2, kSize / 2, 128, 0, 0, 2);
}

TEST_F(MeshRendererGL, WireframeDrawsOutlinesOnly) {
    auto mesh = QuadMesh();
    mesh->EntityFX(1);
    TGlobal::Wireframe(1);
    Draw(mesh);
    // Switched off straight after the draw; reading pixels does not need it.
    TGlobal::Wireframe(0);
    // Quad edges at x, y = -1 and 1: window pixels 16 and 48.
    int lit_edge = 0;
    // Columns 15..17 around the left edge are scanned, because a one-pixel line may land on either
    // side of pixel 16.
    for (int x = 15; x <= 17; ++x) lit_edge += Pixel(x, kSize / 2 + 5) == 0xFFFFFF;
    EXPECT_GE(lit_edge, 1);
    // Pixel (37, 35) lies at about (0.31, -0.19), inside the quad and off the drawn diagonal y =
    // x.
    ExpectPixelNear(kSize / 2 + 5, kSize / 2 + 3, 0, 0, 0);  // inside, off the diagonal
}

}  // namespace
