// SSE2 rows of the unrotated 32-bit members, four pixels at a time; the tail goes through the
// same arithmetic one pixel at a time. Bit-exact against the reference form, >> 8 rounding
// included.
#include "engine/render/SpriteBlitRules.h"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define LC_SSE2 __attribute__((target("sse2")))
#endif

namespace blit {

bool SupportsRowSse2(const Rule& rule) {
#if defined(LC_SSE2)
    if (rule.geometry != Geometry::Unrotated || rule.test != Test::AlphaNonZero) return false;
    // Palettised alpha over goes through a strip of looked-up pixels; the palettised copy is
    // quicker without one.
    return (rule.mode == Mode::Over && !rule.back) || (rule.mode == Mode::Copy && rule.format == Format::Argb);
#else
    (void)rule;
    return false;
#endif
}

#if defined(LC_SSE2)
namespace {

inline std::uint32_t OverOne(std::uint32_t d, std::uint32_t s, bool scale, std::uint32_t o) {
    const std::uint32_t sa = s >> 24;
    if (sa == 0) return d;
    const std::uint32_t a = scale ? (sa * o) >> 8 : sa;
    const std::uint32_t da = d >> 24;
    if (da == 0) return (s & 0xFFFFFFu) | (a << 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= Blend8((s >> shift) & 255, (d >> shift) & 255, a) << shift;
    return out | ((a > da ? a : da) << 24);
}

LC_SSE2 inline __m128i Load(const DWORD* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
LC_SSE2 inline void Store(DWORD* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// One bit for each alpha byte of v equal to that of w (0x8888 for all four).
LC_SSE2 inline int AlphasEqual(__m128i v, __m128i w) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, w)) & 0x8888; }

// What a group of destination pixels may hold.
enum class Onto { Opaque, NotClear, Any };

// Alpha over of four pixels, as OverOne, without per-pixel branches. Each colour channel is
// (s * a + d * na) >> 8 with na = 255 - a, or 256 where the source alpha is 0, which gives d
// back exactly. The weights sit in both 16-bit lanes of each pixel: blue and red are worked in
// one register, green in another (beside the alpha, whose lane is dropped). o holds o << 8.
template <bool Scale, Onto D>
LC_SSE2 inline __m128i OverFour(__m128i s, __m128i d, __m128i o) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i sg = _mm_srli_epi16(s, 8);                    // green, alpha
    const __m128i ag = Scale ? _mm_mulhi_epu16(sg, o) : sg;     // alpha lane: (sa * o) >> 8
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ag, 0xF5), 0xF5);
    const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero);
    const __m128i na = Scale ? _mm_sub_epi16(_mm_xor_si128(a, low), keep)
                             // unscaled, a is 0 just where sa is: 256 - a - min(a, 1)
                             : _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(a, _mm_min_epi16(a, _mm_set1_epi16(1))));
    const __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, low), a),
                                     _mm_mullo_epi16(_mm_and_si128(d, low), na));
    const __m128i g = _mm_add_epi16(_mm_mullo_epi16(sg, a), _mm_mullo_epi16(_mm_srli_epi16(d, 8), na));
    const __m128i colors = _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_and_si128(g, _mm_set1_epi32(0xFF00)));
    // The alpha becomes max(a, da): 255 onto opaque pixels; where sa is 0, a is 0 and it stays da.
    if (D == Onto::Opaque) return _mm_or_si128(colors, alphaMask);
    const __m128i top = Scale ? _mm_slli_epi32(a, 24) : s;
    const __m128i out = _mm_or_si128(colors, _mm_and_si128(_mm_max_epu8(top, d), alphaMask));
    if (D == Onto::NotClear) return out;
    // Onto a clear pixel the source colour is copied with alpha a.
    const __m128i clear = _mm_andnot_si128(keep, _mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), zero));
    const __m128i copied = Scale ? _mm_or_si128(_mm_andnot_si128(alphaMask, s), top) : s;
    return _mm_or_si128(_mm_and_si128(clear, copied), _mm_andnot_si128(clear, out));
}

