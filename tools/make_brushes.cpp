// make_brushes: draws the planet generator's grey-level brush images and writes them as
// RGBA PNGs (grey in red, green and blue, plus an alpha channel) into a directory:
//   earth.png   continent blobs with soft coastal shelves
//   hills1.png  rolling hills in patches
//   hills2.png  ridged mountain and dune country in patches
//   cracks.png  a network of dark crack lines (two scales of cell borders)
//   moon1.png   cratered highland patch: a few large craters, many medium and small ones
//   moon2.png   dark, flooded basin with a low rim and a few small craters
//   moon3.png   young complex crater: terraced wall, central peaks, bright rays
//   crater.png  one simple crater: raised rim, dark floor, central peak, ejecta apron
// Light grey means high ground, dark grey low ground. Every image fades to alpha 0 well
// inside its border, so a quad never shows its edges, also when its texture repeats.
// Usage: make_brushes <output dir> (made when missing). The output depends on nothing but the fixed seeds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

constexpr int kSize = 256;
constexpr float kPi = 3.14159265358979f;

// Grey level and alpha of every pixel, both 0..1, row 0 at the top.
struct Image {
    std::vector<float> grey = std::vector<float>(kSize * kSize, 0.5f);
    std::vector<float> alpha = std::vector<float>(kSize * kSize, 0.0f);
};

