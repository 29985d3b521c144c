// The texture path after decoding, without GL: an image of any format (a window with a pitch
// of its own at times) prepared with any flags, the frame layout cut out of it, each frame's
// images level by level, and a resize. Every result is checked against a plain reading of
// the rules and read whole, so that the sanitizers see any pixel outside its memory.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Texture.h"
#include "engine/TextureLevels.h"
#include "platform/pixmap.h"

using namespace kestrel;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::uint32_t Touch(const TPixmap& p) {
    std::uint32_t sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) sum += p.ReadPixel(x, y);
    return sum;
}

// Sizes that matter: small ones around the image's, and any int at all.
int PickSize(FuzzedDataProvider& in, int around) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return 0;
        case 1: return in.ConsumeIntegralInRange(1, around + 2);
        case 2: return in.ConsumeIntegral<int>();
        default: return in.ConsumeIntegralInRange(-2, 2) + around;
    }
}

// The mask by its definition, on a copy of the source colours: key pixels get alpha 0 and the
// average of their 8 neighbours that are not the key colour (their own colour when none).
std::vector<std::uint32_t> ReferenceMask(const std::vector<std::uint32_t>& argb, int w, int h) {
    std::vector<std::uint32_t> out(argb.size());
    auto key = [&](int x, int y) { return (argb[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) == 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = argb[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
            if (!key(x, y)) {
                out[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | c;
                continue;
            }
            unsigned r = 0, g = 0, b = 0, n = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || (nx == x && ny == y) || key(nx, ny)) continue;
                    const std::uint32_t q = argb[static_cast<std::size_t>(ny) * w + nx];
                    r += (q >> 16) & 255, g += (q >> 8) & 255, b += q & 255, ++n;
                }
            out[static_cast<std::size_t>(y) * w + x] = n ? (r / n) << 16 | (g / n) << 8 | (b / n) : c;
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static const int kFormats[] = {PF_I8, PF_A8, PF_BGR888, PF_RGB888, PF_BGRA8888, PF_RGBA8888};
    const int format = in.PickValueInArray(kFormats);
    const int w = in.ConsumeIntegralInRange(1, 96), h = in.ConsumeIntegralInRange(1, 96);
    const int pad_x = in.ConsumeIntegralInRange(0, 3), pad_y = in.ConsumeIntegralInRange(0, 2);
    const int flags = in.ConsumeIntegral<std::uint8_t>() & (TEX_ALPHA | TEX_MASKED | TEX_MIPMAPPED);

    // The image: a window into a larger parent when padded, its bytes from the input.
    PixmapPtr parent = pixmap_create(w + pad_x, h + pad_y, format, in.ConsumeBool() ? 1 : 4);
    Check(parent != nullptr);
    for (int y = 0; y < parent->height; ++y) {
        const std::vector<std::uint8_t> row =
            in.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(parent->width) * parent->BytesPerPixel());
        std::copy(row.begin(), row.end(), parent->RowAddress(y));
    }
    PixmapPtr image = pad_x || pad_y ? parent->Window(pad_x, pad_y, w, h) : parent;
    Check(image && image->width == w && image->height == h);

    std::vector<std::uint32_t> source(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) source[static_cast<std::size_t>(y) * w + x] = image->ReadPixel(x, y);

    // Preparation: RGBA8888 of the same size; alpha from brightness only without alpha of
    // its own; the mask over both.
    TTexture t;
    t.flags = flags;
    const bool had_alpha = format == PF_A8 || format == PF_BGRA8888 || format == PF_RGBA8888;
    Check(t.PreparePixmap(format == PF_RGBA8888 ? image->Copy() : image));
    const TPixmap& p = *t.pixmap;
    Check(p.format == PF_RGBA8888 && p.width == w && p.height == h);
    const std::vector<std::uint32_t> masked = ReferenceMask(source, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t s = source[static_cast<std::size_t>(y) * w + x];
            const std::uint32_t got = p.ReadPixel(x, y);
            std::uint32_t want = s;
            if ((flags & TEX_ALPHA) && !had_alpha) {
                const std::uint32_t a = (((s >> 16) & 255) + ((s >> 8) & 255) + (s & 255)) / 3;
                want = (s & 0xFFFFFF) | a << 24;
            }
            if (flags & TEX_MASKED) want = masked[static_cast<std::size_t>(y) * w + x];
            Check(got == want);
        }

    // The frame layout and each frame's levels (a few frames, so that a run stays short).
    const int frame_w = PickSize(in, w), frame_h = PickSize(in, h);
    const int first = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 40) : in.ConsumeIntegral<int>();
    const int count = in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 40) : in.ConsumeIntegral<int>();
    if (TTexture::FrameLayoutValid(w, h, frame_w, frame_h, first, count)) {
        const int fw = frame_w ? frame_w : w, fh = frame_h ? frame_h : h;
        Check(fw >= 1 && fw <= w && fh >= 1 && fh <= h && first >= 0 && count >= 1);
        for (int j = 0; j < std::min(count, 4); ++j) {
            int x = -1, y = -1;
            TTexture::FrameCorner(w, h, frame_w, frame_h, first, j, x, y);
            Check(x >= 0 && y >= 0 && x + fw <= w && y + fh <= h && x % fw == 0 && y % fh == 0);
            PixmapPtr frame = t.pixmap->Window(x, y, fw, fh);
            Check(frame && frame->width == fw && frame->height == fh);
            TextureLevels levels(frame, (flags & TEX_MIPMAPPED) != 0);
            int lw = TTexture::Pow2Size(fw), lh = TTexture::Pow2Size(fh);
            for (int level = 0;; ++level) {
                Check(levels.Image() && levels.Level() == level);
                Check(levels.Image()->width == lw && levels.Image()->height == lh);
                Touch(*levels.Image());
                if (!levels.Next()) break;
                lw = std::max(1, lw / 2), lh = std::max(1, lh / 2);
            }
            Check(levels.Image() != nullptr);
            Check(!(flags & TEX_MIPMAPPED) || (levels.Image()->width == 1 && levels.Image()->height == 1));
        }
    }

    // A resize to any small size keeps the format and fills every pixel.
    const int rw = in.ConsumeIntegralInRange(1, 130), rh = in.ConsumeIntegralInRange(1, 130);
    PixmapPtr resized = pixmap_resize(*image, rw, rh);
    Check(resized && resized->width == rw && resized->height == rh && resized->format == format);
    volatile std::uint32_t sink = Touch(*resized);
    (void)sink;
    return 0;
}
