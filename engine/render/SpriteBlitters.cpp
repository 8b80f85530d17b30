/*
 * Checks a blit request and boils the member, opacity and background colour down to one Rule
 * before a pixel is touched. Draw goes through a fixed order: usable arguments, a rule that draws,
 * a source window that is not empty, and only then the reference or the fast loops. The helpers
 * for the clip rectangle, the source window and the rotation factors feed the fast loops, so a
 * change to their rounding moves pixels on screen.
 */
#include "engine/render/SpriteBlitters.h"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineGeometry.h"
#include "engine/render/SpriteBlitRules.h"

namespace blit {
namespace {

// The short value is part of the result: at 90 degrees the sine falls just below 1, so NearestTurn
// truncates it to 1023 and not 1024. A more exact constant would shift rotated pixels.
constexpr double kPi = 3.14159;

// The default covers the 32-bit members, so a new palettised member must get its own case or its
// bytes would be read four at a time.
Format FormatOf(Member m) {
    switch (m) {
    case Member::IndexAlpha:
    case Member::IndexAlphaOnOpaque:
    case Member::IndexAlphaRotated:
    case Member::IndexAlphaSmooth:
    case Member::InvertIndexAlpha:
        return Format::IndexAlpha;
    case Member::Indexed:
    case Member::IndexedRotated:
    case Member::IndexedSmooth:
    case Member::InvertIndexed:
        return Format::Index;
    default:
        return Format::Argb;
    }
}

Geometry GeometryOf(Member m) {
    // Smooth goes first because IsRotated is true for the smooth members too.
    if (IsSmooth(m)) return Geometry::Bilinear;
    return IsRotated(m) ? Geometry::Nearest : Geometry::Unrotated;
}

}  // namespace

bool IsRotated(Member m) {
    switch (m) {
    case Member::ArgbAlphaRotated:
    case Member::ArgbKeyedRotated:
    case Member::IndexAlphaRotated:
    case Member::IndexedRotated:
    case Member::ArgbSmooth:
    case Member::IndexAlphaSmooth:
    case Member::IndexedSmooth:
    case Member::InvertArgb:
    case Member::InvertIndexAlpha:
    case Member::InvertIndexed:
        return true;
    default:
        return false;
    }
}

bool IsSmooth(Member m) {
    return m == Member::ArgbSmooth || m == Member::IndexAlphaSmooth || m == Member::IndexedSmooth;
}

int SourceBytesPerPixel(Member m) {
    switch (FormatOf(m)) {
    case Format::Argb: return 4;
    case Format::IndexAlpha: return 2;
    case Format::Index: return 1;
    }
    return 4;
}

const char* MemberName(Member m) {
    // Order and length must follow the Member enum, since its value is the subscript.
    static const char* const names[kMemberCount] = {
        "ArgbAlpha",        "ArgbAlphaOnOpaque", "ArgbAlphaRotated", "ArgbKeyed",
        "ArgbKeyedRotated", "IndexAlpha",        "IndexAlphaOnOpaque", "IndexAlphaRotated",
        "Indexed",          "IndexedRotated",    "ArgbSmooth",       "IndexAlphaSmooth",
        "IndexedSmooth",    "InvertArgb",        "InvertIndexAlpha", "InvertIndexed"};
    return names[static_cast<int>(m)];
}

Rule MakeRule(Member m, double opacity, COLORREF back) {
    // Opacity is clamped to [0, 1]; NaN counts as 0.
    double op = opacity > 0.0 ? opacity : 0.0;
    if (op > 1.0) op = 1.0;
    Rule r;
    r.format = FormatOf(m);
    r.geometry = GeometryOf(m);
    // Compares all 32 bits: 0x01FF00FF is a background of that same colour with threshold 1, not
    // the no-background value.
    r.back = back != kNoBackColor;
    r.threshold = back >> 24;
    // COLORREF keeps red in its lowest byte while pixels keep it in bits 16 to 23, so the ends
    // swap: back 0x800000FF gives threshold 128 and backPixel 0x00FF0000.
    r.backPixel = (std::uint32_t(GetRValue(back)) << 16) | (std::uint32_t(GetGValue(back)) << 8) | GetBValue(back);
    // Truncates: 0.5 gives 127, and alpha 255 scaled by it becomes (255 * 127) >> 8 = 126.
    r.o = static_cast<std::uint32_t>(op * 255.0);
    r.checkKey = r.format != Format::Argb;
    r.draws = true;
    // Full opacity skips the scaling because (255 * 255) >> 8 is 254, which would leave opaque
    // pixels slightly translucent.
    const bool partial = op > 0.0 && op < 1.0;
    switch (m) {
    case Member::ArgbAlpha:
    case Member::ArgbAlphaOnOpaque:
    case Member::IndexAlpha:
    case Member::IndexAlphaOnOpaque:
        if (op == 0.0 && !r.back) r.draws = false;
        r.scale = partial;
        if (r.back)
            r.test = r.format == Format::Argb ? Test::AlphaAboveT : Test::AlphaAtLeastT;
        else
            r.test = Test::AlphaNonZero;
        r.mode = (m == Member::ArgbAlphaOnOpaque || m == Member::IndexAlphaOnOpaque) ? Mode::OnOpaque : Mode::Over;
        break;
    case Member::ArgbAlphaRotated:
    case Member::IndexAlphaRotated:
        r.draws = op > 0.0;
        r.scale = op < 1.0;
        r.test = Test::AlphaNonZero;
        r.mode = Mode::Over;
        break;
    case Member::ArgbKeyed:
    case Member::ArgbKeyedRotated:
    case Member::Indexed:
    case Member::IndexedRotated:
        r.draws = op > 0.0;
        r.test = r.format == Format::Argb ? Test::AlphaNonZero : Test::Any;
        if (op >= 1.0) {
            r.mode = Mode::Copy;
            r.back = false;
        } else {
            r.mode = Mode::Blend;
        }
        break;
    case Member::ArgbSmooth:
    case Member::IndexAlphaSmooth:
    case Member::IndexedSmooth:
        r.draws = op > 0.0;
        // Scaling stays on even at opacity 1, so an opaque pixel is blended with alpha 254, unlike
        // in ArgbAlphaRotated.
        r.scale = true;
        r.back = false;
        r.checkKey = false;
        r.test = Test::Any;
        r.mode = Mode::Over;
        break;
    case Member::InvertArgb:
        r.draws = op > 0.0;
        r.test = Test::AlphaNonZero;
        r.mode = Mode::Invert;
        r.back = false;
        break;
    case Member::InvertIndexAlpha:
    case Member::InvertIndexed:
        r.draws = true;
        r.test = m == Member::InvertIndexAlpha ? Test::AlphaNonZero : Test::Any;
        r.mode = Mode::Invert;
        r.back = false;
        break;
    }
    return r;
}

Turn NearestTurn(double angle) {
    const double theta = angle * kPi / 180.0;
    return {static_cast<std::int64_t>(std::cos(theta) * 1024.0), static_cast<std::int64_t>(std::sin(theta) * 1024.0)};
}

Turn BilinearTurn(double angle) {
    const double theta = angle * kPi / 180.0;
    return {static_cast<std::int64_t>(std::cos(theta) * 65536.0),
            static_cast<std::int64_t>(std::sin(theta) * 65536.0)};
}

// Right and bottom are exclusive. A clip rectangle outside the destination comes out inverted, and
// the loops treat that as empty.
RECT LimitClip(const Args& a) {
    RECT c = a.clip;
    c.left = std::max<LONG>(c.left, 0);
    c.top = std::max<LONG>(c.top, 0);
    c.right = std::min<LONG>(c.right, a.dstRow);
    c.bottom = std::min<LONG>(c.bottom, a.dstHeight);
    return c;
}

bool ArgsUsable(Member m, const Args& a) {
    // Only pointers and signs can be tested here; dst must really hold dstRow * dstHeight pixels
    // and src srcRow * srcHeight, or the loops leave the buffers.
    if (!a.dst || !a.src || a.dstRow <= 0 || a.dstHeight <= 0 || a.srcRow <= 0 || a.srcHeight <= 0) return false;
    if (a.width <= 0 || a.height <= 0 || a.width > kMaxSpriteSide || a.height > kMaxSpriteSide) return false;
    const Format f = FormatOf(m);
    const bool invert = m == Member::InvertIndexAlpha || m == Member::InvertIndexed;
    if (f != Format::Argb && !invert && !a.palette) return false;
    return true;
}

SourceWindow SourceWindowOf(const Args& a) {
    // Offsets inside the rectangle whose picture pixel exists: negative source coordinates and
    // rectangles overhanging the picture are never read.
    SourceWindow w;
    // Example: srcX -3, width 10 and srcRow 5 give loX 3 and hiX 8, which are picture columns 0 to
    // 4.
    w.loX = static_cast<int>(std::max<std::int64_t>(0, -std::int64_t(a.srcX)));
    w.loY = static_cast<int>(std::max<std::int64_t>(0, -std::int64_t(a.srcY)));
    w.hiX = static_cast<int>(std::min<std::int64_t>(a.width, std::int64_t(a.srcRow) - a.srcX));
    w.hiY = static_cast<int>(std::min<std::int64_t>(a.height, std::int64_t(a.srcHeight) - a.srcY));
    return w;
}

bool HasSse2() {
#if defined(__SSE2__)
    return true;  // every processor the build targets has it
#elif defined(__i386__) || defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("sse2");
    return has;
#else
    return false;
#endif
}

Impl DefaultImpl() { return HasSse2() ? Impl::Simd : Impl::Scalar; }

void Draw(Member member, const Args& args, Impl impl) {
    if (!ArgsUsable(member, args)) return;
    const Rule rule = MakeRule(member, args.opacity, args.back);
    if (!rule.draws) return;
    const SourceWindow w = SourceWindowOf(args);
    // Has to come before the loops: the rotated ones take hi - lo as an unsigned span, and an
    // inverted window would turn into a huge one.
    if (w.loX >= w.hiX || w.loY >= w.hiY) return;
    if (impl == Impl::Reference)
        DrawReference(rule, args);
    else
        DrawScalar(rule, args, impl == Impl::Simd && HasSse2());
}

}  // namespace blit

int SpriteRadiusOf(int w, int h) {
    // A radius of 0 makes the turning square empty, so the rotated loops stop before drawing.
    if (w <= 0 || h <= 0 || w > kMaxSpriteSide || h > kMaxSpriteSide) return 0;
    return static_cast<int>(SpriteRadius(w, h));
}
