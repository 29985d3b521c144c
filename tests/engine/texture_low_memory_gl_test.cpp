// Textures loaded on a machine short of memory, and what a load holds at once.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cstdint>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Texture.h"
#include "planetgen/PixTexture.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "platform/support/allocation_limit.h"
#include "platform/support/image_bytes.h"
#include "platform/support/temp_dir.h"
#include "platform/system.h"
#include "support/world.h"

using namespace kestrel;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;

// Smooth samples: their PNG files are far smaller than their images; no sample is 0, so a
// mask finds nothing to change.
std::uint8_t Smooth(int x, int y, int c) { return static_cast<std::uint8_t>(1 + (x / 4 + y / 3 + c * 50) % 250); }

// A small window, a temporary working directory for the image files, the default filter
// ("", 9) and an empty texture list around each test; debug-log lines collected.
class TextureLowMemoryGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { opened_ = graphics_open(64, 64, 0, 0, 42) && glewInit() == GLEW_OK; }
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        ASSERT_TRUE(opened_) << "no window under this display";
        old_dir_ = fs::current_path();
        fs::current_path(dir_.path());
        ResetWorld();
        debug_log_set_hook([this](const std::string& text) { log_.push_back(text); });
    }
    void TearDown() override {
        debug_log_set_hook(nullptr);
        ResetWorld();
        fs::current_path(old_dir_);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static inline bool opened_ = false;
    TempDir dir_;
    fs::path old_dir_;
    std::vector<std::string> log_;
};

// A texture whose images cannot be held gives null and one line, lists nothing and leaves a
// texture passed in to be filled as it was; nothing is thrown.
TEST_F(TextureLowMemoryGL, TexturesTooLargeForTheMemoryGiveNullAndChangeNothing) {
    dir_.Write("grey1024.png", EncodePng(1024, 1024, 0, Smooth));
    dir_.Write("grey1000.png", EncodePng(1000, 1000, 0, Smooth));
    dir_.Write("faces.png", EncodePng(6 * 256, 256, 0, Smooth));
    const std::string no_image = "ERROR: Not enough memory for image: PNG of 1024x1024";
    struct Case {
        const char* what;
        std::string file;
        int flags, frame_count;
        std::size_t limit;
        std::string line;
    };
    const Case cases[] = {
        {"the decoded image", "grey1024.png", 0, 1, 512 * kKiB, no_image},
        {"its RGBA form", "grey1024.png", 4, 1, 2 * kMiB, "ERROR: Not enough memory for texture: grey1024.png"},
        // 1000 x 1000 RGBA fits; raised to 1024 x 1024 for the upload it does not.
        {"its power-of-two form", "grey1000.png", 0, 1, 4000000, "ERROR: Not enough memory for texture: grey1000.png"},
        {"a table of 2^28 frames", "grey1000.png", 0, 1 << 28, 64 * kMiB,
         "ERROR: Not enough memory for texture: grey1000.png"},
        {"the faces of a cube map", "faces.png", TEX_CUBE_MAP, 1, 512 * kKiB,
         "ERROR: Not enough memory for texture: faces.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexturePtr given = TTexture::LoadTexture("grey1000.png", TEX_COLOR);
        ASSERT_TRUE(given);
        const TTexture before = *given;
        const std::size_t listed = TGlobal::loaded_textures.Count();
        log_.clear();
        {
            AllocationLimit limit(c.limit);
            if (c.flags & TEX_CUBE_MAP) {
                EXPECT_FALSE(TTexture::LoadCubeMapTexture(c.file, c.flags));
                EXPECT_FALSE(TTexture::LoadCubeMapTexture(c.file, c.flags | TEX_MASKED, given));
            } else {
                EXPECT_FALSE(TTexture::LoadAnimTexture(c.file, c.flags, 0, 0, 0, c.frame_count));
                EXPECT_FALSE(TTexture::LoadAnimTexture(c.file, c.flags, 0, 0, 0, c.frame_count, given));
            }
            EXPECT_GT(limit.Refused(), 0u);
        }
        EXPECT_EQ(log_, (std::vector<std::string>{c.line, c.line}));
        EXPECT_EQ(TGlobal::loaded_textures.Count(), listed);
        EXPECT_EQ(given->file, before.file);
        EXPECT_EQ(given->flags, before.flags);
        EXPECT_EQ(given->pixmap, before.pixmap);
        EXPECT_EQ(given->gltex, before.gltex);
        EXPECT_TRUE(glIsTexture(given->gltex[0]));
        given->FreeTexture();
    }
    {
        SCOPED_TRACE("an empty texture");
        AllocationLimit limit(512 * kKiB);
        EXPECT_FALSE(TTexture::CreateTexture(512, 512, TEX_COLOR, 1));
        EXPECT_FALSE(TTexture::CreateCubeMapTexture(512, 512, TEX_COLOR));
    }
}

// A load holds the decoded image and the texture's own RGBA image, and then the rest of the
// mip chain (a third of the image, made before the upload): alpha from brightness and the
// mask work on the RGBA image itself.
TEST_F(TextureLowMemoryGL, ALoadHoldsNoImageItCouldHandOn) {
    struct Case { const char* file; int colour_type, flags; std::size_t decoded; };
    const std::size_t rgba = 1024 * 1024 * 4;
    const Case cases[] = {
        {"grey-masked.png", 0, TEX_MASKED, 1024 * 1024},
        {"rgb-alpha.png", 2, TEX_ALPHA, 1024 * 1024 * 3},
        {"rgb-alpha-masked.png", 2, TEX_ALPHA | TEX_MASKED, 1024 * 1024 * 3},
        {"rgba-masked.png", 6, TEX_MASKED, 0},  // the decoded image is the texture's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir_.Write(c.file, EncodePng(1024, 1024, c.colour_type, Smooth));
        AllocationLimit watch;
        TexturePtr t = TTexture::LoadTexture(c.file, c.flags);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->no_mipmaps, 10);
        // The decoded image beside its RGBA form, or the RGBA form beside its mip chain.
        const std::size_t held = std::max(c.decoded + rgba, rgba + rgba / 3);
        EXPECT_LT(watch.PeakHeld(), held + 256 * kKiB) << watch.PeakHeld();
        t->FreeTexture();
    }
    EXPECT_TRUE(log_.empty());
}

