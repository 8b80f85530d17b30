/*
 * Computes where a seat's tiles and marks lie and which of its tiles may be moved, picked or
 * thrown, working on a tile array that is shared by reference and a list of the indexes this seat
 * owns. Arrange and DropTile first give the hand tiles a column and row, then Layout turns those
 * into pixels, depth and look. Pixel positions depend on the meld count, the hidden tiles and the
 * highest hand column, so columns must be settled before a position is asked for. Chi picking is a
 * small state machine kept in the click and locked fields of the tiles: StartPicking opens it, and
 * CancelPicking ends it.
 */
#include "game/scene/SeatModel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lc {

namespace {

constexpr int kGridColumns = 20;
constexpr int kGridRows = 5;

// Two point values that add up to 14 share a level: level 5 takes kinds worth 5 or 9, level 7 only
// those worth 7.
bool PointsLevel(int kind, int level) {
    const int p = GetKindPoints(kind);
    return IsValidKind(kind) && (p == level || p == 14 - level);
}

}  // namespace

ScreenPoint CSeatModel::AvatarPoint() const {
    if (side_ == 1) return {50, 70};
    if (side_ == 2) return {width_ - 50, 70};
    return {50, height_ - 70};
}

ScreenPoint CSeatModel::Anchor() const {
    if (side_ == 1) return {83, height_ * 320 / 710};
    if (side_ == 2) return {width_ - 83, height_ * 320 / 710};
    return {width_ / 2, height_ - 83};
}

// The fractions refer to a 780 by 710 screen, where side 1 gives exactly (300, 200). Multiplying
// before dividing keeps the integer result accurate at other sizes.
ScreenPoint CSeatModel::CentrePoint() const {
    if (side_ == 1) return {300 * width_ / 780, 200 * height_ / 710};
    if (side_ == 2) return {480 * width_ / 780, 200 * height_ / 710};
    return {390 * width_ / 780, 400 * height_ / 710};
}

// The avatar is centred on its point, so its left edge is half its width back, rounded up. The
// clock goes 20 pixels past the edge that faces the table: at side 1 with a width of 61, left is
// 50 - 31 = 19 and x is 19 + 61 + 20 = 100.
ScreenPoint CSeatModel::ClockPoint() const {
    const ScreenPoint a = AvatarPoint();
    const int left = a.x - (avatarWidth_ + 1) / 2;
    return {side_ == 2 ? left - 20 : left + avatarWidth_ + 20, a.y};
}

ScreenPoint CSeatModel::DealerMarkPoint() const {
    const ScreenPoint a = AvatarPoint();
    const int left = a.x - (avatarWidth_ + 1) / 2;
    const int bottom = a.y - (avatarHeight_ + 1) / 2 + avatarHeight_;
    return {side_ == 2 ? left - 17 : left + avatarWidth_ + 17, bottom - 17};
}

ScreenPoint CSeatModel::ReadyMarkPoint() const {
    const ScreenPoint a = Anchor();
    if (side_ == 1) return {a.x + 126, a.y};
    if (side_ == 2) return {a.x - 126, a.y};
    return {a.x, a.y - 126};
}

// The seat field guards against listing a tile twice. A tile owned by another seat is taken over
// without changing that seat's list, so call RemoveTile there first; calling it afterwards would
// reset the seat field to -1.
void CSeatModel::AddTile(int index) {
    if (index < 0 || index >= kTileCount) return;
    TileModel& t = tiles_[index];
    if (t.seat == chair_) return;
    t.seat = chair_;
    members_.push_back(index);
}

void CSeatModel::RemoveTile(int index) {
    auto it = std::find(members_.begin(), members_.end(), index);
    if (it == members_.end()) return;
    members_.erase(it);
    tiles_[index].seat = -1;
}

// Gives up the tiles and resets the counters and column range, but keepOrder, kouLook, chiTarget
// and picks keep their values for the caller to reset.
void CSeatModel::ClearTiles() {
    for (int i : members_) tiles_[i].seat = -1;
    members_.clear();
    meldCount = 0;
    handCount = 0;
    minColumn = maxColumn = 0;
}

bool CSeatModel::InHand(int index) const { return tiles_[index].state == TILE_IN_HAND; }

// Both conditions are needed: a tile with an id that lies face down still counts as hidden.
bool CSeatModel::Known(int index) const { return tiles_[index].faceUp && tiles_[index].tile >= 0; }

