/*
 * Tests vertex-normal smoothing, the position grouping behind it, segment–triangle intersection
 * and Euler-to-quaternion conversion. Geometry keeps flat position, index and normal arrays and
 * runs smooth_vertex_normals over all of them. The smoothing tests pin down its results: positions
 * within 1e-6 per axis share a normal, including through chains of neighbours, each triangle
 * weighs the same, and degenerate or out-of-range triangles add nothing. group_positions is
 * checked against a grid-search reference on seeded clouds built to hit cell edges, float steps,
 * signed zeros, infinities, NaN and subnormals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GroupPositions.h"
#include "engine/Quaternion.h"
#include "engine/SmoothNormals.h"
#include "engine/Vector.h"

using namespace kestrel;

namespace {

// Three floats per vertex in pos and nrm; three indices per triangle in idx.
struct Geometry {
    std::vector<float> pos;
    std::vector<std::uint16_t> idx;  // stored order
    std::vector<float> nrm;

    void Smooth() {
        // Filling with -7 first makes any entry the function leaves unwritten stand out, since
        // every checked result is a unit vector or zero.
        nrm.assign(pos.size(), -7.0f);
        // Triangle and vertex counts come from the array sizes, so a trailing partial triple is
        // dropped.
        smooth_vertex_normals(static_cast<int>(idx.size() / 3), static_cast<int>(pos.size() / 3), idx.data(),
                              pos.data(), nrm.data());
    }
    std::array<float, 3> N(int v) const { return {nrm[3 * v], nrm[3 * v + 1], nrm[3 * v + 2]}; }
};

// Two triangles meeting along the edge of vertices 1, 2 and their copies 3, 4, which sit
// (dx, dy, dz) away; the faces point different ways.
Geometry Hinge(float dx, float dy, float dz) {
    Geometry g;
    // With (dx, dy, dz) all zero, vertices 1 and 3 sit at (0, 1, 0) and vertices 2 and 4 at (1, 0,
    // 0).
    g.pos = {0, 0, 0, 0, 1, 0, 1, 0, 0,              // face in z = 0
             0 + dx, 1 + dy, 0 + dz, 1 + dx, 0 + dy, 0 + dz, 1, 0, -1};  // copies of 1, 2 and a third corner
    g.idx = {0, 2, 1, 4, 3, 5};
    return g;
}

TEST(SmoothNormals, PositionsWithinToleranceShareANormal) {
    struct Case {
        float dx, dy, dz;
        bool shared;
    };
    // 5e-7 on every axis stays within the 1e-6 tolerance, while 2e-6 on a single axis is enough to
    // separate the copies.
    for (const Case c : {Case{5e-7f, 5e-7f, 5e-7f, true}, {2e-6f, 0, 0, false}, {0, 0, 2e-6f, false},
                         {0, 0, 0, true}}) {
        Geometry g = Hinge(c.dx, c.dy, c.dz);
        g.Smooth();
        const auto a = g.N(1), b = g.N(3);
        const bool same = std::fabs(a[0] - b[0]) < 1e-6f && std::fabs(a[1] - b[1]) < 1e-6f &&
                          std::fabs(a[2] - b[2]) < 1e-6f;
        EXPECT_EQ(same, c.shared) << c.dx << " " << c.dy << " " << c.dz;
        // The shared or separate sum is normalised, so vertex 1 keeps unit length either way.
        EXPECT_NEAR(std::hypot(a[0], a[1], a[2]), 1.0f, 1e-6f);
    }
}

// Around 10 the float step is about 1e-6, so neighbours within tolerance of one position may be
// apart from each other: every vertex must still find the sum its own position collected.
TEST(SmoothNormals, PositionsNearTheToleranceKeepTheirSums) {
    Geometry g;
    g.pos = {10, 9.99999905f, 9.00000095f,  9.00000095f, 10, 10.000001f,  10.000001f, 11.000001f, 8.99999905f,
             8.99999905f, 9.99999905f, 9.99999905f,  9.99999905f, 10.000001f, 9.99999905f,
             8.99999905f, 10, 11.000001f,  9, 9.99999905f, 10};
    // Only vertices 4, 5 and 6 form a triangle; the others get whatever their position group
    // collected, or zero if it collected nothing.
    g.idx = {5, 6, 4};
    g.Smooth();
    const auto face = g.N(6);
    EXPECT_NEAR(std::hypot(face[0], face[1], face[2]), 1.0f, 1e-6f);
    // Vertex 1 lies within 1e-6 of corner 6 on every axis, and vertex 3 within 1e-6 of it.
    for (int v : {1, 3}) EXPECT_EQ(g.N(v), face) << v;
    for (int v : {0, 2}) EXPECT_EQ(g.N(v), (std::array<float, 3>{0, 0, 0})) << v;  // apart from every corner
}

// A chain of positions each within tolerance of the next is one position, even where its ends
// are apart.
TEST(SmoothNormals, ChainsOfNeighboursShareOneNormal) {
    Geometry g;
    const float d = 0.9e-6f;
    g.pos = {0, 0, 0, 1, 0, 0, 0, 1, 0,         // face in z = 0 touching vertex 0
             0, 0, 0, 0, 0, 1, 0, 1, 0,         // face in x = 0 touching vertex 3
             d, 0, 0, 2 * d, 0, 0, 3e-6f, 0, 0};  // a chain from vertex 0, then one apart
    g.idx = {0, 2, 1, 3, 4, 5};
    g.Smooth();
    const auto n = g.N(0);
    for (int v : {3, 6, 7}) EXPECT_EQ(g.N(v), n) << v;
    // The z = 0 face and the x = 0 face meet at one position, so their unit normals sum to equal
    // parts of x and z, each 1/√2 once normalised.
    const float h = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(std::fabs(n[0]), h, 1e-5f);
    EXPECT_NEAR(std::fabs(n[2]), h, 1e-5f);
    EXPECT_EQ(g.N(8), (std::array<float, 3>{0, 0, 0}));
}

TEST(SmoothNormals, EveryTriangleWeighsTheSameWhateverItsArea) {
    Geometry g;
    // Big triangle in the z = 0 plane, tiny one in the x = 0 plane, sharing vertex 0.
    g.pos = {0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0.001f, 0, 0, 0, 0.001f};
    g.idx = {0, 1, 2, 0, 3, 4};
    g.Smooth();
    const auto n = g.N(0);
    const float h = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(std::fabs(n[0]), h, 1e-5f);
    EXPECT_NEAR(std::fabs(n[2]), h, 1e-5f);
    EXPECT_NEAR(n[1], 0.0f, 1e-6f);
}

TEST(SmoothNormals, DegenerateTrianglesAddNothing) {
    Geometry g;
    g.pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 5, 5, 5};
    // Triangle 3, 1, 0 has vertices 3 and 0 both at the origin, and triangle 4, 4, 4 is a single
    // point; neither has a direction.
    g.idx = {0, 1, 2, 3, 1, 0,  // zero area: two corners at one position
             4, 4, 4};
    g.Smooth();
    for (int v = 0; v < 4; ++v) {
        const auto n = g.N(v);
        EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << v;
    }
    // Vertex 0 takes only the z = 0 face's normal, because the zero-area triangle sharing its
    // position adds nothing.
    EXPECT_NEAR(std::fabs(g.N(0)[2]), 1.0f, 1e-6f);
    EXPECT_EQ(g.N(4), (std::array<float, 3>{0, 0, 0}));  // no direction at all
}

TEST(SmoothNormals, HighIndicesAreUnsignedAndOutOfRangeTrianglesIgnored) {
    Geometry g;
    g.pos.assign(3 * 40000, 0.0f);
    for (int v = 0; v < 40000; ++v) g.pos[3 * v] = static_cast<float>(v);
    g.pos[3 * 39999 + 1] = 1.0f;  // lift one so the triangle has area
    // The indices above 32767 must be read as unsigned 16-bit values; index 50000 is past the
    // 40000 vertices, so that second triangle is skipped and vertex 0 stays zero.
    g.idx = {39997, 39998, 39999, 0, 1, 50000};
    g.nrm.assign(g.pos.size(), -7.0f);
    smooth_vertex_normals(2, 40000, g.idx.data(), g.pos.data(), g.nrm.data());
    EXPECT_NEAR(std::fabs(g.N(39999)[2]), 1.0f, 1e-6f);
    EXPECT_EQ(g.N(0), (std::array<float, 3>{0, 0, 0}));
}

TEST(SmoothNormals, RepeatedCallGivesSameResultAndEmptyInputWritesNothing) {
    Geometry g = Hinge(0, 0, 0);
    g.Smooth();
    const auto first = g.nrm;
    // Running again over normals already filled in gives the same values, so the output is
    // overwritten rather than added to.
    smooth_vertex_normals(2, 6, g.idx.data(), g.pos.data(), g.nrm.data());
    EXPECT_EQ(g.nrm, first);

    std::vector<float> out(3, -7.0f);
    // Zero triangles and zero vertices leave the output exactly as it was.
    smooth_vertex_normals(0, 0, g.idx.data(), g.pos.data(), out.data());
    EXPECT_EQ(out, (std::vector<float>{-7, -7, -7}));
}

TEST(SmoothNormals, TriangleVertexIndexCountsFromTheLastStored) {
    // Corner k of triangle t is read from idx[3t + 2 - k]: corner 0 of triangle 0 is idx[2] = 6,
    // and corner 2 of triangle 1 is idx[3] = 40000.
    const std::uint16_t idx[] = {4, 5, 6, 40000, 8, 9};
    EXPECT_EQ(triangle_vertex_index(0, 0, idx), 6);
    EXPECT_EQ(triangle_vertex_index(0, 2, idx), 4);
    EXPECT_EQ(triangle_vertex_index(1, 2, idx), 40000);
}

// The grouping as first written, kept as the reference: grid cells 2e-6 wide, every distinct
// position compared with every other one in the 27 cells around it (quadratic in a crowded cell).
namespace reference {

// Cell coordinates come first, so sorting groups positions by cell; the raw bit patterns that
// follow separate distinct positions within a cell and put identical ones side by side.
struct Key {
    long long x, y, z;
    std::uint32_t bx, by, bz;
    auto operator<=>(const Key&) const = default;
};

// Example: 3e-6 / 2e-6 = 1.5, so cell 1, and -0.5e-6 gives -0.25, so cell -1. NaN goes to cell 0,
// and the clamp keeps infinities and huge values inside long long.
long long CellOf(float v) {
    const double c = std::floor(v / (2.0 * 1e-6f));
    if (std::isnan(c)) return 0;
    return static_cast<long long>(std::clamp(c, -9e18, 9e18));
}

// Written as "not greater" so that a NaN difference, which compares false, counts as near: a NaN
// axis never separates two positions.
bool Near(const float* a, const float* b) {
    return !(std::fabs(a[0] - b[0]) > 1e-6f) && !(std::fabs(a[1] - b[1]) > 1e-6f) &&
           !(std::fabs(a[2] - b[2]) > 1e-6f);
}

// Halves the path while walking up, so repeated lookups stay short.
int Root(std::vector<int>& parent, int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
}

void Join(std::vector<int>& parent, int a, int b) {
    a = Root(parent, a);
    b = Root(parent, b);
    // The larger root is hung under the smaller one, so each group's root is its lowest vertex
    // index.
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
}

std::vector<int> GroupPositions(int count, const float* positions) {
    std::vector<Key> key(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        const float* p = positions + 3 * v;
        key[v] = {CellOf(p[0]), CellOf(p[1]), CellOf(p[2]), std::bit_cast<std::uint32_t>(p[0]),
                  std::bit_cast<std::uint32_t>(p[1]), std::bit_cast<std::uint32_t>(p[2])};
    }
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorted by key, bit-identical positions end up adjacent and are joined directly below; only
    // the first of each run is kept in `distinct`.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
    std::vector<int> group(static_cast<std::size_t>(count));
    std::iota(group.begin(), group.end(), 0);
    std::vector<int> distinct;
    for (int v : order) {
        if (!distinct.empty() && key[distinct.back()] == key[v]) {
            Join(group, distinct.back(), v);
        } else {
            distinct.push_back(v);
        }
    }
    auto cell_less = [&](int v, const Key& k) {
        const Key& a = key[v];
        return std::tie(a.x, a.y, a.z) < std::tie(k.x, k.y, k.z);
    };
    for (int v : distinct) {
        const Key& k = key[v];
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                // For each of the nine (x, y) columns around the cell, the scan starts at z - 1 in
                // that column and stops once it leaves the column or passes z + 1, covering the 27
                // cells.
                const Key from{k.x + dx, k.y + dy, k.z - 1, 0, 0, 0};
                for (auto it = std::lower_bound(distinct.begin(), distinct.end(), from, cell_less);
                     it != distinct.end(); ++it) {
                    const Key& o = key[*it];
                    if (o.x != from.x || o.y != from.y || o.z > k.z + 1) break;
                    if (*it != v && Near(positions + 3 * v, positions + 3 * *it)) Join(group, v, *it);
                }
            }
        }
    }
    // Flattening leaves every vertex holding its group's lowest index, which is the value compared
    // against group_positions.
    for (int v = 0; v < count; ++v) group[v] = Root(group, v);
    return group;
}

}  // namespace reference

// Number of distinct group ids, which is the number of groups.
std::size_t GroupCount(const std::vector<int>& group) { return std::set<int>(group.begin(), group.end()).size(); }

// Seeded clouds of positions (3 floats each) for comparing the grouping with the reference.
struct Cloud {
    const char* name;
    std::function<std::vector<float>(std::mt19937&)> make;
};

float Pick(std::mt19937& rng, const std::vector<float>& values) {
    return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng)];
}

// Each coordinate is drawn uniformly from [-half, half].
std::vector<float> Uniform(std::mt19937& rng, int points, float half) {
    std::uniform_real_distribution<float> u(-half, half);
    std::vector<float> p(3 * static_cast<std::size_t>(points));
    for (float& f : p) f = u(rng);
    return p;
}

// `sites` per axis spaced `step` apart, `per_site` points at each jittered by up to `jitter`.
std::vector<float> Lattice(std::mt19937& rng, int sites, float step, int per_site, float jitter, bool flat) {
    std::uniform_real_distribution<float> j(-jitter, jitter);
    std::vector<float> p;
    for (int x = 0; x < sites; ++x)
        for (int y = 0; y < sites; ++y)
            for (int z = 0; z < (flat ? 1 : sites); ++z)
                for (int k = 0; k < per_site; ++k)
                    for (float c : {float(x) * step + j(rng), float(y) * step + j(rng),
                                    flat ? 0.0f : float(z) * step + j(rng)})
                        p.push_back(c);
    return p;
}

// Points chosen per coordinate from a small set of values.
std::vector<float> FromValues(std::mt19937& rng, int points, const std::vector<float>& values) {
    std::vector<float> p(3 * static_cast<std::size_t>(points));
    for (float& f : p) f = Pick(rng, values);
    return p;
}

// Steps down `below` floats from base and then collects below + above + 1 consecutive floats, so
// Around(1, 2, 2) gives five floats from two steps under 1 to two steps over.
std::vector<float> Around(float base, int below, int above) {
    std::vector<float> v;
    float f = base;
    for (int i = 0; i < below; ++i) f = std::nextafter(f, -INFINITY);
    for (int i = 0; i < below + above + 1; ++i, f = std::nextafter(f, INFINITY)) v.push_back(f);
    return v;
}

// Each cloud sits close to the 1e-6 tolerance or the 2e-6 grid cells, where a faster search could
// pair positions differently from the reference.
const Cloud kClouds[] = {
    {"random sparse", [](std::mt19937& r) { return Uniform(r, 3000, 3e-5f); }},
    {"random dense", [](std::mt19937& r) { return Uniform(r, 3000, 1.1e-5f); }},
    {"random flat",
     [](std::mt19937& r) {
         auto p = Uniform(r, 3000, 4.5e-5f);
         // Every third float is z, which is set to 0 to flatten the cloud.
         for (std::size_t i = 2; i < p.size(); i += 3) p[i] = 0;
         return p;
     }},
    {"clusters within the tolerance",
     [](std::mt19937& r) {
         // Offsets within ±0.5e-6 keep any two points of one cluster under 1e-6 apart on each
         // axis.
         std::uniform_real_distribution<float> centre(-2e-5f, 2e-5f), offset(-0.5e-6f, 0.5e-6f);
         std::vector<float> p;
         for (int c = 0; c < 40; ++c) {
             const float cx = centre(r), cy = centre(r), cz = centre(r);
             for (int k = 0; k < 75; ++k)
                 for (float f : {cx + offset(r), cy + offset(r), cz + offset(r)}) p.push_back(f);
         }
         return p;
     }},
    {"lattice just apart", [](std::mt19937& r) { return Lattice(r, 7, 1.25e-6f, 8, 0.15e-6f, false); }},
    {"lattice just near", [](std::mt19937& r) { return Lattice(r, 7, 1.1e-6f, 8, 0.1e-6f, false); }},
    {"lattice flat", [](std::mt19937& r) { return Lattice(r, 16, 1.2e-6f, 12, 0.12e-6f, true); }},
    {"lattice one per site", [](std::mt19937& r) { return Lattice(r, 14, 1.02e-6f, 1, 0.05e-6f, false); }},
    {"chains",
     [](std::mt19937& r) {
         std::vector<float> p;
         std::uniform_real_distribution<float> wobble(-0.05e-6f, 0.05e-6f);
         for (int chain = 0; chain < 40; ++chain) {
             // Even chains step 0.9e-6 and join end to end; odd ones step 1.1e-6 and stay apart.
             // Chain origins 1e-3 apart on x keep the chains from touching.
             const float step = chain % 2 == 0 ? 0.9e-6f : 1.1e-6f;
             const int axis = chain % 3;
             for (int k = 0; k < 50; ++k) {
                 float q[3] = {float(chain) * 1e-3f, wobble(r), wobble(r)};
                 q[axis] += float(k) * step;
                 p.insert(p.end(), q, q + 3);
             }
         }
         return p;
     }},
    {"grid cell edges",
     [](std::mt19937& r) {
         std::vector<float> values;
         for (int k = -6; k <= 6; ++k)
             for (float f : Around(float(k) * 2e-6f, 2, 2)) values.push_back(f);
         // Values just under, at and just over the tolerance and 1.5 cells.
         for (float f : {0.9e-6f, 1e-6f, 1.1e-6f, 2.9e-6f, 3e-6f, 3.1e-6f}) values.push_back(f);
         return FromValues(r, 3000, values);
     }},
    {"float steps near the tolerance",
     [](std::mt19937& r) {
         std::vector<float> values;
         // Between 8 and 16 one float step is about 9.5e-7, just under the tolerance, so
         // neighbouring floats there are near while two steps apart are not.
         for (float base : {8.0f, 9.0f, 10.0f, 11.0f, 16.0f, -8.0f, -16.0f})
             for (float f : Around(base, 4, 4)) values.push_back(f);
         return FromValues(r, 3000, values);
     }},
    {"mixed signs and negative zero",
     [](std::mt19937& r) {
         return FromValues(r, 3000, {-0.0f, 0.0f, 1e-45f, -1e-45f, 0.5e-6f, -0.5e-6f, 1e-6f, -1e-6f, 1.5e-6f, -1.5e-6f,
                                     2e-6f, -2e-6f, 3.5e-6f, -3.5e-6f, 5e-6f, -5e-6f});
     }},
    {"huge values and infinities",
     [](std::mt19937& r) {
         const float inf = std::numeric_limits<float>::infinity(), max = std::numeric_limits<float>::max();
         std::vector<float> values{inf, -inf, max, -max, 0, 1e-6f, 3e38f, -3e38f, 1.8e13f, -1.8e13f, 1.9e13f};
         for (float f : Around(1.8e13f, 2, 2)) values.push_back(f);
         for (float f : Around(1e7f, 2, 2)) values.push_back(f);
         return FromValues(r, 3000, values);
     }},
    {"NaN on some axes near the origin",
     [](std::mt19937& r) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         // A second NaN with other bits, so that NaNs are not always bit-identical.
         const float other_nan = std::bit_cast<float>(0xFFC00123u);
         std::vector<float> values{nan, other_nan, -0.0f, 0.0f};
         for (float f : {0.7e-6f, 1.5e-6f, 2.1e-6f, 3.9e-6f, 4.1e-6f, 1e-3f}) {
             values.push_back(f);
             values.push_back(-f);
         }
         for (float f : Around(-2e-6f, 1, 1)) values.push_back(f);
         for (float f : Around(4e-6f, 1, 1)) values.push_back(f);
         return FromValues(r, 3000, values);
     }},
    {"NaN mixed with a dense cloud",
     [](std::mt19937& r) {
         std::vector<float> p = Uniform(r, 3000, 1.5e-5f);
         std::uniform_int_distribution<int> mask(0, 15);  // a quarter of the points without NaN
         for (std::size_t i = 0; i < p.size(); i += 3) {
             const int m = mask(r);
             for (int a = 0; a < 3; ++a)
                 if (m < 8 && (m >> a & 1)) p[i + a] = std::numeric_limits<float>::quiet_NaN();
         }
         return p;
     }},
    {"NaN sets of one axis each",
     [](std::mt19937& r) {
         // Points alternately NaN on x and on y, spread along z: two of different kinds join
         // when near on z and each one's other axis lies in grid cells -1..1.
         std::vector<float> p = Uniform(r, 3000, 3e-6f);
         std::uniform_real_distribution<float> z(-2e-3f, 2e-3f);
         for (std::size_t i = 0; i < p.size(); i += 3) {
             p[i + 2] = z(r);
             // Alternates the NaN between axis 0 and axis 1 from one point to the next.
             p[i + (i / 3) % 2] = std::numeric_limits<float>::quiet_NaN();
         }
         return p;
     }},
    {"subnormals",
     [](std::mt19937& r) {
         // Random bits below the exponent field with a random sign give subnormals of either sign,
         // all far inside the tolerance of zero.
         std::uniform_int_distribution<std::uint32_t> bits(0, 0x007FFFFF);
         std::vector<float> p(9000);
         for (float& f : p) f = std::bit_cast<float>(bits(r) | (bits(r) % 2 ? 0x80000000u : 0u));
         // Every ninth float is the x of every third point, so these points sit 1.5e-6 along x.
         for (std::size_t i = 0; i < p.size(); i += 9) p[i] = 1.5e-6f;  // some off the cluster
         return p;
     }},
};

TEST(GroupPositions, SameGroupsAsTheGridSearch) {
    for (const Cloud& cloud : kClouds) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            std::mt19937 rng(seed);
            const std::vector<float> p = cloud.make(rng);
            const int n = static_cast<int>(p.size() / 3);
            const std::vector<int> want = reference::GroupPositions(n, p.data());
            // Exact equality also requires the same id for each group, which in the reference is
            // the group's lowest index.
            const std::vector<int> got = group_positions(n, p.data());
            ASSERT_EQ(got, want) << cloud.name << ", seed " << seed;
        }
    }
}

TEST(GroupPositions, ChainsJoinJustUnderTheToleranceOnly) {
    for (const auto& [step, groups] : {std::pair{0.9e-6f, std::size_t{1}}, std::pair{1.1e-6f, std::size_t{200}}}) {
        std::vector<float> p;
        // Neighbours differ by one step on y and on z: 0.9e-6 links all 200 points into one group,
        // while 1.1e-6 leaves every point on its own.
        for (int k = 0; k < 200; ++k) p.insert(p.end(), {1.0f, float(k) * step, -float(k) * step});
        const std::vector<int> group = group_positions(200, p.data());
        EXPECT_EQ(GroupCount(group), groups) << step;
        EXPECT_EQ(group, reference::GroupPositions(200, p.data())) << step;
    }
    // A count of zero must not read the null positions.
    EXPECT_TRUE(group_positions(0, nullptr).empty());
}

// Vertex k at the k-th subnormal on x, all within a micrometre of the origin, and one triangle
// from vertex 0 to two far corners: every vertex takes the triangle's normal. A search comparing
// every crowded position with every other one takes seconds, minutes under the sanitizers.
TEST(SmoothNormals, CrowdedClusterTakesTheTriangleNormal) {
    constexpr int kVertices = 65536;
    Geometry g;
    g.pos.assign(3 * kVertices, 0.0f);
    // Vertex k has bit pattern k on x, the k-th subnormal, so all 65534 of them lie within the
    // tolerance of the origin and of each other.
    for (int k = 0; k < kVertices - 2; ++k) g.pos[3 * k] = std::bit_cast<float>(static_cast<std::uint32_t>(k));
    g.pos[3 * (kVertices - 2)] = 1.0f;
    g.pos[3 * (kVertices - 1) + 1] = 1.0f;
    // The far corners are 65534 and 65535, the highest values a 16-bit index can hold.
    g.idx = {0, kVertices - 2, kVertices - 1};
    const auto start = std::chrono::steady_clock::now();
    g.Smooth();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto face = g.N(0);
    EXPECT_NEAR(std::fabs(face[2]), 1.0f, 1e-6f);
    int other = 0;
    for (int v = 0; v < kVertices; ++v) other += g.N(v) != face;
    EXPECT_EQ(other, 0);
    // A search comparing every crowded position with every other one would make about 2e9
    // comparisons here.
    EXPECT_LT(seconds, 5.0);  // far above the time it takes, far below a quadratic search's
}

// The segment runs from p to q and counts only when it crosses the face from the +z side.
TEST(SegmentTriangle, OneSidedHitsWithBarycentrics) {
    const float t0[] = {0, 0, 0}, t1[] = {1, 0, 0}, t2[] = {0, 1, 0};  // normal +z
    struct Case {
        float p[3], q[3];
        int hit;
    };
    const Case cases[] = {
        {{0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 1},  // from the front
        {{0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, 0},  // from behind
        {{0.25f, 0.25f, 1}, {1.25f, 0.25f, 1}, 0},   // parallel
        {{2, 2, 1}, {2, 2, -1}, 0},                  // misses
        {{0.25f, 0.25f, 3}, {0.25f, 0.25f, 2}, 0},   // stops short
    };
    for (const auto& c : cases) {
        float w = 0, u = 0, v = 0, t = 0;
        EXPECT_EQ(segment_triangle_intersect(c.p, c.q, t0, t1, t2, w, u, v, t), c.hit);
        if (c.hit) {
            // From z = 1 to z = -1 the plane is crossed halfway, so t = 0.5; the point (0.25,
            // 0.25) gives u = v = 0.25 as the weights of t1 and t2, and w = 1 - u - v = 0.5 for
            // t0.
            EXPECT_FLOAT_EQ(t, 0.5f);
            EXPECT_FLOAT_EQ(u, 0.25f);
            EXPECT_FLOAT_EQ(v, 0.25f);
            EXPECT_FLOAT_EQ(w, 0.5f);
        }
    }
}

TEST(EulerToQuaternion, IdentityAndHalfTurn) {
    float q[4];
    euler_to_quaternion(q, 0, 0, 0);
    // q[0] is the component that is 1 for no rotation.
    EXPECT_EQ(q[0], 1.0f);
    EXPECT_EQ(q[1], 0.0f);
    euler_to_quaternion(q, 3.14159265f, 0, 0);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    // A half turn in the first angle moves everything into q[1], with a negative sign, while one
    // in the second angle gives q[2] = +1.
    EXPECT_NEAR(q[1], -1.0f, 1e-6f);
    euler_to_quaternion(q, 0, 3.14159265f, 0);
    EXPECT_NEAR(q[2], 1.0f, 1e-6f);
}

}  // namespace
