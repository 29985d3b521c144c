#include <GL/glew.h>

#include "engine/Texture.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "engine/Brush.h"
#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/TextureFilter.h"
#include "engine/TextureLevels.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/system.h"

namespace kestrel {

namespace {

bool FormatHasAlpha(int format) {
    return format == PF_A8 || format == PF_BGRA8888 || format == PF_RGBA8888;
}

void SetUnpackRowLength(const TPixmap& img) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, img.pitch / img.BytesPerPixel());
}

// Creating and loading order of cube faces in the image.
constexpr GLenum kLoadFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
};
// BackBufferToTex swaps the two y faces.
constexpr GLenum kCopyFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
};

// Deletes every GL name of the texture and empties gltex. Names of a closed context died
// with it and are only forgotten.
void DeleteNames(TTexture& t) {
    graphics_delete_names(GL_NAME_TEXTURE, t.gl_generation, t.gltex.data(), static_cast<int>(t.gltex.size()));
    t.gltex.clear();
    t.gl_width = t.gl_height = t.gl_last_level = 0;
}

// Shape of the 2D storage a frame of w x h takes: powers of two, and the last mip level.
struct Shape2D {
    int width, height, last_level;
    bool operator==(const Shape2D&) const = default;
};

Shape2D FrameShape(int w, int h, int flags) {
    Shape2D shape{TTexture::Pow2Size(w), TTexture::Pow2Size(h), 0};
    if (flags & TEX_MIPMAPPED)
        for (int side = std::max(shape.width, shape.height); side > 1; side /= 2) ++shape.last_level;
    return shape;
}

bool HoldsShape(const TTexture& t, const Shape2D& shape) {
    return t.gl_generation == graphics_context_generation() && t.gl_width != 0 &&
           Shape2D{t.gl_width, t.gl_height, t.gl_last_level} == shape;
}

// True when t's names are frame_count names of this context holding storage of frames of
// frame_width x frame_height under `flags`: an upload of those frames refills it in place.
bool HoldsFrames(const TTexture& t, int frame_width, int frame_height, int frame_count, int flags) {
    return t.gltex.size() == static_cast<std::size_t>(frame_count) &&
           HoldsShape(t, FrameShape(frame_width, frame_height, flags));
}

// Makes the current context the texture's: names of an older one are forgotten (zeroed, the
// slots kept) so that no name of two contexts is ever held at once.
void AdoptContext(TTexture& t) {
    const unsigned current = graphics_context_generation();
    if (t.gl_generation == current) return;
    graphics_delete_names(GL_NAME_TEXTURE, t.gl_generation, t.gltex.data(), static_cast<int>(t.gltex.size()));
    t.gl_generation = current;
    t.gl_width = t.gl_height = t.gl_last_level = 0;
}

// True when an RGBA8888 image of w x h, raised to powers of two, can be held (pixmap offsets
// are ints).
bool Pow2ImageFits(int w, int h) {
    if (w > (1 << 29) || h > (1 << 29)) return false;  // Pow2Size would leave int
    return static_cast<long long>(TTexture::Pow2Size(w)) * TTexture::Pow2Size(h) * 4 <= INT_MAX;
}

// Alpha from brightness, (r + g + b) / 3, written into an RGBA8888 image's own alpha.
void AlphaFromColour(TPixmap& p) {
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* d = p.RowAddress(y);
        for (int x = 0; x < p.width; ++x, d += 4) d[3] = static_cast<std::uint8_t>((d[0] + d[1] + d[2]) / 3);
    }
}

// The images of every level of a frame (TextureLevels), all held at once; empty when a level
// cannot be held.
std::vector<PixmapPtr> LevelImages(const PixmapPtr& frame, bool mipmapped) {
    std::vector<PixmapPtr> levels;
    TextureLevels chain(frame, mipmapped);
    do levels.push_back(chain.Image());
    while (chain.Next());
    if (!chain.Image()) levels.clear();  // a level could not be held
    return levels;
}

