#pragma once
// Textures: images uploaded to GL with the settings a brush applies them with.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextureList.h"
#include "platform/pixmap.h"

namespace kestrel {

class TBrush;

// Texture flag bits.
enum TextureFlags : int {
    TEX_COLOR = 1,
    TEX_ALPHA = 2,      // blend; alpha from brightness when the image has none
    TEX_MASKED = 4,     // black pixels transparent
    TEX_MIPMAPPED = 8,  // mip chain uploaded
    TEX_CLAMP_U = 16,
    TEX_CLAMP_V = 32,
    TEX_SPHERE_MAP = 64,
    TEX_CUBE_MAP = 128,
};

// What a file loader did with the image file it was given, for a caller that names one file
// many times.
enum class ImageFileRead {
    not_read,    // not found, no GL context, or an equal listed cube map was returned instead
    read,        // decoded (the texture may still not be made: too narrow for six faces, no memory)
    unreadable,  // found, but no image reader could read it (cut short, not an image, too large)
};

// TTexture: one GL texture name per frame (element 0 holds the cube-map name for cube maps),
// the flags and the coordinate settings the renderer applies. Textures made or loaded here
// are kept in TGlobal::loaded_textures until FreeTexture. A listed texture's settings that
// TexInList compares (file, flags, blend, u_scale, v_scale, u_pos, v_pos, angle) change
// through the setters; after writing them directly, call SettingsChanged, or TexInList may
// miss the texture (it never returns one whose settings differ). Every operation that
// uploads or copies needs the GL context current: without it, it makes nothing (null, false
// or 0) and says so through the debug log. Names of a closed context are never deleted, only
// forgotten. Operations returning int return 0.
class TTexture {
public:
    std::string file;       // name as found by FileFind; key of TexInList and the filters
    int flags = 0;          // TextureFlags, filter flags included
    int blend = 2;          // 0/1 replace, 2 multiply, 3 add, 4 dot3, 5 multiply doubled
    int coords = 0;         // texture-coordinate set 0 or 1
    float u_scale = 1.0f;   // 1 / the scale given to ScaleTexture
    float v_scale = 1.0f;
    float u_pos = 0.0f;     // negated offset given to PositionTexture
    float v_pos = 0.0f;
    float angle = 0.0f;     // degrees
    std::string file_abs;   // absolute form of `file`
    int width = 0;          // size of the uploaded level 0 of the last frame or face
    int height = 0;
    PixmapPtr pixmap;       // whole source image (RGBA8888 after alpha and mask), kept
    std::vector<unsigned int> gltex = std::vector<unsigned int>(1, 0u);  // GL names
    unsigned gl_generation = 0;  // GL context generation that made the names in gltex
    // Shape of the 2D storage every name in gltex holds (level 0 size and last level), so
    // that an upload of the same shape refills it in place; 0 x 0 when unknown (no names, a
    // cube map, a level copied from the back buffer).
    int gl_width = 0, gl_height = 0, gl_last_level = 0;
    std::vector<PixmapPtr> cube_pixmap = std::vector<PixmapPtr>(7);      // unused slots
    int no_frames = 1;
    int no_mipmaps = 0;     // index of the last mip level uploaded
    int cube_face = 0;      // face BackBufferToTex copies into, 0..5
    int cube_mode = 1;      // 1 reflection map, 2 normal map
    TTextureList::Membership listing;  // its links in the list holding it; not copied

    TTexture() = default;
    // Deletes no GL name: only FreeTexture does.
    virtual ~TTexture() = default;

    // Leaves its list (every occurrence, through its own links), drops the images and deletes
    // each GL name (only while the context that made them is current; otherwise they died
    // with it).
    int FreeTexture();

