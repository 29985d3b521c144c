/*
 * Checks the geometry value types, box overlap and growth, and the temporary-object pool. The
 * first test makes, sets and frees each heap value and applies a transform. The second runs
 * overlap cases in both argument orders and grows a box. The third borrows the global pool's two
 * counters and puts them back at the end, so later tests see the pool unchanged.
 */
#include <gtest/gtest.h>

#include <limits>

#include "collision/geometry.h"
#include "collision/temp_pool.h"

using namespace kestrel;

namespace {

TEST(GeometryValues, MakeFillAndFree) {
    Vec3* v = vec3_new(1, 2, 3);
    EXPECT_EQ(vec3_set(v, 4, 5, 6), v);
    EXPECT_EQ(vec3_x(v), 4);
    EXPECT_EQ(vec3_y(v), 5);
    EXPECT_EQ(vec3_z(v), 6);

    Line3* line = line3_new(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(line3_set(line, 1, 2, 3, 4, 5, 6), line);
    EXPECT_EQ(line->origin.z, 3);
    EXPECT_EQ(line->direction.x, 4);

    Vec3 i{1, 0, 0}, j{0, 2, 0}, k{0, 0, 3}, pos{7, 8, 9};
    Mat3* m = mat3_new(&i, &j, &k);
    i.x = 5;  // copied, not referenced
    EXPECT_EQ(m->i.x, 1);
    EXPECT_EQ(mat3_set(m, &i, &j, &k)->i.x, 5);
    Xform3* x = xform3_new(m, &pos);
    EXPECT_EQ(x->mat.k.z, 3);
    EXPECT_EQ(xform3_set(x, m, &i)->pos.x, 5);
    // p.x*i + p.y*j + p.z*k + pos
    const Vec3 p = xform3_apply(Xform3{*m, pos}, {1, 1, 1});
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(p.z, 12);

    vec3_free(v);
    line3_free(line);
    mat3_free(m);
    xform3_free(x);
    // Each free is also called with nullptr, and the test passes only if that returns quietly.
    vec3_free(nullptr);
    line3_free(nullptr);
    mat3_free(nullptr);
    xform3_free(nullptr);
}

TEST(GeometryBoxes, Overlap) {
    const Box3 unit{{0, 0, 0}, {1, 1, 1}};
    struct Case {
        const char* name;
        Box3 other;
        bool overlaps;
    };
    // Touching boxes count as overlapping, as in the face and corner cases, while a gap of 0.01 on
    // z alone does not. The empty box overlaps nothing, not even another empty box.
    const Case cases[] = {
        {"apart on x", {{1.5f, 0, 0}, {2, 1, 1}}, false},
        {"apart on z only", {{0, 0, -3}, {1, 1, -0.01f}}, false},
        {"touching face", {{1, 0, 0}, {2, 1, 1}}, true},
        {"touching corner", {{1, 1, 1}, {2, 2, 2}}, true},
        {"inside", {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}}, true},
        {"empty", box3_empty(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box3_overlaps(unit, c.other), c.overlaps) << c.name;
        // Both argument orders must give the same answer.
        EXPECT_EQ(box3_overlaps(c.other, unit), c.overlaps) << c.name;
    }
    EXPECT_FALSE(box3_overlaps(box3_empty(), box3_empty()));

    Box3 b = box3_empty();
    box3_add(b, {1, -2, 3});
    // The NaN x leaves min.x and max.x at 1, while the same point's y and z still widen the box.
    box3_add(b, {std::numeric_limits<float>::quiet_NaN(), 5, -1});
    EXPECT_EQ(b.min.x, 1);
    EXPECT_EQ(b.max.x, 1);
    EXPECT_EQ(b.min.y, -2);
    EXPECT_EQ(b.max.y, 5);
    EXPECT_EQ(b.min.z, -1);
}

TEST(GeometryTempPool, RingsStartAsIdentityAndWrapTheirCounters) {
    const GeometryTempPool fresh;
    // Every entry of a fresh pool starts as the identity matrix, or the identity transform at the
    // origin.
    for (const Mat3& m : fresh.mats) EXPECT_EQ(m.j.y, 1);
    for (const Xform3& x : fresh.xforms) {
        EXPECT_EQ(x.mat.i.x, 1);
        EXPECT_EQ(x.mat.k.y, 0);
        EXPECT_EQ(x.pos.z, 0);
    }

    GeometryTempPool& pool = geometry_temp_pool;
    const uint32_t saved_mat = pool.mat_count, saved_xform = pool.xform_count;
    pool.mat_count = 0xFFFFFFFEu;  // two below the wrap
    // The indices show rings of 64, with the counter read before it advances. 0xFFFFFFFE gives
    // slot 62, 0xFFFFFFFF gives 63, and the wrap to 0 gives slot 0, which leaves the count at 1.
    EXPECT_EQ(geometry_temp_mat3(), &pool.mats[62]);
    EXPECT_EQ(geometry_temp_mat3(), &pool.mats[63]);
    EXPECT_EQ(geometry_temp_mat3(), &pool.mats[0]);
    EXPECT_EQ(pool.mat_count, 1u);
    pool.xform_count = 5;
    // The 64 calls go once round the ring: 5 + 64 = 69, and 69 mod 64 = 5, so the next call
    // returns slot 5 again.
    for (int n = 0; n < 64; ++n) geometry_temp_xform3();
    EXPECT_EQ(geometry_temp_xform3(), &pool.xforms[5]);
    // Restore the global counters for tests that run after this one.
    pool.mat_count = saved_mat;
    pool.xform_count = saved_xform;
}

}  // namespace
