/*
 * Keypad-driven inspector of a running scene, written as 2D text with two guide meshes. DebugWorld
 * counts the world's entities by kind. DebugEntity is the per-frame driver: it restores the
 * previous selection's colour, reads the keys, and clamps the entity and surface numbers. It then
 * refreshes the sphere guide, the surface guide and the screen markers before drawing the chosen
 * page. The selection, surface number, page, guide switch and guide meshes live in TDebug's static
 * members, so each call continues from the state the last one left.
 */
#include "engine/Debug.h"

#include <cmath>
#include <string>

#include "engine/Bone.h"
#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Quill2D.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "platform/input.h"
#include "platform/text.h"

namespace kestrel {

// 0 selects the root itself, so the inspector starts on the hierarchy it is given.
int TDebug::selected_no = 0;
int TDebug::surface_no = 0;
int TDebug::page = 1;
int TDebug::show_guides = 1;
// The guides stay null until the first UpdateBoundingSphere or UpdateSurface call creates them.
std::shared_ptr<TMesh> TDebug::guide_sphere;
std::shared_ptr<TMesh> TDebug::guide_mesh;
std::shared_ptr<TSurface> TDebug::guide_surface;

namespace {

// Keypad 2..5 have no names here: they are reached as kKeypad1 + p - 1, so page 5 reads code 101.
enum Key : int {
    kKeypad0 = 96,
    kKeypad1 = 97,
    kKeypadMultiply = 106,
    kKeypadAdd = 107,
    kKeypadSubtract = 109,
    kKeypadDivide = 111,
};

// Any nonzero hit count counts as one press, so several hits between calls still step by one.
bool Hit(int code) { return input_key_hits(code) != 0; }

std::string Int(long long n) { return string_from_int(n); }
std::string Float(float f) { return string_from_float(f); }

// Page 1 writes values that are zero but for rounding as 0.
std::string Snapped(float f) { return Float(std::fabs(f) < 0.0001f ? 0.0f : f); }

// Null for any entity that is not a TMesh; every mesh test in this file goes through it.
std::shared_ptr<TMesh> AsMesh(const std::shared_ptr<TEntity>& e) { return std::dynamic_pointer_cast<TMesh>(e); }

// World centre of the entity's bounding box as it stands; its world position without a box.
void BoxCentre(const std::shared_ptr<TEntity>& e, float& x, float& y, float& z) {
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    // The base TEntity::BoundsCentre reports no box, so plain entities fall back to their world
    // position.
    if (!e->BoundsCentre(cx, cy, cz)) {
        x = e->EntityX(1);
        y = e->EntityY(1);
        z = e->EntityZ(1);
        return;
    }
    // The local box centre goes through the entity's world matrix into world space (null
    // destination). The result lands in the shared TFormed values, so it is read back at once,
    // before another TForm call overwrites it.
    TEntity::TFormPoint(cx, cy, cz, e, nullptr);
    x = TEntity::TFormedX();
    y = TEntity::TFormedY();
    z = TEntity::TFormedZ();
}

// Brush rows of page 3 from y 100 in column x; texture slots 0..3 from y 240, 60 apart.
void BrushRows(int x, const TBrush& b) {
    TQuill2D::Text(x, 100, "Name: " + b.name);
    TQuill2D::Text(x, 120, "Red: " + Float(b.red));
    TQuill2D::Text(x, 140, "Green: " + Float(b.green));
    TQuill2D::Text(x, 160, "Blue: " + Float(b.blue));
    TQuill2D::Text(x, 180, "Alpha: " + Float(b.alpha));
    TQuill2D::Text(x, 200, "Blend: " + Int(b.blend));
    TQuill2D::Text(x, 220, "FX: " + Int(b.fx));
    for (int slot = 0; slot < 4; ++slot) {
        const std::shared_ptr<TTexture>& t = b.tex[static_cast<std::size_t>(slot)];
        if (!t) continue;  // empty slot: no rows
        const std::string label = "Tex" + Int(slot);
        // Each slot has a fixed place, so an empty slot leaves a gap. Slot 2, for example, writes
        // rows at y 360, 380 and 400.
        const int y = 240 + 60 * slot;
        TQuill2D::Text(x, y, label + " Name: " + t->file);
        TQuill2D::Text(x, y + 20, label + " Flags: " + Int(t->flags));
        TQuill2D::Text(x, y + 40, label + " Blend: " + Int(t->blend));
    }
}

}  // namespace

// Each kind is tested on its own, so an entity whose class derives from another counted class adds
// to both lines. Only members of world_entities are counted.
int TDebug::DebugWorld() {
    int entities = 0, cameras = 0, lights = 0, pivots = 0, meshes = 0, sprites = 0, bones = 0;
    for (const auto& e : TGlobal::world_entities) {
        const TEntity* p = e.get();
        ++entities;
        if (dynamic_cast<const TCamera*>(p)) ++cameras;
        if (dynamic_cast<const TLight*>(p)) ++lights;
        if (dynamic_cast<const TPivot*>(p)) ++pivots;
        if (dynamic_cast<const TMesh*>(p)) ++meshes;
        if (dynamic_cast<const TSprite*>(p)) ++sprites;
        if (dynamic_cast<const TBone*>(p)) ++bones;
    }
    TQuill2D::Text(0, 120, "Entities: " + Int(entities));
    TQuill2D::Text(0, 140, "Cameras: " + Int(cameras));
    TQuill2D::Text(0, 160, "Lights: " + Int(lights));
    TQuill2D::Text(0, 180, "Pivots: " + Int(pivots));
    TQuill2D::Text(0, 200, "Meshes: " + Int(meshes));
    TQuill2D::Text(0, 220, "Sprites: " + Int(sprites));
    TQuill2D::Text(0, 240, "Bones: " + Int(bones));
    return 0;
}

std::shared_ptr<TEntity> TDebug::DebugEntity(const std::shared_ptr<TEntity>& root,
                                             const std::shared_ptr<TCamera>& camera) {
    if (!root) return nullptr;  // nothing to inspect

    // The selection of the last call gets its colour back (number 0, the root, finds none).
    int counter = 0;
    // GetChildFromAll increments the counter before comparing it, so number 0 never matches. With
    // the root selected, no entity is recoloured.
    if (auto previous = root->GetChildFromAll(selected_no, counter, nullptr))
        previous->EntityColor(255.0f, 255.0f, 255.0f);

    // The keys are applied before clamping. With 5 descendants, "+" on 5 gives 6 and falls back to
    // 5; "-" on 0 gives -1 and rises to 0. Both keys in one call cancel out.
    if (Hit(kKeypadAdd)) selected_no += 1;
    if (Hit(kKeypadSubtract)) selected_no -= 1;
    // Descendants only: the root is not counted, matching a largest selection number of n.
    const int descendants = TEntity::CountAllChildren(root, 0);
    if (selected_no < 0) selected_no = 0;
    if (selected_no > descendants) selected_no = descendants;

    // The counter grows over every node visited in the walk, so it must be zeroed again. Otherwise
    // the second search would go on counting from where the first one stopped.
    counter = 0;
    std::shared_ptr<TEntity> selection = root->GetChildFromAll(selected_no, counter, nullptr);
    // Number 0 finds no descendant, so the root stands in as the selection.
    if (!selection) selection = root;

    std::shared_ptr<TSurface> surface;
    if (auto mesh = AsMesh(selection)) {
        if (Hit(kKeypadDivide)) surface_no -= 1;
        if (Hit(kKeypadMultiply)) surface_no += 1;
        // The lower clamp runs first. For a mesh with 3 surfaces, 0 becomes 1 and 4 becomes 3. For
        // a mesh with none, 0 is lifted to 1 and then cut back to 0.
        if (surface_no < 1) surface_no = 1;
        if (surface_no > mesh->CountSurfaces()) surface_no = mesh->CountSurfaces();
        surface = mesh->GetSurface(surface_no);
    } else {
        // Resetting to 0 makes the next mesh selected start at its first surface, because the
        // lower clamp lifts 0 to 1.
        surface_no = 0;
    }

    if (Hit(kKeypad0)) show_guides = show_guides ? 0 : 1;

    // The guides follow the selection every frame. The surface guide's old triangles are cleared
    // there as well, even when guides are off.
    UpdateBoundingSphere(selection);
    UpdateSurface(selection, surface);
    UpdateMarker(selection, camera);

    // If several page keys are hit in one call, the highest one wins, since the loop visits it
    // last.
    for (int p = 1; p <= 5; ++p)
        if (Hit(kKeypad1 + p - 1)) page = p;

    TQuill2D::Text(0, 0,
                   "Entity: " + Int(selected_no) + "/" + Int(descendants) + ". Name: " + selection->EntityName() +
                       ". Class: " + selection->EntityClass());

    switch (page) {
    case 1: EntityInfo1(selection); break;
    case 2: EntityInfo2(selection, surface); break;
    case 3: EntityInfo3(selection, surface); break;
    case 4:
    case 5: EntityInfo4(selection, camera); break;
    default: break;
    }
    return selection;
}

int TDebug::UpdateBoundingSphere(const std::shared_ptr<TEntity>& entity) {
    // A freed guide still holds its shared_ptr but has lost its matrix through FreeEntity, so
    // Freed() rather than null decides whether to rebuild it.
    if (!guide_sphere || guide_sphere->Freed()) {
        guide_sphere = TMesh::CreateSphere(16, nullptr);
        guide_sphere->EntityAlpha(0.25f);
        guide_sphere->EntityColor(255.0f, 0.0f, 0.0f);
    }
    if (!show_guides || !AsMesh(entity)) {
        guide_sphere->HideEntity();
        return 0;
    }
    guide_sphere->ShowEntity();
    float x = 0.0f, y = 0.0f, z = 0.0f, r = 0.0f;
    entity->BoundingSphereNew(x, y, z, r);
    // The guide has no parent, so its local scale is also its world scale.
    guide_sphere->PositionEntity(x, y, z, 1);
    guide_sphere->ScaleEntity(r, r, r, 0);
    return 0;
}

int TDebug::UpdateSurface(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TSurface>& surface) {
    // On a fresh build the guide surface is empty. Otherwise the last frame's copy is cleared, so
    // the guide only ever holds the current surface.
    if (!guide_mesh || guide_mesh->Freed()) {
        guide_mesh = TMesh::CreateMesh(nullptr);
        guide_surface = guide_mesh->CreateSurface(nullptr);
        guide_mesh->EntityColor(255.0f, 0.0f, 0.0f);
        guide_mesh->EntityAlpha(0.5f);
        guide_mesh->EntityOrder(-99);
    } else {
        guide_surface->ClearSurface(1, 1);
    }
    if (!show_guides || !surface) {
        guide_mesh->HideEntity();
        return 0;
    }
    guide_mesh->ShowEntity();
    TSurface& out = *guide_surface;
    const int tris = surface->CountTriangles();
    // Vertices are not shared: a surface with T triangles adds 3T guide vertices. Each vertex is
    // carried to world space through the entity, so the guide itself needs no placement of its
    // own, and its normals are left at zero.
    for (int t = 0; t < tris; ++t) {
        int added[3];
        for (int c = 0; c < 3; ++c) {
            const int v = surface->TriangleVertex(t, c);
            TEntity::TFormPoint(surface->VertexX(v), surface->VertexY(v), surface->VertexZ(v), entity, nullptr);
            added[c] = out.AddVertex(TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ(), 0.0f, 0.0f, 0.0f);
        }
        out.AddTriangle(added[0], added[1], added[2]);
    }
    guide_mesh->PositionMesh(0.0f, 0.0f, 0.0f);
    return 0;
}

int TDebug::UpdateMarker(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TCamera>& camera) {
    if (!camera) return 0;  // nothing to project through
    float x = 0.0f, y = 0.0f, z = 0.0f;
    BoxCentre(entity, x, y, z);
    // Each CameraProject overwrites the shared Projected values, so each marker reads them right
    // after its own projection. The int casts truncate toward zero.
    camera->CameraProject(x, y, z);
    TQuill2D::Text(static_cast<int>(TCamera::ProjectedX()), static_cast<int>(TCamera::ProjectedY()), "X");
    camera->CameraProject(entity->EntityX(1), entity->EntityY(1), entity->EntityZ(1));
    TQuill2D::Text(static_cast<int>(TCamera::ProjectedX()), static_cast<int>(TCamera::ProjectedY()), "O");
    return 0;
}

int TDebug::EntityInfo1(const std::shared_ptr<TEntity>& entity) {
    TQuill2D::Text(0, 40, "1. Entity Position Info");
    const char* labels[6] = {"X: ", "Y: ", "Z: ", "Pitch: ", "Yaw: ", "Roll: "};
    const int tops[2] = {100, 260};
    TQuill2D::Text(0, 80, "Global:");
    TQuill2D::Text(0, 240, "Local:");
    // global runs 1 then 0: world values use tops[0], rows at y 100..200, and local values use
    // tops[1], rows at y 260..360.
    for (int global = 1; global >= 0; --global) {
        const float values[6] = {entity->EntityX(global),     entity->EntityY(global),   entity->EntityZ(global),
                                 entity->EntityPitch(global), entity->EntityYaw(global), entity->EntityRoll(global)};
        const int top = tops[1 - global];
        for (int i = 0; i < 6; ++i) TQuill2D::Text(0, top + 20 * i, labels[i] + Snapped(values[i]));
    }
    return 0;
}

int TDebug::EntityInfo2(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TSurface>& surface) {
    const std::shared_ptr<TMesh> mesh = AsMesh(entity);
    // A non-mesh gets only this line, with no page title.
    if (!mesh) {
        TQuill2D::Text(0, 80, "Entity is not a mesh!");
        return 0;
    }
    TQuill2D::Text(0, 40, "2. Surface Info");
    if (!surface) {
        TQuill2D::Text(0, 80, "No surface");
        return 0;
    }
    // For example, "Surface 2/3" means surface_no 2 of the mesh's 3 surfaces.
    TQuill2D::Text(0, 80, "Surface " + Int(surface_no) + "/" + Int(mesh->CountSurfaces()));
    TQuill2D::Text(0, 100, "Vertices: " + Int(surface->CountVertices()) + "/" + Int(mesh->CountVertices()));
    TQuill2D::Text(0, 120, "Triangles: " + Int(surface->CountTriangles()) + "/" + Int(mesh->CountTriangles()));
    TQuill2D::Text(0, 160, "Alpha Enabled: " + Int(surface->alpha_enable));
    TQuill2D::Text(0, 200, "Surf Vmin: " + Int(surface->vmin));
    TQuill2D::Text(0, 220, "Surf Vmax: " + Int(surface->vmax));
    return 0;
}

int TDebug::EntityInfo3(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TSurface>& surface) {
    TQuill2D::Text(0, 40, "3. Brush Info");
    if (!surface) {
        TQuill2D::Text(0, 100, "No surface");
    } else {
        const std::shared_ptr<TMesh> mesh = AsMesh(entity);
        // The surface count falls back to 0 when the entity is not a mesh.
        const int surfaces = mesh ? mesh->CountSurfaces() : 0;
        TQuill2D::Text(0, 80, "Surface " + Int(surface_no) + "/" + Int(surfaces) + " Brush:");
        if (surface->brush)
            BrushRows(0, *surface->brush);
        else
            TQuill2D::Text(0, 100, "No brush");
    }
    // The entity's own brush is shown in a second column, whatever the surface part printed.
    TQuill2D::Text(200, 80, "Entity Brush:");
    if (entity->brush)
        BrushRows(200, *entity->brush);
    else
        TQuill2D::Text(200, 100, "No brush");
    return 0;
}

int TDebug::EntityInfo4(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TCamera>& camera) {
    // The title names page 3 as the inspector always has.
    TQuill2D::Text(0, 40, "3. Camera Info");
    if (camera)
        TQuill2D::Text(0, 80, "EntityInView: " + Float(camera->EntityInView(entity)));
    else
        TQuill2D::Text(0, 80, "Camera entity not specified!");
    return 0;
}

}  // namespace kestrel
