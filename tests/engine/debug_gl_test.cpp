// The on-screen inspector on a real window: keypad selection and paging, the guides, and the
// text rows of its pages compared with the same lines drawn on their own.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Quill2D.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

// One line of text at a pixel position, drawn with TQuill2D::Text to build the expected image.
struct Line {
    int x, y;
    std::string text;
};

// A 640 x 480 engine window (the pages reach down to y 476), an emptied world, the
// inspector back at its start values and no key pending.
class DebugGlTest : public SceneTest {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // The window is opened once for the whole suite and closed after its last test.
    static void SetUpTestSuite() { TGlobal::Graphics3D(kWidth, kHeight, 0, 2, 0, -1); }
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        // Without a GL context, the test stops here with a message instead of failing inside GL
        // calls.
        ASSERT_TRUE(graphics_has_context()) << "no window (is DISPLAY set?)";
        SceneTest::SetUp();
        // The inspector keeps its selection, surface, page and guides in TDebug statics, so each
        // test resets them to start at the root, surface 0, page 1 with guides shown and no guide
        // objects.
        TDebug::selected_no = 0;
        TDebug::surface_no = 0;
        TDebug::page = 1;
        TDebug::show_guides = 1;
        TDebug::guide_sphere.reset();
        TDebug::guide_mesh.reset();
        TDebug::guide_surface.reset();
        // Flushing keys drops any press left over from an earlier test.
        input_flush_keys();
    }

    // A keypad key pressed and released, delivered as the window system would.
    static void Tap(int glfw_key) {
        GLFWwindow* w = glfwGetCurrentContext();
        // Setting a key callback returns the one it replaces, so swapping in nullptr and straight
        // back reads the installed callback without changing it.
        GLFWkeyfun f = glfwSetKeyCallback(w, nullptr);
        glfwSetKeyCallback(w, f);
        ASSERT_NE(f, nullptr);
        // Calling the callback directly with press then release delivers the key the same way the
        // window system would.
        f(w, glfw_key, 0, GLFW_PRESS, 0);
        f(w, glfw_key, 0, GLFW_RELEASE, 0);
    }

    static void ClearFrame() {
        // The scissor test is turned off so the clear covers the whole window, not just the last
        // scissor box.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static PixmapPtr Grab() { return pixmap_grab(0, 0, kWidth, kHeight); }

    // What the lines look like drawn alone with TQuill2D::Text.
    static PixmapPtr Reference(const std::vector<Line>& lines) {
        ClearFrame();
        for (const Line& l : lines) TQuill2D::Text(l.x, l.y, l.text);
        return Grab();
    }

    // Runs `draw` on a cleared frame and expects exactly the pixels of `lines`.
    template <class Draw>
    static void ExpectScreen(Draw draw, const std::vector<Line>& lines) {
        // The inspector's frame and a frame of the expected lines drawn alone must match pixel for
        // pixel.
        ClearFrame();
        draw();
        const PixmapPtr got = Grab();
        const PixmapPtr want = Reference(lines);
        ASSERT_TRUE(got && want);
        int lit = 0, differ = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Only the low 24 colour bits are compared, so alpha differences are ignored.
                const std::uint32_t a = got->ReadPixel(x, y) & 0xFFFFFF, b = want->ReadPixel(x, y) & 0xFFFFFF;
                // Counting lit reference pixels makes an empty reference fail, so a blank screen
                // cannot match a blank reference.
                if (b != 0) ++lit;
                if (a == b) continue;
                // The first mismatch is kept for the failure message.
                if (differ++ == 0) first_x = x, first_y = y;
            }
        }
        EXPECT_GT(lit, 0) << "the reference shows nothing";
        EXPECT_EQ(differ, 0) << "first difference at (" << first_x << ", " << first_y << ")";
    }

    // A mesh of `count` one-triangle surfaces; surface s has the corners (0, 0, 0), (1, 0, 0)
    // and (0, s, 0).
    static std::shared_ptr<TMesh> MakeTriangles(const std::shared_ptr<TEntity>& parent, int count) {
        // Each surface gets its own vertices, so surface s's third corner sits at height s. The
        // surfaces therefore differ and a guide can show which one is selected.
        auto mesh = TMesh::CreateMesh(parent);
        for (int s = 1; s <= count; ++s) {
            auto surf = mesh->CreateSurface();
            surf->AddVertex(0, 0, 0);
            surf->AddVertex(1, 0, 0);
            surf->AddVertex(0, float(s), 0);
            surf->AddTriangle(0, 1, 2);
        }
        return mesh;
    }

    // Root pivot "root" with children a (holding a1), b and c: numbers 1 a, 2 a1, 3 b, 4 c.
    struct Tree {
        std::shared_ptr<TPivot> root;
        std::shared_ptr<TEntity> a, a1, b, c;
    };
    static Tree MakeTree() {
        // The root is not numbered; its descendants are numbered in pre-order from 1. b is a cube,
        // so the tree mixes classes.
        Tree t;
        t.root = TPivot::CreatePivot(nullptr);
        t.root->NameEntity("root");
        t.a = TPivot::CreatePivot(t.root);
        t.a1 = TPivot::CreatePivot(t.a);
        t.b = TMesh::CreateCube(t.root);
        t.c = TPivot::CreatePivot(t.root);
        return t;
    }
};

