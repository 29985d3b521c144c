#include "engine/Entity.h"

#include <cmath>
#include <utility>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "platform/degmath.h"

namespace kestrel {

namespace {

constexpr int kCollisionTypes = 100;  // slots of TGlobal::collision_type_lists

float atan2f_deg(float y, float x) { return static_cast<float>(atan2_deg(y, x)); }

// Angles read back from a matrix treat values within +-0.0001 as 0.
float snap(float v) { return (v >= -0.0001f && v <= 0.0001f) ? 0.0f : v; }

bool valid_type(int type) { return type >= 0 && type < kCollisionTypes; }

// v with scale s undone. A zero scale has no inverse: it gives 0 (as a pseudo-inverse does)
// instead of infinities and NaNs.
float unscale(float v, float s) { return s != 0.0f ? v / s : 0.0f; }
float inverse_scale(float s) { return unscale(1.0f, s); }

// The list of collision type `type` (0..99), made on first use.
TList<TEntity>& type_list(int type) {
    auto& slot = TGlobal::collision_type_lists[static_cast<std::size_t>(type)];
    if (!slot) slot = std::make_shared<TList<TEntity>>();
    return *slot;
}

// Membership of the engine lists. Each join keeps the entity's link; each leave uses it, so
// that leaving takes constant time. A member that joined without a link (by a direct list
// call) is searched for instead.
void join_type_list(TEntity& e, int type) { e.type_link = type_list(type).AddLast(e.shared_from_this()); }

void leave_type_list(TEntity& e, int type) {
    auto link = std::exchange(e.type_link, std::nullopt);
    if (!valid_type(type)) return;
    auto& slot = TGlobal::collision_type_lists[static_cast<std::size_t>(type)];
    if (!slot) return;  // no list of that type: nothing to leave
    if (link) {
        slot->RemoveLink(*link);
    } else {
        slot->RemoveAll(&e);
    }
}

void join_pickable(TEntity& e) { e.pick_link = TGlobal::pickable_entities.AddLast(e.shared_from_this()); }

void leave_pickable(TEntity& e) {
    if (auto link = std::exchange(e.pick_link, std::nullopt)) {
        TGlobal::pickable_entities.RemoveLink(*link);
    } else {
        TGlobal::pickable_entities.RemoveAll(&e);
    }
}

// Only entities listed through EntityListAdd are in world_entities; the others (batch
// sprites) have no link and nothing to leave.
void leave_world(TEntity& e) {
    if (auto link = std::exchange(e.world_link, std::nullopt)) TGlobal::world_entities.RemoveLink(*link);
}

TMatrix& tform_point_mat() { return World().scratch.tform_point; }
TMatrix& tform_vector_mat() { return World().scratch.tform_vector; }

// M := the world-to-entity transform of `dest`, built from the local values of dest and
// each ancestor (not from its matrix). Translations only when `points`.
void load_inverse_chain(TMatrix& m, const TEntity* dest, bool points) {
    m.LoadIdentity();
    for (const TEntity* e = dest; e; e = e->parent.lock().get()) {
        m.Scale(inverse_scale(e->sx), inverse_scale(e->sy), inverse_scale(e->sz));
        m.RotateRoll(-e->rz);
        m.RotatePitch(-e->rx);
        m.RotateYaw(-e->ry);
        if (points) m.Translate(-e->px, -e->py, -e->pz);
    }
}

// (x, y, z) := the API point (x, y, z) carried by m.
void carry(TMatrix& m, float& x, float& y, float& z) {
    m.Translate(x, y, -z);
    x = m.grid[3][0];
    y = m.grid[3][1];
    z = -m.grid[3][2];
}

// TFormPoint (points true) and TFormVector (false) through the caller's scratch matrix.
void tform(TMatrix& m, bool points, float x, float y, float z, const TEntity* source, const TEntity* dest) {
    if (source) {
        m.Overwrite(*source->mat);
        if (!points) {
            // Directions ignore the source's translation.
            for (int i = 0; i < 3; ++i) {
                m.grid[3][i] = 0.0f;
                m.grid[i][3] = 0.0f;
            }
            m.grid[3][3] = 1.0f;
        }
        carry(m, x, y, z);
    }
    if (dest) {
        load_inverse_chain(m, dest, points);
        carry(m, x, y, z);
    }
    TEntity::tformed_x = x;
    TEntity::tformed_y = y;
    TEntity::tformed_z = z;
}

// A world offset (internal handedness) turned into the parent's frame: its world rotation
// undone and, when `unscaled`, its world scale too.
void into_parent_frame(const TEntity& p, bool unscaled, float& x, float& y, float& z) {
    TMatrix m;
    m.LoadIdentity();
    if (unscaled) {
        m.Scale(inverse_scale(p.EntityScaleX(1)), inverse_scale(p.EntityScaleY(1)),
                inverse_scale(p.EntityScaleZ(1)));
    }
    m.RotateRoll(-p.EntityRoll(1));
    m.RotatePitch(p.EntityPitch(1));
    m.RotateYaw(-p.EntityYaw(1));
    m.Translate(x, y, z);
    x = m.grid[3][0];
    y = m.grid[3][1];
    z = m.grid[3][2];
}

}  // namespace

TEntity::TEntity() : mat(std::make_shared<TMatrix>()), brush(std::make_shared<TBrush>()) {}

TEntity::~TEntity() = default;

int TEntity::FreeEntity() {
    if (Freed()) return 0;  // freed: changes nothing
    // Freeing drops the list references; keep this entity alive until the walk is done.
    std::shared_ptr<TEntity> self = shared_from_this();

    leave_world(*this);
    if (collision_type != 0) leave_type_list(*this, collision_type);
    if (pick_mode != 0) leave_pickable(*this);

    if (auto p = parent.lock()) p->child_list.RemoveAll(this);

    parent.reset();
    mat.reset();
    brush.reset();
    link.reset();
    // Records may name entities whose records name this one: drop them to break the cycle.
    collision.clear();
    no_collisions = 0;

    // The children are freed from a detached list, so that each one's leaving of child_list
    // finds it empty: freeing n children takes time linear in n.
    TList<TEntity> children = std::exchange(child_list, TList<TEntity>());
    for (const auto& child : children) child->FreeEntity();
    return 0;
}

void TEntity::RebuildMat() {
    if (Freed()) return;  // freed: changes nothing
    if (auto p = parent.lock()) {
        mat->Overwrite(*p->mat);
        UpdateMat(0);
    } else {
        UpdateMat(1);
    }
}

void TEntity::RebuildTree() {
    if (Freed()) return;  // freed: changes nothing
    RebuildMat();
    if (!child_list.IsEmpty()) UpdateChildren(shared_from_this());
}

int TEntity::PositionEntity(float x, float y, float z, int global) {
    if (Freed()) return 0;  // freed: changes nothing
    px = x;
    py = y;
    pz = -z;
    auto p = parent.lock();
    if (global == 1 && p) {
        px = x - p->EntityX(1);
        py = y - p->EntityY(1);
        pz = -z + p->EntityZ(1);
        into_parent_frame(*p, true, px, py, pz);
    }
    RebuildTree();
    return 0;
}

int TEntity::MoveEntity(float x, float y, float z) {
    if (Freed()) return 0;  // freed: changes nothing
    TMatrix m;
    m.LoadIdentity();
    m.RotateYaw(ry);
    m.RotatePitch(rx);
    m.RotateRoll(rz);
    m.Translate(x, y, -z);
    px += m.grid[3][0];
    py += m.grid[3][1];
    pz += m.grid[3][2];
    RebuildTree();
    return 0;
}

int TEntity::TranslateEntity(float x, float y, float z, int global) {
    if (Freed()) return 0;  // freed: changes nothing
    float ox = x, oy = y, oz = -z;
    auto p = parent.lock();
    if (global == 1 && p) into_parent_frame(*p, false, ox, oy, oz);
    px += ox;
    py += oy;
    pz += oz;
    RebuildTree();
    return 0;
}

int TEntity::ScaleEntity(float x, float y, float z, int global) {
    if (Freed()) return 0;  // freed: changes nothing
    sx = x;
    sy = y;
    sz = z;
    if (global == 1) {
        for (auto a = parent.lock(); a; a = a->parent.lock()) {
            sx = unscale(sx, a->sx);
            sy = unscale(sy, a->sy);
            sz = unscale(sz, a->sz);
        }
    }
    RebuildTree();
    return 0;
}

int TEntity::RotateEntity(float pitch, float yaw, float roll, int global) {
    if (Freed()) return 0;  // freed: changes nothing
    rx = -pitch;
    ry = yaw;
    rz = roll;
    auto p = parent.lock();
    if (global == 1 && p) {
        rx += p->EntityPitch(1);
        ry -= p->EntityYaw(1);
        rz -= p->EntityRoll(1);
    }
    RebuildTree();
    return 0;
}

int TEntity::TurnEntity(float pitch, float yaw, float roll, int /*global*/) {
    if (Freed()) return 0;  // freed: changes nothing
    rx -= pitch;
    ry += yaw;
    rz += roll;
    RebuildTree();
    return 0;
}

int TEntity::PointEntity(const std::shared_ptr<TEntity>& target, float roll) {
    assert(target && "PointEntity: null target");
    if (Freed() || target->Freed()) return 0;  // freed: changes nothing
    const float dx = EntityX(1) - target->EntityX(1);
    const float dy = EntityY(1) - target->EntityY(1);
    const float dz = EntityZ(1) - target->EntityZ(1);
    const float pitch = atan2f_deg(dy, std::sqrt(dx * dx + dz * dz));
    const float yaw = atan2f_deg(dx, -dz);
    return RotateEntity(pitch, yaw, roll, 1);
}

// The entity's own brush takes each setting exactly as the brush's own setter stores it.
int TEntity::EntityColor(float red, float green, float blue) {
    if (Freed()) return 0;  // freed: changes nothing
    return brush->BrushColor(red, green, blue);
}
int TEntity::EntityAlpha(float alpha) { if (Freed()) return 0; return brush->BrushAlpha(alpha); }
int TEntity::EntityShininess(float shine) { if (Freed()) return 0; return brush->BrushShininess(shine); }
int TEntity::EntityTexture(const std::shared_ptr<TTexture>& texture, int frame, int index) {
    if (Freed()) return 0;  // freed: changes nothing
    return brush->BrushTexture(texture, frame, index);
}
int TEntity::EntityFX(int fx) { if (Freed()) return 0; return brush->BrushFX(fx); }

int TEntity::EntityBlend(int blend) {
    if (Freed()) return 0;  // freed: changes nothing
    brush->BrushBlend(blend);
    BlendChanged(blend);
    return 0;
}

int TEntity::EntityAutoFade(float near_dist, float far_dist) {
    if (Freed()) return 0;  // freed: changes nothing
    auto_fade = 1;
    fade_near = near_dist;
    fade_far = far_dist;
    return 0;
}

int TEntity::PaintEntity(const std::shared_ptr<TBrush>& b) {
    if (Freed()) return 0;  // freed: changes nothing
    if (!b) return 0;  // nothing to copy from
    brush->PaintFrom(*b);  // the entity keeps its own frame
    return 0;
}

int TEntity::EntityOrder(int new_order) {
    if (Freed()) return 0;  // freed: changes nothing
    order = new_order;
    OrderChanged();
    return 0;
}

int TEntity::ShowEntity() {
    if (Freed()) return 0;  // freed: changes nothing
    hide = 0;
    return 0;
}

int TEntity::HideEntity() {
    if (Freed()) return 0;  // freed: changes nothing
    hide = 1;
    return 0;
}

int TEntity::Hidden() const {
    if (Freed()) return 0;  // freed: changes nothing
    if (hide == 1) return 1;
    for (auto a = parent.lock(); a; a = a->parent.lock()) {
        if (a->hide == 1) return 1;
    }
    return 0;
}

int TEntity::NameEntity(const std::string& new_name) {
    if (Freed()) return 0;  // freed: changes nothing
    name = new_name;
    return 0;
}

int TEntity::EntityParent(const std::shared_ptr<TEntity>& new_parent, int global) {
    if (Freed() || (new_parent && new_parent->Freed())) return 0;  // freed: changes nothing
    // A parent inside this entity's own subtree would close a loop.
    for (const TEntity* a = new_parent.get(); a; a = a->parent.lock().get()) {
        if (a == this) return 0;
    }
    std::shared_ptr<TEntity> self = shared_from_this();

    const float x = EntityX(1), y = EntityY(1), z = EntityZ(1);
    const float pitch = EntityPitch(1), yaw = EntityYaw(1), roll = EntityRoll(1);
    const float scx = EntityScaleX(1), scy = EntityScaleY(1), scz = EntityScaleZ(1);

    if (auto p = parent.lock()) {
        p->child_list.RemoveAll(this);
        parent.reset();
    }

    px = x;
    py = y;
    pz = -z;
    rx = -pitch;
    ry = yaw;
    rz = roll;
    sx = scx;
    sy = scy;
    sz = scz;

    if (!new_parent) {
        UpdateMat(1);
    } else {
        AddParent(new_parent);
        if (global == 1) {
            PositionEntity(x, y, z, 1);
            RotateEntity(pitch, yaw, roll, 1);
            ScaleEntity(sx, sy, sz, 1);
        } else {
            UpdateMat(0);
        }
    }
    if (!child_list.IsEmpty()) UpdateChildren(self);
    return 0;
}

std::shared_ptr<TEntity> TEntity::GetParent() const { return parent.lock(); }

float TEntity::EntityX(int global) const { if (Freed()) return 0.0f; return global != 0 ? mat->grid[3][0] : px; }
float TEntity::EntityY(int global) const { if (Freed()) return 0.0f; return global != 0 ? mat->grid[3][1] : py; }
float TEntity::EntityZ(int global) const { if (Freed()) return 0.0f; return global != 0 ? -mat->grid[3][2] : -pz; }

float TEntity::EntityPitch(int global) const {
    if (Freed()) return 0.0f;  // freed: changes nothing
    if (global == 0) return -rx;
    const auto& m = mat->grid;
    return snap(atan2f_deg(m[2][1], std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2])));
}

