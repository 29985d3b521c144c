/*
 * Writes a mesh as Wavefront OBJ text in four passes over its surfaces, numbered from 1:
 * positions, normals, texture coordinates, then faces. Each pass visits vertices in the same
 * order, so the n-th v, vn and vt lines all belong to one vertex.
 */
#include "planetgen/SaveOBJ.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace kestrel {

namespace {

std::string F(float f) { return string_from_float(f); }
// The equality test also matches -0.0, so a negative-zero normal component is written as 0, just
// like NaN.
std::string N(float f) { return F(f == 0.0f || std::isnan(f) ? 0.0f : f); }

}  // namespace

int SaveOBJ(const std::shared_ptr<TMesh>& mesh, const std::string& name) {
    std::string path = name;
    if (string_to_lower(string_right(path, 4)) != ".obj") path += ".obj";
    // Cleared first so the message below reports the open's own failure, not a stale errno.
    errno = 0;
    StreamPtr out = stream_open_write(path);
    if (!out) {
        std::cerr << "SaveOBJ: cannot create " << path << ": " << std::strerror(errno) << "\n";
        return 0;
    }
    const int surfaces = mesh->CountSurfaces();
    for (int i = 1; i <= surfaces; ++i) {
        const TSurface& s = *mesh->GetSurface(i);
        for (int v = 0; v < s.CountVertices(); ++v)
            out->WriteLine("v " + F(s.VertexX(v)) + " " + F(s.VertexY(v)) + " " + F(s.VertexZ(v)));
    }
    for (int i = 1; i <= surfaces; ++i) {
        const TSurface& s = *mesh->GetSurface(i);
        for (int v = 0; v < s.CountVertices(); ++v)
            out->WriteLine("vn " + N(s.VertexNX(v)) + " " + N(s.VertexNY(v)) + " " + N(s.VertexNZ(v)));
    }
    for (int i = 1; i <= surfaces; ++i) {
        const TSurface& s = *mesh->GetSurface(i);
        // The v of set 0 is negated, which flips the texture's vertical axis in the file.
        for (int v = 0; v < s.CountVertices(); ++v) out->WriteLine("vt " + F(s.VertexU(v, 0)) + " " + F(-s.VertexV(v, 0)));
    }
    // Running 1-based offset of the current surface's first vertex: if surface 1 has 4 vertices,
    // vertex 0 of surface 2 is written as 5.
    int base = 1;
    for (int i = 1; i <= surfaces; ++i) {
        const TSurface& s = *mesh->GetSurface(i);
        for (int t = 0; t < s.CountTriangles(); ++t) {
            std::string line = "f";
            for (int c = 0; c < 3; ++c) {
                const std::string n = string_from_int(s.TriangleVertex(t, c) + base);
                line += " " + n + "/" + n;
            }
            out->WriteLine(line);
        }
        base += s.CountVertices();
    }
    if (!out->Close()) {
        // Saved before std::remove, which may overwrite errno.
        const int err = errno;
        std::remove(path.c_str());
        std::cerr << "SaveOBJ: cannot write " << path << ": " << std::strerror(err) << "\n";
    }
    return 0;
}

}  // namespace kestrel
