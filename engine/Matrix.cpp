/*
 * Composes rotations, scales and moves onto a row-vector transform in place, and hands out copies
 * and inverses as new shared matrices. Rows 0..2 hold the axes and row 3 the translation, so each
 * edit changes only the rows it needs. The three single-axis rotations share one helper and differ
 * only in which pair of rows they mix.
 */
#include "engine/Matrix.h"

#include "platform/degmath.h"

namespace kestrel {

// grid{} zeroes all 16 elements, so call LoadIdentity or Overwrite before using the matrix as a
// transform.
TMatrix::TMatrix() : grid{} {}

int TMatrix::LoadIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) grid[i][j] = (i == j) ? 1.0f : 0.0f;
    return 0;
}

std::shared_ptr<TMatrix> TMatrix::Copy() const { return std::make_shared<TMatrix>(*this); }

int TMatrix::Overwrite(const TMatrix& other) {
    // Skips copying when both sides are the same object.
    if (&other != this) *this = other;
    return 0;
}

std::shared_ptr<TMatrix> TMatrix::Inverse() const {
    auto r = std::make_shared<TMatrix>();
    InverseInto(*r);
    return r;
}

void TMatrix::InverseInto(TMatrix& out) const {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.grid[i][j] = grid[j][i];
        out.grid[i][3] = 0.0f;
    }
    out.grid[3][3] = 1.0f;
    const float t0 = grid[3][0], t1 = grid[3][1], t2 = grid[3][2];
    // Undoes the translation through the transposed rotation: identity axes with row 3 = (2, 3, 4)
    // give (-2, -3, -4).
    for (int j = 0; j < 3; ++j) out.grid[3][j] = -(t0 * grid[j][0] + t1 * grid[j][1] + t2 * grid[j][2]);
}

int TMatrix::Multiply(const TMatrix& other) {
    // Results go into a scratch array first, because later sums still read the old grid values.
    float out[4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = other.grid[i][0] * grid[0][j] + other.grid[i][1] * grid[1][j] +
                        other.grid[i][2] * grid[2][j] + other.grid[i][3] * grid[3][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) grid[i][j] = out[i][j];
    return 0;
}

int TMatrix::Translate(float x, float y, float z) {
    // Moves along the current axes, so after Scale(2, 1, 1) on the identity, Translate(1, 0, 0)
    // adds 2 to x.
    for (int j = 0; j < 3; ++j) grid[3][j] += x * grid[0][j] + y * grid[1][j] + z * grid[2][j];
    return 0;
}

int TMatrix::Scale(float x, float y, float z) {
    for (int j = 0; j < 3; ++j) {
        grid[0][j] *= x;
        grid[1][j] *= y;
        grid[2][j] *= z;
    }
    return 0;
}

int TMatrix::Rotate(float pitch, float yaw, float roll) {
    RotateYaw(yaw);
    RotatePitch(pitch);
    RotateRoll(roll);
    return 0;
}

namespace {
// Rows a, b (columns 0..2) := (c*a + s*b, -s*a + c*b), from the old values.
void rotate_rows(float (&grid)[4][4], int a, int b, float c, float s) {
    for (int j = 0; j < 3; ++j) {
        // Both old values are read before either row is written, since each new row needs both.
        const float ra = grid[a][j], rb = grid[b][j];
        grid[a][j] = c * ra + s * rb;
        grid[b][j] = -s * ra + c * rb;
    }
}
}  // namespace

int TMatrix::RotatePitch(float angle) {
    rotate_rows(grid, 1, 2, static_cast<float>(cos_deg(angle)), static_cast<float>(sin_deg(angle)));
    return 0;
}

int TMatrix::RotateYaw(float angle) {
    // row 0 := c*row0 - s*row2; row 2 := s*row0 + c*row2 (rows 2, 0 with +s).
    rotate_rows(grid, 2, 0, static_cast<float>(cos_deg(angle)), static_cast<float>(sin_deg(angle)));
    return 0;
}

int TMatrix::RotateRoll(float angle) {
    rotate_rows(grid, 0, 1, static_cast<float>(cos_deg(angle)), static_cast<float>(sin_deg(angle)));
    return 0;
}

}  // namespace kestrel
