#pragma once
// Reader of B3D model files: chunked little-endian files of meshes, textures, brushes and
// skeletons with animation keys.

#include <memory>
#include <string>

namespace kestrel {

class TEntity;
class TMesh;
class TStream;
class TSurface;

// TModel: class functions only. The reader walks the file as a flat run of chunks (the tags
// "TEXS", "BRUS", "NODE", "ANIM", "MESH", "VRTS", "TRIS", "BONE", "KEYS"); a chunk's records
// end where the next four bytes spell a known tag or the file ends, and bytes under any other
// tag are passed over one at a time. Only NODE lengths are used, to track nesting.
class TModel {
public:
    TModel() = delete;

    // Loads the model at `path` into an entity tree under `parent` (null: the root): meshes,
    // textures and brushes, and bones with keys and vertex weights; returns the root when it
    // is a mesh. Only the first top-level node's tree is kept (what later top-level nodes make
    // is freed), save for bones that skin one of its meshes: the top node holding them is
    // attached to that mesh. Freeing the result frees every entity of the load. A node's
    // parent is the entity of the nearest open node around it. A node keyed without a mesh or
    // bone is a bone without weights when its parent is a bone, else it groups its children
    // like a node with none (its keys are not applied). A file whose root is no mesh, or which
    // holds no node, yields null and leaves nothing behind. While loading, the model's folder
    // is the current directory (textures resolve beside the model); the old one is restored on
    // every way out.
    // Errors (KestrelError, runtime_error): "File not found" when the file cannot be opened
    // (a directory included); "Invalid b3d file" for another header tag and for a file that
    // is truncated or breaks the limits below; "Invalid b3d file version" for version >= 100.
    // A failed load leaves no entity or texture of its own in the engine's lists.
    // Limits: node nesting 100 deep; triangle vertex ids inside the last VRTS chunk, each
    // surface spanning at most 65536 ids; TRIS only after MESH; ANIM frame counts and key
    // frames >= 0; all the load makes within the LoadBudget of the file's size (44 MiB, plus
    // 48 bytes a byte of file), and the bone weights it places within the budget's work.
    // Texture ids outside the table give empty slots, brush ids outside it paint nothing, a
    // brush keeps its first 8 texture ids; key frames past the ANIM frame count grow the
    // bone's key table. A mesh has one animation surface per surface: a later ANIM chunk only
    // sets the frame count again. Texture names that are absolute or climb out of the model's
    // folder ("..") are tried by their base name only. Each TEXS record loads its image anew
    // (cube-map records with equal settings share one texture, as LoadCubeMapTexture gives
    // it, read and charged once), and each texture of an image file after its first is charged
    // to the allowance before the image is read again. An image file that fails to read is
    // read once, and one that gave no texture of a kind (2D, cube map) is not read again for
    // that kind: their later records in the load get no texture either.
    static std::shared_ptr<TMesh> LoadAnimB3D(const std::string& path, const std::shared_ptr<TEntity>& parent);
    // Cuts a surface's per-vertex arrays down to the ids vmin..vmax its triangles use and
    // renumbers the triangles from 0 (16-bit wrap: ids above 65535 work); vmin and vmax keep
    // naming the ids. A surface without triangles, or whose range does not lie within its
    // vertices, is left alone. Returns 0.
    static int TrimVerts(const std::shared_ptr<TSurface>& surface);
    // Bytes up to a zero byte (read too, not returned), one character each. Raises like the
    // stream when the file ends first.
    static std::string b3dReadString(TStream& stream);
    // Up to the next four bytes (fewer at the end of the stream) without moving the stream.
    static std::string ReadTag(TStream& stream);
    // 1 when `tag` is one of the nine chunk tags above, else 0.
    static int NewTag(const std::string& tag);
};

}  // namespace kestrel
