// The frame of render_bench drawn with plain GL and no engine: the same planet-like scene in
// the same buffer objects and textures, the projection of the engine's camera, the same light, material and blend state,
// set once per frame where the state does not change between surfaces. Its frame time is the
// floor the engine's renderer is measured against. Needs an X display; without one it exits
// with 77 (skipped).

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "planet_scene.h"
#include "platform/graphics.h"

using namespace kestrel;

namespace {

// One drawable surface. Frame binds buffers[0] to buffers[3] as the position, texture coordinate,
// normal and colour arrays, and buffers[4] as the element array, so this order must match theirs.
// indices counts index entries, not triangles.
struct RawSurface {
    GLuint buffers[5] = {};  // positions, texture coordinates, normals, colours, indices
    GLuint texture = 0;
    GLsizei indices = 0;
    bool blended = false;
};

// Creates a buffer object, binds it to target and fills it once with a static-draw hint. It leaves
// the buffer bound to target, so the next Upload to the same target replaces that binding.
GLuint Upload(GLenum target, const void* data, std::size_t bytes) {
    GLuint name = 0;
    glGenBuffersARB(1, &name);
    glBindBufferARB(target, name);
    glBufferDataARB(target, static_cast<GLsizeiptrARB>(bytes), data, GL_STATIC_DRAW_ARB);
    return name;
}

// Texels are packed as alpha, red, green, blue from the top byte down, and the shifts reorder them
// into RGBA bytes for GL.
GLuint MakeTexture(const std::vector<std::uint32_t>& texels, int side) {
    std::vector<std::uint8_t> rgba(texels.size() * 4);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(texels[i] >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(texels[i] >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(texels[i]);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(texels[i] >> 24);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Row length 0 makes GL read each level's rows as tightly packed at that level's width n.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The mip chain made on the processor by halving, as the engine makes it.
    for (int level = 0, n = side;; ++level, n /= 2) {
        // Every level down to 1x1 is uploaded; for example side 4 gives levels 0 (4x4), 1 (2x2)
        // and 2 (1x1), after which the loop breaks.
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (n == 1) break;
        const int h = n / 2;
        std::vector<std::uint8_t> half(static_cast<std::size_t>(h) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < h; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int xx, int yy) { return rgba[(static_cast<std::size_t>(yy) * n + xx) * 4 + c]; };
                    // Each texel of the next level is the rounded mean of a 2x2 block, per
                    // channel. For example 10, 11, 12 and 13 give (46 + 2) / 4 = 12.
                    half[(static_cast<std::size_t>(y) * h + x) * 4 + c] = static_cast<std::uint8_t>(
                        (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
                }
        // The half-size image becomes the source of the next level; the larger one is released
        // when half goes out of scope.
        rgba.swap(half);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With a mipmapped minification filter the texture is complete only because every level down
    // to 1x1 was uploaded above.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return name;
}

// Uploads planet_scene::StoredForm(api) rather than api itself. The surface's buffers hold that
// converted copy, and its texture is passed in by the caller.
RawSurface MakeSurface(const planet_scene::Surface& api, GLuint texture, bool blended) {
    const planet_scene::Surface s = planet_scene::StoredForm(api);
    RawSurface r;
    r.buffers[0] = Upload(GL_ARRAY_BUFFER_ARB, s.pos.data(), s.pos.size() * sizeof(float));
    r.buffers[1] = Upload(GL_ARRAY_BUFFER_ARB, s.uv.data(), s.uv.size() * sizeof(float));
    r.buffers[2] = Upload(GL_ARRAY_BUFFER_ARB, s.norm.data(), s.norm.size() * sizeof(float));
    r.buffers[3] = Upload(GL_ARRAY_BUFFER_ARB, s.col.data(), s.col.size() * sizeof(float));
    r.buffers[4] = Upload(GL_ELEMENT_ARRAY_BUFFER_ARB, s.tris.data(), s.tris.size() * sizeof(std::uint16_t));
    r.texture = texture;
    // Indices are 16-bit, so one surface can address at most 65536 vertices.
    r.indices = static_cast<GLsizei>(s.tris.size());
    r.blended = blended;
    return r;
}

// Built on the first call, which must come after the context is open and glewInit has run, since
// the ARB buffer calls go through GLEW. The six opaque faces are pushed before the blended quads,
// so Frame draws the quads last, over the depth the faces wrote.
std::vector<RawSurface>& Scene() {
    static std::vector<RawSurface> surfaces = [] {
        const planet_scene::Scene data = planet_scene::Build();
        std::vector<RawSurface> out;
        for (int f = 0; f < 6; ++f)
            out.push_back(MakeSurface(data.faces[static_cast<std::size_t>(f)],
                                      MakeTexture(planet_scene::Texels(f), planet_scene::kFaceTexture), false));
        out.push_back(
            MakeSurface(data.quads, MakeTexture(planet_scene::Texels(-1), planet_scene::kQuadTexture), true));
        return out;
    }();
    return surfaces;
}

void Frame(int w, int h) {
    const std::vector<RawSurface>& scene = Scene();
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glDisable(GL_FOG);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The engine camera's projection at zoom 1: 90 degrees across.
    const double n = planet_scene::kNear, top = n * h / w;
    glFrustum(-n, n, -top, top, n, planet_scene::kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // glClear leaves the depth buffer alone while depth writes are off, and the previous frame's
    // blended surface left them off. Without this line the depth buffer would not be cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Global ambient is half grey, and the material reflects ambient and diffuse fully and nothing
    // specular, so the shininess has no visible effect.
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
    // The blend function is set once here; blending itself is switched on only for blended
    // surfaces.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    // Modulate multiplies the texture colour by the lit fragment colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Moves the scene kDistance along negative z, the direction GL's default eye space looks.
    glTranslatef(0, 0, -planet_scene::kDistance);
    for (const RawSurface& s : scene) {
        // Blended quads are still depth-tested against the faces but write no depth, so they do
        // not hide each other.
        if (s.blended) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        glBindTexture(GL_TEXTURE_2D, s.texture);
        // Each pointer call takes offset 0 in the buffer bound at that moment, so each bind must
        // precede its pointer call.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, s.buffers[0]);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, s.buffers[1]);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, s.buffers[2]);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, s.buffers[3]);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, s.buffers[4]);
        glDrawElements(GL_TRIANGLES, s.indices, GL_UNSIGNED_SHORT, nullptr);
    }
    // Undoes only the texture state set at the start of the frame; the vertex, colour and normal
    // arrays stay enabled from main.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    // glFinish keeps the rasteriser's work inside the timed frame.
    glFinish();
}

void BM_RawGLFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // The first frame builds and uploads the scene. The centre pixel is then read back, and the
    // benchmark fails if its red, green and blue are all zero.
    Frame(w, h);
    std::uint8_t centre[4] = {};
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    if (centre[0] + centre[1] + centre[2] == 0) state.SkipWithError("the planet is not on screen");
    for (auto _ : state) Frame(w, h);
}
BENCHMARK(BM_RawGLFrame)->Args({1280, 800})->Args({512, 512})->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // Under a loaded machine the fastest repetition is the steadiest figure.
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Opens the window with back, depth and accumulation buffers; without a display the program
    // returns 77.
    if (!graphics_open(1280, 800, 0, 0, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER | GRAPHICS_ACCUMBUFFER)) {
        std::puts("render_raw_gl_bench: no X display, skipped");
        return 77;
    }
    glewInit();
    // The engine's start-up state, as far as this scene uses it.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_NORMALIZE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // The engine's directional light at its default turn: from the viewer.
    const float diffuse[4] = {1, 1, 1, 1}, position[4] = {0, 0, 1, 0};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    benchmark::RunSpecifiedBenchmarks();
    graphics_close();
    return 0;
}
