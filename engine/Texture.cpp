#include <GL/glew.h>

#include "engine/Texture.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Brush.h"
#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/TextureFilter.h"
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

// True when a and b carry the settings TexInList compares (coords excluded).
bool SameSettings(const TTexture& a, const TTexture& b) {
    return a.file == b.file && a.flags == b.flags && a.blend == b.blend && a.u_scale == b.u_scale &&
           a.v_scale == b.v_scale && a.u_pos == b.u_pos && a.v_pos == b.v_pos && a.angle == b.angle;
}

}  // namespace

int TTexture::FreeTexture() {
    DeleteNames(*this);
    pixmap.reset();
    cube_pixmap.clear();
    // The list may hold the last reference: keep this texture alive until the walk is done.
    std::shared_ptr<TTexture> keep;
    for (auto it = TGlobal::loaded_textures.begin(); it != TGlobal::loaded_textures.end();) {
        if (it->get() == this) {
            keep = *it;
            it = TGlobal::loaded_textures.RemoveLink(it);
        } else {
            ++it;
        }
    }
    return 0;
}

std::shared_ptr<TTexture> TTexture::CreateTexture(int width, int height, int flags, int frames,
                                                  std::shared_ptr<TTexture> tex) {
    if (flags & TEX_CUBE_MAP) return CreateCubeMapTexture(width, height, flags, std::move(tex));
    if (width < 1 || height < 1 || frames < 1) return nullptr;  // no image to make
    if (!GLContextReady("CreateTexture")) return nullptr;
    if (static_cast<long long>(width) * frames > INT_MAX || !Pow2ImageFits(width, height))
        return nullptr;  // too large to hold
    PixmapPtr image = pixmap_create(width * frames, height, PF_RGBA8888, 4);
    if (!image) return nullptr;  // too large to hold
    if (!tex) {
        tex = std::make_shared<TTexture>();
        TGlobal::loaded_textures.AddLast(tex);
    }
    tex->pixmap = std::move(image);
    tex->flags = flags;
    tex->no_frames = frames;
    DeleteNames(*tex);
    tex->gltex.assign(static_cast<std::size_t>(frames), 0u);
    for (int i = 0; i < frames; ++i) tex->UploadFrame(tex->pixmap->Window(width * i, 0, width, height), i);
    return tex;
}

std::shared_ptr<TTexture> TTexture::LoadTexture(const std::string& file, int flags, std::shared_ptr<TTexture> tex) {
    return LoadAnimTexture(file, flags, 0, 0, 0, 1, std::move(tex));
}

std::shared_ptr<TTexture> TTexture::LoadAnimTexture(const std::string& file, int flags, int frame_width,
                                                    int frame_height, int first_frame, int frame_count,
                                                    std::shared_ptr<TTexture> tex) {
    if (flags & TEX_CUBE_MAP) return LoadCubeMapTexture(file, flags, std::move(tex));
    if (!GLContextReady("LoadTexture")) return nullptr;
    std::string name = file;
    if (!FileFind(name)) return nullptr;
    // Read and check the image before anything is changed or listed.
    PixmapPtr image = pixmap_load(name);
    if (!image) return nullptr;
    if (!FrameLayoutValid(image->width, image->height, frame_width, frame_height, first_frame, frame_count))
        return nullptr;
    // Flags as the load gives them, and the image prepared with them, before tex is touched.
    TTexture probe;
    probe.file = name;
    probe.flags = flags;
    probe.FilterFlags();
    if (!probe.PreparePixmap(std::move(image))) return nullptr;
    if (!tex) tex = std::make_shared<TTexture>();
    tex->file = name;
    tex->file_abs = FileAbs(name);
    tex->flags = probe.flags;
    TGlobal::loaded_textures.AddLast(tex);
    tex->pixmap = std::move(probe.pixmap);
    tex->UploadFrames(frame_width, frame_height, first_frame, frame_count);
    return tex;
}

