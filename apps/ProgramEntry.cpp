#include "apps/ProgramEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/PreviewReadout.h"
#include "planetgen/planetgen.h"

namespace kestrel {

std::string PlanetType;

namespace {

constexpr int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 800;
constexpr int BLINK_PERIOD = 250;  // milliseconds between marker blinks (strictly more)
constexpr int KEY_TAB = 9, KEY_ENTER = 13, KEY_ESC = 27, KEY_SPACE = 32;

// `file` with the working directory in front: messages name the place the user must look.
std::string FullPath(const std::string& file) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    return error ? file : full.string();
}

// Saves one map at compression 0, timed by the stopwatch. Only a map that was written gets
// its timing line; a failed save names the file (full path) and the reason on standard error
// instead (the PNG writer leaves no partial file).
void SaveMap(const TPixmap& map, const std::string& file, const std::string& done) {
    Stopwatch->Start("");
    errno = 0;
    const bool saved = pixmap_save_png(map, file, 0);
    const int reason = errno;
    Stopwatch->Stop(saved ? done : "");
    if (!saved)
        std::fprintf(stderr, "Cannot save %s: %s\n", FullPath(file).c_str(),
                     reason != 0 ? std::strerror(reason) : "the image could not be written");
}

// The overlay over the rendered planet: preview map, green readout below it, the blinking
// red dot on the marker and the red crosshair through it (gaps deliberately uneven).
void DrawOverlay(const TPixmap& preview, const std::string& readout, PreviewPoint m) {
    draw_pixmap(preview, 0, 0);
    draw_set_color(0, 255, 0);
    draw_text(readout, 0, PREVIEW_HEIGHT);
    const float px = static_cast<float>(m.x), py = static_cast<float>(m.y);
    draw_set_color(255, 0, 0);
    draw_set_blend(DRAW_BLEND_ALPHA);
    if (TFlag::Get("BLINK") != 0) {
        draw_set_alpha(1);
        draw_oval(px - 2.5f, py - 2.5f, 5, 5);
    }
    draw_set_alpha(1);
    draw_set_color(255, 0, 0);
    draw_line(px - 0.5f, 0, px - 0.5f, py - 5, 1);
    draw_line(px - 0.5f, py + 4, px - 0.5f, PREVIEW_HEIGHT - 1, 1);
    draw_line(0, py - 0.5f, px - 4, py - 0.5f, 1);
    draw_line(px + 3, py - 0.5f, PREVIEW_WIDTH - 1, py - 0.5f, 1);
}

// What the main loop works on, made by the set-up and kept for the whole run.
struct Program {
    std::shared_ptr<TPlanet> planet;
    PixmapPtr preview;                 // the sphere map at 512 x 256, replaced per generation
    std::shared_ptr<TPivot> camera_pivot;
    std::uint32_t last_blink = 0;      // time of the last blink toggle, milliseconds
};

// Start-up, in the order the units need: the kit (which starts the engine and the blend
// modes), the window, the generator's objects. Without a window nothing can be shown and no
// close request can come: one line on standard error says so and false is returned.
bool StartUp() {
    KitEntry();
    Graphics3D(WINDOW_WIDTH, WINDOW_HEIGHT, 32, 2, 60, -1);
    if (!graphics_has_context()) {
        std::fprintf(stderr, "%s: no %dx%d OpenGL window could be opened; a display is needed\n",
                     program_invocation_short_name, WINDOW_WIDTH, WINDOW_HEIGHT);
        return false;
    }
    ScreenWidth = graphics_width();
    ScreenHeight = graphics_height();
    Stopwatch = std::make_shared<TTime>();
    Flags = TFlag::New();
    MainGradient = std::make_shared<TGradient>();
    return true;
}

// Set-up: the preset and its gradient, the flags, the camera rig and the first planet (seed
// 1, four timing lines), its preview, the pointer in the middle of the preview.
Program SetUp() {
    const PlanetPreset* preset = SelectPlanetPreset(string_to_lower(PlanetType));
    if (!preset) runtime_error("Unknown planet type: " + PlanetType);  // each program names a listed one
    MainGradient->Generate();
    Flags->Add("WIREFRAME", 0);
    Flags->Add("BLINK", 0);

    Program p;
    p.camera_pivot = CreatePivot(nullptr);
    MainCamera = std::make_shared<TCam>();
    MainCamera->Add();
    MainCamera->RangeMin = 0.001f;
    MainCamera->X = 0;
    MainCamera->Y = 0;
    MainCamera->Z = -2;
    MainCamera->Zoom = 1;
    MainCamera->Update();
    EntityParent(MainCamera->cam, p.camera_pivot, 1);

    p.planet = std::make_shared<TPlanet>();
    p.planet->Gradient = MainGradient;
    p.planet->PlanetScale1 = 0.5f;
    p.planet->PlanetScale2 = 0.2f;
    ApplyPlanetPreset(*preset, *p.planet);
    p.planet->Init();
    p.planet->Update();

    p.preview = pixmap_resize(*p.planet->SPHEREMAP, PREVIEW_WIDTH, PREVIEW_HEIGHT);
    p.last_blink = time_millisecs();
    input_move_mouse(PREVIEW_WIDTH / 2, PREVIEW_HEIGHT / 2);
    PointEntity(MainCamera->cam, p.planet->Planet, 0);
    return p;
}

// One turn of the main loop: keys, readout, wireframe, turning, the world, the overlay, flip.
void Frame(Program& p) {
    if (input_key_hits(KEY_ESC) != 0) app_end();
    if (input_key_hits(KEY_TAB) != 0) Flags->Switch("WIREFRAME");
    if (input_key_hits(KEY_SPACE) != 0) {
        p.planet->seed += 1;
        p.planet->Update();
        p.preview = pixmap_resize(*p.planet->SPHEREMAP, PREVIEW_WIDTH, PREVIEW_HEIGHT);
        gc_collect();
    }
    if (input_key_hits(KEY_ENTER) != 0) {
        SaveMap(*p.planet->CUBEMAP, "cubemap.png", "Cubemap saved");
        SaveMap(*p.planet->SPHEREMAP, "spheremap.png", "Spheremap saved");
    }

    // The readout uses the planet's orientation of the previous frame: it is computed before
    // this frame's mouse turning.
    TFormPoint(0, 0, 0, MainCamera->cam, p.planet->Planet);
    const LatLon where = LatLonOfPoint(TFormedX(), TFormedY(), TFormedZ());
    const std::string readout = ReadoutText(where);

    Wireframe(TFlag::Get("WIREFRAME"));

    const PreviewTurn turn = PreviewTurnAt(input_mouse_x(), input_mouse_y());
    if (turn.inside) {
        RotateEntity(p.planet->Planet, 0, static_cast<float>(-turn.yaw), 0, 0);
        RotateEntity(p.planet->PlanetPivot, static_cast<float>(turn.pitch), 0, 0, 0);
    }

    UpdateWorld(1.0f);
    RenderWorld();
    BeginCanvas2D();
    if (time_millisecs() > p.last_blink + BLINK_PERIOD) {
        p.last_blink = time_millisecs();
        Flags->Switch("BLINK");
    }
    DrawOverlay(*p.preview, readout, MarkerOnPreview(where));
    EndCanvas2D();
    graphics_flip(-1);
}

}  // namespace

int ProgramEntry() {
    static bool started = false;
    if (started) return 0;  // the start-up runs once per process
    started = true;
    if (!StartUp()) return 1;  // no window: said so
    Program program = SetUp();
    while (input_close_requested() == 0) Frame(program);
    app_end();
}

}  // namespace kestrel