float TEntity::EntityYaw(int global) const {
    if (Freed()) return 0.0f;  // freed: changes nothing
    if (global == 0) return ry;
    return atan2f_deg(snap(mat->grid[2][0]), snap(mat->grid[2][2]));
}

float TEntity::EntityRoll(int global) const {
    if (Freed()) return 0.0f;  // freed: changes nothing
    if (global == 0) return rz;
    return atan2f_deg(snap(mat->grid[0][1]), snap(mat->grid[1][1]));
}

std::string TEntity::EntityClass() const { if (Freed()) return {}; return class_name; }
std::string TEntity::EntityName() const { if (Freed()) return {}; return name; }

int TEntity::CountChildren() const { return static_cast<int>(child_list.Count()); }

std::shared_ptr<TEntity> TEntity::GetChild(int n) const {
    if (Freed()) return nullptr;  // freed: changes nothing
    if (n < 1) return nullptr;
    return child_list.ValueAt(static_cast<std::size_t>(n - 1));
}

std::shared_ptr<TEntity> TEntity::FindChild(const std::string& wanted) const {
    if (Freed()) return nullptr;  // freed: changes nothing
    for (const auto& child : child_list) {
        if (child->EntityName() == wanted) return child;
        if (auto found = child->FindChild(wanted)) return found;
    }
    return nullptr;
}

