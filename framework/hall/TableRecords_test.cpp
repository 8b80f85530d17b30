/*
 * Exercises CTableRecords and NoticeTimerPeriodMs with byte records built in memory, so a test can
 * set one field, count or length at a time. HandOver.Build lays out a whole table hand-over, the
 * fixture's Give passes it to OnEnterTableData, and the look-ups then show what was stored. The
 * notification tests usually seat players with such a hand-over first and then pass the body of
 * one server message. State carries over between calls on the same CTableRecords, so table-driven
 * tests either use a fresh object with the seat set again or rely on the order of their cases.
 */
#include "framework/hall/TableRecords.h"

#include <gtest/gtest.h>

#include <climits>

#include "framework/hall/test_records.h"

namespace {

// The user the fixture seats at table 3, chair 1. A hand-over matches only when it carries this id
// in that chair with the looker-on flag 0.
const std::int32_t kUser = 5001;

// A table hand-over laid out as the hall sends it.
struct HandOver {
    std::int32_t roomType = 0;
    std::vector<Bytes> players;
    std::vector<Bytes> lookersOn;
    bool withTexts = false;
    std::string texts;  // up to 360 bytes
    std::int32_t roomKind = 0;
    std::vector<RoomRecord> rooms;
    std::int32_t headerRoomCount = -1;  // -1: the number of rooms
    std::int32_t headRoomCount = -1;    // the room block's own count; -1: the number of rooms
    // The player counts cannot use -1 for "take the real number" as the room counts do, because -1
    // is itself sent as a malformed count. INT32_MIN marks it instead.
    static const std::int32_t kAuto = INT32_MIN;
    std::int32_t declaredPlayers = kAuto;  // kAuto: the number of player records
    std::int32_t declaredLookersOn = kAuto;