// Uploads a frame's LevelImages as frame `index` of t, as TTexture::UploadFrame describes;
// allocates nothing.
void UploadLevels(TTexture& t, const std::vector<PixmapPtr>& levels, int index) {
    AdoptContext(t);
    const Shape2D shape{levels[0]->width, levels[0]->height, static_cast<int>(levels.size()) - 1};
    GLuint& slot = t.gltex[static_cast<std::size_t>(index)];
    const bool same_shape = HoldsShape(t, shape);
    const bool refill = slot != 0 && same_shape;
    // The recorded shape is every name's: it stays known when the other names hold it too.
    bool alone = true;
    for (std::size_t k = 0; k < t.gltex.size(); ++k)
        if (k != static_cast<std::size_t>(index) && t.gltex[k] != 0) alone = false;
    GLuint name = slot;
    if (!refill) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The last level is named before level 0 arrives, so the driver allocates the chain once
    // (otherwise it holds a level-0-only copy beside the full chain: 64 MiB more at 4096 x 4096).
    if (!refill) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, shape.last_level);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const TPixmap& img = *levels[level];
        SetUnpackRowLength(img);
        if (refill)
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, img.width, img.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, img.pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, img.pixels);
    }
    t.width = shape.width;
    t.height = shape.height;
    t.no_mipmaps = shape.last_level;
    if (!refill) {
        graphics_delete_names(GL_NAME_TEXTURE, t.gl_generation, &slot, 1);  // the name it replaces
        slot = name;
    }
    if (same_shape || alone) {
        t.gl_width = shape.width;
        t.gl_height = shape.height;
        t.gl_last_level = shape.last_level;
    } else {
        t.gl_width = t.gl_height = t.gl_last_level = 0;
    }
}

// The common end of CreateTexture and CreateCubeMapTexture: an RGBA image of image_width x
// height, content unset, uploaded by `upload` on a scratch texture and then handed to tex (a
// new listed texture when null). Null, with the debug-log line, when it cannot be held.
template <class Upload>
std::shared_ptr<TTexture> CreateBlank(int image_width, int height, int flags, std::shared_ptr<TTexture> tex,
                                      Upload upload) {
    try {
        PixmapPtr image = pixmap_create(image_width, height, PF_RGBA8888, 4);
        if (!image) return nullptr;  // too large to hold
        TTexture staged;
        staged.flags = flags;
        staged.pixmap = std::move(image);
        if (!upload(staged)) {
            TTexture::LogNoMemory(tex ? std::string_view(tex->file) : std::string_view());
            return nullptr;
        }
        const bool made = !tex;
        if (made) tex = std::make_shared<TTexture>();
        tex->flags = flags;
        if (made)
            TGlobal::loaded_textures.AddLast(tex);
        else
            tex->SettingsChanged();
        tex->TakeFramesOf(staged);
        return tex;
    } catch (const std::bad_alloc&) {
        TTexture::LogNoMemory(tex ? std::string_view(tex->file) : std::string_view());
        return nullptr;
    }
}

}  // namespace

int TTexture::FreeTexture() {
    DeleteNames(*this);
    pixmap.reset();
    cube_pixmap.clear();
    // Last: the list may hold the last reference.
    if (TTextureList* list = listing.List()) list->RemoveAll(this);
    return 0;
}

std::shared_ptr<TTexture> TTexture::CreateTexture(int width, int height, int flags, int frames,
                                                  std::shared_ptr<TTexture> tex) {
    if (flags & TEX_CUBE_MAP) return CreateCubeMapTexture(width, height, flags, std::move(tex));
    if (width < 1 || height < 1 || frames < 1) return nullptr;  // no image to make
    if (!GLContextReady("CreateTexture")) return nullptr;
    if (static_cast<long long>(width) * frames > INT_MAX || !Pow2ImageFits(width, height))
        return nullptr;  // too large to hold
    // The frames sit side by side in one row of the image; its content is not set, so there
    // is nothing to prepare.
    return CreateBlank(width * frames, height, flags, std::move(tex),
                       [&](TTexture& staged) { return staged.UploadFrames(width, height, 0, frames); });
}

std::shared_ptr<TTexture> TTexture::LoadTexture(const std::string& file, int flags, std::shared_ptr<TTexture> tex,
                                                ImageFileRead* read) {
    return LoadAnimTexture(file, flags, 0, 0, 0, 1, std::move(tex), read);
}

