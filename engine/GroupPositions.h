#pragma once
// Groups of vertex positions that count as one position.

#include <vector>

namespace kestrel {

// Per position (3 floats each, `count` of them) the smallest index of its group. Positions join
// when their cells of a 2e-6 grid (NaN in cell 0) are neighbours and no axis is apart by more than
// 1e-6 (NaN is near anything); groups are the transitive closure. O(n log n) for any positions.
std::vector<int> group_positions(int count, const float* positions);

}  // namespace kestrel
