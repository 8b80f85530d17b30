/*
 * Checks one seat's geometry and hand logic against worked pixel positions and tile ids, with no
 * drawing. The fixture owns the tile array and a seat at side 0 that works on it; Hand fills tiles
 * and adds their indices to a seat, and Arrange then gives them columns, rows and depths. Tests
 * look tiles up by id afterwards, because arranging changes a tile's place but not its index.
 * Steps within a test build on each other: a drop, a pick or a flag set earlier is still in force
 * in the checks that follow.
 */
#include "game/scene/SeatModel.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace lc {
namespace {

// A tile id of kind k (the n-th of its five).
constexpr int Id(int kind, int n = 0) { return kind + 21 * n; }

class SeatTest : public ::testing::Test {
protected:
    SeatTest() {
        for (int i = 0; i < kTileCount; ++i) tiles[i].index = i;
        seat.SetSide(0);
        seat.SetAvatarSize(80, 100);
    }

    // Puts the ids into the seat's hand, face up when known, on tiles from `first` on.
    void Hand(CSeatModel& s, std::initializer_list<int> ids, int first = 0) {
        // Two hands on the same array need ranges that do not overlap, because this overwrites
        // whatever tile stands at the index. An id of -1 gives a face-down tile.
        int i = first;
        for (int id : ids) {
            TileModel& t = tiles[i];
            t.state = TILE_IN_HAND;
            t.tile = id;
            t.faceUp = id >= 0;
            t.chair = s.Chair();
            t.side = s.Side();
            t.movable = 1;
            s.AddTile(i++);
        }
    }

    int TileOf(int id) const {
        // The first match wins, so this suits known ids; hidden tiles share -1 and cannot be told
        // apart by it.
        for (const TileModel& t : tiles) {
            if (t.tile == id) return t.index;
        }
        return -1;
    }

    int ColumnX(int c) const { return seat.GetTilePosition(c, 0, TILE_IN_HAND, 3).x; }

