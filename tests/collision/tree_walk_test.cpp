#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "collision/sweep.h"
#include "collision/support/mesh_helpers.h"
#include "collision/support/terrain_fixture.h"

using namespace kestrel;

namespace {

// Bounds, in the mesh's frame, of the sphere swept along the line (placed world space).
Box3 swept_bounds_in_mesh(const Line3& line, float r, const Xform3& place) {
    const Mat3& m = place.mat;
    const float det = mat3_det(m);
    const Vec3 c0 = vec3_cross(m.j, m.k) * (1 / det), c1 = vec3_cross(m.k, m.i) * (1 / det),
               c2 = vec3_cross(m.i, m.j) * (1 / det);
    const Mat3 inv{{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}};
    const Xform3 to_mesh{inv, mat3_apply(inv, -place.pos)};
    const Vec3 o = line.origin, e = line.origin + line.direction;
    Box3 box = box3_empty();
    for (int c = 0; c < 8; ++c)
        box3_add(box, xform3_apply(to_mesh, {(c & 1) ? std::max(o.x, e.x) + r : std::min(o.x, e.x) - r,
                                             (c & 2) ? std::max(o.y, e.y) + r : std::min(o.y, e.y) - r,
                                             (c & 4) ? std::max(o.z, e.z) + r : std::min(o.z, e.z) - r}));
    return box;
}

// Every triangle near the swept sphere (its box overlaps the swept bounds), in leaf order, against
// one shared record: the walk without its tree. `ties` counts records replaced at an equal time.
SweepHit test_every_triangle(const ColMesh& mesh, const Line3& line, float r, const Xform3& place,
                             SweepHit hit = {}, int* ties = nullptr) {
    const Box3 near = swept_bounds_in_mesh(line, r, place);
    for (const ColMeshNode* leaf : mesh.leaves)
        for (uint32_t index : leaf->tris) {
            const ColMeshTriangle& tri = mesh.tris[index];
            const Vec3 v[3] = {mesh.verts[tri.vert0], mesh.verts[tri.vert1], mesh.verts[tri.vert2]};
            Box3 box = box3_empty();
            for (const Vec3& p : v) box3_add(box, p);
            if (!box3_overlaps(box, near)) continue;
            const float before = hit.time;
            if (sweep_sphere_triangle(&hit, &line, r, xform3_apply(place, v[0]), xform3_apply(place, v[1]),
                                      xform3_apply(place, v[2]))) {
                hit.surface = tri.surface;
                hit.triangle = tri.index;
                if (ties && hit.time == before) ++*ties;
            }
        }
    return hit;
}

// Double-precision geometry for judging float results on slivers.
struct D3 {
    double x, y, z;
};
D3 to_d3(Vec3 v) { return {v.x, v.y, v.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(D3 a) { return std::sqrt(dot(a, a)); }

double distance_to_segment(D3 p, D3 a, D3 b) {
    const D3 ab = b - a;
    const double s = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return length(p - (a + ab * s));
}

// Distance from p to the triangle with unit normal n: to its plane when p lies over the face,
// else to the nearest edge.
double distance_to_triangle(D3 p, const D3 v[3], D3 n) {
    bool over = true;
    for (int e = 0; e < 3; ++e) over = over && dot(cross(n, v[(e + 1) % 3] - v[e]), p - v[e]) >= 0;
    if (over) return std::fabs(dot(n, p - v[0]));
    return std::min({distance_to_segment(p, v[0], v[1]), distance_to_segment(p, v[1], v[2]),
                     distance_to_segment(p, v[2], v[0])});
}

// The line's closest approach to the triangle; the distance is convex along the line.
double clearance(const Line3& line, const D3 v[3], D3 n) {
    const D3 o = to_d3(line.origin), d = to_d3(line.direction);
    double lo = 0, hi = 1;
    for (int k = 0; k < 100; ++k) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (distance_to_triangle(o + d * a, v, n) < distance_to_triangle(o + d * b, v, n))
            hi = b;
        else
            lo = a;
    }
    return distance_to_triangle(o + d * lo, v, n);
}

bool same_record(const SweepHit& a, const SweepHit& b) {
    return a.time == b.time && a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z &&
           a.surface == b.surface && a.triangle == b.triangle;
}

Mat3 turn_and_scale(float yaw_deg, float pitch_deg, Vec3 scale) {
    const float y = yaw_deg * 3.14159265f / 180, p = pitch_deg * 3.14159265f / 180;
    const Vec3 i{std::cos(y), 0, -std::sin(y)};
    const Vec3 j{0, std::cos(p), std::sin(p)};
    const Vec3 j2 = vec3_normalize(j - i * vec3_dot(i, j));
    const Vec3 k = vec3_cross(i, j2);
    return {i * scale.x, j2 * scale.y, k * scale.z};
}

// The box-tree walk skips only triangles that cannot change the record: it finds the same time,
// normal and triangle as testing every triangle near the swept sphere directly.
TEST(ColMeshWalk, MatchesTestingEveryTriangle) {
    ColMeshPtr terrain(terrain_mesh(40));
    const Xform3 placements[] = {
        placement({0, 0, 0}),
        placement({-20, 3, 5}, turn_and_scale(30, 10, {1, 1, 1})),
        placement({5, -2, -30}, turn_and_scale(-70, 25, {2, 0.5f, 1.5f})),
    };
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(0, 1);
    int hits = 0, runs = 0;
    for (const Xform3& place : placements) {
        for (int n = 0; n < 400; ++n) {
            // Long slanted rays through the ground, lines that stay above it, and short moves that
            // start just above it (local frame).
            const float r = n % 3 == 0 ? 0.0f : n % 3 == 1 ? 0.3f : 1.5f;
            Vec3 a{unit(rng) * 40, 0, unit(rng) * 40}, b;
            switch (n % 4) {
                case 0:
                case 1:
                    a.y = kTerrainMaxHeight + r + unit(rng) * 4;
                    b = {a.x + (unit(rng) - 0.5f) * 60, -kTerrainMaxHeight - unit(rng) * 20, a.z + (unit(rng) - 0.5f) * 60};
                    break;
                case 2:
                    a.y = kTerrainMaxHeight + r + 0.1f;
                    b = {unit(rng) * 40, a.y + unit(rng), unit(rng) * 40};
                    break;
                default:
                    a.y = terrain_height(a.x, a.z) + r + unit(rng) * 0.3f;
                    b = a + Vec3{unit(rng) - 0.5f, -unit(rng), unit(rng) - 0.5f};
            }
            const Vec3 wa = xform3_apply(place, a);
            const Line3 line{wa, xform3_apply(place, b) - wa};
            const SweepHit direct = test_every_triangle(*terrain, line, r, place);
            SweepHit walked;
            const bool hit = colmesh_sweep(terrain.get(), &line, r, &place, &walked);
            ++runs;
            ASSERT_EQ(hit, direct.time < 1.0f) << "run " << runs;
            EXPECT_EQ(walked.time, direct.time) << "run " << runs;
            EXPECT_TRUE(walked.normal.x == direct.normal.x && walked.normal.y == direct.normal.y &&
                        walked.normal.z == direct.normal.z) << "run " << runs;
            EXPECT_EQ(walked.triangle, direct.triangle) << "run " << runs;
            hits += hit;
        }
    }
    EXPECT_GT(hits, runs / 2);
}

// Lines at the limits of what the walk may skip: starts up to 0.0012 inside a face, edge or corner
// (hits at negative times, many steps long when the motion is nearly tangential), rays grazing a
// surface with tiny radii (where the edge test rounds most), straight drops onto shared edges and
// vertices and onto repeated triangles (equal times: the later triangle must win), against meshes
// placed far from the origin or by badly conditioned matrices. The walk must still report exactly
// what testing every triangle reports.
TEST(ColMeshWalk, MatchesTestingEveryTriangleAtTheLimits) {
    std::mt19937 rng(977);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto random_dir = [&] { return Vec3{unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f}; };

    std::vector<Tri> grid, soup;  // a flat grid of unit squares; triangles, a third of them repeated
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x) {
            const float fx = float(x), fz = float(z);
            grid.push_back({Vec3{fx, 0, fz}, Vec3{fx, 0, fz + 1}, Vec3{fx + 1, 0, fz}});
            grid.push_back({Vec3{fx + 1, 0, fz}, Vec3{fx, 0, fz + 1}, Vec3{fx + 1, 0, fz + 1}});
        }
    for (int n = 0; n < 150; ++n) {
        const Vec3 c = Vec3{unit(rng), unit(rng), unit(rng)} * 16;
        const Tri t{c + random_dir() * 4, c + random_dir() * 4, c + random_dir() * 4};
        soup.push_back(t);
        if (n % 3 == 0) soup.insert(soup.begin() + rng() % soup.size(), t);
    }
    ColMeshPtr meshes[] = {mesh_of(grid), mesh_of(soup), ColMeshPtr(terrain_mesh(24))};
    const Xform3 placements[] = {
        placement({0, 0, 0}),
        placement({20000, -9000, 15000}, turn_and_scale(33, 21, {1, 1, 1})),
        placement({-30000, 40000, 7000}, turn_and_scale(-60, 5, {0.5f, 2, 1})),
        placement({5, -2, -30}, turn_and_scale(-70, 25, {2, 0.5f, 1.5f})),
        placement({-900, 1500, 30}, {{0.6f, 0.8f, 0}, {0.6004f, 0.7997f, 0.0005f}, {0, 0.1f, 2}}),  // skewed
    };
    const float radii[] = {0, 0.001f, 0.01f, 0.3f, 1.5f};

    int runs = 0, hits = 0, negative = 0, ties = 0;
    for (const Xform3& place : placements)
        for (const ColMeshPtr& mesh : meshes)
            for (int n = 0; n < 600; ++n) {
                // A point on a random triangle (a corner, a point of an edge, or inside), in world space.
                const ColMeshTriangle& tri = mesh->tris[rng() % mesh->tris.size()];
                const Vec3 p0 = xform3_apply(place, mesh->verts[tri.vert0]);
                const Vec3 p1 = xform3_apply(place, mesh->verts[tri.vert1]);
                const Vec3 p2 = xform3_apply(place, mesh->verts[tri.vert2]);
                const Vec3 face = vec3_normalize(vec3_cross(p1 - p0, p2 - p0));
                if (!vec3_finite(face)) continue;
                float a = unit(rng), b = unit(rng);
                if (a + b > 1) a = 1 - a, b = 1 - b;
                if (n % 5 == 0) a = b = 0;
                if (n % 5 == 1) a = 0;
                const Vec3 at = p0 + (p1 - p0) * a + (p2 - p0) * b;
                const float r = radii[rng() % 5];
                const Vec3 along = vec3_normalize(vec3_cross(face, random_dir()));
                const float pen = unit(rng) * 0.0012f;  // how far the start lies inside the tolerance
                Line3 line;
                switch (n % 4) {
                    case 0: {  // from inside a face, nearly tangential or straight in
                        const float in = unit(rng) < 0.5f ? 1e-4f * unit(rng) : unit(rng);
                        const float len = unit(rng) < 0.5f ? 0.01f + unit(rng) : 5 + unit(rng) * 30;
                        line = {at + face * (r - pen), (along - face * in) * len};
                        break;
                    }
                    case 1: {  // from inside an edge's or corner's reach, tangentially
                        const Vec3 edge = vec3_normalize(p1 - p0);
                        const float turn = unit(rng) * 3.14159f;
                        const Vec3 out =
                            vec3_normalize(face * std::sin(turn) + vec3_cross(edge, face) * std::cos(turn));
                        const Vec3 d =
                            vec3_cross(out, edge) + edge * ((unit(rng) - 0.5f) * 40) - out * (1e-3f * unit(rng));
                        line = {(n % 5 == 0 ? p0 : p0 + (p1 - p0) * unit(rng)) + out * (r - pen),
                                d * (unit(rng) < 0.5f ? 0.05f : 1 + unit(rng) * 20)};
                        break;
                    }
                    case 2: {  // grazing the surface from a few units away
                        const Vec3 o = at + face * (r + 0.01f * unit(rng) - 0.005f) - along * (10 * unit(rng));
                        line = {o, along * 20 - face * (0.01f * unit(rng))};
                        break;
                    }
                    default: {  // straight in from above, through the point
                        const float height = r + 1 + 3 * unit(rng);
                        line = {at + face * height, face * (-2 * height)};
                    }
                }
                // Some queries continue a record that an earlier target left.
                SweepHit start;
                if (n % 7 == 0) start.time = 0.5f * unit(rng);
                const SweepHit direct = test_every_triangle(*mesh, line, r, place, start, &ties);
                SweepHit walked = start;
                const bool hit = colmesh_sweep(mesh.get(), &line, r, &place, &walked);
                ++runs;
                EXPECT_EQ(hit, !same_record(direct, start)) << "run " << runs;
                EXPECT_TRUE(same_record(walked, direct))
                    << "run " << runs << ": walked t=" << walked.time << " triangle " << walked.triangle
                    << ", every triangle t=" << direct.time << " triangle " << direct.triangle;
                hits += hit;
                negative += hit && direct.time < 0;
            }
    // The cases that matter did occur.
    EXPECT_GT(hits, runs / 2);
    EXPECT_GT(negative, runs / 10);
    EXPECT_GT(ties, runs / 20);
}

// Small triangles placed far from the origin are rounded to coarse world-space floats, which tilts
// them: rays and spheres that graze such a face, or skim past it, must still find exactly what
// testing every triangle finds, under turned and mirrored placements.
TEST(ColMeshWalk, MatchesTestingEveryTriangleFarFromTheOrigin) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto random_dir = [&] { return Vec3{unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f}; };
    std::vector<Tri> soup;  // half of them 0.05 across, half 0.5
    for (int n = 0; n < 400; ++n) {
        const Vec3 c = Vec3{unit(rng), unit(rng), unit(rng)} * 4;
        const float size = n % 2 ? 0.05f : 0.5f;
        soup.push_back({c + random_dir() * size, c + random_dir() * size, c + random_dir() * size});
    }
    ColMeshPtr mesh = mesh_of(soup);
    const Xform3 placements[] = {
        placement({100000, -50000, 70000}, {{0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1}}),
        placement({100000, -50000, 70000}, {{0.6f, 0, 0.8f}, {0, 1, 0}, {0.8f, 0, -0.6f}}),  // mirrors
        placement({-3000, 2000, 1000}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}),
    };
    int runs = 0, hits = 0;
    for (const Xform3& place : placements)
        for (int n = 0; n < 8000; ++n) {
            const ColMeshTriangle& tri = mesh->tris[rng() % mesh->tris.size()];
            const Vec3 p0 = xform3_apply(place, mesh->verts[tri.vert0]);
            const Vec3 p1 = xform3_apply(place, mesh->verts[tri.vert1]);
            const Vec3 p2 = xform3_apply(place, mesh->verts[tri.vert2]);
            const Vec3 face = vec3_normalize(vec3_cross(p1 - p0, p2 - p0));
            if (!vec3_finite(face)) continue;
            float a = unit(rng), b = unit(rng);
            if (a + b > 1) a = 1 - a, b = 1 - b;
            const Vec3 at = p0 + (p1 - p0) * a + (p2 - p0) * b;
            const Vec3 along = vec3_normalize(vec3_cross(face, random_dir()));
            const float r = n % 3 == 0 ? 0.0f : n % 3 == 1 ? 0.002f : 0.05f;
            const float len = 0.5f + unit(rng) * 10;
            // From within a few thousandths of touching the face, almost along it.
            const Vec3 o = at + face * (r + (unit(rng) - 0.6f) * 0.002f) - along * (len * unit(rng));
            const Line3 line{o, (along + face * ((unit(rng) - 0.5f) * 0.02f)) * len};
            const SweepHit direct = test_every_triangle(*mesh, line, r, place);
            SweepHit walked;
            colmesh_sweep(mesh.get(), &line, r, &place, &walked);
            ++runs;
            hits += direct.time < 1.0f;
            EXPECT_TRUE(same_record(walked, direct))
                << "run " << runs << " r " << r << ": walked t=" << walked.time << " triangle " << walked.triangle
                << ", every triangle t=" << direct.time << " triangle " << direct.triangle;
        }
    EXPECT_GT(hits, runs / 5);
}

