/*
 * Runs HandleHallRecord with made-up records and checks both its result and the calls it makes.
 * Handler writes each announcement as a line of text into log, so one comparison covers which
 * calls came, in what order and with what values. The fixture seats user 5001 at table 3, chair 1,
 * and the records are built to agree or disagree with that place.
 */
#include "framework/hall/HallDispatch.h"

#include <gtest/gtest.h>

#include "framework/hall/test_records.h"

namespace {

const DWORD kHall = 0x1234;

class Handler : public IHallRecordHandler {
public:
    bool active = true;
    std::vector<std::string> log;

    bool IsFrameActive() override { return active; }
    void OnTableHandedOver() override { log.push_back("handed over"); }
    void OnLookerOnEntered(const PlayerRecord& r) override { log.push_back("looker-on " + r.UserName()); }
    void OnPlayerLeft(const PlayerLeftRecord& r, bool sendLeave) override {
        log.push_back("left " + std::to_string(r.userId) + (sendLeave ? " leave" : ""));
    }
    void OnGameRecord(const BYTE*, std::size_t length) override { log.push_back("game " + std::to_string(length)); }
    void OnHallRecord13(const BYTE*, std::size_t length) override { log.push_back("13 " + std::to_string(length)); }
};

// A hand-over with one player record.
std::vector<BYTE> HandOverWith(const Bytes& player) {
    Bytes b(620);
    // The 1 at offset 452 goes with the single player record appended behind the first 620 bytes.
    b.Int(444 + 8, 1);
    b.Append(player).Append(Bytes(360));
    return b.vec();
}

std::vector<BYTE> PlayerLeft(DWORD window, std::int32_t table) {
    Bytes b(16);
    b.Int(0, static_cast<std::int32_t>(window)).Int(4, 3001).Int(8, table).Int(12, 2);
    return b.vec();
}

class HallDispatchTest : public testing::Test {
protected:
    HallDispatchTest() {
        records.Seat().userId = 5001;
        records.Seat().table = 3;
        records.Seat().chair = 1;
    }
    bool Handle(DWORD kind, const std::vector<BYTE>& data) {
        std::string problem;
        return HandleHallRecord(kind, data, records, kHall, handler, problem);
    }
    CTableRecords records;
    Handler handler;
};

TEST_F(HallDispatchTest, HandOverEntersOnlyWhenTheOwnRecordMatchesAndOnlyOnce) {
    // Chair 2 differs from the seat's chair 1, so the own record does not match and nothing is
    // announced; the next record, with chair 1, does.
    EXPECT_FALSE(Handle(HALL_KIND_TABLE, HandOverWith(PlayerBytes(5001, 2))));
    EXPECT_TRUE(handler.log.empty());
    EXPECT_TRUE(Handle(HALL_KIND_TABLE, HandOverWith(PlayerBytes(5001, 1))));
    records.SetGameEntered();
    // The record accepted a moment ago is now refused, because the game counts as entered.
    EXPECT_FALSE(Handle(HALL_KIND_TABLE, HandOverWith(PlayerBytes(5001, 1))));
    EXPECT_EQ(handler.log, std::vector<std::string>{"handed over"});
}

TEST_F(HallDispatchTest, LookerOnRecordsAreStoredThenAnnounced) {
    EXPECT_TRUE(Handle(HALL_KIND_LOOKER_ON, PlayerBytes(6000, 1, "watcher", 0, 1).vec()));
    // User id 0 is refused, which leaves a single line in log.
    EXPECT_FALSE(Handle(HALL_KIND_LOOKER_ON, PlayerBytes(0, 1).vec()));
    EXPECT_EQ(handler.log, std::vector<std::string>{"looker-on watcher"});
    EXPECT_EQ(records.IsLookerOn(6000), 1);
}

TEST_F(HallDispatchTest, PlayerLeftCountsOnlyForThisTableFromTheHallWhileActive) {
    // Table 4 is not the seat's 3; the next record has the right table but window 0x9999 instead
    // of kHall.
    EXPECT_FALSE(Handle(HALL_KIND_PLAYER_LEFT, PlayerLeft(kHall, 4)));
    EXPECT_FALSE(Handle(HALL_KIND_PLAYER_LEFT, PlayerLeft(0x9999, 3)));
    handler.active = false;
    EXPECT_FALSE(Handle(HALL_KIND_PLAYER_LEFT, PlayerLeft(kHall, 3)));
    handler.active = true;
    EXPECT_TRUE(Handle(HALL_KIND_PLAYER_LEFT, PlayerLeft(kHall, 3)));
    // Turning the user into a looker-on drops sendLeave, hence the second line without "leave".
    records.Seat().lookerOn = 1;
    EXPECT_TRUE(Handle(HALL_KIND_PLAYER_LEFT, PlayerLeft(kHall, 3)));
    EXPECT_EQ(handler.log, (std::vector<std::string>{"left 3001 leave", "left 3001"}));
}

TEST_F(HallDispatchTest, GameRecordsPassThroughAndOtherKindsAreNotTheFrames) {
    EXPECT_TRUE(Handle(HALL_KIND_FOR_GAME, std::vector<BYTE>(320)));
    EXPECT_TRUE(Handle(HALL_KIND_FRAME_HOOK, std::vector<BYTE>(32)));
    EXPECT_FALSE(Handle(HALL_KIND_EXIT, std::vector<BYTE>(188)));
    EXPECT_EQ(handler.log, (std::vector<std::string>{"game 320", "13 32"}));
}

}  // namespace
