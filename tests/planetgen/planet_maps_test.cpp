#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "planetgen/Gradient.h"
#include "planetgen/PlanetMaps.h"
#include "planetgen/ColorUtils.h"
#include "planetgen/Presets.h"
#include "platform/degmath.h"
#include "platform/random.h"

using namespace kestrel;

namespace {

// A 2 x 2 BGRA capture, bottom row first: view pixels (x, y from the top) have red
// 10 + 2y + x, green 100, blue 200.
std::vector<std::uint8_t> Capture2() {
    std::vector<std::uint8_t> c(2 * 2 * 4);
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 2; ++x) {
            const int y = 1 - r;
            std::uint8_t* p = &c[static_cast<std::size_t>((r * 2 + x) * 4)];
            p[0] = 200;
            p[1] = 100;
            p[2] = static_cast<std::uint8_t>(10 + 2 * y + x);
            p[3] = 255;
        }
    }
    return c;
}

std::uint32_t Rgb(const TPixmap& p, int x, int y) { return p.ReadPixel(x, y) & 0xFFFFFFu; }

TEST(PlanetMaps, CaptureIsMirroredIntoTheFaceAndFlippedInItsTile) {
    const auto capture = Capture2();
    for (int f : {0, 4, 5}) {
        PixmapPtr face = pixmap_create(2, 2, PF_RGB888);
        PixmapPtr cross = pixmap_create(8, 6, PF_RGB888);
        MapCapture(capture.data(), 2, nullptr, *face, *cross, f);
        const int tx = kCubeCrossTile[f][0] * 2, ty = kCubeCrossTile[f][1] * 2;
        for (int b = 0; b < 2; ++b) {
            for (int a = 0; a < 2; ++a) {
                const std::uint32_t view = 0x0064C8u | static_cast<std::uint32_t>(10 + 2 * b + (1 - a)) << 16;
                EXPECT_EQ(Rgb(*face, a, b), view) << f << ":" << a << "," << b;
                EXPECT_EQ(Rgb(*cross, tx + a, ty + 1 - b), view) << f << ":" << a << "," << b;
            }
        }
        // Every other tile stays black.
        int written = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) written += Rgb(*cross, x, y) != 0;
        EXPECT_EQ(written, 4);
    }
}

TEST(PlanetMaps, GradientMapsTheRedLevel) {
    SelectPlanetPreset("moon");
    TGradient g;
    g.Generate();
    std::vector<std::uint8_t> black(4 * 4 * 4, 0);
    black[2] = 128;  // red of the view's bottom-left: face pixel (3, 3)
    black[0] = 7;    // blue and green do not count
    PixmapPtr face = pixmap_create(4, 4, PF_RGB888);
    PixmapPtr cross = pixmap_create(16, 12, PF_RGB888);
    MapCapture(black.data(), 4, &g, *face, *cross, 2);
    EXPECT_EQ(Rgb(*face, 0, 0), 0x404040u);  // entry 0 of the moon table
    EXPECT_EQ(Rgb(*face, 3, 3), 0x9F9080u);  // entry 128: (159, 144, 128)
    EXPECT_EQ(Rgb(*cross, 8 + 3, 4 + 0), 0x9F9080u);

    // Every red level of a 5 x 5 view (faces with padded rows): each pixel is its entry, in
    // the face and its tile, and the row padding is never written.
    random_seed(5);
    std::vector<std::uint8_t> view(5 * 5 * 4);
    for (auto& byte : view) byte = static_cast<std::uint8_t>(random_int_range(0, 255));
    PixmapPtr face5 = pixmap_create(5, 5, PF_RGB888);
    PixmapPtr cross5 = pixmap_create(20, 15, PF_RGB888);
    ASSERT_EQ(face5->pitch, 16);
    for (int y = 0; y < 5; ++y) face5->RowAddress(y)[15] = 0xAB;
    MapCapture(view.data(), 5, &g, *face5, *cross5, 5);
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(face5->RowAddress(b)[15], 0xAB);
        for (int a = 0; a < 5; ++a) {
            const std::size_t k = view[static_cast<std::size_t>(((4 - b) * 5 + 4 - a) * 4 + 2)];
            const auto want = static_cast<std::uint32_t>(g.R[k] << 16 | g.G[k] << 8 | g.B[k]);
            EXPECT_EQ(Rgb(*face5, a, b), want) << a << "," << b;
            EXPECT_EQ(Rgb(*cross5, 5 + a, 4 - b), want) << a << "," << b;
        }
    }
}

TEST(PlanetMaps, DirectionsPickTheDominantAxisFace) {
    const struct {
        float x, y, z;
        FaceSample expected;
    } cases[] = {
        {0, 1, 0, {4, 255, 255}},    // +y, the sphere map's top row
        {0, -1, 0, {5, 255, 255}},
        {1, 0, 0, {0, 255, 255}},
        {-1, 0, 0, {2, 255, 255}},
        {0, 0, 1, {3, 255, 255}},
        {0, 0, -1, {1, 255, 255}},
        {0.5f, 0.2f, 0.5f, {0, 0, 153}},     // |x| = |z| > |y|: x wins the tie
        {-0.5f, 0.2f, -0.5f, {2, 0, 153}},
        {0.5f, -0.5f, 0.0f, {0, 255, 511}},  // |x| = |y|: x again
        {0.2f, 0.9f, -0.3f, {4, 198, 340}},
    };
    for (const auto& c : cases) {
        const FaceSample s = SampleDirection(c.x, c.y, c.z, 512);
        EXPECT_EQ(s.face, c.expected.face) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(s.u, c.expected.u) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(s.v, c.expected.v) << c.x << "," << c.y << "," << c.z;
    }
}

