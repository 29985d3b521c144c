#pragma once
// Sprites: one textured quad that faces the camera or keeps its own orientation.

#include <memory>
#include <string>

#include "engine/Mesh.h"

namespace kestrel {

class TCamera;

// TSprite: a mesh with one surface holding the quad (-1, -1, 0), (-1, 1, 0), (1, 1, 0),
// (1, -1, 0) with texture coordinates (0, 1), (0, 0), (1, 0), (1, 1), triangles (0, 1, 2) and
// (0, 2, 3). The render loop fills mat_sp each frame (UpdateSprites) and the renderer draws
// the sprite with it. Angles are degrees. Operations returning int return 0.
class TSprite : public TMesh {
public:
    float angle = 0.0f;    // roll about the view axis
    float scale_x = 1.0f;  // quad scale along its own x and y
    float scale_y = 1.0f;
    float handle_x = 0.0f;  // the quad is moved by (-handle_x, -handle_y) in its scaled plane
    float handle_y = 0.0f;
    int view_mode = 1;      // 2: keeps the entity's orientation; anything else faces the camera

    // A copy under `parent` sharing this sprite's surfaces, with a copy of its brush, its
    // sprite settings, fade and collision settings and mat_sp; its own collision tree.
    std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) override;
    TMatrix* RenderMatrix() override { return mat_sp.get(); }

    // A new sprite, class "Sprite", under `parent` (null: the root), full bright (fx 1).
    static std::shared_ptr<TSprite> CreateSprite(const std::shared_ptr<TEntity>& parent = nullptr);
    // CreateSprite with the texture loaded from `file` (an unreadable file leaves the sprite
    // untextured); additive blend (3) unless flags has the alpha (2) or masked (4) bit.
    static std::shared_ptr<TSprite> LoadSprite(const std::string& file, int flags = 1,
                                               const std::shared_ptr<TEntity>& parent = nullptr);
    int RotateSprite(float angle);
    int ScaleSprite(float x, float y);
    int HandleSprite(float x, float y);
    int SpriteViewMode(int mode);

    // mat_sp for this frame from the sprite's matrix and, unless view mode 2, the camera's
    // orientation (which the sprite's own matrix takes too, keeping its position).
    void FaceCamera(const TCamera& camera);

protected:
    // The quad's surface (vertices from `base`) appended to `surf`.
    static void AddQuad(TSurface& surf, int base);
};

using SpritePtr = std::shared_ptr<TSprite>;

}  // namespace kestrel
