/*
 * Tests the texture class through its static helpers (power-of-two rounding, frame layout checks,
 * path handling, file lookup, alpha preparation) and through the engine-wide loaded texture list
 * that TexInList searches by file and settings. The list and the engine-wide filters are shared
 * state, so the filter fixture restores the start-up filter in TearDown, and every list test ends
 * with FreeTexture or ResetWorld to leave the list empty for the next. Many list tests compare
 * TexInList with FirstEqualByWalk, a plain scan of the list, so whatever TexInList uses to search
 * must answer as list order does. File tests run in a temporary working directory set up by their
 * fixture.
 */
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <unistd.h>

#include "engine/Global.h"
#include "engine/TextureFilter.h"
#include "platform/system.h"
#include "support/world.h"

using namespace kestrel;

namespace fs = std::filesystem;

namespace {

TEST(Texture, Pow2Size) {
    // Values at or below 1 give 1, and any larger value gives the smallest power of two not below
    // it: 3 gives 4, 256 stays 256, and 257 gives 512.
    const std::vector<std::pair<int, int>> cases = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {256, 256}, {257, 512}};
    for (auto [n, expected] : cases) EXPECT_EQ(TTexture::Pow2Size(n), expected) << n;
}

TEST(Texture, FrameLayoutValid) {
    struct Case {
        int image_w, image_h, frame_w, frame_h, first, count;
        bool valid;
    };
    // Frame width and height of 0 together make the whole image one frame, while one zero alone is
    // invalid. A frame larger than the image (65 > 64, 33 > 32) is invalid, and first must be at
    // least 0 and count at least 1. A 64x32 image in 16x16 frames holds 8 frames, so first 5 with
    // count 3 just fits. Sizes are judged after rounding up: 16385 square rounds to 32768 square
    // and fails as a single frame, yet passes when cut into 16384-square frames.
    const std::vector<Case> cases = {
        {64, 32, 0, 0, 0, 1, true},      {64, 32, 16, 16, 5, 3, true},  {64, 32, 64, 32, 0, 1, true},
        {64, 32, 16, 0, 0, 1, false},    {64, 32, 0, 16, 0, 1, false},  {64, 32, 65, 16, 0, 1, false},
        {64, 32, 16, 33, 0, 1, false},   {64, 32, 16, 16, -1, 1, false}, {64, 32, 16, 16, 0, 0, false},
        {20000, 100, 0, 0, 0, 1, true},  // 32768 x 128 after rounding up
        {16385, 16385, 0, 0, 0, 1, false},  // 32768 x 32768 RGBA is over 2 GiB
        {16385, 16385, 16384, 16384, 0, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTexture::FrameLayoutValid(c.image_w, c.image_h, c.frame_w, c.frame_h, c.first, c.count), c.valid)
            << c.image_w << "x" << c.image_h << " frames " << c.frame_w << "x" << c.frame_h << " first " << c.first
            << " count " << c.count;
}

TEST(Texture, MipmapSizes) {
    struct Case {
        int width, height, no_mipmaps, level, mip_width, mip_height;
    };
    // Each level halves both sides: 512x256 at level 2 gives 128x64. A side stops at 1, so level 8
    // gives 2x1 and level 9 gives 1x1, and 8x2 at level 2 gives 2x1. Levels below 0 or above
    // no_mipmaps give 0x0, as does any level above 0 when no_mipmaps is 0.
    const std::vector<Case> cases = {
        {512, 256, 9, 0, 512, 256}, {512, 256, 9, 2, 128, 64}, {512, 256, 9, 8, 2, 1},
        {512, 256, 9, 9, 1, 1},     {512, 256, 9, 10, 0, 0},   {512, 256, 9, -1, 0, 0},
        {512, 256, 0, 1, 0, 0},     {8, 2, 3, 2, 2, 1},
    };
    for (const Case& c : cases) {
        // A bare texture with only the three fields that MipmapWidth and MipmapHeight read.
        TTexture t;
        t.width = c.width;
        t.height = c.height;
        t.no_mipmaps = c.no_mipmaps;
        EXPECT_EQ(t.MipmapWidth(c.level), c.mip_width) << c.width << "x" << c.height << " level " << c.level;
        EXPECT_EQ(t.MipmapHeight(c.level), c.mip_height) << c.width << "x" << c.height << " level " << c.level;
    }
}

TEST(Texture, StoredCoordinateSettings) {
    TTexture t;
    // The setters store derived values rather than their arguments: scale is kept as reciprocals
    // (2 and 4 become 0.5 and 0.25), position is negated (0.25 and -1 become -0.25 and 1), and the
    // angle is kept as given.
    t.ScaleTexture(2, 4);
    t.PositionTexture(0.25f, -1);
    t.RotateTexture(30);
    EXPECT_FLOAT_EQ(t.u_scale, 0.5f);
    EXPECT_FLOAT_EQ(t.v_scale, 0.25f);
    EXPECT_FLOAT_EQ(t.u_pos, -0.25f);
    EXPECT_FLOAT_EQ(t.v_pos, 1.0f);
    EXPECT_FLOAT_EQ(t.angle, 30.0f);
}

// Leaves the engine-wide filters as the graphics start-up makes them.
class TextureFilters : public ::testing::Test {
protected:
    void TearDown() override {
        ResetWorld();
        // Re-adds the single empty-text filter with flags 9, which the first FlagsAddedByName case
        // shows ORs 9 into every file's flags.
        TTexture::TextureFilter("", 9);
    }
};

TEST_F(TextureFilters, FlagsAddedByName) {
    struct Filter {
        const char* text;
        int flags;
    };
    struct Case {
        std::vector<Filter> filters;
        const char* file;
        int flags, expected;
    };
    // A filter's text matches as a case-sensitive substring of the file name, so ".png" misses
    // "MOON1.PNG". The flags of every matching filter are ORed in: "moon" and "1.p" give 16 | 32 =
    // 48, while "crater" adds nothing. A duplicated filter counts twice in Count but still ORs the
    // same bit, so 1 | 4 = 5. The empty text matches every name, and a text longer than the name
    // matches none.
    const std::vector<Case> cases = {
        {{{"", 9}}, "a.png", 0, 9},
        {{{"", 9}}, "a.png", 2, 11},
        {{}, "a.png", 0, 0},
        {{{".png", 4}}, "textures/moon1.png", 0, 4},
        {{{".png", 4}}, "TEXTURES/MOON1.PNG", 0, 0},
        {{{".png", 4}, {".png", 4}}, "moon1.png", 1, 5},
        {{{"moon", 16}, {"1.p", 32}, {"crater", 64}}, "moon1.png", 0, 48},
        {{{"moon1.png.", 2}}, "moon1.png", 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with no filters. The Count check that follows shows that duplicate
        // filters are kept as separate entries.
        TTexture::ClearTextureFilters();
        for (const Filter& f : c.filters) TTexture::TextureFilter(f.text, f.flags);
        EXPECT_EQ(TGlobal::texture_filters.Count(), c.filters.size());
        TTexture t;
        t.file = c.file;
        t.flags = c.flags;
        t.FilterFlags();
        EXPECT_EQ(t.flags, c.expected) << c.file << " with " << c.filters.size() << " filters";
    }
}

TEST(Texture, TexInListMatchesFileAndSettingsButNotCoords) {
    auto listed = std::make_shared<TTexture>();
    listed->file = "rock.png";
    listed->flags = 9;
    listed->ScaleTexture(2, 2);
    // Listed directly with flags 9 and scale 2, which is stored as 0.5.
    TGlobal::loaded_textures.AddLast(listed);

    struct Case {
        const char* what;
        void (*change)(TTexture&);
        bool found;
    };
    // TexInList compares the file (case-sensitively), flags, blend, scale, position and angle, and
    // ignores coords.
    const std::vector<Case> cases = {
        {"equal", [](TTexture&) {}, true},
        {"coords", [](TTexture& t) { t.coords = 1; }, true},
        {"file case", [](TTexture& t) { t.file = "Rock.png"; }, false},
        {"flags", [](TTexture& t) { t.flags = 11; }, false},
        {"blend", [](TTexture& t) { t.blend = 3; }, false},
        {"scale", [](TTexture& t) { t.u_scale = 1.0f; }, false},
        {"position", [](TTexture& t) { t.v_pos = 0.5f; }, false},
        {"angle", [](TTexture& t) { t.angle = 90.0f; }, false},
    };
    for (const Case& c : cases) {
        // The probe is an unlisted copy, so a hit returns the listed shared pointer itself.
        TTexture probe = *listed;
        c.change(probe);
        EXPECT_EQ(probe.TexInList(), c.found ? listed : nullptr) << c.what;
    }
    // FreeTexture both unlists the texture and empties its gltex, and it leaves the global list
    // empty for later tests.
    listed->FreeTexture();
    EXPECT_FALSE(TGlobal::loaded_textures.Contains(listed.get()));
    EXPECT_TRUE(listed->gltex.empty());
}

// The first listed texture equal to `probe` by a plain walk of the list, comparing what
// TexInList compares.
TexturePtr FirstEqualByWalk(const TTexture& probe) {
    // Plain == on floats makes 0 equal -0 and makes NaN equal nothing; this is the reference that
    // TexInList is checked against.
    for (const auto& t : TGlobal::loaded_textures)
        if (t->file == probe.file && t->flags == probe.flags && t->blend == probe.blend &&
            t->u_scale == probe.u_scale && t->v_scale == probe.v_scale && t->u_pos == probe.u_pos &&
            t->v_pos == probe.v_pos && t->angle == probe.angle)
            return t;
    return nullptr;
}

// A new listed texture of `file` at offset u_pos.
TexturePtr Listed(const std::string& file, float u_pos = 0) {
    auto t = std::make_shared<TTexture>();
    t->file = file;
    t->u_pos = u_pos;
    // AddLast appends, so list order is creation order unless a texture is added again.
    TGlobal::loaded_textures.AddLast(t);
    return t;
}

// TexInList finds through the list's index what a walk of the list finds: the first equal
// texture in list order, whatever was listed again, changed or freed before.
TEST(Texture, TexInListAnswersAsAWalkOfTheList) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // Lists textures; sets the probe and the texture it must find (null: none).
        std::function<void(TTexture& probe, TexturePtr& expected)> run;
    };
    const std::vector<Case> cases = {
        {"equal textures, the first listed twice",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a");
             Listed("a");
             // Listing `expected` a second time at the end must not move it behind the other "a".
             TGlobal::loaded_textures.AddLast(expected);
             probe = *expected;
         }},
        {"the first equal after frees in the middle",
         [](TTexture& probe, TexturePtr& expected) {
             auto first = Listed("a");
             Listed("b");
             auto second = Listed("a");
             expected = Listed("a");
             TGlobal::loaded_textures.AddLast(first);
             probe = *first;
             // The list was first, b, second, expected, first. Freeing removes both entries of
             // `first` and the single entry of `second`, leaving b then expected, so the probe's
             // "a" must find `expected`.
             first->FreeTexture();
             second->FreeTexture();
         }},
        {"TextureBlend makes a listed texture equal to a later one",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a");
             auto later = Listed("a");
             // Changing `later` first and `expected` second checks that each setter updates what
             // TexInList searches, so that the earlier-listed `expected` still wins.
             later->TextureBlend(3);
             expected->TextureBlend(3);
             probe = *later;
         }},
        {"ScaleTexture likewise",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a");
             auto later = Listed("a");
             later->ScaleTexture(2, 4);
             expected->ScaleTexture(2, 4);
             probe = *later;
         }},
        {"PositionTexture likewise",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a", 1);
             auto later = Listed("a", 2);
             // PositionTexture negates, so u_pos becomes 2, matching `later`. The v_pos it stores
             // is -0, which equals later's 0.
             expected->PositionTexture(-2, 0);
             probe = *later;
         }},
        {"RotateTexture likewise",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a");
             auto later = Listed("a");
             later->RotateTexture(30);
             expected->RotateTexture(30);
             probe = *later;
         }},
        {"a setter takes a listed texture away from its old settings",
         [](TTexture& probe, TexturePtr& expected) {
             auto moved = Listed("a");
             probe = *moved;
             // After the rotation, `moved` no longer has the probe's angle of 0, so nothing is
             // found.
             moved->RotateTexture(30);
             expected = nullptr;
         }},
        {"0 equals -0",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a", -0.0f);
             expected->RotateTexture(0.0f);
             probe = *expected;
             // The listed texture has u_pos -0 and angle 0, and the probe has +0 and -0; TexInList
             // must not tell the signs apart.
             probe.u_pos = 0.0f;
             probe.angle = -0.0f;
         }},
        {"NaN equals nothing, itself included",
         [nan](TTexture& probe, TexturePtr& expected) {
             // A NaN u_pos never compares equal, so even a probe built from the same values finds
             // nothing.
             Listed("a", nan);
             probe.file = "a";
             probe.u_pos = nan;
             expected = nullptr;
         }},
        {"coords are not compared",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a");
             expected->TextureCoords(1);
             probe = *expected;
             probe.coords = 0;
         }},
        {"ClearWorld, then equal settings listed anew",
         [](TTexture& probe, TexturePtr& expected) {
             auto cleared = Listed("a");
             // ClearWorld with its third argument set frees the listed textures. The later
             // FreeTexture of the already unlisted `cleared` must not remove the new, equal "a".
             TGlobal::ClearWorld(0, 0, 1);
             EXPECT_FALSE(TGlobal::loaded_textures.Contains(cleared.get()));
             expected = Listed("a");
             probe = *cleared;
             cleared->FreeTexture();  // freed already: the new list keeps its texture
             EXPECT_EQ(TGlobal::loaded_textures.Count(), 1u);
         }},
        {"settings written directly, then SettingsChanged",
         [](TTexture& probe, TexturePtr& expected) {
             expected = Listed("a");
             auto later = Listed("b");
             expected->file = "b";
             expected->flags = 9;
             later->flags = 9;
             // Direct writes are registered only by SettingsChanged. After it, `expected` is now
             // "b" with flags 9 and listed before `later`, so it is found first.
             expected->SettingsChanged();
             later->SettingsChanged();
             probe = *later;
         }},
        {"a listed texture listed again under new settings",
         [](TTexture& probe, TexturePtr& expected) {
             auto first = Listed("b");
             expected = Listed("a");
             expected->file = "b";
             // `expected` is now listed twice: once under its old settings and once at the end as
             // "b". `first` precedes both and is found, and after it is freed the walk finds
             // `expected`.
             TGlobal::loaded_textures.AddLast(expected);
             probe = *first;
             EXPECT_EQ(probe.TexInList(), first);
             first->FreeTexture();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTexture probe;
        TexturePtr expected;
        c.run(probe, expected);
        EXPECT_EQ(probe.TexInList(), expected);
        EXPECT_EQ(FirstEqualByWalk(probe), expected);
        // Every listed texture's own settings, and the same with coords changed, find what a walk finds.
        for (const auto& t : TGlobal::loaded_textures.ToVector()) {
            TTexture same = *t;
            EXPECT_EQ(same.TexInList(), FirstEqualByWalk(same));
            same.coords = 1 - same.coords;
            EXPECT_EQ(same.TexInList(), FirstEqualByWalk(same));
        }
        // The cases share the global list, so each one starts from an empty world.
        ResetWorld();
    }
}

