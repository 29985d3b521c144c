#pragma once
// Scene-graph node: hierarchy, transforms, appearance, order and collision settings.

#include <any>
#include <cassert>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/CollisionImpact.h"
#include "platform/list.h"

namespace kestrel {

class TMatrix;
class TBrush;
class TTexture;
class TSurface;

// TEntity: base of every placeable object (pivot, camera, light, mesh, sprite, bone). Never
// made bare: each class's creator builds it with std::make_shared and lists it.
//
// Spaces: angles in degrees. The API is left-handed with z into the screen; inside, z is kept
// negated: `pz` holds -z and `rx` holds -pitch (`ry` yaw, `rz` roll). Every getter returns API
// values. A `global` flag of 1 means world space, anything else local; without a parent every
// request is local. Yaw 0 faces +z, yaw -90 faces +x, positive pitch looks down.
//
// World matrix: mat = parent's mat (or identity), then Translate(p), Rotate(r), Scale(s); a
// point of the entity's space is scaled, rolled, pitched, yawed, moved, then carried by the
// parent. Row 3 of `mat` is the world position in internal handedness. Every setter rebuilds
// it and brings the children up to date.
//
// Counting: children and collision records from 1. Operations returning int return 0 unless
// a result is named. After FreeEntity a kept handle stays safe: every operation on the freed
// entity, or taking it as the other entity, changes nothing and returns 0, 0.0, "" or null.
class TEntity : public std::enable_shared_from_this<TEntity> {
public:
    TList<TEntity> child_list;              // children in the order they were attached
    std::weak_ptr<TEntity> parent;          // null: the world root
    std::shared_ptr<TMatrix> mat;           // world matrix (all zeros until the first rebuild)
    float px = 0.0f, py = 0.0f, pz = 0.0f;  // local position; pz holds -z
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;  // local scale
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;  // local rotation: -pitch, yaw, roll
    float qw = 0.0f, qx = 0.0f, qy = 0.0f, qz = 0.0f;  // rotation quaternion of the animation code
    std::string name;
    std::string class_name;                 // class text set by the creator ("Pivot", "Mesh", ...)
    int hide = 0;                           // 1 = hidden
    int order = 0;                          // draw order: >0 first (highest first), <0 last
    float alpha_order = 0.0f;               // per-frame sort key of transparent meshes
    int auto_fade = 0;
    float fade_near = 0.0f, fade_far = 0.0f, fade_alpha = 0.0f;
    std::shared_ptr<TBrush> brush;          // the entity's own material
    float cull_radius = 0.0f;               // negative: fixed radius set by MeshCullRadius
    float radius_x = 1.0f, radius_y = 1.0f; // collision ellipsoid radii
    float box_x = -1.0f, box_y = -1.0f, box_z = -1.0f;  // collision box corner (API handedness)
    float box_w = 2.0f, box_h = 2.0f, box_d = 2.0f;     // collision box size
    int collision_type = 0;                 // 0 none, else 1..99: member of collision_type_lists[type]
    int no_collisions = 0;                  // records in `collision`
    std::vector<std::shared_ptr<TCollisionImpact>> collision;  // records of the last update
    int pick_mode = 0;                      // 0 off (1 sphere, 2 polygons, 3 box): member of pickable_entities
    int obscurer = 0;
    int anim = 0;                           // non-zero: carries skeletal animation
    int anim_render = 0;                    // set once the animation code has posed the mesh
    int anim_mode = 0;                      // 0 stopped, 1 loop, 2 ping-pong, 3 once, -1 held by hand
    float anim_time = 0.0f;                 // frame; blend factor 0..1 during a transition
    float anim_speed = 0.0f;                // frames per world update at speed 1
    int anim_seq = 0;                       // sequence playing
    int anim_trans = 0;                     // transition frames still to go
    int anim_dir = 1;                       // 1 forward, -1 backward (ping-pong)
    std::vector<int> anim_seqs_first = std::vector<int>(1, 0);  // per sequence 0..no_seqs
    std::vector<int> anim_seqs_last = std::vector<int>(1, 0);
    int no_seqs = 0;                        // sequences added after sequence 0
    int anim_update = 0;                    // 1 while the world update must advance this entity
    float old_x = 0.0f, old_y = 0.0f, old_z = 0.0f;  // position at the last collision update
    // Link of the entity in the list EntityListAdd last put it in: a TList<T>::Link for the
    // list's element type T. Empty when unlisted or freed.
    std::any link;
    // Its own links in world_entities, pickable_entities and the list of its collision type,
    // while it is a member: it leaves each in constant time. Only the joining and leaving
    // operations set them.
    std::optional<TList<TEntity>::Link> world_link, pick_link, type_link;

