#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "platform/graphics.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

SurfacePtr Triangle() {
    auto s = std::make_shared<TSurface>();
    for (int i = 0; i < 3; ++i) s->AddVertex(static_cast<float>(i), 1, 2);
    s->AddTriangle(0, 1, 2);
    return s;
}

// Collects the debug log for the life of the object.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() { debug_log_set_hook([this](const std::string& t) { lines.push_back(t); }); }
    ~LogCapture() { debug_log_set_hook({}); }
};

// GL names are numbered per context: a new window hands out the numbers of the old one again.
// Freeing an object of the closed context must not delete the new context's objects.
TEST(GLContextLifetime, NamesOfAClosedContextAreForgottenNotDeleted) {
    ASSERT_EQ(TGlobal::Graphics3D(64, 64, 0, 2, 0, -1), 0);
    ASSERT_TRUE(graphics_has_context()) << "no window under this display";
    const unsigned first = graphics_context_generation();
    SurfacePtr old_surface = Triangle();
    old_surface->UpdateVBO();
    TexturePtr old_texture = TTexture::CreateTexture(4, 4, TEX_COLOR, 1);
    ASSERT_TRUE(old_texture);
    ASSERT_NE(old_surface->vbo_id[0], 0u);

    ASSERT_EQ(TGlobal::Graphics3D(64, 64, 0, 2, 0, -1), 0);  // closes the first window
    ASSERT_TRUE(graphics_has_context());
    EXPECT_GT(graphics_context_generation(), first);
    EXPECT_TRUE(old_surface->VBONeedsUpdate());
    SurfacePtr new_surface = Triangle();
    new_surface->UpdateVBO();
    TexturePtr new_texture = TTexture::CreateTexture(4, 4, TEX_COLOR, 1);
    ASSERT_TRUE(new_texture);

    old_surface->FreeVBO();
    old_texture->FreeTexture();
    EXPECT_EQ(old_surface->vbo_id[0], 0u);
    EXPECT_TRUE(old_texture->gltex.empty());
    for (int b = 0; b < 6; ++b) EXPECT_TRUE(glIsBufferARB(new_surface->vbo_id[b])) << "buffer " << b;
    EXPECT_TRUE(glIsTexture(new_texture->gltex[0]));

    // The old surface uploads again into buffers of the new context.
    old_surface->UpdateVBO();
    EXPECT_TRUE(glIsBufferARB(old_surface->vbo_id[0]));
    EXPECT_EQ(old_surface->vbo_generation, graphics_context_generation());

    // Names of the current context are deleted.
    const GLuint buffer = new_surface->vbo_id[0], texture = new_texture->gltex[0];
    new_surface->FreeVBO();
    new_texture->FreeTexture();
    EXPECT_FALSE(glIsBufferARB(buffer));
    EXPECT_FALSE(glIsTexture(texture));
    old_surface->FreeVBO();
    graphics_close();
    EXPECT_EQ(graphics_context_generation(), 0u);
}

// Without a context (and before GLEW ever ran) GL work is refused with a log line and a safe
// result instead of a call through a null entry point or a texture with GL name 0.
TEST(GLContextMissing, GLWorkIsRefusedAndLogged) {
    graphics_close();
    ASSERT_FALSE(graphics_has_context());
    LogCapture log;
    SurfacePtr s = Triangle();
    EXPECT_EQ(s->UpdateVBO(), 0);
    EXPECT_EQ(s->vbo_id[0], 0u);
    EXPECT_EQ(s->reset_vbo, VBO_ALL);

    const std::size_t listed = TGlobal::loaded_textures.Count();
    EXPECT_FALSE(TTexture::CreateTexture(4, 4, TEX_COLOR, 1));
    EXPECT_FALSE(TTexture::CreateTexture(4, 4, TEX_CUBE_MAP, 1));
    EXPECT_FALSE(TTexture::LoadTexture("any.png", TEX_COLOR));
    EXPECT_FALSE(TTexture::LoadTexture("any.png", TEX_CUBE_MAP));
    EXPECT_EQ(TGlobal::loaded_textures.Count(), listed);
    TTexture t;
    t.pixmap = pixmap_create(2, 2, PF_RGBA8888);
    EXPECT_FALSE(t.UploadFrames(0, 0, 0, 1));
    EXPECT_EQ(t.gltex, std::vector<unsigned>{0u});
    EXPECT_EQ(t.BackBufferToTex(0, 0), 0);
    EXPECT_EQ(TGlobal::Wireframe(1), 0);

    const std::vector<std::string> expected = {
        "UpdateVBO: no graphics context",        "CreateTexture: no graphics context",
        "CreateCubeMapTexture: no graphics context", "LoadTexture: no graphics context",
        "LoadCubeMapTexture: no graphics context",  "UploadFrames: no graphics context",
        "BackBufferToTex: no graphics context",  "Wireframe: no graphics context",
    };
    EXPECT_EQ(log.lines, expected);
}

}  // namespace