// A sliver far from the origin under a turn (edges 210,464, 105,232 and 105,232; twice its area
// 5,586), passed by a sphere of radius 50,000 whose centre keeps 51,969 from it: neither testing
// the triangle nor walking the tree reports a contact. (The float product of two edges tilted the
// normal by 0.028 along the edges, and the edge test then found one about 2,000 too near.)
TEST(ColMeshWalk, FarSliverPassedByALargeSphere) {
    const Tri sliver{Vec3{745939.562f, 413770.25f, 649223.688f}, Vec3{731261.25f, 430423.344f, 546359.75f},
                     Vec3{716582.938f, 447076.406f, 443495.75f}};
    const ColMeshPtr mesh = mesh_of({sliver});
    const Xform3 turn = placement({0, 0, 0}, {{-0.133514628f, -0.385864735f, 0.912842929f},
                                              {0.365045547f, -0.875475585f, -0.316676855f},
                                              {0.921366155f, 0.290948272f, 0.257746994f}});
    const Line3 line{{563294.188f, -429627.844f, 672989.062f}, {74620.8125f, -58844.1562f, -64816.5f}};
    const float r = 50000;
    const Vec3 p[3] = {xform3_apply(turn, sliver[0]), xform3_apply(turn, sliver[1]), xform3_apply(turn, sliver[2])};
    const D3 v[3] = {to_d3(p[0]), to_d3(p[1]), to_d3(p[2])};
    const D3 area = cross(v[1] - v[0], v[2] - v[0]);
    ASSERT_NEAR(length(area), 5586, 1);
    ASSERT_NEAR(clearance(line, v, area * (1 / length(area))), 51969, 1);

    SweepHit alone;
    EXPECT_FALSE(sweep_sphere_triangle(&alone, &line, r, p[0], p[1], p[2])) << "t=" << alone.time;
    SweepHit walked;
    EXPECT_FALSE(colmesh_sweep(mesh.get(), &line, r, &turn, &walked)) << "t=" << walked.time;
    EXPECT_TRUE(same_record(walked, test_every_triangle(*mesh, line, r, turn)));
}

