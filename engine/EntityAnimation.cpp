// Animation control of TEntity: choosing, timing and adding animation sequences.

#include <cmath>
#include <cstdint>

#include "engine/Animation.h"
#include "engine/Entity.h"
#include "engine/SaturateInt.h"

namespace kestrel {

namespace {

// First and last frame of sequence `seq`; false when the entity has no such sequence.
bool sequence(const TEntity& e, int seq, int& first, int& last) {
    if (seq < 0 || seq > e.no_seqs) return false;
    const auto i = static_cast<std::size_t>(seq);
    if (i >= e.anim_seqs_first.size() || i >= e.anim_seqs_last.size()) return false;
    first = e.anim_seqs_first[i];
    last = e.anim_seqs_last[i];
    return true;
}

// t wrapped into [first, last] by whole sequence lengths, as repeated subtraction (t above
// last: into (first, last]) or addition (t below first: into [first, last)) would leave it,
// in one step. A sequence of no length leaves t alone.
float wrap_time(float t, int first, int last) {
    const float lo = static_cast<float>(first), hi = static_cast<float>(last);
    const float length = static_cast<float>(SaturateInt(std::int64_t{last} - first));
    if (!(length > 0.0f)) return t;
    if (t > hi) {
        const float r = std::fmod(t - lo, length);
        return r == 0.0f ? hi : lo + r;
    }
    if (t < lo) {
        const float r = std::fmod(lo - t, length);
        return r == 0.0f ? lo : lo + (length - r);
    }
    return t;
}

}  // namespace

int TEntity::ExtractAnimSeq(int first, int last, int seq) {
    if (Freed()) return 0;  // freed: changes nothing
    int seq_first = 0, seq_last = 0;
    if (!sequence(*this, seq, seq_first, seq_last)) return 0;  // no such sequence to cut from
    const int base = seq != 0 ? seq_first : 0;
    ++no_seqs;
    const auto n = static_cast<std::size_t>(no_seqs) + 1;
    anim_seqs_first.resize(n, 0);
    anim_seqs_last.resize(n, 0);
    anim_seqs_first[n - 1] = SaturateInt(std::int64_t{first} + base);
    anim_seqs_last[n - 1] = SaturateInt(std::int64_t{last} + base);
    return no_seqs;
}

int TEntity::Animate(int mode, float speed, int seq, int trans) {
    if (Freed()) return 0;  // freed: changes nothing
    int first = 0, last = 0;
    if (!sequence(*this, seq, first, last)) return 0;  // no such sequence to play
    anim_mode = mode;
    anim_speed = speed;
    anim_seq = seq;
    anim_trans = trans;
    // During a transition anim_time is the blend factor, rising from 0.
    anim_time = trans > 0 ? 0.0f : static_cast<float>(first);
    anim_update = 1;
    return 0;
}

int TEntity::SetAnimTime(float time, int seq) {
    if (Freed()) return 0;  // freed: changes nothing
    int first = 0, last = 0;
    if (!sequence(*this, seq, first, last)) return 0;  // no such sequence to pose
    anim_mode = -1;
    anim_speed = 0.0f;
    anim_seq = seq;
    anim_trans = 0;
    anim_update = 0;
    float t = time + static_cast<float>(first);
    t = std::isfinite(t) ? wrap_time(t, first, last) : static_cast<float>(first);
    TAnimation::AnimateMesh(shared_from_this(), t, first, last);
    anim_time = t;
    return 0;
}

int TEntity::AnimSeq() const {
    if (Freed()) return 0;  // freed: nothing to report
    return anim_seq;
}

int TEntity::AnimLength() const {
    int first = 0, last = 0;
    if (Freed() || !sequence(*this, anim_seq, first, last)) return 0;  // nothing playing
    return SaturateInt(std::int64_t{last} - first);
}

float TEntity::AnimTime() const {
    int first = 0, last = 0;
    if (Freed() || !sequence(*this, anim_seq, first, last)) return 0.0f;  // nothing playing
    if (anim_trans > 0) return 0.0f;  // anim_time is a blend factor
    if (anim_mode > 0 || anim_mode == -1) return anim_time - static_cast<float>(first);
    return 0.0f;
}

int TEntity::Animating() const {
    if (Freed()) return 0;  // freed: nothing to report
    return (anim_trans > 0 || anim_mode > 0) ? 1 : 0;
}

}  // namespace kestrel