    // Declared ahead of seat, since members are initialised in this order and the seat is built on
    // the array.
    TileArray tiles;
    CSeatModel seat{tiles, 0};
};

TEST_F(SeatTest, SeatPoints) {
    EXPECT_EQ(seat.AvatarPoint(), (ScreenPoint{50, 640}));
    EXPECT_EQ(seat.ClockPoint(), (ScreenPoint{110, 640}));
    EXPECT_EQ(seat.DealerMarkPoint(), (ScreenPoint{107, 673}));
    EXPECT_EQ(seat.Anchor(), (ScreenPoint{390, 627}));
    EXPECT_EQ(seat.ReadyMarkPoint(), (ScreenPoint{390, 501}));
    seat.SetSide(2);
    EXPECT_EQ(seat.AvatarPoint(), (ScreenPoint{730, 70}));
    EXPECT_EQ(seat.ClockPoint(), (ScreenPoint{670, 70}));
    EXPECT_EQ(seat.DealerMarkPoint(), (ScreenPoint{673, 103}));
    EXPECT_EQ(seat.CentrePoint(), (ScreenPoint{480, 200}));
    EXPECT_EQ(seat.Angle(), 90.0);
    seat.SetSide(1);
    seat.SetScreen(1560, 1420);
    EXPECT_EQ(seat.Anchor(), (ScreenPoint{83, 640}));
    EXPECT_EQ(seat.CentrePoint(), (ScreenPoint{600, 400}));
    EXPECT_EQ(seat.ReadyMarkPoint(), (ScreenPoint{209, 640}));
}

TEST_F(SeatTest, RowPitchFollowsTheColumnSize) {
    const ScreenPoint o = seat.MeldOrigin();
    // The pitch shrinks as the column grows so that the height stays the same: 2 * 24, 3 * 16 and
    // 4 * 12 are all 48 pixels.
    for (auto [n, pitch] : {std::pair{3, 24}, std::pair{4, 16}, std::pair{5, 12}}) {
        for (int r = 0; r < n; ++r) {
            EXPECT_EQ(seat.GetTilePosition(0, r, TILE_IN_MELD, n).y, o.y - pitch * r) << n << " tiles, row " << r;
        }
    }
    // Discards lie eight a line, 25.2 px apart.
    EXPECT_EQ(seat.GetTilePosition(9, 0, TILE_DISCARDED, 3), (ScreenPoint{325, 418}));
    // A thrown tile has no place in the seat's rows and gets zero; its position comes from
    // CentrePoint instead.
    EXPECT_EQ(seat.GetTilePosition(0, 0, TILE_THROWN, 3), (ScreenPoint{0, 0}));
}

TEST_F(SeatTest, SpanCentresTheHandAndMeldsOnTheAnchor) {
    Hand(seat, {Id(0), Id(1), Id(2), Id(4), Id(6)});
    seat.Arrange();
    // Five columns 32 apart span 4 * 32 = 128, so the first lies at 390 - 64 = 326, half a span
    // left of the anchor.
    EXPECT_EQ(seat.HandSpan(), 128);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(ColumnX(c), 326 + 32 * c);
    // Two melds put the hand 96 pixels further on. The whole is then 96 + 128 = 224 wide, starts
    // at 390 - 112 = 278, and the hand starts at 278 + 96 = 374.
    seat.meldCount = 2;
    EXPECT_EQ(seat.MeldOrigin().x, 278);
    EXPECT_EQ(seat.HandOrigin().x, 374);
    EXPECT_EQ(seat.GetTilePosition(1, 0, TILE_IN_MELD, 3).x, 310);
}

TEST_F(SeatTest, HiddenTilesOverlap) {
    CSeatModel left(tiles, 1);
    left.SetSide(1);
    Hand(left, {-1, -1, -1, Id(3), Id(5)});
    left.Arrange();
    const int y0 = left.HandOrigin().y;
    // A hidden tile moves the next one on by 2 pixels while hidden tiles follow, but the last
    // hidden one is followed by a full step: 4 + 32 = 36.
    const int expect[] = {0, 2, 4, 36, 68};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(left.GetTilePosition(c, 0, TILE_IN_HAND, 3).y - y0, expect[c]) << c;
    EXPECT_EQ(left.CountHidden(), 3);
    EXPECT_EQ(left.HighestHandColumn(), 4);
}

TEST_F(SeatTest, SinglesLieOnePerColumnInKindOrder) {
    Hand(seat, {Id(6), Id(0), Id(4), Id(2), Id(1)});
    seat.Arrange();
    const int kinds[] = {0, 1, 2, 4, 6};
    for (int c = 0; c < 5; ++c) {
        const TileModel& t = tiles[TileOf(Id(kinds[c]))];
        EXPECT_EQ(t.column, c) << kinds[c];
        EXPECT_EQ(t.row, 0);
        EXPECT_EQ(t.z, 3000 + 50 * c);
    }
}

TEST_F(SeatTest, GroupsOrderedByLevelUnlessKeptInOrder) {
    // Three 5s, a pair of 8s, single 3 and 6: the 6 joins the 8s' level.
    Hand(seat, {Id(4, 0), Id(4, 1), Id(4, 2), Id(12, 0), Id(12, 1), Id(1), Id(6)});
    seat.Arrange();
    auto column = [&](int id) { return tiles[TileOf(id)].column; };
    EXPECT_EQ(column(Id(4, 2)), 0);
    EXPECT_EQ(tiles[TileOf(Id(4, 2))].row, 2);
    EXPECT_EQ(tiles[TileOf(Id(4, 2))].columnCount, 3);
    EXPECT_EQ(column(Id(12, 1)), 1);
    EXPECT_EQ(column(Id(6)), 2);
    EXPECT_EQ(column(Id(1)), 3);
    // The flag takes effect at the next Arrange. The singles then go back to kind order, 1 before
    // 6, while the triple and the pair keep the first two columns.
    seat.keepOrder = 1;
    seat.Arrange();
    EXPECT_EQ(column(Id(1)), 2);
    EXPECT_EQ(column(Id(6)), 3);
}

TEST_F(SeatTest, DroppingATile) {
    // Columns: three 5s, pair of 8s, 6, 2, 3.
    Hand(seat, {Id(4, 0), Id(4, 1), Id(4, 2), Id(12, 0), Id(12, 1), Id(6), Id(0), Id(1)});
    seat.Arrange();
    const int six = TileOf(Id(6)), two = TileOf(Id(0)), three = TileOf(Id(1)), five = TileOf(Id(4));
    ASSERT_EQ(tiles[six].column, 2);
    ASSERT_EQ(tiles[three].column, 4);

    // Refused: its own column, a kind held three times, a column of three whose top may not move.
    EXPECT_FALSE(seat.DropTile(six, ColumnX(2), 500));
    // A refused drop still leaves the tile where it was dropped; the refusal concerns its column.
    // EndDrag below finishes the drag before the next attempt.
    EXPECT_EQ(tiles[six].x, ColumnX(2));
    EXPECT_EQ(tiles[six].y, 500);
    EXPECT_FALSE(seat.DropTile(five, ColumnX(1), 500));
    EXPECT_EQ(tiles[five].dragging, 0);
    EXPECT_FALSE(seat.DropTile(six, ColumnX(0), 500));
    EXPECT_FALSE(seat.DropTile(six, ColumnX(0) - 100, 500));
    seat.EndDrag(six);

    // The 6 joins the 8s on top; the emptied column closes up.
    EXPECT_TRUE(seat.DropTile(six, ColumnX(1) + 10, 600));
    seat.EndDrag(six);
    EXPECT_EQ(tiles[six].column, 1);
    EXPECT_EQ(tiles[six].row, 0);
    EXPECT_EQ(tiles[TileOf(Id(12, 0))].row, 1);
    EXPECT_EQ(tiles[TileOf(Id(12, 1))].row, 2);
    EXPECT_EQ(tiles[TileOf(Id(12, 1))].columnCount, 3);
    EXPECT_EQ(tiles[two].column, 2);
    EXPECT_EQ(tiles[three].column, 3);
    // A column of three takes a fourth tile when its top may move, then no fifth.
    EXPECT_TRUE(seat.DropTile(two, ColumnX(1), 600));
    seat.EndDrag(two);
    EXPECT_EQ(seat.CountInColumn(1), 4);
    EXPECT_EQ(tiles[three].column, 2);
    EXPECT_FALSE(seat.DropTile(three, ColumnX(1), 600));
    seat.EndDrag(three);
    EXPECT_EQ(tiles[three].column, 2);
    // Row 3 of a column of four lies 3 * 16 = 48 pixels above the hand's origin.
    EXPECT_EQ(seat.GetTilePosition(1, 3, TILE_IN_HAND, 4).y, seat.HandOrigin().y - 48);
}

TEST_F(SeatTest, PickingForChi) {
    // Offered an 8 (kind 12): the two 8s and the 6 may pair with it; the 5s, the 2 and the 3 not.
    Hand(seat, {Id(4, 0), Id(4, 1), Id(4, 2), Id(12, 0), Id(12, 1), Id(6), Id(0), Id(1)});
    seat.Arrange();
    seat.StartPicking(Id(12, 2));
    for (int id : {Id(4, 0), Id(0), Id(1)}) {
        EXPECT_EQ(tiles[TileOf(id)].locked, 1) << id;
        EXPECT_EQ(tiles[TileOf(id)].click, CLICK_NONE) << id;
    }
    for (int id : {Id(12, 0), Id(12, 1), Id(6)}) EXPECT_EQ(tiles[TileOf(id)].click, CLICK_PICK) << id;

    // The automatic choice takes one 8 and the 6 although two 8s are at hand, and it leaves the
    // manual picks untouched, since the picking below starts from nothing.
    const ChiPicks automatic = seat.AutoPick();
    EXPECT_EQ(automatic.a, TileOf(Id(12, 0)));
    EXPECT_EQ(automatic.b, TileOf(Id(6)));

    const int six = TileOf(Id(6)), eight = TileOf(Id(12, 1));
    // Pick answers true when the second tile completes the pair. False therefore covers both a
    // locked tile, as here, and an accepted first pick, as in the next line.
    EXPECT_FALSE(seat.Pick(TileOf(Id(0))));
    EXPECT_FALSE(seat.Pick(six));
    EXPECT_EQ(tiles[six].backColour, 65280u);
    seat.Unpick(six);
    EXPECT_EQ(seat.picks.a, -1);
    EXPECT_FALSE(seat.Pick(six));
    EXPECT_TRUE(seat.Pick(eight));
    EXPECT_EQ(seat.picks.a, six);
    EXPECT_EQ(seat.picks.b, eight);
    EXPECT_EQ(tiles[six].click, CLICK_NONE);

    seat.CancelPicking();
    EXPECT_EQ(seat.picks.a, -1);
    for (int i : seat.Members()) {
        EXPECT_EQ(tiles[i].locked, 0);
        EXPECT_EQ(tiles[i].click, CLICK_THROW);
    }
}

TEST_F(SeatTest, AutomaticThrow) {
    struct Case {
        std::initializer_list<int> hand;
        int thrown;  // id, -1 none
    } cases[] = {
        {{Id(4, 0), Id(4, 1), Id(4, 2), Id(12, 0), Id(12, 1), Id(6), Id(0), Id(1)}, Id(6)},  // the last single
        {{Id(4, 0), Id(4, 1), Id(4, 2), Id(12, 0), Id(12, 1)}, Id(12, 0)},                   // lowest pair
        {{Id(4, 0), Id(4, 1), Id(4, 2)}, -1},
        {{Id(0), Id(20)}, Id(0)},  // a complementary pair: the lowest kind held once
    };
    // The cases share one array, so it is refilled with default tiles and given a seat of its own,
    // or tiles of the case before would count as part of the hand.
    for (const Case& c : cases) {
        TileArray fresh;
        tiles = fresh;
        CSeatModel s(tiles, 0);
        s.SetSide(0);
        Hand(s, c.hand);
        const int index = s.AutoThrowTile();
        EXPECT_EQ(index < 0 ? -1 : tiles[index].tile, c.thrown);
        if (index >= 0) {
            // The choice has to pass the same test that a clicked tile must pass before it is
            // sent.
            EXPECT_TRUE(s.CanThrow(index));
        }
    }
}

TEST_F(SeatTest, DeclaredLookAndColourTags) {
    Hand(seat, {Id(3), Id(5)});
    // Index 50 keeps the meld tile clear of the two hand tiles, which Hand put at 0 and 1.
    tiles[50] = TileModel{};
    tiles[50].index = 50;
    tiles[50].state = TILE_IN_MELD;
    tiles[50].tile = Id(7);
    tiles[50].sourceSide = 1;
    tiles[50].column = tiles[50].row = 0;
    tiles[50].columnCount = 3;
    seat.AddTile(50);
    seat.Layout();
    EXPECT_EQ(tiles[50].backColour, kNoColour);
    // Tags change nothing by themselves; the colour appears once Layout has run, taken from the
    // side the tile came from.
    seat.SetColourTags(true);
    seat.Layout();
    EXPECT_EQ(tiles[50].backColour, 0xFF0000u);
    EXPECT_EQ(tiles[50].alpha, 0.8);

    seat.SetDeclaredLook(false);
    seat.Layout();
    for (int i : {TileOf(Id(3)), TileOf(Id(5))}) {
        EXPECT_EQ(tiles[i].movable, 0);
        EXPECT_EQ(tiles[i].backColour, 0u);
        EXPECT_EQ(tiles[i].alpha, 0.5);
    }
}

}  // namespace
}  // namespace lc
