/*
 * Tests TBrush without a GL context. It covers colour scaling on creation, how BrushTexture fills
 * slots and clamps frames, how Copy separates a brush while sharing textures, the entity and
 * surface brush getters, which fields CompareBrushes weighs, and the guards of GetBrushTexture and
 * LoadBrush. Every texture is a bare TTexture from TextureWithFrames, so only its frame count and
 * identity matter.
 */
#include "engine/Brush.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/Pivot.h"
#include "engine/Global.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

using namespace kestrel;

namespace {

TexturePtr TextureWithFrames(int frames) {
    auto t = std::make_shared<TTexture>();
    t->no_frames = frames;
    // One zero GL name per frame; BrushTexture reads only no_frames for its clamp.
    t->gltex.assign(static_cast<std::size_t>(frames), 0u);
    return t;
}

TEST(Brush, CreateBrushScalesColourAndKeepsDefaults) {
    BrushPtr b = TBrush::CreateBrush(255, 128, 0);
    EXPECT_FLOAT_EQ(b->red, 1.0f);
    // 128 / 255 is about 0.50196.
    EXPECT_NEAR(b->green, 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(b->blue, 0.0f);
    EXPECT_FLOAT_EQ(b->alpha, 1.0f);
    EXPECT_FLOAT_EQ(b->shine, 0.0f);
    EXPECT_EQ(b->blend, 0);
    EXPECT_EQ(b->fx, 0);
    EXPECT_EQ(b->no_texs, 0);
    for (const auto& t : b->tex) EXPECT_EQ(t, nullptr);
}

// A run of BrushTexture calls on one brush; each row states the brush after the call.
TEST(Brush, BrushTextureFillsSlotsAndClampsTheFrame) {
    TexturePtr one = TextureWithFrames(1);
    TexturePtr four = TextureWithFrames(4);
    struct Step {
        TexturePtr texture;
        int frame, index;
        int no_texs, tex_frame;
        int filled_slot;  // slot expected to hold `texture`; -1 when the call is ignored
    };
    // Slot 2 raises no_texs to index + 1 = 3, and later lower slots do not shrink it. Frame 9 on a
    // four-frame texture clamps to 3. Slot 7 gives 8 slots, so 8 is past the end. tex_frame is one
    // brush-wide value overwritten by every accepted call.
    const std::vector<Step> steps = {
        {one, 5, 2, 3, 0, 2},       // frame lowered to no_frames - 1
        {four, -3, 0, 3, 0, 0},     // frame raised to 0; no_texs never shrinks
        {four, 2, 1, 3, 2, 1},      // in range: kept, for every slot
        {four, 9, 7, 8, 3, 7},      // last slot
        {nullptr, 1, 3, 8, 3, -1},  // null texture: ignored
        {one, 0, 8, 8, 3, -1},      // slot past the last: ignored
        {one, 0, -1, 8, 3, -1},     // negative slot: ignored
    };
    BrushPtr b = TBrush::CreateBrush(255, 255, 255);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        // The copy of the slots is patched with the one expected change, so any other slot that
        // moves fails the comparison.
        auto before = b->tex;
        b->BrushTexture(s.texture, s.frame, s.index);
        EXPECT_EQ(b->no_texs, s.no_texs);
        EXPECT_EQ(b->tex_frame, s.tex_frame);
        if (s.filled_slot >= 0) before[static_cast<std::size_t>(s.filled_slot)] = s.texture;
        EXPECT_EQ(b->tex, before);
    }
}

TEST(Brush, CopyIsIndependentButSharesTextures) {
    TexturePtr t = TextureWithFrames(2);
    BrushPtr a = TBrush::CreateBrush(10, 20, 30);
    a->name = "rock";
    a->BrushTexture(t, 1, 3);
    a->BrushFX(5);
    BrushPtr c = a->Copy();
    ASSERT_NE(c, a);
    EXPECT_EQ(c->name, "rock");
    EXPECT_EQ(c->tex_frame, 1);
    EXPECT_EQ(c->fx, 5);
    // Slot 3 was filled, so no_texs is 3 + 1.
    EXPECT_EQ(c->no_texs, 4);
    EXPECT_EQ(c->tex[3], t);
    // 1 means equal.
    EXPECT_EQ(TBrush::CompareBrushes(a, c), 1);

    // Changing the copy's colour and slot 0 must leave the source untouched.
    c->BrushColor(255, 0, 0);
    c->BrushTexture(TextureWithFrames(1), 0, 0);
    EXPECT_FLOAT_EQ(a->red, 10.0f / 255.0f);
    EXPECT_EQ(a->tex[0], nullptr);
    EXPECT_EQ(a->no_texs, 4);
}

TEST(Brush, GetEntityAndSurfaceBrushReturnCopies) {
    std::shared_ptr<TEntity> entity = std::make_shared<TPivot>();
    auto surface = std::make_shared<TSurface>();
    // The entity and the surface each hold a brush of their own; the getters must hand back a
    // separate brush with the same values.
    const std::vector<std::pair<const char*, BrushPtr>> owners = {{"entity", entity->brush},
                                                                  {"surface", surface->brush}};
    for (const auto& [what, own] : owners) {
        ASSERT_NE(own, nullptr) << what;
        own->BrushAlpha(0.5f);
        BrushPtr copy =
            what == std::string("entity") ? TBrush::GetEntityBrush(entity) : TBrush::GetSurfaceBrush(surface);
        ASSERT_NE(copy, own) << what;
        EXPECT_FLOAT_EQ(copy->alpha, 0.5f) << what;
        copy->BrushAlpha(0.25f);
        EXPECT_FLOAT_EQ(own->alpha, 0.5f) << what;
    }
    EXPECT_EQ(TBrush::GetEntityBrush(nullptr), nullptr);
    EXPECT_EQ(TBrush::GetSurfaceBrush(nullptr), nullptr);
}

TEST(Brush, CompareBrushes) {
    TexturePtr shared = TextureWithFrames(1);
    TexturePtr other = TextureWithFrames(1);
    other->coords = 1;
    struct Case {
        const char* what;
        std::function<void(TBrush&)> change;
        int expected;
    };
    // name and tex_frame leave the brushes equal. Colour, alpha, shine, blend, fx, no_texs and the
    // contents of any slot make them differ.
    const std::vector<Case> cases = {
        {"unchanged", [](TBrush&) {}, 1},
        {"name", [](TBrush& b) { b.name = "other"; }, 1},
        {"tex_frame", [](TBrush& b) { b.tex_frame = 3; }, 1},
        {"red", [](TBrush& b) { b.red = 0.999f; }, 0},
        {"alpha", [](TBrush& b) { b.alpha = 0.5f; }, 0},
        {"shine", [](TBrush& b) { b.shine = 0.1f; }, 0},
        {"blend", [](TBrush& b) { b.blend = 3; }, 0},
        {"fx", [](TBrush& b) { b.fx = 1; }, 0},
        {"no_texs", [](TBrush& b) { b.no_texs = 2; }, 0},
        {"texture only here", [&](TBrush& b) { b.tex[1] = shared; }, 0},
        {"texture missing here", [](TBrush& b) { b.tex[0] = nullptr; }, 0},
        {"other texture object", [&](TBrush& b) { b.tex[0] = other; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrushPtr a = TBrush::CreateBrush(100, 150, 200);
        a->BrushTexture(shared, 0, 0);
        BrushPtr b = a->Copy();
        c.change(*b);
        EXPECT_EQ(TBrush::CompareBrushes(a, b), c.expected);
        // Each case is checked in both orders, so the result cannot depend on which brush comes
        // first.
        EXPECT_EQ(TBrush::CompareBrushes(b, a), c.expected);
    }
    BrushPtr plain = TBrush::CreateBrush(255, 255, 255);
    EXPECT_EQ(TBrush::CompareBrushes(nullptr, nullptr), 1);
    EXPECT_EQ(TBrush::CompareBrushes(plain, nullptr), 0);
    EXPECT_EQ(TBrush::CompareBrushes(nullptr, plain), 0);
}

TEST(Brush, GetBrushTextureGuardsSlotAndBrush) {
    TexturePtr t = TextureWithFrames(1);
    BrushPtr b = TBrush::CreateBrush(255, 255, 255);
    b->BrushTexture(t, 0, 7);
    EXPECT_EQ(TTexture::GetBrushTexture(b, 7), t);
    // Slot 0 was never filled, and -1 and 8 lie outside the eight slots.
    for (int index : {0, -1, 8}) EXPECT_EQ(TTexture::GetBrushTexture(b, index), nullptr) << index;
    EXPECT_EQ(TTexture::GetBrushTexture(nullptr, 0), nullptr);
}

TEST(Brush, LoadBrushOfAMissingFileHasAnEmptySlot) {
    const std::size_t listed = TGlobal::loaded_textures.Count();
    // A missing file still yields a brush with one counted slot, left empty, and lists no texture.
    BrushPtr b = TBrush::LoadBrush("no/such/dir/none.png", 9, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->no_texs, 1);
    EXPECT_EQ(b->tex[0], nullptr);
    EXPECT_EQ(TGlobal::loaded_textures.Count(), listed);
}

}  // namespace