std::shared_ptr<TTexture> TTexture::LoadAnimTexture(const std::string& file, int flags, int frame_width,
                                                    int frame_height, int first_frame, int frame_count,
                                                    std::shared_ptr<TTexture> tex, ImageFileRead* read) {
    if (flags & TEX_CUBE_MAP) return LoadCubeMapTexture(file, flags, std::move(tex), read);
    if (read) *read = ImageFileRead::not_read;
    if (!GLContextReady("LoadTexture")) return nullptr;
    std::string name;
    try {
        name = file;  // allocates for a long name
        if (!FileFind(name)) return nullptr;
        // Read, check, prepare and upload the image before anything is changed or listed.
        PixmapPtr image = pixmap_load(name);
        if (read) *read = image ? ImageFileRead::read : ImageFileRead::unreadable;
        if (!image) return nullptr;
        if (!FrameLayoutValid(image->width, image->height, frame_width, frame_height, first_frame, frame_count))
            return nullptr;
        TTexture staged;
        staged.file = name;
        staged.flags = flags;
        staged.FilterFlags();
        // All that allocates, listing included, comes before the build, which may refill
        // tex's storage in place.
        std::string file_abs = FileAbs(name);
        if (!tex) tex = std::make_shared<TTexture>();
        LoadListing listing(tex, true);
        if (!staged.BuildFrames(std::move(image), frame_width, frame_height, first_frame, frame_count, tex.get()))
            return nullptr;
        listing.Commit(staged, std::move(file_abs));
        return tex;
    } catch (const std::bad_alloc&) {
        LogNoMemory(name.empty() ? std::string_view(file) : std::string_view(name));
        return nullptr;
    }
}

std::shared_ptr<TTexture> TTexture::CreateCubeMapTexture(int width, int height, int flags,
                                                         std::shared_ptr<TTexture> tex) {
    if (width < 1 || height < 1) return nullptr;  // no faces to make
    if (!GLContextReady("CreateCubeMapTexture")) return nullptr;
    if (width > INT_MAX / 6 || !Pow2ImageFits(width, height)) return nullptr;  // too large to hold
    return CreateBlank(width * 6, height, flags, std::move(tex), [&](TTexture& staged) {
        staged.no_frames = 1;
        return staged.UploadCubeFaces(width, height);
    });
}

std::shared_ptr<TTexture> TTexture::LoadCubeMapTexture(const std::string& file, int flags,
                                                       std::shared_ptr<TTexture> tex, ImageFileRead* read) {
    if (read) *read = ImageFileRead::not_read;
    if (!GLContextReady("LoadCubeMapTexture")) return nullptr;
    std::string name;
    try {
        name = file;  // allocates for a long name
        if (!FileFind(name)) return nullptr;
        // Look for an equal listed texture with the settings the load would give.
        TTexture probe;
        if (tex) probe = *tex;
        probe.file = name;
        probe.file_abs = FileAbs(name);
        probe.flags = flags;
        probe.FilterFlags();
        std::shared_ptr<TTexture> found = probe.TexInList();
        if (found && found != tex) return found;

        PixmapPtr image = pixmap_load(name);
        if (read) *read = image ? ImageFileRead::read : ImageFileRead::unreadable;
        if (!image || image->width < 6 || !Pow2ImageFits(image->width / 6, image->height))
            return nullptr;  // unreadable, too narrow for six faces or too large to hold
        const int face_width = image->width / 6;
        const int face_height = image->height;
        TTexture staged;
        staged.file = name;
        staged.flags = probe.flags;
        if (!tex) tex = std::make_shared<TTexture>();
        // found is tex itself: listed under these settings already.
        LoadListing listing(tex, !found);
        if (!staged.BuildCubeFaces(std::move(image), face_width, face_height)) return nullptr;
        listing.Commit(staged, std::move(probe.file_abs));
        return tex;
    } catch (const std::bad_alloc&) {
        LogNoMemory(name.empty() ? std::string_view(file) : std::string_view(name));
        return nullptr;
    }
}

int TTexture::TextureBlend(int b) {
    blend = b;
    SettingsChanged();
    return 0;
}

int TTexture::TextureCoords(int c) {
    coords = c;
    return 0;
}

int TTexture::ScaleTexture(float u, float v) {
    u_scale = 1.0f / u;
    v_scale = 1.0f / v;
    SettingsChanged();
    return 0;
}

int TTexture::PositionTexture(float u, float v) {
    u_pos = -u;
    v_pos = -v;
    SettingsChanged();
    return 0;
}

int TTexture::RotateTexture(float a) {
    angle = a;
    SettingsChanged();
    return 0;
}

void TTexture::SettingsChanged() {
    if (TTextureList* list = listing.List()) list->Rekey(*this);
}

