/*
 * Checks that the reference, scalar and SIMD forms behind blit::Draw write the same pixels, and
 * that these pixels follow the drawing rules. RunBoth builds a random scene and draws it with two
 * forms from the same starting destination; the parameterised test does so many times per member
 * and folds the reference results into a stored checksum. The other tests use small scenes with
 * results worked out by hand for blending, palettes, clipping and rotation, and compare the public
 * entry points with blit::Draw. The scenes come from seeded generators, so adding, removing or
 * reordering a random draw in RunBoth changes the checksums even where the blitters stay the same.
 */
#include "engine/render/SpriteBlitters.h"
#include "engine/render/SpriteBlitEntryPoints.h"
#include "engine/render/SpriteBlitRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using blit::Impl;
using blit::Member;

// A destination and its source, filled with seeded random pixels.
struct Scene {
    // Sizes are in pixels, and the rows of both buffers lie close together, so the width is also
    // the row step.
    int dstW = 0, dstH = 0;
    std::vector<DWORD> dst;
    int srcW = 0, srcH = 0;
    std::vector<BYTE> src;  // stored as bytes; 4, 2 or 1 per pixel
    // 256 entries of three bytes each, so any index byte has an entry.
    std::vector<BYTE> palette = std::vector<BYTE>(768);
};

// Hashes in the manner of FNV-1a, but takes a whole pixel per step instead of a byte. The
// multiplication is meant to wrap at 32 bits, and the result depends on the order of the pixels.
std::uint32_t Fnv(const std::vector<DWORD>& v) {
    std::uint32_t h = 2166136261u;
    for (DWORD p : v) {
        h = (h ^ p) * 16777619u;
    }
    return h;
}

// Gives a random colour whose alpha is 0, 128 or 255 for kinds 0 to 2. Other kinds pick among
// values at the ends and the middle of the range, where comparisons and rounding tend to tip over.
DWORD RandomAlphaPixel(std::mt19937& rng, int destAlphaKind) {
    const DWORD color = rng() & 0xFFFFFF;
    switch (destAlphaKind) {
    case 0: return color;
    case 1: return color | 0x80000000u;
    case 2: return color | 0xFF000000u;
    default: {
        static const DWORD alphas[] = {0, 1, 127, 128, 254, 255};
        return color | (alphas[rng() % 6] << 24);
    }
    }
}

// Runs one random call through two forms and returns whether their destinations agree.
struct Outcome {
    // Hashes of the two destinations, the first form's in a.
    std::uint32_t a, b;
    // Comes from comparing all pixels, so two different results with equal hashes would still be
    // noticed.
    bool same;
};

// Takes the same number of values from rng whichever forms are given. Two calls that start from
// equal generator states therefore build the same scene, and the caller relies on that.
Outcome RunBoth(Member member, std::mt19937& rng, Impl first, Impl second) {
    Scene s;
    const bool rotated = blit::IsRotated(member);
    // Destinations measure 8 to 63 pixels a side and sources 1 to 40, so sources of a single row
    // or column occur too.
    s.dstW = 8 + rng() % 56;
    s.dstH = 8 + rng() % 56;
    s.srcW = 1 + rng() % 40;
    s.srcH = 1 + rng() % 40;
    const int bpp = blit::SourceBytesPerPixel(member);
    s.src.resize(std::size_t(s.srcW) * s.srcH * bpp);
    for (std::size_t i = 0; i < s.src.size(); ++i) {
        const std::uint32_t r = rng();
        // Alpha bytes lean to the interesting values 0 and 255.
        const bool alphaByte = (bpp == 4 && i % 4 == 3) || (bpp == 2 && i % 2 == 1);
        // Three of four alpha bytes are forced to 0 or 255 and the fourth stays random. For r = 6
        // the low two bits are 2, so the value is forced, and bit 2 is set, which gives 255.
        s.src[i] = alphaByte && (r & 3) != 3 ? ((r >> 2) & 1 ? 255 : 0) : BYTE(r >> 8);
    }
    for (auto& b : s.palette) b = BYTE(rng());
    // One kind serves the whole destination, so scenes that are clear, half clear or opaque
    // throughout turn up as well as mixed ones.
    const int destAlphaKind = rng() % 4;
    s.dst.resize(std::size_t(s.dstW) * s.dstH);
    for (auto& p : s.dst) p = RandomAlphaPixel(rng, destAlphaKind);

    blit::Args a;
    a.dst = s.dst.data();
    a.dstRow = s.dstW;
    a.dstHeight = s.dstH;
    // Source rectangles overhang the picture on every side, negative offsets included.
    a.srcX = int(rng() % (s.srcW + 6)) - 3;
    // Runs from -3 to srcH + 2, so the rectangle can start above the picture or wholly below it.
    a.srcY = int(rng() % (s.srcH + 6)) - 3;
    a.width = 1 + rng() % (s.srcW + 4);
    a.height = 1 + rng() % (s.srcH + 4);
    a.src = s.src.data();
    a.srcRow = s.srcW;
    a.srcHeight = s.srcH;
    // The side of the area the call can touch: a turned sprite fills a square of twice its radius,
    // an unturned one its own width.
    const int reach = rotated ? 2 * SpriteRadiusOf(a.width, a.height) : a.width;
    // The cast comes before the subtraction because the generator's values are unsigned and the
    // position has to go below zero. With dstW 20 and reach 10 it runs from -13 to 16, so the
    // sprite can overhang either side or miss the destination altogether.
    a.dstX = int(rng() % (s.dstW + reach)) - reach / 2 - 8;
    a.dstY = int(rng() % (s.dstH + reach)) - reach / 2 - 8;
    // Left and top run from -4 to 5, right and bottom from 6 short of the destination's edge to 5
    // past it. The elements of a braced list are evaluated left to right, which keeps the order of
    // the random draws fixed.
    a.clip = {LONG(rng() % 10) - 4, LONG(rng() % 10) - 4, LONG(s.dstW - 6 + rng() % 12),
              LONG(s.dstH - 6 + rng() % 12)};
    // Includes values outside 0 to 1, which have to be clamped, and values just inside both ends.
    static const double opacities[] = {0.0, 0.5, 1.0, -0.1, 1.2, 0.003, 0.999};
    a.opacity = opacities[rng() % 7];
    // The top byte is the alpha threshold T and the lower three are the colour, with red lowest.
    // The list varies both, and its first entry stands for no background.
    static const COLORREF backs[] = {kNoBackColor, 0x00102030, 0x80A0B0C0, 0xFF405060, 0x01FFFFFF};
    a.back = backs[rng() % 5];
    // Right angles, ordinary ones, a turn of less than one degree, a negative angle and one of
    // more than three full turns.
    static const double angles[] = {0.0, 90.0, 180.0, 270.0, 45.0, -33.3, 0.9, 359.0, 1234.5};
    a.angle = rotated ? angles[rng() % 9] : 0.0;
    // In two of three scenes the key is the first byte of the source, which is an index in the
    // palettised formats, so at least one pixel of the picture carries it.
    a.transparent = rng() % 3 == 0 ? kNoTransparentIndex : s.src.empty() ? 0 : s.src[0];
    a.palette = s.palette.data();

    std::vector<DWORD> start = s.dst;
    blit::Draw(member, a, first);
    const std::uint32_t h1 = Fnv(s.dst);
    std::vector<DWORD> firstOut = s.dst;
    // The second form must start from the untouched pixels, since blending reads the destination.
    // The pointer is taken again because an assignment to a vector may move its storage.
    s.dst = start;
    a.dst = s.dst.data();
    blit::Draw(member, a, second);
    return {h1, Fnv(s.dst), firstOut == s.dst};
}