// Settings written directly without SettingsChanged may hide a listed texture from TexInList,
// but it is never found under settings it no longer has.
TEST(Texture, TexInListNeverFindsATextureUnderOldSettings) {
    auto written = Listed("a");
    const TTexture old = *written;
    // A direct write with no SettingsChanged.
    written->file = "b";
    // The old settings ("a") must not find the texture, even before it is registered under "b".
    EXPECT_EQ(old.TexInList(), nullptr);
    written->SettingsChanged();
    TTexture now = *written;
    EXPECT_EQ(now.TexInList(), written);
    ResetWorld();
}

// FilterFlags ORs into flags, a compared setting: a listed texture is found under the flags
// it gives, as after the setters, and no longer under the flags it had.
TEST_F(TextureFilters, FilterFlagsKeepsAListedTextureFindable) {
    TTexture::ClearTextureFilters();
    // After the reset, ".png" is the only filter, so FilterFlags on "moon.png" adds exactly
    // TEX_MASKED.
    TTexture::TextureFilter(".png", TEX_MASKED);
    auto filtered = std::make_shared<TTexture>();
    filtered->file = "moon.png";
    filtered->flags = TEX_COLOR;
    TGlobal::loaded_textures.AddLast(filtered);
    // `later` already carries the flags that `filtered` will gain, so the test can check that the
    // earlier-listed `filtered` wins once FilterFlags has run.
    auto later = Listed("moon.png");  // listed after it, with the flags it gets
    later->flags = TEX_COLOR | TEX_MASKED;
    later->SettingsChanged();
    const TTexture old = *filtered;
    // FilterFlags changes a compared setting and must update what TexInList searches, just as the
    // setters do.
    filtered->FilterFlags();
    ASSERT_EQ(filtered->flags, TEX_COLOR | TEX_MASKED);
    const TTexture now = *filtered;
    EXPECT_EQ(now.TexInList().get(), filtered.get());
    EXPECT_EQ(FirstEqualByWalk(now).get(), filtered.get());
    EXPECT_EQ(old.TexInList().get(), nullptr);
    // A filter that adds nothing new changes nothing.
    TTexture::TextureFilter("moon", TEX_COLOR);
    filtered->FilterFlags();
    EXPECT_EQ(filtered->flags, TEX_COLOR | TEX_MASKED);
    EXPECT_EQ(now.TexInList().get(), filtered.get());
}

