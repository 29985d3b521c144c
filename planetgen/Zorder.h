#pragma once
// Back-to-front triangle orders of a mesh's first surface, prepared once per axis and applied
// by view direction, for drawing alpha-blended meshes without sorting every frame.

#include <memory>

#include "platform/bank.h"

namespace kestrel {

class TEntity;
class TMesh;
class TSurface;

// TZorder: per-axis banks of 6-byte records, one per triangle: its three vertex indices
// (corners 0, 1, 2 as TriangleVertex gives them) as unsigned 16-bit little-endian values,
// sorted by descending key, the sum of the corners' coordinates on that axis. The orders
// describe the surface's triangles at Zorderize time.
class TZorder {
public:
    std::shared_ptr<TMesh> mesh;
    std::shared_ptr<TSurface> surf;  // the mesh's first surface, whose triangles are reordered
    BankPtr x, y, z;                 // y only when include_y is non-zero
    int n_tris = 0;                  // last triangle index (count - 1; -1 for none)
    int include_y = 0;
    // Order last applied: +-1 x, +-2 y, +-3 z by the sign of the view direction; 0 none.
    int prev = 0;

    virtual ~TZorder() = default;
};

// A new TZorder for the mesh's first surface with its x and z orders (and y's when
// include_y is non-zero). A mesh without surfaces raises the runtime error
// "Zorderize(): No surface found!".
std::shared_ptr<TZorder> Zorderize(const std::shared_ptr<TMesh>& mesh, int include_y);
// Picks the axis along which the camera's forward direction is largest (x only when strictly
// largest; y only with include_y) and, when the axis or its sign changed since the last call,
// rewrites the surface's triangles in that axis's order: as recorded for a positive direction,
// reversed for a negative one, so they draw back to front. A zero direction changes nothing.
// Returns 0.
int UpdateZorder(const std::shared_ptr<TZorder>& zorder, const std::shared_ptr<TEntity>& camera);
// Hoare quicksort of records first..last (and their float keys, 4 bytes each) into descending
// key order; not stable. Returns 0.
int QuickSortTriangles(TBank& keys, TBank& records, int first, int last);

}  // namespace kestrel
