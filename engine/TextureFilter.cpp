/*
 * Keeps the shared list of texture filters in TGlobal::texture_filters and applies it to a
 * texture's file name; filters only add flags and never remove any.
 */
#include "engine/TextureFilter.h"

#include <memory>

#include "engine/Global.h"
#include "engine/Texture.h"

namespace kestrel {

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
        // E.g. flags 1 with matching filters 4 and 8 gives 13.
        if (file.find(filter->text) != std::string::npos) flags |= filter->flags;
    }
    return 0;
}

}  // namespace kestrel
