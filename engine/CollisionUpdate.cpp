#include "engine/CollisionUpdate.h"

#include "collision/collision.h"
#include "engine/ColTree.h"
#include "engine/CollisionPair.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/World.h"

namespace kestrel {

namespace {

bool valid_type(int type) { return type >= 0 && type < 100; }

// Tests `s`'s current sweep against every target of its type's rules; the nearest contact
// stays in `hit`. Returns the target (null: none) and the response and method of the rule
// it was found under.
TEntity* test_targets(const TEntity& s, int type, SweepState* state, SweepHit* hit, int& response, int& method) {
    TWorld::Scratch& c = World().scratch;
    TEntity* target = nullptr;
    for (const auto& pair : TGlobal::collision_pairs) {
        if (pair->src_type != type || !valid_type(pair->des_type)) continue;
        const auto& list = TGlobal::collision_type_lists[static_cast<std::size_t>(pair->des_type)];
        if (!list) continue;  // no entity of that type yet
        for (const auto& w : *list) {
            if (w.get() == &s || w->Hidden() == 1) continue;
            const ColMesh* mesh = nullptr;
            auto* as_mesh = dynamic_cast<TMesh*>(w.get());
            if (as_mesh && as_mesh->col_tree) {
                as_mesh->col_tree->TreeCheck(*as_mesh);
                mesh = as_mesh->col_tree->c_col_tree;
            } else if (pair->col_method == 2) {
                continue;  // no polygons to meet
            }
            TColTree::TargetPlacement(*w->mat, &c.col_i, &c.col_j, &c.col_k, &c.col_pos, &c.col_m, &c.col_place);
            if (pair->col_method != 2)
                sweepstate_set_target(state, w->radius_x, w->box_x, w->box_y, w->box_z, w->box_x + w->box_w,
                                      w->box_y + w->box_h, w->box_z + w->box_d);
            if (collision_test(state, hit, &c.col_place, mesh, pair->col_method)) {
                target = w.get();
                response = pair->response;
                method = pair->col_method;
            }
        }
    }
    return target;
}

// One record from the results of the response step just run. Surface and triangle only for a
// contact with a mesh's polygons.
std::shared_ptr<TCollisionImpact> make_record(TEntity* target, bool polygons) {
    auto r = std::make_shared<TCollisionImpact>();
    r->x = contact_x();
    r->y = contact_y();
    r->z = contact_z();
    r->nx = contact_normal_x();
    r->ny = contact_normal_y();
    r->nz = contact_normal_z();
    r->time = contact_time();
    r->ent = target->shared_from_this();
    if (polygons) {
        if (auto* mesh = dynamic_cast<TMesh*>(target)) {
            r->surf = mesh->GetSurface(contact_surface());
            r->tri = contact_triangle();
        }
    }
    return r;
}

void update_source(TEntity& s, int type) {
    s.no_collisions = 0;
    s.collision.clear();
    if (s.Hidden() == 1) return;  // keeps its old position for when it shows again

    TWorld::Scratch& c = World().scratch;
    vec3_set(&c.col_now, s.EntityX(1), s.EntityY(1), s.EntityZ(1));
    vec3_set(&c.col_old, s.old_x, s.old_y, s.old_z);
    vec3_set(&c.col_radii, s.radius_x, s.radius_y, s.radius_x);
    SweepState* state = sweepstate_new(&c.col_now, &c.col_old, &c.col_radii);
    // Only the mover's motion counts: a source that stands still tests nothing.
    const bool moved = s.old_x != c.col_now.x || s.old_y != c.col_now.y || s.old_z != c.col_now.z;
    for (bool more = moved; more;) {
        SweepHit hit;
        int response = 0, method = 0;
        TEntity* target = test_targets(s, type, state, &hit, response, method);
        if (!target) break;
        more = collision_respond(state, &hit, response);
        s.collision.push_back(make_record(target, method == 2));
        ++s.no_collisions;
    }
    if (collision_final_position(state))
        s.PositionEntity(collision_result_x(), collision_result_y(), collision_result_z(), 1);
    sweepstate_free(state);
    s.old_x = s.EntityX(1);
    s.old_y = s.EntityY(1);
    s.old_z = s.EntityZ(1);
}

}  // namespace

int EntityMoved(const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>&) {
    return source->EntityX(1) != source->old_x || source->EntityY(1) != source->old_y ||
                   source->EntityZ(1) != source->old_z
               ? 1
               : 0;
}

int UpdateCollisions() {
    for (int type = 0; type < 100; ++type) {
        const auto& list = TGlobal::collision_type_lists[static_cast<std::size_t>(type)];
        if (!list) continue;
        for (const auto& s : *list) update_source(*s, type);
    }
    return 0;
}

}  // namespace kestrel
