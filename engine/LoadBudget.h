#pragma once
// Allowance of memory and work that one model load may spend, sized from the file it reads.

#include <cstddef>

namespace kestrel {

// Bytes a model file may make a load allocate, and weights it may place: a floor for small and
// sparsely keyed files, plus an amount per byte of the file. What a load holds at once is
// charged: each allocation before it is made, and given back once the load frees it (scratch,
// an array's old block after it grows), so the bytes charged and not given back bound what the
// load holds at any time, however much it held before. An array that grows is charged its new
// block while the old one still stands (a key table its growth, keeping room for the copy that
// moves). Real models stay well within it: a keyed frame takes at least 16 bytes of file, a
// vertex at least 12.
//
// What a load fills, and what charges or bounds it:
// - meshes, grouping meshes and bones: kEntityBytes each (the object with its matrices, brush
//   and list links, its place in the load's list, the bookkeeping at the load's end); the node
//   name copied into each: its length when longer than a string holds in place;
// - surfaces and animation surfaces: kSurfaceBytes each; the vertices they keep: kVertexBytes
//   and kAnimVertexBytes each; a brush name painted into a mesh or surface: its length when the
//   copy needs memory of its own;
// - the vertex table of the last VRTS chunk: kVertexBytes a slot, charged as it grows;
// - smoothed normals of a surface without normals in the file: kSmoothBytes of scratch a vertex
//   while that surface is smoothed, given back after;
// - key tables: kKeyCellBytes a frame of a bone, charged as they grow;
// - a mesh's bone table, the weight index (per animation surface; past a few overlapping
//   windows, per vertex id and a link per animation-surface vertex; given back when the next
//   mesh starts its own), the tables of textures, brushes, image files and entities made: their
//   slots, charged as they grow;
// - brushes: kBrushBytes each and their names;
// - textures: a texture made from an image file the load had already made one from is charged
//   kTextureBytes (kCubeTextureBytes a cube map) and kMipLevelBytes a mip level past level 0 for
//   each frame, its names, the bytes of its kept image and what the driver holds of its
//   uploaded levels (each level's rows padded to kRowAlignBytes, in groups of kRowGroup rows;
//   nothing of cube-map faces that are not square, which the driver refuses).
//   It is charged before the image is read again, from the size of the first one's image,
//   together with what reading and uploading it hold meanwhile (the file's bytes, or the
//   power-of-two copy and the mip chain, whichever is more), which is given back once it is
//   made. The first texture of each image file is free: a model's own images are not held
//   against it, so HeldLimit leaves them out. A further cube-map record whose settings equal a
//   listed texture's gets that texture and costs nothing. An image file that fails to read is
//   read once, free too, and one that decoded but gave no texture of a kind (2D or cube map) is
//   not read again for that kind: their later records make no texture and cost nothing;
// - bounded by the file instead: the file itself (once), triangles (6 bytes a 12-byte record,
//   kept once, their arrays at most doubled), the last node's values, the last texture record's
//   file name and the strings being read (each at most the file), and the fixed state of the
//   walk (the node stacks: 100 entries).
// Work: every weight a BONE record places in an animation surface counts one against
// kWorkFloor plus kWorkPerFileByte a byte of the file.
class LoadBudget {
public:
    static constexpr std::size_t kKeyCellBytes = sizeof(int) + 10 * sizeof(float);  // one frame of one bone
    static constexpr std::size_t kVertexBytes = 14 * sizeof(float);  // position, normal, colour, two uv sets
    static constexpr std::size_t kAnimVertexBytes = 3 * sizeof(float) + 4 * (sizeof(int) + sizeof(float));
    static constexpr std::size_t kSmoothBytes = 32;     // a vertex's share of the smoothing scratch: 20-28 B
    static constexpr std::size_t kEntityBytes = 2560;   // a mesh or bone with its matrices and links: ~2 KiB
    static constexpr std::size_t kSurfaceBytes = 1024;  // a surface or animation surface, its brush and link: ~850 B
    static constexpr std::size_t kBrushBytes = 256;     // a brush record's brush: ~230 B
    // A texture object with its list links and index entry, and the driver's object for each
    // frame: 2.8 KB for a 1 x 1 image, 4.7 KB a cube map of 1 x 1 faces; a further ~250-390 B
    // a mip level (llvmpipe, counted through malloc).
    static constexpr std::size_t kTextureBytes = 3072;
    static constexpr std::size_t kCubeTextureBytes = 5120;
    static constexpr std::size_t kMipLevelBytes = 512;
    // The driver lays out every level of a texture in rows padded to a multiple of 64 bytes
    // (16 pixels) and in groups of four rows: a 1 x 16384 level holds 1 MiB, a 16384 x 1 one
    // 256 KiB (llvmpipe, counted through malloc).
    static constexpr std::size_t kRowAlignBytes = 64;
    static constexpr std::size_t kRowGroup = 4;
    static constexpr std::size_t kFloorBytes = kKeyCellBytes << 20;  // a million key cells, 44 MiB
    static constexpr std::size_t kBytesPerFileByte = 48;
    static constexpr std::size_t kWorkFloor = std::size_t{1} << 24;  // ~0.1 s of weighting
    static constexpr std::size_t kWorkPerFileByte = 16;

    // The most a load may hold at once, its first texture (or failed read) of each image file
    // aside: the floor, 64 bytes a byte of the file, and the fixed state of one load.
    static constexpr std::size_t HeldLimit(std::size_t file_bytes) { return kFloorBytes + (1u << 20) + 64 * file_bytes; }

    explicit LoadBudget(std::size_t file_bytes)
        : left_(kFloorBytes + kBytesPerFileByte * file_bytes), work_left_(kWorkFloor + kWorkPerFileByte * file_bytes) {}

    // Spends `count` items of `unit_bytes` each; false, spending nothing, when fewer bytes are left.
    bool Charge(std::size_t count, std::size_t unit_bytes) {
        if (unit_bytes != 0 && count > left_ / unit_bytes) return false;  // past the allowance
        left_ -= count * unit_bytes;
        return true;
    }
    // Gives back `count` items of `unit_bytes` charged before and since freed.
    void Refund(std::size_t count, std::size_t unit_bytes) { left_ += count * unit_bytes; }
    // Bytes not yet spent.
    std::size_t Left() const { return left_; }

    // Spends `n` units of work; false, spending nothing, when fewer are left.
    bool Work(std::size_t n) {
        if (n > work_left_) return false;  // past the allowance
        work_left_ -= n;
        return true;
    }
    // Units of work not yet spent.
    std::size_t WorkLeft() const { return work_left_; }

private:
    std::size_t left_;
    std::size_t work_left_;
};

}  // namespace kestrel
