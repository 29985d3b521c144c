#pragma once
// The planet-like scene the render benchmarks draw, as plain arrays: a cube-sphere of six
// faces of 64 x 64 quads (8192 triangles each) and 250 textured quads floating just above it,
// plus the texels of their textures. Geometry is in API form (left-handed, z into the screen;
// triangles as AddTriangle takes them); StoredForm gives what the engine keeps and GL draws.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace planet_scene {

constexpr int kGrid = 64;          // quads per face side
constexpr int kQuads = 250;        // floating blended quads
constexpr int kFaceTexture = 512;  // face texture side
constexpr int kQuadTexture = 64;   // quad texture side
constexpr float kDistance = 3.0f;  // planet centre in front of the viewer (API z)
constexpr float kNear = 0.1f, kFar = 100.0f;  // camera range; the camera's zoom is 1 (90 degrees across)

struct Surface {
    std::vector<float> pos;   // x, y, z per vertex
    std::vector<float> norm;  // nx, ny, nz
    std::vector<float> uv;    // u, v
    std::vector<float> col;   // r, g, b, a (all 1)
    std::vector<std::uint16_t> tris;  // a, b, c per triangle, front faces outwards

    int Vertices() const { return static_cast<int>(pos.size() / 3); }
    int Triangles() const { return static_cast<int>(tris.size() / 3); }
    int Add(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        pos.insert(pos.end(), {x, y, z});
        norm.insert(norm.end(), {nx, ny, nz});
        uv.insert(uv.end(), {u, v});
        col.insert(col.end(), {1, 1, 1, 1});
        return Vertices() - 1;
    }
    // Adds triangle (a, b, c) turned so that its front faces away from the origin.
    void AddOutward(int a, int b, int c) {
        auto p = [&](int i, int k) { return pos[3 * static_cast<std::size_t>(i) + k]; };
        const float e1[3] = {p(b, 0) - p(a, 0), p(b, 1) - p(a, 1), p(b, 2) - p(a, 2)};
        const float e2[3] = {p(c, 0) - p(a, 0), p(c, 1) - p(a, 1), p(c, 2) - p(a, 2)};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // Stored with z negated and corners reversed, a front face is one whose (b - a) x (c - a)
        // points outwards here.
        if (n[0] * p(a, 0) + n[1] * p(a, 1) + n[2] * p(a, 2) < 0) std::swap(a, c);
        tris.insert(tris.end(), {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                                 static_cast<std::uint16_t>(c)});
    }
};

struct Scene {
    std::vector<Surface> faces;  // six, one texture each
    Surface quads;               // kQuads quads, one blended texture
};

inline Scene Build() {
    Scene scene;
    // Face f: normal axis, and the two axes its grid runs along.
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int f = 0; f < 6; ++f) {
        Surface s;
        const float side = (f % 2 == 0) ? 1.0f : -1.0f;
        for (int j = 0; j <= kGrid; ++j) {
            for (int i = 0; i <= kGrid; ++i) {
                float c[3];
                c[axes[f][0]] = side;
                c[axes[f][1]] = -1.0f + 2.0f * static_cast<float>(i) / kGrid;
                c[axes[f][2]] = -1.0f + 2.0f * static_cast<float>(j) / kGrid;
                const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
                const float x = c[0] / len, y = c[1] / len, z = c[2] / len;
                s.Add(x, y, z, x, y, z, static_cast<float>(i) / kGrid, static_cast<float>(j) / kGrid);
            }
        }
        for (int j = 0; j < kGrid; ++j) {
            for (int i = 0; i < kGrid; ++i) {
                const int v = j * (kGrid + 1) + i;
                s.AddOutward(v, v + 1, v + kGrid + 2);
                s.AddOutward(v, v + kGrid + 2, v + kGrid + 1);
            }
        }
        scene.faces.push_back(std::move(s));
    }
    // Quads tangent to a sphere of radius 1.02 at scattered points.
    std::uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int q = 0; q < kQuads; ++q) {
        const float theta = rnd() * 6.2831853f, zc = rnd() * 2.0f - 1.0f, rr = std::sqrt(1.0f - zc * zc);
        const float n[3] = {rr * std::cos(theta), rr * std::sin(theta), zc};
        // Tangent axes t1, t2 from the normal.
        float t1[3] = {-n[1], n[0], 0.0f};
        float l = std::sqrt(t1[0] * t1[0] + t1[1] * t1[1]);
        if (l < 1e-3f) {
            t1[0] = 1.0f;
            t1[1] = 0.0f;
            l = 1.0f;
        }
        for (float& t : t1) t /= l;
        const float t2[3] = {n[1] * t1[2] - n[2] * t1[1], n[2] * t1[0] - n[0] * t1[2], n[0] * t1[1] - n[1] * t1[0]};
        const float size = 0.05f + 0.1f * rnd();
        int v[4];
        const float corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (int k = 0; k < 4; ++k) {
            float p[3];
            for (int a = 0; a < 3; ++a) p[a] = 1.02f * n[a] + size * (corner[k][0] * t1[a] + corner[k][1] * t2[a]);
            v[k] = scene.quads.Add(p[0], p[1], p[2], n[0], n[1], n[2], (corner[k][0] + 1) / 2, (corner[k][1] + 1) / 2);
        }
        scene.quads.AddOutward(v[0], v[1], v[2]);
        scene.quads.AddOutward(v[0], v[2], v[3]);
    }
    return scene;
}

// The surface as the engine stores it: z of positions and normals negated, each triangle's
// corners reversed.
inline Surface StoredForm(const Surface& s) {
    Surface out = s;
    for (std::size_t i = 2; i < out.pos.size(); i += 3) {
        out.pos[i] = -out.pos[i];
        out.norm[i] = -out.norm[i];
    }
    for (std::size_t t = 0; t + 2 < out.tris.size(); t += 3) std::swap(out.tris[t], out.tris[t + 2]);
    return out;
}

// 0xAARRGGBB texels, row by row: a face texture (a tinted pattern per face) or, for face -1,
// the quads' texture (a white blob fading to transparent at its rim).
inline std::vector<std::uint32_t> Texels(int face) {
    const int side = face < 0 ? kQuadTexture : kFaceTexture;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint32_t argb;
            if (face < 0) {
                const float dx = (x + 0.5f) / side * 2 - 1, dy = (y + 0.5f) / side * 2 - 1;
                const float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                argb = (static_cast<std::uint32_t>(a * 255.0f) << 24) | 0xFFFFFFu;
            } else {
                const std::uint32_t g = static_cast<std::uint32_t>(((x ^ y) * 7 + face * 40) & 0xFF);
                argb = 0xFF000000u | (g << 16) | (((g + 60u * face) & 0xFF) << 8) | ((255u - g) & 0xFF);
            }
            out[static_cast<std::size_t>(y) * side + x] = argb;
        }
    }
    return out;
}

}  // namespace planet_scene
