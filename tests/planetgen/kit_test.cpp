/*
 * Tests the planet generator's kit helpers: quad and layered-quad meshes, recolouring vertices,
 * merging a positioned mesh into another surface, cube spheres and spherifying them, and the OBJ
 * and TGA writers. For each test the fixture moves the working directory into a temporary folder
 * named after the process, so the writers' relative file names land there and are removed on
 * tear-down. Slurp reads a written file back byte for byte. The directory change sits inside the
 * set-up and tear-down of EngineWorldTest.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "support/engine_world.h"
#include "planetgen/CubeSphere.h"
#include "planetgen/Kit.h"
#include "planetgen/MeshUtils.h"
#include "planetgen/SaveOBJ.h"
#include "planetgen/SaveTGA.h"

namespace fs = std::filesystem;

namespace {

class KitTest : public EngineWorldTest {
protected:
    // The base set-up runs first. The folder name carries the process id so separate test
    // processes never share a folder, and changing into it makes every relative path given to the
    // writers resolve inside it.
    void SetUp() override {
        EngineWorldTest::SetUp();
        old_dir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kestrel_kit_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The old directory is restored before the folder is removed, so the process is never left
        // in a deleted working directory and later tests resolve paths as before.
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        EngineWorldTest::TearDown();
    }
    static std::string Slurp(const std::string& name) {
        // Binary mode keeps the writers' \r\n line ends and raw bytes as written. A file that
        // cannot be opened gives an empty string.
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path old_dir_, dir_;
};

TEST_F(KitTest, MeshHelpersColourAndMerge) {
    // The checks read the second value back as every vertex's green and the fourth as its alpha,
    // and the last becomes the brush fx. The result is one surface of 4 vertices and 2 triangles.
    auto quad = CreateQuadMesh(10, 20, 30, 0.5f, 3);
    ASSERT_EQ(quad->CountSurfaces(), 1);
    auto s = quad->GetSurface(1);
    EXPECT_EQ(s->CountVertices(), 4);
    EXPECT_EQ(s->CountTriangles(), 2);
    EXPECT_EQ(quad->brush->fx, 3);
    EXPECT_EQ(s->VertexU(0), 1.0f);
    EXPECT_EQ(s->VertexX(3), 0.5f);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(s->VertexGreen(v), 20.0f);
        EXPECT_EQ(s->VertexAlpha(v), 0.5f);
    }

    // A negative alpha sets the colour and leaves alpha at 0.5, while an alpha of 0 is applied.
    // Only a negative value means keep.
    MeshColor(quad, 1, 2, 3, -1);  // keeps each alpha
    EXPECT_EQ(s->VertexRed(2), 1.0f);
    EXPECT_EQ(s->VertexAlpha(2), 0.5f);
    MeshColor(quad, 1, 2, 3, 0);
    EXPECT_EQ(s->VertexAlpha(2), 0.0f);
    // MeshAlpha changes alpha alone: the blue of 3 set just above survives.
    MeshAlpha(quad, 0.75f);
    EXPECT_EQ(s->VertexBlue(1), 3.0f);
    EXPECT_EQ(s->VertexAlpha(1), 0.75f);

    // The source is moved to x = 5 so the merged vertex 0 shows the translation: its local x of
    // -0.5 becomes 4.5.
    quad->PositionEntity(5, 0, 0, 0);
    auto target = TMesh::CreateMesh();
    auto into = target->CreateSurface();
    MergeMeshIntoSurface(quad, into, nullptr, 9, 9, 9, 1);
    EXPECT_EQ(into->CountVertices(), 6);  // 3 per triangle
    EXPECT_EQ(into->CountTriangles(), 2);
    EXPECT_EQ(into->VertexX(0), 4.5f);  // carried into world space

    auto layers = CreateLayeredQuads(nullptr, 1, 2, 3, 0.5f, 3);
    EXPECT_EQ(layers->CountSurfaces(), 3);
    EXPECT_EQ(layers->GetSurface(3)->CountVertices(), 4);
    EXPECT_EQ(layers->GetSurface(3)->VertexX(1), 1.0f);
    EXPECT_EQ(layers->GetSurface(3)->TriangleVertex(1, 0), 3);
}

TEST_F(KitTest, CubeSpheresHaveSixGridsOnTheUnitSphere) {
    // Both builders must give the same layout. With 4 divisions each of the 6 surfaces is a 5 x 5
    // vertex grid (25 vertices), cut into 4 x 4 cells of 2 triangles each (32).
    for (bool textured : {false, true}) {
        auto mesh = textured ? CreateTexturedCubeSphere(4, nullptr, {}) : CreateCubeSphere(4, nullptr);
        ASSERT_EQ(mesh->CountSurfaces(), 6);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 1; i <= 6; ++i) {
            auto s = mesh->GetSurface(i);
            EXPECT_EQ(s->CountVertices(), 25);
            EXPECT_EQ(s->CountTriangles(), 32);
            EXPECT_EQ(s->VertexU(1), 0.25f);  // real division j / n
            // Vertex 5 starts the second row of the 5-wide grid, so its v is 1 / 4 = 0.25,
            // mirroring the u of vertex 1.
            EXPECT_EQ(s->VertexV(5), 0.25f);
            for (int v = 0; v < 25; ++v) {
                // lo and hi gather the extreme coordinates over all faces. Reaching -1 and 1 shows
                // that the cube spans from -1 to 1 before Spherify.
                lo = std::min({lo, s->VertexX(v), s->VertexY(v), s->VertexZ(v)});
                hi = std::max({hi, s->VertexX(v), s->VertexY(v), s->VertexZ(v)});
            }
            // Front faces point outward: the face normal agrees with the triangle's position.
            const int a = s->TriangleVertex(5, 0);
            // Triangle 5 is sampled on each face. A positive dot product of its normal with one of
            // its corners means the winding faces away from the centre.
            const float dot = s->TriangleNX(5) * s->VertexX(a) + s->TriangleNY(5) * s->VertexY(a) +
                              s->TriangleNZ(5) * s->VertexZ(a);
            EXPECT_GT(dot, 0.0f) << "surface " << i;
        }
        EXPECT_NEAR(lo, -1.0f, 1e-5);
        EXPECT_NEAR(hi, 1.0f, 1e-5);
        // Spherify is checked on surface 2: each vertex is pushed to unit length, and its normal
        // is set equal to its position.
        Spherify(mesh);
        auto s = mesh->GetSurface(2);
        for (int v = 0; v < 25; ++v) {
            const float x = s->VertexX(v), y = s->VertexY(v), z = s->VertexZ(v);
            EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5);
            EXPECT_EQ(s->VertexNX(v), x);
            EXPECT_EQ(s->VertexNZ(v), z);
        }
    }
}

TEST_F(KitTest, CubeSphereSurfacesFaceSixDirections) {
    // The centre vertex of each 3 x 3 grid shows the direction its surface faces.
    auto mesh = CreateCubeSphere(2, nullptr);
    int axes_seen = 0;
    for (int i = 1; i <= 6; ++i) {
        auto s = mesh->GetSurface(i);
        const int c = 4;  // centre of a 3 x 3 grid
        const float v[3] = {s->VertexX(c), s->VertexY(c), s->VertexZ(c)};
        int axis = -1;
        // Directions are coded as 0/1 for +x/-x, 2/3 for y and 4/5 for z. Each one sets its bit in
        // axes_seen, so six distinct directions fill bits 0 to 5.
        for (int k = 0; k < 3; ++k)
            if (std::fabs(std::fabs(v[k]) - 1.0f) < 1e-5f) axis = k * 2 + (v[k] > 0 ? 0 : 1);
        ASSERT_GE(axis, 0) << "surface " << i;
        axes_seen |= 1 << axis;
    }
    EXPECT_EQ(axes_seen, 63);  // all six directions once
}

TEST_F(KitTest, ObjWriterLines) {
    auto mesh = TMesh::CreateMesh();
    auto s1 = mesh->CreateSurface();
    s1->AddVertex(1, 0, -0.5f, 0.5f, 0);
    s1->AddVertex(0, 1, 0, 0, 1);
    s1->AddVertex(0, 0, 1);
    s1->AddVertex(2, 2, 2);
    s1->VertexNormal(0, 0, -0.0f, 1);
    s1->AddTriangle(0, 1, 2);
    auto s2 = mesh->CreateSurface();
    for (int i = 0; i < 3; ++i) s2->AddVertex(0, 0, 0);
    s2->AddTriangle(0, 1, 2);

    // The extension test ignores case: "a.OBJ" is kept as given, while "b" has no extension and
    // gets ".obj" appended.
    SaveOBJ(mesh, "a.OBJ");
    SaveOBJ(mesh, "b");
    ASSERT_TRUE(fs::exists("a.OBJ"));
    ASSERT_TRUE(fs::exists("b.obj"));
    const std::string text = Slurp("b.obj");
    // AddVertex takes x, y, z and then u, v. The first line is vertex 0's position, written with
    // the writer's fixed precision and ended by \r\n.
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), "v 1.00000000 0.00000000 -0.500000000\r\n");
    EXPECT_NE(text.find("vn 0.00000000 0.00000000 1.00000000\r\n"), std::string::npos);
    // Texture v is written negated, so v = 0 comes out as -0.00000000 and v = 1 as -1.00000000.
    // Vertex 0's normal y of -0.0 is written without a sign.
    EXPECT_NE(text.find("vt 0.500000000 -0.00000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("vt 0.00000000 -1.00000000\r\n"), std::string::npos);
    // Face indices are 1-based and continue across surfaces. Surface 2's vertices 0, 1, 2 follow
    // surface 1's four and become 5, 6, 7, and the same index serves both position and texture
    // coordinate.
    EXPECT_NE(text.find("f 1/1 2/2 3/3\r\nf 5/5 6/6 7/7\r\n"), std::string::npos);
    // Order of the passes: all v, then vn, vt, f.
    EXPECT_LT(text.rfind("\nv "), text.find("vn "));
    EXPECT_LT(text.rfind("vn "), text.find("vt "));
    // Every vertex gets a v, vn and vt line, whether or not its normal was set: 7 vertices give 21
    // lines, plus the 2 face lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7 * 3 + 2);
}

TEST_F(KitTest, TgaWriterBytes) {
    PixmapPtr p = pixmap_create(2, 1, PF_RGB888);
    // Pixels go in as 0xAARRGGBB. The expected bytes store each pixel as blue, green, red, alpha,
    // with alpha 255 in this RGB888 image.
    p->WritePixel(0, 0, 0xFF102030u);
    p->WritePixel(1, 0, 0xFFA0B0C0u);
    // The mixed-case ".Tga" counts as the extension, so the file keeps its name.
    SaveTGA(*p, "pic.Tga");
    const std::string bytes = Slurp("pic.Tga");
    const std::vector<unsigned char> got(bytes.begin(), bytes.end());
    const std::vector<unsigned char> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8,
                                                 0x30, 0x20, 0x10, 255, 0xC0, 0xB0, 0xA0, 255};
    EXPECT_EQ(got, expected);

    // The file is an 18-byte header plus 4 bytes per pixel. The bytes 4, 3, 2, 1 right after the
    // header show that pixel (0, 255) leads.
    PixmapPtr big = pixmap_create(512, 256, PF_RGBA8888);
    big->WritePixel(0, 255, 0x01020304u);  // bottom row goes first
    SaveTGA(*big, "big");
    const std::string b = Slurp("big.tga");
    ASSERT_EQ(b.size(), 18u + 512u * 256u * 4u);
    const std::vector<unsigned char> header(b.begin(), b.begin() + 22);
    EXPECT_EQ(header, (std::vector<unsigned char>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0x20, 8, 4, 3,
                                                  2, 1}));
}

TEST_F(KitTest, WritersReportAnUnwritableFileAndLeaveNothing) {
    // Both writers get paths inside a folder that does not exist. Stderr is captured to check that
    // each failure names its file and the system's error text, and that no folder is created along
    // the way.
    auto mesh = CreateQuadMesh(1, 1, 1, 1, 0);
    PixmapPtr p = pixmap_create(2, 1, PF_RGB888);
    testing::internal::CaptureStderr();
    SaveOBJ(mesh, "missing_dir/a.obj");
    SaveTGA(*p, "missing_dir/a.tga");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("missing_dir/a.obj"), std::string::npos) << err;
    EXPECT_NE(err.find("missing_dir/a.tga"), std::string::npos) << err;
    EXPECT_NE(err.find("No such file"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("missing_dir"));
}

}  // namespace