float TEntity::EntityDistance(const std::shared_ptr<TEntity>& other) const {
    if (Freed() || (other && other->Freed())) return 0.0f;  // freed: changes nothing
    return std::sqrt(EntityDistanceSquared(other));
}

float TEntity::DeltaYaw(const std::shared_ptr<TEntity>& other) const {
    assert(other && "DeltaYaw: null entity");
    if (Freed() || other->Freed()) return 0.0f;  // freed: changes nothing
    const float dx = other->EntityX(1) - EntityX(1);
    const float dz = other->EntityZ(1) - EntityZ(1);
    return -atan2f_deg(dx, dz);
}

float TEntity::DeltaPitch(const std::shared_ptr<TEntity>& other) const {
    assert(other && "DeltaPitch: null entity");
    if (Freed() || other->Freed()) return 0.0f;  // freed: changes nothing
    const float dx = other->EntityX(1) - EntityX(1);
    const float dy = other->EntityY(1) - EntityY(1);
    const float dz = other->EntityZ(1) - EntityZ(1);
    return -atan2f_deg(dy, std::sqrt(dx * dx + dz * dz));
}

int TEntity::TFormPoint(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                        const std::shared_ptr<TEntity>& dest) {
    if ((source && source->Freed()) || (dest && dest->Freed())) return 0;  // freed: changes nothing
    tform(tform_point_mat(), true, x, y, z, source.get(), dest.get());
    return 0;
}