std::shared_ptr<TTexture> TTexture::GetBrushTexture(const std::shared_ptr<TBrush>& brush, int index) {
    if (!brush || index < 0 || index >= static_cast<int>(brush->tex.size())) return nullptr;  // no such slot
    return brush->tex[static_cast<std::size_t>(index)];
}

int TTexture::SetCubeFace(int face) {
    cube_face = face;
    return 0;
}

int TTexture::SetCubeMode(int mode) {
    cube_mode = mode;
    return 0;
}

int TTexture::BackBufferToTex(int level, int frame) {
    if (!GLContextReady("BackBufferToTex")) return 0;
    if (gl_generation != graphics_context_generation()) return 0;  // its names died with their context
    const int y = TGlobal::height - height;
    if (flags & TEX_CUBE_MAP) {
        if (gltex.empty() || cube_face < 0 || cube_face > 5) return 0;  // freed, or no such face
        glBindTexture(GL_TEXTURE_CUBE_MAP, gltex[0]);
        glCopyTexImage2D(kCopyFaceTargets[cube_face], level, GL_RGBA8, 0, y, width, height, 0);
        return 0;
    }
    if (frame < 0 || frame >= static_cast<int>(gltex.size())) return 0;  // freed, or no such frame
    glBindTexture(GL_TEXTURE_2D, gltex[static_cast<std::size_t>(frame)]);
    glCopyTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, 0, y, width, height, 0);
    gl_width = gl_height = gl_last_level = 0;  // the level is redefined: its storage is the copy's
    return 0;
}

namespace {
int MipSize(int size, int level, int last_level) {
    if (level < 0 || level > last_level) return 0;
    for (int i = 0; i < level; ++i) size = std::max(1, size / 2);
    return size;
}
}  // namespace

int TTexture::MipmapWidth(int level) const {
    return MipSize(width, level, no_mipmaps);
}

int TTexture::MipmapHeight(int level) const {
    return MipSize(height, level, no_mipmaps);
}

int TTexture::FileFind(std::string& name) {
    if (FileFound(name)) return 1;
    debug_log("ERROR: Cannot find texture: " + name);
    return 0;
}

int TTexture::FileFound(std::string& name) {
    if (file_is_regular(name)) return 1;
    const std::size_t back = name.rfind('\\');
    if (back != std::string::npos) name = name.substr(back + 1);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return file_is_regular(name) ? 1 : 0;
}

std::string TTexture::FileAbs(const std::string& name) {
    std::string abs = name;
    if (name.find(':') == std::string::npos && (name.empty() || name[0] != '/')) abs = current_dir() + "/" + name;
    std::replace(abs.begin(), abs.end(), '\\', '/');
    return abs;
}

std::shared_ptr<TTexture> TTexture::TexInList() const { return TGlobal::loaded_textures.Find(*this); }

int TTexture::ClearTextureFilters() {
    TGlobal::texture_filters.Clear();
    return 0;
}

int TTexture::TextureFilter(const std::string& text, int flags) {
    auto filter = std::make_shared<TTextureFilter>();
    filter->text = text;
    filter->flags = flags;
    TGlobal::texture_filters.AddLast(std::move(filter));
    return 0;
}

int TTexture::FilterFlags() {
    const int old = flags;
    for (const auto& filter : TGlobal::texture_filters) {
        if (file.find(filter->text) != std::string::npos) flags |= filter->flags;
    }
    if (flags != old) SettingsChanged();  // a listed texture stays findable, as after the setters
    return 0;
}

PixmapPtr TTexture::AdjustPixmap(const PixmapPtr& pixmap) {
    if (!pixmap) return nullptr;
    const int w = Pow2Size(pixmap->width);
    const int h = Pow2Size(pixmap->height);
    if (w == pixmap->width && h == pixmap->height) return pixmap;
    return pixmap_resize(*pixmap, w, h);
}

int TTexture::Pow2Size(int n) {
    int size = 1;
    while (size < n) size *= 2;
    return size;
}

PixmapPtr TTexture::ApplyAlpha(const PixmapPtr& pixmap) {
    if (!pixmap) return nullptr;
    PixmapPtr out = pixmap_convert(*pixmap, PF_RGBA8888);  // a copy when it is RGBA8888 already
    if (out) AlphaFromColour(*out);
    return out;  // null when no RGBA form can be held
}

