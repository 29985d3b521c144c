#pragma once
// Four-lane float vectors for the tree walk: SSE2 on x86-64 (always present there), plain arrays
// on other targets or with KESTREL_NO_SIMD. Only what the walk needs.
// min and max return their second operand when either lane is NaN, as SSE's minps/maxps do: an
// accumulator passed second ignores a NaN lane.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(KESTREL_NO_SIMD)
#include <emmintrin.h>
#define KESTREL_SIMD4_SSE2 1
#else
#define KESTREL_SIMD4_SSE2 0
#endif

namespace kestrel::simd4 {

#if KESTREL_SIMD4_SSE2

struct F4 {
    __m128 v;
};
// Lane masks from comparisons: all bits set where true.
struct M4 {
    __m128 v;
};

inline F4 set1(float s) { return {_mm_set1_ps(s)}; }
// Lane i in every lane.
template <int i>
inline F4 splat(F4 a) {
    return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(i, i, i, i))};
}
inline F4 load(const float* p) { return {_mm_load_ps(p)}; }  // 16-byte aligned
inline void store(float* p, F4 a) { _mm_storeu_ps(p, a.v); }
inline F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F4 min(F4 a, F4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline F4 max(F4 a, F4 b) { return {_mm_max_ps(a.v, b.v)}; }
inline F4 sqrt(F4 a) { return {_mm_sqrt_ps(a.v)}; }
inline M4 operator<=(F4 a, F4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline M4 operator>=(F4 a, F4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline M4 operator&(M4 a, M4 b) { return {_mm_and_ps(a.v, b.v)}; }
// Bit i set where lane i is true.
inline int bits(M4 m) { return _mm_movemask_ps(m.v); }

// Six rows of eight unsigned bytes (48 bytes, aligned to 16) as floats: out[row][half] holds
// columns 4 * half .. 4 * half + 3.
inline void bytes_to_floats(const uint8_t* p, F4 out[6][2]) {
    const __m128i zero = _mm_setzero_si128();
    for (int pair = 0; pair < 3; ++pair) {
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 16 * pair));
        const __m128i rows[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
        for (int r = 0; r < 2; ++r) {
            out[2 * pair + r][0].v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(rows[r], zero));
            out[2 * pair + r][1].v = _mm_cvtepi32_ps(_mm_unpackhi_epi16(rows[r], zero));
        }
    }
}

#else

struct F4 {
    float v[4];
};
struct M4 {
    bool v[4];
};

#define KESTREL_SIMD4_LANES(expr)                \
    F4 r;                                        \
    for (int i = 0; i < 4; ++i) r.v[i] = (expr); \
    return r
#define KESTREL_SIMD4_MASK(expr)                 \
    M4 r;                                        \
    for (int i = 0; i < 4; ++i) r.v[i] = (expr); \
    return r

inline F4 set1(float s) { KESTREL_SIMD4_LANES(s); }
template <int k>
inline F4 splat(F4 a) {
    KESTREL_SIMD4_LANES(a.v[k]);
}
inline F4 load(const float* p) { KESTREL_SIMD4_LANES(p[i]); }
inline void store(float* p, F4 a) { std::memcpy(p, a.v, sizeof a.v); }
inline F4 operator+(F4 a, F4 b) { KESTREL_SIMD4_LANES(a.v[i] + b.v[i]); }
inline F4 operator-(F4 a, F4 b) { KESTREL_SIMD4_LANES(a.v[i] - b.v[i]); }
inline F4 operator*(F4 a, F4 b) { KESTREL_SIMD4_LANES(a.v[i] * b.v[i]); }
inline F4 min(F4 a, F4 b) { KESTREL_SIMD4_LANES(a.v[i] < b.v[i] ? a.v[i] : b.v[i]); }
inline F4 max(F4 a, F4 b) { KESTREL_SIMD4_LANES(a.v[i] > b.v[i] ? a.v[i] : b.v[i]); }
inline F4 sqrt(F4 a) { KESTREL_SIMD4_LANES(std::sqrt(a.v[i])); }
inline M4 operator<=(F4 a, F4 b) { KESTREL_SIMD4_MASK(a.v[i] <= b.v[i]); }
inline M4 operator>=(F4 a, F4 b) { KESTREL_SIMD4_MASK(a.v[i] >= b.v[i]); }
inline M4 operator&(M4 a, M4 b) { KESTREL_SIMD4_MASK(a.v[i] && b.v[i]); }
inline int bits(M4 m) { return int(m.v[0]) | int(m.v[1]) << 1 | int(m.v[2]) << 2 | int(m.v[3]) << 3; }

inline void bytes_to_floats(const uint8_t* p, F4 out[6][2]) {
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 8; ++i) out[row][i / 4].v[i % 4] = float(p[8 * row + i]);
}

#undef KESTREL_SIMD4_LANES
#undef KESTREL_SIMD4_MASK

#endif

}  // namespace kestrel::simd4
