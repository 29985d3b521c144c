#include "apps/ProgramEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "apps/PreviewReadout.h"
#include "planetgen/planetgen.h"

namespace kestrel {

std::string PlanetType;

namespace {

constexpr int BLINK_PERIOD = 250;  // milliseconds between marker blinks (strictly more)
constexpr int KEY_TAB = 9, KEY_ENTER = 13, KEY_ESC = 27, KEY_SPACE = 32;

// Saves one map at compression 0 between a stopwatch start and its timing line. A failed
// save still prints the timing line, then names the file and the reason on standard error
// (the PNG writer leaves no partial file).
void SaveMap(const TPixmap& map, const std::string& file, const std::string& done) {
    Stopwatch->Start("");
    errno = 0;
    const bool saved = pixmap_save_png(map, file, 0);
    const int reason = errno;
    Stopwatch->Stop(done);
    if (!saved)
        std::fprintf(stderr, "Cannot save %s: %s\n", file.c_str(),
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

}  // namespace

int ProgramEntry() {
    static bool started = false;
    if (started) return 0;  // the start-up runs once per process
    started = true;

    // Start-up. The kit's start-up starts the engine (GL 2D driver, image loaders, engine
    // lists) and the blend-mode unit; the platform's TGA loader and timer unit need no
    // start-up of their own, and the generator's lists exist from program start.
    KitEntry();
    Graphics3D(1280, 800, 32, 2, 60, -1);
    ScreenWidth = graphics_width();
    ScreenHeight = graphics_height();
    Stopwatch = std::make_shared<TTime>();
    Flags = TFlag::New();
    MainGradient = std::make_shared<TGradient>();

    // Set-up.
    const PlanetPreset* preset = SelectPlanetPreset(string_to_lower(PlanetType));
    if (!preset) runtime_error("Unknown planet type: " + PlanetType);  // each program names a listed one
    MainGradient->Generate();
    Flags->Add("WIREFRAME", 0);
    Flags->Add("BLINK", 0);

    auto camera_pivot = CreatePivot(nullptr);
    MainCamera = std::make_shared<TCam>();
    MainCamera->Add();
    MainCamera->RangeMin = 0.001f;
    MainCamera->X = 0;
    MainCamera->Y = 0;
    MainCamera->Z = -2;
    MainCamera->Zoom = 1;
    MainCamera->Update();
    EntityParent(MainCamera->cam, camera_pivot, 1);

    auto planet = std::make_shared<TPlanet>();
    planet->Gradient = MainGradient;
    planet->PlanetScale1 = 0.5f;
    planet->PlanetScale2 = 0.2f;
    ApplyPlanetPreset(*preset, *planet);
    planet->Init();
    planet->Update();

    PixmapPtr preview = pixmap_resize(*planet->SPHEREMAP, PREVIEW_WIDTH, PREVIEW_HEIGHT);
    std::uint32_t last_blink = time_millisecs();
    input_move_mouse(PREVIEW_WIDTH / 2, PREVIEW_HEIGHT / 2);
    PointEntity(MainCamera->cam, planet->Planet, 0);

    // Main loop.
    while (input_close_requested() == 0) {
        if (input_key_hits(KEY_ESC) != 0) app_end();
        if (input_key_hits(KEY_TAB) != 0) Flags->Switch("WIREFRAME");
        if (input_key_hits(KEY_SPACE) != 0) {
            planet->seed += 1;
            planet->Update();
            preview = pixmap_resize(*planet->SPHEREMAP, PREVIEW_WIDTH, PREVIEW_HEIGHT);
            gc_collect();
        }
        if (input_key_hits(KEY_ENTER) != 0) {
            SaveMap(*planet->CUBEMAP, "cubemap.png", "Cubemap saved");
            SaveMap(*planet->SPHEREMAP, "spheremap.png", "Spheremap saved");
        }

        // The readout uses the planet's orientation of the previous frame: it is computed
        // before this frame's mouse turning.
        TFormPoint(0, 0, 0, MainCamera->cam, planet->Planet);
        const LatLon where = LatLonOfPoint(TFormedX(), TFormedY(), TFormedZ());
        const std::string readout = ReadoutText(where);

        Wireframe(TFlag::Get("WIREFRAME"));

        const PreviewTurn turn = PreviewTurnAt(input_mouse_x(), input_mouse_y());
        if (turn.inside) {
            RotateEntity(planet->Planet, 0, static_cast<float>(-turn.yaw), 0, 0);
            RotateEntity(planet->PlanetPivot, static_cast<float>(turn.pitch), 0, 0, 0);
        }

        UpdateWorld(1.0f);
        RenderWorld();
        BeginCanvas2D();
        if (time_millisecs() > last_blink + BLINK_PERIOD) {
            last_blink = time_millisecs();
            Flags->Switch("BLINK");
        }
        DrawOverlay(*preview, readout, MarkerOnPreview(where));
        EndCanvas2D();
        graphics_flip(-1);
    }
    app_end();
}

}  // namespace kestrel
