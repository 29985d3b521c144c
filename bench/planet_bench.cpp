// Planet generation under the program's set-up (1280 x 800 window, 512-pixel faces,
// 1024 x 512 sphere map): one Update per preset with the split of its four timing lines,
// the first generation of the process apart from later ones, the CPU-side steps alone,
// resident memory over 50 generations, and the time against the plain pipeline of
// ../shared/peers/raw_planet side by side (BM_VersusPlain).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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
// (Brushes placed, Pixmaps grabbed, Spheremap created, Planet created); `update_ms`, when given,
// receives the Update's time to the microsecond.
std::array<int, 4> TimedUpdate(TPlanet& p, double* update_ms = nullptr) {
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* tmp = std::tmpfile();
    ::dup2(::fileno(tmp), 1);
    const auto start = std::chrono::steady_clock::now();
    p.Update();
    if (update_ms) *update_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
    std::array<std::shared_ptr<TTexture>, 6> textures;  // refilled each round, as generation does
    double map_ms = 0, tex_ms = 0, sphere_ms = 0, n = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int f = 0; f < 6; ++f) MapCapture(capture.data(), S, MainGradient.get(), *faces[f], *cross, f);
        const auto t1 = Clock::now();
        for (int f = 0; f < 6; ++f) textures[f] = PixTTexture::LoadTexturePixMap(*faces[f], 48, textures[f]);
        const auto t2 = Clock::now();
        BuildSphereMap(faces, S, *sphere);
        const auto t3 = Clock::now();
        map_ms += ms(t0, t1);
        tex_ms += ms(t1, t2);
        sphere_ms += ms(t2, t3);
        ++n;
    }
    for (const auto& t : textures)
        if (t) t->FreeTexture();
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

// The plain pipeline: KESTREL_RAW_PLANET, else raw_planet/raw_planet in the build tree (where
// ../shared/peers/raw_planet/build.sh build/release/raw_planet puts it). Empty when missing.
std::string PlainPipeline() {
    if (const char* env = std::getenv("KESTREL_RAW_PLANET")) return env;
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "raw_planet/raw_planet";
    return fs::exists(beside) ? beside.string() : std::string();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Runs the plain pipeline for `generations` generations of `type` from seed 1, one seed up
// each, as its run.sh does, and returns the fields of its RAW line per generation (empty on
// failure). The brush images are the project's.
std::vector<std::map<std::string, double>> RunPlain(const std::string& program, const char* type, int generations) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const std::string repeat = std::to_string(generations);
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        const std::string maps = (fs::temp_directory_path() / "kestrel_plain_maps").string();
        fs::create_directories(maps);
        ::execl(program.c_str(), program.c_str(), "--type", type, "--seed", "1", "--seed-step", "--repeat",
                repeat.c_str(), "--fast", "--planet", "--textures", ".", "--out", maps.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::map<std::string, double>> runs;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("RAW total_ms=", 0) != 0) continue;
        std::map<std::string, double> fields;
        std::istringstream words(line.substr(4));
        for (std::string word; words >> word;) {
            const std::size_t eq = word.find('=');
            if (eq != std::string::npos) fields[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
        }
        runs.push_back(std::move(fields));
    }
    return runs;
}

// Ours against the plain pipeline, moon, generations 2-7 of seeds 1-7: one round per
// iteration, the two sides one after the other (in turn first), each round's ratio
// ours / plain of the summed Update times; the counters are medians over the rounds.
// Below 1 means ours is faster.
void BM_VersusPlain(benchmark::State& state, const char* type) {
    const std::string plain = PlainPipeline();
    if (plain.empty()) {
        state.SkipWithError("no plain pipeline: ../shared/peers/raw_planet/build.sh build/release/raw_planet");
        return;
    }
    if (!StartUp()) {
        state.SkipWithError("no window");
        return;
    }
    constexpr int kSeeds = 7;
    std::vector<double> ratio, ours_ms, plain_ms, brushes, grabbed, spheremap;
    std::map<std::string, std::vector<double>> plain_steps;
    int round = 0;
    for (auto _ : state) {
        double ours = 0, theirs = 0;
        auto run_ours = [&] {
            auto p = MakePlanet(type);
            for (int seed = 1; seed <= kSeeds; ++seed) {
                p->seed = seed;
                double ms = 0;
                const std::array<int, 4> lines = TimedUpdate(*p, &ms);
                if (seed == 1) continue;  // the first generation of a planet is apart
                ours += ms;
                brushes.push_back(lines[0]);
                grabbed.push_back(lines[1]);
                spheremap.push_back(lines[2]);
            }
            Discard(*p);
        };
        auto run_plain = [&] {
            const auto runs = RunPlain(plain, type, kSeeds);
            if (runs.size() != static_cast<std::size_t>(kSeeds)) return false;
            for (std::size_t g = 1; g < runs.size(); ++g) {
                theirs += runs[g].at("total_ms");
                for (const char* key : {"render_ms", "map_ms", "facetex_ms", "sphere_ms"})
                    plain_steps[key].push_back(runs[g].at(key));
            }
            return true;
        };
        bool ok = true;
        if (round++ % 2 == 0) {
            run_ours();
            ok = run_plain();
        } else {
            ok = run_plain();
            run_ours();
        }
        if (!ok) {
            state.SkipWithError("the plain pipeline failed");
            return;
        }
        ratio.push_back(ours / theirs);
        ours_ms.push_back(ours / (kSeeds - 1));
        plain_ms.push_back(theirs / (kSeeds - 1));
    }
    state.counters["ratio"] = Median(ratio);
    state.counters["ours_ms"] = Median(ours_ms);
    state.counters["plain_ms"] = Median(plain_ms);
    state.counters["ours_brushes_ms"] = Median(brushes);
    state.counters["ours_grabbed_ms"] = Median(grabbed);
    state.counters["ours_spheremap_ms"] = Median(spheremap);
    for (const auto& [key, values] : plain_steps) state.counters["plain_" + key] = Median(values);
}
BENCHMARK_CAPTURE(BM_VersusPlain, moon, "moon")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
