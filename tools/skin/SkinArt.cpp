/*
 * Draws the skin's pictures and cursors from shapes, gradients and font text, without loading any
 * artwork. DrawSkinPicture looks a name up in the table that Painters builds once, runs the
 * painter found there with the font, size and frame count, and checks the size of what comes back.
 * Most painters combine the shared helpers for tiles, buttons, pills, digits and panels, and the
 * pip table at the top decides the tile faces. DrawSkinCursor works apart from the table and
 * chooses its shape by comparing names. Texture noise is hashed from coordinates and a fixed seed,
 * so the same font and sizes give the same pixels on each run.
 */
#include "tools/skin/SkinArt.h"

#include <cmath>
#include <functional>
#include <map>

// The row number is the tile kind, and also the frame number in the tile pictures, so reordering
// rows changes which face a frame shows. The 21 rows are the unordered pairs of 1 to 6, smaller
// half first, sorted by their sum from 2 to 12.
const int kTileHalves[21][2] = {
    {1, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {3, 3}, {2, 4}, {1, 5}, {2, 5}, {3, 4},
    {1, 6}, {3, 5}, {2, 6}, {4, 4}, {3, 6}, {4, 5}, {5, 5}, {4, 6}, {5, 6}, {6, 6},
};

// Gives the number of red pips in one half: all of a one or a four, three in each half of the
// double six, otherwise none. Kind 18 is {4, 6}, so half 0 gives 4 and half 1 gives 0. Kind must
// be 0 to 20 and half 0 or 1, as neither is checked.
int RedPipsOfHalf(int kind, int half) {
    const int pips = kTileHalves[kind][half];
    if (pips == 1 || pips == 4) return pips;
    return kTileHalves[kind][0] == 6 && kTileHalves[kind][1] == 6 ? 3 : 0;
}

namespace {

constexpr double kPi = 3.14159265358979;

const Argb kIvory = Rgb(250, 244, 226);
const Argb kIvoryShade = Rgb(222, 210, 184);
const Argb kInk = Rgb(28, 30, 36);
const Argb kRed = Rgb(204, 32, 38);
const Argb kGold = Rgb(255, 214, 102);
const Argb kGoldDark = Rgb(150, 96, 20);
const Argb kWhite = Rgb(255, 255, 255);
const Argb kShadow = Rgb(0, 0, 0, 110);
const Argb kTeal = Rgb(36, 110, 112);
const Argb kTealDark = Rgb(18, 64, 70);

// A deterministic hash for texture noise.
double Noise(int x, int y, int seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Pip centres of a face of n pips in a box, as fractions of its width and height.
std::vector<std::pair<double, double>> PipLayout(int n) {
    const double l = 0.28, c = 0.5, r = 0.72, t = 0.22, m = 0.5, b = 0.78;
    switch (n) {
    case 1: return {{c, m}};
    case 2: return {{c, t}, {c, b}};
    case 3: return {{l, t}, {c, m}, {r, b}};
    case 4: return {{l, t}, {r, t}, {l, b}, {r, b}};
    case 5: return {{l, t}, {r, t}, {c, m}, {l, b}, {r, b}};
    default: return {{l, t}, {l, m}, {l, b}, {r, t}, {r, m}, {r, b}};
    }
}

// One tile standing upright in (x, y, w, h): face up with the kind's pips, or its back.
void DrawTile(SkinCanvas& c, double x, double y, double w, double h, int kind, bool bright) {
    const double radius = w * 0.22;
    c.FillRoundRect(x + 1, y + 2, w - 1, h - 2, radius, kShadow);
    // Any negative kind means the back. The return at the end of this branch also keeps a negative
    // kind from being used as an index into kTileHalves.
    if (kind < 0) {
        c.FillGradient(x, y, w - 1, h - 2, Rgb(46, 128, 96), Rgb(20, 78, 58), radius);
        c.StrokeRoundRect(x, y, w - 1, h - 2, radius, 1.5, Rgb(12, 48, 36));
        c.StrokeRoundRect(x + 4, y + 4, w - 9, h - 10, radius * 0.6, 1, Rgb(150, 210, 170, 150));
        const double cx = x + (w - 1) / 2;
        for (int k = 0; k < 3; ++k) {
            // Puts the three diamonds at 25, 50 and 75 percent of the body height. Their half
            // height follows the width, so a taller tile spreads them apart without stretching
            // them.
            const double cy = y + (h - 2) * (0.25 + 0.25 * k);
            c.FillPolygon({cx, cy - w * 0.28, cx + w * 0.24, cy, cx, cy + w * 0.28, cx - w * 0.24, cy},
                          Rgb(170, 226, 190, 170));
        }
        return;
    }
    const Argb face = bright ? kIvory : Mix(kIvory, kIvoryShade, 0.35);
    c.FillGradient(x, y, w - 1, h - 2, face, Mix(face, kIvoryShade, 0.6), radius);
    c.StrokeRoundRect(x, y, w - 1, h - 2, radius, 1.2, Rgb(120, 104, 78));
    const double half = (h - 2) / 2;
    c.Line(x + w * 0.2, y + half, x + w * 0.8 - 1, y + half, 1.2, Rgb(150, 132, 100));
    for (int part = 0; part < 2; ++part) {
        const int pips = kTileHalves[kind][part];
        const int red = RedPipsOfHalf(kind, part);
        const auto layout = PipLayout(pips);
        // The pips use the middle 88 percent of a half, with 6 percent free at either end. With
        // y=0 and h=102 a half is 50 high, so the lower box starts at 53 and is 44 high, which
        // puts a top-row pip at 62.68.
        const double top = y + part * half + half * 0.06, boxH = half * 0.88;
        // A lone pip is drawn larger than the pips of a fuller half.
        const double radiusPip = pips == 1 ? w * 0.19 : w * 0.13;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const double px = x + (w - 1) * layout[i].first, py = top + boxH * layout[i].second;
            // A six of the double six has its first column red.
            const bool isRed = red == pips || (red == 3 && i < 3);
            const Argb colour = isRed ? kRed : kInk;
            c.FillEllipse(px, py, radiusPip, radiusPip, colour);
            c.FillEllipse(px - radiusPip * 0.3, py - radiusPip * 0.3, radiusPip * 0.35, radiusPip * 0.35,
                          Rgb(255, 255, 255, 90));
        }
    }
}

// A rounded button face in one of its states (0 normal, 1 hover, 2 pressed).
void DrawButtonFace(SkinCanvas& c, const SkinFont& font, const std::string& label, int state, Argb base,
                    double textSize, bool round) {
    const double w = c.Width(), h = c.Height();
    const double press = state == 2 ? 1 : 0;
    const Argb top = state == 1 ? Mix(base, kWhite, 0.35) : state == 2 ? Mix(base, Rgb(0, 0, 0), 0.25) : Mix(base, kWhite, 0.15);
    const Argb bottom = state == 2 ? Mix(base, Rgb(0, 0, 0), 0.4) : Mix(base, Rgb(0, 0, 0), 0.2);
    // A round button uses half its shorter side as the radius, which gives a circle for a square
    // canvas and a capsule for a wide one.
    const double radius = round ? std::min(w, h) / 2 : std::min(w, h) * 0.28;
    c.FillRoundRect(1, 2, w - 2, h - 2, radius, kShadow);
    c.FillGradient(1, 1 + press, w - 2, h - 3, top, bottom, radius);
    c.StrokeRoundRect(1, 1 + press, w - 2, h - 3, radius, 1.5, state == 1 ? kGold : Mix(base, Rgb(0, 0, 0), 0.5));
    // A translucent highlight over the upper 42 percent of the face, fading downward. It lies
    // inside the border, so the state colour of the rim stays visible.
    c.FillGradient(4, 3 + press, w - 8, (h - 6) * 0.42, Rgb(255, 255, 255, 80), Rgb(255, 255, 255, 10),
                   radius * 0.8);
    c.Text(font, label, textSize, w / 2, h / 2 + press, kWhite, Rgb(0, 0, 0, 160), 1.2);
}

// The frame number is the button state. With four frames the last one, state 3, looks like the
// normal button, since DrawButtonFace has no separate look for it.
std::vector<SkinCanvas> ButtonFrames(const SkinFont& font, int w, int h, int frames, const std::string& label,
                                     Argb base, double textSize, bool round = false) {
    std::vector<SkinCanvas> out;
    for (int s = 0; s < frames; ++s) {
        SkinCanvas c(w, h);
        DrawButtonFace(c, font, label, s, base, textSize, round);
        out.push_back(c);
    }
    return out;
}

// A dark translucent pill with a text.
SkinCanvas Pill(const SkinFont& font, int w, int h, const std::string& text, Argb colour, double size) {
    SkinCanvas c(w, h);
    c.FillRoundRect(0, 0, w, h, h / 2.0, Rgb(10, 24, 28, 170));
    c.StrokeRoundRect(0, 0, w, h, h / 2.0, 1.5, Fade(kGold, 0.7));
    c.Text(font, text, size, w / 2.0, h / 2.0, colour, Rgb(0, 0, 0, 200), 1);
    return c;
}

// Ten digits in a row, each in a cell of a tenth of the width.
SkinCanvas Digits(const SkinFont& font, int w, int h, Argb colour, Argb outline) {
    SkinCanvas c(w, h);
    // The cell width stays fractional so that rounding does not add up along the strip. At a width
    // of 145 a cell is 14.5, and digit 3 is centred at 50.75. Whatever cuts digits out of the
    // picture needs the same tenths.
    const double cell = w / 10.0;
    for (int d = 0; d < 10; ++d)
        c.Text(font, std::string(1, static_cast<char>('0' + d)), h * 1.05, cell * d + cell / 2, h / 2.0, colour,
               outline, h > 24 ? 2 : 1);
    return c;
}

SkinCanvas Glyph(const SkinFont& font, int w, int h, const std::string& text) {
    SkinCanvas c(w, h);
    c.Text(font, text, h * 0.95, w / 2.0, h / 2.0, kGold, Rgb(90, 40, 0, 220), 1);
    return c;
}

SkinCanvas Background(int w, int h) {
    SkinCanvas c(w, h);
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by the half sizes turns distance into an ellipse that fits the picture: the
            // middle of each edge is about 1 from the centre and a corner about 1.41.
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            // Division by 1.3 puts full darkness just short of the corners, and min stops the
            // weight at 1 beyond that. The square below keeps the centre light for longer: at the
            // middle of an edge t is 0.77 but the mixing weight is 0.59.
            const double t = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 1.3);
            Argb p = Mix(Rgb(64, 140, 140), kTealDark, t * t);
            // Grain from -5 to +5 is added equally to the three channels, so the cloth varies in
            // brightness and hardly in hue.
            const double grain = (Noise(x, y, 1) - 0.5) * 10;
            // The clamp is needed because a dark channel plus negative grain could fall below 0,
            // which would not fit a colour byte.
            auto ch = [&](int shift) {
                return std::max(0, std::min(255, static_cast<int>(((p >> shift) & 0xFF) + grain)));
            };
            c.Blend(x, y, Rgb(ch(16), ch(8), ch(0)));
        }
    // The playing area: a soft oval with a thin golden rim.
    c.FillEllipse(cx, cy * 0.95, w * 0.36, h * 0.3, Rgb(255, 255, 255, 18));
    c.StrokeEllipse(cx, cy * 0.95, w * 0.36, h * 0.3, 2, Rgb(255, 224, 150, 70));
    c.StrokeEllipse(cx, cy * 0.95, w * 0.36 - 8, h * 0.3 - 8, 1, Rgb(255, 224, 150, 40));
    return c;
}

