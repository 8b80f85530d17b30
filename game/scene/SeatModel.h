// What a tile and a seat of the table decide, apart from their entities: a tile's state and
// place, a seat's points on the screen, where its tiles lie, how the hand is grouped and
// ordered, dragging a tile between columns, picking two tiles for chi, and the automatic pick
// and throw. The entity controls mirror these values into pictures and moves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/Tiles.h"

namespace lc {

constexpr std::uint32_t kNoColour = 0xFF00FF;

// Tile states.
enum TileState : std::int32_t {
    TILE_TAKEN = 0,
    TILE_FREE = 1,
    TILE_IN_HAND = 2,
    TILE_IN_MELD = 3,
    TILE_DISCARDED = 4,
    TILE_THROWN = 5,
    TILE_TURNED_UP = 6,
    TILE_FROZEN = 9,
};

// What a tile's click sends.
enum TileClick : std::int32_t { CLICK_NONE = 0, CLICK_THROW = 8, CLICK_PICK = 34, CLICK_UNPICK = 35 };

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint& o) const { return x == o.x && y == o.y; }
};

// The decision state of one tile sprite; x, y and z are where the layout last put it.
struct TileModel {
    std::int32_t tile = -1;
    std::int32_t chair = -1;
    std::int32_t side = -1;
    std::int32_t state = TILE_FREE;
    std::int32_t locked = 0;
    std::int32_t faceUp = 0;
    std::int32_t hover = 0;
    std::int32_t movable = 0;
    std::int32_t dragging = 0;
    std::int32_t column = -1;
    std::int32_t row = -1;
    std::int32_t columnCount = 0;
    std::int32_t index = 0;
    std::int32_t sourceSide = -1;
    std::uint32_t backColour = kNoColour;
    double alpha = 1.0;
    std::int32_t click = CLICK_NONE;
    std::int32_t seat = -1;  // chair of the seat whose member it is
    std::uint32_t flight = 0;  // the queued event whose flight ends with this tile's arrival
    int x = 0;
    int y = 0;
    int z = 0;
    bool shown = true;
};

using TileArray = std::array<TileModel, kTileCount>;

struct ChiPicks {
    int a = -1;  // tile indexes
    int b = -1;
};

class CSeatModel {
public:
    CSeatModel(TileArray& tiles, int chair) : tiles_(tiles), chair_(chair) {}

    void SetScreen(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void SetAvatarSize(int width, int height) {
        avatarWidth_ = width;
        avatarHeight_ = height;
    }
    // Side 0 bottom (angle 0), 1 left (270), 2 right (90).
    void SetSide(int side) { side_ = side; }
    int Side() const { return side_; }
    int Chair() const { return chair_; }
    double Angle() const { return side_ == 1 ? 270.0 : side_ == 2 ? 90.0 : 0.0; }
    void SetColourTags(bool on) { colourTags_ = on; }

    // Points of the seat on the screen.
    ScreenPoint AvatarPoint() const;
    ScreenPoint Anchor() const;
    ScreenPoint CentrePoint() const;
    ScreenPoint ClockPoint() const;
    ScreenPoint DealerMarkPoint() const;
    ScreenPoint ReadyMarkPoint() const;
    int AvatarTop() const { return AvatarPoint().y - (avatarHeight_ + 1) / 2; }

    // Members.
    const std::vector<int>& Members() const { return members_; }
    void AddTile(int index);
    void RemoveTile(int index);
    void ClearTiles();
    int meldCount = 0;
    int keepOrder = 0;
    int kouLook = 0;
    int minColumn = 0;
    int maxColumn = 0;
    int handCount = 0;
    int chiTarget = -1;
    ChiPicks picks;

    // Counters.
    int CountInHand();  // also stored as handCount
    int CountDiscards() const;
    int CountMeldTiles() const;
    int CountHidden() const;
    int HighestHandColumn() const;  // -1 for an empty hand
    int CountInColumn(int column) const;
    void CountKnownKinds(int counts[kKindCount]) const;
    // The lowest kind held once or twice among the known in-hand tiles, or -1.
    int FirstKindHeldOnceOrTwice() const;

    // Finders (tile indexes, -1 for none).
    int FindInHand(int tile) const;  // by id, else the first hidden in-hand tile
    int FindInHandOfKind(int kind) const;
    int FindInHandAt(int column, int row) const;
    int ColumnUnder(int x) const;

    bool CanThrow(int index) const;

    // Geometry.
    int HandSpan() const;
    ScreenPoint MeldOrigin() const;
    ScreenPoint HandOrigin() const;
    ScreenPoint GetTilePosition(int column, int row, int state, int columnCount) const;
    ScreenPoint DealPosition(int column) const;

    // Lays every member out; Arrange groups the hand first.
    void Layout();
    void Arrange();
    // Drops a dragged own tile at (x, y); true when it took a new column.
    bool DropTile(int index, int x, int y);
    void EndDrag(int index);

    void SetDeclaredLook(bool bao);
    void EnableHand();
    void RevealHand(const std::int32_t* ids, int n);
    void SetHandIds(const std::int32_t* ids, int n);

    // Chi picking: StartPicking marks what may pair with the offered tile; Pick and Unpick
    // follow clicks; a second pick returns true with both picks set.
    void StartPicking(int offeredTile);
    bool Pick(int index);
    void Unpick(int index);
    void ClearPicks();      // engine code 36
    void CancelPicking();
    ChiPicks AutoPick() const;
    // The tile the automatic throw would throw, or -1.
    int AutoThrowTile() const;

private:
    bool InHand(int index) const;
    bool Known(int index) const;
    void Compact();

    TileArray& tiles_;
    int chair_;
    int side_ = -1;
    int width_ = 780;
    int height_ = 710;
    int avatarWidth_ = 0;
    int avatarHeight_ = 0;
    bool colourTags_ = false;
    std::vector<int> members_;
};

// The hand groups in the order the seat lays them out (groups of three or more, then by points
// level, then the rest).
int OrderHandGroups(const MeldRecord* groups, int n, MeldRecord* ordered);

}  // namespace lc