TEST_F(DebugGlTest, KeypadPlusAndMinusWalkTheHierarchyInPreOrderWithinItsEnds) {
    // A null root gives null, and with selected_no 0 the root itself is returned.
    EXPECT_EQ(TDebug::DebugEntity(nullptr, nullptr), nullptr);

    const Tree t = MakeTree();
    EXPECT_EQ(TDebug::DebugEntity(t.root, nullptr), t.root);
    // The fifth press stays on c, because 4 is the last number.
    const std::vector<std::shared_ptr<TEntity>> forward = {t.a, t.a1, t.b, t.c, t.c};
    for (std::size_t i = 0; i < forward.size(); ++i) {
        Tap(GLFW_KEY_KP_ADD);
        EXPECT_EQ(TDebug::DebugEntity(t.root, nullptr), forward[i]) << "press " << i + 1;
    }
    EXPECT_EQ(TDebug::selected_no, 4);

    // Any number of presses between two calls acts once.
    Tap(GLFW_KEY_KP_SUBTRACT);
    Tap(GLFW_KEY_KP_SUBTRACT);
    EXPECT_EQ(TDebug::DebugEntity(t.root, nullptr), t.b);
    // Four more steps from b (number 3) reach 0 and stay there, which selects the root.
    for (int i = 0; i < 4; ++i) {
        Tap(GLFW_KEY_KP_SUBTRACT);
        TDebug::DebugEntity(t.root, nullptr);
    }
    EXPECT_EQ(TDebug::selected_no, 0);
    EXPECT_EQ(TDebug::DebugEntity(t.root, nullptr), t.root);

    // A selection beyond a smaller hierarchy is clamped to its last descendant.
    TDebug::selected_no = 4;
    // The subtree under a has only one descendant, a1, so the stored selection 4 drops to 1.
    EXPECT_EQ(TDebug::DebugEntity(t.a, nullptr), t.a1);
    EXPECT_EQ(TDebug::selected_no, 1);
}