    // Result of the last TFormPoint, TFormVector or TFormNormal (API handedness; World()'s
    // results).
    static float &tformed_x, &tformed_y, &tformed_z;

    // A new matrix and a new brush; everything else at the defaults above.
    TEntity();
    TEntity(const TEntity&) = delete;
    TEntity& operator=(const TEntity&) = delete;
    virtual ~TEntity();

    // A copy of this entity and its subtree under `parent` (null: the root), of the entity's
    // own class, listed as the creator lists it.
    virtual std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) = 0;
    // Per-frame work of the class (drawing, GL set-up); a pivot does nothing.
    virtual int Update() = 0;
    // Leaves world_entities, its collision-type list, pickable_entities and its parent; drops
    // parent, matrix, brush, link and collision records; then frees every child. Constant
    // time besides the children (the entity leaves each list through its own link).
    virtual int FreeEntity();
    // True once FreeEntity has run (the matrix is gone): the one test of a freed entity, of
    // every class. Every operation starts with it, so a class's own operations do too.
    bool Freed() const { return !mat; }

    // Placement. See the class comment for spaces and the `global` flag.
    // global 1 under a parent: the world offset in the parent's frame (0 on an axis the
    // parent's world scale flattens).
    int PositionEntity(float x, float y, float z, int global);
    // Moves along the entity's own rotated axes; neither its scale nor the parent's enter.
    int MoveEntity(float x, float y, float z);
    // Moves by (x, y, z); global 1 under a parent undoes the parent's rotation (not its scale).
    int TranslateEntity(float x, float y, float z, int global);
    // global 1 under a parent divides by every ancestor's local scale (a zero one gives 0).
    int ScaleEntity(float x, float y, float z, int global);
    // global 1 under a parent subtracts the parent's world angles from each angle.
    int RotateEntity(float pitch, float yaw, float roll, int global);
    // Adds to the local angles; `global` is accepted and not read.
    int TurnEntity(float pitch, float yaw, float roll, int global);
    // Turns to face the target's world position (world angles), with the given roll.
    int PointEntity(const std::shared_ptr<TEntity>& target, float roll);

    // Animation control (EntityAnimation.cpp). Frames are key-table indices; sequence 0 spans
    // every frame loaded, sequences 1..no_seqs were added since. A sequence number outside
    // 0..no_seqs is ignored: the call changes nothing and returns 0.
    // Adds the sequence of frames first..last counted from the first frame of `seq` (from
    // frame 0 for seq 0). Returns its number.
    int ExtractAnimSeq(int first, int last, int seq);
    // Plays `seq` from its first frame: mode 0 stop, 1 loop, 2 ping-pong, 3 once; `speed`
    // frames per world update. trans > 1 first blends from the current pose to the sequence's
    // first keys over trans - 1 world updates.
    int Animate(int mode, float speed, int seq, int trans);
    // Poses the mesh at once at `time` frames into `seq`, wrapped into the sequence by its
    // length, and holds it there (mode -1) until the next Animate. A time that cannot be
    // wrapped (infinite or NaN) poses the first frame.
    int SetAnimTime(float time, int seq);
    int AnimSeq() const;
    // Last frame minus first frame of the sequence playing.
    int AnimLength() const;
    // Frames into the sequence playing; 0 during a transition and while stopped.
    float AnimTime() const;
    // 1 while a transition runs or a mode above 0 is set, else 0.
    int Animating() const;

    // Picks (forwarded to TPick). EntityPick: along this entity's z axis, `range` units.
    // LinePick and EntityVisible do not involve this entity.
    std::shared_ptr<TEntity> EntityPick(float range);
    std::shared_ptr<TEntity> LinePick(float x, float y, float z, float dx, float dy, float dz, float radius);
    int EntityVisible(const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& target);

    // Animation of another model file (ModelLoad.cpp).
    // Appends the animation of another model file as a new sequence after the entity's whole
    // run (sequence 0 grows to cover it): each bone of this mesh takes the keys of the file's
    // bone of the same name, frame 0 of the file in place of the former last frame; a bone
    // without a namesake gets empty frames; frame totals saturate at INT_MAX. Returns the new
    // sequence number, or 0, changing nothing, when the path names nothing, the file's root is
    // no mesh, either side has no animation, or the frames the bones' tables gain pass the
    // LoadBudget of the file's size. Raises as TModel::LoadAnimB3D does for a broken file.
    // Holds at most twice LoadBudget::HeldLimit of the file: the load, and the frames added.
    // On top: the file's first texture of each image, which no load charges, and while a
    // bone's key table grows, the old copy of the array being moved (4 bytes a frame it had).
    int LoadAnimSeq(const std::string& file);