int TEntity::TFormVector(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                         const std::shared_ptr<TEntity>& dest) {
    if ((source && source->Freed()) || (dest && dest->Freed())) return 0;  // freed: changes nothing
    tform(tform_vector_mat(), false, x, y, z, source.get(), dest.get());
    return 0;
}

int TEntity::TFormNormal(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                         const std::shared_ptr<TEntity>& dest) {
    if ((source && source->Freed()) || (dest && dest->Freed())) return 0;  // freed: changes nothing
    TFormVector(x, y, z, source, dest);
    const float len = std::sqrt(tformed_x * tformed_x + tformed_y * tformed_y + tformed_z * tformed_z);
    if (len == 0.0f) return 0;  // no direction to normalise: stays (0, 0, 0)
    tformed_x /= len;
    tformed_y /= len;
    tformed_z /= len;
    return 0;
}

float TEntity::TFormedX() { return tformed_x; }
float TEntity::TFormedY() { return tformed_y; }
float TEntity::TFormedZ() { return tformed_z; }

float TEntity::GetMatElement(int row, int column) const {
    if (Freed()) return 0.0f;  // freed: changes nothing
    if (row < 0 || row > 3 || column < 0 || column > 3) return 0.0f;  // no such element
    return mat->grid[row][column];
}

int TEntity::ResetEntity() {
    if (Freed()) return 0;  // freed: changes nothing
    no_collisions = 0;
    collision.clear();
    old_x = EntityX(1);
    old_y = EntityY(1);
    old_z = EntityZ(1);
    return 0;
}