// Calls fn(index, x, y) for every pixel; x and y run from -1 (left, top) to 1 (right,
// bottom) through pixel centres.
template <typename Fn>
void for_each_pixel(Fn fn) {
    for (int j = 0; j < kSize; ++j) {
        float y = (2.0f * j + 1.0f) / kSize - 1.0f;
        for (int i = 0; i < kSize; ++i) {
            float x = (2.0f * i + 1.0f) / kSize - 1.0f;
            fn(j * kSize + i, x, y);
        }
    }
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

float smoothstep(float e0, float e1, float v) {
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Integer hash of a lattice point (the finaliser of MurmurHash3).
uint32_t hash32(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Value of a lattice point, 0..1.
float lattice(int x, int y, uint32_t seed) {
    return static_cast<float>(hash32(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Value noise, 0..1, quintic interpolation between lattice values.
float value_noise(float x, float y, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
    ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
    float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

// Fractal sum of value noise, normalised to 0..1; each octave doubles the frequency.
float fbm(float x, float y, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value_noise(x, y, seed + 101u * o);
        norm += amp;
        amp *= gain;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f - 9.7f;
    }
    return sum / norm;
}

// Ridged fractal sum, 0..1: sharp crests where the noise crosses its middle value.
float ridged(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f, weight = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        float r = 1.0f - std::fabs(2.0f * value_noise(x, y, seed + 131u * o) - 1.0f);
        r *= r * weight;
        weight = clamp01(r * 1.5f);
        sum += amp * r;
        norm += amp;
        amp *= 0.5f;
        x = x * 2.07f + 5.3f;
        y = y * 2.07f + 11.9f;
    }
    return sum / norm;
}

// Small deterministic generator for placing features (xorshift32).
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1u) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// Fade to 0 before the image border: 1 up to `inner`, 0 from `outer` on (radii in
// half-image units); the border square is cleared in any case so wrapping is safe.
float edge_window(float x, float y, float inner, float outer) {
    float r = std::sqrt(x * x + y * y);
    float square = 1.0f - smoothstep(0.90f, 0.985f, std::max(std::fabs(x), std::fabs(y)));
    return (1.0f - smoothstep(inner, outer, r)) * square;
}

// Height of a crater at distance d from its centre, in crater radii: a bowl with a
// flattened floor (depth below the surroundings), a rounded rim crest at d = 1 (rim
// above), an ejecta apron decaying outside and an optional central peak.
float crater_profile(float d, float depth, float rim, float peak, float floor_radius) {
    float h;
    if (d < 1.0f) {
        float wall = smoothstep(floor_radius, 1.0f, d);
        h = -depth + (depth + rim) * wall * wall;
    } else {
        float t = (d - 1.0f) / 0.26f;
        h = rim * std::exp(-t * t * 0.6f - t * 0.9f);
    }
    if (peak > 0.0f) h += peak * std::exp(-(d * d) / (0.13f * 0.13f));
    return h;
}

struct Crater {
    float x, y, radius;
    float depth, rim, peak, floor_radius;
    float wobble;   // rim irregularity, fraction of the radius
    uint32_t seed;
};

// Adds a crater to a height field: inside its rim it largely replaces what was there
// (a younger crater wipes the older ground), outside its apron is added on top.
float add_crater(float h, float x, float y, const Crater& c) {
    float dx = x - c.x, dy = y - c.y;
    float dist = std::sqrt(dx * dx + dy * dy);
    if (dist > c.radius * 2.6f) return h;
    float n = fbm(dx / c.radius * 1.7f, dy / c.radius * 1.7f, 3, c.seed) - 0.5f;
    float d = dist / c.radius * (1.0f + c.wobble * 2.0f * n);
    float inside = 1.0f - smoothstep(0.75f, 1.05f, d);
    return h * (1.0f - 0.8f * inside) + crater_profile(d, c.depth, c.rim, c.peak, c.floor_radius);
}

// Scatters `count` craters with radii in [rmin, rmax] inside the disc of radius `spread`.
void scatter_craters(std::vector<Crater>& out, Rng& rng, int count, float rmin, float rmax,
                     float spread, float peak_from) {
    for (int k = 0; k < count; ++k) {
        float a = rng.range(0.0f, 2.0f * kPi);
        float r = spread * std::sqrt(rng.next());
        float radius = rmin * std::pow(rmax / rmin, rng.next() * rng.next());
        Crater c{r * std::cos(a), r * std::sin(a), radius, 0.30f, 0.20f, 0.0f, 0.35f,
                 0.08f, 1000u + static_cast<uint32_t>(out.size()) * 7u};
        c.depth = rng.range(0.22f, 0.36f);
        c.rim = rng.range(0.18f, 0.30f);
        if (radius >= peak_from) c.peak = rng.range(0.12f, 0.22f);
        out.push_back(c);
    }
}

// Continent: an irregular landmass with islands; bright interior and mountain chains,
// a soft shelf of lower grey around the coast that fades out to alpha 0.
Image draw_earth() {
    Image img;
    for_each_pixel([&](int idx, float x, float y) {
        float wx = x + 0.35f * (fbm(x * 1.6f + 3.1f, y * 1.6f, 4, 11u) - 0.5f);
        float wy = y + 0.35f * (fbm(x * 1.6f, y * 1.6f - 7.4f, 4, 12u) - 0.5f);
        float r = std::sqrt(wx * wx + wy * wy);
        // Land where the noise beats a radial bias: a main mass plus scattered islands.
        float f = 1.6f * (fbm(wx * 2.2f, wy * 2.2f, 6, 13u) - 0.5f) + 0.95f - 1.1f * r * r;
        float land = smoothstep(0.47f, 0.52f, f);
        float shelf = smoothstep(0.30f, 0.50f, f);
        float mountains = ridged(wx * 3.0f + 2.0f, wy * 3.0f, 5, 14u);
        float interior = smoothstep(0.52f, 0.75f, f);
        float ground = 0.70f + 0.10f * (fbm(x * 6.0f, y * 6.0f, 4, 15u) - 0.5f) +
                       0.22f * interior * mountains;
        float sea = 0.30f + 0.12f * shelf;
        img.grey[idx] = clamp01(lerp(sea, ground, land));
        img.alpha[idx] = clamp01(lerp(0.55f * shelf, 1.0f, land)) * edge_window(x, y, 0.70f, 0.92f);
    });
    return img;
}

// Look of a hills image. Hills brushes are added to the quad colour, so their greys stay
// low to middle; alpha follows a broad patch field blended with the heights, so the
// edges a brush leaves behind run along the hill contours.
struct HillStyle {
    uint32_t seed;
    bool ridges;               // ridged crests (mountain chains, dunes) instead of round hills
    float grey_low, grey_high; // grey of the lowest and highest ground
    float mask_low, mask_high; // patch values where alpha starts and where it is full
    float max_alpha;
};

Image draw_hills(const HillStyle& s) {
    Image img;
    for_each_pixel([&](int idx, float x, float y) {
        float wx = x + 0.25f * (fbm(x * 2.0f, y * 2.0f, 3, s.seed + 1u) - 0.5f);
        float wy = y + 0.25f * (fbm(x * 2.0f + 5.0f, y * 2.0f, 3, s.seed + 2u) - 0.5f);
        float h;
        if (s.ridges) {
            h = 0.60f * ridged(wx * 2.2f, wy * 2.2f, 6, s.seed + 3u) +
                0.40f * fbm(wx * 4.0f, wy * 4.0f, 4, s.seed + 4u);
        } else {
            h = fbm(wx * 3.0f, wy * 3.0f, 6, s.seed + 3u, 0.55f);
        }
        h = smoothstep(0.20f, 0.80f, h);
        float patch = 0.65f * fbm(wx * 1.8f + 9.0f, wy * 1.8f, 4, s.seed + 5u) + 0.35f * h;
        float mask = smoothstep(s.mask_low, s.mask_high, patch);
        img.grey[idx] = clamp01(lerp(s.grey_low, s.grey_high, h));
        img.alpha[idx] = s.max_alpha * mask * edge_window(x, y, 0.55f, 0.92f);
    });
    return img;
}

// Distance from (x, y) to the nearest border of a jittered-grid Voronoi diagram, in
// cell units: nearest site first, then the distance to each bisector with its
// neighbours (the two-pass border distance described by I. Quilez).
float voronoi_border(float x, float y, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float best = 1e9f, nx = 0.0f, ny = 0.0f;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            float sx = fx + i + 0.1f + 0.8f * lattice(ix + i, iy + j, seed);
            float sy = fy + j + 0.1f + 0.8f * lattice(ix + i, iy + j, seed + 7u);
            float d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
            if (d < best) { best = d; nx = sx; ny = sy; }
        }
    }
    float border = 1e9f;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            float sx = fx + i + 0.1f + 0.8f * lattice(ix + i, iy + j, seed);
            float sy = fy + j + 0.1f + 0.8f * lattice(ix + i, iy + j, seed + 7u);
            float ex = sx - nx, ey = sy - ny;
            float len2 = ex * ex + ey * ey;
            if (len2 < 1e-6f) continue;
            float len = std::sqrt(len2);
            float mx = 0.5f * (sx + nx) - x, my = 0.5f * (sy + ny) - y;
            border = std::min(border, (mx * ex + my * ey) / len);
        }
    }
    return border;
}

