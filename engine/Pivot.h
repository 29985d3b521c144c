#pragma once
// Pivot: an entity without geometry, used as a transform parent.

#include <memory>

#include "engine/Entity.h"

namespace kestrel {

// TPivot: class text "Pivot"; adds no fields.
class TPivot : public TEntity {
public:
    // A copy of this pivot and its subtree under `parent` (null: the root), listed in
    // world_entities (and in the collision-type and pick lists as this pivot is).
    std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) override;
    // Nothing to do per frame.
    int Update() override;
    int FreeEntity() override;

    // A new pivot under `parent` (null: the root), listed in world_entities.
    static std::shared_ptr<TPivot> CreatePivot(const std::shared_ptr<TEntity>& parent);
};

}  // namespace kestrel
