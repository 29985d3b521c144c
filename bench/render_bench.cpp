// One frame of a planet-like scene rendered by the engine: RenderWorld with one camera and one
// directional light over a cube-sphere of six textured surfaces of 8192 triangles and 250
// blended textured quads, at 1280x800 and 512x512. Compare with render_raw_gl_bench, which
// draws the same buffers with the same GL state and no engine. Heap allocations per frame are
// counted by a replaced operator new and reported as allocs_per_frame. Needs an X display;
// without one it exits with 77 (skipped).

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "planet_scene.h"

using namespace kestrel;

namespace {
std::size_t allocations = 0;  // operator new calls so far (the engine is single-threaded)
}  // namespace

// Every form of new and delete goes to malloc (aligned_alloc) and free, so they pair up
// whichever library allocates and whichever frees.
namespace {
void* Allocate(std::size_t size, std::size_t align = 0) {
    ++allocations;
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    return p;
}
}  // namespace
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = Allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TexturePtr MakeTexture(const std::vector<std::uint32_t>& texels, int side, int flags) {
    auto tex = TTexture::CreateTexture(side, side, flags, 1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) tex->pixmap->WritePixel(x, y, texels[static_cast<std::size_t>(y) * side + x]);
    tex->UploadFrame(tex->pixmap, 0);
    return tex;
}

void Fill(TSurface& s, const planet_scene::Surface& src) {
    for (int v = 0; v < src.Vertices(); ++v) {
        const float* p = &src.pos[3 * static_cast<std::size_t>(v)];
        const float* n = &src.norm[3 * static_cast<std::size_t>(v)];
        const float* uv = &src.uv[2 * static_cast<std::size_t>(v)];
        s.AddVertex(p[0], p[1], p[2], uv[0], uv[1]);
        s.VertexNormal(v, n[0], n[1], n[2]);
    }
    for (int t = 0; t < src.Triangles(); ++t) {
        const std::uint16_t* c = &src.tris[3 * static_cast<std::size_t>(t)];
        s.AddTriangle(c[0], c[1], c[2]);
    }
}

struct EngineScene {
    std::shared_ptr<TCamera> camera;
    std::shared_ptr<TLight> light;
    MeshPtr planet;  // six surfaces, a texture each
    MeshPtr quads;   // one surface, blended through its texture's alpha
};

EngineScene& Scene() {
    static EngineScene scene = [] {
        const planet_scene::Scene data = planet_scene::Build();
        EngineScene s;
        s.camera = TCamera::CreateCamera();
        s.camera->CameraRange(planet_scene::kNear, planet_scene::kFar);
        s.light = TLight::CreateLight(1);
        s.planet = TMesh::CreateMesh();
        s.planet->PositionEntity(0, 0, planet_scene::kDistance, 0);
        for (int f = 0; f < 6; ++f) {
            auto surf = s.planet->CreateSurface();
            Fill(*surf, data.faces[static_cast<std::size_t>(f)]);
            surf->brush->BrushTexture(
                MakeTexture(planet_scene::Texels(f), planet_scene::kFaceTexture, TEX_COLOR | TEX_MIPMAPPED), 0, 0);
        }
        s.quads = TMesh::CreateMesh();
        s.quads->PositionEntity(0, 0, planet_scene::kDistance, 0);
        auto surf = s.quads->CreateSurface();
        Fill(*surf, data.quads);
        surf->brush->BrushTexture(MakeTexture(planet_scene::Texels(-1), planet_scene::kQuadTexture,
                                              TEX_COLOR | TEX_ALPHA | TEX_MIPMAPPED),
                                  0, 0);
        return s;
    }();
    return scene;
}

// glFinish so that the software rasteriser's work is inside the frame.
void Frame() {
    TGlobal::RenderWorld();
    glFinish();
}

void BM_EngineFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Scene().camera->CameraViewport(0, TGlobal::height - h, w, h);  // bottom-left, as the raw program draws
    Frame();  // the first frame uploads the buffers
    std::uint8_t centre[4] = {};
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    if (centre[0] + centre[1] + centre[2] == 0) state.SkipWithError("the planet is not on screen");
    std::size_t counted = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        Frame();
        counted += allocations - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(counted) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_EngineFrame)->Args({1280, 800})->Args({512, 512})->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // Under a loaded machine the fastest repetition is the steadiest figure.
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TGlobal::Graphics3D(1280, 800, 0, 2, 0, -1);
    if (!graphics_has_context()) {
        std::puts("render_bench: no X display, skipped");
        return 77;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The scene's GL names go before the context does.
    for (const auto& e : TGlobal::world_entities.ToVector()) e->FreeEntity();
    Scene() = EngineScene{};
    for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
    graphics_close();
    return 0;
}
