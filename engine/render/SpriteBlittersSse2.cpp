// SSE2 rows of the unrotated 32-bit members, four pixels at a time; the tail goes through the
// same arithmetic one pixel at a time. Bit-exact against the reference form.
#include "engine/render/SpriteBlitRules.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define LC_SSE2 __attribute__((target("sse2")))
#endif

namespace blit {

bool SupportsRowSse2(const Rule& rule) {
#if defined(LC_SSE2)
    if (rule.format != Format::Argb || rule.geometry != Geometry::Unrotated || rule.test != Test::AlphaNonZero)
        return false;
    return (rule.mode == Mode::Over && !rule.back) || rule.mode == Mode::Copy;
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

LC_SSE2 void OverRow(DWORD* dst, const DWORD* src, int count, bool scale, std::uint32_t o) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i colorMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i vo = _mm_set1_epi32(static_cast<int>(o));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sa = _mm_srli_epi32(s, 24);
        const __m128i draw = _mm_xor_si128(_mm_cmpeq_epi32(sa, zero), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(draw) == 0) continue;
        // Four opaque pixels at full opacity onto four pixels that are not clear: each colour
        // channel becomes (s * 255) >> 8, which is s - 1 for s above 0, and the alpha 255.
        const __m128i da0 = _mm_srli_epi32(d, 24);
        if (!scale && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_set1_epi32(255))) == 0xFFFF &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(da0, zero)) == 0) {
            const __m128i c = _mm_and_si128(_mm_subs_epu8(s, _mm_set1_epi8(1)), colorMask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(c, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
            continue;
        }
        // a = scale ? (sa * o) >> 8 : sa, one 32-bit lane per pixel (the product fits 16 bits).
        const __m128i a = scale ? _mm_srli_epi32(_mm_mullo_epi16(sa, vo), 8) : sa;
        const __m128i da = da0;
        // The alpha of each pixel in all four of its 16-bit channel lanes.
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i aLo = _mm_unpacklo_epi32(a2, a2);
        const __m128i aHi = _mm_unpackhi_epi32(a2, a2);
        const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        // (s * a + d * (255 - a)) >> 8: the sum stays below 65536.
        const __m128i bLo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sLo, aLo), _mm_mullo_epi16(dLo, _mm_sub_epi16(k255, aLo))), 8);
        const __m128i bHi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sHi, aHi), _mm_mullo_epi16(dHi, _mm_sub_epi16(k255, aHi))), 8);
        const __m128i maxA = _mm_max_epi16(a, da);
        const __m128i blended =
            _mm_or_si128(_mm_and_si128(_mm_packus_epi16(bLo, bHi), colorMask), _mm_slli_epi32(maxA, 24));
        const __m128i copied = _mm_or_si128(_mm_and_si128(s, colorMask), _mm_slli_epi32(a, 24));
        const __m128i ontoClear = _mm_cmpeq_epi32(da, zero);
        const __m128i result = _mm_or_si128(_mm_and_si128(ontoClear, copied), _mm_andnot_si128(ontoClear, blended));
        const __m128i out = _mm_or_si128(_mm_and_si128(draw, result), _mm_andnot_si128(draw, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < count; ++i) dst[i] = OverOne(dst[i], src[i], scale, o);
}

LC_SSE2 void CopyRow(DWORD* dst, const DWORD* src, int count) {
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

void CopyPixels(DWORD* dst, const DWORD* src, int count) {
    if (!HasSse2()) {
        std::memcpy(dst, src, std::size_t(count) * 4);
        return;
    }
    CopyPixelsSse2(dst, src, count);
}

void RowSse2(const Rule& rule, DWORD* dst, const DWORD* src, int count) {
    if (rule.mode == Mode::Copy)
        CopyRow(dst, src, count);
    else
        OverRow(dst, src, count, rule.scale, rule.o);
}
#else
void RowSse2(const Rule&, DWORD*, const DWORD*, int) {}
void CopyPixels(DWORD* dst, const DWORD* src, int count) { std::memcpy(dst, src, std::size_t(count) * 4); }
#endif

}  // namespace blit