// Layers go from back to front: card, long hair behind the shoulders, shirt, face, fringe, then
// eyes and mouth. Moving the first hair shape after the face would cover it. The rim comes last,
// so it is drawn over everything else.
SkinCanvas Avatar(int w, int h, int frame, bool female) {
    SkinCanvas c(w, h);
    // Steps of 0.37 of a turn keep the shirts of neighbouring frames clearly different in colour.
    const double hue = frame * 0.37;
    // The result lies between 20 and 220, so it fits a colour byte without a clamp. The three
    // phases are about a third of a turn apart; frame 1 gives 192, 24 and 143.
    auto wave = [&](double phase) { return static_cast<int>(120 + 100 * std::sin(hue * 2 * kPi + phase)); };
    // Frames 0 and 18 get a grey shirt instead of a computed one. Frame 18 also has a dark card
    // edge and, further down, a dark veil over the whole portrait.
    const Argb shirt = frame == 0 || frame == 18 ? Rgb(140, 146, 150) : Rgb(wave(0), wave(2.1), wave(4.2));
    const Argb skin = Rgb(246, 214, 182);
    // Hair changes slowly with the frame: at frame 18 the female red is 160 and the male blue 78.
    // The female red would pass 255 from frame 38 on.
    const Argb hair = female ? Rgb(70 + frame * 5, 36, 24) : Rgb(40, 30, 24 + frame * 3);
    c.FillRoundRect(0, 0, w, h, 10, frame == 18 ? Rgb(60, 60, 64) : Rgb(236, 228, 208));
    c.FillGradient(2, 2, w - 4, h - 4, Rgb(250, 246, 232), Rgb(214, 204, 180), 9);
    const double cx = w / 2.0;
    if (female) c.FillRoundRect(cx - w * 0.28, h * 0.2, w * 0.56, h * 0.5, w * 0.2, hair);
    c.FillRoundRect(cx - w * 0.38, h * 0.66, w * 0.76, h * 0.42, w * 0.3, shirt);
    c.FillEllipse(cx, h * 0.38, w * 0.22, h * 0.2, skin);
    c.FillRoundRect(cx - w * 0.23, h * 0.16, w * 0.46, h * 0.12, w * 0.1, hair);
    c.FillEllipse(cx - w * 0.08, h * 0.38, 2.2, 2.6, kInk);
    c.FillEllipse(cx + w * 0.08, h * 0.38, 2.2, 2.6, kInk);
    c.Line(cx - w * 0.06, h * 0.47, cx + w * 0.06, h * 0.47, 1.5, Rgb(180, 80, 70));
    // The veil comes before the rim, so the golden edge of frame 18 keeps its full colour.
    if (frame == 18) c.FillRoundRect(0, 0, w, h, 10, Rgb(0, 0, 0, 110));
    c.StrokeRoundRect(0, 0, w, h, 10, 2, kGoldDark);
    return c;
}