TEST_F(DebugGlTest, SurfacesGuidesAndTheWhitePaintFollowTheSelection) {
    auto root = TPivot::CreatePivot(nullptr);
    auto mesh = MakeTriangles(root, 3);  // number 1
    mesh->PositionEntity(5, 0, 0, 0);
    mesh->ScaleEntity(2, 2, 2, 0);
    // The bounds are worked out here, before the inspector reads the mesh.
    mesh->GetBounds();
    auto pivot = TPivot::CreatePivot(root);  // number 2
    auto empty = TMesh::CreateMesh(root);    // number 3

    Tap(GLFW_KEY_KP_ADD);
    ASSERT_EQ(TDebug::DebugEntity(root, nullptr), mesh);
    // Selecting a mesh starts at its first surface.
    EXPECT_EQ(TDebug::surface_no, 1);
    // Three steps up from surface 1 stop at 3, the mesh's surface count.
    Tap(GLFW_KEY_KP_MULTIPLY);
    TDebug::DebugEntity(root, nullptr);
    Tap(GLFW_KEY_KP_MULTIPLY);
    TDebug::DebugEntity(root, nullptr);
    Tap(GLFW_KEY_KP_MULTIPLY);
    TDebug::DebugEntity(root, nullptr);
    EXPECT_EQ(TDebug::surface_no, 3) << "clamped to the surface count";
    Tap(GLFW_KEY_KP_DIVIDE);
    TDebug::DebugEntity(root, nullptr);
    EXPECT_EQ(TDebug::surface_no, 2);

    // The surface guide: surface 2's triangle in world space, drawn last; the sphere guide
    // on the mesh's bounding sphere.
    ASSERT_TRUE(TDebug::guide_mesh && TDebug::guide_surface && TDebug::guide_sphere);
    const auto& g = TDebug::guide_surface;
    ASSERT_EQ(g->CountVertices(), 3);
    ASSERT_EQ(g->CountTriangles(), 1);
    // Surface 2's corners (0, 0, 0), (1, 0, 0) and (0, 2, 0) are doubled by the scale and moved 5
    // in x, giving (5, 0, 0), (7, 0, 0) and (5, 4, 0).
    const float want[3][3] = {{5, 0, 0}, {7, 0, 0}, {5, 4, 0}};
    for (int c = 0; c < 3; ++c) {
        const int v = g->TriangleVertex(0, c);
        EXPECT_FLOAT_EQ(g->VertexX(v), want[c][0]);
        EXPECT_FLOAT_EQ(g->VertexY(v), want[c][1]);
        EXPECT_FLOAT_EQ(g->VertexZ(v), want[c][2]);
    }
    EXPECT_EQ(TDebug::guide_mesh->order, -99);
    EXPECT_EQ(TDebug::guide_mesh->Hidden(), 0);
    EXPECT_EQ(TDebug::guide_sphere->Hidden(), 0);
    float x, y, z, r;
    // The sphere guide sits at the bounding sphere's world centre, and its x scale equals the
    // radius.
    mesh->BoundingSphereNew(x, y, z, r);
    EXPECT_FLOAT_EQ(TDebug::guide_sphere->EntityX(1), x);
    EXPECT_FLOAT_EQ(TDebug::guide_sphere->EntityY(1), y);
    EXPECT_FLOAT_EQ(TDebug::guide_sphere->EntityScaleX(1), r);
    EXPECT_GT(r, 0.0f);

    // The mesh is painted white on every call while it is selected, the root never.
    mesh->EntityColor(0, 0, 255);
    root->EntityColor(0, 0, 255);
    TDebug::DebugEntity(root, nullptr);
    EXPECT_EQ(mesh->brush->red, 1.0f);
    EXPECT_EQ(root->brush->red, 0.0f);

    // Keypad 0 hides both guides until pressed again.
    Tap(GLFW_KEY_KP_0);
    TDebug::DebugEntity(root, nullptr);
    EXPECT_EQ(TDebug::guide_mesh->Hidden(), 1);
    EXPECT_EQ(TDebug::guide_sphere->Hidden(), 1);
    TDebug::DebugEntity(root, nullptr);
    EXPECT_EQ(TDebug::guide_sphere->Hidden(), 1);
    Tap(GLFW_KEY_KP_0);
    TDebug::DebugEntity(root, nullptr);
    EXPECT_EQ(TDebug::guide_mesh->Hidden(), 0);
    EXPECT_EQ(TDebug::guide_sphere->Hidden(), 0);

    // A pivot: no surface, both guides hidden.
    Tap(GLFW_KEY_KP_ADD);
    EXPECT_EQ(TDebug::DebugEntity(root, nullptr), pivot);
    EXPECT_EQ(TDebug::surface_no, 0);
    EXPECT_EQ(TDebug::guide_mesh->Hidden(), 1);
    EXPECT_EQ(TDebug::guide_sphere->Hidden(), 1);
    EXPECT_EQ(TDebug::guide_surface->CountVertices(), 0);

    // A mesh without surfaces: the sphere only.
    Tap(GLFW_KEY_KP_ADD);
    EXPECT_EQ(TDebug::DebugEntity(root, nullptr), empty);
    EXPECT_EQ(TDebug::surface_no, 0);
    EXPECT_EQ(TDebug::guide_mesh->Hidden(), 1);
    EXPECT_EQ(TDebug::guide_sphere->Hidden(), 0);

    // Guides freed with the world are made again on the next call.
    TGlobal::ClearWorld(1, 1, 1);
    auto mesh2 = TMesh::CreateCube(nullptr);
    // With selection 0, mesh2 itself is selected, so the surface guide copies its first surface of
    // 12 triangles.
    TDebug::selected_no = 0;
    TDebug::DebugEntity(mesh2, nullptr);
    EXPECT_FALSE(TDebug::guide_sphere->Freed());
    EXPECT_FALSE(TDebug::guide_mesh->Freed());
    EXPECT_TRUE(TGlobal::world_entities.Contains(TDebug::guide_mesh.get()));
    EXPECT_EQ(TDebug::guide_surface->CountTriangles(), 12) << "the cube's surface";
}