// Cracks: wide primary cracks around large plates, thin secondary cracks splitting the
// plates; dark cores with slightly raised, brighter plate edges.
Image draw_cracks() {
    Image img;
    for_each_pixel([&](int idx, float x, float y) {
        float wx = x + 0.10f * (fbm(x * 5.0f, y * 5.0f, 3, 31u) - 0.5f);
        float wy = y + 0.10f * (fbm(x * 5.0f + 3.0f, y * 5.0f, 3, 32u) - 0.5f);
        float big = voronoi_border(wx * 3.2f, wy * 3.2f, 33u) / 3.2f;
        float small = voronoi_border(wx * 8.0f + 0.5f, wy * 8.0f, 34u) / 8.0f;
        float width_var = 0.7f + 0.6f * fbm(x * 4.0f, y * 4.0f, 2, 35u);
        float core1 = 1.0f - smoothstep(0.0f, 0.010f * width_var, big);
        float core2 = (1.0f - smoothstep(0.0f, 0.005f * width_var, small)) *
                      smoothstep(0.45f, 0.60f, fbm(x * 3.0f, y * 3.0f, 3, 36u));
        float lip = smoothstep(0.008f, 0.022f, big) * (1.0f - smoothstep(0.022f, 0.05f, big));
        float crack = std::max(core1, 0.85f * core2);
        float plate = 0.80f + 0.12f * (fbm(x * 7.0f, y * 7.0f, 4, 37u) - 0.5f) + 0.08f * lip;
        img.grey[idx] = clamp01(lerp(plate, 0.06f, crack));
        float body = 0.75f + 0.20f * fbm(x * 2.5f, y * 2.5f, 3, 38u);
        img.alpha[idx] = clamp01(lerp(body, 1.0f, crack)) * edge_window(x, y, 0.62f, 0.92f);
    });
    return img;
}