int TEntity::EntityRadius(float rx_, float ry_) {
    if (Freed()) return 0;  // freed: changes nothing
    radius_x = rx_;
    radius_y = ry_ != 0.0f ? ry_ : rx_;
    return 0;
}

int TEntity::EntityBox(float x, float y, float z, float w, float h, float d) {
    if (Freed()) return 0;  // freed: changes nothing
    box_x = x;
    box_y = y;
    box_z = z;
    box_w = w;
    box_h = h;
    box_d = d;
    return 0;
}

int TEntity::EntityType(int type, int recursive) {
    if (Freed()) return 0;  // freed: changes nothing
    if (!valid_type(type)) return 0;  // no list slot for it
    if (collision_type != type) {
        if (collision_type != 0) leave_type_list(*this, collision_type);
        if (type != 0) join_type_list(*this, type);
    }
    collision_type = type;
    old_x = EntityX(1);
    old_y = EntityY(1);
    old_z = EntityZ(1);
    if (recursive == 1) {
        for (const auto& child : child_list.ToVector()) child->EntityType(type, 1);
    }
    return 0;
}

int TEntity::EntityPickMode(int mode, int new_obscurer) {
    if (Freed()) return 0;  // freed: changes nothing
    if (pick_mode == 0 && mode != 0) {
        join_pickable(*this);
    } else if (pick_mode != 0 && mode == 0) {
        leave_pickable(*this);
    }
    pick_mode = mode;
    obscurer = new_obscurer;
    return 0;
}

std::shared_ptr<TEntity> TEntity::EntityCollided(int type) const {
    if (Freed()) return nullptr;  // freed: changes nothing
    for (int i = 1; i <= CountCollisions(); ++i) {
        auto e = CollisionEntity(i);
        if (e && e->collision_type == type) return e;
    }
    if (!valid_type(type)) return nullptr;
    const auto& slot = TGlobal::collision_type_lists[static_cast<std::size_t>(type)];
    if (!slot) return nullptr;
    for (const auto& e : *slot) {
        for (int i = 1; i <= e->CountCollisions(); ++i) {
            if (e->CollisionEntity(i).get() == this) return e;
        }
    }
    return nullptr;
}

