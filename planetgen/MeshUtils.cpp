/*
 * Builds and recolours plain quad meshes and copies triangles between meshes. CreateQuadMesh
 * colours its quad through SurfaceColor. MergeMeshIntoSurface flattens one mesh's first surface
 * into another surface by transforming each corner into the target's space.
 */
#include "planetgen/MeshUtils.h"

#include "engine/Mesh.h"
#include "engine/Surface.h"

namespace kestrel {

std::shared_ptr<TMesh> CreateQuadMesh(int r, int g, int b, float alpha, int fx) {
    std::shared_ptr<TMesh> mesh = TMesh::CreateMesh(nullptr);
    std::shared_ptr<TSurface> s = mesh->CreateSurface();
    // U runs from 1 at the left edge to 0 at the right, so a texture on this quad appears mirrored
    // left to right.
    s->AddVertex(-0.5f, 0.5f, 0.0f, 1.0f, 0.0f);
    s->AddVertex(0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    s->AddVertex(-0.5f, -0.5f, 0.0f, 1.0f, 1.0f);
    s->AddVertex(0.5f, -0.5f, 0.0f, 0.0f, 1.0f);
    SurfaceColor(s, r, g, b, alpha);
    // Both triangles share one winding, clockwise when seen from +z.
    s->AddTriangle(0, 1, 2);
    s->AddTriangle(3, 2, 1);
    mesh->EntityFX(fx);
    return mesh;
}

int SurfaceColor(const std::shared_ptr<TSurface>& surface, int r, int g, int b, float alpha) {
    const int n = surface->CountVertices();
    for (int v = 0; v < n; ++v)
        surface->VertexColor(v, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), alpha);
    return 0;
}

int MergeMeshIntoSurface(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TSurface>& surface,
                         const std::shared_ptr<TEntity>& target, int r, int g, int b, float alpha) {
    // Only surface 1 is read; any further surfaces of the mesh are ignored.
    std::shared_ptr<TSurface> src = mesh->GetSurface(1);
    if (!src) return 0;  // nothing to merge
    const int tris = src->CountTriangles();
    for (int t = 0; t < tris; ++t) {
        int added[3];
        for (int c = 0; c < 3; ++c) {
            const int v = src->TriangleVertex(t, c);
            // The transformed point is read back through TFormedX/Y/Z, so it must be taken before
            // the next TFormPoint call overwrites it.
            TEntity::TFormPoint(src->VertexX(v), src->VertexY(v), src->VertexZ(v), mesh, target);
            // Every corner gets its own new vertex, so shared corners are duplicated. Example: a
            // quad of 2 triangles over 4 vertices adds 6 vertices.
            added[c] = surface->AddVertex(TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ(),
                                          src->VertexU(v, 0), src->VertexV(v, 0), 0.0f);
            surface->VertexNormal(added[c], src->VertexNX(v), src->VertexNY(v), src->VertexNZ(v));
            surface->VertexColor(added[c], static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                 alpha);
        }
        surface->AddTriangle(added[0], added[1], added[2]);
    }
    return 0;
}

}  // namespace kestrel
