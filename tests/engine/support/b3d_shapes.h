#pragma once
// Test helper: model files of the shapes the loader must bound (a byte of file asking for much
// memory or work) and of large real layouts, shared by the tests and the benchmarks.

#include <string>

#include "b3d_writer.h"

namespace b3d::shapes {

// A VRTS chunk (positions only) of `verts` vertices on a 256-wide grid.
inline void GridVertices(Writer& w, int verts) {
    w.Begin("VRTS").Ints({0, 0, 0});
    for (int i = 0; i < verts; ++i) w.Floats({float(i % 256), float(i / 256), 0});
    w.End();
}

// A mesh node named by `name_bytes` bytes holding a triangle, animated, then `bones` empty
// BONE chunks: every bone copies the node's name.
inline Writer LongNameBones(int name_bytes, int bones) {
    Writer w;
    w.Header().Node(std::string(static_cast<std::size_t>(name_bytes), 'n')).Begin("MESH").Int(-1);
    GridVertices(w, 3);
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(1);
    for (int i = 0; i < bones; ++i) w.Begin("BONE").End();
    return w.End().End();
}

// One brush named by `name_bytes` bytes, then `surfaces` one-triangle TRIS chunks alternating
// brush 0 and -1 (each a surface of its own; the painted ones copy the brush).
inline Writer PaintedCopies(int name_bytes, int surfaces) {
    Writer w;
    w.Header().Begin("BRUS").Int(0).Brush(std::string(static_cast<std::size_t>(name_bytes), 'b'), 1, 1, 1, 1, 0, 1, 0, {});
    w.End().Node("m").Begin("MESH").Int(-1);
    GridVertices(w, 3);
    for (int i = 0; i < surfaces; ++i) w.Begin("TRIS").Int(i % 2 == 0 ? 0 : -1).Ints({0, 1, 2}).End();
    return w.End().End().End();
}

// `pairs` MESH chunks, each followed by an empty BONE chunk, in one node: each mesh's bone table
// is sized to the bone number counted over the whole file.
inline Writer MeshBonePairs(int pairs) {
    Writer w;
    w.Header().Node("m");
    for (int i = 0; i < pairs; ++i) w.Begin("MESH").Int(-1).End().Begin("BONE").End();
    return w.End().End();
}

// A VRTS chunk without normals, then `runs` one-triangle TRIS chunks each followed by an empty
// TEXS chunk: every TRIS chunk ends a run of its own, after which normals are smoothed.
inline Writer UnsmoothedRuns(int runs) {
    Writer w;
    w.Header().Node("m").Begin("MESH").Int(-1);
    GridVertices(w, 3);
    for (int i = 0; i < runs; ++i) w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().Begin("TEXS").End();
    return w.End().End().End();
}

// `vertices` vertices without normals, all but the last two within a micrometre of the origin
// (vertex k at x = the k-th subnormal float), those at (1, 0, 0) and (0, 1, 0); then `surfaces`
// one-triangle surfaces (alternating brushes 0 and -1) over the whole block, each smoothed.
inline Writer CrowdedCluster(int vertices, int surfaces) {
    Writer w;
    w.Header().Begin("BRUS").Int(0).Brush("a", 1, 1, 1, 1, 0, 1, 0, {}).End();
    w.Node("m").Begin("MESH").Int(-1).Begin("VRTS").Ints({0, 0, 0});
    for (int k = 0; k < vertices - 2; ++k) w.Int(k).Floats({0, 0});  // x's bits are k
    w.Floats({1, 0, 0, 0, 1, 0}).End();
    for (int s = 0; s < surfaces; ++s)
        w.Begin("TRIS").Int(s % 2 == 0 ? 0 : -1).Ints({0, vertices - 2, vertices - 1}).End();
    return w.End().End().End();
}

// `surfaces` one-vertex surfaces (alternating brushes 0 and -1), animated, weighted by one
// BONE chunk of `records` records. `shared`: every surface holds vertex 0 and every record
// weights it; else surface k holds vertex k and record r weights vertex r % surfaces.
inline Writer CrowdedWeights(int surfaces, int records, bool shared) {
    Writer w;
    w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).End();
    w.Node("m").Begin("MESH").Int(-1);
    GridVertices(w, shared ? 1 : surfaces);
    for (int k = 0; k < surfaces; ++k) {
        const int v = shared ? 0 : k;
        w.Begin("TRIS").Int(k % 2 == 0 ? 0 : -1).Ints({v, v, v}).End();
    }
    w.End().Anim(1).Node("b").Begin("BONE");
    for (int r = 0; r < records; ++r) w.Int(shared ? 0 : r % surfaces).Float(0.5f);
    return w.End().End().End().End();
}

// A triangle mesh, animated, with `bones` BONE chunks in one node named `name`: every bone
// takes that name.
inline Writer NamedBones(const std::string& name, int bones) {
    Writer w;
    w.Header().Node("m").Begin("MESH").Int(-1);
    GridVertices(w, 3);
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(2).Node(name);
    for (int i = 0; i < bones; ++i) w.Begin("BONE").End();
    return w.End().End().End();
}

