#include "planetgen/PixTexture.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "engine/GLContext.h"
#include "engine/Global.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/text.h"

namespace kestrel {

std::shared_ptr<TTexture> PixTTexture::LoadTexturePixMap(const TPixmap& image, int flags,
                                                         std::shared_ptr<TTexture> tex) {
    return LoadAnimTexturePixMap(image, flags, 0, 0, 0, 1, std::move(tex));
}

std::shared_ptr<TTexture> PixTTexture::LoadAnimTexturePixMap(const TPixmap& image, int flags, int frame_w,
                                                             int frame_h, int first, int count,
                                                             std::shared_ptr<TTexture> tex) {
    const std::uint32_t now = time_millisecs();
    const double draw = random_range(1, 0);  // taken whatever follows
    std::string name;
    try {
        name = "pixmap" + string_from_int(now) + string_from_double(draw);
        if (flags & TEX_CUBE_MAP) return TTexture::LoadCubeMapTexture(name, flags, std::move(tex));
        if (!FrameLayoutValid(image.width, image.height, frame_w, frame_h, first, count))
            return nullptr;  // the frames do not fit the image
        if (!GLContextReady("LoadAnimTexturePixMap")) return nullptr;
        // An equal listed texture is looked for with the given texture's settings.
        TTexture probe;
        if (tex) probe = *tex;
        probe.file = name;
        probe.flags = flags;
        probe.FilterFlags();
        std::shared_ptr<TTexture> found = probe.TexInList();
        if (found && found != tex) return found;
        // PreparePixmap adopts an RGBA8888 image as it is, so that one is copied; any other
        // format is converted into new memory there (a view suffices, and keeps the source
        // format's alpha test).
        PixmapPtr own = image.format == PF_RGBA8888 ? image.Copy() : std::make_shared<TPixmap>(image);
        if (!own) {
            LogNoMemory(name);
            return nullptr;
        }
        TTexture staged;
        staged.file = name;
        staged.flags = probe.flags;
        // All that allocates, listing included, comes before the build, which may refill
        // tex's storage in place.
        std::string file_abs = name;
        if (!tex) tex = std::make_shared<TTexture>();
        // A listed tex given stays listed once, under its new name.
        LoadListing listing(tex, !TGlobal::loaded_textures.Contains(tex.get()));
        if (!staged.BuildFrames(std::move(own), frame_w, frame_h, first, count, tex.get())) return nullptr;
        listing.Commit(staged, std::move(file_abs));
        return tex;
    } catch (const std::bad_alloc&) {
        LogNoMemory(name.empty() ? std::string_view("pixmap") : std::string_view(name));
        return nullptr;
    }
}

std::shared_ptr<TBrush> PixTBrush::LoadBrushPixmap(const TPixmap& image, int flags, float u_scale, float v_scale) {
    std::shared_ptr<TBrush> brush = std::make_shared<TBrush>();
    std::shared_ptr<TTexture> tex = PixTTexture::LoadTexturePixMap(image, flags);
    brush->tex[0] = tex;
    brush->no_texs = 1;
    if (tex) {
        tex->u_scale = u_scale;
        tex->v_scale = v_scale;
        tex->SettingsChanged();
    }
    return brush;
}

std::shared_ptr<TTexture> LoadTextureFromPixmap(const TPixmap& image, int flags) {
    return PixTTexture::LoadTexturePixMap(image, flags, nullptr);
}

std::shared_ptr<TBrush> LoadBrushFromPixmap(const TPixmap& image, int flags, float u_scale, float v_scale) {
    return PixTBrush::LoadBrushPixmap(image, flags, u_scale, v_scale);
}

}  // namespace kestrel
