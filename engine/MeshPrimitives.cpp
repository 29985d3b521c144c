// Primitive meshes: cube, sphere, cylinder and cone, unit-sized about the origin.
// Ring points at azimuth t are (-cos t, y, sin t): t = 90 is (0, y, 1) and rings run from +z
// towards +x as t grows. Coordinates here are API values (AddVertex negates z).

#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "platform/degmath.h"

namespace kestrel {

namespace {

// Degree-based trigonometry from degmath, narrowed to float because every vertex coordinate and
// angle in this file is a float.
float Cos(float deg) { return static_cast<float>(cos_deg(deg)); }
float Sin(float deg) { return static_cast<float>(sin_deg(deg)); }

// A vertex with the same coordinates in both texture sets.
int AddVertex2(TSurface& s, float x, float y, float z, float u, float v) {
    // Writes the same (u, v) to texture set 0 through AddVertex and to set 1 through
    // VertexTexCoords, so either coordinate set of a layer finds a mapping; the new vertex's index
    // is returned for AddTriangle.
    const int n = s.AddVertex(x, y, z, u, v, 0.0f);
    s.VertexTexCoords(n, u, v, 0.0f, 1);
    return n;
}

// A cap vertex, textured from its own x and z.
int AddCapVertex(TSurface& s, float x, float y, float z) {
    // Maps the unit disc's x and z from -1..1 onto 0..1: x = -1 gives u = 0, and z = 1 gives v =
    // 1, so the cap texture spans the whole disc.
    return AddVertex2(s, x, y, z, x / 2.0f + 0.5f, z / 2.0f + 0.5f);
}

// Largest sphere whose 8s^2 - 4s vertices fit 16-bit indices.
constexpr int kMaxSphereSegments = 90;

// Common start of the cylinder and cone: for segments in 3..100 the new mesh with its side
// surface (surface 1), the azimuth step 360/s and the u step 1/s; else nothing is created and
// mesh is null.
struct RoundStart {
    std::shared_ptr<TMesh> mesh;
    TSurface* side = nullptr;
    float a = 0.0f, du = 0.0f;
};

// The range test comes before CreateMesh, so a rejected count leaves nothing in the world. For 8
// segments the step is 45 degrees and the u step is 0.125. The side surface is created first,
// which makes it surface 1.
RoundStart StartRound(int segments, const std::shared_ptr<TEntity>& parent) {
    if (segments < 3 || segments > 100) return {};
    const auto s = static_cast<float>(segments);
    auto mesh = TMesh::CreateMesh(parent);
    TSurface* side = mesh->CreateSurface(nullptr).get();
    return {std::move(mesh), side, 360.0f / s, 1.0f / s};
}

}  // namespace

// Each face has its own four vertices, 24 in all, so every corner carries its face's normal and
// the cube stays flat-shaded without UpdateNormals. The 12 triangles are two per face. Each table
// row is position, normal, then (u, v).
std::shared_ptr<TMesh> TMesh::CreateCube(const std::shared_ptr<TEntity>& parent) {
    struct V {
        float x, y, z, nx, ny, nz, u, v;
    };
    static const V verts[24] = {
        {-1, -1, -1, 0, 0, -1, 0, 1}, {-1, 1, -1, 0, 0, -1, 0, 0}, {1, 1, -1, 0, 0, -1, 1, 0},
        {1, -1, -1, 0, 0, -1, 1, 1},  {-1, -1, 1, 0, 0, 1, 1, 1},  {-1, 1, 1, 0, 0, 1, 1, 0},
        {1, 1, 1, 0, 0, 1, 0, 0},     {1, -1, 1, 0, 0, 1, 0, 1},   {-1, -1, 1, 0, -1, 0, 0, 1},
        {-1, 1, 1, 0, 1, 0, 0, 0},    {1, 1, 1, 0, 1, 0, 1, 0},    {1, -1, 1, 0, -1, 0, 1, 1},
        {-1, -1, -1, 0, -1, 0, 0, 0}, {-1, 1, -1, 0, 1, 0, 0, 1},  {1, 1, -1, 0, 1, 0, 1, 1},
        {1, -1, -1, 0, -1, 0, 1, 0},  {-1, -1, 1, -1, 0, 0, 0, 1}, {-1, 1, 1, -1, 0, 0, 0, 0},
        {1, 1, 1, 1, 0, 0, 1, 0},     {1, -1, 1, 1, 0, 0, 1, 1},   {-1, -1, -1, -1, 0, 0, 1, 1},
        {-1, 1, -1, -1, 0, 0, 1, 0},  {1, 1, -1, 1, 0, 0, 0, 0},   {1, -1, -1, 1, 0, 0, 0, 1},
    };
    static const int tris[12][3] = {{0, 1, 2},    {0, 2, 3},    {6, 5, 4},    {7, 6, 4},
                                    {14, 13, 9},  {10, 14, 9},  {8, 12, 15},  {8, 15, 11},
                                    {22, 18, 19}, {23, 22, 19}, {16, 17, 21}, {16, 21, 20}};
    auto mesh = CreateMesh(parent);
    auto surf = mesh->CreateSurface(nullptr);
    // Vertices are added with zero texture coordinates. The table's normals and (u, v) are then
    // written into both texture sets by index, so index i matches table row i.
    for (const V& v : verts) surf->AddVertex(v.x, v.y, v.z, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 24; ++i) surf->VertexNormal(i, verts[i].nx, verts[i].ny, verts[i].nz);
    for (int i = 0; i < 24; ++i) surf->VertexTexCoords(i, verts[i].u, verts[i].v, 0.0f, 0);
    for (int i = 0; i < 24; ++i) surf->VertexTexCoords(i, verts[i].u, verts[i].v, 0.0f, 1);
    for (const auto& t : tris) surf->AddTriangle(t[0], t[1], t[2]);
    return mesh;
}

// There are 2s columns of azimuth and s polar steps, both of 180/s degrees. With s = 8 that is 16
// columns of 22.5 degrees, du = 1/16 and dv = 1/8. The mesh has 8s^2 - 4s vertices: 12s in the
// caps plus 8s^2 - 16s in the bands. At s = 90 that is 64440, which fits 16-bit indices; at 91 it
// is 65884, which does not.
std::shared_ptr<TMesh> TMesh::CreateSphere(int segments, const std::shared_ptr<TEntity>& parent) {
    if (segments < 2 || segments > kMaxSphereSegments) return nullptr;
    const int s = segments;
    const float a = 360.0f / static_cast<float>(2 * s);  // azimuth and polar step
    const float du = 1.0f / static_cast<float>(2 * s);
    const float dv = 1.0f / static_cast<float>(s);
    // Point at polar step r (0 north pole .. s south pole) and azimuth t.
    auto P = [a](int r, float t, float out[3]) {
        // The polar angle r*a sets the height cos(ra) and the ring radius sin(ra). r = 0 gives the
        // north pole (0, 1, 0) and r = s gives the south pole.
        const float ra = static_cast<float>(r) * a;
        out[0] = -Sin(ra) * Cos(t);
        out[1] = Cos(ra);
        out[2] = Sin(ra) * Sin(t);
    };

    auto mesh = CreateMesh(parent);
    TSurface& surf = *mesh->CreateSurface(nullptr);

    // With two segments there are no bands. Each of the four columns joins both poles to two
    // equator points 90 degrees apart, and t wraps back below 360.
    if (s == 2) {
        float t = 90.0f;
        for (int k = 0; k < 2 * s; ++k) {
            const float u = 1.0f - static_cast<float>(k) * du;
            const int north = surf.AddVertex(0.0f, 1.0f, 0.0f, u - du / 2.0f, 0.0f, 0.0f);
            const int south = surf.AddVertex(0.0f, -1.0f, 0.0f, u - du / 2.0f, 1.0f, 0.0f);
            const int e1 = surf.AddVertex(-Cos(t), 0.0f, Sin(t), u, 0.5f, 0.0f);
            const int e2 = surf.AddVertex(-Cos(t + a), 0.0f, Sin(t + a), u - du, 0.5f, 0.0f);
            surf.AddTriangle(north, e1, e2);
            surf.AddTriangle(e2, e1, south);
            t += a;
            // Keeps t in 0..360 for Cos and Sin. The sine and cosine values would be the same
            // without the wrap.
            if (t >= 360.0f) t -= 360.0f;
        }
    } else {
        // Polar caps: one fan triangle per column at each pole.
        for (int k = 0; k < 2 * s; ++k) {
            const float t = 90.0f + static_cast<float>(k) * a;
            const float u = 1.0f - static_cast<float>(k) * du;
            float kp[3], wp[3];
            P(1, t, kp);
            P(1, t + a, wp);
            // Each column has its own pole vertices, with u at the column's centre (u - du/2), so
            // the texture does not pinch to a single u at the poles.
            const int n = surf.AddVertex(0.0f, 1.0f, 0.0f, u - du / 2.0f, 0.0f, 0.0f);
            const int so = surf.AddVertex(0.0f, -1.0f, 0.0f, u - du / 2.0f, 1.0f, 0.0f);
            const int kv = surf.AddVertex(kp[0], kp[1], kp[2], u, dv, 0.0f);
            // The ring next to the south pole is the northern ring mirrored in y. Ring s-1 has
            // polar angle 180 - a, which has the same radius and the negated height.
            const int mv = surf.AddVertex(kp[0], -kp[1], kp[2], u, 1.0f - dv, 0.0f);
            const int wv = surf.AddVertex(wp[0], wp[1], wp[2], u - du, dv, 0.0f);
            const int yv = surf.AddVertex(wp[0], -wp[1], wp[2], u - du, 1.0f - dv, 0.0f);
            surf.AddTriangle(n, kv, wv);
            surf.AddTriangle(yv, mv, so);
        }
        // Bands between the caps.
        for (int k = 0; k < 2 * s; ++k) {
            const float t = 90.0f + static_cast<float>(k) * a;
            const float u = 1.0f - static_cast<float>(k) * du;
            // Rows r = 1..s-2 join ring r to ring r+1, which fills the space between ring 1 and
            // ring s-1 that the caps touch. Each quad has four vertices of its own.
            for (int r = 1; r <= s - 2; ++r) {
                const float v = static_cast<float>(r) * dv;
                float pa[3], pb[3], pc[3], pd[3];
                P(r, t, pa);
                P(r + 1, t, pb);
                P(r, t + a, pc);
                P(r + 1, t + a, pd);
                const int A = AddVertex2(surf, pa[0], pa[1], pa[2], u, v);
                const int B = AddVertex2(surf, pb[0], pb[1], pb[2], u, v + dv);
                const int C = AddVertex2(surf, pc[0], pc[1], pc[2], u - du, v);
                const int D = AddVertex2(surf, pd[0], pd[1], pd[2], u - du, v + dv);
                surf.AddTriangle(C, A, B);
                surf.AddTriangle(D, C, B);
            }
        }
    }
    // Normals are computed only after every triangle exists. Neither branch sets them itself.
    mesh->UpdateNormals();
    return mesh;
}

std::shared_ptr<TMesh> TMesh::CreateCylinder(int segments, int solid, const std::shared_ptr<TEntity>& parent) {
    // A null mesh means the segment count was out of range and nothing was created.
    const auto [mesh, side_surface, a, du] = StartRound(segments, parent);
    if (!mesh) return nullptr;
    const int s = segments;
    TSurface& side = *side_surface;
    if (solid == 1) {
        // The cap surface is surface 2. It holds both discs, with top and bottom vertices
        // interleaved.
        TSurface& cap = *mesh->CreateSurface(nullptr);
        for (int i = 0; i < s; ++i) {
            const float t = 90.0f + static_cast<float>(i) * a;
            const float x = -Cos(t), z = Sin(t);
            AddCapVertex(cap, x, 1.0f, z);   // T_i = 2i
            AddCapVertex(cap, x, -1.0f, z);  // B_i = 2i + 1
            // Both discs are fans from ring point 0 (top vertex 0 and bottom vertex 1), giving s-2
            // triangles each. The bottom triangles are wound the other way so they face down.
            // Example: i = 2 gives top (0, 2, 4) and bottom (5, 3, 1).
            if (i >= 2) {
                cap.AddTriangle(0, 2 * (i - 1), 2 * i);
                cap.AddTriangle(2 * i + 1, 2 * (i - 1) + 1, 1);
            }
        }
    }
    const float top = 1.0f;
    const float bottom = static_cast<float>(float_to_int(top - 2.0f));
    // Each ring has s+1 vertices. Vertex j = s lands at t = 450, the same point as j = 0, but with
    // u = 0 instead of 1, so the texture's seam closes without wrapping.
    for (int j = 0; j <= s; ++j) {  // top ring U_j = j
        const float t = 90.0f + static_cast<float>(j) * a;
        AddVertex2(side, -Cos(t), top, Sin(t), 1.0f - static_cast<float>(j) * du, 0.0f);
    }
    for (int j = 0; j <= s; ++j) {  // bottom ring L_j = s + 1 + j
        const float t = 90.0f + static_cast<float>(j) * a;
        AddVertex2(side, -Cos(t), bottom, Sin(t), 1.0f - static_cast<float>(j) * du, 1.0f);
    }
    // Column j joins the ring points j-1 and j with two triangles. For s = 8 and j = 1, the top
    // indices are 1 and 0 and the bottom indices are 10 and 9.
    for (int j = 1; j <= s; ++j) {
        const int uj = j, up = j - 1, lj = s + 1 + j, lp = s + j;
        side.AddTriangle(uj, up, lp);
        side.AddTriangle(lj, uj, lp);
    }
    mesh->UpdateNormals();
    return mesh;
}

std::shared_ptr<TMesh> TMesh::CreateCone(int segments, int solid, const std::shared_ptr<TEntity>& parent) {
    const auto [mesh, side_surface, a, du] = StartRound(segments, parent);
    if (!mesh) return nullptr;
    const int s = segments;
    TSurface& side = *side_surface;
    // When solid is 1 the cap is surface 2. It is created before any side vertex is added, and it
    // is null otherwise.
    TSurface* cap = solid == 1 ? mesh->CreateSurface(nullptr).get() : nullptr;

    // The first apex sits at the centre of column 0 in u. Each later column adds its own apex, so
    // every side triangle has its apex u in the middle of its column.
    const int a0 = AddVertex2(side, 0.0f, 1.0f, 0.0f, 1.0f - du / 2.0f, 0.0f);
    // The ring starts at t = 90, which is the point (0, -1, 1) at the base.
    float x = -Cos(90.0f), z = Sin(90.0f);
    int g_prev = AddVertex2(side, x, -1.0f, z, 1.0f, 1.0f);
    int c0 = 0, c_prev = 0;
    if (cap) c0 = c_prev = AddCapVertex(*cap, x, -1.0f, z);
    x = -Cos(90.0f + a);
    z = Sin(90.0f + a);
    int g = AddVertex2(side, x, -1.0f, z, 1.0f - du, 1.0f);
    if (cap) c_prev = AddCapVertex(*cap, x, -1.0f, z);
    // This is the first side triangle, for column 0. The loop below adds the other s-1.
    side.AddTriangle(g, a0, g_prev);
    g_prev = g;

    // On the last pass, i = s-1, the ring point reaches t = 450 with u = 0. That is the duplicate
    // seam vertex of the start point.
    for (int i = 1; i <= s - 1; ++i) {
        const float u = 1.0f - static_cast<float>(i) * du;
        const float t = 90.0f + static_cast<float>(i + 1) * a;
        const int apex = AddVertex2(side, 0.0f, 1.0f, 0.0f, u - du / 2.0f, 0.0f);
        x = -Cos(t);
        z = Sin(t);
        g = AddVertex2(side, x, -1.0f, z, u - du, 1.0f);
        side.AddTriangle(g, apex, g_prev);
        g_prev = g;
        if (cap) {
            const int c = AddCapVertex(*cap, x, -1.0f, z);
            // The base is a fan from the first ring point c0, with one triangle per new ring point
            // after the second.
            cap->AddTriangle(c, c_prev, c0);
            c_prev = c;
        }
    }
    // Both surfaces get smoothed normals once all of their triangles exist.
    mesh->UpdateNormals();
    return mesh;
}

}  // namespace kestrel
