// TGlobal's render loop: cameras, lights, the per-camera render list and sprite matrices.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Sprite.h"
#include "engine/World.h"

namespace kestrel {

namespace {

// Cameras the loops draw: visible and with a viewport that has an area.
bool renders(const TCamera& camera) {
    return camera.Hidden() == 0 && camera.vwidth > 0 && camera.vheight > 0;
}

// The view test counts when its value truncated toward zero is not 0, so values below 1 cull.
// (Compared, not converted: a huge value has no int.)
bool in_view(float test) { return std::fabs(test) >= 1.0f; }

// Adds (or returns) the colour buffer over the whole window, whatever the last camera's
// scissor box was.
void accum_whole_window(GLenum op, float value) {
    glScissor(0, 0, TGlobal::width, TGlobal::height);
    glAccum(op, value);
}

// Where `mesh` goes in a render list [first, last) kept in draw sequence (the walk of
// RenderListAdd): positive orders first, highest first, the newest first among equals;
// opaque order-0 meshes next, the newest first; transparent order-0 meshes far to near, the
// newest later among equal distances; negative orders last, -1 first, the newest last.
template <class Link>
Link draw_position(Link first, Link last, const TMesh& mesh) {
    const int order = mesh.order;
    const float alpha_order = mesh.alpha_order;
    Link at;
    if (order > 0) {
        // Forward to the first order <= ours; insert before it.
        at = first;
        while (at != last && (*at)->order > order) ++at;
    } else if (order < 0) {
        // Backward to the last order >= ours; insert after it.
        at = last;
        while (at != first && (*std::prev(at))->order < order) --at;
    } else if (alpha_order > 0.0f) {
        // Backward past negative orders and nearer transparent meshes of order 0; insert after
        // the first positive order, opaque mesh or farther (or equally far) one. Positive
        // orders stay first even when they are transparent and nearer.
        at = last;
        while (at != first) {
            const TMesh& m = **std::prev(at);
            if (m.order > 0 || (m.order == 0 && (m.alpha_order == 0.0f || m.alpha_order >= alpha_order))) break;
            --at;
        }
    } else {
        // Forward past the positive orders; the newest opaque mesh goes first.
        at = first;
        while (at != last && (*at)->order > 0) ++at;
    }
    return at;
}

// The draw sequence of RenderListAdd from the buckets, into s.render_list: positive orders
// (highest first, the newest first among equals), opaque order-0 meshes (newest first),
// transparent ones (farthest first, the newest later among equals), negative orders (-1
// first, the newest last among equals).
void BuildRenderList(TWorld::Scratch& s) {
    using Entry = TWorld::RenderEntry;
    std::sort(s.positive.begin(), s.positive.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key > b.key : a.index > b.index; });
    std::sort(s.transparent.begin(), s.transparent.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key > b.key : a.index < b.index; });
    std::sort(s.negative.begin(), s.negative.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key > b.key : a.index < b.index; });
    s.render_list.clear();
    for (const Entry& e : s.positive) s.render_list.push_back(e.mesh);
    for (auto e = s.opaque.rbegin(); e != s.opaque.rend(); ++e) s.render_list.push_back(e->mesh);
    for (const Entry& e : s.transparent) s.render_list.push_back(e.mesh);
    for (const Entry& e : s.negative) s.render_list.push_back(e.mesh);
}

}  // namespace

int TGlobal::RenderWorld() {
    if (!GLContextReady("RenderWorld")) return 0;
    if (aa_enabled) return RenderWorldAA();
    for (const auto& camera : world_cameras) {
        if (renders(*camera)) RenderCamera(camera);
    }
    return 0;
}

int TGlobal::RenderWorldAA() {
    if (!GLContextReady("RenderWorldAA")) return 0;
    // The accumulation clear and return are scissored like any clear: cover the whole window.
    glScissor(0, 0, width, height);
    glClear(GL_ACCUM_BUFFER_BIT);
    aa_pass = 0;
    const int n = aa_passes;
    while (aa_pass < n) {
        for (const auto& camera : world_cameras) {
            if (renders(*camera)) RenderCamera(camera);
        }
        accum_whole_window(GL_ACCUM, 1.0f / static_cast<float>(aa_passes));
        ++aa_pass;
    }
    aa_pass = 0;
    accum_whole_window(GL_RETURN, 1.0f);
    glFlush();
    return 0;
}

int TGlobal::RenderCamera(const std::shared_ptr<TCamera>& camera) {
    if (camera->vwidth <= 0 || camera->vheight <= 0) return 0;  // no area: no projection exists
    if (!GLContextReady("RenderCamera")) return 0;

    camera->Update();
    for (const auto& light : world_lights) light->Update();

    // The meshes in view go into four buckets in world order; the render list is built from
    // them in linear time (only non-zero orders and transparent meshes need sorting).
    TWorld::Scratch& s = World().scratch;
    s.positive.clear();
    s.opaque.clear();
    s.transparent.clear();
    s.negative.clear();
    int index = 0;
    for (const auto& entity : world_entities) {
        auto* raw = dynamic_cast<TMesh*>(entity.get());
        if (!raw) continue;
        if (raw->Hidden() == 1 || raw->brush->alpha == 0.0f) continue;
        raw->GetBounds();
        if ((raw->brush->fx & 16) == 0 && !in_view(camera->EntityInFrustum(entity))) continue;
        if (raw->auto_fade == 1) AutoFade(camera, std::shared_ptr<TMesh>(entity, raw));
        raw->alpha_order = raw->Alpha() != 0 ? camera->EntityDistanceSquared(entity) : 0.0f;
        const TWorld::RenderEntry entry{raw, raw->order != 0 ? raw->order : raw->alpha_order, index++};
        if (raw->order > 0) {
            s.positive.push_back(entry);
        } else if (raw->order < 0) {
            s.negative.push_back(entry);
        } else if (raw->alpha_order > 0.0f) {
            s.transparent.push_back(entry);
        } else {
            s.opaque.push_back(entry);
        }
    }
    BuildRenderList(s);

    for (TMesh* mesh : s.render_list) {
        if (auto* sprite = dynamic_cast<TSprite*>(mesh)) sprite->FaceCamera(*camera);
    }
    for (TMesh* mesh : s.render_list) mesh->Update();
    return 0;
}

int TGlobal::AutoFade(const std::shared_ptr<TCamera>& camera, const std::shared_ptr<TMesh>& mesh) {
    const float d = camera->EntityDistance(mesh);
    if (d > mesh->fade_near && d < mesh->fade_far) {
        mesh->fade_alpha = (d - mesh->fade_near) / (mesh->fade_far - mesh->fade_near);
    } else {
        mesh->fade_alpha = d >= mesh->fade_near ? 1.0f : 0.0f;
    }
    return 0;
}

int TGlobal::RenderListAdd(const std::shared_ptr<TMesh>& mesh, TList<TMesh>& list) {
    list.InsertBefore(draw_position(list.begin(), list.end(), *mesh), mesh);
    return 0;
}

int TGlobal::UpdateSprites(const std::shared_ptr<TCamera>& camera, TList<TMesh>& list) {
    for (const auto& mesh : list) {
        if (auto* sprite = dynamic_cast<TSprite*>(mesh.get())) sprite->FaceCamera(*camera);
    }
    return 0;
}

}  // namespace kestrel
