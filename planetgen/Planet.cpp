#include <GL/glew.h>

#include "planetgen/Planet.h"

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "planetgen/Cam.h"
#include "planetgen/CubeSphere.h"
#include "planetgen/Gradient.h"
#include "planetgen/Kit.h"
#include "planetgen/MainState.h"
#include "planetgen/PixTexture.h"
#include "planetgen/PlanetMaps.h"
#include "planetgen/Quad.h"
#include "planetgen/Time.h"
#include "platform/graphics.h"
#include "platform/random.h"

namespace kestrel {

namespace {

// Camera pitch and yaw of each cube face.
constexpr float kFaceTurn[6][2] = {{0, 0}, {0, 90}, {0, 180}, {0, -90}, {-90, 90}, {90, 90}};

// A brush image that cannot be read: said once per file, with its full path, so a broken
// install shows where to look.
void WarnMissingBrushImage(const std::string& file) {
    static std::set<std::string> warned;
    const std::string full = TTexture::FileAbs(file);
    if (warned.insert(full).second)
        std::cerr << "warning: cannot read brush image " << full << "; its brushes stay untextured\n";
}

std::shared_ptr<TTexture> LoadBrushImage(const std::string& file, int flags) {
    std::shared_ptr<TTexture> tex = TTexture::LoadTexture(file, flags);
    if (!tex) WarnMissingBrushImage(file);
    return tex;
}

// Reads the window's top-left size x size square of the back buffer as RGBA, rows bottom
// first, into `out` (reused between calls). Parts outside the window read as 0.
void ReadTopLeft(int size, std::vector<std::uint8_t>& out) {
    const std::size_t bytes = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
    const int win_w = graphics_width(), win_h = graphics_height();
    const int y0 = std::max(win_h - size, 0);
    const int w = std::min(size, win_w), h = win_h - y0;
    // Zeroed only when part of the square lies outside the window.
    if (out.size() != bytes || w < size || h < size) out.assign(bytes, 0);
    if (w <= 0 || h <= 0) return;  // no window to read
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, size);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glReadBuffer(GL_BACK);
    // Window row y0 is capture row y0 - (win_h - size).
    const std::size_t skip = static_cast<std::size_t>(y0 - (win_h - size)) * static_cast<std::size_t>(size) * 4;
    glReadPixels(0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data() + skip);
    glPopClientAttrib();
}

}  // namespace

int TPlanet::Init() {
    BrushTextures[0] = LoadBrushImage(texture1, 3);
    BrushTextures[1] = LoadBrushImage(texture2, 51);
    PlanetPivot = TPivot::CreatePivot(nullptr);
    PlanetPivot->PositionEntity(0, 0, 0, 0);
    Planet = CreateCubeSphere(PlanetDetail, PlanetPivot);
    Planet->ScaleEntity(PlanetSize, PlanetSize, PlanetSize, 0);
    Spherify(Planet);
    Planet->EntityFX(3);
    MeshColor(Planet, PlanetRGB[0], PlanetRGB[1], PlanetRGB[2], -1);
    CUBEMAP = pixmap_create(4 * CubemapSize, 3 * CubemapSize, PF_RGB888, 4);
    SPHEREMAP = pixmap_create(SphereMapSize, SphereMapSize / 2, PF_RGB888, 4);
    for (PixmapPtr& face : FacePixmaps) face = pixmap_create(CubemapSize, CubemapSize, PF_RGB888, 4);
    return 0;
}