int CSeatModel::CountInHand() {
    handCount = static_cast<int>(std::count_if(members_.begin(), members_.end(), [&](int i) { return InHand(i); }));
    return handCount;
}

int CSeatModel::CountDiscards() const {
    return static_cast<int>(
        std::count_if(members_.begin(), members_.end(), [&](int i) { return tiles_[i].state == TILE_DISCARDED; }));
}

int CSeatModel::CountMeldTiles() const {
    return static_cast<int>(
        std::count_if(members_.begin(), members_.end(), [&](int i) { return tiles_[i].state == TILE_IN_MELD; }));
}

int CSeatModel::CountHidden() const {
    return static_cast<int>(
        std::count_if(members_.begin(), members_.end(), [&](int i) { return InHand(i) && !Known(i); }));
}

int CSeatModel::HighestHandColumn() const {
    int highest = -1;
    for (int i : members_) {
        if (InHand(i)) highest = std::max(highest, static_cast<int>(tiles_[i].column));
    }
    return highest;
}

int CSeatModel::CountInColumn(int column) const {
    return static_cast<int>(std::count_if(members_.begin(), members_.end(),
                                          [&](int i) { return InHand(i) && tiles_[i].column == column; }));
}

void CSeatModel::CountKnownKinds(int counts[kKindCount]) const {
    std::fill(counts, counts + kKindCount, 0);
    for (int i : members_) {
        if (!InHand(i) || !Known(i)) continue;
        const int k = GetTileKind(tiles_[i].tile);
        if (k >= 0) ++counts[k];
    }
}

int CSeatModel::FirstKindHeldOnceOrTwice() const {
    int counts[kKindCount];
    CountKnownKinds(counts);
    for (int k = 0; k < kKindCount; ++k) {
        if (counts[k] == 1 || counts[k] == 2) return k;
    }
    return -1;
}

// The id match ignores faceUp. When the id is not in the hand, the first tile without an id stands
// in for it, so a tile from a hidden hand can still be found; -1 comes back only when neither
// exists.
int CSeatModel::FindInHand(int tile) const {
    if (tile >= 0) {
        for (int i : members_) {
            if (InHand(i) && tiles_[i].tile == tile) return i;
        }
    }
    for (int i : members_) {
        if (InHand(i) && tiles_[i].tile == -1) return i;
    }
    return -1;
}

int CSeatModel::FindInHandOfKind(int kind) const {
    if (!IsValidKind(kind)) return -1;
    for (int i : members_) {
        if (InHand(i) && Known(i) && GetTileKind(tiles_[i].tile) == kind) return i;
    }
    return -1;
}

int CSeatModel::FindInHandAt(int column, int row) const {
    for (int i : members_) {
        if (InHand(i) && tiles_[i].column == column && tiles_[i].row == row) return i;
    }
    return -1;
}

// Tests only x, so it suits the bottom seat, whose columns run along x. The range is the one the
// last Layout stored. Exactly halfway between two columns 32 pixels apart, both are within 16 and
// the lower one wins.
int CSeatModel::ColumnUnder(int x) const {
    for (int c = minColumn; c <= maxColumn; ++c) {
        if (std::abs(GetTilePosition(c, 0, TILE_IN_HAND, 3).x - x) <= 16) return c;
    }
    return -1;
}

// A tile can go only while fewer than three known hand tiles share its kind, so threes and fours
// stay together. It also checks the index range, which DropTile relies on.
bool CSeatModel::CanThrow(int index) const {
    if (index < 0 || index >= kTileCount) return false;
    const int k = GetTileKind(tiles_[index].tile);
    if (k < 0) return false;
    int counts[kKindCount];
    CountKnownKinds(counts);
    return counts[k] < 3;
}

// The length of the melds plus hand, from first to last column. Melds take 32 pixels each plus a
// gap of 32. Hidden tiles are packed 2 pixels apart instead of 32, hence the 30 taken off for
// each. With no melds, 5 hidden tiles and highest column 10 this is 320 - 150 + 30 = 200, the same
// offset GetTilePosition gives column 10.
int CSeatModel::HandSpan() const {
    const int melds = meldCount > 0 ? 32 * meldCount + 32 : 0;
    const int highest = std::max(0, HighestHandColumn());
    const int hidden = CountHidden();
    return melds + 32 * highest - 30 * hidden + (hidden > 0 && hidden < highest ? 30 : 0);
}

