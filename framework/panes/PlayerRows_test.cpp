/*
 * Checks the list's decisions against a small real table, without a window. The fixture seats
 * three players and one looker-on, and the notice tests build raw bodies with integers at the
 * offsets the code reads. Most notice cases start from a valid body and spoil one condition, so a
 * failure points to one check. The game result test drives the table records directly and then
 * reads a cell back through CellsOf.
 */
#include "framework/panes/PlayerRows.h"

#include <gtest/gtest.h>

#include "framework/hall/test_records.h"
#include "framework/panes/testing/TestSeats.h"

namespace {

using namespace playerlist;

// Players 11 (chair 0, the user), 22 (chair 1) and 33 (chair 2); looker-on 44 watching chair 1.
class PlayerRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeatAtTable4(records, {{11, 0, "甲"}, {22, 1, "乙"}, {33, 2, "丙"}});
        Bytes looker = PlayerBytes(44, 1, "丁", 0, 1);
        // A negative result means the looker-on was not added; the fatal assertion then stops the
        // test before it runs on a wrong table.
        ASSERT_GE(records.AddLookerOn(looker.data(), looker.size()), 0);
        viewer.userId = 11;
    }
    NotifyBody Of(const Bytes& b) { return NotifyBody{b.data(), b.size()}; }
    CTableRecords records;
    Viewer viewer;
};

TEST(PlayerRowsColumns, SilverMovesSecondWithRoomOptionBit2) {
    EXPECT_STREQ(ColumnSpec(true), "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|");
    EXPECT_STREQ(ColumnSpec(false), "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|");
}

TEST_F(PlayerRowsTest, SeatedPlayersStandInChairOrderAboveTheLookersOn) {
    // Added in the order 44, 33, 11, 22: each goes where InsertPosition puts it.
    std::vector<std::int32_t> rows;
    // 44 opens the list, 33 goes before that looker-on, 11 before chair 2, and 22 between chairs 0
    // and 2 at index 1.
    for (std::int32_t id : {44, 33, 11, 22}) {
        const PlayerRecord* r = records.FindPlayerRecord(id);
        ASSERT_NE(r, nullptr);
        rows.insert(rows.begin() + InsertPosition(records, rows, *r), id);
    }
    EXPECT_EQ(rows, (std::vector<std::int32_t>{11, 22, 33, 44}));
    // A row of a user the records no longer know is passed over.
    EXPECT_EQ(InsertPosition(records, {99, 33}, records.ChairRecord(1)), 1);
}

TEST_F(PlayerRowsTest, WhichRecordsGetARow) {
    PlayerRecord unnamed = records.ChairRecord(1);
    unnamed.userName[0] = '\0';
    EXPECT_FALSE(ShowsRecord(viewer, unnamed));
    // A default record has user id 0, which alone denies it a row.
    EXPECT_FALSE(ShowsRecord(viewer, PlayerRecord()));
    EXPECT_TRUE(ShowsRecord(viewer, records.ChairRecord(1)));
    viewer.roomTypeBit3 = true;
    EXPECT_FALSE(ShowsRecord(viewer, records.ChairRecord(1)));
    EXPECT_TRUE(ShowsRecord(viewer, records.ChairRecord(0)));
    // The restriction to the own row binds seated players only, so a looker-on sees chair 1 again.
    viewer.lookerOnFlag = 1;
    EXPECT_TRUE(ShowsRecord(viewer, records.ChairRecord(1)));
}

TEST_F(PlayerRowsTest, ALookerOnsRowNamesTheWatchedPlayer) {
    const RowCells cells = CellsOf(records, *records.FindPlayerRecord(44));
    EXPECT_TRUE(cells.lookerOn);
    EXPECT_EQ(cells.watched, "乙");
    EXPECT_EQ(CellsOf(records, records.ChairRecord(2)).watched, "");
}