    // An empty texture of `frames` frames of width x height (content not set); flag 128
    // makes a cube map instead. No filters apply. tex null: a new texture, listed; a given
    // tex has its old GL names deleted. Null for a size or frame count below 1, or an image
    // too large to hold (over 2 GiB, power-of-two frame included).
    static std::shared_ptr<TTexture> CreateTexture(int width, int height, int flags, int frames,
                                                   std::shared_ptr<TTexture> tex = nullptr);
    // LoadAnimTexture(file, flags, 0, 0, 0, 1, tex, read).
    static std::shared_ptr<TTexture> LoadTexture(const std::string& file, int flags,
                                                 std::shared_ptr<TTexture> tex = nullptr,
                                                 ImageFileRead* read = nullptr);
    // Loads an image file and cuts frame_count frames of frame_width x frame_height, row by
    // row from frame first_frame (sizes 0, 0: the whole image is one frame). tex null: a new
    // texture. A given tex whose names hold storage of the frames' shape (as many names, of
    // this context) keeps them, refilled in place; otherwise the frames get new GL names and
    // tex's old ones are deleted. Lists the texture (again when tex is listed). Null, with
    // nothing listed or changed (names, what they hold, settings), when the file is missing
    // or not an image or the frames do not fit it (FrameLayoutValid). Flag 128 loads a cube
    // map. An image or texture too large for the memory at hand is null too, said through
    // the debug log. `read`, when given, is set to what became of the file.
    static std::shared_ptr<TTexture> LoadAnimTexture(const std::string& file, int flags, int frame_width,
                                                     int frame_height, int first_frame, int frame_count,
                                                     std::shared_ptr<TTexture> tex = nullptr,
                                                     ImageFileRead* read = nullptr);
    // An empty cube map with faces of width x height (no mip chain). tex null: new, listed;
    // a given tex has its old GL names deleted. Null for a size below 1 or too large to hold.
    static std::shared_ptr<TTexture> CreateCubeMapTexture(int width, int height, int flags,
                                                          std::shared_ptr<TTexture> tex = nullptr);
    // A cube map from an image of six faces side by side (-X, +Z, +X, -Z, +Y, -Y). Returns
    // an equal listed texture (TexInList) instead when there is one, loading nothing; a
    // reloaded tex has its old GL names deleted. Null, with nothing listed or changed, when
    // the file is missing, not an image, under 6 wide or too large to hold. `read`, when
    // given, is set to what became of the file.
    static std::shared_ptr<TTexture> LoadCubeMapTexture(const std::string& file, int flags,
                                                        std::shared_ptr<TTexture> tex = nullptr,
                                                        ImageFileRead* read = nullptr);

    // The setters of the compared settings keep a listed texture findable by TexInList.
    int TextureBlend(int blend);
    int TextureCoords(int coords);
    // Stores 1/u and 1/v.
    int ScaleTexture(float u, float v);
    // Stores -u and -v.
    int PositionTexture(float u, float v);
    int RotateTexture(float angle);
    // Re-indexes a listed texture after its compared settings were written directly.
    void SettingsChanged();
    int TextureWidth() const { return width; }
    int TextureHeight() const { return height; }
    std::string TextureName() const { return file_abs; }
    // Slot `index` of the brush, shared; null for an empty slot, a null brush or an index
    // outside 0..7.
    static std::shared_ptr<TTexture> GetBrushTexture(const std::shared_ptr<TBrush>& brush, int index);

    // Empties TGlobal::texture_filters.
    static int ClearTextureFilters();
    // Appends a filter; equal texts are not merged.
    static int TextureFilter(const std::string& text, int flags);

    int SetCubeFace(int face);
    int SetCubeMode(int mode);
    // Copies the back buffer's top-left (width x height) rectangle into mip `level` of frame
    // `frame` (cube maps: into face cube_face, 4 -Y, 5 +Y; other faces copy nothing).
    int BackBufferToTex(int level, int frame);

    int CountMipmaps() const { return no_mipmaps; }
    // Size of uploaded mip `level` (halved level times, stopping at 1); 0 outside 0..no_mipmaps.
    int MipmapWidth(int level) const;
    int MipmapHeight(int level) const;

    // 1 when `name` names a regular file; else retries with the part after the last "/" or
    // "\" and stores that in `name`. 0 (logged) when neither exists.
    static int FileFind(std::string& name);
    // FileFind without the log.
    static int FileFound(std::string& name);
    // name as is when it holds ":" or starts with "/", else current dir + "/" + name; then
    // every "\" becomes "/".
    static std::string FileAbs(const std::string& name);
    // First texture of loaded_textures, in list order, with this one's file (exact), flags,
    // blend, scales, positions and angle (coords not compared; floats by ==); null when none.
    // Found through the list's index, without a walk.
    std::shared_ptr<TTexture> TexInList() const;
    // ORs in the flags of every filter whose text occurs in `file` (case-sensitive); a listed
    // texture stays findable by TexInList, as after the setters.
    int FilterFlags();

    // `pixmap` itself when both sides are powers of two, else a bilinear resize to the next
    // powers of two. Null in, null out.
    static PixmapPtr AdjustPixmap(const PixmapPtr& pixmap);
    // Smallest power of two >= n; 1 for n <= 1. n at most 2^30.
    static int Pow2Size(int n);
    // A new RGBA8888 pixmap: colour kept, alpha = (r + g + b) / 3. Null in, or too large
    // to hold, null out.
    static PixmapPtr ApplyAlpha(const PixmapPtr& pixmap);

    // Load steps shared with textures built from images in memory. The GL-free ones
    // (FrameLayoutValid, FrameCorner, PreparePixmap) need no context.

