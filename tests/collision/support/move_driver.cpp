/*
 * Runs one move as a loop of passes. Each pass tests every target into one shared hit record, lets
 * the last target whose test returned true pick the response, and records the contact values. The
 * loop ends when no target reports a hit or when collision_respond returns false. The final
 * position is read only if collision_final_position reports one.
 */
#include "collision/support/move_driver.h"

#include "collision/collision_results.h"
#include "collision/sweep.h"
#include "collision/sweep_state.h"

using namespace kestrel;

MoveOutcome run_move(Vec3 from, Vec3 to, Vec3 radii, const std::vector<MoveTarget>& targets) {
    MoveOutcome out;
    // The destination is passed before the start.
    SweepState* state = sweepstate_new(&to, &from, &radii);
    bool more = true;
    while (more) {
        SweepHit* hit = sweephit_new();
        int response = 0;
        size_t found = targets.size();
        for (size_t i = 0; i < targets.size(); ++i) {
            const MoveTarget& t = targets[i];
            // Only the polygon method (2) takes its shape from the mesh. The other methods read
            // the radius and box loaded into the state here.
            if (t.method != 2)
                sweepstate_set_target(state, t.radius, t.box.min.x, t.box.min.y, t.box.min.z, t.box.max.x,
                                      t.box.max.y, t.box.max.z);
            // Because hit is shared, found and response end at the last target in the list whose
            // test returned true.
            if (collision_test(state, hit, &t.place, t.mesh, t.method)) {
                response = t.response;
                found = i;
            }
        }
        if (found == targets.size()) {
            sweephit_free(hit);
            break;
        }
        more = collision_respond(state, hit, response);
        // The contact values are read after collision_respond, so each record shows what that step
        // left behind.
        out.records.push_back({{contact_x(), contact_y(), contact_z()},
                               {contact_normal_x(), contact_normal_y(), contact_normal_z()},
                               contact_time(), contact_surface(), contact_triangle(), found});
        sweephit_free(hit);
    }
    if (collision_final_position(state))
        out.final_pos = Vec3{collision_result_x(), collision_result_y(), collision_result_z()};
    sweepstate_free(state);
    return out;
}
