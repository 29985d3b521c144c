// The four programs driven end to end as a user would drive them: each is started from
// another folder, its keys and pointer moves come through xdotool and what it shows is read
// back from the X server. One program run per planet type serves all the checks of that type.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <sys/wait.h>

#include "platform/font8x16.h"
#include "platform/pixmap.h"
#include "support/program_run.h"
#include "support/screen.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGenerationSeconds = 120;  // a generation under the sanitizers, with margin
#if defined(__SANITIZE_ADDRESS__)
constexpr double kExitSeconds = 2;  // the sanitizer's exit work comes on top of the program's second
#else
constexpr double kExitSeconds = 1;
#endif
const char* const kGenerationTexts[] = {"Brushes placed", "Pixmaps grabbed", "Spheremap created", "Planet created"};

fs::path ProgramPath(const std::string& type) {
    return fs::path(KESTREL_APPS_DIR) / type / ("planetgen-" + type);
}

// A timing line: milliseconds right-aligned in four characters (more digits push the text
// right), "ms: ", the text.
bool IsTimingLine(const std::string& line, const std::string& text) {
    const std::size_t ms = line.find("ms: ");
    if (ms == std::string::npos || ms < 4 || line.substr(ms + 4) != text) return false;
    const std::size_t digits = line.find_first_not_of(' ');
    if (digits == ms || (digits > 0 && ms != 4)) return false;
    return line.find_first_not_of("0123456789", digits) == ms;
}
std::function<bool(const std::string&)> TimingLine(const std::string& text) {
    return [text](const std::string& line) { return IsTimingLine(line, text); };
}

// Polls `ok` until it holds or `seconds` pass.
bool Eventually(const std::function<bool()>& ok, double seconds = 5) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    for (;;) {
        if (ok()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

bool IsRed(std::uint32_t c) { return (c >> 16 & 255) > 200 && (c >> 8 & 255) < 60 && (c & 255) < 60; }
bool IsGreen(std::uint32_t c) { return (c >> 16 & 255) < 80 && (c >> 8 & 255) > 200 && (c & 255) < 80; }
bool IsDark(std::uint32_t c) { return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255) < 48; }

// The marker on the 512 x 256 preview: the column and the row holding most red pixels
// (the crosshair lines run through the marker).
struct Marker {
    int x = -1, y = -1;
};
Marker FindMarker(const Shot& s) {
    Marker m;
    int best_col = 0, best_row = 0;
    std::vector<int> rows(256, 0);
    for (int x = 0; x < 512; ++x) {
        int n = 0;
        for (int y = 0; y < 256; ++y)
            if (IsRed(s.At(x, y))) {
                ++n;
                ++rows[y];
            }
        if (n > best_col) best_col = n, m.x = x;
    }
    for (int y = 0; y < 256; ++y)
        if (rows[y] > best_row) best_row = rows[y], m.y = y;
    if (best_col < 200 || best_row < 200) return {};  // no crosshair to be seen
    return m;
}

// Pixels that differ between the green readout at (0, 256) and `text` in the built-in font.
int ReadoutMismatch(const Shot& s, const std::string& text) {
    int wrong = 0;
    for (int x = 0; x < 8 * 16; ++x)
        for (int row = 0; row < FONT8X16_HEIGHT; ++row) {
            const std::size_t cell = static_cast<std::size_t>(x / FONT8X16_WIDTH);
            const bool lit = cell < text.size() && (font8x16_glyph(text[cell])[row] >> (7 - x % 8) & 1);
            if (lit != IsGreen(s.At(x, 256 + row))) ++wrong;
        }
    return wrong;
}

// The readout matches one of `texts` (rendering is exact; a few pixels of slack).
bool ReadoutIsOneOf(const Shot& s, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        if (ReadoutMismatch(s, t) <= 4) return true;
    return false;
}

// Share of dark pixels outside the preview and readout.
double DarkShare(const Shot& s) {
    long dark = 0, all = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (x < 512 && y < 272) continue;
            ++all;
            if (IsDark(s.At(x, y))) ++dark;
        }
    return all ? static_cast<double>(dark) / all : 0;
}