    // "ERROR: Not enough memory for texture: " + name to the debug log; throws nothing.
    static void LogNoMemory(std::string_view name);

    // True when frame_count >= 1 frames of frame_width x frame_height (0, 0: the whole
    // image) starting at first_frame >= 0 fit an image of image_width x image_height, and a
    // frame raised to powers of two can be held (2 GiB at most).
    static bool FrameLayoutValid(int image_width, int image_height, int frame_width, int frame_height,
                                 int first_frame, int frame_count);
    // Top-left corner (x, y) of frame `frame` (0-based) of a FrameLayoutValid layout: frames
    // are taken row by row from first_frame, wrapping to the top row past the last.
    static void FrameCorner(int image_width, int image_height, int frame_width, int frame_height, int first_frame,
                            int frame, int& x, int& y);
    // Adopts a decoded image as `pixmap`: converted to RGBA8888, alpha from brightness when
    // flag 2 is set and the image has no alpha channel, black masked when flag 4 is set.
    // An RGBA8888 image is adopted as it is, not copied, and masked in place: pass a copy of
    // an image still in use. No other full-size image is made than the conversion.
    // False, with `pixmap` unchanged, when the conversion cannot be held.
    bool PreparePixmap(PixmapPtr image);
    // Cuts frame_count frames out of `pixmap` row by row from first_frame (wrapping to the
    // top row past the last) and uploads them; sets no_frames, width, height, no_mipmaps and
    // gltex. Names of this context holding as many frames of the same shape are refilled in
    // place, from every frame's levels made first and held at once; otherwise the frames are
    // built under new names, one at a time, and the old ones deleted. False, changing
    // nothing, when the layout is not FrameLayoutValid for `pixmap` or a frame's images
    // cannot be held.
    bool UploadFrames(int frame_width, int frame_height, int first_frame, int frame_count);
    // Uploads one 2D image as frame `index` (resized to powers of two; a mip chain under
    // flag 8, made before the first GL call); sets width, height, no_mipmaps and gltex[index]
    // (index < gltex.size()). A name of this context whose storage has the image's shape is
    // refilled (glTexSubImage2D, no new storage); otherwise a new name replaces it and it is
    // deleted. False, changing nothing, when a level's image cannot be held.
    bool UploadFrame(const PixmapPtr& frame, int index);
    // Uploads six face_width x face_height faces of `pixmap`, side by side, as a new cube
    // map, replacing (and deleting) every name in gltex; no mip chain. False, changing
    // nothing, when a face's image cannot be held.
    bool UploadCubeFaces(int face_width, int face_height);

    // The steps after an image is read, run on a scratch texture that holds the flags (and
    // the file name for messages): PreparePixmap, then UploadFrames (BuildFrames) or
    // UploadCubeFaces with no_frames 1 (BuildCubeFaces). False when an image cannot be held:
    // no image or GL name is kept, and "ERROR: Not enough memory for texture: " + file goes
    // to the debug log. Layout and GL context are the caller's to check first. BuildFrames
    // borrows the GL names of `lender` (when given) that hold storage of the frames' shape, to
    // refill it instead of making it again; lender holds no names while they are borrowed,
    // and gets them back, holding what they held, on failure.
    bool BuildFrames(PixmapPtr image, int frame_width, int frame_height, int first_frame, int frame_count,
                     TTexture* lender = nullptr);
    bool BuildCubeFaces(PixmapPtr image, int face_width, int face_height);
    // Moves pixmap, gltex (with its context generation), width, height, no_frames and
    // no_mipmaps from a built scratch texture into this one, deleting the names it held.
    void TakeFramesOf(TTexture& staged);
    // Moves gltex (with its context generation and storage shape), width, height and
    // no_mipmaps from a built texture into this one, deleting the names it held.
    void TakeNamesOf(TTexture& built);

    // A load's listing of tex, made before the build that may refill tex's storage in place, so
    // that nothing can fail after it: lists tex when `list` (again if listed; on
    // std::bad_alloc nothing is listed). Unless committed, it is taken back on destruction.
    class LoadListing {
    public:
        LoadListing(std::shared_ptr<TTexture> tex, bool list);
        ~LoadListing();
        LoadListing(const LoadListing&) = delete;
        LoadListing& operator=(const LoadListing&) = delete;
        // Gives tex staged's file, flags and frames (deleting the names it held that staged did
        // not borrow) and file_abs, and keeps the listing.
        void Commit(TTexture& staged, std::string file_abs) noexcept;

    private:
        std::shared_ptr<TTexture> tex_;
        bool listed_ = false;
    };
};

using TexturePtr = std::shared_ptr<TTexture>;

}  // namespace kestrel
