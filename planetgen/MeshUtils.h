#pragma once
// Mesh helpers of the main unit: a coloured quad, surface recolouring, merging triangles.

#include <memory>

namespace kestrel {

class TEntity;
class TMesh;
class TSurface;

// A new parentless mesh with one unit quad in the plane z = 0 (corners at +-0.5), colour
// r, g, b (0..255) and alpha (0..1) on every vertex, and the given FX bits.
std::shared_ptr<TMesh> CreateQuadMesh(int r, int g, int b, float alpha, int fx);
// Gives every vertex of the surface the colour and alpha. Returns 0.
int SurfaceColor(const std::shared_ptr<TSurface>& surface, int r, int g, int b, float alpha);
// Appends every triangle of the mesh's first surface to `surface`, each with three vertices
// of its own: positions carried from the mesh's space into target's (null: world), set-0
// texture coordinates and normals copied as they are, colour r, g, b and alpha. Returns 0.
int MergeMeshIntoSurface(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TSurface>& surface,
                         const std::shared_ptr<TEntity>& target, int r, int g, int b, float alpha);

}  // namespace kestrel