// Soft, slightly irregular disc used as the alpha of the crater images.
float ragged_disc(float x, float y, float inner, float outer, uint32_t seed) {
    float r = std::sqrt(x * x + y * y);
    r += 0.12f * (fbm(x * 2.5f, y * 2.5f, 3, seed) - 0.5f);
    return (1.0f - smoothstep(inner, outer, r)) * edge_window(x, y, 0.80f, 0.97f);
}

// Highland patch: rough ground saturated with craters of every size, large ones (some
// with central peaks) first, smaller and younger ones on top of them.
Image draw_moon1() {
    Image img;
    std::vector<Crater> craters;
    Rng rng(41u);
    scatter_craters(craters, rng, 3, 0.20f, 0.30f, 0.45f, 0.20f);
    scatter_craters(craters, rng, 9, 0.07f, 0.15f, 0.70f, 0.12f);
    scatter_craters(craters, rng, 40, 0.025f, 0.06f, 0.78f, 1.0f);
    for_each_pixel([&](int idx, float x, float y) {
        float h = 0.20f * (fbm(x * 3.0f, y * 3.0f, 5, 43u) - 0.5f);
        for (const Crater& c : craters) h = add_crater(h, x, y, c);
        img.grey[idx] = clamp01(0.47f + 0.85f * h);
        img.alpha[idx] = ragged_disc(x, y, 0.50f, 0.90f, 44u);
    });
    return img;
}

// Flooded basin: a dark, smooth floor inside a low rim broken by gaps, small craters on
// floor and rim, rough ground outside that shows only in patches.
Image draw_moon2() {
    Image img;
    std::vector<Crater> craters;
    Rng rng(51u);
    scatter_craters(craters, rng, 3, 0.08f, 0.13f, 0.60f, 0.10f);
    scatter_craters(craters, rng, 12, 0.025f, 0.06f, 0.75f, 1.0f);
    for_each_pixel([&](int idx, float x, float y) {
        float wx = x + 0.45f * (fbm(x * 1.8f, y * 1.8f, 4, 52u) - 0.5f);
        float wy = y + 0.45f * (fbm(x * 1.8f + 4.0f, y * 1.8f, 4, 53u) - 0.5f);
        float d = std::sqrt(wx * wx + wy * wy) / 0.40f;
        float rough = 0.24f * (fbm(x * 4.0f, y * 4.0f, 5, 54u) - 0.5f);
        float floor_mask = 1.0f - smoothstep(0.70f, 0.95f, d);
        float rim = 0.18f * smoothstep(0.45f, 0.70f, fbm(x * 3.0f, y * 3.0f, 4, 55u));
        float h = crater_profile(d, 0.20f, rim, 0.0f, 0.55f);
        float wrinkles = ridged(x * 5.0f, y * 5.0f, 3, 57u);
        h += rough * (1.0f - 0.85f * floor_mask) + 0.05f * floor_mask * smoothstep(0.6f, 0.9f, wrinkles);
        for (const Crater& c : craters) h = add_crater(h, x, y, c);
        img.grey[idx] = clamp01(0.58f + 0.85f * h);
        float outside = smoothstep(0.22f, 0.50f, fbm(x * 2.2f + 7.0f, y * 2.2f, 4, 58u));
        float basin = 1.0f - smoothstep(0.9f, 1.6f, d);
        img.alpha[idx] = std::max(basin, outside) * ragged_disc(x, y, 0.55f, 0.90f, 56u);
    });
    return img;
}

// Young complex crater: terraced inner wall, a cluster of central peaks, hummocky apron
// and bright rays.
Image draw_moon3() {
    Image img;
    const float radius = 0.42f;
    for_each_pixel([&](int idx, float x, float y) {
        float n = fbm(x * 3.5f, y * 3.5f, 3, 61u) - 0.5f;
        float dist = std::sqrt(x * x + y * y);
        float d = dist / radius * (1.0f + 0.10f * n);
        float h = crater_profile(d, 0.32f, 0.24f, 0.0f, 0.45f);
        if (d > 0.45f && d < 1.0f) h += 0.04f * std::sin(d * 38.0f);
        float peaks = 0.0f;
        for (int k = 0; k < 4; ++k) {
            float a = 1.3f + 1.57f * k, pr = 0.05f + 0.012f * k;
            float px = x - 0.06f * std::cos(a), py = y - 0.06f * std::sin(a);
            peaks = std::max(peaks, (0.26f - 0.03f * k) * std::exp(-(px * px + py * py) / (pr * pr)));
        }
        h += peaks;
        float angle = std::atan2(y, x);
        float rays = std::pow(fbm(angle * 6.0f + 40.0f, 3.0f, 3, 62u), 3.0f) * 3.0f;
        float apron = (d > 1.0f) ? std::exp(-(d - 1.0f) * 1.6f) : 0.0f;
        h += 0.16f * rays * apron + 0.08f * apron * (fbm(x * 9.0f, y * 9.0f, 3, 63u) - 0.5f);
        img.grey[idx] = clamp01(0.48f + 0.85f * h);
        img.alpha[idx] = ragged_disc(x, y, 0.60f, 0.92f, 64u) *
                         clamp01(0.55f + 0.45f * (1.0f - smoothstep(1.0f, 1.8f, d)) + 0.4f * rays * apron);
    });
    return img;
}