// Steps back half the span from the anchor to centre the row. Columns run down on side 1, up on
// side 2 and to the right at the bottom, so the sign differs.
ScreenPoint CSeatModel::MeldOrigin() const {
    ScreenPoint p = Anchor();
    const int s = HandSpan();
    if (side_ == 1) p.y -= s / 2;
    else if (side_ == 2) p.y += s / 2;
    else p.x -= s / 2;
    return p;
}

ScreenPoint CSeatModel::HandOrigin() const {
    ScreenPoint p = MeldOrigin();
    // Must stay the same expression as in HandSpan, or the hand would no longer start right after
    // the melds.
    const int melds = meldCount > 0 ? 32 * meldCount + 32 : 0;
    if (side_ == 1) p.y += melds;
    else if (side_ == 2) p.y -= melds;
    else p.x += melds;
    return p;
}

ScreenPoint CSeatModel::GetTilePosition(int c, int r, int state, int n) const {
    // Columns of three or more are squeezed into 48 pixels: 24 apart for three, 16 for four, 12
    // for five. The test for n <= 3 also avoids dividing by zero when n is 1.
    const int pitch = n <= 3 ? 24 : 48 / (n - 1);
    if (state == TILE_IN_HAND) {
        const ScreenPoint o = HandOrigin();
        const int h = CountHidden();
        const int along = c < h ? 2 * c : 32 * c - 30 * h + (h > 0 ? 30 : 0);
        if (side_ == 1) return {o.x + pitch * r, o.y + along};
        if (side_ == 2) return {o.x - pitch * r, o.y - along};
        return {o.x + along, o.y - pitch * r};
    }
    if (state == TILE_IN_MELD) {
        const ScreenPoint o = MeldOrigin();
        if (side_ == 1) return {o.x + pitch * r, o.y + 32 * c};
        if (side_ == 2) return {o.x - pitch * r, o.y - 32 * c};
        return {o.x + 32 * c, o.y - pitch * r};
    }
    if (state == TILE_DISCARDED) {
        const int g = c / 8;
        const int k = (c % 8) * 126 / 5;
        if (side_ == 1) return {230 * width_ / 780 + 32 * g, 100 * height_ / 710 + k};
        if (side_ == 2) return {550 * width_ / 780 - 32 * g, 100 * height_ / 710 + k};
        return {300 * width_ / 780 + k, 450 * height_ / 710 - 32 * g};
    }
    return {0, 0};
}

ScreenPoint CSeatModel::DealPosition(int c) const {
    const ScreenPoint a = Anchor();
    if (side_ == 1) return {a.x, a.y + 32 * (meldCount - 5) + 16 * c};
    if (side_ == 2) return {a.x, a.y + 32 * (5 - meldCount) - 16 * c};
    return {a.x + 32 * (meldCount + c - 8), a.y};
}

void CSeatModel::Layout() {
    int low = INT_MAX, high = -1;
    for (int i : members_) {
        TileModel& t = tiles_[i];
        // Dragged and locked tiles keep their place and look, which preserves the pointer position
        // during a drag and the dimming set by StartPicking. They are also left out of the column
        // range that ColumnUnder searches.
        if (t.dragging || t.locked) continue;
        if (t.state == TILE_IN_HAND) {
            if (!kouLook) {
                t.alpha = t.hover ? 0.8 : 1.0;
                t.backColour = t.hover ? 0xFF0000 : kNoColour;
            }
            low = std::min(low, static_cast<int>(t.column));
            high = std::max(high, static_cast<int>(t.column));
            // Later columns cover earlier ones, and within a column row 0 is in front: column 2,
            // row 1 gets 3099, behind row 0 at 3100.
            t.z = 3000 + 50 * t.column - t.row;
        }
        const ScreenPoint p = GetTilePosition(t.column, t.row, t.state, t.columnCount);
        t.x = p.x;
        t.y = p.y;
        // Runs after the hover look and so overrides it, and applies to the declared look as well.
        if (colourTags_ && t.state != TILE_DISCARDED && t.sourceSide >= 0) {
            static const double kAlpha[] = {0.8, 0.8, 0.6};
            static const std::uint32_t kColour[] = {255, 0xFF0000, 0xB2B2};
            if (t.sourceSide <= 2) {
                t.alpha = kAlpha[t.sourceSide];
                t.backColour = kColour[t.sourceSide];
            }
        }
    }
    if (high >= 0) {
        minColumn = low;
        maxColumn = high;
    }
}