std::shared_ptr<TTexture> TTexture::CreateCubeMapTexture(int width, int height, int flags,
                                                         std::shared_ptr<TTexture> tex) {
    if (width < 1 || height < 1) return nullptr;  // no faces to make
    if (!GLContextReady("CreateCubeMapTexture")) return nullptr;
    if (width > INT_MAX / 6 || !Pow2ImageFits(width, height)) return nullptr;  // too large to hold
    PixmapPtr image = pixmap_create(width * 6, height, PF_RGBA8888, 4);
    if (!image) return nullptr;  // too large to hold
    if (!tex) {
        tex = std::make_shared<TTexture>();
        TGlobal::loaded_textures.AddLast(tex);
    }
    tex->pixmap = std::move(image);
    tex->flags = flags;
    tex->no_frames = 1;
    tex->UploadCubeFaces(width, height);
    return tex;
}

std::shared_ptr<TTexture> TTexture::LoadCubeMapTexture(const std::string& file, int flags,
                                                       std::shared_ptr<TTexture> tex) {
    if (!GLContextReady("LoadCubeMapTexture")) return nullptr;
    std::string name = file;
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
    if (!image || image->width < 6 || !Pow2ImageFits(image->width / 6, image->height))
        return nullptr;  // unreadable, too narrow for six faces or too large to hold
    const int face_width = image->width / 6;
    const int face_height = image->height;
    if (!probe.PreparePixmap(std::move(image))) return nullptr;
    if (!tex) tex = std::make_shared<TTexture>();
    tex->file = probe.file;
    tex->file_abs = probe.file_abs;
    tex->flags = probe.flags;
    if (!found) TGlobal::loaded_textures.AddLast(tex);
    tex->pixmap = std::move(probe.pixmap);
    tex->no_frames = 1;
    tex->UploadCubeFaces(face_width, face_height);
    return tex;
}

int TTexture::TextureBlend(int b) {
    blend = b;
    return 0;
}

int TTexture::TextureCoords(int c) {
    coords = c;
    return 0;
}

int TTexture::ScaleTexture(float u, float v) {
    u_scale = 1.0f / u;
    v_scale = 1.0f / v;
    return 0;
}

int TTexture::PositionTexture(float u, float v) {
    u_pos = -u;
    v_pos = -v;
    return 0;
}

int TTexture::RotateTexture(float a) {
    angle = a;
    return 0;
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
    if (file_is_regular(name)) return 1;
    const std::size_t back = name.rfind('\\');
    if (back != std::string::npos) name = name.substr(back + 1);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (file_is_regular(name)) return 1;
    debug_log("ERROR: Cannot find texture: " + name);
    return 0;
}

std::string TTexture::FileAbs(const std::string& name) {
    std::string abs = name;
    if (name.find(':') == std::string::npos && (name.empty() || name[0] != '/')) abs = current_dir() + "/" + name;
    std::replace(abs.begin(), abs.end(), '\\', '/');
    return abs;
}

std::shared_ptr<TTexture> TTexture::TexInList() const {
    for (const auto& t : TGlobal::loaded_textures) {
        if (SameSettings(*t, *this)) return t;
    }
    return nullptr;
}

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
    for (const auto& filter : TGlobal::texture_filters) {
        if (file.find(filter->text) != std::string::npos) flags |= filter->flags;
    }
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
    PixmapPtr src = pixmap->format == PF_RGBA8888 ? pixmap : pixmap_convert(*pixmap, PF_RGBA8888);
    if (!src) return nullptr;  // no RGBA form can be held
    PixmapPtr out = pixmap_create(src->width, src->height, PF_RGBA8888, 4);
    if (!out) return nullptr;
    for (int y = 0; y < src->height; ++y) {
        const std::uint8_t* s = src->RowAddress(y);
        std::uint8_t* d = out->RowAddress(y);
        for (int x = 0; x < src->width; ++x, s += 4, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = static_cast<std::uint8_t>((s[0] + s[1] + s[2]) / 3);
        }
    }
    return out;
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

