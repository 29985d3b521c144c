/*
 * Builds cube meshes from six flat grid surfaces, and can push their vertices onto the unit
 * sphere. BuildGrid lays one face at z = 0.5. BuildCube adds the grids one at a time and rotates
 * the whole mesh between adds, so earlier grids turn again with each later rotation. The order of
 * adds and rotations therefore decides where each surface ends. The two public builders differ
 * only in their angles and optional textures. Spherify then works on any mesh.
 */
#include "planetgen/CubeSphere.h"

#include "engine/Brush.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"

namespace kestrel {

namespace {

// One face grid at z = 0.5 from -0.5 to 0.5: x and y step by 1/n in single precision.
void BuildGrid(TSurface& s, int n) {
    // x and y are built by repeated addition, so rounding can leave the last column slightly off
    // 0.5; texture coordinates come from j and i and stay exact.
    const float step = 1.0f / static_cast<float>(n);
    float y = -0.5f;
    for (int i = 0; i <= n; ++i) {
        float x = -0.5f;
        for (int j = 0; j <= n; ++j) {
            s.AddVertex(x, y, 0.5f, static_cast<float>(j) / static_cast<float>(n),
                        static_cast<float>(i) / static_cast<float>(n), 0.0f);
            x += step;
        }
        y += step;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // h is the vertex at row i, column j, and l is the one a row above; for n = 2, cell
            // (0, 0) uses h = 0, l = 3 and makes the triangles (0, 1, 4) and (0, 4, 3).
            const int h = i * (n + 1) + j;
            const int l = (i + 1) * (n + 1) + j;
            s.AddTriangle(h, h + 1, l + 1);
            s.AddTriangle(h, l + 1, l);
        }
    }
}

// Six surfaces in order, painted from `textures` when it is not empty; the side faces
// turned by side_yaw after each, the whole by (mid_pitch, mid_yaw, mid_roll) before the top
// and bottom, each of those turned by pitch 180; then fitted into -1..1.
std::shared_ptr<TMesh> BuildCube(int n, const std::shared_ptr<TEntity>& parent,
                                 const std::vector<std::shared_ptr<TTexture>>& textures, float side_yaw,
                                 float mid_pitch, float mid_yaw, float mid_roll) {
    std::shared_ptr<TMesh> mesh = TMesh::CreateMesh(parent);
    std::shared_ptr<TSurface> surfaces[6];
    // All six surfaces exist before any grid is built, so surface numbers follow array order.
    for (auto& s : surfaces) s = mesh->CreateSurface();
    if (!textures.empty()) {
        for (int i = 0; i < 6; ++i) {
            std::shared_ptr<TBrush> brush = TBrush::CreateBrush(255, 255, 255);
            // textures must hold at least six entries, because index i is read without a bound
            // check.
            brush->BrushTexture(textures[static_cast<std::size_t>(i)], 0, 0);
            surfaces[i]->PaintSurface(brush);
        }
    }
    for (int i = 0; i < 4; ++i) {
        BuildGrid(*surfaces[i], n);
        // RotateMesh turns every vertex added so far, so each side grid is turned a different
        // number of times.
        mesh->RotateMesh(0.0f, side_yaw, 0.0f);
    }
    mesh->RotateMesh(mid_pitch, mid_yaw, mid_roll);
    for (int i = 4; i < 6; ++i) {
        BuildGrid(*surfaces[i], n);
        mesh->RotateMesh(180.0f, 0.0f, 0.0f);
    }
    mesh->FitMesh(-1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 2.0f, 1);
    mesh->RotateMesh(-90.0f, 0.0f, 0.0f);
    return mesh;
}

}  // namespace

std::shared_ptr<TMesh> CreateCubeSphere(int segments, const std::shared_ptr<TEntity>& parent) {
    return BuildCube(segments, parent, {}, 90.0f, 0.0f, 90.0f, 90.0f);
}

std::shared_ptr<TMesh> CreateTexturedCubeSphere(int segments, const std::shared_ptr<TEntity>& parent,
                                                const std::vector<std::shared_ptr<TTexture>>& textures) {
    return BuildCube(segments, parent, textures, -90.0f, 90.0f, -90.0f, 90.0f);
}

int Spherify(const std::shared_ptr<TMesh>& mesh) {
    const int surfaces = mesh->CountSurfaces();
    // Surfaces are numbered from 1, while vertices are numbered from 0.
    for (int i = 1; i <= surfaces; ++i) {
        std::shared_ptr<TSurface> s = mesh->GetSurface(i);
        const int n = s->CountVertices();
        for (int v = 0; v < n; ++v) {
            // With both entities null, TFormNormal normalises the position, giving the vertex's
            // direction from the origin.
            TEntity::TFormNormal(s->VertexX(v), s->VertexY(v), s->VertexZ(v), nullptr, nullptr);
            const float x = TEntity::TFormedX(), y = TEntity::TFormedY(), z = TEntity::TFormedZ();
            s->VertexCoords(v, x, y, z);
            s->VertexNormal(v, x, y, z);
        }
    }
    return 0;
}

}  // namespace kestrel