int TEntity::CountCollisions() const { return no_collisions; }

namespace {
// Record i (1-based) of `e`, or null outside 1..no_collisions or the stored records.
const TCollisionImpact* record(const TEntity& e, int i) {
    if (i < 1 || i > e.no_collisions || i > static_cast<int>(e.collision.size())) return nullptr;
    return e.collision[static_cast<std::size_t>(i - 1)].get();
}
}  // namespace

float TEntity::CollisionX(int i) const { auto r = record(*this, i); return r ? r->x : 0.0f; }
float TEntity::CollisionY(int i) const { auto r = record(*this, i); return r ? r->y : 0.0f; }
float TEntity::CollisionZ(int i) const { auto r = record(*this, i); return r ? r->z : 0.0f; }
float TEntity::CollisionNX(int i) const { auto r = record(*this, i); return r ? r->nx : 0.0f; }
float TEntity::CollisionNY(int i) const { auto r = record(*this, i); return r ? r->ny : 0.0f; }
float TEntity::CollisionNZ(int i) const { auto r = record(*this, i); return r ? r->nz : 0.0f; }
float TEntity::CollisionTime(int i) const { auto r = record(*this, i); return r ? r->time : 0.0f; }
std::shared_ptr<TEntity> TEntity::CollisionEntity(int i) const {
    auto r = record(*this, i);
    return r ? r->ent : nullptr;
}
std::shared_ptr<TSurface> TEntity::CollisionSurface(int i) const {
    auto r = record(*this, i);
    return r ? r->surf : nullptr;
}
int TEntity::CollisionTriangle(int i) const { auto r = record(*this, i); return r ? r->tri : 0; }

int TEntity::GetEntityType() const { if (Freed()) return 0; return collision_type; }

int TEntity::MeshCullRadius(float radius) {
    if (Freed()) return 0;  // freed: changes nothing
    cull_radius = -radius;
    return 0;
}

namespace {
// The entity's scale on one axis; global 1 multiplies in every ancestor's.
float scale_on(const TEntity& e, float TEntity::*axis, int global) {
    float s = e.*axis;
    if (global == 1) {
        for (auto a = e.parent.lock(); a; a = a->parent.lock()) s *= (*a).*axis;
    }
    return s;
}
}  // namespace

float TEntity::EntityScaleX(int global) const { if (Freed()) return 0.0f; return scale_on(*this, &TEntity::sx, global); }
float TEntity::EntityScaleY(int global) const { if (Freed()) return 0.0f; return scale_on(*this, &TEntity::sy, global); }
float TEntity::EntityScaleZ(int global) const { if (Freed()) return 0.0f; return scale_on(*this, &TEntity::sz, global); }

int TEntity::BoundingSphereNew(float& x, float& y, float& z, float& radius) const {
    if (Freed()) return 0;  // freed: changes nothing
    const float r = std::fabs(cull_radius);
    float cx, cy, cz;
    if (!BoundsCentre(cx, cy, cz)) {
        x = EntityX(1);
        y = EntityY(1);
        z = EntityZ(1);
        radius = r;
        return 0;
    }
    TFormPoint(cx, cy, cz, std::const_pointer_cast<TEntity>(shared_from_this()), nullptr);
    x = tformed_x;
    y = tformed_y;
    z = tformed_z;
    const float gx = EntityScaleX(1), gy = EntityScaleY(1), gz = EntityScaleZ(1);
    float largest = gz;
    if (gx >= gy && gx >= gz) {
        largest = gx;
    } else if (gy >= gz) {
        largest = gy;
    }
    radius = std::fabs(r * largest);
    return 0;
}

int TEntity::CountAllChildren(const std::shared_ptr<TEntity>& entity, int start) {
    assert(entity && "CountAllChildren: null entity");
    for (const auto& child : entity->child_list) start = CountAllChildren(child, start + 1);
    return start;
}