// Share of differing pixels in the preview.
double PreviewChange(const Shot& a, const Shot& b) {
    long changed = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            if (a.At(x, y) != b.At(x, y)) ++changed;
    return static_cast<double>(changed) / (512 * 256);
}

// Colours of the moon gradient's entries 0..255: a straight blend from (64, 64, 64) to
// (255, 224, 192) over 256 entries, each step rounded to single precision, each value
// truncated.
// Indexed by 0xRRGGBB.
std::vector<bool> MoonColours() {
    const int from[3] = {64, 64, 64}, to[3] = {255, 224, 192};
    std::vector<bool> colours(1 << 24, false);
    for (int j = 0; j < 256; ++j) {
        std::uint32_t c = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const float d = static_cast<float>(static_cast<double>(from[ch] - to[ch]) / 256);
            c = c << 8 | static_cast<std::uint32_t>(static_cast<int>(from[ch] - static_cast<double>(d) * j));
        }
        colours[c] = true;
    }
    return colours;
}

// Bit depth and colour type from a PNG file's header chunk.
bool PngHeader(const fs::path& file, int& width, int& height, int& depth, int& colour_type) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[26];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    if (std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return false;
    width = h[16] << 24 | h[17] << 16 | h[18] << 8 | h[19];
    height = h[20] << 24 | h[21] << 16 | h[22] << 8 | h[23];
    depth = h[24];
    colour_type = h[25];
    return true;
}

// A private folder to start the programs from (never the program's own).
fs::path StartFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("kestrel-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Pointer places over the preview with where the marker must go and the readouts allowed.
// Latitude and longitude come out as whole degrees give or take rounding, and truncation
// then gives either the whole number or the one below it.
struct PointerCase {
    int x, y;
    int marker_x, marker_y;
    std::vector<std::string> readouts;
};
const PointerCase kPointerCases[] = {
    // yaw 0, pitch -44: the camera sees latitude 46 (44 N) at longitude 90 (90 W).
    {128, 64, 128, 65, {"44Nx90W", "43Nx90W", "44Nx89W", "43Nx89W"}},
    // yaw 180, pitch 45: latitude 135 (45 S) at longitude 270 (90 E).
    {384, 192, 384, 192, {"45Sx90E", "44Sx90E", "45Sx89E", "44Sx89E"}},
};

class PlanetProgramsExclusive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!screen_.Connected()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(Xdo("version")) << "xdotool is missing";
    }

    // Starts the program, waits for its first generation and its window.
    void Start(const fs::path& program, const fs::path& folder, const std::string& asan = "") {
        run_ = std::make_unique<ProgramRun>(program, folder, asan);
        ASSERT_TRUE(run_->Started());
        ASSERT_TRUE(WaitForGenerations(1)) << run_->Out() << run_->Err();
        window_ = screen_.WindowOf(run_->Pid(), 10);
        ASSERT_NE(window_, 0u) << "no window";
        ASSERT_TRUE(Xdo("windowfocus --sync " + std::to_string(window_)));
    }

    // Waits until n generations have printed their four timing lines.
    bool WaitForGenerations(std::size_t n) { return run_->WaitForLines(TimingLine("Planet created"), n, kGenerationSeconds); }

    bool Key(const std::string& key) { return Xdo("key " + key); }

    // Waits for a picture that satisfies `ok`; the last one grabbed is left in shot_.
    bool SeeScreen(const std::function<bool(const Shot&)>& ok, double seconds = 30) {
        return Eventually(
            [&] {
                shot_ = screen_.Grab(window_);
                return shot_.width == 1280 && shot_.height == 800 && ok(shot_);
            },
            seconds);
    }

    bool MarkerNear(const Shot& s, int x, int y) {
        const Marker m = FindMarker(s);
        return m.x >= 0 && std::abs(m.x - x) <= 2 && std::abs(m.y - y) <= 2;
    }

    // The whole user session of one program type; with `regenerations` it also presses SPACE
    // that many times more and checks the resident memory.
    void RunSession(const std::string& type, int regenerations = 0);

    XScreen screen_;
    std::unique_ptr<ProgramRun> run_;
    unsigned long window_ = 0;
    Shot shot_;
};

