/*
 * Holds the one shared CollisionResults and getters that each read one field. Each getter returns
 * whatever the last call that wrote that field left there, or zero before any such call.
 */
#include "collision/collision_results.h"

namespace kestrel {

CollisionResults collision_results;

float collision_result_x() { return collision_results.final_pos.x; }
float collision_result_y() { return collision_results.final_pos.y; }
float collision_result_z() { return collision_results.final_pos.z; }
float contact_x() { return collision_results.contact.x; }
float contact_y() { return collision_results.contact.y; }
float contact_z() { return collision_results.contact.z; }
float contact_normal_x() { return collision_results.normal.x; }
float contact_normal_y() { return collision_results.normal.y; }
float contact_normal_z() { return collision_results.normal.z; }
float contact_time() { return collision_results.time; }
int contact_surface() { return collision_results.surface; }
int contact_triangle() { return collision_results.triangle; }

}  // namespace kestrel
