#pragma once
// Surfaces: one drawable batch of a mesh, with its GL buffer objects.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel {

class TBrush;

// Dirty bits of TSurface::reset_vbo.
enum SurfaceDirty : int {
    VBO_COORDS = 1,
    VBO_TEX_COORDS = 2,  // both texture-coordinate sets
    VBO_NORMALS = 4,
    VBO_COLORS = 8,
    VBO_TRIANGLES = 16,
    VBO_ALL = -1,
};

// TSurface: growable per-vertex arrays, 16-bit triangle indices, its own brush and up to six
// GL buffer objects that mirror the arrays. Stored forms differ from the API: z of positions
// and normals negated, triangle corners in reverse order, colours 0..1 (API 0..255; alpha 0..1
// in both). Vertices and triangles count from 0. Accessors do not range-check in release
// builds: callers keep v < no_verts, t < no_tris, corner in 0..2.
// GL work (UpdateVBO, FreeVBO, the destructor) needs the engine's GL context current; without
// it UpdateVBO does nothing (logged) and FreeVBO only forgets the names. Buffers made in a
// context that has since closed are never deleted, only forgotten. Operations returning int return 0 unless stated.
class TSurface final {
public:
    int no_verts = 0;
    int no_tris = 0;
    std::vector<std::uint16_t> tris;      // 3 per triangle, stored (vc, vb, va) of AddTriangle(va, vb, vc)
    std::vector<float> vert_coords;       // x, y, -z per vertex
    std::vector<float> vert_tex_coords0;  // u, v
    std::vector<float> vert_tex_coords1;
    std::vector<float> vert_norm;         // nx, ny, -nz
    std::vector<float> vert_col;          // r, g, b, a in 0..1
    // Bone numbers (from 1, 0 none) and weights; filled by the model loader, not grown here.
    std::vector<int> vert_bone1_no, vert_bone2_no, vert_bone3_no, vert_bone4_no;
    std::vector<float> vert_weight1, vert_weight2, vert_weight3, vert_weight4;
    std::shared_ptr<TBrush> brush;
    // GL buffer names: 0 coords, 1 tex set 0, 2 tex set 1, 3 normals, 4 colours, 5 triangles
    // (element 6 unused). Element 0 == 0 means the buffers do not exist.
    std::array<unsigned int, 7> vbo_id{};
    unsigned vbo_generation = 0;  // GL context generation that made the names in vbo_id
    int vert_array_size = 1;  // vertex capacity of the per-vertex arrays
    int tri_array_size = 1;   // triangle capacity of tris
    int vmin = 1000000;       // vertex-index range used by the triangles (kept by the loader)
    int vmax = 0;
    int reset_vbo = VBO_ALL;  // SurfaceDirty bits still to upload
    int alpha_enable = 0;     // 1: drawn blended (set by TMesh::Alpha)

    // A surface with a new default brush.
    TSurface();
    // Deletes the GL buffers (FreeVBO).
    ~TSurface();
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    // Draw-order comparison by alpha_enable: 1 when this is blended and other is not, -1 the
    // other way round, else 0 (also for a null other).
    int Compare(const TSurface* other) const;
    // A deep copy: counts, all arrays (spare capacity too), capacities, vmin/vmax and a copy of
    // the brush; no GL buffers, reset_vbo -1, alpha_enable 0.
    std::shared_ptr<TSurface> Copy() const;
    // Copies the brush's fields and texture references into the surface's own brush (made
    // first when it is null). A null brush changes nothing.
    int PaintSurface(const std::shared_ptr<TBrush>& brush);
    // Non-zero clear_verts empties the five per-vertex arrays (bone arrays untouched);
    // non-zero clear_tris empties the triangles. Always marks every buffer dirty.
    int ClearSurface(int clear_verts = 1, int clear_tris = 1);

    // Appends a vertex at API position (x, y, z) with texture set 0 = (u, v), white colour,
    // zero normal and set 1; w is not stored. Marks nothing. Returns the new index.
    int AddVertex(float x, float y, float z, float u = 0.0f, float v = 0.0f, float w = 0.0f);
    // Appends a triangle keeping the low 16 bits of each index; returns the new triangle
    // count (not an index). Marks coords, tex coords and triangles dirty.
    int AddTriangle(int va, int vb, int vc);
    int CountVertices() const { return no_verts; }
    int CountTriangles() const { return no_tris; }

