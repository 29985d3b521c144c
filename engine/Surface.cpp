/*
 * Keeps a surface's vertex and triangle arrays, converting API values into stored form on the way
 * in (z negated, corners reversed, colours scaled to 0..1) and back on the way out, and mirrors
 * the arrays into GL buffer objects. Edits set reset_vbo bits and bump tri_edits_; IndicesValid
 * caches a bounds check keyed on the counts and tri_edits_, and UpdateVBO refuses to upload while
 * it fails. vbo_verts_ records how many vertices each buffer got, so growth alone forces a
 * re-upload. RemoveTri and RemoveVerts read the arrays back through the accessors, clear them and
 * rebuild through AddVertex and AddTriangle.
 */
#include <GL/glew.h>

#include "engine/Surface.h"

#include <algorithm>
#include <cassert>

#include "engine/Brush.h"
#include "engine/GLContext.h"
#include "platform/graphics.h"

namespace kestrel {

namespace {

// Doubles `capacity` until it exceeds `count`.
int GrownCapacity(int capacity, int count) {
    while (capacity <= count) capacity *= 2;
    // Example: capacity 1 and count 5 double to 2, 4, 8 and return 8, a result strictly above
    // count.
    return capacity;
}

// Stores (x, y, -z) as vertex v's triple of `a` (positions and normals keep z negated).
void StoreMirrored(std::vector<float>& a, int v, float x, float y, float z) {
    // The size_t cast keeps 3 * v from being computed in int arithmetic for large indices.
    float* p = &a[3 * static_cast<std::size_t>(v)];
    p[0] = x;
    p[1] = y;
    p[2] = -z;
}

// Keeps the elements of `a` (k per vertex) whose vertex is kept; entries past the vertex range
// stay as they are, shifted down.
template <class T>
void KeepVertices(std::vector<T>& a, const std::vector<char>& used, int k) {
    if (a.empty()) return;
    std::size_t w = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::size_t vert = i / static_cast<std::size_t>(k);
        // Example with k = 1, used {1, 0, 1} and a {a0, a1, a2, a3}: a1 is dropped, a3 lies past
        // used and is kept, giving {a0, a2, a3}.
        if (vert < used.size() && !used[vert]) continue;
        a[w++] = a[i];
    }
    a.resize(w);
}

}  // namespace

TSurface::TSurface() : brush(std::make_shared<TBrush>()) {}

TSurface::~TSurface() { FreeVBO(); }

int TSurface::Compare(const TSurface* other) const {
    if (!other) return 0;
    if (alpha_enable > other->alpha_enable) return 1;
    if (alpha_enable < other->alpha_enable) return -1;
    return 0;
}

std::shared_ptr<TSurface> TSurface::Copy() const {
    auto s = std::make_shared<TSurface>();
    s->no_verts = no_verts;
    s->no_tris = no_tris;
    s->tris = tris;
    s->vert_coords = vert_coords;
    s->vert_tex_coords0 = vert_tex_coords0;
    s->vert_tex_coords1 = vert_tex_coords1;
    s->vert_norm = vert_norm;
    s->vert_col = vert_col;
    s->vert_bone1_no = vert_bone1_no;
    s->vert_bone2_no = vert_bone2_no;
    s->vert_bone3_no = vert_bone3_no;
    s->vert_bone4_no = vert_bone4_no;
    s->vert_weight1 = vert_weight1;
    s->vert_weight2 = vert_weight2;
    s->vert_weight3 = vert_weight3;
    s->vert_weight4 = vert_weight4;
    s->vert_array_size = vert_array_size;
    s->tri_array_size = tri_array_size;
    s->vmin = vmin;
    s->vmax = vmax;
    // A null brush leaves the copy with the default brush its constructor made.
    if (brush) s->brush = brush->Copy();
    return s;
}