// FreeTexture leaves every place of a texture listed more than once, and only those.
TEST(Texture, FreeTextureOfATextureListedTwice) {
    auto twice = Listed("a");
    auto other = Listed("a");
    TGlobal::loaded_textures.AddLast(twice);
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 3u);
    // Both of the twice-listed entries go, and `other` is left.
    twice->FreeTexture();
    EXPECT_EQ(TGlobal::loaded_textures.ToVector(), std::vector<TexturePtr>{other});
    EXPECT_FALSE(TGlobal::loaded_textures.Contains(twice.get()));
    // A copy of the freed texture now finds only `other`.
    EXPECT_EQ(TTexture(*twice).TexInList(), other);
    twice->FreeTexture();  // unlisted: nothing more to leave
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 1u);
    TGlobal::loaded_textures.AddLast(twice);  // a freed texture may be listed again
    other->FreeTexture();
    // Once `other` is freed, the relisted `twice` is the only match.
    EXPECT_EQ(TTexture(*other).TexInList(), twice);
    ResetWorld();
}

TEST(Texture, FileAbs) {
    // Relative names are joined to the working directory with '/', and backslashes become '/'.
    // Names starting with '/' or a drive letter are kept apart from that slash conversion.
    const std::string cwd = fs::current_path().string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.png", cwd + "/a.png"},
        {"textures/a.png", cwd + "/textures/a.png"},
        {"textures\\a.png", cwd + "/textures/a.png"},
        {"/srv/tex/a.png", "/srv/tex/a.png"},
        {"C:\\tex\\a.png", "C:/tex/a.png"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(TTexture::FileAbs(name), expected) << name;
}

// Runs in a fresh temporary directory holding "tex.png" and "sub/deep.png".
class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        old_dir_ = fs::current_path();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directories.
        dir_ = fs::temp_directory_path() / ("kestrel_texture_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "sub");
        // One byte is enough to make each file exist.
        std::ofstream(dir_ / "tex.png") << "x";
        std::ofstream(dir_ / "sub" / "deep.png") << "x";
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The old working directory is restored before removal, so the test directory is not the
        // current directory when it is deleted.
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
    }
    fs::path old_dir_, dir_;
};