TEST_F(PlayerRowsTest, ScoreNoticesRefreshKnownUsersBoundedByTheBody) {
    Bytes body(20);
    body.Int(0, 4);  // four entries announced, two in the body
    body.Append(Bytes(52).Int(0, 22)).Append(Bytes(52).Int(0, 99));
    // The 124 bytes hold entries for 22 and 99; 99 drops out because the table has no record of
    // that user.
    EXPECT_EQ(ScoreRowsToRefresh(records, viewer, Of(body)), (std::vector<std::int32_t>{22}));
    EXPECT_TRUE(ScoreRowsToRefresh(records, viewer, Of(Bytes(10))).empty());
    // In a room that seats at random the own chair's entry must carry the own id.
    viewer.roomTypeBit3 = true;
    // The user sits at chair 0, but entry 0 carries 22, so not even the own row is refreshed.
    EXPECT_TRUE(ScoreRowsToRefresh(records, viewer, Of(body)).empty());
    Bytes own(20);
    own.Int(0, 1).Append(Bytes(52).Int(0, 11));
    EXPECT_EQ(ScoreRowsToRefresh(records, viewer, Of(own)), (std::vector<std::int32_t>{11}));
}

TEST_F(PlayerRowsTest, CellNoticesNeedTheirChairAndUser) {
    CellUpdate update;
    // 211420: chair 1 holds 22; its silver is stored.
    EXPECT_TRUE(SilverCellUpdate(records, Of(Bytes(20).Int(0, 22).Int(4, 1).Int(16, 777)), update));
    EXPECT_EQ(update.userId, 22);
    EXPECT_EQ(records.ChairRecord(1).silver, 777);
    EXPECT_FALSE(SilverCellUpdate(records, Of(Bytes(20).Int(0, 22).Int(4, 2).Int(16, 1)), update));  // another's chair
    // The refused notice carried silver 1, so an unchanged 0 shows that the check comes before the
    // store.
    EXPECT_EQ(records.ChairRecord(2).silver, 0);
    // Chair 8 is the first one past the table's last chair, 7.
    EXPECT_FALSE(SilverCellUpdate(records, Of(Bytes(20).Int(0, 22).Int(4, 8)), update));
    // Twelve bytes hold the user and chair but not the silver at offset 16.
    EXPECT_FALSE(SilverCellUpdate(records, Of(Bytes(12).Int(0, 22).Int(4, 1)), update));
    // 230000: in this game, at the user's chair, silver or score only.
    const auto recharge = [](std::int32_t game, std::int32_t currency, std::int32_t chair) {
        // 116 bytes is the shortest body that still contains the chair at offset 112.
        return Bytes(116).Int(0, 22).Int(4, 2).Int(8, currency).Int(12, game).Int(112, chair);
    };
    EXPECT_TRUE(RechargeCellUpdate(records, 7, Of(recharge(7, 1, 1)), update));
    // Currency 1 must mark the score alone, even though the earlier silver update used the same
    // variable.
    EXPECT_TRUE(update.score && !update.silver);
    EXPECT_FALSE(RechargeCellUpdate(records, 7, Of(recharge(8, 0, 1)), update));
    EXPECT_FALSE(RechargeCellUpdate(records, 7, Of(recharge(7, 2, 1)), update));
    EXPECT_FALSE(RechargeCellUpdate(records, 7, Of(recharge(7, 0, -1)), update));
    EXPECT_FALSE(RechargeCellUpdate(records, 7, Of(Bytes(100).Int(0, 22)), update));
    EXPECT_TRUE(ChairCellsUpdate(records, Of(Bytes(156).Int(0, 33).Int(152, 2)), update));
    // Chair 1 belongs to 22, so the same user with a valid but wrong chair is refused.
    EXPECT_FALSE(ChairCellsUpdate(records, Of(Bytes(156).Int(0, 33).Int(152, 1)), update));
    EXPECT_TRUE(ResultScoreCellUpdate(records, Of(Bytes(12).Int(0, 33).Int(8, 2)), update));
    EXPECT_FALSE(ResultScoreCellUpdate(records, Of(Bytes(12).Int(0, 33).Int(8, 9)), update));
}