void PlanetProgramsExclusive::RunSession(const std::string& type, int regenerations) {
    const fs::path program = ProgramPath(type);
    const fs::path beside = program.parent_path();
    const fs::path folder = StartFolder(type);
    fs::remove(beside / "cubemap.png");
    fs::remove(beside / "spheremap.png");
    // The sanitizer's leak check at exit takes over a second on this heap: the leak check of
    // the programs is left to the run below that does not time its exit. Its quarantine would
    // hold on to every freed block and hide what the program itself keeps.
    ASSERT_NO_FATAL_FAILURE(
        Start(program, folder, "detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));

    {
        SCOPED_TRACE("start-up: four timing lines in order, CR LF ends, nothing on standard error");
        const std::vector<std::string> lines = run_->Lines();
        ASSERT_EQ(lines.size(), 4u) << run_->Out();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsTimingLine(lines[i], kGenerationTexts[i])) << lines[i];
        EXPECT_NE(run_->Out().find("Planet created\r\n"), std::string::npos);
        EXPECT_EQ(run_->Err(), "");
    }
    {
        SCOPED_TRACE("window 1280x800, pointer in the middle of the preview, marker under it");
        int w = 0, h = 0;
        ASSERT_TRUE(screen_.Size(window_, w, h));
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 800);
        // The program moves the pointer once its first planet is made, after the timing lines.
        int px = -1, py = -1;
        EXPECT_TRUE(Eventually([&] { return screen_.Pointer(window_, px, py) && px == 256 && py == 128; }, 30))
            << "pointer at " << px << "," << py;
        EXPECT_TRUE(SeeScreen([&](const Shot& s) { return MarkerNear(s, 256, 128); }))
            << "marker at " << FindMarker(shot_).x << "," << FindMarker(shot_).y;
        EXPECT_TRUE(ReadoutIsOneOf(shot_, {"0Nx0E", "0Nx0W", "0Sx0E", "0Sx0W"}));
    }
    for (const PointerCase& c : kPointerCases) {
        SCOPED_TRACE("pointer at " + std::to_string(c.x) + "," + std::to_string(c.y));
        ASSERT_TRUE(Xdo("mousemove --sync --window " + std::to_string(window_) + " " + std::to_string(c.x) + " " +
                        std::to_string(c.y)));
        EXPECT_TRUE(SeeScreen([&](const Shot& s) { return MarkerNear(s, c.marker_x, c.marker_y) && ReadoutIsOneOf(s, c.readouts); }))
            << "marker at " << FindMarker(shot_).x << "," << FindMarker(shot_).y << ", readout differs from "
            << c.readouts[0] << " by " << ReadoutMismatch(shot_, c.readouts[0]) << " pixels";
    }
    {
        SCOPED_TRACE("TAB: wireframe shows more dark pixels, a second TAB brings the surface back");
        ASSERT_TRUE(SeeScreen([](const Shot&) { return true; }));
        const double filled = DarkShare(shot_);
        ASSERT_TRUE(Key("Tab"));
        EXPECT_TRUE(SeeScreen([&](const Shot& s) { return DarkShare(s) > filled + 0.1; }))
            << "dark share " << filled << " -> " << DarkShare(shot_);
        ASSERT_TRUE(Key("Tab"));
        EXPECT_TRUE(SeeScreen([&](const Shot& s) { return std::abs(DarkShare(s) - filled) < 0.01; }))
            << "dark share " << filled << " -> " << DarkShare(shot_);
    }
    {
        SCOPED_TRACE("ENTER: both maps beside the program, 8-bit RGB, black unwritten tiles");
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(run_->WaitForLines(TimingLine("Spheremap saved"), 1, 30)) << run_->Out() << run_->Err();
        const std::vector<std::string> lines = run_->Lines();
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_TRUE(IsTimingLine(lines[4], "Cubemap saved")) << lines[4];
        EXPECT_TRUE(IsTimingLine(lines[5], "Spheremap saved")) << lines[5];
        EXPECT_FALSE(fs::exists(folder / "cubemap.png"));
        EXPECT_FALSE(fs::exists(folder / "spheremap.png"));

        const std::vector<bool> moon = MoonColours();
        struct Expected {
            const char* file;
            int width, height;
        };
        for (const Expected& e : {Expected{"cubemap.png", 2048, 1536}, Expected{"spheremap.png", 1024, 512}}) {
            SCOPED_TRACE(e.file);
            int w = 0, h = 0, depth = 0, colour_type = 0;
            ASSERT_TRUE(PngHeader(beside / e.file, w, h, depth, colour_type));
            EXPECT_EQ(w, e.width);
            EXPECT_EQ(h, e.height);
            EXPECT_EQ(depth, 8);
            EXPECT_EQ(colour_type, 2);  // RGB
            const PixmapPtr map = pixmap_load((beside / e.file).string());
            ASSERT_TRUE(map);
            long black_written = 0, off_gradient = 0, black_blank = 0, blank = 0;
            for (int y = 0; y < map->height; ++y)
                for (int x = 0; x < map->width; ++x) {
                    const std::uint32_t c = map->ReadPixel(x, y) & 0xFFFFFF;
                    // Cube cross: only tiles (0..3, 1), (1, 0) and (1, 2) are written.
                    const int col = x / 512, row = y / 512;
                    const bool written = e.height == 512 || row == 1 || col == 1;
                    if (!written) {
                        ++blank;
                        if (c == 0) ++black_blank;
                        continue;
                    }
                    if (c == 0) ++black_written;
                    if (type == "moon" && !moon[c]) ++off_gradient;
                }
            EXPECT_EQ(black_blank, blank) << "unwritten tiles must stay black";
            EXPECT_LT(black_written, static_cast<long>(map->width) * map->height / 20) << "written parts are mostly black";
            EXPECT_EQ(off_gradient, 0) << "pixels outside the moon gradient";
        }
    }
    {
        SCOPED_TRACE("SPACE: a new generation with its timing lines and a new picture");
        ASSERT_TRUE(SeeScreen([](const Shot&) { return true; }));
        const Shot before = shot_;
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(WaitForGenerations(2)) << run_->Out() << run_->Err();
        const std::vector<std::string> lines = run_->Lines();
        ASSERT_EQ(lines.size(), 10u);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsTimingLine(lines[6 + i], kGenerationTexts[i])) << lines[6 + i];
        EXPECT_TRUE(SeeScreen([&](const Shot& s) { return PreviewChange(before, s) > 0.2; }))
            << "preview changed in " << PreviewChange(before, shot_) << " of its pixels";
    }
    if (regenerations > 0) {
        SCOPED_TRACE("memory: every regeneration replaces the previous one's images and textures");
        const long after_first = run_->ResidentKiB();
        for (int n = 1; n <= regenerations; ++n) {
            ASSERT_TRUE(Key("space"));
            ASSERT_TRUE(WaitForGenerations(2 + n)) << "regeneration " << n << "\n" << run_->Err();
        }
        const long after_all = run_->ResidentKiB();
        ASSERT_GT(after_first, 0);
        EXPECT_LT(after_all - after_first, 6 * 1024) << after_first << " KiB -> " << after_all << " KiB";
        std::printf("resident memory after the first regeneration %ld KiB, after %d more %ld KiB\n", after_first,
                    regenerations, after_all);
    }
    {
        SCOPED_TRACE("ESC ends the program with exit code 0 within a second");
        const auto pressed = Clock::now();
        ASSERT_TRUE(Key("Escape"));
        int status = -1;
        ASSERT_TRUE(run_->WaitExit(10, status));
        const double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_LT(seconds, kExitSeconds);
        EXPECT_EQ(run_->Err(), "");
    }
    fs::remove_all(folder);
}

