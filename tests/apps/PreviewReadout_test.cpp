#include "apps/PreviewReadout.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(PreviewReadout, TextsTruncateTowardZeroAndPickTheHemisphere) {
    struct Case {
        float lat, lon;
        const char* text;
    };
    const Case cases[] = {
        {78, 327, "12Nx147E"},   // ordinary place
        {90, 180, "0Nx0E"},      // equator, zero meridian
        {180, 0, "90Sx180W"},    // below the -y pole
        {0, 360, "90Nx180E"},    // above the +y pole, upper end of the longitudes
        {89.5f, 179.5f, "0Nx0W"},  // -0.5 truncates to 0 and keeps its side
        {90.5f, 180.5f, "0Sx0E"},  // +0.5 likewise
        {135.9f, 270.9f, "45Sx90E"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadoutText({c.lat, c.lon}), c.text) << c.lat << " " << c.lon;
}

TEST(PreviewReadout, LatLonOfPointsAroundThePlanet) {
    struct Case {
        float x, y, z;
        float lat, lon;
    };
    const Case cases[] = {
        {0, 0, -2, 90, 90},    // the camera's start, in front of the planet
        {2, 0, 0, 90, 180},    // after the first frame's quarter turn
        {0, 0, 2, 90, 270},
        {0, 2, -1e-6f, 0, 90},     // above the +y pole
        {0, -2, -1e-6f, 180, 90},  // below the -y pole
        {-1, 0, 1, 90, 315},   // atan2 gives -45: wrapped once into 0..360
        {0, 1, -1, 45, 90},
    };
    for (const Case& c : cases) {
        const LatLon p = LatLonOfPoint(c.x, c.y, c.z);
        EXPECT_NEAR(p.lat, c.lat, 1e-4) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(p.lon, c.lon, 1e-4) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(PreviewReadout, MarkerPositionOnThePreview) {
    EXPECT_EQ(MarkerOnPreview({90, 180}).x, 256);
    EXPECT_EQ(MarkerOnPreview({90, 180}).y, 128);
    EXPECT_EQ(MarkerOnPreview({0, 359.9f}).x, 511);
    EXPECT_EQ(MarkerOnPreview({180, 0}).y, 256);  // one row below the preview
}

TEST(PreviewReadout, PointerTurnsThePlanetOnlyOverThePreview) {
    struct Case {
        int x, y;
        bool inside;
        int yaw, pitch;
    };
    const Case cases[] = {
        {256, 128, true, 90, 0},     // 90.35 and 0.35 truncate
        {0, 0, true, -90, -90},
        {511, 255, true, 270, 90},
        {512, 0, false, 0, 0},
        {0, 256, false, 0, 0},
        {-5, -5, true, -93, -93},    // negative positions count as inside
        {128, 64, true, 0, -44},
        {384, 192, true, 180, 45},
    };
    for (const Case& c : cases) {
        const PreviewTurn t = PreviewTurnAt(c.x, c.y);
        EXPECT_EQ(t.inside, c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_EQ(t.yaw, c.yaw) << c.x << "," << c.y;
        EXPECT_EQ(t.pitch, c.pitch) << c.x << "," << c.y;
    }
}

}  // namespace
