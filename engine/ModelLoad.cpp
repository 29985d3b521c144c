// The engine's entry points into the model reader: the mesh loaders and the loading of a second
// file's animation into an entity.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Global.h"
#include "engine/LoadBudget.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/SaturateInt.h"
#include "platform/files.h"

namespace kestrel {

namespace {

// Appends every array of `from` to the matching array of `to`.
void AppendKeys(TAnimationKeys& to, const TAnimationKeys& from) {
    to.flags.insert(to.flags.end(), from.flags.begin(), from.flags.end());
    std::vector<float> TAnimationKeys::*arrays[] = {&TAnimationKeys::px, &TAnimationKeys::py, &TAnimationKeys::pz,
                                                    &TAnimationKeys::sx, &TAnimationKeys::sy, &TAnimationKeys::sz,
                                                    &TAnimationKeys::qw, &TAnimationKeys::qx, &TAnimationKeys::qy,
                                                    &TAnimationKeys::qz};
    for (auto a : arrays) {
        // A table whose arrays differ in length is padded to its flags' length first.
        (to.*a).resize(to.flags.size() - from.flags.size(), 0.0f);
        (to.*a).insert((to.*a).end(), (from.*a).begin(), (from.*a).end());
        (to.*a).resize(to.flags.size(), 0.0f);
    }
}

// The entities below `top` by name, each name mapping to the entity FindChild finds for it: the
// first in depth-first order, a parent before its children. Names are viewed, not copied.
std::unordered_map<std::string_view, TEntity*> NamesBelow(const TEntity& top) {
    std::unordered_map<std::string_view, TEntity*> names;
    std::vector<const TEntity*> open{&top};
    while (!open.empty()) {
        const TEntity* e = open.back();
        open.pop_back();
        // Children go on the stack last first, so that the first child is taken next.
        for (auto it = e->child_list.rbegin(); it != e->child_list.rend(); ++it) open.push_back(it->get());
        if (e != &top) names.try_emplace(e->name, const_cast<TEntity*>(e));
    }
    return names;
}

}  // namespace

std::shared_ptr<TMesh> TMesh::LoadAnimMesh(const std::string& file, const std::shared_ptr<TEntity>& parent) {
    std::string name = file;
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".3ds") == 0) {
        for (std::size_t at = name.find(".3ds"); at != std::string::npos; at = name.find(".3ds", at + 4))
            name.replace(at, 4, ".b3d");
    }
    if (!file_exists(name)) return CreateCube();  // no model: a stand-in cube at the root
    return TModel::LoadAnimB3D(name, parent);
}

std::shared_ptr<TMesh> TMesh::LoadMesh(const std::string& file, const std::shared_ptr<TEntity>& parent) {
    auto loaded = LoadAnimMesh(file, nullptr);
    if (!loaded) return nullptr;  // the file's root is no mesh
    loaded->HideEntity();
    auto mesh = loaded->CollapseAnimMesh(TMesh::CreateMesh(parent));
    loaded->FreeEntity();
    return mesh;
}

int TEntity::LoadAnimSeq(const std::string& file) {
    if (Freed()) return 0;  // freed: changes nothing
    if (!file_exists(file)) return 0;  // nothing to load
    auto loaded = TModel::LoadAnimB3D(file, nullptr);
    if (!loaded) return 0;  // the file's root is no mesh
    if (anim == 0 || loaded->anim == 0) {
        loaded->FreeEntity();
        return 0;
    }

    // The bones' tables after the call: the former frames before the last, then the namesake's
    // whole table, padded to the new total. Planned first, so that a table past the budget
    // changes nothing.
    struct Append {
        TAnimationKeys* to;
        const TAnimationKeys* from;  // null: no namesake
        std::size_t entries;
    };
    const int old_total = anim_seqs_last[0];
    const int total = SaturateInt(std::int64_t{old_total} + loaded->anim_seqs_last[0]);
    const auto kept = static_cast<std::size_t>(std::max(old_total, 0));
    std::vector<Append> appends;
    std::error_code size_error;
    const auto file_bytes = std::filesystem::file_size(file, size_error);
    LoadBudget budget(size_error ? 0 : static_cast<std::size_t>(file_bytes));
    if (auto* mesh = dynamic_cast<TMesh*>(this)) {
        const auto names = NamesBelow(*loaded);  // FindChild for every bone at once
        for (const auto& bone : mesh->bones) {
            if (!bone || !bone->keys) continue;  // empty slot
            const auto found = names.find(bone->name);
            auto* match = found != names.end() ? dynamic_cast<TBone*>(found->second) : nullptr;
            const TAnimationKeys* from = match && match->keys ? match->keys.get() : nullptr;
            const std::size_t entries =
                std::max(kept + (from ? from->flags.size() : 0), static_cast<std::size_t>(std::max(total, 0)) + 1);
            const std::size_t had = bone->keys->flags.size();
            if (entries > had && !budget.Charge(entries - had, LoadBudget::kKeyCellBytes)) {
                loaded->FreeEntity();
                return 0;  // far more frames than the file can describe
            }
            appends.push_back({bone->keys.get(), from, entries});
        }
    }

    ++no_seqs;
    const auto seqs = static_cast<std::size_t>(no_seqs) + 1;
    anim_seqs_first.resize(std::max(anim_seqs_first.size(), seqs), 0);
    anim_seqs_last.resize(std::max(anim_seqs_last.size(), seqs), 0);
    anim_seqs_first[seqs - 1] = old_total;
    anim_seqs_last[seqs - 1] = total;
    anim_seqs_last[0] = total;

    for (const Append& a : appends) {
        TAnimationKeys& k = *a.to;
        k.Reserve(a.entries);
        // The file's frame 0 goes where the former last frame was, whatever the table's length.
        k.Resize(kept);
        if (a.from) AppendKeys(k, *a.from);
        // A bone without a namesake, or with a short table, gets empty frames up to the new total.
        k.Resize(a.entries);
        k.frames = static_cast<int>(a.entries) - 1;
    }
    loaded->FreeEntity();
    return no_seqs;
}

}  // namespace kestrel