// The moon session also presses SPACE 29 times more: 30 regenerations in all.
TEST_F(PlanetProgramsExclusive, Moon) { RunSession("moon", 29); }
TEST_F(PlanetProgramsExclusive, Earth) { RunSession("earth"); }
TEST_F(PlanetProgramsExclusive, Mars) { RunSession("mars"); }
TEST_F(PlanetProgramsExclusive, Arid) { RunSession("arid"); }

// A program alone in a folder without textures/ names the missing brush images on standard
// error and still generates, shows and ends as usual. A map that cannot be written (a folder
// holds its name) prints no timing line and names the file on standard error; the other map
// is still saved with its line.
TEST_F(PlanetProgramsExclusive, AloneWithoutTexturesAndWithAnUnwritableMap) {
    const fs::path bare = StartFolder("bare");
    const fs::path folder = StartFolder("bare-start");
    fs::copy_file(ProgramPath("moon"), bare / "planetgen-moon");
    fs::create_directory(bare / "cubemap.png");
    ASSERT_NO_FATAL_FAILURE(Start(bare / "planetgen-moon", folder));
    // Paths in messages are full: the program was started from another folder.
    EXPECT_NE(run_->Err().find(" " + (bare / "textures/moon1.png").string() + ";"), std::string::npos) << run_->Err();
    EXPECT_NE(run_->Err().find(" " + (bare / "textures/crater.png").string() + ";"), std::string::npos) << run_->Err();
    EXPECT_TRUE(SeeScreen([&](const Shot& s) { return MarkerNear(s, 256, 128); }));

    const std::size_t warnings = run_->Err().size();
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(run_->WaitForLines(TimingLine("Spheremap saved"), 1, 30)) << run_->Out() << run_->Err();
    EXPECT_EQ(run_->Lines().size(), 5u) << run_->Out();
    EXPECT_EQ(run_->Out().find("Cubemap saved"), std::string::npos) << run_->Out();
    EXPECT_NE(run_->Err().find("Cannot save " + (bare / "cubemap.png").string() + ": Is a directory", warnings),
              std::string::npos)
        << run_->Err();
    EXPECT_EQ(run_->Err().find("spheremap.png", warnings), std::string::npos) << run_->Err();
    EXPECT_TRUE(fs::is_directory(bare / "cubemap.png"));
    EXPECT_TRUE(fs::is_regular_file(bare / "spheremap.png"));

    ASSERT_TRUE(Key("Escape"));
    int status = -1;
    ASSERT_TRUE(run_->WaitExit(10, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run_->Err();
    fs::remove_all(bare);
    fs::remove_all(folder);
}

// A brush image that is valid but too large for the memory the program may take (the
// sanitizer's allocation limit stands in for a smaller machine) is named on standard error
// like a missing one; the program makes its planets without it and ends as usual.
TEST_F(PlanetProgramsExclusive, BrushImageTooLargeForTheMemory) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the sanitizer's allocation limit";
#else
    const fs::path bare = StartFolder("huge-brush");
    const fs::path folder = StartFolder("huge-brush-start");
    fs::copy_file(ProgramPath("moon"), bare / "planetgen-moon");
    fs::copy(ProgramPath("moon").parent_path() / "textures", bare / "textures");
    {
        // 8192 x 4096 RGB: 96 MB decoded from a file of about 100 KB.
        PixmapPtr huge = pixmap_create(8192, 4096, PF_RGB888);
        ASSERT_TRUE(huge);
        ASSERT_TRUE(pixmap_save_png(*huge, (bare / "textures" / "moon1.png").string(), 9));
    }
    ASSERT_NO_FATAL_FAILURE(
        Start(bare / "planetgen-moon", folder, "allocator_may_return_null=1:max_allocation_size_mb=48"));
    EXPECT_NE(run_->Err().find("textures/moon1.png"), std::string::npos) << run_->Err();
    EXPECT_EQ(run_->Err().find("textures/crater.png"), std::string::npos) << run_->Err();
    EXPECT_TRUE(SeeScreen([&](const Shot& s) { return MarkerNear(s, 256, 128); }));
    ASSERT_TRUE(Key("Escape"));
    int status = -1;
    ASSERT_TRUE(run_->WaitExit(10, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run_->Err();
    fs::remove_all(bare);
    fs::remove_all(folder);
#endif
}

// Without a display a program says in one line that its window could not be opened and that
// a display is needed, and ends at once with a failure status, having made no planet.
TEST(PlanetProgramsWithoutDisplay, SayWhyAndEndAtOnce) {
    for (const std::string type : {"moon", "earth", "mars", "arid"}) {
        SCOPED_TRACE(type);
        const fs::path folder = StartFolder("no-display-" + type);
        const auto started = Clock::now();
        ProgramRun run(ProgramPath(type), folder, "", {}, {"DISPLAY", "WAYLAND_DISPLAY"});
        ASSERT_TRUE(run.Started());
        int status = -1;
        ASSERT_TRUE(run.WaitExit(15, status)) << "still running after 15 s\n" << run.Out() << run.Err();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_LT(seconds, 5);
        const std::string line =
            "planetgen-" + type + ": no 1280x800 OpenGL window could be opened; a display is needed\n";
        const std::string& err = run.Err();
        EXPECT_TRUE(err.size() >= line.size() && err.compare(err.size() - line.size(), line.size(), line) == 0)
            << "standard error does not end with the line:\n" << err;
        EXPECT_EQ(err.find("brush image"), std::string::npos) << err;
        EXPECT_EQ(run.Out(), "") << "no planet is made";
        fs::remove_all(folder);
    }
}

// The run script without a display runs the program on a virtual X server of its own, lets it
// make a planet and save both maps, and names only the maps this run wrote. A map that cannot
// be written (a folder holds its name) gets no timing line from the program, and the script,
// whose purpose was to save both, ends with 1. It ends with the program's status when the
// program fails.
TEST(RunScript, NamesOnlyTheMapsWrittenAndFailsWhenOneWasNot) {
    const fs::path script = fs::path(KESTREL_SCRIPTS_DIR) / "run_program.sh";
    const fs::path bare = StartFolder("run-script");
    fs::copy_file(ProgramPath("moon"), bare / "planetgen-moon");
    fs::copy(ProgramPath("moon").parent_path() / "textures", bare / "textures", fs::copy_options::recursive);
    struct Map {
        std::string file, timing_text;
    };
    const Map maps[] = {{"cubemap.png", "Cubemap saved"}, {"spheremap.png", "Spheremap saved"}};
    struct Case {
        std::string blocked;  // the map a folder stands in for, "" for none
        int status;
    };
    for (const Case& c : {Case{"", 0}, Case{"cubemap.png", 1}, Case{"spheremap.png", 1}}) {
        SCOPED_TRACE("blocked: " + c.blocked);
        for (const Map& m : maps) fs::remove_all(bare / m.file);
        if (!c.blocked.empty()) fs::create_directory(bare / c.blocked);
        ProgramRun run("/bin/bash", bare, "detect_leaks=0", {script.string(), (bare / "planetgen-moon").string()},
                       {"DISPLAY", "WAYLAND_DISPLAY"});
        ASSERT_TRUE(run.Started());
        int status = -1;
        ASSERT_TRUE(run.WaitExit(300, status)) << run.Out() << run.Err();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << run.Out() << run.Err();
        for (const Map& m : maps) {
            SCOPED_TRACE(m.file);
            const std::string path = (bare / m.file).string();
            if (m.file == c.blocked) {
                EXPECT_EQ(run.Out().find("Saved " + path), std::string::npos) << run.Out();
                EXPECT_EQ(run.Out().find(m.timing_text), std::string::npos) << run.Out();
                EXPECT_NE(run.Err().find("Cannot save " + path + ": Is a directory"), std::string::npos) << run.Err();
                EXPECT_NE(run.Err().find(m.file + " was not saved"), std::string::npos) << run.Err();
            } else {
                EXPECT_NE(run.Out().find("Saved " + path + "\n"), std::string::npos) << run.Out();
                EXPECT_NE(run.Out().find("ms: " + m.timing_text), std::string::npos) << run.Out();
                EXPECT_EQ(run.Err().find(path), std::string::npos) << run.Err();
            }
        }
    }
    {
        const fs::path failing = bare / "failing-program";
        std::ofstream(failing) << "#!/bin/sh\necho 'cannot go on' >&2\nexit 3\n";
        fs::permissions(failing, fs::perms::owner_all);
        ProgramRun run("/bin/bash", bare, "", {script.string(), failing.string()}, {"DISPLAY", "WAYLAND_DISPLAY"});
        ASSERT_TRUE(run.Started());
        int status = -1;
        ASSERT_TRUE(run.WaitExit(60, status)) << run.Out() << run.Err();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3) << run.Out() << run.Err();
        EXPECT_EQ(run.Out().find("Saved"), std::string::npos) << run.Out();
        EXPECT_NE(run.Err().find("cannot go on\n"), std::string::npos) << run.Err();
    }
    fs::remove_all(bare);
}

}  // namespace
