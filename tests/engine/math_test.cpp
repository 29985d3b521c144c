/*
 * Unit tests of TMatrix, TVector, TQuaternion and the bounds helpers. The expected grids fix the
 * matrix layout in use: translation sits in row 3 (grid[3][0..2]), and rotations and scales act on
 * rows 0 to 2. grid_of, expect_grid and identity let a case state a whole 4x4 matrix as nested
 * lists and compare it with a tolerance; a tolerance of 0 demands exact equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/BoundsHelpers.h"
#include "engine/Matrix.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

using namespace kestrel;

namespace {

using Grid = std::vector<std::vector<float>>;  // 4 rows of 4

// Copies a matrix into nested vectors so one matrix's values can serve as the expected grid for
// another.
Grid grid_of(const TMatrix& m) {
    Grid g(4, std::vector<float>(4));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) g[i][j] = m.grid[i][j];
    return g;
}

// EXPECT_NEAR with tol 0 passes only on equal values, which the exact-layout tests rely on.
void expect_grid(const TMatrix& m, const Grid& want, const std::string& what, float tol = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.grid[i][j], want[i][j], tol) << what << " at [" << i << "][" << j << "]";
}

// A new TMatrix is all zeros, so tests start from LoadIdentity through this helper.
TMatrix identity() {
    TMatrix m;
    m.LoadIdentity();
    return m;
}

const Grid kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

TEST(Matrix, NewIsZeroAndLoadIdentityGivesIdentity) {
    TMatrix m;
    expect_grid(m, Grid(4, std::vector<float>(4, 0.0f)), "new", 0.0f);
    m.LoadIdentity();
    expect_grid(m, kIdentity, "identity", 0.0f);
}

TEST(Matrix, CopyOverwriteAndCopyAreIndependent) {
    TMatrix a = identity();
    a.Translate(1, 2, 3);
    // Copy returns a separate matrix: scaling a by 5 afterwards leaves c's [0][0] at 1.
    auto c = a.Copy();
    a.Scale(5, 5, 5);
    EXPECT_FLOAT_EQ(c->grid[0][0], 1.0f);
    TMatrix b;
    b.Overwrite(a);
    expect_grid(b, grid_of(a), "overwrite", 0.0f);
}

// A.Multiply(B) leaves B x A in A on columns 0..2 and never touches A's column 3.
TEST(Matrix, MultiplyPutsOtherFirstAndKeepsColumn3) {
    TMatrix moved = identity();
    moved.Translate(1, 2, 3);
    TMatrix yawed = identity();
    yawed.RotateYaw(90);

    struct Case {
        std::string name;
        TMatrix self, other;
        Grid want;
    };
    TMatrix odd_col3 = identity();
    odd_col3.grid[0][3] = 7;
    odd_col3.grid[3][3] = 9;
    TMatrix scaled = identity();
    scaled.Scale(2, 3, 4);
    // In translate.Multiply(yaw), row 3 is yaw's (0,0,0,1) times the translate matrix, so (1,2,3)
    // stays. In yaw.Multiply(translate), row 3 is (1,2,3,1) times the yaw matrix, giving x = 3, y
    // = 2, z = -1. For column 3, a full product would make [0][3] = 2 x 7 = 14, yet it stays 7.
    const std::vector<Case> cases = {
        // A point is rotated by the other first, then moved: translation stays (1, 2, 3).
        {"translate.Multiply(yaw)", moved, yawed, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}}},
        // The other way round the translation is carried by the rotation.
        {"yaw.Multiply(translate)", yawed, moved, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {3, 2, -1, 1}}},
        // Column 3 of self survives even where a full product would change it.
        {"column 3 kept", odd_col3, scaled, {{2, 0, 0, 7}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 9}}},
    };
    for (const Case& c : cases) {
        TMatrix m = c.self;
        m.Multiply(c.other);
        expect_grid(m, c.want, c.name);
    }
}

TEST(Matrix, SingleRotationsOnIdentity) {
    struct Case {
        std::string name;
        std::function<void(TMatrix&)> op;
        Grid want;
    };
    // These cases fix the sign conventions. Yaw turns about y, with +90 sending row 0 to (0,0,-1).
    // Pitch turns about x, with +90 sending row 1 to (0,0,1). Roll turns about z, with +90 sending
    // row 0 to (0,1,0).
    const std::vector<Case> cases = {
        {"yaw 90", [](TMatrix& m) { m.RotateYaw(90); }, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}},
        {"pitch 90", [](TMatrix& m) { m.RotatePitch(90); }, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}},
        {"roll 90", [](TMatrix& m) { m.RotateRoll(90); }, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"yaw -30",
         [](TMatrix& m) { m.RotateYaw(-30); },
         {{0.8660254f, 0, 0.5f, 0}, {0, 1, 0, 0}, {-0.5f, 0, 0.8660254f, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        TMatrix m = identity();
        c.op(m);
        expect_grid(m, c.want, c.name);
    }
}

// Rotate(p, y, r) is yaw, then pitch, then roll on the matrix; translation never moves.
TEST(Matrix, RotateIsYawThenPitchThenRollAndKeepsTranslation) {
    struct Angles {
        float p, y, r;
    };
    for (const Angles a : std::vector<Angles>{{30, 45, 60}, {-80, 170, 5}, {90, -90, 90}}) {
        TMatrix base = identity();
        base.Translate(4, -5, 6);
        // Rolling first gives a non-identity frame, so a wrong order of yaw, pitch and roll shows
        // up in the comparison.
        base.RotateRoll(17);  // a non-trivial starting frame
        TMatrix once = base, stepwise = base;
        once.Rotate(a.p, a.y, a.r);
        stepwise.RotateYaw(a.y);
        stepwise.RotatePitch(a.p);
        stepwise.RotateRoll(a.r);
        const std::string name = "Rotate(" + std::to_string(a.p) + "," + std::to_string(a.y) + "," +
                                 std::to_string(a.r) + ")";
        expect_grid(once, grid_of(stepwise), name);
        // Row 3 is compared exactly, so Rotate must leave the translation untouched.
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(once.grid[3][j], base.grid[3][j]) << name;
    }
    // Swapping the order gives a different matrix.
    TMatrix a = identity(), b = identity();
    a.Rotate(30, 45, 0);
    b.RotatePitch(30);
    b.RotateYaw(45);
    // Rotate(30, 45, 0) applies yaw 45 before pitch 30; doing pitch first changes grid[0][1] by
    // more than 0.1.
    EXPECT_GT(std::fabs(a.grid[0][1] - b.grid[0][1]), 0.1f);
}

TEST(Matrix, TranslateMovesAlongOwnScaledAxes) {
    struct Case {
        std::string name;
        std::function<void(TMatrix&)> before;
        std::vector<float> row3;
    };
    // Translate moves along the matrix's own axes. With scale 2 the row becomes (2,4,6). With yaw
    // 90 the step (1,2,3) lands at (3,2,-1). An earlier move of 10 on x adds to give 11.
    const std::vector<Case> cases = {
        {"identity", [](TMatrix&) {}, {1, 2, 3, 1}},
        {"scaled 2", [](TMatrix& m) { m.Scale(2, 2, 2); }, {2, 4, 6, 1}},
        {"yawed 90", [](TMatrix& m) { m.RotateYaw(90); }, {3, 2, -1, 1}},
        {"already moved", [](TMatrix& m) { m.Translate(10, 0, 0); }, {11, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        TMatrix m = identity();
        c.before(m);
        m.Translate(1, 2, 3);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.grid[3][j], c.row3[j], 1e-5f) << c.name << " column " << j;
    }
    TMatrix s = identity();
    s.Translate(1, 2, 3);
    // Scaling after a move changes only rows 0 to 2, so the translation (1,2,3) stays put.
    s.Scale(2, 3, 4);
    expect_grid(s, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}}, "scale keeps row 3");
}

TEST(Matrix, InverseUndoesRigidTransformsOnly) {
    TMatrix rigid = identity();
    rigid.Translate(3, -2, 7);
    rigid.Rotate(20, 130, -45);
    const Grid before = grid_of(rigid);
    // Inverse returns a new matrix and leaves rigid unchanged; its column 3 must be exactly 0, 0,
    // 0, 1.
    auto inv = rigid.Inverse();
    expect_grid(rigid, before, "self unchanged", 0.0f);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(inv->grid[j][3], 0.0f);
    EXPECT_EQ(inv->grid[3][3], 1.0f);

    TMatrix product = rigid;
    product.Multiply(*inv);
    expect_grid(product, kIdentity, "inverse x rigid");
    TMatrix other = *inv;
    other.Multiply(rigid);
    expect_grid(other, kIdentity, "rigid x inverse");

    TMatrix scaled = rigid;
    scaled.Scale(2, 2, 2);
    TMatrix p2 = scaled;
    p2.Multiply(*scaled.Inverse());
    // With scale 2 the product's [0][0] is 4 (2 x 2), the value a transposed rather than inverted
    // 3x3 part gives, not 1.
    EXPECT_NEAR(p2.grid[0][0], 4.0f, 1e-4f) << "scale is not undone";
}

TEST(Vector, CompareIsTolerantAndOrderedXYZ) {
    struct Case {
        TVector a, b;
        int want;
    };
    auto v = [](float x, float y, float z) { return *TVector::Create(x, y, z); };
    // x is compared first, then y, then z, each with a tolerance. A 0.00005 difference counts as
    // equal and passes the decision on, while 0.0002 on z already decides.
    const std::vector<Case> cases = {
        {v(0, 0, 0), v(0.00005f, 5, 5), -1},
        {v(0, 0, 0), v(0.00005f, 0.00005f, 0.00005f), 0},
        {v(1, 0, 0), v(0, 9, 9), 1},
        {v(0, 2, -9), v(0, 1, 9), 1},
        {v(0, 0, -1), v(0, 0, 1), -1},
        {v(0, 0, 0.0002f), v(0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Compare(c.b), c.want) << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << ","
                                            << c.b.y << "," << c.b.z;
        // Swapping the operands must negate the result.
        EXPECT_EQ(c.b.Compare(c.a), -c.want);
    }
}

TEST(Vector, ArithmeticReturnsNewVectors) {
    auto a = TVector::Create(1, 2, 3);
    auto b = TVector::Create(4, -5, 6);
    struct Case {
        std::string name;
        std::shared_ptr<TVector> got;
        float x, y, z;
    };
    // Worked cross product: (1,2,3) x (4,-5,6) = (2*6 - 3*-5, 3*4 - 1*6, 1*-5 - 2*4) = (27, 6,
    // -13).
    const std::vector<Case> cases = {
        {"add", a->Add(*b), 5, -3, 9},
        {"subtract", a->Subtract(*b), -3, 7, -3},
        {"multiply", a->Multiply(2), 2, 4, 6},
        {"divide", a->Divide(2), 0.5f, 1, 1.5f},
        {"cross", a->Cross(*b), 27, 6, -13},
        {"x cross y", TVector::Create(1, 0, 0)->Cross(*TVector::Create(0, 1, 0)), 0, 0, 1},
        {"copy", a->Copy(), 1, 2, 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.got) << c.name;
        EXPECT_FLOAT_EQ(c.got->x, c.x) << c.name;
        EXPECT_FLOAT_EQ(c.got->y, c.y) << c.name;
        EXPECT_FLOAT_EQ(c.got->z, c.z) << c.name;
    }
    EXPECT_FLOAT_EQ(a->x, 1);  // operands untouched
    // Dot is 4 - 10 + 18 = 12, and b's squared length is 16 + 25 + 36 = 77.
    EXPECT_FLOAT_EQ(a->Dot(*b), 12);
    EXPECT_FLOAT_EQ(b->SquaredLength(), 77);
}

TEST(Vector, LengthSettersAndTheZeroVector) {
    auto v = TVector::Create(3, 0, 4);
    EXPECT_FLOAT_EQ(v->Length(), 5);
    // SetLength returns 0 and scales in place: (3,0,4) has length 5, so length 10 doubles it to
    // (6,0,8).
    EXPECT_EQ(v->SetLength(10), 0.0f);
    EXPECT_FLOAT_EQ(v->x, 6);
    EXPECT_FLOAT_EQ(v->z, 8);
    v->Normalize();
    EXPECT_FLOAT_EQ(v->Length(), 1);

    auto zero = TVector::Create(0, 0, 0);
    // The zero vector has no direction; SetLength still returns 0 but leaves a non-finite x.
    EXPECT_EQ(zero->SetLength(1), 0.0f);
    EXPECT_FALSE(std::isfinite(zero->x));
}

TEST(Vector, YawAndPitchAngles) {
    struct Case {
        float x, y, z, yaw, pitch;
    };
    // Yaw is 0 along +z and -90 along +x, so (-1,0,-1) gives 135. Pitch is negative upward, -90
    // for +y, and (1,-1,1) gives atan(1/sqrt 2) = 35.26 degrees.
    const std::vector<Case> cases = {
        {0, 0, 1, 0, 0},          {1, 0, 0, -90, 0},    {-1, 0, 0, 90, 0},   {-1, 0, -1, 135, 0},
        {0, 1, 0, 0, -90},        {0, -1, 0, 0, 90},    {1, 0.000001f, 0, -90, 0},
        {0, 1, 1, 0, -45},        {1, -1, 1, -45, 35.26439f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TVector::VectorYaw(c.x, c.y, c.z), c.yaw, 1e-4f) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(TVector::VectorPitch(c.x, c.y, c.z), c.pitch, 1e-4f) << c.x << "," << c.y << "," << c.z;
    }
    EXPECT_EQ(TVector::VectorPitch(1, 0.000001f, 0), 0.0f);  // snapped to exactly 0
}

// cos 45 = sin 45 = sqrt(0.5), the w and axis part of a 90-degree rotation quaternion.
const float kC45 = std::sqrt(0.5f);

TEST(Quaternion, QuatToMatWritesRotationOnly) {
    struct Case {
        std::string name;
        float w, x, y, z;
        Grid want;  // column 3 / row 3 of a matrix pre-filled with 7
    };
    // Only rows and columns 0 to 2 and [3][3] are written, so the 7s elsewhere survive. The
    // unnormalised (0,2,0,0) gives [1][1] = 1 - 2(x^2 + z^2) = 1 - 8 = -7.
    const std::vector<Case> cases = {
        {"identity", 1, 0, 0, 0, {{1, 0, 0, 7}, {0, 1, 0, 7}, {0, 0, 1, 7}, {7, 7, 7, 1}}},
        {"90 about y", kC45, 0, kC45, 0, {{0, 0, 1, 7}, {0, 1, 0, 7}, {-1, 0, 0, 7}, {7, 7, 7, 1}}},
        {"90 about x", kC45, kC45, 0, 0, {{1, 0, 0, 7}, {0, 0, -1, 7}, {0, 1, 0, 7}, {7, 7, 7, 1}}},
        {"not normalised", 0, 2, 0, 0, {{1, 0, 0, 7}, {0, -7, 0, 7}, {0, 0, -7, 7}, {7, 7, 7, 1}}},
    };
    for (const Case& c : cases) {
        TMatrix m;
        for (auto& row : m.grid)
            for (float& e : row) e = 7;
        EXPECT_EQ(TQuaternion::QuatToMat(c.w, c.x, c.y, c.z, m), 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                if (c.want[i][j] == 0.0f)  // near-zero results are snapped to exactly 0
                    EXPECT_EQ(m.grid[i][j], 0.0f) << c.name << " [" << i << "][" << j << "]";
                else
                    EXPECT_NEAR(m.grid[i][j], c.want[i][j], 1e-6f) << c.name << " [" << i << "][" << j << "]";
            }
    }
    TMatrix m;
    m.grid[3][0] = 0.00005f;  // an untouched element inside the snap band is zeroed too
    TQuaternion::QuatToMat(1, 0, 0, 0, m);
    EXPECT_EQ(m.grid[3][0], 0.0f);
    expect_grid(m, kIdentity, "zero matrix to identity", 0.0f);
}

TEST(Quaternion, QuatToEulerAngles) {
    struct Case {
        std::string name;
        float angle;   // degrees about the axis
        int axis;      // 0 x, 1 y, 2 z
        float pitch, yaw, roll;
    };
    // A turn about x reads as positive pitch, about y as negated yaw, and about z as negated roll,
    // so y -120 gives yaw 120.
    const std::vector<Case> cases = {
        {"none", 0, 0, 0, 0, 0},      {"x 30", 30, 0, 30, 0, 0},   {"y 40", 40, 1, 0, -40, 0},
        {"z 50", 50, 2, 0, 0, -50},   {"y -120", -120, 1, 0, 120, 0},
    };
    for (const Case& c : cases) {
        // The quaternion for angle a about one axis is (cos(a/2), sin(a/2) on that axis);
        // multiplying degrees by pi/360 gives the half angle in radians.
        const float h = c.angle * 3.14159265f / 360.0f;
        float q[3] = {0, 0, 0};
        q[c.axis] = std::sin(h);
        float p = 99, y = 99, r = 99;
        TQuaternion::QuatToEuler(std::cos(h), q[0], q[1], q[2], p, y, r);
        EXPECT_NEAR(p, c.pitch, 1e-3f) << c.name;
        EXPECT_NEAR(y, c.yaw, 1e-3f) << c.name;
        EXPECT_NEAR(r, c.roll, 1e-3f) << c.name;
    }
}

TEST(Quaternion, SlerpBranches) {
    const float c225 = std::cos(22.5f * 3.14159265f / 180.0f), s225 = std::sin(22.5f * 3.14159265f / 180.0f);
    struct Case {
        std::string name;
        float a[4], b[4], t;
        int result;
        float r[4];
    };
    // Return 1 means a and b were equal within 0.001 and a came back unchanged; 0 means a blend
    // was computed. Halfway from identity to 90 degrees about y gives 45 degrees, (cos 22.5, 0,
    // sin 22.5, 0). Negating b gives the same answer by taking the shorter arc.
    const std::vector<Case> cases = {
        {"equal", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.3f, 1, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"within 0.001", {1, 0, 0, 0}, {0.9995f, 0.0009f, 0, 0}, 0.5f, 1, {1, 0, 0, 0}},
        {"opposite sign: linear", {kC45, 0, kC45, 0}, {-kC45, 0, -kC45, 0}, 0.5f, 0, {kC45, 0, kC45, 0}},
        {"spherical halfway", {1, 0, 0, 0}, {kC45, 0, kC45, 0}, 0.5f, 0, {c225, 0, s225, 0}},
        {"shorter arc", {1, 0, 0, 0}, {-kC45, 0, -kC45, 0}, 0.5f, 0, {c225, 0, s225, 0}},
        {"t = 1", {1, 0, 0, 0}, {kC45, 0, kC45, 0}, 1.0f, 0, {kC45, 0, kC45, 0}},
        {"orthogonal: d = 0 negates b", {1, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0, {0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The 9s show every component is written on both return paths.
        float r[4] = {9, 9, 9, 9};
        const int got = TQuaternion::Slerp(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], r[0],
                                           r[1], r[2], r[3], c.t);
        EXPECT_EQ(got, c.result) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.r[i], 1e-5f) << c.name << " component " << i;
    }
}

TEST(Bounds, MinMaxAndTriangleBounds) {
    float lo[3], hi[3];
    MinMaxCorners(3, -1, 5, -2, 4, 5, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    // Each corner is given as x, y, z; lo takes the smaller and hi the larger value per axis.
    EXPECT_EQ(std::vector<float>(lo, lo + 3), (std::vector<float>{-2, -1, 5}));
    EXPECT_EQ(std::vector<float>(hi, hi + 3), (std::vector<float>{3, 4, 5}));

    struct Case {
        std::string name;
        float v[9];
        float lo[3], hi[3];
    };
    // The running bounds start at 1,000,000 for the minimum and -1,000,000 for the maximum. When
    // every x exceeds 1e6 the minimum stays 1e6, and likewise the maximum z stays -1e6.
    const std::vector<Case> cases = {
        {"plain", {0, 0, 0, 1, -2, 3, -4, 5, 1}, {-4, -2, 0}, {1, 5, 3}},
        {"beyond the start limits",
         {2e6f, 0, -2e6f, 3e6f, 1, -2e6f, 4e6f, 2, -3e6f},
         {1000000, 0, -3e6f},
         {4e6f, 2, -1000000}},
    };
    for (const Case& c : cases) {
        const float* v = c.v;
        TriangleBounds(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], lo[0], lo[1], lo[2], hi[0], hi[1],
                       hi[2]);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(lo[a], c.lo[a]) << c.name << " min axis " << a;
            EXPECT_FLOAT_EQ(hi[a], c.hi[a]) << c.name << " max axis " << a;
        }
    }
}

TEST(Bounds, BoxAndSphereOverlap) {
    // Box 2 against the unit box [0,1]^3.
    struct BoxCase {
        std::string name;
        float lo[3], hi[3];
        int want;
    };
    const std::vector<BoxCase> boxes = {
        {"touching face", {1, 0, 0}, {2, 1, 1}, 1},
        {"inside", {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, 1},
        {"gap on x", {1.01f, 0, 0}, {2, 1, 1}, 0},
        {"gap on y", {0, -2, 0}, {1, -0.01f, 1}, 0},
        {"gap on z", {0, 0, 1.5f}, {1, 1, 2}, 0},
    };
    for (const BoxCase& c : boxes) {
        // Touching faces count as overlap, and each case runs both ways round to check symmetry.
        EXPECT_EQ(BoxesOverlap(0, 0, 0, 1, 1, 1, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]), c.want)
            << c.name;
        EXPECT_EQ(BoxesOverlap(c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2], 0, 0, 0, 1, 1, 1), c.want)
            << c.name << " swapped";
    }

    struct SphereCase {
        std::string name;
        float c[3], r;
        int want;
    };
    // The cases fit a test against the box's nearest point. Distance 1 with radius 1 counts. The
    // corner (1,1,1) lies sqrt 3 = 1.732 from (2,2,2), between radii 1.72 and 1.74. "below" is 3
    // away, beyond 2.5.
    const std::vector<SphereCase> spheres = {
        {"centre inside, radius 0", {0.5f, 0.5f, 0.5f}, 0, 1},
        {"touching a face", {2, 0.5f, 0.5f}, 1, 1},
        {"short of a face", {2, 0.5f, 0.5f}, 0.99f, 0},
        {"near a corner", {2, 2, 2}, 1.74f, 1},  // distance sqrt(3) ~ 1.732
        {"short of a corner", {2, 2, 2}, 1.72f, 0},
        {"below", {0.5f, -3, 0.5f}, 2.5f, 0},
    };
    for (const SphereCase& c : spheres)
        EXPECT_EQ(SphereBoxOverlap(0, 0, 0, 1, 1, 1, c.c[0], c.c[1], c.c[2], c.r), c.want) << c.name;
}

}  // namespace