int TPlanet::Update() {
    TTime local_watch;
    TTime& watch = Stopwatch ? *Stopwatch : local_watch;
    watch.Start("");
    watch.TotalStart("");
    random_seed(seed);

    // The shell: surface 1 takes the ordinary brushes, surface 2 the detail brushes.
    Detail = TMesh::CreateMesh(nullptr);
    Detail->EntityFX(51);
    Detail->EntityOrder(-1);
    std::shared_ptr<TBrush> brushes[2];
    std::shared_ptr<TSurface> shell[2];
    for (int i = 0; i < 2; ++i) {
        brushes[i] = TBrush::CreateBrush(255, 255, 255);
        shell[i] = Detail->CreateSurface();
        brushes[i]->BrushFX(3);
        if (BrushTextures[i]) {
            BrushTextures[i]->TextureBlend(Blend1);
            if (i == 1) BrushTextures[1]->TextureBlend(Blend2);
            brushes[i]->BrushTexture(BrushTextures[i], 0, 0);
        }
        shell[i]->PaintSurface(brushes[i]);
    }

    for (int k = 1; k <= CubeMapBrushes; ++k) {
        std::shared_ptr<TQuad> q = TQuad::New();
        q->mesh = Detail;
        const BrushDraws d = DrawBrush(*this);
        q->scale = d.scale;
        q->scalex = q->scaley = q->scale;
        q->surf = shell[d.detail ? 1 : 0];
        q->RGB1.fill(d.grey[0]);
        q->RGB2.fill(d.grey[1]);
        q->RGB3.fill(d.grey[2]);
        q->RGB4.fill(d.grey[3]);
        q->Alpha1 = d.alpha[0];
        q->Alpha2 = d.alpha[1];
        q->Alpha3 = d.alpha[2];
        q->Alpha4 = d.alpha[3];
        // Onto the sphere of radius PlanetScale2, towards the point drawn in the cube.
        TEntity::TFormNormal(d.x, d.y, d.z, nullptr, nullptr);
        q->x = TEntity::TFormedX() * PlanetScale2;
        q->y = TEntity::TFormedY() * PlanetScale2;
        q->z = TEntity::TFormedZ() * PlanetScale2;
        q->Add(0, 0);
        q->AlignToTarget(q->x, q->y, q->z, d.roll);
        q->Remove();
    }

    // A square 90 degree view from the origin at the window's top-left.
    const std::shared_ptr<TCamera>& cam = MainCamera->cam;
    MainCamera->X = MainCamera->Y = MainCamera->Z = 0;
    MainCamera->Update();
    cam->CameraViewport(0, 0, CubemapSize, CubemapSize);
    TGlobal::RenderWorld();  // the first render is discarded
    watch.Stop("Brushes placed");
    watch.Start("");

    static std::vector<std::uint8_t> capture;  // one readback buffer, reused
    const TGradient* palette = USEPALETTE != 0 ? Gradient.get() : nullptr;
    for (int f = 0; f < 6; ++f) {
        cam->RotateEntity(kFaceTurn[f][0], kFaceTurn[f][1], 0, 0);
        TGlobal::RenderWorld();
        ReadTopLeft(CubemapSize, capture);
        MapCapture(capture.data(), CubemapSize, palette, *FacePixmaps[f], *CUBEMAP, f);
        std::shared_ptr<TTexture> tex = LoadTextureFromPixmap(*FacePixmaps[f], 48);
        tex->TextureBlend(2);
        std::shared_ptr<TSurface> s = Planet->GetSurface(f + 1);
        std::shared_ptr<TBrush> b = TBrush::GetSurfaceBrush(s);
        b->BrushTexture(tex, 0, 0);
        s->PaintSurface(b);
        // The previous generation's face texture is referenced by nothing else now.
        if (face_textures_[f] && face_textures_[f] != tex) face_textures_[f]->FreeTexture();
        face_textures_[f] = tex;
    }
    watch.Stop("Pixmaps grabbed");
    watch.Start("");

    if (CALCSPHEREMAP != 0) BuildSphereMap(FacePixmaps, CubemapSize, *SPHEREMAP);
    watch.Stop("Spheremap created");
    watch.TotalStop("Planet created");

    brushes[0]->FreeBrush();
    brushes[1]->FreeBrush();
    Detail->FreeEntity();
    Detail.reset();

    cam->CameraViewport(0, 0, ScreenWidth, ScreenHeight);
    MainCamera->X = MainCamera->OX;
    MainCamera->Y = MainCamera->OY;
    MainCamera->Z = MainCamera->OZ;
    MainCamera->Pitch = MainCamera->OPitch;
    MainCamera->Yaw = MainCamera->OYaw;
    MainCamera->Roll = MainCamera->ORoll;
    MainCamera->Update();
    return 0;
}

BrushDraws DrawBrush(const TPlanet& p) {
    BrushDraws d;
    d.scale = static_cast<float>(random_range(p.brushscale[0] * p.PlanetScale1, p.brushscale[1] * p.PlanetScale1));
    d.detail = random_range(1, 0) > p.detailfactor;
    if (d.detail)
        d.scale = static_cast<float>(random_range(p.detailscale[0] * p.PlanetScale1, p.detailscale[1] * p.PlanetScale1));
    d.x = static_cast<float>(random_range(-100, 100));
    d.y = static_cast<float>(random_range(-100, 100));
    d.z = static_cast<float>(random_range(-100, 100));
    for (int& g : d.grey) g = random_int_range(0, 255);
    for (float& a : d.alpha) a = static_cast<float>(random_range(1, 0));
    d.roll = static_cast<float>(p.BrushRotation * random_range(4294967296.0, 0));
    return d;
}

}  // namespace kestrel