// Side 0 puts the tail at the bottom, 1 at the left and any other value at the right. The body
// gives up a strip of 10 pixels on that side, and the tail lives in it.
SkinCanvas Bubble(int w, int h, int side) {
    SkinCanvas c(w, h);
    const Argb fill = Rgb(255, 252, 236, 235), edge = Rgb(150, 120, 60);
    const double inset = 10;
    // Each tail is a triangle of two base points and a tip, as x and y pairs. The base reaches one
    // pixel into the body so that no gap can show between them: for the left side the base is at
    // x=11 and the body starts at 10.
    std::vector<double> tail;
    if (side == 0) tail = {20, h - inset - 1, 34, h - inset - 1, 14, h - 1.0};
    else if (side == 1) tail = {inset + 1, 18, inset + 1, 32, 1, 10};
    else tail = {w - inset - 1, 18, w - inset - 1, 32, w - 1.0, 10};
    const double x = side == 1 ? inset : (side == 2 ? 0 : 0);
    const double bw = side == 0 ? w : w - inset;
    const double bh = side == 0 ? h - inset : h;
    c.FillPolygon(tail, edge);
    c.FillRoundRect(x, 0, bw, bh, 12, edge);
    // The fill is inset by 1.5 pixels over a body in the edge colour, and what stays uncovered is
    // the outline.
    c.FillRoundRect(x + 1.5, 1.5, bw - 3, bh - 3, 11, fill);
    return c;
}

// Title bar height, inset and radii are fixed pixels, so panels of different sizes share the same
// frame. Painters add their own content on top of the returned canvas.
SkinCanvas Panel(int w, int h, const SkinFont& font, const std::string& title) {
    SkinCanvas c(w, h);
    c.FillRoundRect(0, 0, w, h, 14, Rgb(60, 36, 16, 230));
    c.FillGradient(3, 3, w - 6, h - 6, Rgb(252, 244, 222), Rgb(232, 216, 182), 12);
    c.FillGradient(3, 3, w - 6, 34, Rgb(176, 48, 40), Rgb(130, 28, 24), 12);
    // The title gradient has rounded corners at its lower end as well. This square strip from y=26
    // to 37 fills them in, so the bar ends in a straight line at the same height, 37.
    c.FillRoundRect(3, 26, w - 6, 11, 0, Rgb(130, 28, 24));
    c.StrokeRoundRect(0, 0, w, h, 14, 2, kGoldDark);
    // An empty title leaves the bar blank, which the result box uses.
    if (!title.empty()) c.Text(font, title, 20, w / 2.0, 20, kGold, Rgb(60, 10, 0, 200), 1);
    return c;
}

// A ticket with a count, rising and fading over the frames.
SkinCanvas TicketFrame(const SkinFont& font, int w, int h, int n, int frame, int frames) {
    SkinCanvas c(w, h);
    // Runs from 0 on the first frame to 1 on the last. The test avoids a division by zero when
    // there is a single frame, which then stays at the start position.
    const double t = frames > 1 ? frame / static_cast<double>(frames - 1) : 0;
    // The ticket climbs 10 pixels and fades to 40 percent. Frame 3 of 7 has t=0.5, so it is 5
    // pixels up at alpha 0.7. Positions are fixed pixels and do not scale with the canvas.
    const double rise = 10 * t, alpha = 1.0 - 0.6 * t;
    c.FillRoundRect(6, 14 - rise, 54, 32, 6, Fade(Rgb(240, 170, 40), alpha));
    c.StrokeRoundRect(6, 14 - rise, 54, 32, 6, 1.5, Fade(Rgb(140, 70, 0), alpha));
    c.Text(font, u8"券", 20, 33, 30 - rise, Fade(kWhite, alpha), Fade(Rgb(120, 50, 0), alpha), 1);
    c.Text(font, "+" + std::to_string(n), 24, 90, 30 - rise, Fade(kGold, alpha), Fade(Rgb(90, 30, 0), alpha), 1.5);
    return c;
}

// Frames of named pictures, each drawn into canvases of the given size.
using Painter = std::function<std::vector<SkinCanvas>(const SkinFont&, int, int, int)>;

// Wraps one canvas in the vector that a Painter returns. Painters that use it ignore the requested
// frame count, so asking them for more than one frame fails the caller's count check.
std::vector<SkinCanvas> Single(SkinCanvas c) { return {std::move(c)}; }

