// Planet generation under the program's set-up (1280 x 800 window, 512-pixel faces,
// 1024 x 512 sphere map): one Update per preset with the split of its four timing lines,
// the first generation of the process apart from later ones, the CPU-side steps alone, and
// resident memory over 50 generations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "planetgen/planetgen.h"

using namespace kestrel;

namespace {

namespace fs = std::filesystem;

double ResidentMiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's start-up and set-up, once per process.
bool StartUp() {
    static bool ok = [] {
        KitEntry();
        TGlobal::Graphics3D(1280, 800, 32, 2, 60, -1);
        if (!graphics_has_context()) return false;
        ScreenWidth = graphics_width();
        ScreenHeight = graphics_height();
        Stopwatch = std::make_shared<TTime>();
        Flags = TFlag::New();
        MainGradient = std::make_shared<TGradient>();
        MainCamera = std::make_shared<TCam>();
        MainCamera->Add();
        MainCamera->RangeMin = 0.001f;
        MainCamera->Z = -2;
        MainCamera->Update();
        // Brush images live in the source tree's textures/.
        fs::current_path(fs::path(__FILE__).parent_path().parent_path());
        return true;
    }();
    return ok;
}

std::shared_ptr<TPlanet> MakePlanet(const char* type) {
    const PlanetPreset* preset = SelectPlanetPreset(type);
    MainGradient->Generate();
    auto p = std::make_shared<TPlanet>();
    p->Gradient = MainGradient;
    p->PlanetScale1 = 0.5f;
    p->PlanetScale2 = 0.2f;
    ApplyPlanetPreset(*preset, *p);
    p->Init();
    return p;
}

// Frees a planet's meshes and every listed texture.
void Discard(TPlanet& p) {
    p.Planet->FreeEntity();
    p.PlanetPivot->FreeEntity();
    for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
}

// Runs one Update with standard output caught, and returns the four timing lines' values
// (Brushes placed, Pixmaps grabbed, Spheremap created, Planet created).
std::array<int, 4> TimedUpdate(TPlanet& p) {
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* tmp = std::tmpfile();
    ::dup2(::fileno(tmp), 1);
    p.Update();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::rewind(tmp);
    std::array<int, 4> ms{};
    char line[256];
    for (int i = 0; i < 4 && std::fgets(line, sizeof line, tmp); ++i) ms[static_cast<std::size_t>(i)] = std::atoi(line);
    std::fclose(tmp);
    return ms;
}

void Report(benchmark::State& state, const std::array<double, 4>& sum, double n) {
    state.counters["brushes_ms"] = sum[0] / n;
    state.counters["grabbed_ms"] = sum[1] / n;
    state.counters["spheremap_ms"] = sum[2] / n;
    state.counters["total_ms"] = sum[3] / n;
}

// One generation per iteration after a first one, which is reported on its own.
void BM_Generate(benchmark::State& state, const char* type) {
    if (!StartUp()) {
        state.SkipWithError("no window");
        return;
    }
    auto p = MakePlanet(type);
    const std::array<int, 4> first = TimedUpdate(*p);
    state.counters["first_total_ms"] = first[3];
    std::array<double, 4> sum{};
    double n = 0;
    for (auto _ : state) {
        ++p->seed;
        const std::array<int, 4> ms = TimedUpdate(*p);
        for (int i = 0; i < 4; ++i) sum[static_cast<std::size_t>(i)] += ms[static_cast<std::size_t>(i)];
        ++n;
    }
    Report(state, sum, n);
    Discard(*p);
}
BENCHMARK_CAPTURE(BM_Generate, moon, "moon")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Generate, earth, "earth")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Generate, mars, "mars")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Generate, arid, "arid")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Generate, molten, "molten")->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side of one generation alone, from six fixed 512 x 512 captures.
void BM_CpuSide(benchmark::State& state) {
    if (!StartUp()) {
        state.SkipWithError("no window");
        return;
    }
    SelectPlanetPreset("moon");
    MainGradient->Generate();
    constexpr int S = 512;
    std::vector<std::uint8_t> capture(static_cast<std::size_t>(S) * S * 4);
    for (std::size_t i = 0; i < capture.size(); ++i) capture[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    PixmapPtr cross = pixmap_create(4 * S, 3 * S, PF_RGB888);
    PixmapPtr sphere = pixmap_create(2 * S, S, PF_RGB888);
    std::array<PixmapPtr, 6> faces;
    for (auto& f : faces) f = pixmap_create(S, S, PF_RGB888);
    double map_ms = 0, tex_ms = 0, sphere_ms = 0, n = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int f = 0; f < 6; ++f) MapCapture(capture.data(), S, MainGradient.get(), *faces[f], *cross, f);
        const auto t1 = Clock::now();
        for (int f = 0; f < 6; ++f) LoadTextureFromPixmap(*faces[f], 48)->FreeTexture();
        const auto t2 = Clock::now();
        BuildSphereMap(faces, S, *sphere);
        const auto t3 = Clock::now();
        map_ms += ms(t0, t1);
        tex_ms += ms(t1, t2);
        sphere_ms += ms(t2, t3);
        ++n;
    }
    state.counters["map6_ms"] = map_ms / n;
    state.counters["textures6_ms"] = tex_ms / n;
    state.counters["spheremap_ms"] = sphere_ms / n;
}
BENCHMARK(BM_CpuSide)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory after the first generation and after 50 (5 in unoptimised builds, where
// the smoke run would take minutes).
#ifdef NDEBUG
constexpr int kGenerations = 50;
#else
constexpr int kGenerations = 5;
#endif

void BM_Memory50(benchmark::State& state) {
    if (!StartUp()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        auto p = MakePlanet("moon");
        TimedUpdate(*p);
        const double after_first = ResidentMiB();
        for (int i = 1; i < kGenerations; ++i) {
            ++p->seed;
            TimedUpdate(*p);
        }
        state.counters["rss_first_MiB"] = after_first;
        state.counters["rss_last_MiB"] = ResidentMiB();
        state.counters["generations"] = kGenerations;
        state.counters["textures"] = static_cast<double>(TGlobal::loaded_textures.Count());
        Discard(*p);
    }
}
BENCHMARK(BM_Memory50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