// The reference form's results over each member's random scenes below, folded into one value: a
// change to the reference, or to the rules it shares with the fast forms, shows here even though
// the forms still agree with each other.
const std::uint32_t kReferenceChecksums[] = {
    0x4D98711Cu, 0xAC192CC4u, 0x72198353u, 0x6B5182ECu,
    0xC683ABECu, 0x6DFA3FDBu, 0x207BC2D8u, 0x45FF9A20u,
    0x4E9C5F42u, 0x558169A5u, 0x7F51B6F7u, 0xBA139761u,
    0xF756A8CEu, 0x9C7D0EE7u, 0x1860B556u, 0xEC24F3F4u,
};
// Stops the build when a member is added without a checksum, which would otherwise make the test
// read past the end of the table.
static_assert(sizeof kReferenceChecksums / sizeof kReferenceChecksums[0] == blit::kMemberCount,
              "one checksum per member");

// The parameter is the member's number, which also picks its checksum.
class BlitForms : public ::testing::TestWithParam<int> {};

TEST_P(BlitForms, FastFormsMatchTheReferenceOverRandomBlits) {
    const Member member = static_cast<Member>(GetParam());
    // Each member has a seed of its own, so its scenes and its checksum are the same whether it
    // runs alone or with the others.
    std::mt19937 rng(20261218u + GetParam());
    std::uint32_t folded = 2166136261u;
    for (int n = 0; n < 1500; ++n) {
        // Copied before the first RunBoth moves rng on, so that the second call replays the same
        // scene. The copy is then dropped and rng goes on to the next case.
        std::mt19937 again = rng;
        const Outcome scalar = RunBoth(member, rng, Impl::Reference, Impl::Scalar);
        const Outcome simd = RunBoth(member, again, Impl::Reference, Impl::Simd);
        // An assertion ends this member at its first mismatch; the case number printed tells how
        // many scenes to replay to get there.
        ASSERT_TRUE(scalar.same) << blit::MemberName(member) << " scalar, case " << n;
        ASSERT_TRUE(simd.same) << blit::MemberName(member) << " simd, case " << n;
        // Both comparisons ran on the same random scene.
        ASSERT_EQ(scalar.a, simd.a) << blit::MemberName(member) << " case " << n;
        // Multiplying after each step makes the order of the scenes count, so the number of cases
        // and their sequence are part of the checksum.
        folded = (folded ^ scalar.a) * 16777619u;
    }
    // Reached only when all cases agreed. A difference here means that the reference results
    // themselves have changed, or the scenes have.
    EXPECT_EQ(folded, kReferenceChecksums[GetParam()]) << blit::MemberName(member);
}

INSTANTIATE_TEST_SUITE_P(Members, BlitForms, ::testing::Range(0, blit::kMemberCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and no two may be alike, so the member names have to keep to
                             // that.
                             return std::string(blit::MemberName(static_cast<Member>(info.param)));
                         });