// The table is built on the first call and kept for the rest of the run. Its lambdas outlive the
// builder function, so they hold copies of labels, colours and numbers; a reference to one of the
// builder's locals would dangle.
const std::map<std::string, Painter>& Painters() {
    static const std::map<std::string, Painter> painters = [] {
        std::map<std::string, Painter> p;
        p[u8"桌面"] = [](const SkinFont&, int w, int h, int) { return Single(Background(w, h)); };
        // Builds the painter for a set of tile faces. A turn of 0 keeps them upright, and the sign
        // of any other turn selects the direction of rotation.
        auto tiles = [](bool bright, int turn) {
            return [bright, turn](const SkinFont&, int w, int h, int frames) {
                std::vector<SkinCanvas> out;
                // A lying tile is drawn upright with the sides swapped and then rotated. For an 80
                // x 50 picture the canvas is 50 x 80, and the rotation brings it back to 80 x 50,
                // as the size check in DrawSkinPicture demands.
                const int uw = turn ? h : w, uh = turn ? w : h;
                // The frame number is used as the tile kind, so a tile picture may have at most 21
                // frames before the lookup runs past the table.
                for (int k = 0; k < frames; ++k) {
                    SkinCanvas up(uw, uh);
                    DrawTile(up, 0, 0, uw, uh, k, bright);
                    out.push_back(turn ? up.Rotated(turn > 0) : up);
                }
                return out;
            };
        };
        p[u8"长牌"] = tiles(false, 0);
        p[u8"长牌亮"] = tiles(true, 0);
        p[u8"长牌大"] = tiles(true, 0);
        p[u8"长牌左"] = tiles(false, 1);  // lying on the left: its top points right
        p[u8"长牌右"] = tiles(false, -1);
        p[u8"长牌背面"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            DrawTile(c, 0, 0, w, h, -1, false);
            return Single(c);
        };
        // Glow and outline stay 10 to 12 pixels inside the canvas, which leaves a margin for the
        // light to fade out. The picture must be larger than 24 pixels both ways.
        p[u8"光晕"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            c.Glow(12, 12, w - 24, h - 24, 9, 12, Rgb(255, 230, 120, 230));
            c.StrokeRoundRect(10, 10, w - 20, h - 20, 10, 2, Rgb(255, 240, 170, 230));
            return Single(c);
        };
        // The text height follows the picture height, so the same painter suits any size the
        // manifest gives.
        auto pill = [](const std::string& text, Argb colour) {
            return [text, colour](const SkinFont& f, int w, int h, int) { return Single(Pill(f, w, h, text, colour, h * 0.55)); };
        };
        p[u8"等待玩家操作"] = pill(u8"等待玩家操作", kWhite);
        p[u8"请出牌"] = pill(u8"请出牌", kGold);
        p[u8"庄"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillEllipse(w / 2.0, h / 2.0 + 1, w / 2.0 - 1, h / 2.0 - 1, kShadow);
            c.FillEllipse(w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2, Rgb(200, 36, 30));
            c.StrokeEllipse(w / 2.0, h / 2.0, w / 2.0 - 3, h / 2.0 - 3, 2, kGold);
            c.Text(f, u8"庄", h * 0.58, w / 2.0, h / 2.0, kWhite);
            return Single(c);
        };
        p[u8"提示框"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(0, 0, w, h, 6, Rgb(255, 250, 214, 245));
            c.StrokeRoundRect(0, 0, w, h, 6, 1.5, Rgb(160, 130, 60));
            return Single(c);
        };
        // The frame number selects the phase name. The remainder keeps the index inside the four
        // names, so a fifth frame would show the first one again.
        p[u8"阶段图片"] = [](const SkinFont& f, int w, int h, int frames) {
            const char* names[] = {u8"起牌阶段", u8"偷牌阶段", u8"出牌阶段", u8"表演阶段"};
            std::vector<SkinCanvas> out;
            for (int k = 0; k < frames; ++k) {
                SkinCanvas c(w, h);
                c.FillRoundRect(0, 4, w, h - 8, (h - 8) / 2.0, Rgb(120, 20, 20, 200));
                c.StrokeRoundRect(0, 4, w, h - 8, (h - 8) / 2.0, 2, kGold);
                c.Text(f, names[k % 4], h * 0.55, w / 2.0, h / 2.0, kGold, Rgb(60, 0, 0, 220), 1.5);
                out.push_back(c);
            }
            return out;
        };
        // A text size of 0 or less stands for half the picture height. The frame count is passed
        // on, so the manifest decides how many states a button has.
        auto button = [](const std::string& label, Argb base, double size, bool round = false) {
            return [label, base, size, round](const SkinFont& f, int w, int h, int frames) {
                return ButtonFrames(f, w, h, frames, label, base, size > 0 ? size : h * 0.5, round);
            };
        };
        const Argb blue = Rgb(40, 96, 170), green = Rgb(34, 132, 70), red = Rgb(180, 40, 36);
        const Argb orange = Rgb(206, 110, 20), purple = Rgb(110, 60, 150), grey = Rgb(96, 104, 112);
        p[u8"Pelora开始"] = button(u8"开始", green, 22);
        const std::pair<const char*, Argb> actions[] = {
            {u8"碰", blue}, {u8"吃", green}, {u8"起", orange}, {u8"过", grey}, {u8"打", red},
            {u8"偷", purple}, {u8"扣", Rgb(30, 120, 130)}, {u8"胡", Rgb(200, 30, 40)}, {u8"消", grey}};
        // Key and label come from the same string: the picture name is the common prefix plus the
        // character shown on the button.
        for (const auto& a : actions) p[std::string(u8"按钮") + a.first] = button(a.first, a.second, 24, true);
        p[u8"扣牌详细"] = button(u8"扣牌详细", Rgb(30, 120, 130), 15);
        p[u8"请求看牌"] = button(u8"请求看牌", blue, 15);
        p[u8"截图按钮"] = button(u8"截图", grey, 13, true);
        p[u8"音乐按钮"] = button(u8"音乐", grey, 13, true);
        p[u8"排序按钮"] = button(u8"排序", grey, 13, true);
        p[u8"头像按钮"] = button(u8"头像", grey, 13, true);
        // These two buttons have one picture per state instead of one picture with several frames,
        // and the suffix of the name selects the state.
        const std::pair<const char*, int> looks[] = {{u8"_正常", 0}, {u8"_接触", 1}, {u8"_点击", 2}};
        for (const auto& l : looks) {
            const int state = l.second;
            p[std::string(u8"杀") + l.first] = [state](const SkinFont& f, int w, int h, int) {
                // ButtonFrames starts at state 0, so state + 1 frames are drawn and the last one
                // is kept. For the suffix with state 2 that means three frames, of which index 2
                // is returned.
                return Single(ButtonFrames(f, w, h, state + 1, u8"杀", Rgb(150, 20, 30), 24, true)[state]);
            };
            p[std::string(u8"吐火") + l.first] = [state](const SkinFont& f, int w, int h, int) {
                return Single(ButtonFrames(f, w, h, state + 1, u8"吐火", Rgb(220, 90, 10), 17, true)[state]);
            };
        }
        p[u8"关闭按钮"] = button(u8"关闭", red, 16);
        // The five digit strips share one layout and differ in their colours and in the size the
        // manifest gives.
        p[u8"Pelora数字14"] = [](const SkinFont& f, int w, int h, int) { return Single(Digits(f, w, h, Rgb(130, 240, 120), Rgb(10, 60, 10))); };
        p[u8"Pelora数字15"] = [](const SkinFont& f, int w, int h, int) { return Single(Digits(f, w, h, Rgb(255, 190, 60), Rgb(90, 40, 0))); };
        p[u8"Pelora数字16"] = [](const SkinFont& f, int w, int h, int) { return Single(Digits(f, w, h, Rgb(255, 80, 70), Rgb(80, 0, 0))); };
        p[u8"Pelora数字20"] = [](const SkinFont& f, int w, int h, int) { return Single(Digits(f, w, h, kWhite, Rgb(40, 40, 60))); };
        p[u8"Pelora数字23"] = [](const SkinFont& f, int w, int h, int) { return Single(Digits(f, w, h, kGold, Rgb(90, 40, 0))); };
        for (const char* g : {u8"减号", u8"加号", u8"分", u8"两"}) {
            // Plus and minus have spelled-out names as keys but are drawn as signs; the other two
            // keys are drawn as they stand. The std::string conversion makes this a comparison of
            // text and not of pointers.
            const std::string text = std::string(g) == u8"减号" ? "-" : std::string(g) == u8"加号" ? "+" : g;
            p[g] = [text](const SkinFont& f, int w, int h, int) { return Single(Glyph(f, w, h, text)); };
        }
        // The lambda keeps the bare pointer. That is valid because it points to a string literal,
        // which lives as long as the program.
        for (const char* label : {u8"基础分", u8"基础银"})
            p[label] = [label](const SkinFont& f, int w, int h, int) {
                SkinCanvas c(w, h);
                c.Text(f, std::string(label) + u8"：", h * 0.95, w / 2.0, h / 2.0, kWhite, Rgb(0, 0, 0, 180), 1);
                return Single(c);
            };
        // The boxes and the three rules, at y 208, 233 and 258, are fixed pixel positions.
        // Changing the picture size in the manifest moves the panel's edge but not these, and a
        // width below 330 would cut the right box.
        p[u8"结果框"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c = Panel(w, h, f, "");
            c.FillRoundRect(18, 18, 104, 139, 8, Rgb(200, 180, 140, 120));
            c.FillRoundRect(130, 18, 200, 170, 8, Rgb(255, 255, 255, 90));
            for (int k = 0; k < 3; ++k) c.Line(14, 208 + 25 * k, w - 14, 208 + 25 * k, 1, Rgb(150, 120, 80, 120));
            return Single(c);
        };
        // The drawn text differs from the key here. Lookup goes by the key, so the wording can
        // change without touching the manifest.
        p[u8"黄牌"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(4, 4, w - 8, h - 8, 16, Rgb(120, 90, 30, 210));
            c.StrokeRoundRect(4, 4, w - 8, h - 8, 16, 3, kGold);
            c.Text(f, u8"荒牌", h * 0.6, w / 2.0, h / 2.0, kGold, Rgb(60, 30, 0, 230), 2);
            return Single(c);
        };
        // One row per frame, with the seven names repeating after the last. The name is centred at
        // x=40 and the right part is left to the dots.
        p[u8"胡番"] = [](const SkinFont& f, int w, int h, int frames) {
            const char* names[] = {u8"底番", u8"无黑", u8"全黑", u8"全坎", u8"吐火", u8"红牌", u8"平胡"};
            std::vector<SkinCanvas> out;
            for (int k = 0; k < frames; ++k) {
                SkinCanvas c(w, h);
                c.FillRoundRect(0, 2, w, h - 4, 5, Rgb(160, 40, 30, 60));
                c.Text(f, names[k % 7], h * 0.7, 40, h / 2.0, Rgb(150, 30, 20));
                // A dotted leader with a dot every 6 pixels, ending 10 short of the right edge. At
                // a width of 200 the dots run from 84 to 186, which makes 18.
                for (int d = 84; d < w - 10; d += 6) c.FillEllipse(d, h / 2.0 + 3, 1, 1, Rgb(150, 110, 70));
                out.push_back(c);
            }
            return out;
        };
        // The lambda reads orange without capturing it. C++ allows this for a local constant with
        // a constant initializer as long as just its value is used; binding it to a reference
        // would call for a capture.
        p[u8"图标包"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(0, 0, w, h, 5, orange);
            c.Text(f, u8"包", h * 0.8, w / 2.0, h / 2.0, kWhite);
            return Single(c);
        };
        p[u8"准备"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(0, 0, w, h, h / 2.0, Rgb(30, 150, 60, 230));
            c.StrokeRoundRect(0, 0, w, h, h / 2.0, 1.5, Rgb(200, 255, 200));
            c.Text(f, u8"准备", h * 0.6, w / 2.0, h / 2.0, kWhite, Rgb(0, 60, 0, 200), 1);
            return Single(c);
        };
        // The frame number goes to Avatar as the portrait number, so both sets use the same
        // special cases for frames 0 and 18.
        for (bool female : {false, true})
            p[female ? u8"人物头像女" : u8"人物头像男"] = [female](const SkinFont&, int w, int h, int frames) {
                std::vector<SkinCanvas> out;
                for (int k = 0; k < frames; ++k) out.push_back(Avatar(w, h, k, female));
                return out;
            };
        // The digit at the end of the name is the side passed to Bubble, which ties each picture
        // to its tail position.
        for (int side = 0; side < 3; ++side)
            p[u8"聊天泡泡" + std::to_string(side)] = [side](const SkinFont&, int w, int h, int) { return Single(Bubble(w, h, side)); };
        // The frame number chooses one of ten words, so the order of this list must match the
        // effect numbers used by whoever shows the picture.
        p[u8"效果字"] = [](const SkinFont& f, int w, int h, int frames) {
            const char* words[] = {u8"偷", u8"碰", u8"起", u8"吐火", u8"胡", u8"杀", u8"扣", u8"过", u8"吃", u8"打"};
            std::vector<SkinCanvas> out;
            for (int k = 0; k < frames; ++k) {
                SkinCanvas c(w, h);
                c.Text(f, words[k % 10], h * 0.85, w / 2.0, h / 2.0, kGold, Rgb(150, 20, 10, 240), 2.5);
                out.push_back(c);
            }
            return out;
        };
        p[u8"包子动画"] = [](const SkinFont& f, int w, int h, int frames) {
            std::vector<SkinCanvas> out;
            for (int k = 0; k < frames; ++k) {
                SkinCanvas c(w, h);
                // One full sine turn is spread over the frames, so the step from the last frame
                // back to the first is as smooth as the others. With 8 frames the bun is 2 pixels
                // lower at frame 2 and 2 higher at frame 6.
                const double bob = 2 * std::sin(k * 2 * kPi / frames);
                c.FillEllipse(w / 2.0, h * 0.66 + bob, w * 0.4, h * 0.26, Rgb(250, 240, 220));
                c.StrokeEllipse(w / 2.0, h * 0.66 + bob, w * 0.4, h * 0.26, 1.5, Rgb(170, 140, 100));
                c.Text(f, u8"包", h * 0.36, w / 2.0, h * 0.66 + bob, Rgb(200, 60, 30));
                for (int s = 0; s < 2; ++s) {
                    // The two wisps of steam jump by 2 pixels on every other frame. An even number
                    // of frames keeps that rhythm when the animation loops.
                    const double sx = w * (0.38 + 0.24 * s), sy = h * 0.3 - (k % 2) * 2;
                    c.Line(sx, sy + 6, sx + 2, sy - 4, 1.5, Rgb(255, 255, 255, 150));
                }
                out.push_back(c);
            }
            return out;
        };
        p["waitsolo"] = [](const SkinFont& f, int w, int h, int frames) {
            std::vector<SkinCanvas> out;
            for (int k = 0; k < frames; ++k) {
                SkinCanvas c = Pill(f, w, h, "", kWhite, 1);
                // The text is moved 14 pixels left to make room for the three dots, which start 40
                // pixels before the right edge.
                c.Text(f, u8"等待其他玩家", h * 0.5, w / 2.0 - 14, h / 2.0, kWhite, Rgb(0, 0, 0, 200), 1);
                // Each dot is lit for four frames of an eight-frame cycle and starts two frames
                // after the one before. At frame 0 only the first is bright; at frame 4 the first
                // has gone dim and the other two are lit. Adding 8 keeps the remainder from going
                // negative in the early frames, and a frame count that is a multiple of 8 loops
                // without a jump.
                for (int d = 0; d < 3; ++d)
                    c.FillEllipse(w - 40 + 9 * d, h / 2.0, 2.8, 2.8, Fade(kGold, (k + 8 - d * 2) % 8 < 4 ? 1.0 : 0.3));
                out.push_back(c);
            }
            return out;
        };
        p[u8"补助金"] = button(u8"补助", orange, 20, true);
        p[u8"自动补银"] = button(u8"自动补银", Rgb(30, 120, 130), 14);
        p["btnShowAct"] = button(u8"活动", red, 20, true);
        // Each count has its own picture, and the number in the name is the number drawn after the
        // plus sign.
        for (int n = 1; n <= 10; ++n)
            p["aniGetTickets" + std::to_string(n)] = [n](const SkinFont& f, int w, int h, int frames) {
                std::vector<SkinCanvas> out;
                for (int k = 0; k < frames; ++k) out.push_back(TicketFrame(f, w, h, n, k, frames));
                return out;
            };
        // Looks like a square code but holds no data: the cells come from Noise with a fixed seed.
        // The number of cells is taken from the width for both directions, so the picture should
        // be square.
        p[u8"二维码充值"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h, kWhite);
            // A 12 pixel margin is left on each side, so a width of 174 gives 25 cells of 6
            // pixels.
            const int cell = 6, size = (w - 24) / cell;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (Noise(x, y, 7) > 0.55) c.FillRoundRect(12 + x * cell, 12 + y * cell, cell, cell, 0, kInk);
            // The three corner marks are 30 pixels wide, five cells, and 42 is that plus the
            // margin. Each is cleared to white first, because noise cells already lie beneath it.
            for (auto corner : {std::make_pair(12, 12), std::make_pair(w - 42, 12), std::make_pair(12, h - 42)}) {
                c.FillRoundRect(corner.first, corner.second, 30, 30, 0, kWhite);
                c.StrokeRoundRect(corner.first + 2, corner.second + 2, 26, 26, 0, 4, kInk);
                c.FillRoundRect(corner.first + 10, corner.second + 10, 10, 10, 0, kInk);
            }
            c.FillRoundRect(w / 2.0 - 24, h / 2.0 - 12, 48, 24, 4, kWhite);
            c.Text(f, u8"充值", 16, w / 2.0, h / 2.0, kRed);
            return Single(c);
        };
        p[u8"提示充值"] = [](const SkinFont& f, int w, int h, int frames) {
            std::vector<SkinCanvas> out;
            for (int k = 0; k < frames; ++k) {
                SkinCanvas c(w, h);
                // The coin's scale swings between 0.7 and 1.0 in one sine turn over the frames, so
                // the animation closes without a jump. With 8 frames it is largest at frame 2 and
                // smallest at frame 6.
                const double pulse = 0.85 + 0.15 * std::sin(k * 2 * kPi / frames);
                c.Glow(w * 0.2, h * 0.2, w * 0.6, h * 0.6, w * 0.3, w * 0.18 * pulse, Rgb(255, 220, 100, 200));
                c.FillEllipse(w / 2.0, h / 2.0, w * 0.3 * pulse, h * 0.3 * pulse, Rgb(236, 170, 30));
                c.StrokeEllipse(w / 2.0, h / 2.0, w * 0.3 * pulse, h * 0.3 * pulse, 2, Rgb(140, 80, 0));
                c.Text(f, u8"充值", h * 0.22, w / 2.0, h / 2.0, kWhite, Rgb(120, 50, 0, 220), 1);
                out.push_back(c);
            }
            return out;
        };
        p[u8"换桌按钮"] = button(u8"换桌", blue, 16);
        p["glimmerfox"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(0, 0, w, h, 20, Rgb(20, 16, 50, 220));
            // Star positions come from Noise: the star number with 1 gives x and with 2 gives y.
            // Using the same second argument for both would line the stars up on a diagonal.
            for (int s = 0; s < 40; ++s)
                c.FillEllipse(Noise(s, 1, 3) * w, Noise(s, 2, 3) * h, 1.2, 1.2, Rgb(255, 255, 220, 200));
            c.Text(f, "glimmerfox", h * 0.32, w / 2.0, h / 2.0, kGold, Rgb(80, 40, 120), 2);
            return Single(c);
        };
        // The exchange activity's pack.
        // The panel writes its prize names, rules, winners and ticket count beside these labels.
        p["picExchangeAct"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c = Panel(w, h, f, u8"兑换活动");
            const Argb ink = Rgb(110, 70, 20);
            // These labels stand at absolute positions and do not follow w and h. If the picture's
            // size changes, they have to be moved together with the text written beside them.
            c.Text(f, u8"活动规则", 15, 453, 104, ink);
            c.Text(f, u8"最近兑换", 15, 453, 292, ink);
            c.Text(f, u8"我的兑换券：", 14, 52, 428, ink);
            return Single(c);
        };
        p["picExchangeSucceed"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c = Panel(w, h, f, u8"兑换结果");
            c.Text(f, u8"兑换成功", 30, w / 2.0, h * 0.4, Rgb(30, 130, 50));
            return Single(c);
        };
        p["picExchangeFailed"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c = Panel(w, h, f, u8"兑换结果");
            c.Text(f, u8"兑换失败", 30, w / 2.0, h * 0.4, kRed);
            return Single(c);
        };
        p["picGrantSilverResult"] = [](const SkinFont& f, int w, int h, int) { return Single(Panel(w, h, f, u8"银两发放")); };
        p["btnClose"] = button("X", red, 16, true);
        // Names count from 0 and labels from 1, so btnPage0 shows 1.
        for (int i = 0; i < 5; ++i) p["btnPage" + std::to_string(i)] = button(std::to_string(i + 1), grey, 12, true);
        p["btnExchange"] = button(u8"兑换", orange, 14);
        p["btnSure"] = button(u8"确定", green, 16);
        p["btnContinueChange"] = button(u8"继续兑换", blue, 15);
        for (int j = 0; j < 19; ++j)
            p["bitPrizePic" + std::to_string(j)] = [j](const SkinFont& f, int w, int h, int) {
                SkinCanvas c(w, h);
                c.FillRoundRect(0, 0, w, h, 10, Rgb(255, 250, 236));
                c.StrokeRoundRect(0, 0, w, h, 10, 2, Rgb(200, 160, 90));
                // Spreads the colours without a table. Each channel stays between 60 and 239, and
                // since 53, 97 and 31 share no factor with 180, no channel repeats a value among
                // the 19 prizes. Prize 4 gets 92, 88 and 184.
                const Argb colour = Rgb(60 + (j * 53) % 180, 60 + (j * 97) % 180, 60 + (j * 31) % 180);
                c.FillRoundRect(w * 0.25, h * 0.18, w * 0.5, h * 0.46, 8, colour);
                c.Text(f, u8"奖品" + std::to_string(j + 1), h * 0.17, w / 2.0, h * 0.8, Rgb(110, 70, 20));
                return Single(c);
            };
        // Loose pictures of the folders.
        p["dibaonote"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(0, 0, w, h, 8, Rgb(40, 60, 70, 235));
            c.StrokeRoundRect(0, 0, w, h, 8, 1.5, Rgb(174, 205, 27));
            return Single(c);
        };
        // The entry dialog's background: magenta shows the entry window's picture through it;
        // the labels of the three edits (at y 128, 157 and 186 from x 190) sit on a plate.
        p["TicketEditBK"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h, Rgb(255, 0, 255));
            c.FillRoundRect(90, 118, 430, 98, 0, Rgb(250, 244, 228));
            const char* labels[] = {u8"手机号码：", u8"真实姓名：", u8"联系地址："};
            // The label centres follow the edits' spacing of 29 pixels and lie 10 below their top
            // edges, at 138, 167 and 196. Moving an edit means moving its label as well.
            for (int i = 0; i < 3; ++i) c.Text(f, labels[i], 14, 140, 138 + 29 * i, Rgb(80, 60, 30));
            return Single(c);
        };
        // The entry window's picture (resource 300 of the client), with its own alpha.
        p["exchange_entry"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c = Panel(w, h, f, u8"兑换信息");
            c.Text(f, u8"请填写您的联系方式，奖品将按此发放。", 15, w / 2.0, 80, Rgb(110, 70, 20));
            c.Text(f, u8"提交后请等待兑换结果。", 13, w / 2.0, 236, Rgb(130, 100, 60));
            return Single(c);
        };
        // The four states lie side by side in a single canvas, unlike the other buttons, which use
        // one frame per state.
        p["btnChargeClose"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h, Rgb(200, 60, 50));
            // The whole-number division can leave up to three columns at the right. They keep the
            // canvas colour, which equals that of the first state: at a width of 66 a cell is 16
            // and two columns remain.
            const int cell = w / 4;
            const Argb looks[] = {Rgb(200, 60, 50), Rgb(150, 30, 24), Rgb(230, 90, 70), Rgb(150, 150, 150)};
            for (int s = 0; s < 4; ++s) {
                c.FillRoundRect(s * cell, 0, cell, h, 0, looks[s]);
                c.Text(f, "X", h * 0.7, s * cell + cell / 2.0, h / 2.0, kWhite);
            }
            return Single(c);
        };
        // The border is drawn after the title bar so that it also runs around the bar's outer
        // edge.
        p["charge_frame"] = [](const SkinFont& f, int w, int h, int) {
            SkinCanvas c(w, h, Rgb(240, 236, 226));
            c.FillGradient(0, 0, w, 22, Rgb(176, 48, 40), Rgb(130, 28, 24));
            c.Text(f, u8"充值", 15, 40, 11, kWhite);
            c.StrokeRoundRect(0, 0, w, h, 0, 2, Rgb(130, 28, 24));
            return Single(c);
        };
        p["SplitterVer"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            // Draws one column at a time, with the mixing weight growing from the middle to the
            // edges. At a width of 8 the weight is 1 at x=0, 0 at x=4 and 0.75 at x=7, so the
            // right edge is slightly less strong than the left.
            for (int x = 0; x < w; ++x) c.FillRoundRect(x, 0, 1, h, 0, Mix(Rgb(70, 120, 120), Rgb(30, 70, 74), std::fabs(x - w / 2.0) / (w / 2.0)));
            return Single(c);
        };
        p["SplitterHor"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            // The same shading turned by a quarter, row by row: at a height of 6 the weight is 1
            // at y=0, 0 at y=3 and about 0.67 at y=5.
            for (int y = 0; y < h; ++y) c.FillRoundRect(0, y, w, 1, 0, Mix(Rgb(70, 120, 120), Rgb(30, 70, 74), std::fabs(y - h / 2.0) / (h / 2.0)));
            return Single(c);
        };
        p["Operate2"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillGradient(0, 0, w, h, Rgb(64, 118, 120), Rgb(30, 74, 78));
            return Single(c);
        };
        p["CommDlg"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillGradient(0, 0, w, h, Rgb(236, 244, 240), Rgb(190, 214, 206));
            c.StrokeRoundRect(0, 0, w, h, 0, 2, kTeal);
            return Single(c);
        };
        p["Dialog"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) c.Blend(x, y, Mix(Rgb(240, 236, 226), Rgb(228, 222, 208), Noise(x, y, 5) * 0.5));
            return Single(c);
        };
        p["skin"] = [](const SkinFont&, int w, int h, int) {
            SkinCanvas c(w, h);
            c.FillRoundRect(0, 0, w, h, 3, kTeal);
            // Kind 20 is the double six, so the small icon shows the fullest face with both red
            // and black pips. It takes the middle 40 percent of the width.
            DrawTile(c, w * 0.3, 1, w * 0.4, h - 1, 20, true);
            return Single(c);
        };
        return p;
    }();
    return painters;
}

} // namespace