TEST_F(TextureFiles, FileFindFallsBackToTheBareName) {
    struct Case {
        std::string name;
        int found;
        std::string after;
    };
    // A name that exists as given is kept and yields 1. Otherwise the path is cut at the last '/'
    // or '\\' and the bare name is tried in the working directory. If that also fails, FileFind
    // returns 0, leaves the name bare and logs one error with it. "deep.png" exists only under
    // sub, so it is not found, and the directory "sub" does not count as a file.
    const std::vector<Case> cases = {
        {"tex.png", 1, "tex.png"},
        {"sub/deep.png", 1, "sub/deep.png"},
        {"missing/dir/tex.png", 1, "tex.png"},
        {"C:\\art\\tex.png", 1, "tex.png"},
        {"a\\b/c\\tex.png", 1, "tex.png"},
        {"deep.png", 0, "deep.png"},
        {"other/deep.png", 0, "deep.png"},
        {"sub", 0, "sub"},
        {"", 0, ""},
    };
    std::vector<std::string> log;
    // The hook captures `log` by reference, so it is cleared at the end before `log` goes out of
    // scope.
    debug_log_set_hook([&](const std::string& text) { log.push_back(text); });
    for (const Case& c : cases) {
        log.clear();
        std::string name = c.name;
        EXPECT_EQ(TTexture::FileFind(name), c.found) << c.name;
        EXPECT_EQ(name, c.after) << c.name;
        const std::vector<std::string> want =
            c.found ? std::vector<std::string>{} : std::vector<std::string>{"ERROR: Cannot find texture: " + c.after};
        EXPECT_EQ(log, want) << c.name;
    }
    debug_log_set_hook({});
}