    // Appearance: the entity's own brush (surface brushes are not touched unless stated).
    int EntityColor(float red, float green, float blue);  // 0..255 each, stored / 255
    int EntityAlpha(float alpha);
    int EntityShininess(float shine);
    // Puts the texture in brush slot `index` (0..7), raises no_texs to index + 1, sets the
    // brush frame to `frame` clamped to 0..no_frames - 1. Null texture or other slot: ignored.
    int EntityTexture(const std::shared_ptr<TTexture>& texture, int frame, int index);
    // Also sets the blend of every surface brush of a mesh.
    int EntityBlend(int blend);
    int EntityFX(int fx);
    int EntityAutoFade(float near_dist, float far_dist);
    // Copies the brush's settings and texture slots into the entity's own brush (tex_frame
    // kept). A null brush changes nothing.
    int PaintEntity(const std::shared_ptr<TBrush>& brush);
    // Sets the draw order; a camera is re-inserted into world_cameras at its new place.
    int EntityOrder(int order);
    int ShowEntity();
    int HideEntity();
    // 1 when this entity or any ancestor is hidden, else 0.
    int Hidden() const;
    int NameEntity(const std::string& name);
    // Re-parents (null: the root). global 1 keeps the world placement; anything else keeps
    // the old world values as values relative to the new parent. A parent that is this
    // entity or one of its descendants is refused (nothing changes).
    int EntityParent(const std::shared_ptr<TEntity>& new_parent, int global);
    std::shared_ptr<TEntity> GetParent() const;
    // Position; global non-zero reads the world matrix, 0 the local values.
    float EntityX(int global) const;
    float EntityY(int global) const;
    float EntityZ(int global) const;
    // Angles; global non-zero reads them back from the world matrix (values within 0.0001
    // snapped to 0), 0 returns the local values.
    float EntityPitch(int global) const;
    float EntityYaw(int global) const;
    float EntityRoll(int global) const;
    std::string EntityClass() const;
    std::string EntityName() const;
    int CountChildren() const;
    // n-th child from 1; null out of range.
    std::shared_ptr<TEntity> GetChild(int n) const;
    // Depth first (a child's subtree before the next child); exact name match; null if none.
    std::shared_ptr<TEntity> FindChild(const std::string& name) const;
    // Distance between world positions.
    float EntityDistance(const std::shared_ptr<TEntity>& other) const;
    // World yaw / pitch that PointEntity would give this entity towards `other`.
    float DeltaYaw(const std::shared_ptr<TEntity>& other) const;
    float DeltaPitch(const std::shared_ptr<TEntity>& other) const;
    // Carry a point / direction / unit normal from source space to destination space (null:
    // world), API handedness; results through TFormedX/Y/Z. A zero scale of the destination
    // chain flattens that axis to 0; a zero-length normal stays (0, 0, 0).
    static int TFormPoint(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                          const std::shared_ptr<TEntity>& dest);
    static int TFormVector(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                           const std::shared_ptr<TEntity>& dest);
    static int TFormNormal(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                           const std::shared_ptr<TEntity>& dest);
    static float TFormedX();
    static float TFormedY();
    static float TFormedZ();
    // World matrix element [row][column], 0-based (row 3 is the translation, internal z);
    // 0 outside 0..3.
    float GetMatElement(int row, int column) const;

    // Collision settings and records.
    // Empties the records and makes the current world position the next sweep's start.
    int ResetEntity();
    // radius_y = ry, or rx when ry is 0.
    int EntityRadius(float rx, float ry);
    int EntityBox(float x, float y, float z, float w, float h, float d);
    // Moves the entity between collision-type lists; recursive 1 also sets every descendant.
    // Types outside 0..99 are ignored.
    int EntityType(int type, int recursive);
    // Mode 0 leaves pickable_entities, any other mode joins it (once).
    int EntityPickMode(int mode, int obscurer);
    // An entity of `type` named by this entity's records, else one of that type whose own
    // records name this entity; null when none.
    std::shared_ptr<TEntity> EntityCollided(int type) const;
    int CountCollisions() const;
    // Record i (1..CountCollisions()); 0, 0.0 or null outside that range.
    float CollisionX(int i) const;
    float CollisionY(int i) const;
    float CollisionZ(int i) const;
    float CollisionNX(int i) const;
    float CollisionNY(int i) const;
    float CollisionNZ(int i) const;
    float CollisionTime(int i) const;
    std::shared_ptr<TEntity> CollisionEntity(int i) const;
    std::shared_ptr<TSurface> CollisionSurface(int i) const;
    int CollisionTriangle(int i) const;
    int GetEntityType() const;
    // Fixes the cull radius: stored as -radius, which bounds updates leave alone.
    int MeshCullRadius(float radius);
    // Scale; global 1 under a parent multiplies every ancestor's local scale in.
    float EntityScaleX(int global) const;
    float EntityScaleY(int global) const;
    float EntityScaleZ(int global) const;
    // World bounding sphere: a mesh's box centre and |cull_radius| times its largest global
    // scale; any other entity its world position and |cull_radius|. Bounds used as they stand.
    int BoundingSphereNew(float& x, float& y, float& z, float& radius) const;
    // `start` plus the number of descendants of `entity` (call with 0).
    static int CountAllChildren(const std::shared_ptr<TEntity>& entity, int start);
    // The n-th descendant (from 1, depth-first pre-order) of `entity` (null: this entity);
    // `counter` counts the descendants passed and must start at 0. Null when there is none.
    std::shared_ptr<TEntity> GetChildFromAll(int n, int& counter, const std::shared_ptr<TEntity>& entity);

