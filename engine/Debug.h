#pragma once
// On-screen inspector of a running scene, driven by the numeric keypad.

#include <memory>

namespace kestrel {

class TEntity;
class TCamera;
class TMesh;
class TSurface;

// TDebug: class functions only. Texts go through TQuill2D::Text at window pixels (8 x 16 font
// cells) and are drawn at once; the guides (a translucent red bounding sphere, a red copy of
// the selected surface) are ordinary entities that the next RenderWorld draws. Keys are
// virtual-key codes read as hit counts; any hit acts once per call:
//   keypad + (107) / - (109): next / previous entity    keypad * (106) / / (111): next /
//   previous surface    keypad 0 (96): guides on/off    keypad 1..5 (97..101): page 1..5.
// Floats are written "%#.9g"; every function returns 0 unless stated.
class TDebug {
public:
    TDebug() = delete;

    // Number of the selected entity: 0 the root, n the n-th descendant in depth-first
    // pre-order. Clamped to the hierarchy by every DebugEntity.
    static int selected_no;
    // Selected surface of a selected mesh, from 1; 0 when the selection is no mesh.
    static int surface_no;
    static int page;         // information page 1..5 (4 and 5 show the same)
    static int show_guides;  // 1: guides shown
    // Guide entities, made on first use and kept in the world (hidden while not needed); one
    // freed since (by FreeEntity or ClearWorld) is made again.
    static std::shared_ptr<TMesh> guide_sphere;
    static std::shared_ptr<TMesh> guide_mesh;
    static std::shared_ptr<TSurface> guide_surface;

    // Counts of the world's entities by kind at x 0, y 120..240: entities, cameras, lights,
    // pivots, meshes (sprites and batch meshes too), sprites (batch sprites too), bones.
    static int DebugWorld();
    // One frame of the inspector over root's hierarchy: paints the entity selected so far
    // white, reads the keys, updates the guides and the "X"/"O" markers, draws the heading
    // line at (0, 0) and the current page. Returns the selection; null for a null root.
    static std::shared_ptr<TEntity> DebugEntity(const std::shared_ptr<TEntity>& root,
                                                const std::shared_ptr<TCamera>& camera);
    // The sphere guide around a mesh's world bounding sphere (BoundingSphereNew, bounds as they
    // stand); hidden for guides off or an entity that is no mesh.
    static int UpdateBoundingSphere(const std::shared_ptr<TEntity>& entity);
    // The surface guide: the surface's triangles carried to world space, drawn last without
    // depth test; hidden for guides off or no surface.
    static int UpdateSurface(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TSurface>& surface);
    // "X" at the projected world centre of the entity's bounding box (an entity without a box:
    // its position) and "O" at its projected position; nothing without a camera.
    static int UpdateMarker(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TCamera>& camera);
    // Page 1: world and local position and angles (|value| < 0.0001 written as 0).
    static int EntityInfo1(const std::shared_ptr<TEntity>& entity);
    // Page 2: the surface's and the mesh's vertex and triangle counts and surface fields.
    static int EntityInfo2(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TSurface>& surface);
    // Page 3: the surface's brush at x 0 and the entity's brush at x 200, with texture slots 0..3.
    static int EntityInfo3(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TSurface>& surface);
    // Pages 4 and 5: the camera's view test of the entity.
    static int EntityInfo4(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TCamera>& camera);
};

}  // namespace kestrel
