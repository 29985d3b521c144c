#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/SmoothNormals.h"
#include "engine/Vector.h"

using namespace kestrel;

namespace {

struct Geometry {
    std::vector<float> pos;
    std::vector<std::uint16_t> idx;  // stored order
    std::vector<float> nrm;

    void Smooth() {
        nrm.assign(pos.size(), -7.0f);
        smooth_vertex_normals(static_cast<int>(idx.size() / 3), static_cast<int>(pos.size() / 3), idx.data(),
                              pos.data(), nrm.data());
    }
    std::array<float, 3> N(int v) const { return {nrm[3 * v], nrm[3 * v + 1], nrm[3 * v + 2]}; }
};

// Two triangles meeting along the edge of vertices 1, 2 and their copies 3, 4, which sit
// (dx, dy, dz) away; the faces point different ways.
Geometry Hinge(float dx, float dy, float dz) {
    Geometry g;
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
    for (const Case c : {Case{5e-7f, 5e-7f, 5e-7f, true}, {2e-6f, 0, 0, false}, {0, 0, 2e-6f, false},
                         {0, 0, 0, true}}) {
        Geometry g = Hinge(c.dx, c.dy, c.dz);
        g.Smooth();
        const auto a = g.N(1), b = g.N(3);
        const bool same = std::fabs(a[0] - b[0]) < 1e-6f && std::fabs(a[1] - b[1]) < 1e-6f &&
                          std::fabs(a[2] - b[2]) < 1e-6f;
        EXPECT_EQ(same, c.shared) << c.dx << " " << c.dy << " " << c.dz;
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
    g.idx = {0, 1, 2, 3, 1, 0,  // zero area: two corners at one position
             4, 4, 4};
    g.Smooth();
    for (int v = 0; v < 4; ++v) {
        const auto n = g.N(v);
        EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << v;
    }
    EXPECT_NEAR(std::fabs(g.N(0)[2]), 1.0f, 1e-6f);
    EXPECT_EQ(g.N(4), (std::array<float, 3>{0, 0, 0}));  // no direction at all
}

TEST(SmoothNormals, HighIndicesAreUnsignedAndOutOfRangeTrianglesIgnored) {
    Geometry g;
    g.pos.assign(3 * 40000, 0.0f);
    for (int v = 0; v < 40000; ++v) g.pos[3 * v] = static_cast<float>(v);
    g.pos[3 * 39999 + 1] = 1.0f;  // lift one so the triangle has area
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
    smooth_vertex_normals(2, 6, g.idx.data(), g.pos.data(), g.nrm.data());
    EXPECT_EQ(g.nrm, first);

    std::vector<float> out(3, -7.0f);
    smooth_vertex_normals(0, 0, g.idx.data(), g.pos.data(), out.data());
    EXPECT_EQ(out, (std::vector<float>{-7, -7, -7}));
}

TEST(SmoothNormals, TriangleVertexIndexCountsFromTheLastStored) {
    const std::uint16_t idx[] = {4, 5, 6, 40000, 8, 9};
    EXPECT_EQ(triangle_vertex_index(0, 0, idx), 6);
    EXPECT_EQ(triangle_vertex_index(0, 2, idx), 4);
    EXPECT_EQ(triangle_vertex_index(1, 2, idx), 40000);
}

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
    EXPECT_EQ(q[0], 1.0f);
    EXPECT_EQ(q[1], 0.0f);
    euler_to_quaternion(q, 3.14159265f, 0, 0);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[1], -1.0f, 1e-6f);
    euler_to_quaternion(q, 0, 3.14159265f, 0);
    EXPECT_NEAR(q[2], 1.0f, 1e-6f);
}

}  // namespace
