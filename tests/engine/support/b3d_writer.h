#pragma once
// Test helper: writes B3D model files byte by byte (header-only and engine-free, so the
// benchmarks and the fuzz corpus maker use it too).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace b3d {

// A growing byte image of a file. Begin/End bracket a chunk and patch its length; the typed
// writers append little-endian values; Raw appends anything (for broken files).
class Writer {
public:
    std::vector<std::uint8_t> bytes;

    Writer& Tag(const char* tag) {
        bytes.insert(bytes.end(), tag, tag + 4);
        return *this;
    }
    Writer& Int(std::int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Writer& Float(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return Int(static_cast<std::int32_t>(v));
    }
    Writer& Floats(std::initializer_list<float> fs) {
        for (float f : fs) Float(f);
        return *this;
    }
    Writer& Ints(std::initializer_list<std::int32_t> vs) {
        for (auto v : vs) Int(v);
        return *this;
    }
    Writer& Str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    Writer& Raw(std::initializer_list<std::uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    // Opens a chunk: tag and a length patched by the matching End.
    Writer& Begin(const char* tag) {
        Tag(tag);
        open_.push_back(bytes.size());
        return Int(0);
    }
    Writer& End() {
        const std::size_t at = open_.back();
        open_.pop_back();
        const auto len = static_cast<std::uint32_t>(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(len >> (8 * i));
        return *this;
    }

    // "BB3D" header with the version; closed by End.
    Writer& Header(std::int32_t version = 1) { return Begin("BB3D").Int(version); }
    // NODE chunk start with its values (API position; rotation w, x, y, z); closed by End.
    Writer& Node(const std::string& name, float x = 0, float y = 0, float z = 0, float sx = 1, float sy = 1,
                 float sz = 1, float qw = 1, float qx = 0, float qy = 0, float qz = 0) {
        Begin("NODE").Str(name).Floats({x, y, z, sx, sy, sz, qw, qx, qy, qz});
        return *this;
    }
    // One TEXS record.
    Writer& Texture(const std::string& file, int flags = 1, int blend = 2, float u_pos = 0, float v_pos = 0,
                    float u_scale = 1, float v_scale = 1, float rotation = 0) {
        return Str(file).Int(flags).Int(blend).Floats({u_pos, v_pos, u_scale, v_scale, rotation});
    }
    // One BRUS record with as many texture ids as the chunk's count.
    Writer& Brush(const std::string& name, float r, float g, float b, float a, float shine, int blend, int fx,
                  std::initializer_list<std::int32_t> texture_ids) {
        Str(name).Floats({r, g, b, a, shine}).Int(blend).Int(fx);
        return Ints(texture_ids);
    }
    // A whole ANIM chunk.
    Writer& Anim(int frames, float fps = 30) { return Begin("ANIM").Int(0).Int(frames).Float(fps).End(); }

    bool Save(const std::string& path) const {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    std::vector<std::size_t> open_;
};

// One triangle (API corners (0,0,0), (1,0,0), (0,1,0)) in a mesh named `name`: no normals,
// colours or texture coordinates; brush -1.
inline Writer Triangle(const std::string& name = "tri") {
    Writer w;
    w.Header().Node(name).Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
    w.End().End().End();
    return w;
}

// A skinned mesh: a grid of `side` x `side` quads (vertices with normals and one set of
// texture coordinates) weighted along its x axis to a chain of `bones` bones, each keyed at
// every frame 0..frames with a position and a rotation. Bones nest as a chain under the mesh.
inline Writer SkinnedGrid(int side, int bones, int frames) {
    Writer w;
    w.Header();
    w.Begin("TEXS").Texture("skin.png").End();
    w.Begin("BRUS").Int(1).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {0}).End();
    w.Node("body").Begin("MESH").Int(0);
    const int n = side + 1;
    w.Begin("VRTS").Ints({1, 1, 2});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i) / side, y = static_cast<float>(j) / side;
            w.Floats({x * bones, y, 0, 0, 0, -1, x, y});
        }
    w.End();
    w.Begin("TRIS").Int(0);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            w.Ints({a, c, b, b, c, d});
        }
    w.End();
    w.End();  // MESH
    w.Anim(frames);
    for (int b = 0; b < bones; ++b) {
        w.Node("bone" + std::to_string(b), b == 0 ? 0.0f : 1.0f, 0, 0);
        w.Begin("BONE");
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = static_cast<float>(i) / side * bones;
                const float d = x - static_cast<float>(b) - 0.5f;
                const float weight = d < -1 || d > 1 ? 0.0f : 1 - (d < 0 ? -d : d);
                if (weight > 0) w.Int(j * n + i).Float(weight);
            }
        w.End();
        w.Begin("KEYS").Int(1 | 4);
        for (int f = 0; f <= frames; ++f) {
            const float t = static_cast<float>(f) / (frames > 0 ? frames : 1);
            w.Int(f).Floats({b == 0 ? 0.0f : 1.0f, 0.05f * t, 0, 0.99f, 0, 0, 0.14f * t});
        }
        w.End();
    }
    for (int b = 0; b < bones; ++b) w.End();  // the bone nodes
    w.End().End();  // body, header
    return w;
}

}  // namespace b3d