    // The parts follow one another without any offsets between them: header (444), block (176),
    // players and lookers-on (320 each), text table (360), room head (128), rooms (64 each). The
    // first player therefore starts at 444 + 176 = 620, and a wrong count shifts all that comes
    // after it.
    Bytes Build() const {
        Bytes b(444);
        // 0x4004 sets both option bits that have a getter, 0x4000 for the leave ban and 0x4 for
        // option bit 2. The numbers at 276, 304 and 308 equal their own offsets, so a getter
        // reading the wrong place returns a telling value.
        b.Int(12, 31).Int(16, 0x4004).Text(20, "place").Text(84, "http://web").Text(148, "notice");
        b.Text(212, "room").Int(276, 276).Int(280, 90).Int(292, roomType).Int(304, 304).Int(308, 308);
        b.Int(320, withTexts ? 1 : 0);
        // The room count stands twice, here at 328 and in the room head at 8. Each can be set
        // apart from the other so that they disagree.
        b.Int(328, headerRoomCount >= 0 ? headerRoomCount : static_cast<std::int32_t>(rooms.size()));
        Bytes block(176);
        block.Int(0, 3);
        // The announced counts may differ from the records really appended, which is how a
        // hand-over that promises too much or too little is made.
        block.Int(8, declaredPlayers != kAuto ? declaredPlayers : static_cast<std::int32_t>(players.size()));
        block.Int(12, declaredLookersOn != kAuto ? declaredLookersOn : static_cast<std::int32_t>(lookersOn.size()));
        b.Append(block);
        for (const Bytes& p : players) b.Append(p);
        for (const Bytes& l : lookersOn) b.Append(l);
        // The text field takes its 360 bytes even when the flag at 320 is 0. The rooms come after
        // it in both cases, so leaving it out would move them.
        Bytes t(360);
        t.Text(0, texts);
        b.Append(t);
        // The room block is left out when there are no rooms, unless a test announces some through
        // headerRoomCount.
        if (!rooms.empty() || headerRoomCount > 0) {
            Bytes head(128);
            head.Int(8, headRoomCount >= 0 ? headRoomCount : static_cast<std::int32_t>(rooms.size()));
            head.Int(12, roomKind);
            b.Append(head);
            for (const RoomRecord& r : rooms) {
                Bytes rec(64);
                rec.Int(0, r.roomId).Int(4, r.silverLow).Int(8, r.silverHigh).Int(12, r.scoreLow).Int(16, r.scoreHigh);
                b.Append(rec);
            }
        }
        return b;
    }
};

// Each test gets its own CTableRecords whose seat is filled in before any data arrives, as the own
// record is compared with it. Game 77 and room 10 also matter later, for the amount notifications
// and the room look-ups.
class TableRecordsTest : public testing::Test {
protected:
    TableRecordsTest() {
        t.Seat().gameId = 77;
        t.Seat().roomId = 10;
        t.Seat().userId = kUser;
        t.Seat().table = 3;
        t.Seat().chair = 1;
        t.Seat().lookerOn = 0;
    }
    // May be called again on the same records: a later hand-over goes on top of what the earlier
    // one left, until SetGameEntered is called.
    HandOverResult Give(const HandOver& h) {
        const Bytes b = h.Build();
        return t.OnEnterTableData(b.data(), b.size());
    }
    // Three seated players, the user at chair 1.
    HandOver ThreePlayers() {
        HandOver h;
        // The records stand in the order of chairs 2, 0, 1, so filling the chairs by position in
        // the data would put them wrong. The user comes last, at index 2 of the vector, which some
        // tests use to replace or cut that record.
        h.players = {PlayerBytes(3002, 2, "c"), PlayerBytes(3000, 0, "a"), PlayerBytes(kUser, 1, "me")};
        return h;
    }
    CTableRecords t;
};

TEST_F(TableRecordsTest, HandOverPlacesPlayersByChairAndStoresHeaderAndBlock) {
    const HandOverResult r = Give(ThreePlayers());
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(r.playersStored, 3);
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(t.ChairRecord(0).userId, 3000);
    EXPECT_EQ(t.ChairRecord(1).userId, kUser);
    EXPECT_EQ(t.ChairRecord(2).userId, 3002);
    EXPECT_EQ(t.GetChairPlayerName(2), "c");
    EXPECT_EQ(t.GetPlaceName(), "place");
    EXPECT_EQ(t.GetWebBase(), "http://web");
    EXPECT_EQ(t.GetNoticeHost(), "notice");
    EXPECT_EQ(t.GetRoomName(), "room");
    EXPECT_EQ(t.GetNoticeFileNumber(), 31);
    EXPECT_EQ(t.GetHallId(), 276);
    EXPECT_EQ(t.GetNoticePeriod(), 90);
    EXPECT_EQ(t.GetEnterRecordValue(), 304);
    EXPECT_EQ(t.GetField14(), 308);
    EXPECT_TRUE(t.IsLeaveForbidden());
    EXPECT_TRUE(t.IsRoomOptionBit2());
    // Table 3 comes from the block's first number, which Build always writes, and not from the
    // seat, which happens to hold 3 too.
    EXPECT_EQ(t.GetBlockTable(), 3);
    EXPECT_EQ(t.GetBlockPlayerCount(), 3);
}

TEST_F(TableRecordsTest, OtherChairsOfTheSkippedStatusAreDroppedOnlyInRoomTypeBit6WithoutBit1) {
    // 0x40 is bit 6 alone; 0x42 adds bit 1, which lifts the restriction. The last two cases show
    // that without bit 6 nobody is dropped.
    struct Case {
        std::int32_t roomType;
        bool otherStored;
    } cases[] = {{0x40, false}, {0x42, true}, {0x0, true}, {0x2, true}};
    for (const Case& c : cases) {
        CTableRecords fresh;
        fresh.Seat() = t.Seat();
        HandOver h;
        h.roomType = c.roomType;
        // Both records carry status 12, the skipped one. The user's own record is stored all the
        // same, since the rule is for the other chairs.
        h.players = {PlayerBytes(3000, 0, "a", 12), PlayerBytes(kUser, 1, "me", 12)};
        const Bytes b = h.Build();
        const HandOverResult r = fresh.OnEnterTableData(b.data(), b.size());
        EXPECT_EQ(r.matched, 1) << c.roomType;
        EXPECT_EQ(fresh.ChairRecord(1).userId, kUser) << c.roomType;
        EXPECT_EQ(fresh.ChairRecord(0).userId, c.otherStored ? 3000 : 0) << c.roomType;
        // The block's count is brought down to the records kept: two are announced, and for 0x40
        // it reads 1 afterwards.
        EXPECT_EQ(fresh.GetBlockPlayerCount(), c.otherStored ? 2 : 1) << c.roomType;
    }
}

TEST_F(TableRecordsTest, OwnRecordMustMatchChairAndLookerOnFlag) {
    // After the matching record, each case changes one thing against the seat: the chair, the
    // looker-on flag, then the user id.
    struct Case {
        Bytes own;
        int matched;
    } cases[] = {
        {PlayerBytes(kUser, 1, "me", 0, 0), 1},
        {PlayerBytes(kUser, 2, "me", 0, 0), 0},
        {PlayerBytes(kUser, 1, "me", 0, 1), 0},
        {PlayerBytes(kUser + 1, 1, "me", 0, 0), 0},
    };
    for (const Case& c : cases) {
        CTableRecords fresh;
        fresh.Seat() = t.Seat();
        HandOver h;
        h.players = {c.own};
        const Bytes b = h.Build();
        EXPECT_EQ(fresh.OnEnterTableData(b.data(), b.size()).matched, c.matched);
    }
    // A mismatch is stored but not matched; the next, good hand-over matches.
    HandOver bad;
    bad.players = {PlayerBytes(kUser, 4, "me")};
    EXPECT_EQ(Give(bad).matched, 0);
    EXPECT_EQ(t.ChairRecord(4).userId, kUser);
    EXPECT_EQ(Give(ThreePlayers()).matched, 1);
}

TEST_F(TableRecordsTest, SlotsTheHandOverDoesNotNameKeepTheirContents) {
    HandOver first;
    // Players are stored by their chair number, lookers-on by their position in the data. Chair 4
    // is therefore the slot the second hand-over leaves out, and further record 1 the one beyond
    // its single looker-on.
    first.players = {PlayerBytes(kUser, 1), PlayerBytes(4004, 4)};
    first.lookersOn = {PlayerBytes(6000, 1, "l0", 0, 1), PlayerBytes(6001, 1, "l1", 0, 1)};
    Give(first);
    HandOver second;
    second.players = {PlayerBytes(kUser, 1)};
    second.lookersOn = {PlayerBytes(6100, 1, "n0", 0, 1)};
    Give(second);
    EXPECT_EQ(t.ChairRecord(4).userId, 4004);
    EXPECT_EQ(t.FurtherRecord(0).userId, 6100);
    EXPECT_EQ(t.FurtherRecord(1).userId, 6001);
}

TEST_F(TableRecordsTest, HandOverAfterTheGameWasEnteredIsIgnored) {
    ASSERT_EQ(Give(ThreePlayers()).matched, 1);
    t.SetGameEntered();
    HandOver h;
    // The user's record here would match the seat, so matched staying 0 comes from the entered
    // game alone. The refusal is also reported in problem, and chair 0 keeps 3000 instead of
    // taking 9999.
    h.players = {PlayerBytes(kUser, 1), PlayerBytes(9999, 0)};
    const HandOverResult r = Give(h);
    EXPECT_EQ(r.matched, 0);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_EQ(t.ChairRecord(0).userId, 3000);
}

TEST_F(TableRecordsTest, RefusesOrBoundsMalformedHandOvers) {
    {  // Shorter than header and block: nothing is stored.
        Bytes b = ThreePlayers().Build();
        // Header and block need 444 + 176 = 620 bytes; 619 is one short, and not even the header
        // texts are taken.
        const HandOverResult r = t.OnEnterTableData(b.data(), 619);
        EXPECT_EQ(r.matched, 0);
        EXPECT_EQ(t.GetPlaceName(), "");
        EXPECT_EQ(t.ChairRecord(1).userId, 0);
    }
    {  // Counts reaching past the data stop at the last whole record.
        HandOver h = ThreePlayers();
        h.declaredPlayers = 5;
        Bytes b = h.Build();
        // Five players are announced, but the data ends 100 bytes into the third record. The two
        // whole ones are those of chairs 2 and 0; the user's record is the one cut, and the
        // block's count becomes 2.
        b.Resize(620 + 2 * 320 + 100);
        const HandOverResult r = t.OnEnterTableData(b.data(), b.size());
        EXPECT_EQ(r.playersStored, 2);
        EXPECT_FALSE(r.textTableRead);
        EXPECT_FALSE(r.problem.empty());
        EXPECT_EQ(t.ChairRecord(0).userId, 3000);
        EXPECT_EQ(t.GetBlockPlayerCount(), 2);
    }
    // A negative count and one whose product with 320 does not fit in 32 bits. Where the texts and
    // rooms start depends on these counts, so with a bad count neither is read although both are
    // in the data.
    for (std::int32_t count : {-1, 0x7FFFFFFF}) {
        CTableRecords fresh;
        HandOver h = ThreePlayers();
        h.declaredPlayers = count;
        h.declaredLookersOn = count;
        h.withTexts = true;
        h.texts = "x";
        h.rooms = {{10, 0, 100, 0, 100}};
        const Bytes b = h.Build();
        const HandOverResult r = fresh.OnEnterTableData(b.data(), b.size());
        // The number stored is checked only for -1. With 0x7FFFFFFF the 360 + 128 + 64 = 552 bytes
        // after the third player leave room for one more 320-byte record.
        if (count < 0) {
            EXPECT_EQ(r.playersStored + r.lookersOnStored, 0);
        }
        EXPECT_FALSE(r.textTableRead);
        EXPECT_FALSE(r.roomsRead);
        EXPECT_FALSE(r.problem.empty());
    }
}

TEST_F(TableRecordsTest, ChairsOutsideZeroToSevenAreSkipped) {
    HandOver h;
    // The two bad chairs come before the user's record, which shows that a skipped record is
    // stepped over and does not end the reading.
    h.players = {PlayerBytes(3008, 8), PlayerBytes(3009, -1), PlayerBytes(kUser, 1)};
    const HandOverResult r = Give(h);
    EXPECT_EQ(r.playersStored, 1);
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(t.FindPlayerRecord(3008), nullptr);
    EXPECT_EQ(t.FindPlayerRecord(3009), nullptr);
}

TEST_F(TableRecordsTest, AtMost64LookersOnAreStoredAndLaterPartsStillFollowTheirCount) {
    HandOver h = ThreePlayers();
    // Six more than the 64 slots. The text table still starts after all 70 records, at 620 + 73 *
    // 320 = 23980; going by the 64 stored ones would read the 65th looker-on as text.
    for (int i = 0; i < 70; ++i) h.lookersOn.push_back(PlayerBytes(7000 + i, 0, "l", 0, 1));
    h.withTexts = true;
    h.texts = "t0|t1";
    const HandOverResult r = Give(h);
    EXPECT_EQ(r.lookersOnStored, 64);
    EXPECT_TRUE(r.textTableRead);
    EXPECT_EQ(t.FurtherRecord(63).userId, 7063);
    EXPECT_EQ(t.FindPlayerRecord(7064), nullptr);
    EXPECT_EQ(t.GetTextByIndex(1), "t1");
    EXPECT_EQ(t.IsLookerOn(7000), 1);
    EXPECT_EQ(t.IsLookerOn(kUser), 0);
    EXPECT_EQ(t.IsLookerOn(1), 0);
}

TEST_F(TableRecordsTest, TextTableStopsAtTheFirstEmptyPartAndAfterSixtyParts) {
    std::string sixtyOne;
    // Parts "0" to "9" repeated, 61 in all. Index 59 holds "9", and index 60 would hold "0" if the
    // limit of 60 parts were not kept.
    for (int i = 0; i < 61; ++i) sixtyOne += (i ? "|" : "") + std::to_string(i % 10);
    struct Case {
        // An empty part ends the table, so "d" and "e" behind the double bar are not reached and a
        // closing bar adds no entry. With the flag off the same bytes give no texts.
        bool flag;
        std::string texts;
        std::vector<std::string> expected;  // entries 0, 1, ...
    } cases[] = {
        {true, "a|b||d|e", {"a", "b"}},
        {true, "a|b|c|", {"a", "b", "c"}},
        {false, "a|b", {}},
        {true, "", {}},
        {true, std::string(360, 'z'), {std::string(360, 'z')}},  // no NUL in the field
    };
    for (const Case& c : cases) {
        CTableRecords fresh;
        HandOver h;
        h.withTexts = c.flag;
        h.texts = c.texts;
        const Bytes b = h.Build();
        fresh.OnEnterTableData(b.data(), b.size());
        EXPECT_EQ(fresh.Texts().size(), c.expected.size()) << c.texts;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(fresh.GetTextByIndex(static_cast<int>(i)), c.expected[i]);
    }
    HandOver h;
    h.withTexts = true;
    h.texts = sixtyOne;
    Give(h);
    EXPECT_EQ(t.Texts().size(), 60u);
    EXPECT_EQ(t.GetTextByIndex(59), "9");
    EXPECT_EQ(t.GetTextByIndex(60), "");
}

TEST_F(TableRecordsTest, RoomsAreTakenOnlyWhenTheCountsAgreeAndFit) {
    // The texts are not flagged here, yet the rooms are found: the unused 360-byte text field is
    // stepped over.
    HandOver good = ThreePlayers();
    good.roomKind = 1;
    good.rooms = {{10, 0, 100, 0, 0}, {11, 100, 500, 0, 0}};
    EXPECT_TRUE(Give(good).roomsRead);
    ASSERT_EQ(t.Rooms().size(), 2u);
    EXPECT_EQ(t.Rooms()[1].roomId, 11);
    EXPECT_EQ(t.Rooms()[1].silverHigh, 500);
    EXPECT_EQ(t.GetRoomKind(), 1);

    std::vector<RoomRecord> many(33, RoomRecord{12, 0, 0, 0, 0});
    // One rule is broken in each case: the two counts differ (1 and 2), the last record is 10
    // bytes short, or 33 rooms exceed kMaxRooms.
    struct Case {
        std::vector<RoomRecord> rooms;
        std::int32_t headerCount, headCount;
        std::size_t cut;  // bytes cut off the end
    } cases[] = {
        {{{12, 0, 0, 0, 0}}, 1, 2, 0},
        {{{12, 0, 0, 0, 0}, {13, 0, 0, 0, 0}}, 2, 2, 10},
        {many, 33, 33, 0},
    };
    for (const Case& c : cases) {
        HandOver h = ThreePlayers();
        h.rooms = c.rooms;
        h.headerRoomCount = c.headerCount;
        h.headRoomCount = c.headCount;
        Bytes b = h.Build();
        b.Resize(b.size() - c.cut);
        const HandOverResult r = t.OnEnterTableData(b.data(), b.size());
        EXPECT_FALSE(r.roomsRead);
        EXPECT_FALSE(r.problem.empty());
        // A refused room block leaves the earlier list whole. The refused rooms start with id 12
        // and their kind is 0, so reading 10 and 1 here proves that nothing of them was taken.
        ASSERT_EQ(t.Rooms().size(), 2u);
        EXPECT_EQ(t.Rooms()[0].roomId, 10);
        EXPECT_EQ(t.GetRoomKind(), 1);
    }
}

TEST_F(TableRecordsTest, LookUps) {
    HandOver h = ThreePlayers();
    Bytes friendly = PlayerBytes(3003, 3, "f");
    // The 15, 2 and 3 at 72, 164 and 168 come back unchanged as portrait, look flag and
    // acquaintance, so these look-ups return the stored number and not just 0 or 1. The text at 52
    // is what the display name puts in brackets after the name.
    friendly.Int(4, 1).Int(72, 15).Int(160, 1).Int(164, 2).Int(168, 3).Text(52, "x");
    h.players.push_back(friendly);
    Give(h);
    EXPECT_EQ(t.IsPlayerMember(3003), 1);
    EXPECT_EQ(t.IsPlayerMember(3000), 0);
    EXPECT_EQ(t.IsPlayerFriend(3003), 1);
    EXPECT_EQ(t.GetPlayerLookFlag(3003), 2);
    EXPECT_EQ(t.IsPlayerAcquaintance(3003), 3);
    EXPECT_EQ(t.GetPlayerPortrait(3003), 15);
    EXPECT_EQ(t.GetPlayerChair(3003), 3);
    // An unknown user gives -1 for the chair, because 0 is a real chair, while the portrait falls
    // back to 0.
    EXPECT_EQ(t.GetPlayerChair(42), -1);
    EXPECT_EQ(t.GetPlayerPortrait(42), 0);
    EXPECT_EQ(t.GetPlayerName(3003), "f");
    EXPECT_EQ(t.GetPlayerDisplayName(3003), "f[x]");
    EXPECT_EQ(t.GetPlayerDisplayName(42), "");
    EXPECT_EQ(t.GetChairPlayerDisplayName(0), "a");
    EXPECT_EQ(t.GetChairPlayerDisplayName(8), "");
    EXPECT_EQ(t.GetChairPlayerName(-1), "");
    // Empty slots have user id 0. Without this rule a search for 0 would return the first empty
    // record as if it were a player.
    EXPECT_EQ(t.FindPlayerRecord(0), nullptr);
    EXPECT_EQ(t.ChairPortraitNumbers().size(), 4u);

    // The wire form is the record as the hall sent it, and follows later changes.
    EXPECT_EQ(std::vector<std::uint8_t>(t.FindPlayerRecordBytes(3003), t.FindPlayerRecordBytes(3003) + 320), friendly.vec());
    Bytes clothing(12);
    clothing.Int(0, 3003).Int(4, 3).Int(8, 6);
    ASSERT_EQ(t.SetPlayerClothing(clothing.data(), clothing.size()), 1);
    Bytes changed(320);
    // The explicit length of 320 keeps the zero bytes inside the record, which a string made from
    // the pointer alone would stop at. The bytes are asked for again after the change, and the
    // clothing is found at offset 76.
    changed.Text(0, std::string(reinterpret_cast<const char*>(t.ChairRecordBytes(3)), 320));
    EXPECT_EQ(changed.IntAt(76), 6);
    EXPECT_EQ(t.ChairRecordBytes(8), nullptr);
    EXPECT_EQ(t.FindPlayerRecordBytes(42), nullptr);
}

TEST_F(TableRecordsTest, NewLookerOnTakesTheFirstFreeSlotOrItsOwn) {
    HandOver h = ThreePlayers();
    h.lookersOn = {PlayerBytes(6000, 0, "a", 0, 1), PlayerBytes(6001, 0, "b", 0, 1)};
    Give(h);
    // User 6001 already has slot 1, so the whole record is replaced there and no second one is
    // made.
    const Bytes again = PlayerBytes(6001, 2, "b2", 0, 1);
    EXPECT_EQ(t.AddLookerOn(again.data(), again.size()), 1);
    EXPECT_EQ(t.FurtherRecord(1).chair, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(t.FindPlayerRecordBytes(6001), t.FindPlayerRecordBytes(6001) + 320), again.vec());
    const Bytes fresh = PlayerBytes(6002, 0, "c", 0, 1);
    EXPECT_EQ(t.AddLookerOn(fresh.data(), fresh.size()), 2);
    // This user already sits in slot 2, so the -1 comes from the length, one byte below the 320 of
    // a record.
    EXPECT_EQ(t.AddLookerOn(fresh.data(), 319), -1);
    const Bytes empty = PlayerBytes(0, 0);
    EXPECT_EQ(t.AddLookerOn(empty.data(), empty.size()), -1);
    // Slots 0 to 2 are taken, so each new user lands in slot i until 63 is filled and the next one
    // is refused.
    for (int i = 3; i < 64; ++i) {
        const Bytes l = PlayerBytes(6100 + i, 0, "l", 0, 1);
        ASSERT_EQ(t.AddLookerOn(l.data(), l.size()), i);
    }
    const Bytes extra = PlayerBytes(6999, 0, "x", 0, 1);
    EXPECT_EQ(t.AddLookerOn(extra.data(), extra.size()), -1);
    EXPECT_EQ(t.FindPlayerRecord(6999), nullptr);
}

// Body of 211028: 4 table, 8 count, 12 ids, 64 infos.
Bytes PlayerList(std::int32_t table, const std::vector<std::int32_t>& ids, std::int32_t count = -1) {
    Bytes b(64);
    b.Int(4, table).Int(8, count >= 0 ? count : static_cast<std::int32_t>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // From 12 up to the infos at 64 there is room for 13 ids; a longer list must not write
        // into the infos.
        if (12 + 4 * i + 4 <= 64) b.Int(12 + 4 * i, ids[i]);
        // All infos name chair 9, which does not exist. The players are seated only because this
        // message goes by the order of the infos.
        b.Append(UserInfoBytes(ids[i], 9, "n" + std::to_string(i)));
    }
    return b;
}

TEST_F(TableRecordsTest, PlayerListPlacesInfosInOrderAndTakesTheUsersPosition) {
    Give(ThreePlayers());
    const Bytes body = PlayerList(6, {3100, 3101, kUser});
    EXPECT_EQ(t.SetChairsFromPlayerList(body.data(), body.size()), 1);
    // The user is third in the list and so moves from chair 1 to chair 2; the table changes from 3
    // to the 6 at offset 4 of the body.
    EXPECT_EQ(t.Seat().chair, 2);
    EXPECT_EQ(t.Seat().table, 6);
    EXPECT_EQ(t.GetBlockTable(), 6);
    EXPECT_EQ(t.GetBlockPlayerCount(), 3);
    EXPECT_EQ(t.ChairRecord(0).userId, 3100);
    EXPECT_EQ(t.ChairRecord(2).userId, kUser);
    EXPECT_EQ(t.ChairRecord(3).userId, 0);  // cleared

    // Nine announced, all present: only eight chairs exist.
    const Bytes nine = PlayerList(6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(t.SetChairsFromPlayerList(nine.data(), nine.size()), 1);
    EXPECT_EQ(t.GetBlockPlayerCount(), 8);
    EXPECT_EQ(t.ChairRecord(7).userId, 8);
    // Three announced, one present.
    const Bytes cut = PlayerList(6, {3100, 3101, 3102});
    // One whole info of 136 bytes and 20 bytes of the next. The count follows what is present, and
    // chair 1, filled by the list before, is emptied.
    EXPECT_EQ(t.SetChairsFromPlayerList(cut.data(), 64 + 136 + 20), 1);
    EXPECT_EQ(t.GetBlockPlayerCount(), 1);
    EXPECT_EQ(t.ChairRecord(1).userId, 0);
    // The fixed part is 64 bytes; a shorter body is refused before any chair is cleared, so 3100
    // stays.
    EXPECT_EQ(t.SetChairsFromPlayerList(cut.data(), 63), 0);
    EXPECT_EQ(t.ChairRecord(0).userId, 3100);
}

TEST_F(TableRecordsTest, SeatListPlacesInfosByTheirChair) {
    Bytes body(68);
    // Table 4 at 8, the user's chair 5 at 12 and three infos at 16.
    body.Int(8, 4).Int(12, 5).Int(16, 3);
    // Here the chair inside each info decides. The one naming chair 9 is passed over, and the call
    // still succeeds.
    body.Append(UserInfoBytes(kUser, 5)).Append(UserInfoBytes(3001, 0)).Append(UserInfoBytes(3009, 9));
    EXPECT_EQ(t.SetChairsFromSeatList(body.data(), body.size()), 1);
    EXPECT_EQ(t.Seat().chair, 5);
    EXPECT_EQ(t.Seat().table, 4);
    EXPECT_EQ(t.ChairRecord(5).userId, kUser);
    EXPECT_EQ(t.ChairRecord(0).userId, 3001);
    EXPECT_EQ(t.FindPlayerRecord(3009), nullptr);

    Bytes badChair = body;
    // A bad chair at offset 12 refuses the whole body, unlike a bad chair in a single info, which
    // costs only that info.
    badChair.Int(12, 8);
    EXPECT_EQ(t.SetChairsFromSeatList(badChair.data(), badChair.size()), 0);
    EXPECT_EQ(t.Seat().chair, 5);
    EXPECT_EQ(t.SetChairsFromSeatList(body.data(), 67), 0);
}

TEST_F(TableRecordsTest, TableStateSkipsTheUsersOwnInfoAndKeepsTheTableData) {
    Give(ThreePlayers());
    Bytes body(60);
    body.Int(8, 2);
    body.Append(UserInfoBytes(4000, 0, "new")).Append(UserInfoBytes(kUser, 1, "server"));
    // The table data starts right after the infos, at 60 + 2 * 136 = 332. The buffer below takes 6
    // of its 8 bytes, hence "DATA12".
    body.Text(body.size(), "DATA1234");
    BYTE buffer[6] = {};
    EXPECT_EQ(t.SetTableState(body.data(), body.size(), buffer, sizeof buffer), 1);
    EXPECT_EQ(t.ChairRecord(0).userId, 4000);
    // The info for the user says "server", but the own record keeps the name from the hand-over.
    EXPECT_EQ(t.GetChairPlayerName(1), "me");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "DATA12");
    EXPECT_EQ(t.IsResumingGame(), 1);

    CTableRecords looker;
    looker.Seat().lookerOn = 1;
    // Set to 1 beforehand to show that for a looker-on the table data turns the flag off, where it
    // turned it on for the player above.
    looker.SetResumingFlag(1);
    EXPECT_EQ(looker.SetTableState(body.data(), body.size(), buffer, sizeof buffer), 1);
    EXPECT_EQ(looker.IsResumingGame(), 0);

    // No bytes after the infos: the flag is left alone.
    CTableRecords plain;
    plain.SetResumingFlag(1);
    // Exactly the fixed part and the two infos, with no table data left.
    EXPECT_EQ(plain.SetTableState(body.data(), 60 + 2 * 136, buffer, sizeof buffer), 1);
    EXPECT_EQ(plain.IsResumingGame(), 1);
    EXPECT_EQ(plain.SetTableState(body.data(), 59, buffer, sizeof buffer), 0);
}

TEST_F(TableRecordsTest, ChairNamesChangeOnlyForTheSameUserAndAreCut) {
    Give(ThreePlayers());
    Bytes body(8 * 52);
    // Entries are 52 bytes, the id and then 48 bytes of text, and the entry's position is the
    // chair. These 48 letters leave no closing zero, and the stored name is held to 31 characters.
    body.Int(0, 3000).Text(4, std::string(48, 'n'));
    // The second entry is for chair 1, which holds kUser and not 9999, so the name there stays.
    body.Int(52, 9999).Text(56, "other");
    body.Int(104, 3002).Text(108, "short");
    EXPECT_EQ(t.UpdateChairNames(body.data(), body.size()), 1);
    EXPECT_EQ(t.GetChairPlayerName(0), std::string(31, 'n'));
    EXPECT_EQ(t.GetChairPlayerName(1), "me");
    EXPECT_EQ(t.GetChairPlayerName(2), "short");
    // A body that ends inside the second entry changes the first only.
    CTableRecords other;
    other.Seat() = t.Seat();
    const Bytes b = ThreePlayers().Build();
    other.OnEnterTableData(b.data(), b.size());
    // 60 bytes hold the first entry and 8 bytes of the second. The third is never reached, so
    // chair 2 keeps "c".
    EXPECT_EQ(other.UpdateChairNames(body.data(), 60), 1);
    EXPECT_EQ(other.GetChairPlayerName(2), "c");
}

// Body of 230000 (chair at 112) or 230001 (chair at 152).
Bytes Amount(std::int32_t userId, std::int32_t tag, std::int32_t kind, std::int32_t gameId, std::int32_t value,
             std::size_t chairAt, std::int32_t chair) {
    Bytes b(160);
    // Only one of the two chair offsets is filled; the other stays 0, which is a real chair.
    // Reading the wrong offset would thus change chair 0, as the last case of the test would show.
    b.Int(0, userId).Int(4, tag).Int(8, kind).Int(12, gameId).Int(24, value).Int(chairAt, chair);
    return b;
}

TEST_F(TableRecordsTest, AmountNotificationsChangeSilverOrScoreOfTheNamedChair) {
    Give(ThreePlayers());
    // A change needs the seat's game 77 at 12, the value 2 at 4 and the user in the named chair.
    // Kind 0 goes to the silver and kind 1 to the score; when anything fails both stay 0.
    struct Case {
        bool at;  // SetPlayerAmountAt
        Bytes body;
        int result;
        std::int32_t silver, score;
    } cases[] = {
        {false, Amount(3000, 2, 0, 77, 500, 112, 0), 1, 500, 0},
        {true, Amount(3000, 2, 1, 77, 60, 152, 0), 1, 0, 60},
        {false, Amount(3000, 2, 0, 78, 500, 112, 0), 0, 0, 0},   // another game
        {false, Amount(3000, 3, 0, 77, 500, 112, 0), 0, 0, 0},   // offset 4 is not 2
        {false, Amount(3000, 2, 0, 77, 500, 112, 2), 0, 0, 0},   // chair holds another user
        {false, Amount(3000, 2, 0, 77, 500, 112, 8), 0, 0, 0},   // no such chair
        {true, Amount(3000, 2, 2, 77, 500, 152, 0), 0, 0, 0},    // unknown kind
        {true, Amount(3000, 2, 0, 77, 500, 152, 8), 0, 0, 0},    // chair taken from 152
    };
    for (const Case& c : cases) {
        CTableRecords fresh;
        fresh.Seat() = t.Seat();
        const Bytes b = ThreePlayers().Build();
        fresh.OnEnterTableData(b.data(), b.size());
        const int r = c.at ? fresh.SetPlayerAmountAt(c.body.data(), c.body.size())
                           : fresh.SetPlayerAmount(c.body.data(), c.body.size());
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(fresh.ChairRecord(0).silver, c.silver);
        EXPECT_EQ(fresh.ChairRecord(0).score, c.score);
    }
    const Bytes shortBody = Amount(3000, 2, 0, 77, 500, 112, 0);
    // The chair at 112 needs 116 bytes; one less is refused.
    EXPECT_EQ(t.SetPlayerAmount(shortBody.data(), 115), 0);
}

TEST_F(TableRecordsTest, ScoreIsAddedToTheNamedChairAndSaturates) {
    Give(ThreePlayers());
    Bytes add(16);
    add.Int(0, 3000).Int(8, 0).Int(12, -25);
    EXPECT_EQ(t.AddPlayerScore(add.data(), add.size()), 1);
    EXPECT_EQ(t.ChairRecord(0).score, -25);
    // From -25 the first addition gives 2147483622. The second would pass the 32-bit limit and is
    // held at 2147483647 instead of wrapping to a negative score.
    add.Int(12, 0x7FFFFFFF);
    EXPECT_EQ(t.AddPlayerScore(add.data(), add.size()), 1);
    EXPECT_EQ(t.AddPlayerScore(add.data(), add.size()), 1);
    EXPECT_EQ(t.ChairRecord(0).score, 0x7FFFFFFF);
    // Chair 2 holds 3002, so the score meant for 3000 is not given to whoever sits there.
    add.Int(8, 2);
    EXPECT_EQ(t.AddPlayerScore(add.data(), add.size()), 0);
    add.Int(8, 9);
    EXPECT_EQ(t.AddPlayerScore(add.data(), add.size()), 0);
    EXPECT_EQ(t.AddPlayerScore(add.data(), 15), 0);
}

TEST_F(TableRecordsTest, ClothingAndMemberReportWhetherTheyChangedTheRecord) {
    Give(ThreePlayers());
    // Clothing and member bodies have the same 12 bytes: user id, chair, value.
    auto body = [](std::int32_t id, std::int32_t chair, std::int32_t value) {
        Bytes b(12);
        b.Int(0, id).Int(4, chair).Int(8, value);
        return b;
    };
    // The cases run in order on the same records, so their results depend on those before them:
    // sending clothing 4 again returns 0, and so does a repeated member value. Moving a case
    // changes what the next one should return.
    struct Case {
        bool member;
        Bytes body;
        int result;
    } cases[] = {
        {false, body(3000, 0, 4), 1},  {false, body(3000, 0, 4), 0},  {false, body(3000, 0, -1), 0},
        {false, body(3000, 1, 5), 0},  {false, body(42, 0, 5), 0},    {true, body(3000, 0, 1), 1},
        {true, body(3000, 0, 1), 0},   {true, body(3000, 0, 0), 1},   {true, body(3000, 0, 0), 0},
        {true, body(3000, 9, 1), 0},
    };
    for (const Case& c : cases) {
        const int r = c.member ? t.SetPlayerMember(c.body.data(), c.body.size())
                               : t.SetPlayerClothing(c.body.data(), c.body.size());
        EXPECT_EQ(r, c.result) << c.body.IntAt(8);
    }
    // Still 4, as -1 is refused and the 5s named another chair's user or an unknown one.
    EXPECT_EQ(t.ChairRecord(0).clothing, 4);
    EXPECT_FALSE(t.ChairRecord(0).IsMember());
    const Bytes b = body(3000, 0, 9);
    EXPECT_EQ(t.SetPlayerClothing(b.data(), 11), 0);
}

TEST_F(TableRecordsTest, AdjacentRoomFollowsTheRoomBounds) {
    HandOver h = ThreePlayers();
    h.roomKind = 0;
    // With kind 0 the score bounds count. Room 10 ends at 100 and room 11 starts at 100, and the
    // user, in room 10, has exactly 100 at offset 104 of the record, which is not enough to move
    // up.
    h.rooms = {{10, 0, 0, 0, 100}, {11, 0, 0, 100, 500}};
    Bytes own = PlayerBytes(kUser, 1, "me");
    own.Int(104, 100);
    h.players[2] = own;
    Give(h);
    EXPECT_EQ(t.FindAdjacentRoom(+1, false), -1);  // the score must be above 100
    EXPECT_EQ(t.FindAdjacentRoom(-1, false), -1);  // the first room has no previous one

    h.players[2].Int(104, 101);
    Give(h);
    EXPECT_EQ(t.FindAdjacentRoom(+1, false), 11);
    EXPECT_EQ(t.FindAdjacentRoom(+1, true), -1);

    h.roomKind = 1;  // silver bounds (0 and 0): silver 0 is not above 0
    Give(h);
    EXPECT_EQ(t.FindAdjacentRoom(+1, false), -1);
    h.roomKind = 2;  // any other kind accepts
    Give(h);
    EXPECT_EQ(t.FindAdjacentRoom(+1, false), 11);
    // A current room missing from the list has no neighbours, whatever the user's score or silver.
    t.Seat().roomId = 99;
    EXPECT_EQ(t.FindAdjacentRoom(+1, false), -1);
}

TEST_F(TableRecordsTest, RoomSwitchRecordNeedsATargetAndTheCurrentRoom) {
    HandOver h = ThreePlayers();
    h.roomKind = 1;
    h.rooms = {{10, 0, 0, 0, 0}, {11, 0, 0, 0, 0}};
    Give(h);
    std::array<BYTE, kRoomSwitchSize> rec{};
    // With these bounds and silver 0 FindAdjacentRoom offers no room, as the test before shows,
    // yet the record is built. BuildRoomSwitch takes the target as given, so the bounds have to be
    // checked by the look-up beforehand.
    ASSERT_TRUE(t.BuildRoomSwitch(11, false, rec));
    Bytes got(160);
    got.Text(0, std::string(reinterpret_cast<const char*>(rec.data()), rec.size()));
    // After the leading 1 come user, game, current room, table, chair and target, seven numbers in
    // 28 bytes; the remaining 132 bytes are zero.
    const std::int32_t expected[] = {1, kUser, 77, 10, 3, 1, 11};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got.IntAt(4 * i), expected[i]) << i;
    for (std::size_t i = 28; i < 160; ++i) EXPECT_EQ(rec[i], 0) << i;
    EXPECT_FALSE(t.BuildRoomSwitch(-1, false, rec));
    EXPECT_FALSE(t.BuildRoomSwitch(11, true, rec));
    t.Seat().roomId = 12;
    EXPECT_FALSE(t.BuildRoomSwitch(11, false, rec));
}

TEST(NoticeTimer, PeriodIsClampedOrOff) {
    // Anything from 1 to 59 seconds is raised to one minute, while 300 is simply multiplied by
    // 1000. The largest input would give 2147483647000 ms, far beyond 32 bits, and is held at
    // 0x7FFFFFFF.
    const struct {
        std::int32_t seconds;
        unsigned ms;
    } cases[] = {{-5, 0}, {0, 0}, {1, 60000}, {59, 60000}, {60, 60000}, {300, 300000}, {0x7FFFFFFF, 0x7FFFFFFFu}};
    for (const auto& c : cases) EXPECT_EQ(NoticeTimerPeriodMs(c.seconds), c.ms) << c.seconds;
}

}  // namespace