    // Matrix maintenance.
    // load_identity 1: start from the identity; then Translate(p), Rotate(r), Scale(s).
    int UpdateMat(int load_identity);
    // Sets the parent (null allowed), copies its matrix and appends this entity to its
    // children. Does not leave an earlier parent. A freed parent is not taken: the entity
    // stays at the root.
    int AddParent(const std::shared_ptr<TEntity>& new_parent);
    // Rebuilds every descendant's matrix from its parent's, depth first.
    static int UpdateChildren(const std::shared_ptr<TEntity>& entity);
    // Squared distance of world positions (from the getters / from the matrices).
    float EntityDistanceSquared0(const std::shared_ptr<TEntity>& other) const;
    float EntityDistanceSquared(const std::shared_ptr<TEntity>& other) const;

    // Inserts this entity into `list` in draw-order sequence: positive orders first,
    // descending, the newest first among equals; then orders 0 and below, descending, the
    // newest last among equals. Stores the new link in `link` (and, for world_entities, in
    // world_link; an entity listed there already stays where it is). The entity must be a T.
    template <class T>
    int EntityListAdd(TList<T>& list);

    // Rebuilds `mat` from the parent's matrix (identity without one) and the local values;
    // children are not touched.
    void RebuildMat();
    // RebuildMat, then every descendant's matrix: the step each placement setter ends with.
    void RebuildTree();

    // Centre of the entity's bounding box (entity space, API handedness), as used by bounds
    // and view tests; false for classes without a box (their position stands for it).
    virtual bool BoundsCentre(float& x, float& y, float& z) const;

protected:
    // Class hooks of the base operations. EntityBlend calls BlendChanged after setting the
    // entity brush's blend; EntityOrder calls OrderChanged after storing the new order.
    virtual void BlendChanged(int blend);
    virtual void OrderChanged();
    // Copies position, scale, rotation, quaternion, name, class text and order; hide = 0.
    void CopyPlacementAndNames(TEntity& copy) const;
    // Shared part of every class's CopyEntity: copies the children onto `copy`, attaches the
    // copy to `parent`, lists it in world_entities and (as this entity is) in its collision-type
    // list and pickable_entities, copies placement, names, order, cull radius and collision
    // and pick settings (hide = 0), then builds the copy's matrix and its copied subtree's from
    // the copied local values.
    void CopyEntityBase(const std::shared_ptr<TEntity>& copy, const std::shared_ptr<TEntity>& parent);
};

// True when `list` is TGlobal::world_entities.
bool IsWorldEntityList(const void* list);

template <class T>
int TEntity::EntityListAdd(TList<T>& list) {
    if (Freed()) return 0;  // freed: lists nothing
    const bool world = IsWorldEntityList(&list);
    if (world && world_link) return 0;  // listed there already
    std::shared_ptr<T> self = std::dynamic_pointer_cast<T>(shared_from_this());
    assert(self && "EntityListAdd: entity is not of the list's element type");
    typename TList<T>::Link at = list.begin();
    if (order > 0) {
        // Forward from the head to the first order <= ours (or <= 0); insert before it.
        while (at != list.end() && (*at)->order > order && (*at)->order > 0) ++at;
    } else {
        // Backward from the tail to the first order >= ours (or >= 0); insert after it.
        at = list.end();
        while (at != list.begin()) {
            const int o = (*std::prev(at))->order;
            if (o >= order || o >= 0) break;
            --at;
        }
    }
    const typename TList<T>::Link inserted = list.InsertBefore(at, std::move(self));
    link = inserted;
    if constexpr (std::is_same_v<T, TEntity>) {
        if (world) world_link = inserted;
    }
    return 0;
}

}  // namespace kestrel