// The sampling as stated: the dominant axis and M(t) = float_to_int(MapRange(t, 1, -1, 0, S - 1)).
FaceSample Reference(float vx, float vy, float vz, int s) {
    auto m_of = [s](float t) { return float_to_int(MapRange(t, 1, -1, 0, static_cast<float>(s - 1))); };
    float m = 0;
    int axis = 0;
    if (float_abs(vx) > m) m = static_cast<float>(float_abs(vx)), axis = 0;
    if (float_abs(vy) > m) m = static_cast<float>(float_abs(vy)), axis = 1;
    if (float_abs(vz) > m) m = static_cast<float>(float_abs(vz)), axis = 2;
    if (axis == 0) return vx > 0 ? FaceSample{0, m_of(vz / m), m_of(vy / m)} : FaceSample{2, m_of(-vz / m), m_of(vy / m)};
    if (axis == 1) return vy > 0 ? FaceSample{4, m_of(vx / m), m_of(vz / m)} : FaceSample{5, m_of(vx / m), m_of(-vz / m)};
    return vz > 0 ? FaceSample{3, m_of(-vx / m), m_of(vy / m)} : FaceSample{1, m_of(vx / m), m_of(vy / m)};
}

TEST(PlanetMaps, SamplingMatchesTheStatedFormulaEverywhere) {
    random_seed(99);
    for (int i = 0; i < 200000; ++i) {
        const auto x = static_cast<float>(random_range(-1, 1)), y = static_cast<float>(random_range(-1, 1)),
                   z = static_cast<float>(random_range(-1, 1));
        for (int s : {512, 128}) {
            const FaceSample a = SampleDirection(x, y, z, s), b = Reference(x, y, z, s);
            ASSERT_TRUE(a.face == b.face && a.u == b.u && a.v == b.v) << x << "," << y << "," << z << " S=" << s;
        }
    }
}

// Every sphere-map pixel is the face pixel its direction samples: row y at latitude
// MapRange(y, 0, H - 1, 0, 180), column x at longitude MapRange(x, 0, W - 1, 0, -360), also
// when the size changes between maps and comes back. One face's share writes exactly the
// pixels that sample that face; the six shares in any order make the whole map.
TEST(PlanetMaps, SphereMapSamplesTheFaces) {
    std::array<PixmapPtr, 6> faces;
    for (int f = 0; f < 6; ++f) {
        faces[f] = pixmap_create(16, 16, PF_RGB888);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) faces[f]->WritePixel(x, y, static_cast<std::uint32_t>(f << 16 | y << 8 | x));
    }
    // The face pixel each sphere pixel samples, by the stated formula.
    auto sampled = [](int x, int y, int w) {
        const float lat = MapRange(static_cast<float>(y), 0, static_cast<float>(w / 2 - 1), 0, 180);
        const float lon = MapRange(static_cast<float>(x), 0, static_cast<float>(w - 1), 0, -360);
        return SampleDirection(static_cast<float>(cos_deg(lon) * sin_deg(lat)), static_cast<float>(cos_deg(lat)),
                               static_cast<float>(sin_deg(lon) * sin_deg(lat)), 16);
    };
    for (int w : {64, 256, 64}) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        PixmapPtr sphere = pixmap_create(w, w / 2, PF_RGB888);
        BuildSphereMap(faces, 16, *sphere);
        EXPECT_EQ(Rgb(*sphere, 0, 0), 0x040707u);  // +y: face 4, (M(0), M(0)) = (7, 7)
        for (int y = 0; y < w / 2; ++y) {
            for (int x = 0; x < w; ++x) {
                const FaceSample s = sampled(x, y, w);
                ASSERT_EQ(Rgb(*sphere, x, y), Rgb(*faces[s.face], s.u, s.v)) << x << "," << y;
            }
        }
    }

    PixmapPtr shares = pixmap_create(128, 64, PF_RGB888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) shares->WritePixel(x, y, 0xABCDEFu);
    FillSphereMapFromFace(*faces[3], 3, 16, *shares, false);
    int written = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const FaceSample s = sampled(x, y, 128);
            const std::uint32_t want = s.face == 3 ? Rgb(*faces[3], s.u, s.v) : 0xABCDEFu;
            ASSERT_EQ(Rgb(*shares, x, y), want) << x << "," << y;
            written += s.face == 3;
        }
    }
    EXPECT_GT(written, 0);
    for (int f : {5, 0, 4, 2, 1}) FillSphereMapFromFace(*faces[f], f, 16, *shares, false);
    PixmapPtr whole = pixmap_create(128, 64, PF_RGB888);
    BuildSphereMap(faces, 16, *whole);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(Rgb(*shares, x, y), Rgb(*whole, x, y)) << x << "," << y;
}

}  // namespace