// The first listed texture, in list order, with probe's settings: what TexInList must find.
TexturePtr FirstEqualByWalk(const TTexture& probe) {
    for (const auto& t : TGlobal::loaded_textures)
        if (TTextureList::SameSettings(*t, probe)) return t;
    return nullptr;
}

// Calls attempt(n, failed) for n = 1, 2, ...: each fails the nth allocation of its load
// (AllocationFailure(n)) and sets `failed` when that allocation was asked for. Stops after the
// first load that got every allocation, or at a fatal failure; returns the number failed.
template <class Attempt>
std::size_t FailEachAllocationInTurn(Attempt attempt) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        bool failed = false;
        attempt(n, failed);
        if (!failed || ::testing::Test::HasFatalFailure()) return n - 1;
        if (n == 5000) {
            ADD_FAILURE() << "the load allocates without end";
            return n;
        }
    }
}

// A listed texture passed to a loader is re-indexed under the settings the loader writes into
// it, whichever allocation of the load fails: TexInList answers as a walk of the list after
// each failure (the texture passed in is left as the load left it).
TEST_F(TextureLowMemoryGL, ALoadIntoAListedTextureKeepsTheIndexWhicheverAllocationFails) {
    dir_.Write("a.png", EncodePng(8, 8, 0, Smooth));
    dir_.Write("b.png", EncodePng(8, 8, 0, Smooth));
    dir_.Write("faces.png", EncodePng(6 * 8, 8, 0, Smooth));
    const PixmapPtr image = pixmap_create(8, 8, PF_RGBA8888);
    ASSERT_TRUE(image);
    struct Case {
        const char* what;
        std::function<TexturePtr(const TexturePtr& given)> load;
    };
    const Case cases[] = {
        {"LoadTexture", [](const TexturePtr& given) { return TTexture::LoadTexture("b.png", TEX_MASKED, given); }},
        {"LoadCubeMapTexture",
         [](const TexturePtr& given) { return TTexture::LoadCubeMapTexture("faces.png", TEX_CUBE_MAP, given); }},
        {"LoadTexturePixMap",
         [&image](const TexturePtr& given) { return PixTTexture::LoadTexturePixMap(*image, TEX_MASKED, given); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t failures = FailEachAllocationInTurn([&](std::size_t n, bool& failed) {
            ResetWorld();
            TexturePtr given = TTexture::LoadTexture("a.png", 0);
            ASSERT_TRUE(given);
            ASSERT_TRUE(TTexture::LoadTexture("a.png", 0));  // listed after it, with its settings
            ASSERT_TRUE(TTexture::LoadTexture("b.png", TEX_MASKED));  // with LoadTexture's new settings
            const TTexture old = *given;
            {
                AllocationFailure failure(n);
                c.load(given);
                failed = failure.Failed();
            }
            EXPECT_TRUE(TGlobal::loaded_textures.Contains(given.get()));
            // Its settings now first: a search under its old ones re-indexes a stale entry.
            std::vector<TTexture> probes = {*given, old};
            for (const auto& t : TGlobal::loaded_textures) probes.push_back(*t);
            for (const TTexture& probe : probes)
                EXPECT_EQ(probe.TexInList().get(), FirstEqualByWalk(probe).get())
                    << "settings of " << probe.file << ", flags " << probe.flags;
        });
        EXPECT_GT(failures, 10u);
    }
}

// FNV-1a of what the GL names of t hold: every level of each frame, or each face of a cube map.
std::uint64_t StorageHash(const TTexture& t) {
    const bool cube = t.flags & TEX_CUBE_MAP;
    const GLenum binding = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const std::vector<GLenum> targets =
        cube ? std::vector<GLenum>{GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}
             : std::vector<GLenum>{GL_TEXTURE_2D};
    std::uint64_t hash = 14695981039346656037ull;
    std::vector<std::uint8_t> pixels;
    for (const GLuint name : t.gltex) {
        if (!glIsTexture(name)) continue;
        glBindTexture(binding, name);
        for (const GLenum target : targets)
            for (int level = 0; level <= t.no_mipmaps; ++level) {
                GLint w = 0, h = 0;
                glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
                glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
                pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
                if (!pixels.empty()) glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                for (const std::uint8_t b : pixels) hash = (hash ^ b) * 1099511628211ull;
            }
    }
    glBindTexture(binding, 0);
    return hash;
}

// What a load that gives null must leave of a texture: its compared settings, file names,
// images and GL names (each still a texture) with what they hold.
std::string Held(const TTexture& t) {
    std::ostringstream out;
    out << t.file << " | " << t.file_abs << " | flags " << t.flags << ", blend " << t.blend << ", coords " << t.coords
        << ", scale " << t.u_scale << " " << t.v_scale << ", position " << t.u_pos << " " << t.v_pos << ", angle "
        << t.angle << " | " << t.width << " x " << t.height << ", " << t.no_frames << " frames, last level "
        << t.no_mipmaps << ", pixmap " << t.pixmap.get() << " | names";
    for (const unsigned name : t.gltex) out << " " << name << (glIsTexture(name) ? "" : " (deleted)");
    out << " of context " << t.gl_generation << ", storage " << t.gl_width << " x " << t.gl_height << " to level "
        << t.gl_last_level << ", holding " << StorageHash(t);
    return out.str();
}

std::vector<const TTexture*> Listed() {
    std::vector<const TTexture*> listed;
    for (const auto& t : TGlobal::loaded_textures) listed.push_back(t.get());
    return listed;
}

// The GL name the next glGenTextures gives; names a load makes come from there on.
GLuint NextTextureName() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glDeleteTextures(1, &name);
    return name;
}

// Texture names in use among the 64 from `first` on.
std::vector<GLuint> TextureNamesInUse(GLuint first) {
    std::vector<GLuint> in_use;
    for (GLuint name = first; name < first + 64; ++name)
        if (glIsTexture(name)) in_use.push_back(name);
    return in_use;
}

// A load that fails for memory, whichever of its allocations fails, and also when every
// allocation from there on fails (its failure handler's included), gives null without
// throwing and changes nothing: a texture passed in keeps its settings, file names, images
// and GL names with what they hold (also those a build borrowed to refill, whose frames are
// all refilled or none), the list and its index stay as they were, and no GL name made on
// the way is kept. The file names are too long for a string to hold in place.
TEST_F(TextureLowMemoryGL, ALoadThatFailsForMemoryChangesNothingWhicheverAllocationFails) {
    const std::string square = "an-image-of-eight-by-eight.png", other = "another-image-of-eight-by-eight.png",
                      wide = "an-image-of-sixteen-by-eight.png", other_wide = "another-image-of-sixteen-by-eight.png",
                      faces = "six-faces-of-eight-by-eight.png";
    dir_.Write(square, EncodePng(8, 8, 0, Smooth));
    dir_.Write(other, EncodePng(8, 8, 2, Smooth));
    dir_.Write(wide, EncodePng(16, 8, 0, Smooth));
    dir_.Write(other_wide, EncodePng(16, 8, 2, Smooth));
    dir_.Write(faces, EncodePng(6 * 8, 8, 0, Smooth));
    const PixmapPtr image = pixmap_create(8, 8, PF_RGBA8888), wide_image = pixmap_create(16, 8, PF_RGBA8888);
    ASSERT_TRUE(image && wide_image);
    using Given = std::function<TexturePtr()>;
    using Load = std::function<TexturePtr(const TexturePtr& given)>;
    const Given none = [] { return TexturePtr(); };
    const Given square_texture = [&] { return TTexture::LoadTexture(square, 0); };
    struct Case {
        const char* what;
        Given given;
        Load load;
    };
    const Case cases[] = {
        {"LoadTexture, a new texture", none,
         [&](const TexturePtr& given) { return TTexture::LoadTexture(other, TEX_MASKED, given); }},
        {"LoadTexture into a texture of the image's shape (refilled)", square_texture,
         [&](const TexturePtr& given) { return TTexture::LoadTexture(other, TEX_MASKED, given); }},
        {"LoadTexture into a texture of another shape", square_texture,
         [&](const TexturePtr& given) { return TTexture::LoadTexture(wide, 0, given); }},
        {"LoadTexture into an unlisted texture",
         [&] {
             TexturePtr t = square_texture();
             TGlobal::loaded_textures.RemoveAll(t.get());
             return t;
         },
         [&](const TexturePtr& given) { return TTexture::LoadTexture(other, TEX_MASKED, given); }},
        {"LoadAnimTexture, two frames into two of their shape (refilled)",
         [&] { return TTexture::LoadAnimTexture(wide, 0, 8, 8, 0, 2); },
         [&](const TexturePtr& given) {
             return TTexture::LoadAnimTexture(other_wide, TEX_MASKED, 8, 8, 0, 2, given);
         }},
        {"LoadCubeMapTexture, a new texture", none,
         [&](const TexturePtr& given) { return TTexture::LoadCubeMapTexture(faces, TEX_CUBE_MAP, given); }},
        {"LoadCubeMapTexture into a 2D texture", square_texture,
         [&](const TexturePtr& given) { return TTexture::LoadCubeMapTexture(faces, TEX_CUBE_MAP, given); }},
        {"LoadCubeMapTexture into a cube map", [&] { return TTexture::LoadCubeMapTexture(faces, TEX_CUBE_MAP); },
         [&](const TexturePtr& given) {
             return TTexture::LoadCubeMapTexture(faces, TEX_CUBE_MAP | TEX_MASKED, given);
         }},
        {"LoadTexturePixMap, a new texture", none,
         [&](const TexturePtr& given) { return PixTTexture::LoadTexturePixMap(*image, 0, given); }},
        {"LoadTexturePixMap into a texture of its shape (refilled)", square_texture,
         [&](const TexturePtr& given) { return PixTTexture::LoadTexturePixMap(*image, TEX_MASKED, given); }},
        {"LoadAnimTexturePixMap into a texture of another frame count", square_texture,
         [&](const TexturePtr& given) {
             return PixTTexture::LoadAnimTexturePixMap(*wide_image, 0, 8, 8, 0, 2, given);
         }},
    };
    using Later = AllocationFailure::Later;
    for (const Case& c : cases) {
        for (const Later later : {Later::served, Later::refused}) {
            SCOPED_TRACE(std::string(c.what) + (later == Later::refused ? ", every later one failing too" : ""));
            const std::size_t failures = FailEachAllocationInTurn([&](std::size_t n, bool& failed) {
                ResetWorld();
                const TexturePtr given = c.given();
                ASSERT_TRUE(square_texture());  // listed after it
                const std::string held = given ? Held(*given) : std::string();
                const std::vector<const TTexture*> listed = Listed();
                const GLuint next_name = NextTextureName();
                const std::vector<GLuint> names_in_use = TextureNamesInUse(next_name);
                TexturePtr loaded;
                bool escaped = false;
                {
                    AllocationFailure failure(n, later);
                    try {
                        loaded = c.load(given);
                    } catch (const std::bad_alloc&) {
                        escaped = true;
                    }
                    failed = failure.Failed();
                }
                if (!failed) {  // every allocation of the load has failed in turn
                    EXPECT_TRUE(loaded);
                    return;
                }
                EXPECT_FALSE(escaped) << "std::bad_alloc escaped";
                EXPECT_FALSE(loaded);
                if (given) {
                    EXPECT_EQ(Held(*given), held);
                }
                EXPECT_EQ(Listed(), listed);
                for (const auto& t : TGlobal::loaded_textures)
                    EXPECT_EQ(t->TexInList().get(), FirstEqualByWalk(*t).get()) << "settings of " << t->file;
                EXPECT_EQ(TextureNamesInUse(next_name), names_in_use) << "GL names the load made are kept";
            });
            EXPECT_GT(failures, 10u);
        }
    }
}

}  // namespace