// `brushes` brushes and `surfaces` TRIS chunks without triangles, chunk k painted by brush
// k % brushes: each a surface of every vertex of a 3-vertex table.
inline Writer ManyBrushSurfaces(int brushes, int surfaces) {
    Writer w;
    w.Header().Begin("BRUS").Int(0);
    for (int b = 0; b < brushes; ++b) w.Brush("", float(b % 100) / 100, float(b / 100) / 100, 1, 1, 0, 1, 0, {});
    w.End().Node("m").Begin("MESH").Int(-1);
    GridVertices(w, 3);
    for (int k = 0; k < surfaces; ++k) w.Begin("TRIS").Int(k % brushes).End();
    return w.End().End().End();
}

// `records` TEXS records naming `image` with `flags`, each with an offset of its own (u_pos is
// the record's number), then a brush of the first and a triangle mesh painted with it: every
// record makes a texture of its own unless an equal one is listed.
inline Writer TextureRecords(int records, const std::string& image, int flags) {
    Writer w;
    w.Header().Begin("TEXS");
    for (int i = 0; i < records; ++i) w.Texture(image, flags, 2, float(i));
    w.End().Begin("BRUS").Int(1).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {0}).End();
    w.Node("m").Begin("MESH").Int(0);
    GridVertices(w, 3);
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
    return w.End().End().End();
}

// Cube-map records (flags 128) naming one image of six faces side by side, each with its own
// offset: each looks for an equal listed texture before loading.
inline Writer CubeMapRecords(int records, const std::string& image = "c.png") {
    return TextureRecords(records, image, 128);
}

// Records naming one image (flags 1), each with its own offset: every texture past the first
// reads the image again.
inline Writer RepeatedImageRecords(int records, const std::string& image = "i.png") {
    return TextureRecords(records, image, 1);
}

// A skinned mesh as exporters write large ones: `verts` vertices (rows of 100, with normals
// unless `normals` is false, and one uv set) in `surfaces` surfaces of their own rows or,
// `spread`, in `surfaces` surfaces (materials) whose triangles spread over the whole block;
// weighted along x to `bones` bones (two weights a vertex) in chains of ten, each keyed in
// position and rotation at every frame 0..frames.
inline Writer SkinnedLayout(int verts, int surfaces, bool spread, int bones, int frames, bool normals = true) {
    Writer w;
    w.Header().Begin("BRUS").Int(0);
    // Names "m0", "m1", ... made by insert: g++ 12 warns falsely (-Wrestrict) on "m" + string here.
    for (int s = 0; s < surfaces; ++s) w.Brush(std::to_string(s).insert(0, 1, 'm'), 1, float(s) / surfaces, 1, 1, 0, 1, 0, {});
    w.End().Node("body").Begin("MESH").Int(-1);
    constexpr int kRow = 100;  // vertices along x; rows along y
    const int rows = verts / kRow;
    w.Begin("VRTS").Ints({normals ? 1 : 0, 1, 2});
    for (int v = 0; v < rows * kRow; ++v) {
        const float x = float(v % kRow) / kRow * bones, y = float(v / kRow) * 0.01f;
        if (normals) {
            w.Floats({x, y, 0, 0, 0, -1, x / bones, y});
        } else {
            w.Floats({x, y, 0, x / bones, y});
        }
    }
    w.End();
    // Quad (row r, column c) for r < rows - 1, c < kRow - 1: surface by block of rows, or, spread,
    // by (r + c) % surfaces.
    const int quads_per_row = kRow - 1;
    for (int s = 0; s < surfaces; ++s) {
        w.Begin("TRIS").Int(s);
        for (int r = 0; r + 1 < rows; ++r) {
            if (!spread && r * surfaces / (rows - 1) != s) continue;
            for (int c = 0; c < quads_per_row; ++c) {
                if (spread && (r + c) % surfaces != s) continue;
                const int a = r * kRow + c, b = a + 1, d = a + kRow, e = d + 1;
                w.Ints({a, d, b, b, d, e});
            }
        }
        w.End();
    }
    w.End().Anim(frames);
    constexpr int kChain = 10;  // bones nest in chains of ten under the mesh
    for (int b = 0; b < bones; ++b) {
        w.Node("bone" + std::to_string(b), b % kChain == 0 ? 0.0f : 1.0f, 0, 0).Begin("BONE");
        for (int v = 0; v < rows * kRow; ++v) {
            const float d = float(v % kRow) / kRow * bones - float(b) - 0.5f;
            if (d > -1 && d < 1) w.Int(v).Float(1 - (d < 0 ? -d : d));
        }
        w.End().Begin("KEYS").Int(1 | 4);
        for (int f = 0; f <= frames; ++f) {
            const float t = float(f) / float(frames > 0 ? frames : 1);
            w.Int(f).Floats({b % kChain == 0 ? 0.0f : 1.0f, 0.05f * t, 0, 0.99f, 0, 0, 0.14f * t});
        }
        w.End();
        if (b % kChain == kChain - 1 || b == bones - 1)
            for (int k = 0; k <= b % kChain; ++k) w.End();  // the chain's nodes
    }
    return w.End().End();  // body, header
}

}  // namespace b3d::shapes