bool TTexture::PreparePixmap(PixmapPtr image) {
    assert(image && "TTexture::PreparePixmap: null image");
    const bool had_alpha = FormatHasAlpha(image->format);
    if (image->format != PF_RGBA8888) {
        // The held pixmap is refilled when it fits, nothing else shares it or its memory and
        // no later step replaces the result (so a failing step leaves it as it was).
        const bool refill = !(flags & (TEX_ALPHA | TEX_MASKED)) && pixmap && pixmap.use_count() == 1 &&
                            pixmap->memory.use_count() == 1 && pixmap->format == PF_RGBA8888 &&
                            image->ConvertInto(*pixmap);
        image = refill ? pixmap : pixmap_convert(*image, PF_RGBA8888);
    }
    if (image && (flags & TEX_ALPHA) && !had_alpha) image = ApplyAlpha(image);
    if (image && (flags & TEX_MASKED)) image = pixmap_mask(*image, 0, 0, 0);
    if (!image) return false;  // a step could not hold its result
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
    const int per_row = pixmap->width / frame_width;
    const int rows = pixmap->height / frame_height;
    int column = first_frame % per_row;
    int row = (first_frame / per_row) % rows;
    no_frames = frame_count;
    // As many names of this shape are refilled; any others make way for new ones.
    if (gltex.size() != static_cast<std::size_t>(frame_count) ||
        !HoldsShape(*this, FrameShape(frame_width, frame_height, flags))) {
        DeleteNames(*this);
        gltex.assign(static_cast<std::size_t>(frame_count), 0u);
        gl_generation = graphics_context_generation();
    }
    for (int j = 0; j < frame_count; ++j) {
        UploadFrame(pixmap->Window(frame_width * column, frame_height * row, frame_width, frame_height), j);
        if (++column == per_row) {
            column = 0;
            // Past the last row the frames start again at the top instead of leaving the image.
            if (++row == rows) row = 0;
        }
    }
    return true;
}

void TTexture::UploadFrame(const PixmapPtr& frame, int index) {
    assert(frame && "TTexture::UploadFrame: null frame");
    assert(index >= 0 && index < static_cast<int>(gltex.size()) && "TTexture::UploadFrame: index outside gltex");
    if (!GLContextReady("UploadFrame")) return;
    AdoptContext(*this);
    // The whole chain is made before the first GL call: a refill of storage that queued
    // drawing still reads waits for that drawing, which can go on meanwhile.
    std::vector<PixmapPtr> levels{AdjustPixmap(frame)};
    width = levels[0]->width;
    height = levels[0]->height;
    for (int w = width, h = height; (flags & TEX_MIPMAPPED) && (w > 1 || h > 1);) {
        if (w > 1) w /= 2;
        if (h > 1) h /= 2;
        levels.push_back(pixmap_resize(*levels.back(), w, h));  // each level from the one before
    }
    const Shape2D shape{width, height, static_cast<int>(levels.size()) - 1};
    GLuint& slot = gltex[static_cast<std::size_t>(index)];
    const bool same_shape = HoldsShape(*this, shape);
    const bool refill = slot != 0 && same_shape;
    // The recorded shape is every name's: it stays known when the other names hold it too.
    bool alone = true;
    for (std::size_t k = 0; k < gltex.size(); ++k)
        if (k != static_cast<std::size_t>(index) && gltex[k] != 0) alone = false;
    GLuint name = slot;
    if (!refill) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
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
    no_mipmaps = shape.last_level;
    if (!refill) {
        graphics_delete_names(GL_NAME_TEXTURE, gl_generation, &slot, 1);  // the name it replaces
        slot = name;
    }
    if (same_shape || alone) {
        gl_width = shape.width;
        gl_height = shape.height;
        gl_last_level = shape.last_level;
    } else {
        gl_width = gl_height = gl_last_level = 0;
    }
}

void TTexture::UploadCubeFaces(int face_width, int face_height) {
    assert(pixmap && face_width > 0 && face_height > 0 && pixmap->width >= face_width * 6 &&
           pixmap->height >= face_height && "TTexture::UploadCubeFaces: faces outside pixmap");
    if (!GLContextReady("UploadCubeFaces")) return;
    DeleteNames(*this);
    gl_generation = graphics_context_generation();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    for (int i = 0; i < 6; ++i) {
        PixmapPtr img = AdjustPixmap(pixmap->Window(face_width * i, 0, face_width, face_height));
        width = img->width;
        height = img->height;
        SetUnpackRowLength(*img);
        glTexImage2D(kLoadFaceTargets[i], 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img->pixels);
    }
    no_mipmaps = 0;
    gltex.assign(1, name);
}

}  // namespace kestrel