int TSurface::PaintSurface(const std::shared_ptr<TBrush>& b) {
    if (!b) return 0;  // nothing to copy from
    if (!brush) brush = std::make_shared<TBrush>();
    brush->PaintFrom(*b);
    brush->tex_frame = b->tex_frame;
    return 0;
}

int TSurface::ClearSurface(int clear_verts, int clear_tris) {
    if (clear_verts != 0) {
        no_verts = 0;
        vert_coords.clear();
        vert_tex_coords0.clear();
        vert_tex_coords1.clear();
        vert_norm.clear();
        vert_col.clear();
        // With the vectors now empty, the next AddVertex finds them shorter than its capacity and
        // resizes them again.
        vert_array_size = 1;
    }
    if (clear_tris != 0) {
        no_tris = 0;
        tris.clear();
        tri_array_size = 1;
    }
    reset_vbo = VBO_ALL;
    // Bumping the edit count makes IndicesValid recompute even when the counts come back to the
    // values it cached, as when RemoveTri clears and refills to an equal count.
    TrianglesChanged();
    return 0;
}

int TSurface::AddVertex(float x, float y, float z, float u, float v, float /*w*/) {
    // n is the old count, which is the new vertex's index. No dirty bit is set: the higher
    // no_verts alone makes IndicesValid recheck and UpdateVBO re-upload the short buffers.
    const int n = no_verts++;
    // Example: from capacity 1, the first vertex makes no_verts 1 and capacity 2, the second makes
    // it 4, the fourth 8, keeping capacity above the count.
    if (no_verts >= vert_array_size) vert_array_size = GrownCapacity(vert_array_size, no_verts);
    // Arrays trimmed by other code may be shorter than the capacity says.
    const auto cap = static_cast<std::size_t>(vert_array_size);
    // The max in each resize means an array is only grown here, never cut.
    if (vert_coords.size() < cap * 3 || vert_tex_coords0.size() < cap * 2 || vert_tex_coords1.size() < cap * 2 ||
        vert_norm.size() < cap * 3 || vert_col.size() < cap * 4) {
        vert_coords.resize(std::max(vert_coords.size(), cap * 3));
        vert_tex_coords0.resize(std::max(vert_tex_coords0.size(), cap * 2));
        vert_tex_coords1.resize(std::max(vert_tex_coords1.size(), cap * 2));
        vert_norm.resize(std::max(vert_norm.size(), cap * 3));
        vert_col.resize(std::max(vert_col.size(), cap * 4));
    }
    StoreMirrored(vert_coords, n, x, y, z);
    vert_tex_coords0[2 * n] = u;
    vert_tex_coords0[2 * n + 1] = v;
    vert_tex_coords1[2 * n] = 0.0f;
    vert_tex_coords1[2 * n + 1] = 0.0f;
    std::fill_n(&vert_norm[3 * static_cast<std::size_t>(n)], 3, 0.0f);
    float* c = &vert_col[4 * n];
    c[0] = c[1] = c[2] = c[3] = 1.0f;
    return n;
}

int TSurface::AddTriangle(int va, int vb, int vc) {
    const int t = no_tris++;
    if (no_tris >= tri_array_size) tri_array_size = GrownCapacity(tri_array_size, no_tris);
    const auto cap = static_cast<std::size_t>(tri_array_size) * 3;
    if (tris.size() < cap) tris.resize(cap);
    // The casts keep the low 16 bits, so index 70000 is stored as 4464. Corners go in reversed: c,
    // then b, then a.
    tris[3 * t] = static_cast<std::uint16_t>(vc);
    tris[3 * t + 1] = static_cast<std::uint16_t>(vb);
    tris[3 * t + 2] = static_cast<std::uint16_t>(va);
    reset_vbo |= VBO_COORDS | VBO_TEX_COORDS | VBO_TRIANGLES;
    TrianglesChanged();
    return no_tris;
}

int TSurface::VertexCoords(int v, float x, float y, float z) {
    assert(v >= 0 && v < no_verts && "TSurface::VertexCoords: vertex out of range");
    StoreMirrored(vert_coords, v, x, y, z);
    reset_vbo |= VBO_COORDS;
    return 0;
}

