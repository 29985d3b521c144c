/*
 * Checks the sprite commands: CreateSprite and LoadSprite with their parenting and blend flags,
 * each setter on a fresh sprite through RunRows, and null sprites. CreateSprite gives a
 * one-surface sprite in view mode 1, registered in world_entities, and builds no batch mesh. A
 * missing image still gives a sprite, untextured, with the blend chosen by the flags.
 */
#include "engine/CommandsSprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/BatchSpriteMesh.h"
#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Pivot.h"
#include "engine/Sprite.h"
#include "support/command_rows.h"
#include "support/entity_world.h"

using namespace kestrel;

namespace {

using SpriteCommands = EntityWorldTest;

// CreateSprite makes a plain camera-facing sprite, not a batch sprite.
TEST_F(SpriteCommands, CreateAndLoad) {
    auto parent = TPivot::CreatePivot(nullptr);
    const SpritePtr sprite = CreateSprite(parent);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->EntityClass(), "Sprite");
    EXPECT_EQ(sprite->GetParent(), parent);
    EXPECT_TRUE(TGlobal::world_entities.Contains(sprite.get()));
    EXPECT_EQ(sprite->CountSurfaces(), 1);
    EXPECT_EQ(sprite->view_mode, 1);
    // The count staying at 0 shows that no batch sprite mesh was built.
    EXPECT_EQ(TBatchSpriteMesh::batch_mesh_count, 0);
    EXPECT_EQ(CreateSprite()->GetParent(), nullptr);

    // Without an image the sprite comes untextured; the blend follows the flags.
    const SpritePtr loaded = LoadSprite("no such image.png", 1, parent);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetParent(), parent);
    EXPECT_EQ(loaded->brush->tex[0], nullptr);
    EXPECT_EQ(loaded->brush->blend, 3);
    // Flags 2 give blend 0, while flags 1 (the default) give blend 3.
    EXPECT_EQ(LoadSprite("no such image.png", 2)->brush->blend, 0);
    EXPECT_EQ(LoadSprite("no such image.png")->brush->blend, 3);  // flags 1 by default
}

// Each row gets a fresh sprite.
TEST_F(SpriteCommands, Setters) {
    // Each setter's values are read back from the sprite's own fields.
    const std::vector<Row<SpritePtr>> rows = {
        {"RotateSprite", [](const SpritePtr& s) {
             EXPECT_EQ(RotateSprite(s, 30), 0);
             EXPECT_EQ(s->angle, 30.0f);
         }},
        {"ScaleSprite", [](const SpritePtr& s) {
             EXPECT_EQ(ScaleSprite(s, 2, 3), 0);
             EXPECT_EQ(s->scale_x, 2.0f);
             EXPECT_EQ(s->scale_y, 3.0f);
         }},
        {"HandleSprite", [](const SpritePtr& s) {
             // Handle values are stored as given, negative values included.
             EXPECT_EQ(HandleSprite(s, -1, 0.5f), 0);
             EXPECT_EQ(s->handle_x, -1.0f);
             EXPECT_EQ(s->handle_y, 0.5f);
         }},
        {"SpriteViewMode", [](const SpritePtr& s) {
             EXPECT_EQ(SpriteViewMode(s, 2), 0);
             EXPECT_EQ(s->view_mode, 2);
         }},
    };
    RunRows<SpritePtr>(rows, [] { return TSprite::CreateSprite(); });
}

TEST_F(SpriteCommands, NullSpriteGivesZero) {
    // Every setter given a null sprite returns 0.
    const SpritePtr s;
    EXPECT_EQ(RotateSprite(s, 1), 0);
    EXPECT_EQ(ScaleSprite(s, 1, 1), 0);
    EXPECT_EQ(HandleSprite(s, 1, 1), 0);
    EXPECT_EQ(SpriteViewMode(s, 2), 0);
}

}  // namespace