TEST_F(DebugGlTest, PageOneShowsWorldAndLocalPlacement) {
    auto root = TPivot::CreatePivot(nullptr);
    // The root at x 10 and the child at local x 1.5 give global x 11.5. The tiny z of 0.00005
    // shows as 0.00000000 in the expected text.
    root->PositionEntity(10, 0, 0, 0);
    auto child = TPivot::CreatePivot(root);
    child->NameEntity("probe");
    child->PositionEntity(1.5f, -2, 0.00005f, 0);
    child->RotateEntity(0, 90, 0, 0);
    // Keypad + selects the child (entity 1 of 1) and keypad 1 picks page 1. The page is then drawn
    // on the next call.
    Tap(GLFW_KEY_KP_ADD);
    Tap(GLFW_KEY_KP_1);
    ExpectScreen([&] { TDebug::DebugEntity(root, nullptr); },
                 {{0, 0, "Entity: 1/1. Name: probe. Class: Pivot"},
                  {0, 40, "1. Entity Position Info"},
                  {0, 80, "Global:"},
                  {0, 100, "X: 11.5000000"},
                  {0, 120, "Y: -2.00000000"},
                  {0, 140, "Z: 0.00000000"},
                  {0, 160, "Pitch: 0.00000000"},
                  {0, 180, "Yaw: 90.0000000"},
                  {0, 200, "Roll: 0.00000000"},
                  {0, 240, "Local:"},
                  {0, 260, "X: 1.50000000"},
                  {0, 280, "Y: -2.00000000"},
                  {0, 300, "Z: 0.00000000"},
                  {0, 320, "Pitch: 0.00000000"},
                  {0, 340, "Yaw: 90.0000000"},
                  {0, 360, "Roll: 0.00000000"}});
}

TEST_F(DebugGlTest, PagesTwoToFiveShowSurfaceBrushAndCameraInfo) {
    auto root = TPivot::CreatePivot(nullptr);
    auto mesh = MakeTriangles(root, 3);
    auto pivot = TPivot::CreatePivot(root);
    auto tex = TTexture::CreateTexture(4, 4, 1, 1);
    ASSERT_TRUE(tex);
    // The texture's file name is what the page 3 "Tex1 Name" line shows.
    tex->file = "stone.png";
    auto surf = mesh->GetSurface(2);
    // Only surface 2 gets a named brush, a colour and a slot-1 texture, so pages 2 and 3 must show
    // surface 2's values.
    surf->brush->name = "rock";
    surf->brush->BrushColor(255, 0, 51);
    surf->brush->BrushTexture(tex, 0, 1);
    // The mesh is descendant 1 of 2 and has an empty name.
    const std::string heading = "Entity: 1/2. Name: . Class: Mesh";

    Tap(GLFW_KEY_KP_ADD);
    TDebug::DebugEntity(root, nullptr);  // the mesh, surface 1
    // Keypad * moves to surface 2 and keypad 2 selects page 2. Both presses take effect on the
    // next call.
    Tap(GLFW_KEY_KP_MULTIPLY);
    Tap(GLFW_KEY_KP_2);
    // Three surfaces of 3 vertices and 1 triangle each give totals of 9 and 3.
    ExpectScreen([&] { TDebug::DebugEntity(root, nullptr); },
                 {{0, 0, heading},
                  {0, 40, "2. Surface Info"},
                  {0, 80, "Surface 2/3"},
                  {0, 100, "Vertices: 3/9"},
                  {0, 120, "Triangles: 1/3"},
                  {0, 160, "Alpha Enabled: 0"},
                  {0, 200, "Surf Vmin: 1000000"},
                  {0, 220, "Surf Vmax: 0"}});

    // Page 3: the surface's brush with its slot-1 texture, and the fresh entity brush.
    Tap(GLFW_KEY_KP_3);
    // These two lines are built from the texture's own flags and blend, so the test does not fix
    // those numbers.
    const std::string flags = "Tex1 Flags: " + std::to_string(tex->flags);
    const std::string blend = "Tex1 Blend: " + std::to_string(tex->blend);
    ExpectScreen([&] { TDebug::DebugEntity(root, nullptr); },
                 {{0, 0, heading},
                  {0, 40, "3. Brush Info"},
                  {0, 80, "Surface 2/3 Brush:"},
                  {0, 100, "Name: rock"},
                  {0, 120, "Red: 1.00000000"},
                  {0, 140, "Green: 0.00000000"},
                  {0, 160, "Blue: 0.200000003"},
                  {0, 180, "Alpha: 1.00000000"},
                  {0, 200, "Blend: 0"},
                  {0, 220, "FX: 0"},
                  {0, 300, "Tex1 Name: stone.png"},
                  {0, 320, flags},
                  {0, 340, blend},
                  {200, 80, "Entity Brush:"},
                  {200, 100, "Name: "},
                  {200, 120, "Red: 1.00000000"},
                  {200, 140, "Green: 1.00000000"},
                  {200, 160, "Blue: 1.00000000"},
                  {200, 180, "Alpha: 1.00000000"},
                  {200, 200, "Blend: 0"},
                  {200, 220, "FX: 0"}});

    // Pages 4 and 5 without a camera; page 2 and 3 of a pivot.
    for (int key : {GLFW_KEY_KP_4, GLFW_KEY_KP_5}) {
        // Keypad 4 and keypad 5 both show the same camera page, which reports the missing camera.
        Tap(key);
        ExpectScreen([&] { TDebug::DebugEntity(root, nullptr); },
                     {{0, 0, heading}, {0, 40, "3. Camera Info"}, {0, 80, "Camera entity not specified!"}});
    }
    // Keypad + selects the pivot, descendant 2 of 2.
    Tap(GLFW_KEY_KP_ADD);
    Tap(GLFW_KEY_KP_2);
    const std::string pivot_heading = "Entity: 2/2. Name: . Class: Pivot";
    ExpectScreen([&] { TDebug::DebugEntity(root, nullptr); },
                 {{0, 0, pivot_heading}, {0, 80, "Entity is not a mesh!"}});
    Tap(GLFW_KEY_KP_3);
    // The pivot's FX of 5 shows in the entity brush column, while the surface column reads "No
    // surface".
    pivot->brush->BrushFX(5);
    ExpectScreen([&] { TDebug::DebugEntity(root, nullptr); },
                 {{0, 0, pivot_heading},
                  {0, 40, "3. Brush Info"},
                  {0, 100, "No surface"},
                  {200, 80, "Entity Brush:"},
                  {200, 100, "Name: "},
                  {200, 120, "Red: 1.00000000"},
                  {200, 140, "Green: 1.00000000"},
                  {200, 160, "Blue: 1.00000000"},
                  {200, 180, "Alpha: 1.00000000"},
                  {200, 200, "Blend: 0"},
                  {200, 220, "FX: 5"}});
}

