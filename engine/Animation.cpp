/*
 * Poses a skinned mesh's bones from per-bone key tables and then skins its vertices. AnimateMesh
 * interpolates each bone's position and rotation between the keys around a frame, found by the
 * key_* scans. It records that pose in the bone's k* fields and hands it to apply_pose.
 * AnimateMesh2 instead blends from those recorded fields toward the lowest keys of a range.
 * apply_pose builds the bone's local, parent-composed and skinning matrices, and VertexDeform
 * reads the skinning matrices (tform_mat) to move each vertex from its rest position, summing by
 * the weights that NormaliseWeights rescales.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/Surface.h"

namespace kestrel {

namespace {

// Bits of TAnimationKeys::flags that are read here; the scale bit (2) is never tested because
// scale keys are not applied.
enum KeyFlag { KEY_POSITION = 1, KEY_ROTATION = 4 };

// The bone's key frames usable for [first, last]: the range clamped to the key table (and to
// the shortest of its arrays).
// False when nothing of it lies in the table.
bool key_range(const TAnimationKeys& k, int first, int last, int& lo, int& hi) {
    // Every index up to hi must be valid in every array, so the top usable frame is the smaller of
    // frames and the shortest array's last index; an empty array gives top -1 and an empty range.
    // Example: frames 10, arrays of 11, first -3, last 20 gives lo 0 and hi 10.
    std::size_t size = k.flags.size();
    for (const auto* a : {&k.px, &k.py, &k.pz, &k.qw, &k.qx, &k.qy, &k.qz}) size = std::min(size, a->size());
    const int top = std::min(k.frames, static_cast<int>(size) - 1);
    lo = std::max(first, 0);
    hi = std::min(last, top);
    return lo <= hi;
}

// Callers pass f within [lo, hi], which key_range keeps inside every array.
bool has_key(const TAnimationKeys& k, int f, int flag) { return (k.flags[static_cast<std::size_t>(f)] & flag) != 0; }

// Nearest key at or below f0, wrapping once from lo to hi; -1 when the range holds none.
int key_before(const TAnimationKeys& k, int f0, int lo, int hi, int flag) {
    // The first pass looks down from f0; the second runs only when nothing lies at or below f0 and
    // rescans from hi, so the key it finds is the highest one in the range, which is above f0.
    for (int f = std::min(f0, hi); f >= lo; --f)
        if (has_key(k, f, flag)) return f;
    for (int f = hi; f >= lo; --f)
        if (has_key(k, f, flag)) return f;
    return -1;
}

// Nearest key above f0, wrapping from hi to lo; -1 when the range holds none.
int key_after(const TAnimationKeys& k, int f0, int lo, int hi, int flag) {
    // wraps counts passes over hi; a second wrap means the whole range was scanned without finding
    // a key. With f0 at hi the scan starts past hi and wraps to lo at once, so the key after the
    // last frame is the lowest one.
    int wraps = 0;
    for (int f = std::max(f0 + 1, lo);; ++f) {
        if (f > hi) {
            f = lo;
            ++wraps;
        }
        if (has_key(k, f, flag)) return f;
        if (wraps >= 2) return -1;
    }
}

// Lowest key in [lo, hi]; -1 when none.
int key_lowest(const TAnimationKeys& k, int lo, int hi, int flag) {
    for (int f = lo; f <= hi; ++f)
        if (has_key(k, f, flag)) return f;
    return -1;
}

// Position and rotation for one bone (w first); both start at the bone's rest values n_* and are
// overwritten only where keys are found.
struct Pose {
    float x, y, z;
    float w, qx, qy, qz;
};

// Writes the pose into the bone's matrices and fields and brings its descendants along.
void apply_pose(TBone& bone, const Pose& p) {
    // The local matrix: rotation from the quaternion and translation in row 3, the same row
    // VertexDeform reads as translation.
    TQuaternion::QuatToMat(p.w, p.qx, p.qy, p.qz, *bone.mat);
    bone.mat->grid[3][0] = p.x;
    bone.mat->grid[3][1] = p.y;
    bone.mat->grid[3][2] = p.z;
    float pitch = 0, yaw = 0, roll = 0;
    TQuaternion::QuatToEuler(p.w, p.qx, p.qy, p.qz, pitch, yaw, roll);
    bone.rx = -pitch;
    bone.ry = yaw;
    bone.rz = roll;
    bone.px = p.x;
    bone.py = p.y;
    bone.pz = p.z;
    // mat2 takes the local matrix before mat is composed with the parent entity's matrix; mat2 is
    // composed only through a parent that is a bone, and tform_mat is mat2 times inv_mat when
    // there is one.
    bone.mat2->Overwrite(*bone.mat);
    // The parent's matrices are used as they stand, so a parent posed earlier in the bones loop
    // contributes its new pose and one posed later its previous one.
    const auto parent = bone.parent.lock();
    if (parent && parent->mat) {
        const auto world = parent->mat->Copy();
        world->Multiply(*bone.mat);
        bone.mat->Overwrite(*world);
    }
    if (auto* parent_bone = dynamic_cast<TBone*>(parent.get()); parent_bone && parent_bone->mat2) {
        const auto pose = parent_bone->mat2->Copy();
        pose->Multiply(*bone.mat2);
        bone.mat2->Overwrite(*pose);
    }
    bone.tform_mat->Overwrite(*bone.mat2);
    if (bone.inv_mat) bone.tform_mat->Multiply(*bone.inv_mat);
    if (!bone.child_list.IsEmpty()) TEntity::UpdateChildren(bone.shared_from_this());
}

// True for a bone the animation can pose: present, not freed, with keys and matrices.
bool poseable(const std::shared_ptr<TBone>& bone) {
    return bone && bone->mat && bone->keys && bone->mat2 && bone->tform_mat && !bone->keys->flags.empty();
}

// The mesh to animate, or null when the entity carries no animation.
TMesh* animated_mesh(const std::shared_ptr<TEntity>& entity) {
    auto* mesh = dynamic_cast<TMesh*>(entity.get());
    return mesh && mesh->anim != 0 ? mesh : nullptr;
}

}  // namespace

int TAnimation::AnimateMesh(const std::shared_ptr<TEntity>& entity, float frame, int first, int last) {
    TMesh* mesh = animated_mesh(entity);
    if (!mesh) return 0;  // nothing to animate
    mesh->anim_render = 1;
    // The negated test also sends a NaN frame to first. Example: frame 12.7 with first 0 and last
    // 10 becomes 10.
    if (frame > static_cast<float>(last)) frame = static_cast<float>(last);
    if (!(frame >= static_cast<float>(first))) frame = static_cast<float>(first);

    for (const auto& bone : mesh->bones) {
        if (!poseable(bone)) continue;
        const TAnimationKeys& k = *bone->keys;
        Pose p{bone->n_px, bone->n_py, bone->n_pz, bone->n_qw, bone->n_qx, bone->n_qy, bone->n_qz};
        int lo = 0, hi = 0;
        if (key_range(k, first, last, lo, hi)) {
            // A bone's range can be narrower than [first, last], so the frame is clamped again;
            // int(f) is its floor because f is at least lo, which is at least 0.
            const float f = std::clamp(frame, static_cast<float>(lo), static_cast<float>(hi));
            const int f0 = static_cast<int>(f);
            int k1 = key_before(k, f0, lo, hi, KEY_POSITION);
            int k2 = key_after(k, f0, lo, hi, KEY_POSITION);
            // Example: position keys at 0 and 10 with f 3.5 give k1 0, k2 10, t1 3.5, t2 6.5 and a
            // weight of 0.35 toward key 10. A lone key is both k1 and k2, so t1 + t2 is 0 and its
            // value is taken as is.
            if (k1 >= 0 && k2 >= 0) {
                const auto a = static_cast<std::size_t>(k1), b = static_cast<std::size_t>(k2);
                const float t1 = f - static_cast<float>(k1), t2 = static_cast<float>(k2) - f;
                if (t1 + t2 != 0.0f) {
                    p.x = k.px[a] + t1 * (k.px[b] - k.px[a]) / (t1 + t2);
                    p.y = k.py[a] + t1 * (k.py[b] - k.py[a]) / (t1 + t2);
                    p.z = k.pz[a] + t1 * (k.pz[b] - k.pz[a]) / (t1 + t2);
                } else {
                    p.x = k.px[a];
                    p.y = k.py[a];
                    p.z = k.pz[a];
                }
            }
            k1 = key_before(k, f0, lo, hi, KEY_ROTATION);
            k2 = key_after(k, f0, lo, hi, KEY_ROTATION);
            if (k1 >= 0 && k2 >= 0) {
                const auto a = static_cast<std::size_t>(k1), b = static_cast<std::size_t>(k2);
                const float t1 = f - static_cast<float>(k1), t2 = static_cast<float>(k2) - f;
                if (t1 + t2 != 0.0f) {
                    // Slerp takes x, y, z, w order for both keys and writes p in that same order;
                    // its weight t1 / (t1 + t2) matches the position case.
                    TQuaternion::Slerp(k.qx[a], k.qy[a], k.qz[a], k.qw[a], k.qx[b], k.qy[b], k.qz[b], k.qw[b], p.qx,
                                       p.qy, p.qz, p.w, t1 / (t1 + t2));
                } else {
                    p.w = k.qw[a];
                    p.qx = k.qx[a];
                    p.qy = k.qy[a];
                    p.qz = k.qz[a];
                }
            }
        }
        // The pose is recorded before apply_pose so that AnimateMesh2 can blend from it; a bone
        // without keys records its rest values.
        bone->kx = p.x;
        bone->ky = p.y;
        bone->kz = p.z;
        bone->kqw = p.w;
        bone->kqx = p.qx;
        bone->kqy = p.qy;
        bone->kqz = p.qz;
        apply_pose(*bone, p);
    }
    VertexDeform(*mesh);
    return 0;
}

int TAnimation::AnimateMesh2(const std::shared_ptr<TEntity>& entity, float t, int first, int last) {
    TMesh* mesh = animated_mesh(entity);
    if (!mesh) return 0;  // nothing to animate
    mesh->anim_render = 1;

    for (const auto& bone : mesh->bones) {
        if (!poseable(bone)) continue;
        const TAnimationKeys& k = *bone->keys;
        Pose p{bone->n_px, bone->n_py, bone->n_pz, bone->n_qw, bone->n_qx, bone->n_qy, bone->n_qz};
        int lo = 0, hi = 0;
        if (key_range(k, first, last, lo, hi)) {
            // Both blends start from the k* fields of the last AnimateMesh rather than the bone's
            // current matrices, and AnimateMesh2 never writes them, so calls with rising t all
            // start from the same pose. Example: kx 2, key px 6 and t 0.25 give x 3.
            if (const int f = key_lowest(k, lo, hi, KEY_POSITION); f >= 0) {
                const auto i = static_cast<std::size_t>(f);
                p.x = bone->kx + t * (k.px[i] - bone->kx);
                p.y = bone->ky + t * (k.py[i] - bone->ky);
                p.z = bone->kz + t * (k.pz[i] - bone->kz);
            }
            if (const int f = key_lowest(k, lo, hi, KEY_ROTATION); f >= 0) {
                const auto i = static_cast<std::size_t>(f);
                TQuaternion::Slerp(bone->kqx, bone->kqy, bone->kqz, bone->kqw, k.qx[i], k.qy[i], k.qz[i], k.qw[i],
                                   p.qx, p.qy, p.qz, p.w, t);
            }
        }
        // A bone with no key in the range is posed at rest, not at its recorded pose.
        apply_pose(*bone, p);
    }
    VertexDeform(*mesh);
    return 0;
}

int TAnimation::VertexDeform(TMesh& mesh) {
    // Surfaces are paired by position: the nth animation surface is deformed from the nth
    // surface's rest coordinates, and the walk stops at the end of the shorter list.
    if (!mesh.surf_list) return 0;  // nothing to read the rest positions from
    const int bone_count = static_cast<int>(mesh.bones.size());
    auto s_it = mesh.surf_list->begin();
    for (auto a_it = mesh.anim_surf_list.begin(); a_it != mesh.anim_surf_list.end() && s_it != mesh.surf_list->end();
         ++a_it, ++s_it) {
        TSurface& anim = **a_it;
        const TSurface& surf = **s_it;
        anim.reset_vbo |= 1;
        const int* bone_no[4] = {anim.vert_bone1_no.data(), anim.vert_bone2_no.data(), anim.vert_bone3_no.data(),
                                 anim.vert_bone4_no.data()};
        const float* weight[4] = {anim.vert_weight1.data(), anim.vert_weight2.data(), anim.vert_weight3.data(),
                                  anim.vert_weight4.data()};
        // Vertices every array involved holds.
        std::size_t count = static_cast<std::size_t>(std::max(anim.no_verts, 0));
        // Every array is indexed by i below, so the count is the smallest of them; a negative
        // no_verts counts as none.
        count = std::min({count, anim.vert_coords.size() / 3, surf.vert_coords.size() / 3});
        for (const auto* v : {&anim.vert_bone1_no, &anim.vert_bone2_no, &anim.vert_bone3_no, &anim.vert_bone4_no})
            count = std::min(count, v->size());
        for (const auto* v : {&anim.vert_weight1, &anim.vert_weight2, &anim.vert_weight3, &anim.vert_weight4})
            count = std::min(count, v->size());

        for (std::size_t i = 0; i < count; ++i) {
            if (bone_no[0][i] == 0) continue;  // unskinned: keeps what it holds
            const float x = surf.vert_coords[3 * i], y = surf.vert_coords[3 * i + 1], z = surf.vert_coords[3 * i + 2];
            float ox = 0, oy = 0, oz = 0;
            // Slot 1 is known to be nonzero here; later slots stop at the first 0, even when a
            // slot after it names a bone. Bone numbers are 1-based.
            for (int slot = 0; slot < 4 && bone_no[slot][i] != 0; ++slot) {
                const int n = bone_no[slot][i];
                if (n < 1 || n > bone_count) continue;  // no such bone
                const auto& bone = mesh.bones[static_cast<std::size_t>(n - 1)];
                if (!bone || !bone->tform_mat) continue;
                const auto& g = bone->tform_mat->grid;
                const float w = weight[slot][i];
                // Row-vector transform: the rest position times the bone's skinning matrix, with
                // translation from row 3. Weights are used as stored; for example, 0.75 and 0.25
                // give 0.75 of one bone's result plus 0.25 of the other's.
                ox += w * (x * g[0][0] + y * g[1][0] + z * g[2][0] + g[3][0]);
                oy += w * (x * g[0][1] + y * g[1][1] + z * g[2][1] + g[3][1]);
                oz += w * (x * g[0][2] + y * g[1][2] + z * g[2][2] + g[3][2]);
            }
            anim.vert_coords[3 * i] = ox;
            anim.vert_coords[3 * i + 1] = oy;
            anim.vert_coords[3 * i + 2] = oz;
        }
    }
    return 0;
}

int TAnimation::NormaliseWeights(TMesh& mesh) {
    for (const auto& anim : mesh.anim_surf_list) {
        const std::size_t count = std::min({static_cast<std::size_t>(std::max(anim->no_verts, 0)),
                                            anim->vert_weight1.size(), anim->vert_weight2.size(),
                                            anim->vert_weight3.size(), anim->vert_weight4.size()});
        for (std::size_t i = 0; i < count; ++i) {
            float* w[4] = {&anim->vert_weight1[i], &anim->vert_weight2[i], &anim->vert_weight3[i],
                           &anim->vert_weight4[i]};
            const float sum = *w[0] + *w[1] + *w[2] + *w[3];
            if (sum >= 0.99f && sum <= 1.01f) continue;  // close enough (a NaN sum is not)
            // Example: four weights of 0.5 sum to 2, so the scale is 0.5 and each weight becomes
            // 0.25.
            const float scale = sum == 0.0f ? 1.0f : 1.0f / sum;
            for (float* v : w) *v *= scale;
        }
    }
    return 0;
}

}  // namespace kestrel
