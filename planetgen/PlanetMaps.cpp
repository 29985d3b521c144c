#include "planetgen/PlanetMaps.h"

#include <cassert>
#include <cmath>
#include <vector>

#include "planetgen/ColorUtils.h"
#include "planetgen/Gradient.h"
#include "platform/degmath.h"
#include "platform/input.h"
#include "platform/system.h"

namespace kestrel {

void MapCapture(const std::uint8_t* capture, int size, const TGradient* gradient, TPixmap& face, TPixmap& cubemap,
                int face_index) {
    assert(face.format == PF_RGB888 && cubemap.format == PF_RGB888 && "MapCapture: faces are RGB888");
    const int tile_x = kCubeCrossTile[face_index][0] * size;
    const int tile_y = kCubeCrossTile[face_index][1] * size;
    const std::size_t row_bytes = static_cast<std::size_t>(size) * 4;
    for (int b = 0; b < size; ++b) {
        // View row b (from the top) is capture row size - 1 - b; the tile row flips it back.
        const int r = size - 1 - b;
        const std::uint8_t* src = capture + static_cast<std::size_t>(r) * row_bytes;
        std::uint8_t* out = face.RowAddress(b);
        std::uint8_t* tile = cubemap.RowAddress(tile_y + r) + static_cast<std::size_t>(tile_x) * 3;
        for (int a = 0; a < size; ++a) {
            const std::uint8_t* p = src + static_cast<std::size_t>(size - 1 - a) * 4;
            std::uint8_t cr, cg, cb;
            if (gradient) {
                const int k = p[0];
                cr = static_cast<std::uint8_t>(gradient->R[k]);
                cg = static_cast<std::uint8_t>(gradient->G[k]);
                cb = static_cast<std::uint8_t>(gradient->B[k]);
            } else {
                cr = p[0];
                cg = p[1];
                cb = p[2];
            }
            out[0] = tile[0] = cr;
            out[1] = tile[1] = cg;
            out[2] = tile[2] = cb;
            out += 3;
            tile += 3;
        }
    }
}

namespace {

// float_to_int(MapRange(t, 1, -1, 0, S - 1)), inlined with the same operations in the same
// order: t = 1 gives 0, t = -1 gives S - 1. |t| <= 1 here, so the result is in range.
inline int M(float t, int face_size) {
    const double to_high = static_cast<float>(face_size - 1);
    return static_cast<int>(static_cast<float>(0.0 + (static_cast<double>(t) - 1.0) / (-1.0 - 1.0) * (to_high - 0.0)));
}

}  // namespace

FaceSample SampleDirection(float vx, float vy, float vz, int s) {
    float m = 0.0f;
    int axis = -1;
    if (std::fabs(vx) > m) m = std::fabs(vx), axis = 0;
    if (std::fabs(vy) > m) m = std::fabs(vy), axis = 1;
    if (std::fabs(vz) > m) m = std::fabs(vz), axis = 2;
    switch (axis) {
        case 0:
            if (vx > 0) return {0, M(vz / m, s), M(vy / m, s)};
            return {2, M(-vz / m, s), M(vy / m, s)};
        case 1:
            if (vy > 0) return {4, M(vx / m, s), M(vz / m, s)};
            return {5, M(vx / m, s), M(-vz / m, s)};
        case 2:
            if (vz > 0) return {3, M(-vx / m, s), M(vy / m, s)};
            return {1, M(vx / m, s), M(vy / m, s)};
        default:
            return {0, 0, 0};  // the zero direction: no axis dominates
    }
}

void BuildSphereMap(const std::array<PixmapPtr, 6>& faces, int face_size, TPixmap& sphere) {
    assert(sphere.format == PF_RGB888 && "BuildSphereMap: the sphere map is RGB888");
    const int w = sphere.width, h = sphere.height;
    // Longitude depends on the column only, latitude on the row only.
    std::vector<double> cos_lon(static_cast<std::size_t>(w)), sin_lon(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const float lon = MapRange(static_cast<float>(x), 0.0f, static_cast<float>(w - 1), 0.0f, -360.0f);
        cos_lon[static_cast<std::size_t>(x)] = cos_deg(lon);
        sin_lon[static_cast<std::size_t>(x)] = sin_deg(lon);
    }
    const std::uint8_t* rows[6];
    int pitch[6];
    for (int f = 0; f < 6; ++f) {
        assert(faces[f] && faces[f]->format == PF_RGB888 && "BuildSphereMap: faces are RGB888");
        rows[f] = faces[f]->pixels;
        pitch[f] = faces[f]->pitch;
    }
    for (int y = 0; y < h; ++y) {
        if (input_key_hits(27) != 0) app_end();
        const float lat = MapRange(static_cast<float>(y), 0.0f, static_cast<float>(h - 1), 0.0f, 180.0f);
        const double sin_lat = sin_deg(lat);
        const auto vy = static_cast<float>(cos_deg(lat));
        std::uint8_t* out = sphere.RowAddress(y);
        for (int x = 0; x < w; ++x, out += 3) {
            const auto vx = static_cast<float>(cos_lon[static_cast<std::size_t>(x)] * sin_lat);
            const auto vz = static_cast<float>(sin_lon[static_cast<std::size_t>(x)] * sin_lat);
            const FaceSample s = SampleDirection(vx, vy, vz, face_size);
            const std::uint8_t* p = rows[s.face] + static_cast<std::ptrdiff_t>(s.v) * pitch[s.face] + s.u * 3;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    }
}

}  // namespace kestrel
