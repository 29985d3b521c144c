#pragma once
// Runs one entity's move through the collision calls in the order the engine's per-frame update
// makes them, against a fixed list of targets.

#include <optional>
#include <vector>

#include "collision/colmesh.h"
#include "collision/geometry.h"

using namespace kestrel;

struct MoveTarget {
    Xform3 place;
    const ColMesh* mesh = nullptr;  // method 2
    int method = 2;
    int response = 2;
    float radius = 1;               // method 1
    Box3 box{};                     // method 3
};

struct MoveRecord {
    Vec3 contact, normal;
    float time;
    int surface, triangle;
    size_t target;  // index into the target list
};

struct MoveOutcome {
    std::optional<Vec3> final_pos;  // empty when no response ran
    std::vector<MoveRecord> records;
};

MoveOutcome run_move(Vec3 from, Vec3 to, Vec3 radii, const std::vector<MoveTarget>& targets);
