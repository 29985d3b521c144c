#pragma once
// Allowance of key-table memory for what one model file asks.

#include <cstddef>

namespace kestrel {

// Key-table cells (one frame of one bone: its flags and ten values, kCellBytes) that a model
// file may make: a floor for sparsely keyed files, plus kCellsPerByte per byte of the file.
// A keyed frame takes at least 16 bytes of file, so real models stay well within it.
class KeyBudget {
public:
    static constexpr std::size_t kFloorCells = std::size_t{1} << 20;
    static constexpr std::size_t kCellsPerByte = 1;
    static constexpr std::size_t kCellBytes = sizeof(int) + 10 * sizeof(float);

    explicit KeyBudget(std::size_t file_bytes) : left_(kFloorCells + kCellsPerByte * file_bytes) {}

    // Spends `cells`; false, spending nothing, when fewer are left.
    bool Charge(std::size_t cells) {
        if (cells > left_) return false;  // past the allowance
        left_ -= cells;
        return true;
    }
    // Cells not yet spent.
    std::size_t Left() const { return left_; }

private:
    std::size_t left_;
};

}  // namespace kestrel