std::shared_ptr<TEntity> TEntity::GetChildFromAll(int n, int& counter, const std::shared_ptr<TEntity>& entity) {
    if (Freed()) return nullptr;  // freed: changes nothing
    const TEntity& from = entity ? *entity : *this;
    for (const auto& child : from.child_list) {
        ++counter;
        if (counter == n) return child;
        if (auto found = GetChildFromAll(n, counter, child)) return found;
    }
    return nullptr;
}

int TEntity::UpdateMat(int load_identity) {
    if (Freed()) return 0;  // freed: changes nothing
    if (load_identity == 1) mat->LoadIdentity();
    mat->Translate(px, py, pz);
    mat->Rotate(rx, ry, rz);
    mat->Scale(sx, sy, sz);
    return 0;
}

int TEntity::AddParent(const std::shared_ptr<TEntity>& new_parent) {
    if (Freed()) return 0;  // freed: changes nothing
    if (new_parent && new_parent->Freed()) return 0;  // a freed parent holds no children: stays at the root
    parent = new_parent;
    if (new_parent) {
        mat->Overwrite(*new_parent->mat);
        new_parent->child_list.AddLast(shared_from_this());
    }
    return 0;
}

int TEntity::UpdateChildren(const std::shared_ptr<TEntity>& entity) {
    for (const auto& child : entity->child_list) {
        child->mat->Overwrite(*entity->mat);
        child->UpdateMat(0);
        UpdateChildren(child);
    }
    return 0;
}

float TEntity::EntityDistanceSquared0(const std::shared_ptr<TEntity>& other) const {
    assert(other && "EntityDistanceSquared0: null entity");
    if (Freed() || other->Freed()) return 0.0f;  // freed: changes nothing
    const float dx = other->EntityX(1) - EntityX(1);
    const float dy = other->EntityY(1) - EntityY(1);
    const float dz = other->EntityZ(1) - EntityZ(1);
    return dx * dx + dy * dy + dz * dz;
}

float TEntity::EntityDistanceSquared(const std::shared_ptr<TEntity>& other) const {
    assert(other && "EntityDistanceSquared: null entity");
    if (Freed() || other->Freed()) return 0.0f;  // freed: changes nothing
    const auto& a = mat->grid[3];
    const auto& b = other->mat->grid[3];
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}

bool TEntity::BoundsCentre(float&, float&, float&) const { return false; }
void TEntity::BlendChanged(int) {}
void TEntity::OrderChanged() {}

void TEntity::CopyPlacementAndNames(TEntity& copy) const {
    copy.px = px;
    copy.py = py;
    copy.pz = pz;
    copy.sx = sx;
    copy.sy = sy;
    copy.sz = sz;
    copy.rx = rx;
    copy.ry = ry;
    copy.rz = rz;
    copy.qw = qw;
    copy.qx = qx;
    copy.qy = qy;
    copy.qz = qz;
    copy.name = name;
    copy.class_name = class_name;
    copy.order = order;
    copy.hide = 0;
}

void TEntity::CopyEntityBase(const std::shared_ptr<TEntity>& copy, const std::shared_ptr<TEntity>& new_parent) {
    for (const auto& child : child_list.ToVector()) child->CopyEntity(copy);

    copy->AddParent(new_parent);
    copy->EntityListAdd(TGlobal::world_entities);  // copy's order is still 0 here
    if (collision_type != 0 && valid_type(collision_type)) join_type_list(*copy, collision_type);
    if (pick_mode != 0) join_pickable(*copy);

    CopyPlacementAndNames(*copy);
    copy->cull_radius = cull_radius;
    copy->radius_x = radius_x;
    copy->radius_y = radius_y;
    copy->box_x = box_x;
    copy->box_y = box_y;
    copy->box_z = box_z;
    copy->box_w = box_w;
    copy->box_h = box_h;
    copy->box_d = box_d;
    copy->collision_type = collision_type;
    copy->pick_mode = pick_mode;
    copy->obscurer = obscurer;

    // The children were copied before the copy had a matrix: build the whole copied subtree
    // from the copied local values.
    copy->RebuildTree();
}

bool IsWorldEntityList(const void* list) { return list == &TGlobal::world_entities; }

}  // namespace kestrel