bool TTexture::FrameLayoutValid(int image_width, int image_height, int frame_width, int frame_height,
                                int first_frame, int frame_count) {
    if (frame_width == 0 && frame_height == 0) {
        frame_width = image_width;
        frame_height = image_height;
    }
    return frame_width > 0 && frame_height > 0 && frame_width <= image_width && frame_height <= image_height &&
           first_frame >= 0 && frame_count >= 1 && Pow2ImageFits(frame_width, frame_height);
}

void TTexture::FrameCorner(int image_width, int image_height, int frame_width, int frame_height, int first_frame,
                           int frame, int& x, int& y) {
    if (frame_width == 0 && frame_height == 0) {
        frame_width = image_width;
        frame_height = image_height;
    }
    const long long per_row = image_width / frame_width;
    const long long rows = image_height / frame_height;
    // Frames run row by row from first_frame; past the last row they start again at the top
    // instead of leaving the image.
    const long long cell = first_frame % per_row + static_cast<long long>(frame);
    const long long row = ((first_frame / per_row) % rows + cell / per_row) % rows;
    x = static_cast<int>(cell % per_row) * frame_width;
    y = static_cast<int>(row) * frame_height;
}

bool TTexture::PreparePixmap(PixmapPtr image) {
    assert(image && "TTexture::PreparePixmap: null image");
    const bool had_alpha = FormatHasAlpha(image->format);
    // Every step after the conversion works on the image in place: an image without alpha
    // is always this texture's own conversion by then.
    if (image->format != PF_RGBA8888) image = pixmap_convert(*image, PF_RGBA8888);
    if (!image) return false;  // the RGBA form cannot be held
    if ((flags & TEX_ALPHA) && !had_alpha) AlphaFromColour(*image);
    if (flags & TEX_MASKED) pixmap_mask_in_place(*image, 0, 0, 0);
    pixmap = std::move(image);
    return true;
}

bool TTexture::UploadFrames(int frame_width, int frame_height, int first_frame, int frame_count) {
    if (!GLContextReady("UploadFrames")) return false;
    if (!pixmap ||
        !FrameLayoutValid(pixmap->width, pixmap->height, frame_width, frame_height, first_frame, frame_count))
        return false;
    if (frame_width == 0 && frame_height == 0) {
        frame_width = pixmap->width;
        frame_height = pixmap->height;
    }
    if (HoldsFrames(*this, frame_width, frame_height, frame_count, flags)) {
        // Every name holds a frame of this shape: each is refilled in place, once every frame's
        // levels are made, so that a frame that cannot be held leaves them all as they were.
        std::vector<std::vector<PixmapPtr>> frames(static_cast<std::size_t>(frame_count));
        for (int j = 0; j < frame_count; ++j) {
            int x = 0, y = 0;
            FrameCorner(pixmap->width, pixmap->height, frame_width, frame_height, first_frame, j, x, y);
            PixmapPtr window = pixmap->Window(x, y, frame_width, frame_height);
            std::vector<PixmapPtr>& levels = frames[static_cast<std::size_t>(j)];
            if (window) levels = LevelImages(window, (flags & TEX_MIPMAPPED) != 0);
            if (levels.empty()) return false;  // a level could not be held
        }
        for (std::size_t j = 0; j < frames.size(); ++j) UploadLevels(*this, frames[j], static_cast<int>(j));
        no_frames = frame_count;
        return true;
    }
    // Built aside, so that a frame that cannot be made leaves the texture as it was.
    TTexture built;
    built.flags = flags;
    built.gltex.assign(static_cast<std::size_t>(frame_count), 0u);
    built.gl_generation = graphics_context_generation();
    try {
        for (int j = 0; j < frame_count; ++j) {
            int x = 0, y = 0;
            FrameCorner(pixmap->width, pixmap->height, frame_width, frame_height, first_frame, j, x, y);
            PixmapPtr window = pixmap->Window(x, y, frame_width, frame_height);
            if (!window || !built.UploadFrame(window, j)) {
                DeleteNames(built);
                return false;
            }
        }
    } catch (...) {
        DeleteNames(built);
        throw;
    }
    TakeNamesOf(built);
    no_frames = frame_count;
    return true;
}

bool TTexture::UploadFrame(const PixmapPtr& frame, int index) {
    assert(frame && "TTexture::UploadFrame: null frame");
    assert(index >= 0 && index < static_cast<int>(gltex.size()) && "TTexture::UploadFrame: index outside gltex");
    if (!GLContextReady("UploadFrame")) return false;
    // The whole chain is made before the first GL call: nothing changes when a level cannot be
    // held, and a refill of storage that queued drawing still reads waits for that drawing,
    // which goes on meanwhile.
    const std::vector<PixmapPtr> levels = LevelImages(frame, (flags & TEX_MIPMAPPED) != 0);
    if (levels.empty()) return false;  // a level could not be held
    UploadLevels(*this, levels, index);
    return true;
}

