#pragma once
// 4x4 float transform of entities, cameras and bones.

#include <memory>

namespace kestrel {

// TMatrix: grid[row][column]. Rows 0..2 are the transformed x, y, z axes (with their scale),
// row 3 the translation; points are row vectors (p' = p x M). The 16 floats in row-major
// order are the column-major layout GL expects: pass &grid[0][0] to glLoadMatrixf unchanged.
// Holds the engine's internal space (z negated); no handedness conversion happens here.
// A new TMatrix is all zeros, not the identity. Operations returning int return 0.
class TMatrix {
public:
    float grid[4][4];

    TMatrix();

    int LoadIdentity();
    // A new matrix with the same 16 elements.
    std::shared_ptr<TMatrix> Copy() const;
    // self := other (all 16 elements).
    int Overwrite(const TMatrix& other);
    // Rigid inverse (transposed rotation, back-rotated negated translation); exact only when
    // rows 0..2 are orthonormal: scale is not undone. Self is unchanged.
    std::shared_ptr<TMatrix> Inverse() const;
    // The same inverse written into `out` (all 16 elements); no allocation.
    void InverseInto(TMatrix& out) const;
    // self := other x self on columns 0..2 (other acts first on a point); column 3 kept.
    int Multiply(const TMatrix& other);
    // Row 3 += x*row0 + y*row1 + z*row2: a move along the matrix's own axes.
    int Translate(float x, float y, float z);
    // Rows 0, 1, 2 (columns 0..2) times x, y, z.
    int Scale(float x, float y, float z);
    // RotateYaw(yaw), then RotatePitch(pitch), then RotateRoll(roll); degrees. On a point
    // the roll acts first, then pitch, then yaw, then the matrix as it stood.
    int Rotate(float pitch, float yaw, float roll);
    // Each is self := R x self on rows 0..2, columns 0..2; row 3 never changes. Degrees.
    int RotatePitch(float angle);  // about x: rows 1, 2
    int RotateYaw(float angle);    // about y: rows 0, 2
    int RotateRoll(float angle);   // about z: rows 0, 1
};

}  // namespace kestrel
