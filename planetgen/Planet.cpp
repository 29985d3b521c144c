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
    graphics_flush();
    watch.Stop("Brushes placed");
    watch.Start("");

    // The rasteriser draws face f + 1 while face f is mapped and its texture made here. The
    // planet is seen from inside, culled, so painting face f after face f + 1 is drawn
    // changes no pixel of the views.
    auto render_face = [&](int f) {
        cam->RotateEntity(kFaceTurn[f][0], kFaceTurn[f][1], 0, 0);
        TGlobal::RenderWorld();
        graphics_flush();
    };
    static std::vector<std::uint8_t> capture;  // one read-back buffer, reused
    const TGradient* palette = USEPALETTE != 0 ? Gradient.get() : nullptr;
    render_face(0);
    for (int f = 0; f < 6; ++f) {
        if (!pixmap_grab_bgra(0, 0, CubemapSize, CubemapSize, capture))
            capture.assign(static_cast<std::size_t>(CubemapSize) * static_cast<std::size_t>(CubemapSize) * 4, 0);
        if (f + 1 < 6) render_face(f + 1);
        MapCapture(capture.data(), CubemapSize, palette, *FacePixmaps[f], *CUBEMAP, f);
        // The sphere map takes its share of each face but the last while the next view
        // rasterises; the last face's share is the sphere-map step below.
        if (CALCSPHEREMAP != 0 && f < 5) FillSphereMapFromFace(*FacePixmaps[f], f, CubemapSize, *SPHEREMAP, false);
        // The face texture of the previous generation is filled again, under a new name,
        // with its pixmap and GL storage reused.
        std::shared_ptr<TTexture> tex = PixTTexture::LoadTexturePixMap(*FacePixmaps[f], 48, face_textures_[f]);
        if (!tex) continue;  // no memory for it (said in the debug log): the face keeps its texture
        tex->TextureBlend(2);
        std::shared_ptr<TSurface> s = Planet->GetSurface(f + 1);
        std::shared_ptr<TBrush> b = TBrush::GetSurfaceBrush(s);
        b->BrushTexture(tex, 0, 0);
        s->PaintSurface(b);
        face_textures_[f] = tex;
    }
    watch.Stop("Pixmaps grabbed");
    watch.Start("");

    if (CALCSPHEREMAP != 0) FillSphereMapFromFace(*FacePixmaps[5], 5, CubemapSize, *SPHEREMAP, true);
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