int TSurface::VertexColor(int v, float r, float g, float b, float a) {
    assert(v >= 0 && v < no_verts && "TSurface::VertexColor: vertex out of range");
    float* c = &vert_col[4 * v];
    // Example: r 255 stores 1.0 and 128 about 0.502; alpha is stored as given.
    c[0] = r / 255.0f;
    c[1] = g / 255.0f;
    c[2] = b / 255.0f;
    c[3] = a;
    reset_vbo |= VBO_COLORS;
    return 0;
}

int TSurface::VertexNormal(int v, float nx, float ny, float nz) {
    assert(v >= 0 && v < no_verts && "TSurface::VertexNormal: vertex out of range");
    StoreMirrored(vert_norm, v, nx, ny, nz);
    reset_vbo |= VBO_NORMALS;
    return 0;
}

int TSurface::VertexTexCoords(int v, float u, float vv, float /*w*/, int set) {
    assert(v >= 0 && v < no_verts && "TSurface::VertexTexCoords: vertex out of range");
    if (set == 0) {
        vert_tex_coords0[2 * v] = u;
        vert_tex_coords0[2 * v + 1] = vv;
    } else if (set == 1) {
        vert_tex_coords1[2 * v] = u;
        vert_tex_coords1[2 * v + 1] = vv;
    }
    reset_vbo |= VBO_TEX_COORDS;
    return 0;
}

float TSurface::VertexX(int v) const { return vert_coords[3 * v]; }
float TSurface::VertexY(int v) const { return vert_coords[3 * v + 1]; }
// Z is negated back to the API sign; VertexNZ does the same for normals.
float TSurface::VertexZ(int v) const { return -vert_coords[3 * v + 2]; }
float TSurface::VertexRed(int v) const { return vert_col[4 * v] * 255.0f; }
float TSurface::VertexGreen(int v) const { return vert_col[4 * v + 1] * 255.0f; }
float TSurface::VertexBlue(int v) const { return vert_col[4 * v + 2] * 255.0f; }
float TSurface::VertexAlpha(int v) const { return vert_col[4 * v + 3]; }
float TSurface::VertexNX(int v) const { return vert_norm[3 * v]; }
float TSurface::VertexNY(int v) const { return vert_norm[3 * v + 1]; }
float TSurface::VertexNZ(int v) const { return -vert_norm[3 * v + 2]; }

float TSurface::VertexU(int v, int set) const {
    if (set == 0) return vert_tex_coords0[2 * v];
    if (set == 1) return vert_tex_coords1[2 * v];
    return 0.0f;
}

float TSurface::VertexV(int v, int set) const {
    if (set == 0) return vert_tex_coords0[2 * v + 1];
    if (set == 1) return vert_tex_coords1[2 * v + 1];
    return 0.0f;
}

float TSurface::VertexW(int, int) const { return 0.0f; }

int TSurface::TriangleVertex(int t, int corner) const {
    assert(t >= 0 && t < no_tris && corner >= 0 && corner <= 2 && "TSurface::TriangleVertex: index out of range");
    // 2 - corner undoes the reversed storage: corner 0 reads tris[3t + 2], which is AddTriangle's
    // va.
    return tris[3 * t + 2 - corner];
}

namespace {

struct Edges {
    float ax, ay, az, bx, by, bz;
};

// Edges a = p1 - p0 and b = p2 - p1 are read through the accessors, so z is in API sign.
Edges FaceEdges(const TSurface& s, int t) {
    const int v0 = s.TriangleVertex(t, 0), v1 = s.TriangleVertex(t, 1), v2 = s.TriangleVertex(t, 2);
    return {s.VertexX(v1) - s.VertexX(v0), s.VertexY(v1) - s.VertexY(v0), s.VertexZ(v1) - s.VertexZ(v0),
            s.VertexX(v2) - s.VertexX(v1), s.VertexY(v2) - s.VertexY(v1), s.VertexZ(v2) - s.VertexZ(v1)};
}

}  // namespace

