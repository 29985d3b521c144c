#pragma once
// Allowance of memory that one model load may keep, sized from the file it reads.

#include <cstddef>

namespace kestrel {

// Bytes a model file may make the engine keep: a floor for small and sparsely keyed files, plus
// kBytesPerFileByte per byte of the file. Charged: key-table cells, the vertices that surfaces
// and animation surfaces keep, and every entity and surface made. The rest a load holds (the
// file, its vertex table, triangles, brushes) is at most about 16 bytes a byte of the file, so
// a whole load stays within HeldLimit. Real models stay well within it: a keyed frame takes
// at least 16 bytes of file, a vertex at least 12.
class LoadBudget {
public:
    static constexpr std::size_t kKeyCellBytes = sizeof(int) + 10 * sizeof(float);  // one frame of one bone
    static constexpr std::size_t kVertexBytes = 14 * sizeof(float);  // position, normal, colour, two uv sets
    static constexpr std::size_t kAnimVertexBytes = 3 * sizeof(float) + 4 * (sizeof(int) + sizeof(float));
    static constexpr std::size_t kEntityBytes = 2560;  // a mesh or bone with its matrices and links: ~2 KiB
    static constexpr std::size_t kSurfaceBytes = 1024;  // a surface or animation surface, its brush and link: ~850 B
    static constexpr std::size_t kFloorBytes = kKeyCellBytes << 20;  // a million key cells, 44 MiB
    static constexpr std::size_t kBytesPerFileByte = 48;

    // The most a load may hold at once: the floor, 64 bytes a byte of the file, and the fixed
    // state of one load.
    static constexpr std::size_t HeldLimit(std::size_t file_bytes) { return kFloorBytes + (1u << 20) + 64 * file_bytes; }

    explicit LoadBudget(std::size_t file_bytes) : left_(kFloorBytes + kBytesPerFileByte * file_bytes) {}

    // Spends `count` items of `unit_bytes` each; false, spending nothing, when fewer bytes are left.
    bool Charge(std::size_t count, std::size_t unit_bytes) {
        if (unit_bytes != 0 && count > left_ / unit_bytes) return false;  // past the allowance
        left_ -= count * unit_bytes;
        return true;
    }
    // Bytes not yet spent.
    std::size_t Left() const { return left_; }

private:
    std::size_t left_;
};

}  // namespace kestrel