// One simple crater for multiplying over the ground: bright rim, dark floor, small
// central peak; the apron keeps a high grey so the crater darkens only its bowl.
Image draw_crater() {
    Image img;
    Crater c{0.0f, 0.0f, 0.48f, 0.48f, 0.16f, 0.22f, 0.30f, 0.06f, 71u};
    for_each_pixel([&](int idx, float x, float y) {
        float h = 0.06f * (fbm(x * 5.0f, y * 5.0f, 4, 72u) - 0.5f);
        h = add_crater(h, x, y, c);
        img.grey[idx] = clamp01(0.80f + 1.0f * h);
        float d = std::sqrt(x * x + y * y) / c.radius;
        img.alpha[idx] = (1.0f - smoothstep(1.05f, 1.75f, d + 0.2f * (fbm(x * 3.0f, y * 3.0f, 3, 73u) - 0.5f))) *
                         edge_window(x, y, 0.85f, 0.97f);
    });
    return img;
}

// Gives every fully transparent pixel the alpha-weighted mean grey of the image: such
// pixels show only through filtering at the fringes, and a flat fill keeps the file small.
void fill_transparent(Image& img) {
    double sum = 0.0, weight = 0.0;
    for (int k = 0; k < kSize * kSize; ++k) {
        sum += static_cast<double>(img.grey[k]) * img.alpha[k];
        weight += img.alpha[k];
    }
    float mean = weight > 0.0 ? static_cast<float>(sum / weight) : 0.5f;
    for (int k = 0; k < kSize * kSize; ++k) {
        if (img.alpha[k] < 0.5f / 255.0f) img.grey[k] = mean;
    }
}

// Writes an image as an 8-bit RGBA PNG (grey in red, green and blue). Returns false and
// names the file on failure.
bool write_png(const std::string& path, Image img) {
    fill_transparent(img);
    std::vector<unsigned char> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (int k = 0; k < kSize * kSize; ++k) {
        auto g = static_cast<unsigned char>(std::lround(clamp01(img.grey[k]) * 255.0f));
        auto a = static_cast<unsigned char>(std::lround(clamp01(img.alpha[k]) * 255.0f));
        rgba[4 * k + 0] = g;
        rgba[4 * k + 1] = g;
        rgba[4 * k + 2] = g;
        rgba[4 * k + 3] = a;
    }
    if (!stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4)) {
        std::fprintf(stderr, "make_brushes: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_brushes <output dir>\n");
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // an existing directory is fine
    if (!dir.empty() && dir.back() != '/') dir += '/';
    stbi_write_png_compression_level = 9;

    struct Entry {
        const char* name;
        Image (*draw)();
    };
    const Entry entries[] = {
        {"earth.png", draw_earth},
        {"hills1.png", [] { return draw_hills({21u, false, 0.25f, 0.75f, 0.38f, 0.62f, 1.0f}); }},
        {"hills2.png", [] { return draw_hills({26u, true, 0.25f, 0.75f, 0.32f, 0.52f, 0.70f}); }},
        {"cracks.png", draw_cracks},
        {"moon1.png", draw_moon1},
        {"moon2.png", draw_moon2},
        {"moon3.png", draw_moon3},
        {"crater.png", draw_crater},
    };
    bool ok = true;
    for (const Entry& e : entries) ok = write_png(dir + e.name, e.draw()) && ok;
    return ok ? 0 : 1;
}