float TSurface::TriangleNX(int t) const {
    const Edges e = FaceEdges(*this, t);
    // The three TriangleN functions are the components of a x b. Example: p0 (0,0,0), p1 (1,0,0),
    // p2 (1,1,0) give a (1,0,0), b (0,1,0) and normal (0,0,1); its length is twice the triangle's
    // area, 0 for a degenerate one.
    return e.ay * e.bz - e.az * e.by;
}

float TSurface::TriangleNY(int t) const {
    const Edges e = FaceEdges(*this, t);
    return e.az * e.bx - e.ax * e.bz;
}

float TSurface::TriangleNZ(int t) const {
    const Edges e = FaceEdges(*this, t);
    return e.ax * e.by - e.ay * e.bx;
}

bool TSurface::IndicesValid() const {
    // A cached answer is reused only while no_verts, no_tris and the edit count all match the
    // values it was computed for.
    if (valid_known_ && valid_verts_ == no_verts && valid_tris_ == no_tris && valid_edits_ == tri_edits_)
        return valid_;
    // Negative counts are treated as 0.
    const auto nv = static_cast<std::size_t>(std::max(no_verts, 0));
    const auto nt = static_cast<std::size_t>(std::max(no_tris, 0));
    // Positions are always drawn; the other arrays only with triangles of this surface (an
    // animation surface holds positions alone and is drawn with its partner's triangles).
    bool ok = vert_coords.size() >= nv * 3 && tris.size() >= nt * 3;
    if (ok && nt > 0) {
        ok = vert_tex_coords0.size() >= nv * 2 && vert_tex_coords1.size() >= nv * 2 && vert_norm.size() >= nv * 3 &&
             vert_col.size() >= nv * 4;
    }
    if (ok) {
        const std::uint16_t* idx = tris.data();
        for (std::size_t i = 0; i < nt * 3; ++i) {
            // Example: with 3 vertices an index of 3 or more fails; with 0 vertices any triangle
            // fails.
            if (idx[i] >= nv) {
                ok = false;
                break;
            }
        }
    }
    valid_ = ok;
    valid_known_ = true;
    valid_verts_ = no_verts;
    valid_tris_ = no_tris;
    valid_edits_ = tri_edits_;
    return valid_;
}

bool TSurface::VBONeedsUpdate() const {
    if (vbo_id[0] == 0 || reset_vbo != 0 || vbo_generation != graphics_context_generation()) return true;
    return std::any_of(vbo_verts_.begin(), vbo_verts_.end(), [this](int n) { return n < no_verts; });
}

