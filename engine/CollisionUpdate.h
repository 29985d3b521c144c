#pragma once
// The per-frame collision update of moving entities.

#include <memory>

namespace kestrel {

class TEntity;

// Sweeps every visible, moved entity of each collision type 0..99 (ascending, list order) from
// its old position to its current one against the targets of its type's rules, records each
// contact (at most ten per entity) and places the entity where the responses leave it. Every
// walked entity's records are rebuilt from empty; visible ones get their old position
// refreshed. Each source is moved before the next is tested. Returns 0.
int UpdateCollisions();

// 1 when the source's world position differs exactly from its old_x/y/z, else 0; `target` is
// not read.
int EntityMoved(const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& target);

}  // namespace kestrel