// Alpha from brightness only for images without their own alpha; the mask overrides both.
TEST(Texture, PreparePixmapAlpha) {
    struct Case {
        int format, flags;
        std::uint8_t alpha[3];  // of grey 0x808080 with alpha 0x40, white, black
    };
    // With no flags, RGB gets alpha 255. Flag 2 on RGB takes alpha from brightness (grey 128,
    // white 255, black 0), while images with their own alpha keep 0x40. Flag 4 makes black 0 and
    // everything else 255, even when flag 2 is also set. The output is always RGBA8888 and keeps
    // the colour.
    const std::vector<Case> cases = {
        {PF_RGB888, 0, {255, 255, 255}},   {PF_RGB888, 2, {128, 255, 0}},
        {PF_RGBA8888, 2, {0x40, 0x40, 0x40}}, {PF_BGRA8888, 2, {0x40, 0x40, 0x40}},
        {PF_RGB888, 4, {255, 255, 0}},     {PF_RGBA8888, 6, {255, 255, 0}},
    };
    // The top byte is alpha, as the >> 24 read below shows.
    const std::uint32_t source[3] = {0x40808080u, 0x40FFFFFFu, 0x40000000u};
    for (const Case& c : cases) {
        PixmapPtr image = pixmap_create(3, 1, c.format);
        for (int x = 0; x < 3; ++x) image->WritePixel(x, 0, source[x]);
        TTexture t;
        t.flags = c.flags;
        ASSERT_TRUE(t.PreparePixmap(image));
        ASSERT_NE(t.pixmap, nullptr);
        EXPECT_EQ(t.pixmap->format, PF_RGBA8888);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(t.pixmap->ReadPixel(x, 0) >> 24, c.alpha[x]) << "format " << c.format << " flags " << c.flags
                                                                    << " x " << x;
        EXPECT_EQ(t.pixmap->ReadPixel(0, 0) & 0xFFFFFFu, 0x808080u);
    }
}

// A valid grey image whose RGBA form is too large to hold: every preparation fails cleanly
// and the texture keeps the image it had.
TEST(Texture, PreparePixmapRefusesWhatCannotBeHeld) {
    std::uint8_t grey = 0x80;
    // The header claims 40000 x 40000, and the RGBA form would need 40000 * 40000 * 4 = 6.4e9
    // bytes, backed here by a single byte.
    auto huge = std::make_shared<TPixmap>();  // header only: no step reads a pixel before failing
    huge->width = 40000;
    huge->height = 40000;
    huge->pitch = 40000;
    huge->format = PF_I8;
    huge->pixels = &grey;
    for (int flags : {0, 2, 4, 6}) {  // plain, alpha, masked, both
        TTexture t;
        t.flags = flags;
        const PixmapPtr kept = pixmap_create(1, 1, PF_RGBA8888);
        t.pixmap = kept;
        // Failing must leave the previously set pixmap in place.
        EXPECT_FALSE(t.PreparePixmap(huge)) << "flags " << flags;
        EXPECT_EQ(t.pixmap, kept) << "flags " << flags;
    }
    // ApplyAlpha refuses the same image and returns null.
    EXPECT_EQ(TTexture::ApplyAlpha(huge), nullptr);
}

}  // namespace