// Writes each input group once and returns how many were written, at most kKindCount. A points
// level is taken early only if one of its groups has two or more tiles, and then its single tiles
// follow along. For a triple, a single worth 4, a pair worth 5 and a single worth 9, the order is
// triple, pair, 9, 4.
int OrderHandGroups(const MeldRecord* groups, int n, MeldRecord* ordered) {
    bool used[kKindCount] = {};
    n = std::min(n, kKindCount);
    int out = 0;
    for (int i = 0; i < n; ++i) {
        if (groups[i].count >= 3) {
            ordered[out++] = groups[i];
            used[i] = true;
        }
    }
    // Skips as many leading entries as there were large groups, which assumes those come first in
    // the input. An entry passed over here is still written by the last loop.
    const int start = out;
    for (int level = 2; level <= 7; ++level) {
        bool any = false;
        for (int i = start; i < n; ++i) {
            if (!used[i] && PointsLevel(groups[i].kinds[0], level) && groups[i].count >= 2) any = true;
        }
        if (!any) continue;
        for (int i = start; i < n; ++i) {
            if (!used[i] && PointsLevel(groups[i].kinds[0], level)) {
                ordered[out++] = groups[i];
                used[i] = true;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!used[i]) ordered[out++] = groups[i];
    }
    return out;
}

void CSeatModel::Arrange() {
    int counts[kKindCount];
    CountKnownKinds(counts);
    MeldRecord groups[kKindCount];
    MeldRecord ordered[kKindCount];
    const int n = GroupHandIntoMelds(counts, groups);
    const MeldRecord* use = groups;
    if (!keepOrder) {
        OrderHandGroups(groups, n, ordered);
        use = ordered;
    }
    // Hidden tiles take the first columns, one each, because GetTilePosition treats every column
    // below the hidden count as a packed hidden one. The known groups start right after them.
    int hidden = 0;
    for (int i : members_) {
        if (!InHand(i) || Known(i)) continue;
        tiles_[i].column = hidden++;
        tiles_[i].row = 0;
    }
    // Each group slot claims one tile of its kind; the flag keeps two slots of the same kind from
    // claiming the same tile.
    std::vector<bool> placed(kTileCount, false);
    for (int g = 0; g < n; ++g) {
        const MeldRecord& group = use[g];
        for (int s = 0; s < group.count && s < kRecordSlots; ++s) {
            for (int i : members_) {
                if (placed[i] || !InHand(i) || !Known(i) || GetTileKind(tiles_[i].tile) != group.kinds[s]) continue;
                placed[i] = true;
                tiles_[i].column = g + hidden;
                tiles_[i].row = s;
                tiles_[i].columnCount = group.count;
                break;
            }
        }
    }
    Layout();
}

// Closes gaps after a tile has changed column, without regrouping: with nothing hidden, columns 0,
// 2 and 5 become 0, 1 and 2. Rows are closed up too and columnCount is refreshed, since the row
// pitch depends on it. A tile outside the grid, or on a cell already taken, keeps its place.
void CSeatModel::Compact() {
    int grid[kGridColumns][kGridRows];
    for (auto& column : grid) std::fill(column, column + kGridRows, -1);
    const int hidden = CountHidden();
    for (int i : members_) {
        const TileModel& t = tiles_[i];
        if (!InHand(i) || !Known(i)) continue;
        if (t.column < 0 || t.column >= kGridColumns || t.row < 0 || t.row >= kGridRows) continue;
        if (grid[t.column][t.row] < 0) grid[t.column][t.row] = i;
    }
    int out = hidden;
    for (auto& column : grid) {
        int rows = 0;
        for (int cell : column) {
            if (cell >= 0) column[rows++] = cell;
        }
        for (int r = 0; r < rows; ++r) {
            TileModel& t = tiles_[column[r]];
            t.column = out;
            t.row = r;
            t.columnCount = rows;
        }
        if (rows > 0) ++out;
    }
}

bool CSeatModel::DropTile(int index, int x, int y) {
    // CanThrow has to come first, because it checks the index before tiles_ is read with it.
    if (!CanThrow(index) || tiles_[index].seat != chair_ || !InHand(index)) return false;
    TileModel& t = tiles_[index];
    t.dragging = 1;
    // Above the hand, whose column 19 reaches only 3950.
    t.z = 4000;
    const int c = ColumnUnder(x);
    const int inColumn = c >= 0 ? CountInColumn(c) : 0;
    // The target must be another column with fewer than four tiles. A column of three accepts a
    // fourth only if its row 0 tile could itself be thrown, so a set of three equal tiles is not
    // broken into.
    const bool accepted = c >= 0 && c != t.column && inColumn < 4 && (inColumn < 3 || CanThrow(FindInHandAt(c, 0)));
    if (!accepted) {
        t.x = x;
        t.y = y;
        return false;
    }
    // Closes the hole in the old column and frees row 0 in the new one. Moving a tile from row 0
    // of a pair onto another pair leaves the old partner at row 0 and shifts the target tiles to
    // rows 1 and 2.
    for (int i : members_) {
        if (i == index || !InHand(i)) continue;
        TileModel& o = tiles_[i];
        if (o.column == t.column && o.row > t.row) --o.row;
        else if (o.column == c) ++o.row;
    }
    t.column = c;
    t.row = 0;
    t.z = 3000 + 50 * c;
    Compact();
    // The dropped tile is still marked as dragging, so this moves only the others. Its own x, y
    // and final depth are set when EndDrag clears the mark and lays out again.
    Layout();
    return true;
}

void CSeatModel::EndDrag(int index) {
    if (index < 0 || index >= kTileCount) return;
    tiles_[index].dragging = 0;
    Layout();
}

// The flag set at the end makes Layout and CancelPicking leave this look alone; RevealHand clears
// it.
void CSeatModel::SetDeclaredLook(bool) {
    for (int i : members_) {
        if (!InHand(i)) continue;
        tiles_[i].backColour = 0;
        tiles_[i].alpha = 0.5;
        tiles_[i].movable = 0;
    }
    kouLook = 1;
}

void CSeatModel::EnableHand() {
    for (int i : members_) tiles_[i].movable = 1;
}

// Ids go only to hidden hand tiles, in member order, so the list must not include tiles already
// known. An id of -1 uses up a tile and leaves it hidden. The declared look is dropped first so
// that the layout in Arrange can restore the normal one.
void CSeatModel::RevealHand(const std::int32_t* ids, int n) {
    kouLook = 0;
    int next = 0;
    for (int i : members_) {
        if (next >= n) break;
        if (!InHand(i) || Known(i)) continue;
        tiles_[i].tile = ids[next++];
        tiles_[i].faceUp = tiles_[i].tile >= 0;
    }
    Arrange();
}

// Unlike RevealHand this overwrites known tiles as well and leaves columns untouched, so Arrange
// is needed afterwards to regroup the hand.
void CSeatModel::SetHandIds(const std::int32_t* ids, int n) {
    int next = 0;
    for (int i : members_) {
        if (next >= n) break;
        if (!InHand(i)) continue;
        tiles_[i].tile = ids[next++];
        tiles_[i].faceUp = tiles_[i].tile >= 0;
    }
}

// Dims and locks the whole hand, then reopens the tiles that can take part. Kinds held three or
// more times stay locked. If the offered tile is worth 5, a lone 9 opens only when the offered
// kind is also in the hand, while two 9s of one kind open by themselves.
void CSeatModel::StartPicking(int offered) {
    chiTarget = offered;
    picks = {};
    const int tk = GetTileKind(offered);
    int counts[kKindCount];
    CountKnownKinds(counts);
    for (int i : members_) {
        if (!InHand(i)) continue;
        TileModel& t = tiles_[i];
        t.click = CLICK_NONE;
        t.locked = 1;
        t.backColour = 0;
        t.alpha = 0.5;
        const int k = GetTileKind(t.tile);
        if (k < 0 || tk < 0 || counts[k] >= 3) continue;
        const int sum = GetKindPoints(k) + GetKindPoints(tk);
        const bool pairs = (IsSevenKind(k) && IsSevenKind(tk)) || (counts[tk] > 0 && sum == 14) ||
                           (sum == 14 && counts[k] >= 2) || k == tk;
        if (!pairs) continue;
        t.locked = 0;
        t.click = CLICK_PICK;
        t.backColour = kNoColour;
        t.alpha = 1.0;
    }
}

// Returns true only for the pick that completes the pair. The first pick becomes an unpick button;
// after the second, both clicks are switched off, so the finished pair can no longer be changed by
// Unpick.
bool CSeatModel::Pick(int index) {
    if (index < 0 || index >= kTileCount || tiles_[index].seat != chair_ || !InHand(index)) return false;
    TileModel& t = tiles_[index];
    if (t.locked || t.click != CLICK_PICK) return false;
    if (picks.a < 0) picks.a = index;
    else if (picks.b < 0) picks.b = index;
    else return false;
    t.backColour = 65280;
    t.alpha = 0.5;
    t.click = CLICK_UNPICK;
    if (picks.a < 0 || picks.b < 0) return false;
    tiles_[picks.a].click = CLICK_NONE;
    tiles_[picks.b].click = CLICK_NONE;
    return true;
}

void CSeatModel::Unpick(int index) {
    if (index < 0 || index >= kTileCount || tiles_[index].click != CLICK_UNPICK) return;
    if (picks.a == index) picks.a = -1;
    if (picks.b == index) picks.b = -1;
    TileModel& t = tiles_[index];
    t.click = CLICK_PICK;
    t.locked = 0;
    t.backColour = kNoColour;
    t.alpha = 1.0;
}

// Restores the look and unlocks the hand but keeps chiTarget and the click codes, unlike
// CancelPicking, which resets those too.
void CSeatModel::ClearPicks() {
    for (int i : members_) {
        if (!InHand(i)) continue;
        tiles_[i].locked = 0;
        tiles_[i].backColour = kNoColour;
        tiles_[i].alpha = 1.0;
    }
    picks = {};
}

void CSeatModel::CancelPicking() {
    for (int i : members_) {
        if (!InHand(i)) continue;
        TileModel& t = tiles_[i];
        t.locked = 0;
        t.click = (t.side == 0 && t.movable) ? CLICK_THROW : CLICK_NONE;
        if (!kouLook) {
            t.backColour = kNoColour;
            t.alpha = 1.0;
        }
    }
    picks = {};
    chiTarget = -1;
}

// Relies on the locks set by StartPicking and changes nothing itself. It returns the first pair in
// member order that has one tile of the offered kind and one that brings the points to 14, or two
// sevens for an offered seven. With a 5 offered and 9, 9, 5 open, where that 5 is of the offered
// kind, it takes the first 9 and the 5.
ChiPicks CSeatModel::AutoPick() const {
    const int tk = GetTileKind(chiTarget);
    if (tk < 0) return {};
    std::vector<int> open;
    for (int i : members_) {
        if (InHand(i) && !tiles_[i].locked && Known(i)) open.push_back(i);
    }
    const int pt = GetKindPoints(tk);
    for (std::size_t i = 0; i < open.size(); ++i) {
        for (std::size_t j = i + 1; j < open.size(); ++j) {
            const int ka = GetTileKind(tiles_[open[i]].tile), kb = GetTileKind(tiles_[open[j]].tile);
            const bool pair = (ka == tk && GetKindPoints(kb) + pt == 14) || (kb == tk && GetKindPoints(ka) + pt == 14) ||
                              (IsSevenKind(ka) && IsSevenKind(kb) && IsSevenKind(tk));
            if (pair) return {open[i], open[j]};
        }
    }
    return {};
}

// Prefers the last group that consists of a single tile. Failing that, it takes the lowest kind
// held once, then the lowest held twice; kinds held three or more times are not offered by this
// second search.
int CSeatModel::AutoThrowTile() const {
    int counts[kKindCount];
    CountKnownKinds(counts);
    int held[kKindCount];
    // The search below reads this copy, so it does not depend on what grouping does to counts.
    std::copy(counts, counts + kKindCount, held);
    MeldRecord groups[kKindCount];
    GroupHandIntoMelds(counts, groups);
    for (int g = kKindCount - 1; g >= 0; --g) {
        if (groups[g].count != 1) continue;
        const int tile = FindInHandOfKind(groups[g].kinds[0]);
        if (tile >= 0) return tile;
        break;
    }
    for (int times = 1; times <= 2; ++times) {
        for (int k = 0; k < kKindCount; ++k) {
            if (held[k] == times) return FindInHandOfKind(k);
        }
    }
    return -1;
}

}  // namespace lc
