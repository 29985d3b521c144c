#pragma once
// Collision rules between entity types.

namespace kestrel {

// TCollisionPair: entities of collision type `src_type` collide with those of `des_type` by
// `col_method` (1 ellipsoid against the target's sphere, 2 against its polygons, 3 against its
// box) with `response` (1 stop, 2 slide, 3 slide limited to the horizontal travel left).
// Kept in TGlobal::collision_pairs, at most one per (src_type, des_type); all fields 0 when new.
class TCollisionPair {
public:
    int src_type = 0;
    int des_type = 0;
    int col_method = 0;
    int response = 0;
};

}  // namespace kestrel
