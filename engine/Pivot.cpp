/*
 * Creates and copies pivots, which are entities with no per-frame work, and lists new ones among
 * the world's entities.
 */
#include "engine/Pivot.h"

#include "engine/Global.h"

namespace kestrel {

std::shared_ptr<TEntity> TPivot::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: nothing to copy
    // CopyEntityBase fills the new pivot from this one and attaches it under parent.
    auto copy = std::make_shared<TPivot>();
    CopyEntityBase(copy, parent);
    return copy;
}

int TPivot::Update() { return 0; }

int TPivot::FreeEntity() { return TEntity::FreeEntity(); }

std::shared_ptr<TPivot> TPivot::CreatePivot(const std::shared_ptr<TEntity>& parent) {
    auto pivot = std::make_shared<TPivot>();
    pivot->class_name = "Pivot";
    pivot->AddParent(parent);
    pivot->EntityListAdd(TGlobal::world_entities);
    pivot->RebuildMat();
    return pivot;
}

}  // namespace kestrel