TEST_F(DebugGlTest, MarkersAndViewTestThroughTheCamera) {
    auto cam = TCamera::CreateCamera(nullptr);
    auto mesh = TMesh::CreateMesh(nullptr);
    auto surf = mesh->CreateSurface();
    // A box centred 1.578125 right and 0.796875 up of the mesh's origin (x.5 pixels away at
    // distance 10 for a zoom-1 camera 640 pixels wide, so rounding cannot flip a pixel).
    surf->AddVertex(1.578125f - 1, 0.796875f - 1, -1);
    surf->AddVertex(1.578125f + 1, 0.796875f + 1, 1);
    surf->AddVertex(1.578125f + 1, 0.796875f - 1, 1);
    surf->AddTriangle(0, 1, 2);
    mesh->PositionEntity(0, 0, 10, 0);
    // Rendering once fills the camera's matrices and the mesh's bounds, which the in-view test and
    // the markers read.
    TGlobal::RenderWorld();  // the camera's matrices and the mesh's bounds
    const float in_view = cam->EntityInView(mesh);
    // The inspector line prints this value, so it must be positive for the test to mean anything.
    ASSERT_GT(in_view, 0.0f);

    Tap(GLFW_KEY_KP_4);
    // 1.578125 / 10 * 320 = 50.5 and 0.796875 / 10 * 320 = 25.5 pixels from the centre (320, 240),
    // which expects the X at (370, 214). The heading reads 0/0 because the mesh has no
    // descendants.
    ExpectScreen([&] { TDebug::DebugEntity(mesh, cam); },
                 {{370, 214, "X"},
                  {320, 240, "O"},
                  {0, 0, "Entity: 0/0. Name: . Class: Mesh"},
                  {0, 40, "3. Camera Info"},
                  {0, 80, "EntityInView: " + string_from_float(in_view)}});
}

TEST_F(DebugGlTest, WorldCountsEntitiesByKind) {
    // Six entities: a camera, a light, two pivots, a cube and a sprite. The sprite counts as a
    // mesh too, so the page shows 2 meshes.
    TCamera::CreateCamera(nullptr);
    TLight::CreateLight(1, nullptr);
    TPivot::CreatePivot(nullptr);
    TPivot::CreatePivot(nullptr);
    TMesh::CreateCube(nullptr);
    TSprite::CreateSprite(nullptr);
    ExpectScreen([] { TDebug::DebugWorld(); }, {{0, 120, "Entities: 6"},
                                                {0, 140, "Cameras: 1"},
                                                {0, 160, "Lights: 1"},
                                                {0, 180, "Pivots: 2"},
                                                {0, 200, "Meshes: 2"},
                                                {0, 220, "Sprites: 1"},
                                                {0, 240, "Bones: 0"}});
}

}  // namespace
