/*
 * Animation commands that pass through CallOn to the TEntity method of the same name. A null
 * entity is skipped, and the caller gets the zero of the method's result type.
 */
#include "engine/CommandsAnimation.h"

#include "engine/CommandCall.h"
#include "engine/Entity.h"

namespace kestrel {

// The entity method's result is dropped, so Animate and SetAnimTime give 0 in every case.
int Animate(const std::shared_ptr<TEntity>& entity, int mode, float speed, int seq, int transition) {
    CallOn(entity, &TEntity::Animate, mode, speed, seq, transition);
    return 0;
}
int Animating(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::Animating); }
int AnimLength(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::AnimLength); }
int AnimSeq(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::AnimSeq); }
float AnimTime(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::AnimTime); }
int SetAnimTime(const std::shared_ptr<TEntity>& entity, float time, int seq) {
    CallOn(entity, &TEntity::SetAnimTime, time, seq);
    return 0;
}
// The new sequence number is passed straight back, so a null entity and a missing seq both give 0.
int ExtractAnimSeq(const std::shared_ptr<TEntity>& entity, int first, int last, int seq) {
    return CallOn(entity, &TEntity::ExtractAnimSeq, first, last, seq);
}

}  // namespace kestrel