// Returns an empty vector for an unknown name or a canvas of the wrong size, and callers treat
// that as a failure. The number of frames is not compared here, so a caller that needs an exact
// count has to test it, as some painters return one frame whatever was asked.
std::vector<SkinCanvas> DrawSkinPicture(const SkinFont& font, const std::string& name, int width, int height,
                                        int frames) {
    const auto& painters = Painters();
    const auto it = painters.find(name);
    if (it == painters.end()) return {};
    std::vector<SkinCanvas> out = it->second(font, width, height, frames);
    // Compares each canvas with the requested size. This would catch a painter that turns its
    // canvas without swapping the sides first.
    for (const SkinCanvas& c : out)
        if (c.Width() != width || c.Height() != height) return {};
    return out;
}

// Both pointers are written without a test, so they must not be null. The hot spot starts at (1,
// 1), the tip of the arrow, and the shapes built around the centre change it to (16, 16). A name
// that matches no branch gets the eye, so a misspelled cursor name does not fail.
SkinCanvas DrawSkinCursor(const std::string& name, int* hotX, int* hotY) {
    SkinCanvas c(32, 32);
    const Argb edge = Rgb(0, 0, 0);
    *hotX = 1;
    *hotY = 1;
    // Points are x and y pairs going around the outline, and the first is the tip that the default
    // hot spot refers to.
    const std::vector<double> arrow = {1, 1, 1, 22, 6, 17, 10, 26, 14, 24, 10, 16, 17, 16};
    if (name == u8"标准" || name == u8"出牌") {
        c.FillPolygon(arrow, edge);
        // A smaller arrow inside the black one, so the uncovered rim forms the outline. The fill
        // colour is what tells the two arrow cursors apart.
        std::vector<double> inner = {2.5, 4, 2.5, 19, 6.5, 15, 10.5, 23.5, 12, 22.5, 8, 14.5, 13.5, 14.5};
        c.FillPolygon(inner, name == u8"标准" ? kWhite : kGold);
        if (name == u8"出牌") {
            // Adds a small tile beside the arrow with a red pip above a black one. It is drawn to
            // the right of the tip, so the hot spot stays clear.
            c.FillRoundRect(18, 8, 10, 22, 3, edge);
            c.FillRoundRect(19, 9, 8, 20, 2, kIvory);
            c.FillEllipse(23, 14, 1.8, 1.8, kRed);
            c.FillEllipse(23, 23, 1.8, 1.8, kInk);
        }
    } else if (name == u8"抓牌") {
        // Four arrows around the centre: the tile follows the pointer.
        *hotX = *hotY = 16;
        // Draws one arm pointing right and repeats it at quarter turns, with the black shapes of
        // each arm before the white ones so that a dark rim remains.
        for (int k = 0; k < 4; ++k) {
            const double a = k * kPi / 2, ca = std::cos(a), sa = std::sin(a);
            // Rotates a point around (16, 16), where u runs along the arm and v across it. pt(15,
            // 0) is (31, 16) for k=0 and, up to rounding, (16, 31) for k=1.
            auto pt = [&](double u, double v) { return std::make_pair(16 + u * ca - v * sa, 16 + u * sa + v * ca); };
            const auto p0 = pt(15, 0), p1 = pt(9, -5), p2 = pt(9, 5);
            c.FillPolygon({p0.first, p0.second, p1.first, p1.second, p2.first, p2.second}, edge);
            c.Line(16, 16, pt(10, 0).first, pt(10, 0).second, 4, edge);
            c.Line(16, 16, pt(10, 0).first, pt(10, 0).second, 2, kWhite);
            const auto q0 = pt(13.5, 0), q1 = pt(10, -3), q2 = pt(10, 3);
            c.FillPolygon({q0.first, q0.second, q1.first, q1.second, q2.first, q2.second}, kWhite);
        }
    } else {
        // An eye: look at the cards.
        *hotX = *hotY = 16;
        // The white ellipse is 1.5 pixels smaller than the black one in both radii, which leaves
        // an outline of that width. Iris and pupil follow on top, centred on the hot spot.
        c.FillEllipse(16, 16, 14, 8, edge);
        c.FillEllipse(16, 16, 12.5, 6.5, kWhite);
        c.FillEllipse(16, 16, 5, 5, Rgb(40, 100, 160));
        c.FillEllipse(16, 16, 2.2, 2.2, edge);
    }
    return c;
}
