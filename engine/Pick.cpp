/*
 * Casts a segment, thin or swept by a sphere, through the pickable entities and keeps the accepted
 * hit in last_pick for the Picked* getters. CameraPick, EntityPick and LinePick each reduce their
 * input to two world-space end points and call Pick. EntityVisible runs Pick and then restores
 * last_pick. Pick works in the world's shared scratch data.
 */
#include "engine/Pick.h"

#include <GL/glu.h>

#include "collision/collision.h"
#include "engine/Camera.h"
#include "engine/ColTree.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/World.h"

namespace kestrel {

std::shared_ptr<TEntity> TPick::Pick(float x1, float y1, float z1, float x2, float y2, float z2, float radius) {
    TWorld::Scratch& c = World().scratch;
    // Only the entity and the time are reset, so a miss changes just these two.
    last_pick.entity.reset();
    last_pick.time = 1.0f;
    // The direction is the whole segment, so time 0 is p1 and time 1 is p2.
    line3_set(&c.pick_line, x1, y1, z1, x2 - x1, y2 - y1, z2 - z1);
    SweepHit hit;
    TEntity* picked = nullptr;
    int picked_mode = 0;
    for (const auto& e : TGlobal::pickable_entities) {
        if (e->pick_mode == 0 || e->Hidden() == 1) continue;
        const ColMesh* mesh = nullptr;
        auto* as_mesh = dynamic_cast<TMesh*>(e.get());
        // A mesh with a collision tree supplies polygons in any mode. For other entities mesh
        // stays null, and only the sphere or box test applies.
        if (as_mesh && as_mesh->col_tree) {
            as_mesh->col_tree->TreeCheck(*as_mesh);
            mesh = as_mesh->col_tree->c_col_tree;
        } else if (e->pick_mode == 2) {
            continue;  // no polygons to pick
        }
        TColTree::TargetPlacement(*e->mat, &c.pick_i, &c.pick_j, &c.pick_k, &c.pick_pos, &c.pick_m, &c.pick_place);
        // Modes other than 2 give pick_test the entity's radius_x and its box, from (box_x, box_y,
        // box_z) to that corner plus (box_w, box_h, box_d).
        if (e->pick_mode != 2)
            sweepstate_set_target(c.pick_state, e->radius_x, e->box_x, e->box_y, e->box_z, e->box_x + e->box_w,
                                  e->box_y + e->box_h, e->box_z + e->box_d);
        // hit carries over from one entity to the next. Each accepted test replaces picked, so the
        // last entity accepted is the one kept.
        if (pick_test(c.pick_state, &c.pick_line, radius, &hit, &c.pick_place, mesh, e->pick_mode)) {
            picked = e.get();
            picked_mode = e->pick_mode;
        }
    }
    if (!picked) return nullptr;  // the rest of last_pick keeps the previous pick's values

    last_pick.x = contact_x();
    last_pick.y = contact_y();
    last_pick.z = contact_z();
    last_pick.nx = contact_normal_x();
    last_pick.ny = contact_normal_y();
    last_pick.nz = contact_normal_z();
    last_pick.time = contact_time();
    last_pick.entity = picked->shared_from_this();
    last_pick.surface.reset();
    last_pick.triangle = 0;
    // Surface and triangle belong to polygon hits only; spheres and boxes report none.
    if (picked_mode == 2) {
        // The cast holds because a mode-2 entity reaches the test only as a TMesh with a collision
        // tree; any other mode-2 entity is skipped above.
        last_pick.surface = static_cast<TMesh*>(picked)->GetSurface(contact_surface());
        last_pick.triangle = contact_triangle();
    }
    return last_pick.entity;
}

std::shared_ptr<TEntity> TPick::CameraPick(const std::shared_ptr<TCamera>& camera, float x, float y) {
    if (!camera || camera->Freed() || camera->viewport[2] <= 0 || camera->viewport[3] <= 0)
        return nullptr;  // no camera, or never rendered: no view to pick through
    // GL counts window y up from the bottom: with a height of 600, pixel y 100 becomes 500.
    const double wy = static_cast<double>(TGlobal::height) - y;
    double nx = 0, ny = 0, nz = 0, fx = 0, fy = 0, fz = 0;
    // Depths 0 and 1 give the points on the near and far planes, which are the two ends of the
    // ray.
    if (gluUnProject(x, wy, 0.0, camera->mod_mat, camera->proj_mat, camera->viewport, &nx, &ny, &nz) != GL_TRUE ||
        gluUnProject(x, wy, 1.0, camera->mod_mat, camera->proj_mat, camera->viewport, &fx, &fy, &fz) != GL_TRUE)
        return nullptr;  // the view's matrices cannot be inverted
    // z is negated on both ends to turn GL coordinates into API handedness; radius 0 makes the
    // pick a thin ray.
    return Pick(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(-nz), static_cast<float>(fx),
                static_cast<float>(fy), static_cast<float>(-fz), 0.0f);
}

std::shared_ptr<TEntity> TPick::EntityPick(const std::shared_ptr<TEntity>& entity, float range) {
    if (!entity || entity->Freed()) return nullptr;  // no entity to look from
    // TFormPoint leaves its result in shared state, so the origin is read out before the second
    // call overwrites it.
    TEntity::TFormPoint(0, 0, 0, entity, nullptr);
    const float x1 = TEntity::TFormedX(), y1 = TEntity::TFormedY(), z1 = TEntity::TFormedZ();
    TEntity::TFormPoint(0, 0, range, entity, nullptr);
    return Pick(x1, y1, z1, TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ(), 0.0f);
}

std::shared_ptr<TEntity> TPick::LinePick(float x, float y, float z, float dx, float dy, float dz, float radius) {
    return Pick(x, y, z, x + dx, y + dy, z + dz, radius);
}

int TPick::EntityVisible(const std::shared_ptr<TEntity>& src, const std::shared_ptr<TEntity>& dest) {
    if (!src || !dest || src->Freed() || dest->Freed()) return 0;  // no line of sight to test
    const TPickResult saved = last_pick;
    const auto hit = Pick(src->EntityX(1), src->EntityY(1), src->EntityZ(1), dest->EntityX(1), dest->EntityY(1),
                          dest->EntityZ(1), 0.0f);
    // This is read before last_pick is restored. If dest is not in pickable_entities, Pick never
    // returns it, so any hit counts as blocked.
    const bool hit_dest = last_pick.entity == dest;
    last_pick = saved;
    return !hit || hit_dest ? 1 : 0;
}

float TPick::PickedX() { return last_pick.x; }
float TPick::PickedY() { return last_pick.y; }
float TPick::PickedZ() { return last_pick.z; }
float TPick::PickedNX() { return last_pick.nx; }
float TPick::PickedNY() { return last_pick.ny; }
float TPick::PickedNZ() { return last_pick.nz; }
float TPick::PickedTime() { return last_pick.time; }
std::shared_ptr<TEntity> TPick::PickedEntity() { return last_pick.entity; }
std::shared_ptr<TSurface> TPick::PickedSurface() { return last_pick.surface; }
int TPick::PickedTriangle() { return last_pick.triangle; }

// Entity and camera forwarding.
std::shared_ptr<TEntity> TCamera::CameraPick(float x, float y) {
    // static_pointer_cast is unchecked, and shared_from_this needs the camera to be owned by a
    // shared_ptr.
    return TPick::CameraPick(std::static_pointer_cast<TCamera>(shared_from_this()), x, y);
}

std::shared_ptr<TEntity> TEntity::EntityPick(float range) { return TPick::EntityPick(shared_from_this(), range); }

std::shared_ptr<TEntity> TEntity::LinePick(float x, float y, float z, float dx, float dy, float dz, float radius) {
    return TPick::LinePick(x, y, z, dx, dy, dz, radius);
}

int TEntity::EntityVisible(const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& target) {
    return TPick::EntityVisible(source, target);
}

}  // namespace kestrel