// Slivers (a corner within 1e-4 to 1e-7 of the length from the opposite edge, so thin that the
// float cross product of two edges is mostly rounding) at scales from 1e-2 to 1e6, as stored, turned,
// and turned, mirrored and moved. The walk must report what testing every triangle reports; and one
// sliver's test alone must find the true contact (double precision) wherever that is clear by
// 0.1% of the radius: no hit when the line keeps farther away or meets the back, else a hit where
// the sphere just touches.
TEST(ColMeshWalk, SliversMatchTestingEveryTriangleAndTheTrueContact) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto random_dir = [&] {
        const D3 v{unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5};
        return v * (1 / length(v));
    };
    const auto to_vec3 = [](D3 v) { return Vec3{float(v.x), float(v.y), float(v.z)}; };
    const auto turn = [&](bool mirror) {  // rows of a random rotation, rounded to floats
        D3 i = random_dir(), j = random_dir();
        j = j - i * dot(i, j);
        j = j * (1 / length(j));
        const D3 k = mirror ? cross(j, i) : cross(i, j);
        return Mat3{to_vec3(i), to_vec3(j), to_vec3(k)};
    };
    int runs = 0, misses = 0, contacts = 0;
    for (const double scale : {1e-2, 1.0, 1e2, 1e4, 1e6}) {
        std::vector<Tri> slivers;
        for (int n = 0; n < 40; ++n) {
            const D3 c = D3{1, 1, 1} * (0.5 * scale) + D3{unit(rng), unit(rng), unit(rng)} * (0.5 * scale);
            const D3 u = random_dir();
            D3 w = random_dir();
            w = w - u * dot(u, w);
            const double len = scale * (0.05 + 0.2 * unit(rng));
            const D3 a = c - u * (len / 2), b = c + u * (len / 2);
            const double thin = len * std::pow(10.0, -4 - 3 * unit(rng));
            const D3 apex = a + u * (len * (0.05 + 0.9 * unit(rng))) + w * (thin / length(w));
            const Vec3 v[3] = {to_vec3(a), to_vec3(apex), to_vec3(b)};
            const int first = n % 3, step = n % 2 ? 1 : 2;  // every corner first, both windings
            slivers.push_back({v[first], v[(first + step) % 3], v[(first + 2 * step) % 3]});
        }
        ColMeshPtr mesh = mesh_of(slivers);
        const Xform3 placements[] = {placement({0, 0, 0}), placement({0, 0, 0}, turn(false)),
                                     placement(to_vec3(D3{0.3, -0.2, 0.1} * scale), turn(true))};
        for (const Xform3& place : placements)
            for (int n = 0; n < 300; ++n) {
                const Tri& tri = slivers[rng() % slivers.size()];
                const Vec3 p[3] = {xform3_apply(place, tri[0]), xform3_apply(place, tri[1]),
                                   xform3_apply(place, tri[2])};
                const D3 v[3] = {to_d3(p[0]), to_d3(p[1]), to_d3(p[2])};
                const D3 area = cross(v[1] - v[0], v[2] - v[0]);
                if (length(area) == 0) continue;  // rounded to a line
                const D3 face = area * (1 / length(area));
                // A line past a point of the sliver, at about the radius (a ray: right by it),
                // mostly into the front.
                const int e = int(rng() % 3);
                const D3 at = v[e] + (v[(e + 1) % 3] - v[e]) * unit(rng);
                const double r = n % 5 == 0 ? 0 : 0.2 * scale * std::pow(10.0, -2 * unit(rng));
                D3 dir = random_dir();
                if ((dot(dir, face) > 0) == (unit(rng) < 0.8)) dir = dir * -1;
                D3 off = random_dir();
                off = off - dir * dot(dir, off);
                const double pass = r > 0 ? r * (1 + 0.1 * (unit(rng) - 0.5)) : scale * 1e-6 * unit(rng);
                const double len = r * (4 + 4 * unit(rng)) + 0.05 * scale;
                const Vec3 o = to_vec3(at + off * (pass / length(off)) - dir * (len / 2));
                const Line3 line{o, to_vec3(at + off * (pass / length(off)) + dir * (len / 2)) - o};

                const SweepHit direct = test_every_triangle(*mesh, line, float(r), place);
                SweepHit walked;
                colmesh_sweep(mesh.get(), &line, float(r), &place, &walked);
                ++runs;
                EXPECT_TRUE(same_record(walked, direct))
                    << "scale " << scale << " run " << runs << ": walked t=" << walked.time << " triangle "
                    << walked.triangle << ", every triangle t=" << direct.time << " triangle " << direct.triangle;

                if (r == 0) continue;
                SweepHit alone;
                const bool hit = sweep_sphere_triangle(&alone, &line, float(r), p[0], p[1], p[2]);
                const D3 d = to_d3(line.direction);
                const double margin = 1e-3 * r, facing = dot(face, d) / length(d);
                const double closest = clearance(line, v, face);
                if (facing > 1e-3 || (facing < -1e-3 && closest > r + margin)) {
                    ++misses;
                    EXPECT_FALSE(hit) << "scale " << scale << " run " << runs << ": t=" << alone.time
                                      << ", closest approach " << closest / r << " r, facing " << facing;
                } else if (facing < -1e-3 && closest < r - margin &&
                           distance_to_triangle(to_d3(line.origin), v, face) > r + margin) {
                    ++contacts;
                    ASSERT_TRUE(hit) << "scale " << scale << " run " << runs;
                    const double touch =
                        distance_to_triangle(to_d3(line.origin) + d * alone.time, v, face);
                    EXPECT_NEAR(touch / r, 1.0, 1e-3) << "scale " << scale << " run " << runs << ": t=" << alone.time;
                }
            }
    }
    // Both kinds of clear answer did occur.
    EXPECT_GT(misses, runs / 6);
    EXPECT_GT(contacts, runs / 6);
}

}  // namespace