int TSurface::UpdateVBO() {
    if (!GLContextReady("UpdateVBO")) return 0;
    if (!glGenBuffersARB || !glBindBufferARB || !glBufferDataARB) return 0;  // the driver has no buffer objects
    if (!IndicesValid()) return 0;  // a draw from these buffers would read past the arrays
    // Names of an older context are dropped first, so the block below makes fresh ones and uploads
    // everything.
    if (vbo_id[0] != 0 && vbo_generation != graphics_context_generation()) FreeVBO();  // of a closed context
    int bits = reset_vbo;
    if (vbo_id[0] == 0) {
        // Six names fill slots 0..5; slot 6 stays 0.
        glGenBuffersARB(6, vbo_id.data());
        vbo_generation = graphics_context_generation();
        vbo_verts_.fill(0);
        bits = VBO_ALL;
    }
    // -1 already has every bit set; 31 is the five defined bits together (1+2+4+8+16).
    if (bits == VBO_ALL) bits = 31;
    // Buffers shorter than the vertex arrays are filled again whatever their bits say.
    if (vbo_verts_[0] < no_verts) bits |= VBO_COORDS;
    if (vbo_verts_[1] < no_verts || vbo_verts_[2] < no_verts) bits |= VBO_TEX_COORDS;
    if (vbo_verts_[3] < no_verts) bits |= VBO_NORMALS;
    if (vbo_verts_[4] < no_verts) bits |= VBO_COLORS;

    const auto nv = static_cast<GLsizeiptrARB>(no_verts);
    auto upload = [&](int slot, const std::vector<float>& data, int floats_per_vertex) {
        // Example: 10 vertices of normals with 4-byte floats take 10 * 3 * 4 = 120 bytes.
        const GLsizeiptrARB bytes = nv * floats_per_vertex * static_cast<GLsizeiptrARB>(sizeof(float));
        // An array that does not hold the vertices (as on animation surfaces) gets storage only.
        const bool holds = static_cast<GLsizeiptrARB>(data.size() * sizeof(float)) >= bytes;
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo_id[slot]);
        // A null pointer still allocates the full size, so the buffer is never shorter than
        // no_verts even when the array is.
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes, holds ? data.data() : nullptr, GL_STATIC_DRAW_ARB);
        // The count is recorded even for storage-only uploads, which stops the short-buffer checks
        // above from repeating them.
        vbo_verts_[slot] = no_verts;
    };
    if (bits & VBO_COORDS) upload(0, vert_coords, 3);
    if (bits & VBO_TEX_COORDS) {
        upload(1, vert_tex_coords0, 2);
        upload(2, vert_tex_coords1, 2);
    }
    if (bits & VBO_NORMALS) upload(3, vert_norm, 3);
    if (bits & VBO_COLORS) upload(4, vert_col, 4);
    // Triangles have no count slot and go up only on their bit; IndicesValid has checked that tris
    // holds no_tris * 3 indices.
    if (bits & VBO_TRIANGLES) {
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, vbo_id[5]);
        glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB,
                        static_cast<GLsizeiptrARB>(no_tris) * 3 * static_cast<GLsizeiptrARB>(sizeof(std::uint16_t)),
                        tris.data(), GL_STATIC_DRAW_ARB);
    }
    reset_vbo = 0;
    return 0;
}

int TSurface::UpdatePositionVBO() {
    const auto nv = static_cast<std::size_t>(std::max(no_verts, 0));
    // This check comes first and, unlike UpdateVBO, ignores triangles and the other arrays.
    if (vert_coords.size() < nv * 3) return 0;  // the buffer would be read past the positions
    if (!GLContextReady("UpdatePositionVBO")) return 0;
    if (!glGenBuffersARB || !glBindBufferARB || !glBufferDataARB) return 0;  // the driver has no buffer objects
    if (vbo_id[0] != 0 && vbo_generation != graphics_context_generation()) FreeVBO();  // of a closed context
    int bits = reset_vbo;
    if (vbo_id[0] == 0) {
        // Only the position name is made; slots 1..5 stay 0.
        glGenBuffersARB(1, vbo_id.data());
        vbo_generation = graphics_context_generation();
        vbo_verts_.fill(0);
        bits = VBO_ALL;
    }
    if ((bits & VBO_COORDS) != 0 || vbo_verts_[0] < no_verts) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo_id[0]);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(nv * 3 * sizeof(float)), vert_coords.data(),
                        GL_STATIC_DRAW_ARB);
        vbo_verts_[0] = no_verts;
    }
    // Every bit is cleared, including those for arrays this path never uploads.
    reset_vbo = 0;
    return 0;
}

int TSurface::FreeVBO() {
    if (vbo_id[0] == 0) return 0;
    // Names of a closed context went with it: they are only forgotten.
    graphics_delete_names(GL_NAME_BUFFER, vbo_generation, vbo_id.data(), 6);
    // Zero counts and every dirty bit make the next UpdateVBO re-upload all arrays.
    vbo_verts_.fill(0);
    reset_vbo = VBO_ALL;
    return 0;
}

