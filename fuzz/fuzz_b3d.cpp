// B3D model reader: a file made of the input, loaded, then posed, skinned, copied and collapsed,
// which is what loaded data feeds. Failures must come as KestrelError and leave no entity or
// texture behind; a load, kept or refused, may hold at most its LoadBudget::HeldLimit at once
// (the driver's part of its textures included: every malloc counts); a loaded mesh's surfaces
// must hold every vertex their triangles name; freeing the result (and its copy) must leave no
// entity listed. The model sits in a folder of its own beside four images its texture records
// may name, "skin.png" (4 x 4), "one.png" (1 x 1), "cube.png" (six 1 x 1 faces) and "cut.png"
// (128 x 128 cut short: it fails to read); with an X display the engine's window is opened, so
// that they load and upload as in a program.

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Animation.h"
#include "engine/Global.h"
#include "engine/LoadBudget.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Surface.h"
#include "platform/pixmap.h"
#include "platform/support/temp_dir.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

// The folder of this process's model file and images, made on first use, removed at exit.
const std::filesystem::path& Folder() {
    static const TempDir dir;
    static const std::filesystem::path path = dir.path();
    return path;
}

const std::string& ModelPath() {
    static const std::string path = (Folder() / "model.b3d").string();
    return path;
}

// Bytes allocated and not freed since the watch began (frees of older blocks count against
// it), and their peak, kept by the sanitizer's allocation hooks while `g_watching`.
bool g_watching = false;
std::int64_t g_held = 0, g_peak = 0;

void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_watching) return;
    g_held += static_cast<std::int64_t>(size);
    g_peak = std::max(g_peak, g_held);
}

void OnFree(const volatile void* p) {
    if (!g_watching || !p) return;
    g_held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

// The load, watched: aborts when it held more than its file's allowance at once.
std::shared_ptr<TMesh> WatchedLoad(std::size_t size) {
    struct Watch {
        explicit Watch(std::size_t size) : size(size) {
            g_held = g_peak = 0;
            g_watching = true;
        }
        ~Watch() {
            g_watching = false;
            if (static_cast<std::size_t>(g_peak) > LoadBudget::HeldLimit(size)) {
                std::fprintf(stderr, "fuzz_b3d: a load of %zu bytes held %lld bytes\n", size,
                             static_cast<long long>(g_peak));
                std::abort();  // memory out of proportion to the file
            }
        }
        std::size_t size;
    } watch(size);
    return TModel::LoadAnimB3D(ModelPath(), nullptr);
}

void Exercise(const std::shared_ptr<TMesh>& mesh) {
    for (const auto& s : *mesh->surf_list)
        if (!s->IndicesValid()) std::abort();  // the loader made a surface that cannot be drawn
    const int last = mesh->anim_seqs_last[0];
    for (float frame : {0.0f, 0.5f, last * 0.5f, static_cast<float>(last) + 1.0f})
        TAnimation::AnimateMesh(mesh, frame, 0, last);
    TAnimation::AnimateMesh2(mesh, 0.5f, 0, last);
    TAnimation::NormaliseWeights(*mesh);
    auto copy = mesh->CopyEntity(nullptr);
    mesh->CollapseAnimMesh(nullptr);
    copy->FreeEntity();
    mesh->FreeEntity();
    if (TGlobal::world_entities.Count() != 0) std::abort();  // the load made more than its result holds
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree)) std::abort();
    const struct {
        const char* name;
        int width, height;
        int percent;  // of the file kept
    } images[] = {
        {"skin.png", 4, 4, 100}, {"one.png", 1, 1, 100}, {"cube.png", 6, 1, 100}, {"cut.png", 128, 128, 95}};
    for (const auto& image : images) {
        const std::filesystem::path path = Folder() / image.name;
        PixmapPtr p = pixmap_create(image.width, image.height, PF_RGBA8888);
        if (!p || !pixmap_save_png(*p, path.string(), 0)) std::abort();
        std::error_code error;
        const auto bytes = std::filesystem::file_size(path, error);
        if (!error) std::filesystem::resize_file(path, bytes * static_cast<unsigned>(image.percent) / 100, error);
        if (error) std::abort();
    }
    if (std::getenv("DISPLAY")) {
        TGlobal::Graphics3D(64, 64, 0, 2, 0, -1);
    } else {
        std::fprintf(stderr, "fuzz_b3d: no X display: texture records load no image\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ModelPath().c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    try {
        if (auto mesh = WatchedLoad(size)) {
            Exercise(mesh);
        } else if (TGlobal::world_entities.Count() != 0) {
            std::abort();  // a null result keeps nothing of the file
        }
    } catch (const KestrelError&) {
        if (TGlobal::world_entities.Count() != 0 || TGlobal::loaded_textures.Count() != 0)
            std::abort();  // a failed load left something half-made
    }
    TGlobal::ClearWorld(1, 1, 1);
    TGlobal::world_entities.Clear();
    return 0;
}