// Each member draws a plain sprite in every form, or the comparison above proves nothing.
TEST(BlitForms, EveryMemberDrawsInEveryForm) {
    for (int m = 0; m < blit::kMemberCount; ++m) {
        const Member member = static_cast<Member>(m);
        // Opaque, because the on-opaque members skip any destination pixel whose alpha is below
        // 255.
        std::vector<DWORD> dst(32 * 32, 0xFF102030u);
        const std::vector<DWORD> src32(16 * 16, 0xFFA0B0C0u);
        // Both index and alpha are 7 here, a faint but not clear pixel. The buffer holds two bytes
        // per pixel and so serves the one-byte format as well.
        const std::vector<BYTE> src8(16 * 16 * 2, 7);
        const std::vector<BYTE> pal(768, 200);
        blit::Args a;
        a.dst = dst.data();
        a.dstRow = 32;
        a.dstHeight = 32;
        a.clip = {0, 0, 32, 32};
        a.src = blit::SourceBytesPerPixel(member) == 4 ? static_cast<const void*>(src32.data())
                                                       : static_cast<const void*>(src8.data());
        a.srcRow = a.srcHeight = a.width = a.height = 16;
        a.dstX = a.dstY = 4;
        a.angle = 30.0;
        a.palette = pal.data();
        a.opacity = 0.5;
        // Each form draws on a fresh copy; on a shared one, a form that draws nothing would pass
        // thanks to the marks of the form before it.
        for (Impl impl : {Impl::Reference, Impl::Scalar, Impl::Simd}) {
            std::vector<DWORD> out = dst;
            a.dst = out.data();
            blit::Draw(member, a, impl);
            EXPECT_NE(out, dst) << blit::MemberName(member);
        }
    }
}

// One pixel through a member, all forms agreeing; returns the destination pixel.
DWORD OnePixel(Member m, DWORD srcPixel, DWORD dstPixel, double opacity, COLORREF back, const BYTE* idx = nullptr,
               const BYTE* palette = nullptr, UINT transparent = kNoTransparentIndex) {
    DWORD out[3];
    const Impl impls[3] = {Impl::Reference, Impl::Scalar, Impl::Simd};
    for (int k = 0; k < 3; ++k) {
        // Set anew for each form, because the draw overwrites it and the blend depends on what was
        // there.
        DWORD dst = dstPixel;
        blit::Args a;
        a.dst = &dst;
        a.dstRow = 1;
        a.dstHeight = 1;
        a.clip = {0, 0, 1, 1};
        // A given idx wins over srcPixel, so the palettised members need idx, while the 32-bit
        // ones leave it null.
        a.src = idx ? static_cast<const void*>(idx) : static_cast<const void*>(&srcPixel);
        a.srcRow = 1;
        a.srcHeight = 1;
        a.width = 1;
        a.height = 1;
        a.opacity = opacity;
        a.back = back;
        a.palette = palette;
        a.transparent = transparent;
        blit::Draw(m, a, impls[k]);
        out[k] = dst;
    }
    // A mismatch is recorded but does not stop the test; the caller then goes on with the
    // reference form's pixel.
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[0], out[2]);
    return out[0];
}

// Starts at 1 because the one-step loss does not hold for 0: a black channel stays 0.
TEST(BlitArgbAlpha, OpaqueSourceIsCopiedOntoClearAndLosesOneStepOntoOpaque) {
    for (DWORD s = 1; s < 256; ++s) {
        const DWORD src = 0xFF000000u | (s << 16) | (s << 8) | s;
        // The clear destination has a colour of its own, which must leave no trace in the result.
        EXPECT_EQ(OnePixel(Member::ArgbAlpha, src, 0x00123456u, 1.0, kNoBackColor), src);
        const DWORD c = (s * 255) >> 8;
        EXPECT_EQ(OnePixel(Member::ArgbAlpha, src, 0xFF000000u, 1.0, kNoBackColor),
                  0xFF000000u | (c << 16) | (c << 8) | c);
        // s * 255 is s * 256 - s, so the shift gives s - 1 for s from 1 to 255; for s = 128 it is
        // 32640 >> 8 = 127.
        EXPECT_EQ(c, s - 1);
    }
}