template <bool Scale>
LC_SSE2 inline void OverRow(DWORD* dst, const DWORD* src, int count, std::uint32_t o) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i vo = _mm_set1_epi16(static_cast<short>(o << 8));
    int i = 0;
    // Eight pixels at a time: runs of eight alike pixels are rare in a random mix of alphas, so
    // the branches for them stay predictable there.
    for (; i + 8 <= count; i += 8) {
        const __m128i s0 = Load(src + i), s1 = Load(src + i + 4);
        if (AlphasEqual(_mm_or_si128(s0, s1), zero) == 0x8888) continue;  // all clear
        const __m128i d0 = Load(dst + i), d1 = Load(dst + i + 4);
        const __m128i dMin = _mm_min_epu8(d0, d1);
        if (AlphasEqual(dMin, ones) == 0x8888) {
            // All opaque at full opacity onto opaque pixels: each colour channel becomes
            // (s * 255) >> 8, which is s - 1 for s above 0, and the alpha stays 255.
            if (!Scale && AlphasEqual(_mm_and_si128(s0, s1), ones) == 0x8888) {
                const __m128i one = _mm_set1_epi32(0x010101);
                Store(dst + i, _mm_subs_epu8(s0, one));
                Store(dst + i + 4, _mm_subs_epu8(s1, one));
            } else {
                Store(dst + i, OverFour<Scale, Onto::Opaque>(s0, d0, vo));
                Store(dst + i + 4, OverFour<Scale, Onto::Opaque>(s1, d1, vo));
            }
        } else if (AlphasEqual(dMin, zero) == 0) {
            Store(dst + i, OverFour<Scale, Onto::NotClear>(s0, d0, vo));
            Store(dst + i + 4, OverFour<Scale, Onto::NotClear>(s1, d1, vo));
        } else {
            Store(dst + i, OverFour<Scale, Onto::Any>(s0, d0, vo));
            Store(dst + i + 4, OverFour<Scale, Onto::Any>(s1, d1, vo));
        }
    }
    if (i + 4 <= count) {
        Store(dst + i, OverFour<Scale, Onto::Any>(Load(src + i), Load(dst + i), vo));
        i += 4;
    }
    for (; i < count; ++i) dst[i] = OverOne(dst[i], src[i], Scale, o);
}

LC_SSE2 inline void CopyRow(DWORD* dst, const DWORD* src, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i skip = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, s)));
    }
    for (; i < count; ++i)
        if (src[i] >> 24) dst[i] = src[i];
}

// A plain row copy; some C libraries copy rows of a few kilobytes much slower than this.
LC_SSE2 void CopyPixelsSse2(DWORD* dst, const DWORD* src, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), b);
    }
    for (; i < count; ++i) dst[i] = src[i];
}

}  // namespace

void CopyPixelRows(DWORD* dst, std::int64_t dstRow, const DWORD* src, std::int64_t srcRow, int count, int rows) {
    // The C library's copy where it is quick (glibc's); the SSE2 loop where it is not (the
    // Windows runtime's).
#if defined(_WIN32)
    const bool sse2 = HasSse2();
#else
    const bool sse2 = false;
#endif
    if (count == dstRow && count == srcRow && std::int64_t(count) * rows <= INT32_MAX) {
        count *= rows;
        rows = 1;
    }
    for (int y = 0; y < rows; ++y, dst += dstRow, src += srcRow) {
        if (sse2)
            CopyPixelsSse2(dst, src, count);
        else
            std::memcpy(dst, src, std::size_t(count) * 4);
    }
}

void RowSse2(const Rule& rule, DWORD* dst, const DWORD* src, int count) { RowsSse2(rule, dst, 0, src, 0, count, 1); }

void RowsSse2(const Rule& rule, DWORD* dst, std::int64_t dstRow, const DWORD* src, std::int64_t srcRow, int count,
              int rows) {
    if (rule.mode == Mode::Copy) {
        for (int y = 0; y < rows; ++y, dst += dstRow, src += srcRow) CopyRow(dst, src, count);
    } else if (rule.scale) {
        for (int y = 0; y < rows; ++y, dst += dstRow, src += srcRow) OverRow<true>(dst, src, count, rule.o);
    } else {
        for (int y = 0; y < rows; ++y, dst += dstRow, src += srcRow) OverRow<false>(dst, src, count, rule.o);
    }
}
#else
void RowSse2(const Rule&, DWORD*, const DWORD*, int) {}
void RowsSse2(const Rule&, DWORD*, std::int64_t, const DWORD*, std::int64_t, int, int) {}
void CopyPixelRows(DWORD* dst, std::int64_t dstRow, const DWORD* src, std::int64_t srcRow, int count, int rows) {
    if (count == dstRow && count == srcRow && std::int64_t(count) * rows <= INT32_MAX) {
        count *= rows;
        rows = 1;
    }
    for (int y = 0; y < rows; ++y, dst += dstRow, src += srcRow) std::memcpy(dst, src, std::size_t(count) * 4);
}
#endif

}  // namespace blit