TEST_F(PlayerRowsTest, GameResultsGoToTheChairsPlayersAndSkipEmptyChairs) {
    Bytes result(560);
    // The announced count of 9 must not lead past the eight chair records.
    result.Int(8, 9);  // more chairs than a table has
    for (int c = 0; c < 3; ++c) {
        // Each chair gets two score parts and two silver parts, which the result adds up: chair 2
        // ends with silver 1000 - 20 = 980.
        result.Int(160 + 4 * c, 100).Int(288 + 4 * c, c + 1).Int(192 + 4 * c, 1000).Int(320 + 4 * c, -10 * c);
        result.Int(384 + 4 * c, c).Text(416 + 16 * c, "级" + std::to_string(c));
    }
    // Chair 1 is emptied although the result still carries values for it; they must not bring a
    // record back to life there.
    records.ClearPlayerRecord(22);
    EXPECT_EQ(records.ApplyGameResult(result.data(), result.size()), (std::vector<int>{0, 2}));
    EXPECT_EQ(records.ChairRecord(0).score, 101);
    EXPECT_EQ(records.ChairRecord(2).silver, 980);
    EXPECT_EQ(CellsOf(records, records.ChairRecord(2)).level, "级2");
    EXPECT_TRUE(records.ChairRecord(1).IsEmpty());
    // One byte less than the full 560 makes the whole result invalid, so no chair is reported.
    EXPECT_TRUE(records.ApplyGameResult(result.data(), 559).empty());
}

TEST_F(PlayerRowsTest, MenuTextsAndTheCallItem) {
    EXPECT_EQ(LevelItem("新手"), "级别：新手");
    EXPECT_EQ(ScoreItem("12"), "积分：12分");
    EXPECT_EQ(SilverItem("5"), "银子：5两");
    EXPECT_TRUE(CanCall(records, viewer, 22));
    EXPECT_FALSE(CanCall(records, viewer, 11));  // one's own row
    EXPECT_FALSE(CanCall(records, viewer, 44));  // a looker-on
    // 99 has no record at the table, which is a separate reason from being a looker-on.
    EXPECT_FALSE(CanCall(records, viewer, 99));
    viewer.lookerOnFlag = 1;
    EXPECT_FALSE(CanCall(records, viewer, 22));
}

TEST_F(PlayerRowsTest, RowsAreDrawnBoldForTheUserAndColouredByRelation) {
    Bytes friendly = PlayerBytes(55, 1, "友", 0, 1);
    // The int at offset 160 marks a friend and the one at 168 an acquaintance; all else is built
    // alike, so the colour depends on that field.
    friendly.Int(160, 1);
    Bytes known = PlayerBytes(66, 1, "识", 0, 1);
    known.Int(168, 1);
    records.AddLookerOn(friendly.data(), friendly.size());
    records.AddLookerOn(known.data(), known.size());
    const RowColors colors;
    EXPECT_TRUE(LookOf(records, 11, 11, true, colors).bold);
    // 55 is a friend, yet with marking switched off the row stays plain.
    EXPECT_FALSE(LookOf(records, 11, 55, false, colors).colored);
    const RowLook f = LookOf(records, 11, 55, true, colors);
    EXPECT_TRUE(f.colored);
    EXPECT_EQ(f.color, colors.friendly);
    EXPECT_EQ(LookOf(records, 11, 66, true, colors).color, colors.known);
    // 22 has no relation set, so marking alone does not colour a row.
    EXPECT_FALSE(LookOf(records, 11, 22, true, colors).colored);
}

TEST(LookAllowed, IdsAreKeptOnce) {
    LookAllowedSet set;
    set.Add(5);
    set.Add(5);
    set.Add(21);
    EXPECT_EQ(set.Count(), 2u);
    // Removing an id that was never added must leave the others in place.
    set.Remove(7);
    EXPECT_TRUE(set.Contains(5));
    // One removal is enough after two adds of 5, because the second add stored nothing.
    set.Remove(5);
    EXPECT_FALSE(set.Contains(5));
}

}  // namespace
