#pragma once
// Cube-sphere meshes: six grid faces of a cube, optionally pushed onto the unit sphere.

#include <memory>
#include <vector>

namespace kestrel {

class TEntity;
class TMesh;
class TTexture;

// A new mesh under parent (null: the root) with six surfaces, each an (n + 1) x (n + 1)
// vertex grid of 2n^2 triangles, texture coordinates (j / n, i / n), forming the cube from -1
// to 1 with every front face outward. Surface order follows the planet's cube-face table.
std::shared_ptr<TMesh> CreateCubeSphere(int segments, const std::shared_ptr<TEntity>& parent);
// The same grids turned the other way round (surfaces placed differently from
// CreateCubeSphere). When textures is not empty it must hold six: surface i + 1 is painted
// with a white brush carrying textures[i] in slot 0.
std::shared_ptr<TMesh> CreateTexturedCubeSphere(int segments, const std::shared_ptr<TEntity>& parent,
                                                const std::vector<std::shared_ptr<TTexture>>& textures);
// Moves every vertex of every surface onto the unit sphere (its direction from the mesh's
// origin) and makes that direction its normal. A vertex at the origin stays there. Returns 0.
int Spherify(const std::shared_ptr<TMesh>& mesh);

}  // namespace kestrel
