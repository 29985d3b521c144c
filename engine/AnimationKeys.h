#pragma once
// Key table of one bone.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace kestrel {

// TAnimationKeys: per frame 0..frames a set of flags (1 position, 2 scale, 4 rotation) and the
// key values, in the engine's internal form (z negated; quaternion w and z negated). A frame's
// values mean something only where its flags have the matching bit. Every array holds
// frames + 1 entries.
class TAnimationKeys {
public:
    int frames = 0;
    std::vector<int> flags = std::vector<int>(1, 0);
    std::vector<float> px = std::vector<float>(1, 0.0f), py = px, pz = px;
    std::vector<float> sx = px, sy = px, sz = px;  // stored, never applied
    std::vector<float> qw = px, qx = px, qy = px, qz = px;

    // A new table with the same frames and its own copies of every array.
    std::shared_ptr<TAnimationKeys> Copy() const { return std::make_shared<TAnimationKeys>(*this); }
    // Every array cut or padded (no flags, zero values) to `n` entries; `frames` is not touched.
    void Resize(std::size_t n) {
        flags.resize(n, 0);
        for (auto* v : Values()) v->resize(n, 0.0f);
    }
    // Room in every array for `n` entries.
    void Reserve(std::size_t n) {
        flags.reserve(n);
        for (auto* v : Values()) v->reserve(n);
    }

private:
    std::array<std::vector<float>*, 10> Values() { return {&px, &py, &pz, &sx, &sy, &sz, &qw, &qx, &qy, &qz}; }
};

}  // namespace kestrel
