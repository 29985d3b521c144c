#pragma once
// A planet's settings and the generation pipeline that paints it.

#include <array>
#include <memory>
#include <string>

#include "platform/pixmap.h"

namespace kestrel {

class TGradient;
class TPlanet;
class TMesh;
class TPivot;
class TTexture;

// TPlanet: Init builds the visible cube-sphere planet and the output images once; Update
// generates one planet from `seed`: it scatters grey, semi-transparent brush quads over a
// sphere of radius PlanetScale2 around the origin, renders them from the origin in the six
// cube directions (90 degree views of CubemapSize pixels at the window's top-left), maps each
// captured red level through Gradient into FacePixmaps, the cube cross CUBEMAP and the planet's
// six face textures, then resamples the faces into the equirectangular SPHEREMAP.
// The same seed and settings give the same images on the same renderer. Needs the graphics
// window, MainCamera, Stopwatch and BrushTextures of the main unit (MainState.h).
class TPlanet {
public:
    float PlanetSize = 1.0f;        // uniform scale of the planet mesh
    int PlanetDetail = 64;          // grid segments per cube-face edge
    int CubeMapBrushes = 100;       // brush quads per generation
    int CubemapSize = 512;          // side of each captured face, pixels
    float PlanetScale1 = 1.0f;      // multiplier of both brush size ranges
    float PlanetScale2 = 1.0f;      // radius of the sphere the brushes are centred on
    int BrushRotation = 1;          // multiplier of each brush's random roll
    float detailfactor = 0.9f;      // a brush is a detail brush when its test draw exceeds this
    std::array<float, 2> brushscale{0.0625f, 0.25f};   // ordinary brush size range
    std::array<float, 2> detailscale{0.03125f, 0.125f}; // detail brush size range
    int SphereMapSize = 1024;       // sphere map width; its height is half
    std::string texture1 = "textures/earth.png";   // image of the ordinary brushes
    std::string texture2 = "textures/crater.png";  // image of the detail brushes
    float x = 0.0f, y = 0.0f, z = 0.0f;            // not used
    int CALCSPHEREMAP = 1;          // non-zero: Update computes the sphere map
    int USEPALETTE = 0;             // non-zero: captured red levels are looked up in Gradient
    std::shared_ptr<TGradient> Gradient;
    std::array<int, 3> PlanetRGB{128, 128, 128};   // vertex colour of the planet mesh
    int Blend1 = 3;                 // texture blend of the ordinary-brush texture
    int Blend2 = 5;                 // texture blend of the detail-brush texture
    int seed = 1;                   // seed of the next generation
    std::shared_ptr<TPivot> PlanetPivot;  // parent of Planet
    std::shared_ptr<TMesh> Planet;        // the visible planet
    std::shared_ptr<TMesh> Detail;        // the brush shell; exists only during Update
    PixmapPtr SPHEREMAP;  // RGB888, SphereMapSize x SphereMapSize / 2
    PixmapPtr CUBEMAP;    // RGB888, 4 x 3 tiles of CubemapSize; unwritten tiles stay black

    TPlanet() = default;
    virtual ~TPlanet() = default;

    // Loads the two brush images into BrushTextures[0] and [1] (a missing image warns once
    // on standard error and leaves its entry null), builds PlanetPivot and Planet, and makes
    // black CUBEMAP, SPHEREMAP and FacePixmaps. Run once, after the window opens. Returns 0.
    int Init();
    // Generates one planet from `seed` (see the class comment) and repaints Planet with its
    // six face textures, made at the first generation and refilled (under new names) at
    // each later one; prints four timing lines. ESC during the sphere map ends the program.
    // Returns 0.
    int Update();

private:
    std::array<std::shared_ptr<TTexture>, 6> face_textures_;  // painted on Planet, refilled each generation
};

// The random draws of one brush quad, taken from the seeded sequence in the order generation
// takes them: size, detail test (and the detail size), position in the cube -100..100, four
// corner greys 0..255, four corner alphas 0..1, roll (up to 2^32 degrees times
// BrushRotation). 14 draws, 15 for a detail brush.
struct BrushDraws {
    float scale = 0.0f;
    bool detail = false;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::array<int, 4> grey{};
    std::array<float, 4> alpha{};
    float roll = 0.0f;
};
BrushDraws DrawBrush(const TPlanet& planet);

}  // namespace kestrel