// The SSE2 rows take groups of eight pixels, then four, then single pixels, and treat runs of
// clear or opaque sources and groups of opaque or clear destination pixels apart; palettised rows go
// through strips of 64 looked-up pixels. Rows of many widths from every start within a group,
// over sources of runs and per-pixel mixes and destinations opaque, clear, partly clear or
// speckled with clear pixels, match the reference byte for byte.
TEST(BlitArgbAlpha, RowsOfEveryWidthAndStartMatchTheReference) {
    std::mt19937 rng(41);
    // Kind 0 is clear and 1 opaque. Others give 1 to 254, so a partly clear pixel is never at
    // either end by chance.
    auto alphaOf = [&](int kind) -> DWORD {
        switch (kind) {
        case 0: return 0;
        case 1: return 255;
        default: return 1 + rng() % 254;
        }
    };
    std::vector<int> widths;
    // Widths up to 40 reach each possible remainder after groups of eight, with none to five full
    // groups before it.
    for (int w = 1; w <= 40; ++w) widths.push_back(w);
    // One less than a strip of 64, a whole strip, one more, and two strips with one pixel left
    // over.
    for (int w : {63, 64, 65, 129}) widths.push_back(w);
    // Wide enough that nothing gets clipped: the widest row ends at 3 + 129 = 132 in the
    // destination and at most at 4 + 129 = 133 in the source.
    constexpr int kRow = 136, kRows = 2;
    std::vector<BYTE> palette(768);
    for (BYTE& b : palette) b = BYTE(rng());
    // At opacity 1.0 ArgbKeyed copies pixels whole and below that it blends them, so the opacities
    // also take this member through two modes.
    for (Member member : {Member::ArgbAlpha, Member::ArgbKeyed, Member::IndexAlpha})
        for (double opacity : {1.0, 0.5, 0.999, 0.003})
            for (int srcKind = 0; srcKind < 5; ++srcKind)
                for (int dstKind = 0; dstKind < 4; ++dstKind) {
                    // Sources: all clear, all opaque, all partly clear, a per-pixel mix of the
                    // three, runs of 1 to 20 alike pixels.
                    std::vector<DWORD> src(kRow * kRows);
                    std::vector<BYTE> indexed(src.size() * 2);
                    int run = 0, runKind = 0;
                    for (std::size_t i = 0; i < src.size(); ++i) {
                        // Source kinds 0 to 2 are uniform and go straight to alphaOf; 3 picks anew
                        // for each pixel, and 4 replaces the pick with the kind of the current
                        // run.
                        int kind = srcKind < 3 ? srcKind : int(rng() % 3);
                        if (srcKind == 4) {
                            if (run == 0) {
                                run = 1 + rng() % 20;
                                runKind = rng() % 3;
                            }
                            --run;
                            kind = runKind;
                        }
                        const DWORD alpha = alphaOf(kind);
                        src[i] = (rng() & 0xFFFFFF) | (alpha << 24);
                        // The same alpha goes into both sources, so the clear, opaque and mixed
                        // patterns hold for the palettised member too. About one pixel in sixteen
                        // has the key index.
                        indexed[i * 2] = BYTE(rng() % 16);  // index 3 is skipped
                        indexed[i * 2 + 1] = BYTE(alpha);
                    }
                    std::vector<DWORD> start(kRow * kRows);
                    // For dstKind 0 and 1 the expression 1 - dstKind turns the kind round, giving
                    // opaque and then clear. In the mix one pixel in six is clear and the rest are
                    // split evenly between opaque and partly clear, so groups of eight with only
                    // some clear pixels are common.
                    for (DWORD& p : start) {
                        // Opaque, clear, partly clear, a mix of the three mostly not clear.
                        const int kind = dstKind < 2 ? 1 - dstKind : dstKind == 2 ? 2 : rng() % 6 == 0 ? 0 : 1 + rng() % 2;
                        p = (rng() & 0xFFFFFF) | (alphaOf(kind) << 24);
                    }
                    // Collected over all widths and starts, since a single narrow row may well
                    // consist of skipped pixels only.
                    bool drew = false;
                    for (int width : widths)
                        for (int x = 0; x < 4; ++x) {
                            blit::Args a;
                            a.dstRow = a.srcRow = kRow;
                            a.dstHeight = a.srcHeight = a.height = kRows;
                            a.clip = {0, 0, kRow, kRows};
                            a.src = member == Member::IndexAlpha ? static_cast<const void*>(indexed.data())
                                                                 : static_cast<const void*>(src.data());
                            a.palette = palette.data();
                            a.transparent = 3;
                            // Shifts the source start by 0 to 4 pixels separately from the
                            // destination start, so the two rows seldom sit alike within their
                            // groups.
                            a.srcX = (x + width) % 5;
                            a.dstX = x;
                            a.width = width;
                            a.opacity = opacity;
                            std::vector<DWORD> out[3];
                            const Impl impls[3] = {Impl::Reference, Impl::Scalar, Impl::Simd};
                            for (int k = 0; k < 3; ++k) {
                                out[k] = start;
                                a.dst = out[k].data();
                                blit::Draw(member, a, impls[k]);
                            }
                            // Even at opacity 0.003, where the scaled alpha falls to 0, a source
                            // pixel that is not clear leaves its mark: the blend gives (d * 255)
                            // >> 8, one step below d for any d above 0.
                            drew = drew || out[0] != start;
                            ASSERT_EQ(out[0], out[1]) << blit::MemberName(member) << " scalar, opacity " << opacity
                                                      << ", source " << srcKind << ", destination " << dstKind
                                                      << ", width " << width << ", x " << x;
                            ASSERT_EQ(out[0], out[2]) << blit::MemberName(member) << " simd, opacity " << opacity
                                                      << ", source " << srcKind << ", destination " << dstKind
                                                      << ", width " << width << ", x " << x;
                        }
                    // Only the clear source leaves every destination as it was.
                    EXPECT_EQ(drew, srcKind != 0) << blit::MemberName(member) << ", opacity " << opacity
                                                  << ", source " << srcKind << ", destination " << dstKind;
                }
}

// One source pixel, one destination pixel and the result expected of them; what is printed when
// the case fails.
struct PixelCase {
    const char* what;
    Member member;
    DWORD src;
    DWORD dst;
    double opacity;
    COLORREF back;
    DWORD expected;
};