bool TTexture::UploadCubeFaces(int face_width, int face_height) {
    assert(pixmap && face_width > 0 && face_height > 0 && pixmap->width >= face_width * 6 &&
           pixmap->height >= face_height && "TTexture::UploadCubeFaces: faces outside pixmap");
    if (!GLContextReady("UploadCubeFaces")) return false;
    const unsigned generation = graphics_context_generation();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    int face_w = 0, face_h = 0;
    try {
        for (int i = 0; i < 6; ++i) {
            PixmapPtr window = pixmap->Window(face_width * i, 0, face_width, face_height);
            PixmapPtr img = window ? AdjustPixmap(window) : nullptr;
            if (!img) {  // a face that cannot be held: the texture stays as it was
                graphics_delete_names(GL_NAME_TEXTURE, generation, &name, 1);
                return false;
            }
            face_w = img->width;
            face_h = img->height;
            SetUnpackRowLength(*img);
            glTexImage2D(kLoadFaceTargets[i], 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img->pixels);
        }
    } catch (...) {
        graphics_delete_names(GL_NAME_TEXTURE, generation, &name, 1);
        throw;
    }
    DeleteNames(*this);
    gl_generation = generation;
    gltex.assign(1, name);
    width = face_w;
    height = face_h;
    no_mipmaps = 0;
    return true;
}

bool TTexture::BuildFrames(PixmapPtr image, int frame_width, int frame_height, int first_frame, int frame_count,
                           TTexture* lender) {
    // Only names to be refilled are borrowed: the build deletes none of the lender's.
    const bool whole = frame_width == 0 && frame_height == 0;
    if (lender && HoldsFrames(*lender, whole ? image->width : frame_width, whole ? image->height : frame_height,
                              frame_count, flags))
        TakeNamesOf(*lender);
    else
        lender = nullptr;
    bool built = false;
    try {
        built = PreparePixmap(std::move(image)) && UploadFrames(frame_width, frame_height, first_frame, frame_count);
    } catch (...) {
        if (lender) lender->TakeNamesOf(*this);
        throw;
    }
    if (built) return true;
    if (lender) lender->TakeNamesOf(*this);  // refilled only where every level could be held
    pixmap.reset();
    LogNoMemory(file);
    return false;
}

bool TTexture::BuildCubeFaces(PixmapPtr image, int face_width, int face_height) {
    if (PreparePixmap(std::move(image)) && UploadCubeFaces(face_width, face_height)) {
        no_frames = 1;
        return true;
    }
    pixmap.reset();
    LogNoMemory(file);
    return false;
}

void TTexture::TakeNamesOf(TTexture& built) {
    DeleteNames(*this);
    gltex = std::move(built.gltex);
    built.gltex.clear();
    gl_generation = built.gl_generation;
    gl_width = built.gl_width;
    gl_height = built.gl_height;
    gl_last_level = built.gl_last_level;
    width = built.width;
    height = built.height;
    no_mipmaps = built.no_mipmaps;
}

void TTexture::TakeFramesOf(TTexture& staged) {
    TakeNamesOf(staged);
    pixmap = std::move(staged.pixmap);
    no_frames = staged.no_frames;
}

void TTexture::LogNoMemory(std::string_view name) {
    debug_log_nothrow("ERROR: Not enough memory for texture: ", name);
}

TTexture::LoadListing::LoadListing(std::shared_ptr<TTexture> tex, bool list) : tex_(std::move(tex)) {
    if (!list) return;  // listed under the load's settings already
    TGlobal::loaded_textures.AddLast(tex_);
    listed_ = true;
}

TTexture::LoadListing::~LoadListing() {
    if (listed_) TGlobal::loaded_textures.RemoveLast(tex_.get());
}

void TTexture::LoadListing::Commit(TTexture& staged, std::string file_abs) noexcept {
    tex_->file = std::move(staged.file);
    tex_->file_abs = std::move(file_abs);
    tex_->flags = staged.flags;
    tex_->SettingsChanged();
    tex_->TakeFramesOf(staged);
    listed_ = false;  // kept
}

}  // namespace kestrel
