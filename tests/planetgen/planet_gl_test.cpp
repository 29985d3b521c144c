/*
 * End-to-end tests of planet generation in a real GL window. They cover brush-painted faces read
 * back from the GL, the sphere map built from them, the cube-map tile layout and the timing
 * output. They also cover camera restoration, texture and entity counts staying fixed over
 * generations, recovery after textures are freed, a missing brush image, determinism within and
 * across processes, recorded image hashes and the camera wrapper. For each test the fixture
 * rebuilds the program's globals (screen size, stopwatch, gradient, camera), and before and after
 * it clears brush textures, face pixmaps, camera and quad list so no planet leaks into the next
 * test. MakePlanet applies a preset, then overrides paths and sizes before Init. Images joins the
 * six faces, cube map and sphere map as RGB bytes.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "support/engine_world.h"
#include "planetgen/planetgen.h"
#include "platform/graphics.h"

namespace fs = std::filesystem;

namespace {

// Cube-map tiles are kFace pixels apart, four across and three down, and the sphere map is kSphere
// pixels wide.
constexpr int kWindow = 256;
constexpr int kFace = 128;
constexpr int kSphere = 256;
// Environment variable through which the determinism test tells its child process where to write.
const char* const kDumpEnv = "KESTREL_PLANET_DUMP";

// The engine's window, the program's set-up at a test size (128-pixel faces in a 256 x 256
// window), and a world emptied around each test.
class PlanetGL : public EngineWorldTest {
protected:
    static void SetUpTestSuite() {
        // Opens the engine's window only when no context exists, so a context made earlier in the
        // process is reused.
        if (!graphics_has_context()) TGlobal::Graphics3D(kWindow, kWindow, 0, 2, 0, -1);
    }
    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window (is DISPLAY set?)";
        EngineWorldTest::SetUp();
        // Reset runs before KitEntry and before the globals are made, so leftovers from an earlier
        // test never reach this one.
        Reset();
        KitEntry();
        ScreenWidth = graphics_width();
        ScreenHeight = graphics_height();
        Stopwatch = std::make_shared<TTime>();
        MainGradient = std::make_shared<TGradient>();
        MainCamera = std::make_shared<TCam>();
        MainCamera->Add();
        MainCamera->RangeMin = 0.001f;
        MainCamera->Z = -2;
        MainCamera->Update();
    }
    void TearDown() override {
        Reset();
        EngineWorldTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static void Reset() {
        // Dropping these globals releases this test's references to its brush textures, face
        // pixmaps, camera and queued quads before the world is torn down.
        BrushTextures.fill(nullptr);
        FacePixmaps.fill(nullptr);
        MainCamera.reset();
        QuadList.Clear();
    }
    static std::string TexturePath(const std::string& name) {
        // Brush images are looked up in the repository's textures folder, found relative to this
        // source file, so the working directory does not matter.
        return (fs::path(__FILE__).parent_path() / "../../textures" / name).lexically_normal().string();
    }
    // A planet of the type's preset at the test size, initialised.
    std::shared_ptr<TPlanet> MakePlanet(const std::string& type) {
        const PlanetPreset* preset = SelectPlanetPreset(type);
        EXPECT_NE(preset, nullptr);
        // The gradient is generated before the planet takes it, and later colour checks read this
        // same table.
        MainGradient->Generate();
        auto p = std::make_shared<TPlanet>();
        p->Gradient = MainGradient;
        p->PlanetScale1 = 0.5f;
        p->PlanetScale2 = 0.2f;
        // The preset is applied after the gradient and scales are set. Its image paths are then
        // cut to file names under the test textures folder and its sizes replaced with the test
        // sizes, all before Init.
        ApplyPlanetPreset(*preset, *p);
        p->texture1 = TexturePath(fs::path(p->texture1).filename().string());
        p->texture2 = TexturePath(fs::path(p->texture2).filename().string());
        p->CubemapSize = kFace;
        p->SphereMapSize = kSphere;
        p->PlanetDetail = 8;
        p->Init();
        return p;
    }
    static std::string Bytes(const TPixmap& p) {
        std::string out;
        for (int y = 0; y < p.height; ++y)
            out.append(reinterpret_cast<const char*>(p.RowAddress(y)), static_cast<std::size_t>(p.width) * 3);
        return out;
    }
    static std::string Images(const TPlanet& p) {
        std::string out;
        for (const auto& f : FacePixmaps) out += Bytes(*f);
        return out + Bytes(*p.CUBEMAP) + Bytes(*p.SPHEREMAP);
    }
    // Masks off the top byte, keeping only red, green and blue.
    static std::uint32_t Rgb(const TPixmap& p, int x, int y) { return p.ReadPixel(x, y) & 0xFFFFFFu; }
};

TEST_F(PlanetGL, NoBrushesGiveUniformFacesOfGradientEntryZero) {
    // Each pass builds a fresh moon with no brushes, so every face stays one colour: 0x404040 with
    // the palette and 0 without.
    for (int palette : {1, 0}) {
        auto p = MakePlanet("moon");
        p->CubeMapBrushes = 0;
        p->USEPALETTE = palette;
        testing::internal::CaptureStdout();
        p->Update();
        // Capturing stdout keeps the timing lines out of the test log.
        testing::internal::GetCapturedStdout();
        const std::uint32_t expected = palette ? 0x404040u : 0u;
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < kFace; y += 9)
                for (int x = 0; x < kFace; x += 7) ASSERT_EQ(Rgb(*FacePixmaps[f], x, y), expected) << f;
        // Only the upper half of the sphere map is sampled.
        for (int y = 0; y < kSphere / 2; y += 5)
            for (int x = 0; x < kSphere; x += 3) ASSERT_EQ(Rgb(*p->SPHEREMAP, x, y), expected);
        // Written tiles carry the faces, the other six stay black.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                // Of the 4 x 3 tiles, row 1 holds four faces and column 1 holds two more, one
                // above and one below; the other six tiles stay black.
                const bool written = row == 1 || col == 1;
                EXPECT_EQ(Rgb(*p->CUBEMAP, col * kFace + 5, row * kFace + 5), written ? expected : 0u)
                    << col << "," << row;
            }
        }
    }
}

TEST_F(PlanetGL, GenerationPaintsFacesPrintsTimingAndRestoresTheCamera) {
    auto p = MakePlanet("moon");
    // The camera's x and z before generation, compared again afterwards.
    const float x = MainCamera->cam->EntityX(0), z = MainCamera->cam->EntityZ(0);
    testing::internal::CaptureStdout();
    p->Update();
    const std::string out = testing::internal::GetCapturedStdout();
    const char* texts[] = {"ms: Brushes placed\r\n", "ms: Pixmaps grabbed\r\n", "ms: Spheremap created\r\n",
                           "ms: Planet created\r\n"};
    // Each timing line is searched from the end of the one before it, so the lines must come in
    // this order, and the newline count then rules out any extra line.
    std::size_t at = 0;
    for (const char* t : texts) {
        const std::size_t found = out.find(t, at);
        ASSERT_NE(found, std::string::npos) << out;
        at = found + std::strlen(t);
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;

    // After Update, Detail is null and the camera has its old position and the window-wide
    // viewport again.
    EXPECT_EQ(p->Detail, nullptr);
    EXPECT_EQ(MainCamera->cam->EntityX(0), x);
    EXPECT_EQ(MainCamera->cam->EntityZ(0), z);
    EXPECT_EQ(MainCamera->cam->vwidth, kWindow);
    for (int f = 0; f < 6; ++f) {
        // Surfaces are numbered from 1, with face f on surface f + 1. Each face texture's copy
        // must match its face pixmap at a sample pixel.
        auto tex = p->Planet->GetSurface(f + 1)->brush->tex[0];
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->flags, 57);
        EXPECT_EQ(tex->blend, 2);
        EXPECT_EQ(tex->width, kFace);
        EXPECT_EQ(tex->pixmap->ReadPixel(3, 4) & 0xFFFFFFu, Rgb(*FacePixmaps[f], 3, 4));
    }
    EXPECT_EQ(BrushTextures[0]->blend, 5);  // moon: Blend1 5, Blend2 2
    EXPECT_EQ(BrushTextures[1]->blend, 2);
    // A moon planet shows only moon-gradient colours, and brushes left their mark.
    TGradient g = *MainGradient;
    int marked = 0;
    for (int y = 0; y < kFace; y += 3) {
        for (int x2 = 0; x2 < kFace; x2 += 3) {
            const std::uint32_t c = Rgb(*FacePixmaps[0], x2, y);
            bool in_table = false;
            for (int k = 0; k < 256 && !in_table; ++k)
                in_table = c == static_cast<std::uint32_t>(g.R[k] << 16 | g.G[k] << 8 | g.B[k]);
            ASSERT_TRUE(in_table) << std::hex << c;
            marked += c != 0x404040u;
        }
    }
    EXPECT_GT(marked, 0);
    // Sphere-map row 0 looks along +y: face 4 at (M(0), M(0)).
    EXPECT_EQ(Rgb(*p->SPHEREMAP, 0, 0), Rgb(*FacePixmaps[4], kFace / 2 - 1, kFace / 2 - 1));

    // Without the sphere map it keeps its content, and its line is still printed.
    const std::string before = Bytes(*p->SPHEREMAP);
    // With CALCSPHEREMAP at 0 and a new seed, Update must leave the sphere map's bytes as they
    // were.
    p->CALCSPHEREMAP = 0;
    p->seed = 2;
    testing::internal::CaptureStdout();
    p->Update();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ms: Spheremap created"), std::string::npos);
    EXPECT_EQ(Bytes(*p->SPHEREMAP), before);
}

TEST_F(PlanetGL, TexturesAndEntitiesStayFlatOverGenerations) {
    // The first generation lists 8 textures. Then 19 more generations with new seeds must not grow
    // the texture or entity count, or leave any quad queued.
    auto p = MakePlanet("arid");
    testing::internal::CaptureStdout();
    p->Update();
    const std::size_t textures = TGlobal::loaded_textures.Count();
    const std::size_t entities = TGlobal::world_entities.Count();
    EXPECT_EQ(textures, 8u);  // two brush images, six faces
    std::array<std::string, 6> first_names;
    // The face texture names are kept to show that later generations replace these textures rather
    // than reuse them.
    for (int f = 0; f < 6; ++f) first_names[f] = p->Planet->GetSurface(f + 1)->brush->tex[0]->file;
    for (int i = 0; i < 19; ++i) {
        ++p->seed;
        p->Update();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(TGlobal::loaded_textures.Count(), textures);
    EXPECT_EQ(TGlobal::world_entities.Count(), entities);
    EXPECT_TRUE(QuadList.IsEmpty());
    // Each face shows this generation's face, under a name of its own.
    for (int f = 0; f < 6; ++f) {
        const auto& tex = p->Planet->GetSurface(f + 1)->brush->tex[0];
        EXPECT_NE(tex->file, first_names[f]);
        const GLuint name = tex->gltex[0];
        ASSERT_EQ(glIsTexture(name), GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(kFace) * kFace * 4);
        // Level 0 is read back from the GL as RGBA, and the first three bytes of each texel are
        // compared with the face pixmap at every fifth row and third column.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        for (int y = 0; y < kFace; y += 5) {
            for (int x = 0; x < kFace; x += 3) {
                const std::uint8_t* t = &texels[(static_cast<std::size_t>(y) * kFace + x) * 4];
                const std::uint32_t rgb = std::uint32_t{t[0]} << 16 | std::uint32_t{t[1]} << 8 | t[2];
                ASSERT_EQ(rgb, Rgb(*FacePixmaps[f], x, y)) << "face " << f << " at " << x << "," << y;
            }
        }
    }
}

// Face textures freed between generations (as a world clear does) are made again.
TEST_F(PlanetGL, FaceTexturesFreedBetweenGenerationsComeBack) {
    auto p = MakePlanet("mars");
    testing::internal::CaptureStdout();
    p->Update();
    // Every listed texture is freed, brush images included. The next Update remakes only the six
    // face textures, each with one GL name.
    for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
    ++p->seed;
    p->Update();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 6u);  // the brush images stay freed
    for (int f = 0; f < 6; ++f) {
        const auto& tex = p->Planet->GetSurface(f + 1)->brush->tex[0];
        ASSERT_EQ(tex->gltex.size(), 1u);
        EXPECT_EQ(glIsTexture(tex->gltex[0]), GL_TRUE);
        EXPECT_EQ(tex->pixmap->ReadPixel(5, 6) & 0xFFFFFFu, Rgb(*FacePixmaps[f], 5, 6));
    }
}

TEST_F(PlanetGL, MissingBrushImageWarnsOnceAndStillGenerates) {
    const PlanetPreset* preset = SelectPlanetPreset("mars");
    MainGradient->Generate();
    testing::internal::CaptureStderr();
    // Two planets in a row name the same missing image. Each time the brush texture stays null and
    // generation still runs.
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_shared<TPlanet>();
        ApplyPlanetPreset(*preset, *p);
        p->Gradient = MainGradient;
        p->texture1 = "no/such/brush_image.png";
        p->texture2 = TexturePath("moon2.png");
        p->CubemapSize = kFace;
        p->SphereMapSize = kSphere;
        p->PlanetDetail = 4;
        p->CubeMapBrushes = 20;
        p->Init();
        EXPECT_EQ(BrushTextures[0], nullptr);
        testing::internal::CaptureStdout();
        p->Update();
        testing::internal::GetCapturedStdout();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Named with its full path: the user need not know the program's folder.
    EXPECT_NE(err.find(" " + (fs::current_path() / "no/such/brush_image.png").string() + ";"), std::string::npos) << err;
    // The first and last occurrence coincide only if the name appears once over both planets.
    EXPECT_EQ(err.find("brush_image.png"), err.rfind("brush_image.png")) << err;  // once per file
}

// Runs in a child process: one generation, its images written to the file the parent names.
TEST_F(PlanetGL, DISABLED_DumpForParent) {
    // Disabled so a normal run skips it. Only the child started below runs it, and finds the
    // output path in the environment.
    const char* path = std::getenv(kDumpEnv);
    ASSERT_NE(path, nullptr);
    auto p = MakePlanet("moon");
    p->seed = 3;
    testing::internal::CaptureStdout();
    p->Update();
    testing::internal::GetCapturedStdout();
    std::ofstream(path, std::ios::binary) << Images(*p);
}

TEST_F(PlanetGL, SameTypeAndSeedGiveIdenticalImagesHereAndInAnotherProcess) {
    auto p = MakePlanet("moon");
    p->seed = 3;
    testing::internal::CaptureStdout();
    p->Update();
    // Seeds 3, 4, 3 on one planet: the two seed-3 runs must match byte for byte, and seed 4 must
    // differ.
    const std::string first = Images(*p);
    p->seed = 4;
    p->Update();
    const std::string other = Images(*p);
    p->seed = 3;
    p->Update();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(first, other);
    EXPECT_TRUE(first == Images(*p)) << "a second generation of seed 3 differs";

    const std::string dump = (fs::temp_directory_path() / ("kestrel_planet_" + std::to_string(::getpid()))).string();
    // The child replaces itself with this test binary, runs only the dump test and writes its
    // seed-3 images to the file named in the environment. If exec fails, _exit(127) ends the child
    // without running the parent's exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kDumpEnv, dump.c_str(), 1);
        ::execl("/proc/self/exe", "planetgen_gl_tests", "--gtest_also_run_disabled_tests",
                "--gtest_filter=PlanetGL.DISABLED_DumpForParent", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The dump is read only after the child exited with status 0, and the file is removed before
    // the comparison.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::ifstream in(dump, std::ios::binary);
    const std::string theirs((std::istreambuf_iterator<char>(in)), {});
    fs::remove(dump);
    ASSERT_EQ(theirs.size(), first.size());
    EXPECT_TRUE(theirs == first) << "the child process generated different images";
}

// FNV-1a (64-bit) of an RGB888 image's pixel bytes, row by row, padding left out.
std::uint64_t HashRgb(const TPixmap& p) {
    // Starts from the 64-bit FNV offset basis and multiplies by the FNV prime after each XOR.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.RowAddress(y);
        for (int i = 0; i < p.width * 3; ++i) h = (h ^ row[i]) * 0x100000001b3ull;
    }
    return h;
}

// The maps of seed 1 of each type, as this renderer draws them: a change to the pipeline's
// CPU side (read-back, mapping, sphere map, textures) must not move a byte.
TEST_F(PlanetGL, MapsOfSeedOneKeepTheirRecordedHashes) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string recorded_on = "llvmpipe (LLVM 15.0.6, 256 bits) / 4.5 (Compatibility Profile) Mesa 22.3.6";
    // The hashes depend on the renderer's exact output, so any other renderer or version skips the
    // test.
    if (renderer + " / " + version != recorded_on)
        GTEST_SKIP() << "hashes recorded on " << recorded_on << ", this is " << renderer << " / " << version;
    struct Case {
        const char* type;
        std::uint64_t cube, sphere;
    };
    const Case cases[] = {
        {"moon", 0xf9b6531017fc9061, 0x744b90cbbc360185},   {"earth", 0x248a7f8385c8a95a, 0xd9d39c2c57652a2d},
        {"mars", 0xaa582fc708021156, 0x58e38fae01452bbb},   {"arid", 0xa9bf45ebf0226337, 0x2b1f49c4937f92d2},
        {"molten", 0xe909408d12b50295, 0x6758eaed7af200d2},
    };
    for (const Case& c : cases) {
        auto p = MakePlanet(c.type);
        testing::internal::CaptureStdout();
        p->Update();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(HashRgb(*p->CUBEMAP), c.cube) << c.type << std::hex << " cube " << HashRgb(*p->CUBEMAP);
        EXPECT_EQ(HashRgb(*p->SPHEREMAP), c.sphere) << c.type << std::hex << " sphere " << HashRgb(*p->SPHEREMAP);
        // Each planet's entities are freed before the next type is made.
        p->Planet->FreeEntity();
        p->PlanetPivot->FreeEntity();
    }
}

TEST_F(PlanetGL, CameraWrapperRemembersAndRestoresThePose) {
    TCam c;
    // A new camera takes its Width from the window and reports Moved() as 0 until it is updated.
    EXPECT_EQ(c.Width, kWindow);
    EXPECT_EQ(c.Moved(), 0);
    c.Add();
    c.X = 1;
    c.Y = 2;
    c.Z = 3;
    c.Yaw = 45;
    c.CLScolor = {255, 0, 51};
    c.RangeMax = 50;
    c.ViewX = 10;
    c.Width = 100;
    c.Height = 50;
    c.Update();
    // After Update the O fields hold the pose from before it, which is still the origin, and
    // Moved() is 1.
    EXPECT_EQ(c.OX, 0.0f);
    EXPECT_EQ(c.Moved(), 1);
    EXPECT_FLOAT_EQ(c.cam->EntityZ(0), 3.0f);
    EXPECT_FLOAT_EQ(c.cam->EntityYaw(0), 45.0f);
    // Clear-colour components go in as 0 to 255 and come out as fractions: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(c.cam->cls_b, 0.2f);
    EXPECT_EQ(c.cam->range_far, 50.0f);
    EXPECT_EQ(c.cam->vx, 10);
    // The viewport's y is counted from the bottom: 256 - 50 = 206 for a 50-high view.
    EXPECT_EQ(c.cam->vy, kWindow - 50);
    c.X = c.OX;
    c.Y = c.OY;
    c.Z = c.OZ;
    c.Yaw = c.OYaw;
    c.Update();
    // Setting the saved pose and updating moves the entity back to the origin, while OX now holds
    // the previous x of 1.
    EXPECT_EQ(c.OX, 1.0f);
    EXPECT_EQ(c.cam->EntityX(0), 0.0f);
    EXPECT_EQ(c.cam->EntityYaw(0), 0.0f);
    // GetCameraPosition(1) reads the entity's position back into X.
    c.GetCameraPosition(1);
    EXPECT_EQ(c.X, 0.0f);
}

}  // namespace