// The expected values follow from (s * a + d * (255 - a)) >> 8 per channel. Red of alpha 0x80 onto
// opaque blue gives 255 * 128 >> 8 = 0x7F in red and 255 * 127 >> 8 = 0x7E in blue, and the larger
// alpha, 255, stays.
TEST(Blitters, PixelRulesOfTheMembers) {
    // With a background the alpha is used unscaled: at opacity 0, black of alpha 128 over red 255
    // still gives 255 * 127 >> 8 = 0x7E. The keyed member at half opacity ignores the source alpha
    // once it is not 0: (255 * 127 + 255 * 128) >> 8 = 0xFE.
    const PixelCase cases[] = {
        {"alpha, opacity 0: nothing", Member::ArgbAlpha, 0xFF808080, 0xFF000000, 0.0, kNoBackColor, 0xFF000000},
        {"alpha, opacity below 0 clamps to 0", Member::ArgbAlpha, 0xFF808080, 0xFF000000, -0.1, kNoBackColor,
         0xFF000000},
        {"alpha, opacity above 1 clamps to 1", Member::ArgbAlpha, 0xFF808080, 0x00000000, 1.2, kNoBackColor,
         0xFF808080},
        {"alpha 0 skipped", Member::ArgbAlpha, 0x00FFFFFF, 0xFF000000, 1.0, kNoBackColor, 0xFF000000},
        {"half opacity onto clear copies colour, alpha a'", Member::ArgbAlpha, 0xFF204060, 0x00000000, 0.5,
         kNoBackColor, 0x7E204060},
        {"half alpha onto opaque keeps the larger alpha", Member::ArgbAlpha, 0x80FF0000, 0xFF0000FF, 1.0,
         kNoBackColor, 0xFF7F007E},
        {"background, alpha above T drawn onto B", Member::ArgbAlpha, 0x80FF0000, 0x00000000, 1.0, 0x7FFF0000,
         0xFF7F007E},
        {"background, alpha not above T skipped", Member::ArgbAlpha, 0x7FFF0000, 0x00000000, 1.0, 0x7FFF0000,
         0x00000000},
        {"background, opacity 0 still draws", Member::ArgbAlpha, 0x80000000, 0x00000000, 0.0, 0x000000FF,
         0xFF7E0000},
        {"on opaque: skipped over alpha below 255", Member::ArgbAlphaOnOpaque, 0xFF808080, 0xFE000000, 1.0,
         kNoBackColor, 0xFE000000},
        {"on opaque: drawn over 255, alpha kept", Member::ArgbAlphaOnOpaque, 0x80FFFFFF, 0xFF000000, 1.0,
         kNoBackColor, 0xFF7F7F7F},
        {"keyed full: copied whole", Member::ArgbKeyed, 0x12345678, 0xFF000000, 1.0, 0x00FFFFFF, 0x12345678},
        {"keyed: alpha 0 skipped", Member::ArgbKeyed, 0x00345678, 0xFF000000, 1.0, kNoBackColor, 0xFF000000},
        {"keyed partial onto B, alpha 255", Member::ArgbKeyed, 0x01FF0000, 0x00000000, 0.5, 0x000000FF,
         0xFFFE0000},
        {"keyed opacity 0: nothing", Member::ArgbKeyed, 0xFF345678, 0x00000000, 0.0, kNoBackColor, 0x00000000},
        {"rotated alpha at opacity 0 draws nothing", Member::ArgbAlphaRotated, 0xFF808080, 0xFF404040, 0.0,
         kNoBackColor, 0xFF404040},
        {"rotated alpha with background: no threshold", Member::ArgbAlphaRotated, 0x01FFFFFF, 0x00000000, 1.0,
         0xFF000000, 0xFF000000},
    };
    for (const PixelCase& c : cases) {
        // A rotated 1x1 sprite has radius 1: unturned, its 2x2 square holds the pixel at (0, 0).
        if (blit::IsRotated(c.member)) {
            DWORD dst[4] = {c.dst, c.dst, c.dst, c.dst};
            DWORD src = c.src;
            // The turned cases run through the reference and scalar forms only.
            for (Impl impl : {Impl::Reference, Impl::Scalar}) {
                DWORD d[4] = {dst[0], dst[1], dst[2], dst[3]};
                blit::Args a;
                a.dst = d;
                a.dstRow = 2;
                a.dstHeight = 2;
                a.clip = {0, 0, 2, 2};
                a.src = &src;
                a.srcRow = a.srcHeight = a.width = a.height = 1;
                a.opacity = c.opacity;
                a.back = c.back;
                blit::Draw(c.member, a, impl);
                // With radius 1 and hx = hy = 1, point (0, 0) has dx = -1 and dy = 1 and reads
                // source pixel (0, 0). The other three points fall outside the single pixel, so
                // they are not looked at.
                EXPECT_EQ(d[0], c.expected) << c.what;
            }
            continue;
        }
        EXPECT_EQ(OnePixel(c.member, c.src, c.dst, c.opacity, c.back), c.expected) << c.what;
    }
}

TEST(Blitters, PalettisedRules) {
    // All entries but number 5 are black, so a wrong index shows as a wrong colour.
    BYTE pal[768] = {};
    pal[5 * 3 + 0] = 200;  // red
    pal[5 * 3 + 1] = 100;  // green
    pal[5 * 3 + 2] = 50;   // blue
    // Each pair is an index followed by its alpha.
    const BYTE ia_clear[2] = {5, 0};
    const BYTE ia_half[2] = {5, 128};
    const BYTE ia_key[2] = {9, 255};
    const BYTE one = 5;
    // Palette entry 5 as a pixel: 200, 100 and 50 are C8, 64 and 32. Blended with o = 127 onto
    // black they become 99, 49 and 24.
    const DWORD colour = 0x00C86432;
    // Background 0x00000080 (red 128, T = 0): an alpha 0 pixel is painted in red 127.
    EXPECT_EQ(OnePixel(Member::IndexAlpha, 0, 0x00000000, 1.0, 0x00000080, ia_clear, pal), 0xFF7F0000u);
    // With the same background the 32-bit member skips an alpha of 0, because it asks for an alpha
    // above T and 0 is not above 0. The palettised member accepts an alpha equal to T.
    EXPECT_EQ(OnePixel(Member::ArgbAlpha, 0x00C86432, 0x00000000, 1.0, 0x00000080), 0x00000000u);
    // Without a background the palettised member skips clear pixels as well.
    EXPECT_EQ(OnePixel(Member::IndexAlpha, 0, 0xFF000000, 1.0, kNoBackColor, ia_clear, pal), 0xFF000000u);
    EXPECT_EQ(OnePixel(Member::IndexAlpha, 0, 0x00000000, 1.0, kNoBackColor, ia_half, pal), colour | 0x80000000u);
    // The key wins over the alpha: index 9 is fully opaque here and still left out.
    EXPECT_EQ(OnePixel(Member::IndexAlpha, 0, 0x00000000, 1.0, kNoBackColor, ia_key, pal, 9), 0x00000000u);
    EXPECT_EQ(OnePixel(Member::Indexed, 0, 0x00000000, 1.0, kNoBackColor, &one, pal), colour | 0xFF000000u);
    // The same pixel as in the line above, now with its own index as the key.
    EXPECT_EQ(OnePixel(Member::Indexed, 0, 0x00000000, 1.0, kNoBackColor, &one, pal, 5), 0x00000000u);
    // Partial: blended with o = 127 onto the destination, alpha 255.
    EXPECT_EQ(OnePixel(Member::Indexed, 0, 0x00000000, 0.5, kNoBackColor, &one, pal),
              0xFF000000u | ((200u * 127 >> 8) << 16) | ((100u * 127 >> 8) << 8) | (50u * 127 >> 8));
    // Without a palette nothing is drawn.
    EXPECT_EQ(OnePixel(Member::Indexed, 0, 0x00ABCDEF, 1.0, kNoBackColor, &one, nullptr), 0x00ABCDEFu);
}

