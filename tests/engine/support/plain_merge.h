#pragma once
// Test helper: AddMesh as a plain walk-and-append, step by step through the surface accessors:
// the sequence the engine's merges must give, and the baseline their benchmarks run beside.

#include <memory>
#include <vector>

#include "engine/Brush.h"
#include "engine/ColTree.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"

// Appends src's non-empty surfaces 1..count to dest: each to the first of dest's surfaces
// 1..count (walked from 1, count taken for each search) with an equal brush and room, else to
// a new one with a copy of the brush; grown by AddVertex and AddTriangle.
inline void PlainAdd(kestrel::TMesh& src, kestrel::TMesh& dest) {
    using namespace kestrel;
    struct Source {
        SurfacePtr s;
        int verts, tris;
    };
    std::vector<Source> sources;  // counts taken first: src may be dest
    for (int i = 1; i <= src.CountSurfaces(); ++i) {
        auto s = src.GetSurface(i);
        sources.push_back({s, s->no_verts, s->no_tris});
    }
    for (const auto& [s1, verts, tris] : sources) {
        if (verts == 0 && tris == 0) continue;
        SurfacePtr s2;
        int count = dest.CountSurfaces();  // surfaces 1..count in list order, as GetSurface counts them
        for (const auto& d : *dest.surf_list) {
            if (count-- == 0) break;
            if (TBrush::CompareBrushes(s1->brush, d->brush) == 1 && d->no_verts + verts <= 65536) {
                s2 = d;
                break;
            }
        }
        if (!s2) {
            s2 = dest.CreateSurface(nullptr);
            if (s1->brush) s2->brush = s1->brush->Copy();
        }
        const int n = s2->no_verts;
        for (int v = 0; v < verts; ++v) {
            const int w = s2->AddVertex(s1->VertexX(v), s1->VertexY(v), s1->VertexZ(v), 0, 0, 0);
            s2->VertexColor(w, s1->VertexRed(v), s1->VertexGreen(v), s1->VertexBlue(v), s1->VertexAlpha(v));
            s2->VertexNormal(w, s1->VertexNX(v), s1->VertexNY(v), s1->VertexNZ(v));
            s2->VertexTexCoords(w, s1->VertexU(v, 0), s1->VertexV(v, 0), s1->VertexW(v, 0), 0);
            s2->VertexTexCoords(w, s1->VertexU(v, 1), s1->VertexV(v, 1), s1->VertexW(v, 1), 1);
        }
        for (int t = 0; t < tris; ++t)
            s2->AddTriangle(s1->TriangleVertex(t, 0) + n, s1->TriangleVertex(t, 1) + n, s1->TriangleVertex(t, 2) + n);
        s2->reset_vbo = -1;
    }
    dest.reset_bounds = 1;
    dest.col_tree->reset_col_tree = 1;
}
