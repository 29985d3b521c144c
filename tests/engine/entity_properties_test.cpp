// Entity appearance, visibility, collision and pick settings, collision records and bounds.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Brush.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "support/entity_world.h"

using namespace kestrel;

namespace {

using EntityPtr = std::shared_ptr<TEntity>;

// Creates a pivot; with no parent given it sits at the root.
EntityPtr Pivot(const EntityPtr& parent = nullptr) { return TPivot::CreatePivot(parent); }

// Slots of collision_type_lists that hold `e`, one entry per occurrence.
std::multiset<int> TypeSlotsHolding(const TEntity* e) {
    // A multiset rather than a set, so an entity appended twice to the same slot shows up as two
    // entries.
    std::multiset<int> slots;
    // Scans slots 0..99, skipping slots whose list was never created.
    for (int t = 0; t < 100; ++t) {
        const auto& list = TGlobal::collision_type_lists[static_cast<std::size_t>(t)];
        if (!list) continue;
        for (const auto& x : *list)
            if (x.get() == e) slots.insert(t);
    }
    return slots;
}

std::size_t PickableCount(const TEntity* e) {
    // Counts every occurrence, so a duplicate entry in the pick list would give 2.
    std::size_t n = 0;
    for (const auto& x : TGlobal::pickable_entities) n += x.get() == e;
    return n;
}

class EntityPropertiesTest : public EntityWorldTest {};

// Each case applies a sequence of types and expects the final type and the slots holding the
// entity. For {3, 100}, 100 is out of range, so the type stays 3 and only slot 3 holds it. Setting
// a type also records the world position as the old position, hence old_z of 3.
TEST_F(EntityPropertiesTest, CollisionTypeListMembership) {
    struct Case {
        const char* what;
        std::vector<int> types;
        int final_type;
        std::multiset<int> slots;
    };
    const std::vector<Case> cases = {
        {"joins", {3}, 3, {3}},
        {"moves", {3, 5}, 5, {5}},
        {"leaves", {3, 0}, 0, {}},
        {"same type twice stays once", {5, 5}, 5, {5}},
        {"type 99 is the last slot", {99}, 99, {99}},
        {"type 100 ignored", {3, 100}, 3, {3}},
        {"negative type ignored", {3, -1}, 3, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr e = Pivot();
        e->PositionEntity(1, 2, 3, 0);
        for (int t : c.types) e->EntityType(t, 0);
        EXPECT_EQ(e->GetEntityType(), c.final_type);
        EXPECT_EQ(TypeSlotsHolding(e.get()), c.slots);
        EXPECT_EQ(e->old_z, 3.0f) << "old position is the world position";
        e->FreeEntity();
        EXPECT_TRUE(TypeSlotsHolding(e.get()).empty()) << "freed";
    }
}

// With the recursive flag set, type 7 reaches the child and grandchild too. The later
// non-recursive call moves only the root to slot 8, so the grandchild stays in slot 7.
TEST_F(EntityPropertiesTest, RecursiveTypeReachesEveryDescendant) {
    EntityPtr root = Pivot();
    EntityPtr child = Pivot(root);
    EntityPtr grand = Pivot(child);
    root->EntityType(7, 1);
    for (const auto& e : {root, child, grand}) EXPECT_EQ(TypeSlotsHolding(e.get()), std::multiset<int>{7});
    root->EntityType(8, 0);
    EXPECT_EQ(TypeSlotsHolding(root.get()), std::multiset<int>{8});
    EXPECT_EQ(TypeSlotsHolding(grand.get()), std::multiset<int>{7});
}

// Any non-zero mode keeps the entity listed exactly once, even when set twice or changed from 2 to
// 3. Mode 0 removes it, and pick_mode always holds the last mode given.
TEST_F(EntityPropertiesTest, PickListMembership) {
    struct Case {
        std::vector<int> modes;
        std::size_t listed;
    };
    const std::vector<Case> cases = {{{1}, 1}, {{1, 1}, 1}, {{1, 0}, 0}, {{2, 3}, 1}, {{0}, 0}, {{1, 0, 2}, 1}};
    for (const auto& c : cases) {
        EntityPtr e = Pivot();
        for (int m : c.modes) e->EntityPickMode(m, 1);
        EXPECT_EQ(PickableCount(e.get()), c.listed) << "last mode " << c.modes.back();
        EXPECT_EQ(e->pick_mode, c.modes.back());
        e->FreeEntity();
        EXPECT_EQ(PickableCount(e.get()), 0u);
    }
}

// Each case starts from a fresh pivot's own brush. Colour is given in 0..255 and stored in 0..1:
// 255 becomes 1 and 128 becomes 128/255. The fx bits 1 | 32 are stored whole as 33.
TEST_F(EntityPropertiesTest, AppearanceSettersFillTheEntityBrush) {
    struct Case {
        const char* what;
        std::function<void(TEntity&)> act;
        float red, green, blue, alpha, shine;
        int blend, fx;
    };
    const std::vector<Case> cases = {
        {"defaults", [](TEntity&) {}, 1, 1, 1, 1, 0, 0, 0},
        {"colour", [](TEntity& e) { e.EntityColor(255, 128, 0); }, 1, 128 / 255.0f, 0, 1, 0, 0, 0},
        {"alpha", [](TEntity& e) { e.EntityAlpha(0.25f); }, 1, 1, 1, 0.25f, 0, 0, 0},
        {"shininess", [](TEntity& e) { e.EntityShininess(0.7f); }, 1, 1, 1, 1, 0.7f, 0, 0},
        {"blend", [](TEntity& e) { e.EntityBlend(3); }, 1, 1, 1, 1, 0, 3, 0},
        {"fx", [](TEntity& e) { e.EntityFX(1 | 32); }, 1, 1, 1, 1, 0, 0, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr e = Pivot();
        c.act(*e);
        const TBrush& b = *e->brush;
        EXPECT_FLOAT_EQ(b.red, c.red);
        EXPECT_FLOAT_EQ(b.green, c.green);
        EXPECT_FLOAT_EQ(b.blue, c.blue);
        EXPECT_FLOAT_EQ(b.alpha, c.alpha);
        EXPECT_FLOAT_EQ(b.shine, c.shine);
        EXPECT_EQ(b.blend, c.blend);
        EXPECT_EQ(b.fx, c.fx);
    }
}

// A texture slot must lie in 0..7 and the frame is clamped to 0..no_frames - 1. Frame 9 on 4
// frames gives 3, and no_texs becomes slot + 1, so slot 2 gives 3. With 0 frames the upper bound
// -1 is raised to 0.
TEST_F(EntityPropertiesTest, EntityTextureSlotsAndFrames) {
    auto tex = std::make_shared<TTexture>();
    tex->no_frames = 4;
    auto frameless = std::make_shared<TTexture>();
    frameless->no_frames = 0;
    struct Case {
        const char* what;
        std::shared_ptr<TTexture> texture;
        int frame, index;
        int no_texs, tex_frame;  // after the call, on a fresh brush
    };
    const std::vector<Case> cases = {
        {"frame clamped to the last", tex, 9, 2, 3, 3},
        {"negative frame is 0", tex, -2, 0, 1, 0},
        {"last slot", tex, 1, 7, 8, 1},
        {"null texture ignored", nullptr, 1, 1, 0, 0},
        {"slot 8 ignored", tex, 1, 8, 0, 0},
        {"negative slot ignored", tex, 1, -1, 0, 0},
        {"texture without frames gives frame 0, never -1", frameless, 2, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr e = Pivot();
        e->EntityTexture(c.texture, c.frame, c.index);
        EXPECT_EQ(e->brush->no_texs, c.no_texs);
        EXPECT_EQ(e->brush->tex_frame, c.tex_frame);
        // Only the named slot holds the texture; every other slot stays null, including every slot
        // when the call was ignored.
        for (int i = 0; i < 8; ++i) {
            const bool filled = c.no_texs > 0 && i == c.index;
            EXPECT_EQ(e->brush->tex[static_cast<std::size_t>(i)], filled ? c.texture : nullptr) << "slot " << i;
        }
    }
    // The count only grows: slot 5 makes it 6, and a later slot 1 leaves it at 6.
    EntityPtr e = Pivot();
    e->EntityTexture(tex, 0, 5);
    e->EntityTexture(tex, 0, 1);
    EXPECT_EQ(e->brush->no_texs, 6) << "a lower slot does not shrink the count";
}

// Painting copies the given brush's fields into the entity's existing brush object, so the pointer
// is unchanged. tex_frame is not copied: it stays 2, not 7.
TEST_F(EntityPropertiesTest, PaintEntityCopiesIntoTheOwnBrush) {
    auto tex = std::make_shared<TTexture>();
    auto b = std::make_shared<TBrush>();
    b->no_texs = 2;
    b->name = "paint";
    b->red = 0.1f;
    b->alpha = 0.5f;
    b->shine = 0.3f;
    b->blend = 2;
    b->fx = 4;
    b->tex_frame = 7;
    b->tex[1] = tex;

    EntityPtr e = Pivot();
    const auto own = e->brush;
    own->tex_frame = 2;
    e->PaintEntity(b);
    EXPECT_EQ(e->brush, own);
    EXPECT_EQ(own->tex_frame, 2);
    EXPECT_EQ(own->no_texs, 2);
    EXPECT_EQ(own->name, "paint");
    EXPECT_FLOAT_EQ(own->red, 0.1f);
    EXPECT_FLOAT_EQ(own->alpha, 0.5f);
    EXPECT_FLOAT_EQ(own->shine, 0.3f);
    EXPECT_EQ(own->blend, 2);
    EXPECT_EQ(own->fx, 4);
    EXPECT_EQ(own->tex[1], tex);

    e->PaintEntity(nullptr);
    EXPECT_EQ(e->brush, own) << "a null brush changes nothing";
    EXPECT_EQ(own->name, "paint");
}

// The blend mode is pushed down into every surface's brush, while alpha stays on the entity's
// brush, so the surfaces keep alpha 1.
TEST_F(EntityPropertiesTest, BlendReachesSurfaceBrushesAlphaDoesNot) {
    auto mesh = TMesh::CreateMesh(nullptr);
    auto s1 = mesh->CreateSurface(nullptr);
    auto s2 = mesh->CreateSurface(nullptr);
    mesh->EntityBlend(3);
    mesh->EntityAlpha(0.5f);
    for (const auto& s : {s1, s2}) {
        EXPECT_EQ(s->brush->blend, 3);
        EXPECT_FLOAT_EQ(s->brush->alpha, 1.0f);
    }
}

// Hidden is 1 when the entity or any ancestor is hidden. ShowEntity clears only the entity's own
// flag, so afterwards the result is the OR of the two ancestors' flags.
TEST_F(EntityPropertiesTest, HiddenLooksAtEveryAncestor) {
    struct Case {
        int grand_hide, parent_hide, own_hide;
        int hidden;
    };
    const std::vector<Case> cases = {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    for (const auto& c : cases) {
        EntityPtr g = Pivot();
        EntityPtr p = Pivot(g);
        EntityPtr e = Pivot(p);
        if (c.grand_hide) g->HideEntity();
        if (c.parent_hide) p->HideEntity();
        if (c.own_hide) e->HideEntity();
        EXPECT_EQ(e->Hidden(), c.hidden) << c.grand_hide << c.parent_hide << c.own_hide;
        e->ShowEntity();
        EXPECT_EQ(e->Hidden(), c.grand_hide | c.parent_hide) << "show acts on the entity only";
    }
}

TEST_F(EntityPropertiesTest, RadiusAndBox) {
    // A y radius of 0 takes the x radius, so (2, 0) gives (2, 2); a negative y radius such as -1
    // is stored as given.
    const struct { float rx, ry, want_x, want_y; } cases[] = {{2, 0, 2, 2}, {2, 3, 2, 3}, {0.5f, -1, 0.5f, -1}};
    for (const auto& c : cases) {
        EntityPtr e = Pivot();
        e->EntityRadius(c.rx, c.ry);
        EXPECT_FLOAT_EQ(e->radius_x, c.want_x);
        EXPECT_FLOAT_EQ(e->radius_y, c.want_y);
    }
    EntityPtr e = Pivot();
    e->EntityBox(1, 2, 3, 4, 5, 6);
    EXPECT_FLOAT_EQ(e->box_z, 3) << "box z is kept in API handedness";
    EXPECT_FLOAT_EQ(e->box_d, 6);
}

// Three pivots of types 1, 2 and 3. a holds two records naming b, and c holds one naming a; b
// holds none.
class CollisionRecordTest : public EntityPropertiesTest {
protected:
    void SetUp() override {
        EntityPropertiesTest::SetUp();
        a = Pivot();
        b = Pivot();
        c = Pivot();
        a->EntityType(1, 0);
        b->EntityType(2, 0);
        c->EntityType(3, 0);
        surf = std::make_shared<TSurface>();
        AddRecord(*a, {1, 2, 3, 0, 1, 0, 0.25f, b, surf, 4});
        AddRecord(*a, {-1, -2, -3, 1, 0, 0, 0.75f, b, nullptr, 0});
        AddRecord(*c, {5, 5, 5, 0, 0, -1, 0.5f, a, nullptr, 0});
    }
    // Keeps no_collisions equal to the number of records, as CountCollisions reports it. Field
    // order, as the getters read it: position, normal, time, entity, surface, triangle.
    static void AddRecord(TEntity& e, TCollisionImpact r) {
        e.collision.push_back(std::make_shared<TCollisionImpact>(std::move(r)));
        e.no_collisions = static_cast<int>(e.collision.size());
    }
    EntityPtr a, b, c;
    std::shared_ptr<TSurface> surf;
};

// Records are numbered from 1 to CountCollisions(); index 0 and index count + 1 give 0 for every
// getter.
TEST_F(CollisionRecordTest, GettersCountFromOneAndGiveZeroOutside) {
    struct Case {
        const char* what;
        std::function<float(const TEntity&, int)> get;
        float at1, at2;
    };
    const std::vector<Case> cases = {
        {"x", [](const TEntity& e, int i) { return e.CollisionX(i); }, 1, -1},
        {"y", [](const TEntity& e, int i) { return e.CollisionY(i); }, 2, -2},
        {"z", [](const TEntity& e, int i) { return e.CollisionZ(i); }, 3, -3},
        {"nx", [](const TEntity& e, int i) { return e.CollisionNX(i); }, 0, 1},
        {"ny", [](const TEntity& e, int i) { return e.CollisionNY(i); }, 1, 0},
        {"nz", [](const TEntity& e, int i) { return e.CollisionNZ(i); }, 0, 0},
        {"time", [](const TEntity& e, int i) { return e.CollisionTime(i); }, 0.25f, 0.75f},
        {"triangle", [](const TEntity& e, int i) { return float(e.CollisionTriangle(i)); }, 4, 0},
    };
    EXPECT_EQ(a->CountCollisions(), 2);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FLOAT_EQ(k.get(*a, 1), k.at1);
        EXPECT_FLOAT_EQ(k.get(*a, 2), k.at2);
        EXPECT_EQ(k.get(*a, 0), 0.0f);
        EXPECT_EQ(k.get(*a, 3), 0.0f);
    }
    // The same numbering holds for the entity and surface getters, which give null outside 1..2.
    const struct { int i; EntityPtr ent; std::shared_ptr<TSurface> surf; } objects[] = {
        {1, b, surf}, {2, b, nullptr}, {0, nullptr, nullptr}, {3, nullptr, nullptr}};
    for (const auto& k : objects) {
        EXPECT_EQ(a->CollisionEntity(k.i), k.ent) << k.i;
        EXPECT_EQ(a->CollisionSurface(k.i), k.surf) << k.i;
    }
}

// Searches the entity's own records for an entity of the type first, then the records of entities
// of that type for one naming this entity. a with type 3 finds c because c's record names a, and
// type 150 has no slot, so it gives null.
TEST_F(CollisionRecordTest, EntityCollidedSearchesBothWays) {
    const struct { const char* what; EntityPtr from; int type; EntityPtr want; } cases[] = {
        {"own records", a, 2, b},
        {"records of the other type's entities", a, 3, c},
        {"nothing of that type", a, 4, nullptr},
        {"type without a slot", a, 150, nullptr},
        {"named by a record of a type-1 entity", b, 1, a},
        {"named by nobody of type 3", b, 3, nullptr},
        {"c named a", c, 1, a},
    };
    for (const auto& k : cases) EXPECT_EQ(k.from->EntityCollided(k.type), k.want) << k.what;
}

// Besides dropping the records, the old position is set to the current one (4, 5, 6), so the next
// collision sweep starts from there.
TEST_F(CollisionRecordTest, ResetEntityEmptiesRecordsAndRestartsTheSweep) {
    a->PositionEntity(4, 5, 6, 0);
    a->ResetEntity();
    EXPECT_EQ(a->CountCollisions(), 0);
    EXPECT_TRUE(a->collision.empty());
    EXPECT_EQ(a->CollisionX(1), 0.0f);
    EXPECT_EQ(a->EntityCollided(2), nullptr);
    EXPECT_FLOAT_EQ(a->old_x, 4);
    EXPECT_FLOAT_EQ(a->old_y, 5);
    EXPECT_FLOAT_EQ(a->old_z, 6);
}

TEST_F(EntityPropertiesTest, BoundingSphere) {
    EntityPtr pivot = Pivot();
    pivot->PositionEntity(1, 2, 3, 0);
    pivot->MeshCullRadius(5);
    // The cull radius is stored negated.
    EXPECT_FLOAT_EQ(pivot->cull_radius, -5);
    float x, y, z, r;
    pivot->BoundingSphereNew(x, y, z, r);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 3);
    EXPECT_FLOAT_EQ(r, 5);

    // A mesh: the centre of its box (1, 2, 3) carried to world space; the radius times the
    // largest signed global scale, made non-negative.
    const struct { float sx, sy, sz, radius; } cases[] = {
        {1, 3, 2, 15}, {2, 2, 1, 10}, {-4, 1, 1, 5}, {-1, -2, -3, 5}};
    // The box centre (1, 2, 3) is scaled and then moved by x 10. The radius is 5 times the largest
    // signed scale, made non-negative: (1, 3, 2) gives 15, (-4, 1, 1) gives 5 from the 1, and (-1,
    // -2, -3) gives |-1| times 5, which is 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.sx << "," << c.sy << "," << c.sz);
        auto mesh = TMesh::CreateMesh(nullptr);
        mesh->min_x = 0, mesh->min_y = 0, mesh->min_z = 0;
        mesh->max_x = 2, mesh->max_y = 4, mesh->max_z = 6;
        mesh->MeshCullRadius(5);
        mesh->PositionEntity(10, 0, 0, 0);
        mesh->ScaleEntity(c.sx, c.sy, c.sz, 0);
        mesh->BoundingSphereNew(x, y, z, r);
        EXPECT_NEAR(x, 10 + c.sx, 1e-4f);
        EXPECT_NEAR(y, 2 * c.sy, 1e-4f);
        EXPECT_NEAR(z, 3 * c.sz, 1e-4f);
        EXPECT_FLOAT_EQ(r, c.radius);
    }
}

}  // namespace
