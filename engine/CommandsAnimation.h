#pragma once
// Procedural commands for animation control: each forwards to the TEntity method of the same
// name, the entity first (Entity.h holds the behaviour). Frames are key-table indices; sequence
// 0 spans every frame loaded. Setters return 0; a null entity changes nothing and gives 0.

#include <memory>

namespace kestrel {

class TEntity;

// Plays sequence `seq`: mode 0 stop, 1 loop, 2 ping-pong, 3 once, at `speed` frames per world
// update; transition > 1 first blends into it over transition - 1 world updates.
int Animate(const std::shared_ptr<TEntity>& entity, int mode = 1, float speed = 1.0f, int seq = 0,
            int transition = 0);
// 1 while a transition runs or a mode above 0 is set.
int Animating(const std::shared_ptr<TEntity>& entity);
// Last minus first frame of the sequence playing.
int AnimLength(const std::shared_ptr<TEntity>& entity);
int AnimSeq(const std::shared_ptr<TEntity>& entity);
// Frames into the sequence playing; 0 during a transition and while stopped.
float AnimTime(const std::shared_ptr<TEntity>& entity);
// Poses the entity `time` frames into `seq` (wrapped by the sequence's length) and holds it.
int SetAnimTime(const std::shared_ptr<TEntity>& entity, float time, int seq = 0);
// A new sequence of frames first..last counted from the start of `seq` (from frame 0 for seq
// 0); its number, or 0 for a sequence the entity does not have.
int ExtractAnimSeq(const std::shared_ptr<TEntity>& entity, int first, int last, int seq = 0);

}  // namespace kestrel