int TSurface::RemoveTri(const std::shared_ptr<TSurface>& surface, int t) {
    assert(surface && "TSurface::RemoveTri: null surface");
    const int n = surface->no_tris;
    // Corners are read in API order before ClearSurface erases tris; AddTriangle stores them
    // reversed again, so kept triangles end up as before. Example: n 3 and t 1 re-add old
    // triangles 0 and 2 as new 0 and 1.
    std::vector<int> corners(static_cast<std::size_t>(n) * 3);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) corners[3 * i + j] = surface->TriangleVertex(i, j);
    // The arguments 0, 1 keep the vertices and clear only the triangles.
    surface->ClearSurface(0, 1);
    for (int i = 0; i < n; ++i) {
        if (i == t) continue;
        surface->AddTriangle(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    }
    return 0;
}

int TSurface::RemoveVerts(const std::shared_ptr<TSurface>& surface) {
    assert(surface && "TSurface::RemoveVerts: null surface");
    TSurface& s = *surface;
    const int n = s.no_tris;
    const int m = s.no_verts;
    struct Attr {
        float x, y, z, nx, ny, nz, r, g, b, u0, v0, u1, v1;
    };
    std::vector<int> corners;
    corners.reserve(static_cast<std::size_t>(n) * 3);
    std::vector<char> used(static_cast<std::size_t>(std::max(m, 0)), 0);
    for (int i = 0; i < n; ++i) {
        const int a = s.TriangleVertex(i, 0), b = s.TriangleVertex(i, 1), c = s.TriangleVertex(i, 2);
        // Skipping these also keeps used[] indexed inside 0..m-1.
        if (a >= m || b >= m || c >= m) continue;  // points past the vertices: dropped
        corners.insert(corners.end(), {a, b, c});
        used[a] = used[b] = used[c] = 1;
    }
    std::vector<Attr> attrs;
    std::vector<int> new_index(used.size(), -1);
    for (int k = 0; k < m; ++k) {
        if (!used[k]) continue;
        // Values are read in API form, so AddVertex, VertexNormal and VertexColor apply the stored
        // conversions again on the way back. Alpha is not read.
        attrs.push_back({s.VertexX(k), s.VertexY(k), s.VertexZ(k), s.VertexNX(k), s.VertexNY(k), s.VertexNZ(k),
                         s.VertexRed(k), s.VertexGreen(k), s.VertexBlue(k), s.VertexU(k, 0), s.VertexV(k, 0),
                         s.VertexU(k, 1), s.VertexV(k, 1)});
    }
    s.ClearSurface(1, 1);
    int next = 0;
    for (int k = 0; k < m; ++k) {
        if (!used[k]) continue;
        const Attr& a = attrs[next];
        // Same order as the collecting loop, so attrs[next] belongs to k. Example: used
        // {0,1,1,0,1} gives new_index {-1,0,1,-1,2}.
        const int v = s.AddVertex(a.x, a.y, a.z, 0, 0, 0);
        s.VertexNormal(v, a.nx, a.ny, a.nz);
        s.VertexColor(v, a.r, a.g, a.b, 1.0f);
        s.VertexTexCoords(v, a.u0, a.v0, 0.0f, 0);
        s.VertexTexCoords(v, a.u1, a.v1, 0.0f, 1);
        new_index[k] = v;
        ++next;
    }
    // Every corner kept was marked used, so new_index is never -1 here.
    for (std::size_t i = 0; i < corners.size(); i += 3)
        s.AddTriangle(new_index[corners[i]], new_index[corners[i + 1]], new_index[corners[i + 2]]);
    // Bone numbers and weights are filtered with the same used flags, one entry per vertex;
    // entries past the old vertex count are kept.
    for (auto* a : {&s.vert_bone1_no, &s.vert_bone2_no, &s.vert_bone3_no, &s.vert_bone4_no}) KeepVertices(*a, used, 1);
    for (auto* a : {&s.vert_weight1, &s.vert_weight2, &s.vert_weight3, &s.vert_weight4}) KeepVertices(*a, used, 1);
    return 0;
}

}  // namespace kestrel
