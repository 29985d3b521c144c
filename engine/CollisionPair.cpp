/*
 * Keeps TGlobal::collision_pairs at one rule per (source type, destination type). Collisions
 * updates a known pair in place or appends a new one, and ClearCollisions empties the list.
 */
#include "engine/CollisionPair.h"

#include <memory>

#include "engine/Global.h"

namespace kestrel {

int TGlobal::Collisions(int src_type, int des_type, int method, int response) {
    if (src_type < 0 || src_type > 99 || des_type < 0 || des_type > 99) return 0;  // no such type list
    // This is a linear search; a match keeps its place in the list.
    for (const auto& pair : collision_pairs) {
        if (pair->src_type == src_type && pair->des_type == des_type) {
            pair->col_method = method;
            pair->response = response;
            return 0;
        }
    }
    auto pair = std::make_shared<TCollisionPair>();
    pair->src_type = src_type;
    pair->des_type = des_type;
    pair->col_method = method;
    pair->response = response;
    collision_pairs.AddLast(std::move(pair));
    return 0;
}

int TGlobal::ClearCollisions() {
    collision_pairs.Clear();
    return 0;
}

}  // namespace kestrel