TEST(Blitters, UnrotatedClipsToTheClipRectangleAndTheDestination) {
    std::vector<DWORD> src(4 * 4, 0xFF112233u);
    for (Impl impl : {Impl::Reference, Impl::Scalar, Impl::Simd}) {
        std::vector<DWORD> dst(6 * 6, 0);
        blit::Args a;
        a.dst = dst.data();
        a.dstRow = 6;
        a.dstHeight = 6;
        // The sprite covers x from -1 to 2 and y from 3 to 6. The clip leaves columns 1 and 2, and
        // the destination ends after row 5, so six pixels are drawn.
        a.clip = {1, 1, 3, 100};  // bottom past the destination
        a.src = src.data();
        a.srcRow = 4;
        a.srcHeight = 4;
        a.width = 4;
        a.height = 4;
        a.dstX = -1;
        a.dstY = 3;
        blit::Draw(Member::ArgbAlpha, a, impl);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x < 3 && y >= 3;
                EXPECT_EQ(dst[y * 6 + x], inside ? 0xFF112233u : 0u) << x << "," << y;
            }
    }
}

// The nearest factors are in 1/1024 and the bilinear ones in 1/65536. At 90 and 180 degrees they
// stop one short of full scale, and the positions of turned pixels depend on that, as the bar test
// below shows.
TEST(Blitters, RotationFactorsAtRightAngles) {
    const struct {
        double angle;
        std::int64_t c, s, bc, bs;
    } rows[] = {{0.0, 1024, 0, 65536, 0}, {90.0, 0, 1023, 0, 65535}, {180.0, -1023, 0, -65535, 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(blit::NearestTurn(r.angle).c, r.c) << r.angle;
        EXPECT_EQ(blit::NearestTurn(r.angle).s, r.s) << r.angle;
        EXPECT_EQ(blit::BilinearTurn(r.angle).c, r.bc) << r.angle;
        EXPECT_EQ(blit::BilinearTurn(r.angle).s, r.bs) << r.angle;
    }
}

// A 3x1 bar (blue, green, red) in its 4x4 square (radius 2): at 0 degrees it lies on row 1; at
// 90 degrees it stands in column 0 with its right end on top, and the turn's 1/1024 shrink loses
// the left pixel.
TEST(Blitters, NearestRotationPlacesTheTurnedBar) {
    const DWORD src[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    // The 4x4 destination and the expected positions hold only for this radius, so the test stops
    // here if it differs.
    ASSERT_EQ(SpriteRadiusOf(3, 1), 2);
    for (Impl impl : {Impl::Reference, Impl::Scalar}) {
        for (double angle : {0.0, 90.0}) {
            DWORD dst[16] = {};
            blit::Args a;
            a.dst = dst;
            a.dstRow = a.dstHeight = 4;
            a.clip = {0, 0, 4, 4};
            a.src = src;
            a.srcRow = 3;
            a.srcHeight = 1;
            a.width = 3;
            a.height = 1;
            a.angle = angle;
            blit::Draw(Member::ArgbKeyedRotated, a, impl);
            DWORD expected[16] = {};
            // Row 1 is dy = 1, the only row for which hy - dy gives source row 0. Column 3 would
            // read source column 3, past the end of the bar.
            if (angle == 0.0) {
                expected[4] = src[0];
                expected[5] = src[1];
                expected[6] = src[2];
            } else {
                // In column 0, rows 1 to 3 have dy = 1, 0 and -1. The sideways step is (dy * 1023)
                // >> 10, which is 0, 0 and -1, so from hx = 2 they read pixels 2, 2 and 1. Red
                // appears twice, and row 0 would read pixel 3, which does not exist.
                expected[4] = src[2];
                expected[8] = src[2];
                expected[12] = src[1];
            }
            for (int k = 0; k < 16; ++k) EXPECT_EQ(dst[k], expected[k]) << angle << " at " << k;
        }
    }
}

// The square may overhang every side; only points inside the clip are written, and a huge
// script size costs only the clipped area.
TEST(Blitters, RotatedSquareOverhangingEverySideWritesOnlyTheClip) {
    std::vector<DWORD> src(64 * 64, 0xFF336699u);
    for (Impl impl : {Impl::Reference, Impl::Scalar, Impl::Simd}) {
        std::vector<DWORD> dst(10 * 10, 0);
        blit::Args a;
        a.dst = dst.data();
        a.dstRow = a.dstHeight = 10;
        // Smaller than the destination on all four sides, so a write outside the clip would land
        // in pixels that the loop below checks.
        a.clip = {2, 3, 7, 8};
        a.src = src.data();
        a.srcRow = a.srcHeight = a.width = a.height = 64;
        // Puts the middle of the turned square near the clip, so the sprite covers each point of
        // it and no gap can come from the turned corners.
        a.dstX = a.dstY = -40;
        a.angle = 10.0;
        blit::Draw(Member::ArgbAlphaRotated, a, impl);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(dst[y * 10 + x], x >= 2 && x < 7 && y >= 3 && y < 8 ? 0xFF336699u : 0u) << x << "," << y;
    }
}

TEST(Blitters, SmoothBlendKeepsAnOpaqueDestinationOpaque) {
    // Alpha 16 is scaled to (16 * 255) >> 8 = 15 before the blend, which is where the 15/256 below
    // comes from.
    const DWORD src = 0x10FFFFFFu;  // faint
    for (Impl impl : {Impl::Reference, Impl::Scalar}) {
        DWORD dst[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
        blit::Args a;
        a.dst = dst;
        a.dstRow = a.dstHeight = 2;
        a.clip = {0, 0, 2, 2};
        a.src = &src;
        a.srcRow = a.srcHeight = a.width = a.height = 1;
        a.angle = 5.0;
        blit::Draw(Member::ArgbSmooth, a, impl);
        int blended = 0;
        for (DWORD p : dst) {
            // The result takes the larger of the two alphas, so a faint pixel must not make an
            // opaque one see-through.
            EXPECT_EQ(p >> 24, 255u);
            blended += p != 0xFF000000u;
        }
        // At 5 degrees only point (0, 1) of the square lands inside the single source pixel. That
        // pixel is all border, so its colour goes in without mixing.
        EXPECT_EQ(blended, 1);  // the faint pixel was blended in (white at 15/256: 14)
    }
}

}  // namespace

namespace {

// The members' own entry points pass their arguments through in the order of the family's
// interface: each gives the same pixels as blit::Draw with the same arguments.
TEST(Blitters, EntryPointsPassTheirArgumentsThrough) {
    std::mt19937 rng(99);
    std::vector<DWORD> src32(12 * 9);
    std::vector<BYTE> src8(12 * 9 * 2);
    std::vector<BYTE> pal(768);
    for (auto& p : src32) p = rng();
    for (auto& b : src8) b = BYTE(rng());
    for (auto& b : pal) b = BYTE(rng());
    std::vector<DWORD> start(20 * 16, 0x80402010u);
    // The result is a pattern of opaque and half clear pixels, so the on-opaque members both draw
    // and skip.
    for (std::size_t i = 0; i < start.size(); i += 2) start[i] = 0xFF402010u;  // on-opaque members need some
    blit::Args a;
    a.dstRow = 20;
    a.dstHeight = 16;
    // The four sides differ from each other, as do dstX and dstY, srcX and srcY, and width and
    // height, so that two swapped arguments give a different picture.
    a.clip = {1, 2, 19, 15};
    a.dstX = 3;
    a.dstY = 1;
    a.srcX = 1;
    a.srcY = 2;
    a.srcRow = 12;
    a.srcHeight = 9;
    a.width = 9;
    a.height = 6;
    // An even offset, so this byte is an index in the two-byte layout as well as in the one-byte
    // one.
    a.transparent = src8[4];
    a.palette = pal.data();
    a.angle = 27.0;
    a.opacity = 0.7;
    // A background with T = 0x20, so members that take a threshold skip some of the random alphas.
    a.back = 0x20304050;
    // Picture, width, height and bytes per pixel. The last two views share one buffer, and the
    // one-byte view uses only its first half.
    const BlitSourceImage s32 = {src32.data(), 12, 9, 4}, s16 = {src8.data(), 12, 9, 2}, s8 = {src8.data(), 12, 9, 1};
    using Call = void (*)(DWORD*, const blit::Args&, const BlitSourceImage*);
    // Lambdas without captures turn into plain function pointers, so one table can hold them all.
    // It is written by hand and not checked against the number of members, so a new member is
    // covered only once it has a row here.
    const struct {
        Member member;
        Call call;
    } rows[] = {
        {Member::ArgbAlpha, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitArgbAlpha(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                           x.clip.bottom, static_cast<const DWORD*>(x.src), x.srcX, x.srcY, x.srcRow, x.srcHeight,
                           x.width, x.height, x.opacity, x.back);
         }},
        {Member::ArgbAlphaOnOpaque, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitArgbAlphaOnOpaque(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                                   x.clip.bottom, static_cast<const DWORD*>(x.src), x.srcX, x.srcY, x.srcRow,
                                   x.srcHeight, x.width, x.height, x.opacity, x.back);
         }},
        {Member::ArgbAlphaRotated, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitArgbAlphaRotated(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                                  x.clip.bottom, static_cast<const DWORD*>(x.src), x.srcX, x.srcY, x.srcRow,
                                  x.srcHeight, x.width, x.height, x.angle, x.opacity, x.back);
         }},
        {Member::ArgbKeyed, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitArgbKeyed(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                           x.clip.bottom, static_cast<const DWORD*>(x.src), x.srcX, x.srcY, x.srcRow, x.srcHeight,
                           x.width, x.height, x.opacity, x.back);
         }},
        {Member::ArgbKeyedRotated, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitArgbKeyedRotated(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                                  x.clip.bottom, static_cast<const DWORD*>(x.src), x.srcX, x.srcY, x.srcRow,
                                  x.srcHeight, x.width, x.height, x.angle, x.opacity, x.back);
         }},
        {Member::IndexAlpha, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitIndexAlpha(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                            x.clip.bottom, static_cast<const BYTE*>(x.src), x.srcX, x.srcY, x.srcRow, x.srcHeight,
                            x.width, x.height, x.transparent, x.palette, x.opacity, x.back);
         }},
        {Member::IndexAlphaOnOpaque, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitIndexAlphaOnOpaque(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top,
                                    x.clip.right, x.clip.bottom, static_cast<const BYTE*>(x.src), x.srcX, x.srcY,
                                    x.srcRow, x.srcHeight, x.width, x.height, x.transparent, x.palette, x.opacity,
                                    x.back);
         }},
        {Member::IndexAlphaRotated, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitIndexAlphaRotated(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                                   x.clip.bottom, static_cast<const BYTE*>(x.src), x.srcX, x.srcY, x.srcRow,
                                   x.srcHeight, x.width, x.height, x.transparent, x.palette, x.angle, x.opacity,
                                   x.back);
         }},
        {Member::Indexed, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitIndexed(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                         x.clip.bottom, static_cast<const BYTE*>(x.src), x.srcX, x.srcY, x.srcRow, x.srcHeight,
                         x.width, x.height, x.transparent, x.palette, x.opacity, x.back);
         }},
        {Member::IndexedRotated, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             BlitIndexedRotated(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                                x.clip.bottom, static_cast<const BYTE*>(x.src), x.srcX, x.srcY, x.srcRow,
                                x.srcHeight, x.width, x.height, x.transparent, x.palette, x.angle, x.opacity,
                                x.back);
         }},
        {Member::InvertIndexAlpha, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             // Palette, opacity and background have no place in this call, while blit::Draw still
             // receives them in a. The two agree only as long as this member leaves those three
             // out of account.
             InvertIndexedRotated(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                                  x.clip.bottom, static_cast<const BYTE*>(x.src), x.srcX, x.srcY, x.srcRow,
                                  x.srcHeight, x.width, x.height, x.transparent, true, x.angle);
         }},
        {Member::InvertArgb, [](DWORD* d, const blit::Args& x, const BlitSourceImage*) {
             // Takes an opacity but no background, so a background must not matter to this member
             // in blit::Draw.
             InvertArgbRotated(d, x.dstX, x.dstY, x.dstRow, x.dstHeight, x.clip.left, x.clip.top, x.clip.right,
                               x.clip.bottom, static_cast<const DWORD*>(x.src), x.srcX, x.srcY, x.srcRow,
                               x.srcHeight, x.width, x.height, x.angle, x.opacity);
         }},
        {Member::ArgbSmooth, [](DWORD* d, const blit::Args& x, const BlitSourceImage* s) {
             // The smooth entry points take the destination and the source as small structs and
             // the clip as one rectangle, unlike the long argument lists above.
             BlitArgbSmooth({d, x.dstRow, x.dstHeight}, *s, x.clip, x.dstX, x.dstY, x.srcX, x.srcY, x.width,
                            x.height, x.angle, x.opacity, x.back);
         }},
        {Member::IndexAlphaSmooth, [](DWORD* d, const blit::Args& x, const BlitSourceImage* s) {
             // No transparent index is passed here, though a.transparent is set for blit::Draw, so
             // equal results also show that the key plays no part in this member.
             BlitIndexAlphaSmooth({d, x.dstRow, x.dstHeight}, *s, x.clip, x.dstX, x.dstY, x.srcX, x.srcY, x.width,
                                  x.height, x.angle, x.opacity, x.back, x.palette);
         }},
        {Member::IndexedSmooth, [](DWORD* d, const blit::Args& x, const BlitSourceImage* s) {
             BlitIndexedSmooth({d, x.dstRow, x.dstHeight}, *s, x.clip, x.dstX, x.dstY, x.srcX, x.srcY, x.width,
                               x.height, x.angle, x.opacity, x.back, x.palette);
         }},
    };
    for (const auto& row : rows) {
        const int bpp = blit::SourceBytesPerPixel(row.member);
        // Must match the member's format, because the pointer carries no type and blit::Draw reads
        // it as the member dictates.
        a.src = bpp == 4 ? static_cast<const void*>(src32.data()) : static_cast<const void*>(src8.data());
        if (row.member == Member::InvertArgb) a.opacity = 0.7;
        std::vector<DWORD> viaEntry = start, viaDraw = start;
        // The image with the matching bytes per pixel; rows that take a plain pointer ignore it
        // and use x.src.
        row.call(viaEntry.data(), a, bpp == 4 ? &s32 : bpp == 2 ? &s16 : &s8);
        a.dst = viaDraw.data();
        // Names the reference form outright, so the expected picture does not depend on which form
        // is the default.
        blit::Draw(row.member, a, blit::Impl::Reference);
        EXPECT_EQ(viaEntry, viaDraw) << blit::MemberName(row.member);
        // Two untouched destinations would be equal as well, so the comparison counts only if
        // something was drawn.
        EXPECT_NE(viaDraw, start) << blit::MemberName(row.member);
    }
}

}  // namespace