    int VertexCoords(int v, float x, float y, float z);
    // r, g, b in 0..255, a in 0..1.
    int VertexColor(int v, float r, float g, float b, float a = 1.0f);
    int VertexNormal(int v, float nx, float ny, float nz);
    // set 0 or 1; another set stores nothing but still marks the texture coordinates dirty.
    int VertexTexCoords(int v, float u, float vv, float w = 0.0f, int set = 0);
    float VertexX(int v) const;
    float VertexY(int v) const;
    float VertexZ(int v) const;      // API z
    float VertexRed(int v) const;    // 0..255
    float VertexGreen(int v) const;
    float VertexBlue(int v) const;
    float VertexAlpha(int v) const;  // 0..1
    float VertexNX(int v) const;
    float VertexNY(int v) const;
    float VertexNZ(int v) const;     // API nz
    // u or v of set 0 or 1; 0 for another set.
    float VertexU(int v, int set = 0) const;
    float VertexV(int v, int set = 0) const;
    float VertexW(int v, int set = 0) const;  // always 0
    // Vertex at corner 0..2 of triangle t, in AddTriangle's argument order.
    int TriangleVertex(int t, int corner) const;
    // Unnormalised face normal (p1 - p0) x (p2 - p1) of the API corner positions.
    float TriangleNX(int t) const;
    float TriangleNY(int t) const;
    float TriangleNZ(int t) const;

    // Creates the six buffers when missing and uploads the arrays whose dirty bit is set
    // (-1: all), plus every per-vertex array when the surface has more vertices than its
    // buffers hold; then reset_vbo = 0. A surface whose triangles point past its vertices
    // (IndicesValid false) is not uploaded and keeps its dirty bits. Leaves the last buffer
    // of each target bound. Buffers of a closed context are replaced by new ones. Without a
    // context or the driver's buffer entry points it does nothing.
    int UpdateVBO();
    // For an animation surface, which holds positions alone: creates the position buffer when
    // missing and uploads vert_coords into it when bit 1 (or -1) is set or the buffer holds fewer
    // than no_verts; the other five buffers are never made. Then reset_vbo = 0. Nothing is
    // uploaded when vert_coords holds fewer than no_verts positions.
    int UpdatePositionVBO();
    // Deletes the six buffers (when there are any and their context is current) and forgets
    // their names: vbo_id all 0, reset_vbo -1, so a later upload starts afresh.
    int FreeVBO();
    // True when UpdateVBO has work: no buffers yet, buffers of another context, dirty bits, or
    // buffers shorter than no_verts.
    bool VBONeedsUpdate() const;

    // True when tris holds no_tris triangles whose corners are all below no_verts, vert_coords
    // holds no_verts vertices and, when there are triangles, so do the other per-vertex arrays.
    // Cached: recomputed only after the counts change or TrianglesChanged(). Draws and uploads
    // skip a surface for which it is false.
    bool IndicesValid() const;
    // Call after writing `tris` or the per-vertex arrays directly (AddTriangle and the other
    // operations here do it themselves).
    void TrianglesChanged() { ++tri_edits_; }

    // Removes triangle t keeping the order of the others; a t outside 0..no_tris-1 keeps all.
    static int RemoveTri(const std::shared_ptr<TSurface>& surface, int t);
    // Removes every vertex no triangle uses and renumbers the rest in their old order; bone
    // arrays follow the vertices. Every kept vertex's alpha becomes 1. Triangles with a corner
    // past no_verts are dropped.
    static int RemoveVerts(const std::shared_ptr<TSurface>& surface);

private:
    // Vertex count each per-vertex buffer (0 coords .. 4 colours) held at its last upload.
    std::array<int, 5> vbo_verts_{};
    unsigned tri_edits_ = 0;
    // IndicesValid cache and the state it was computed for.
    mutable bool valid_ = true;
    mutable bool valid_known_ = false;
    mutable int valid_verts_ = 0, valid_tris_ = 0;
    mutable unsigned valid_edits_ = 0;
};

using SurfacePtr = std::shared_ptr<TSurface>;

}  // namespace kestrel
