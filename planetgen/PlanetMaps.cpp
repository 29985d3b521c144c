#include "planetgen/PlanetMaps.h"

#include <cassert>
#include <cmath>
#include <cstring>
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
    if (size <= 0) return;  // nothing captured
    // The gradient packed as the three bytes each pixel becomes (the fourth is padding).
    std::uint8_t rgb[256][4] = {};
    if (gradient) {
        for (int k = 0; k < 256; ++k) {
            rgb[k][0] = static_cast<std::uint8_t>(gradient->R[static_cast<std::size_t>(k)]);
            rgb[k][1] = static_cast<std::uint8_t>(gradient->G[static_cast<std::size_t>(k)]);
            rgb[k][2] = static_cast<std::uint8_t>(gradient->B[static_cast<std::size_t>(k)]);
        }
    }
    const int tile_x = kCubeCrossTile[face_index][0] * size;
    const int tile_y = kCubeCrossTile[face_index][1] * size;
    const std::size_t row_bytes = static_cast<std::size_t>(size) * 4;
    for (int b = 0; b < size; ++b) {
        // View row b (from the top) is capture row size - 1 - b (from the bottom), walked
        // right to left; the tile row flips it back.
        const int r = size - 1 - b;
        const std::uint8_t* p = capture + static_cast<std::size_t>(r) * row_bytes + row_bytes - 4;
        std::uint8_t* out = face.RowAddress(b);
        if (gradient) {
            // Four bytes stored per pixel, each store's fourth overwritten by the next pixel;
            // the last pixel stores three, so nothing is written past the row.
            for (int a = 0; a < size - 1; ++a, p -= 4, out += 3) std::memcpy(out, rgb[p[2]], 4);
            std::memcpy(out, rgb[p[2]], 3);
        } else {
            for (int a = 0; a < size; ++a, p -= 4, out += 3) {
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
        }
        std::memcpy(cubemap.RowAddress(tile_y + r) + static_cast<std::size_t>(tile_x) * 3, face.RowAddress(b),
                    static_cast<std::size_t>(size) * 3);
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

namespace {

// Where the sphere-map pixels sampling each face sample it: per face, the runs of pixels of
// one row that sample it, in map order, and for each pixel (u, v) packed as u | v << 16 (a
// face pixmap is under 2 GiB, so its sides fit 16 bits). It depends on the sizes alone:
// built once, kept for the next map of the same sizes.
struct SphereLookup {
    struct Run {
        int y, x0, x1;      // pixels [x0, x1) of row y
        std::size_t first;  // index of the run's first pixel in uv
    };
    int width = 0, height = 0, face_size = 0;
    std::array<std::vector<Run>, 6> runs;
    std::array<std::vector<std::uint32_t>, 6> uv;
};

const SphereLookup& LookupFor(int w, int h, int face_size) {
    static SphereLookup table;
    if (table.width == w && table.height == h && table.face_size == face_size) return table;
    table = {};
    // Longitude depends on the column only, latitude on the row only.
    std::vector<double> cos_lon(static_cast<std::size_t>(w)), sin_lon(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const float lon = MapRange(static_cast<float>(x), 0.0f, static_cast<float>(w - 1), 0.0f, -360.0f);
        cos_lon[static_cast<std::size_t>(x)] = cos_deg(lon);
        sin_lon[static_cast<std::size_t>(x)] = sin_deg(lon);
    }
    for (int y = 0; y < h; ++y) {
        const float lat = MapRange(static_cast<float>(y), 0.0f, static_cast<float>(h - 1), 0.0f, 180.0f);
        const double sin_lat = sin_deg(lat);
        const auto vy = static_cast<float>(cos_deg(lat));
        for (int x = 0; x < w; ++x) {
            const auto vx = static_cast<float>(cos_lon[static_cast<std::size_t>(x)] * sin_lat);
            const auto vz = static_cast<float>(sin_lon[static_cast<std::size_t>(x)] * sin_lat);
            const FaceSample s = SampleDirection(vx, vy, vz, face_size);
            std::vector<SphereLookup::Run>& runs = table.runs[static_cast<std::size_t>(s.face)];
            std::vector<std::uint32_t>& uv = table.uv[static_cast<std::size_t>(s.face)];
            if (runs.empty() || runs.back().y != y || runs.back().x1 != x) runs.push_back({y, x, x, uv.size()});
            ++runs.back().x1;
            uv.push_back(static_cast<std::uint32_t>(s.u) | static_cast<std::uint32_t>(s.v) << 16);
        }
    }
    table.width = w;
    table.height = h;
    table.face_size = face_size;
    return table;
}

}  // namespace

void FillSphereMapFromFace(const TPixmap& face, int face_index, int face_size, TPixmap& sphere, bool poll_escape) {
    assert(sphere.format == PF_RGB888 && face.format == PF_RGB888 && "FillSphereMapFromFace: the maps are RGB888");
    assert(face_index >= 0 && face_index < 6 && "FillSphereMapFromFace: no such face");
    const SphereLookup& lookup = LookupFor(sphere.width, sphere.height, face_size);
    const std::uint32_t* uv = lookup.uv[static_cast<std::size_t>(face_index)].data();
    const auto pitch = static_cast<std::size_t>(face.pitch);
    for (const SphereLookup::Run& run : lookup.runs[static_cast<std::size_t>(face_index)]) {
        if (poll_escape && input_key_hits(27) != 0) app_end();
        std::uint8_t* out = sphere.RowAddress(run.y) + static_cast<std::size_t>(run.x0) * 3;
        for (int x = run.x0; x < run.x1; ++x, ++uv, out += 3) {
            const std::uint8_t* p = face.pixels + (*uv >> 16) * pitch + (*uv & 0xFFFFu) * 3;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    }
}

void BuildSphereMap(const std::array<PixmapPtr, 6>& faces, int face_size, TPixmap& sphere) {
    for (int f = 0; f < 6; ++f) {
        assert(faces[f] && "BuildSphereMap: a face is missing");
        FillSphereMapFromFace(*faces[f], f, face_size, sphere, true);
    }
}

}  // namespace kestrel
