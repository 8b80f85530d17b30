/*
 * Feeds hand-built notification bodies through ApplyRecordNotification and reads the outcome back
 * from CTableRecords. Body writes little-endian numbers and text at byte offsets, PlayerList
 * supplies the starting state with two seated players, and Apply passes the buffer on. Each test
 * seats the players first, because its later checks compare against those chairs.
 */
#include "framework/frame/RecordNotifications.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/compat/LeReader.h"

namespace {

// The vector starts zero-filled, so unset fields read as 0 and a text is ended by the zero after
// it. Offsets are not checked: offset plus size has to stay within n.
struct Body {
    explicit Body(std::size_t n) : bytes(n) {}
    Body& Int(std::size_t at, std::int32_t v) {
        StoreLe32(bytes.data() + at, static_cast<std::uint32_t>(v));
        return *this;
    }
    Body& Text(std::size_t at, const char* text) {
        std::memcpy(bytes.data() + at, text, std::strlen(text));
        return *this;
    }
    std::vector<BYTE> bytes;
};

// 211028: table 4, two players (user 11 at chair 0, user 12 at chair 1) named "a" and "b".
Body PlayerList() {
    Body b(64 + 2 * kUserInfoSize);
    b.Int(4, 4).Int(8, 2).Int(12, 11).Int(16, 12);
    b.Int(64, 11).Text(64 + 36, "a").Int(64 + kUserInfoSize, 12).Int(64 + kUserInfoSize + 16, 1);
    b.Text(64 + kUserInfoSize + 36, "b");
    return b;
}

bool Apply(CTableRecords& t, DWORD code, const Body& b, bool running, int& changed) {
    return ApplyRecordNotification(t, code, b.bytes.data(), b.bytes.size(), running, changed);
}

TEST(RecordNotifications, ThePlayerListSeatsThePlayersAndLaterNotificationsChangeTheirRecords) {
    CTableRecords t;
    t.Seat().userId = 12;
    int changed = 0;
    ASSERT_TRUE(Apply(t, 211028, PlayerList(), false, changed));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(t.GetChairPlayerName(0), "a");
    EXPECT_EQ(t.GetPlayerChair(12), 1);

    Body names(8 * 52);
    // The second 52-byte entry starts at 52: user id 12, then the name at 52 + 4 = 56.
    names.Int(52, 12).Text(56, "renamed");
    ASSERT_TRUE(Apply(t, 211910, names, false, changed));
    EXPECT_EQ(t.GetChairPlayerName(1), "renamed");

    Body score(16);
    score.Int(0, 11).Int(8, 0).Int(12, -30);
    ASSERT_TRUE(Apply(t, 230002, score, false, changed));
    EXPECT_EQ(t.ChairRecord(0).score, -30);

    Body clothing(12);
    clothing.Int(0, 12).Int(4, 1).Int(8, 5);
    ASSERT_TRUE(Apply(t, 211430, clothing, false, changed));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(t.ChairRecord(1).clothing, 5);
    ASSERT_TRUE(Apply(t, 211430, clothing, false, changed));
    EXPECT_EQ(changed, 0) << "the same clothing again changes nothing";
}

TEST(RecordNotifications, OtherCodesAndASeatListDuringAGameChangeNothing) {
    CTableRecords t;
    t.Seat().userId = 12;
    int changed = 0;
    ASSERT_TRUE(Apply(t, 211028, PlayerList(), false, changed));
    Body seats(68 + kUserInfoSize);
    // User 12 is put on chair 3 (offset 68 + 16), so a chair still at 1 shows the list was not
    // applied.
    seats.Int(8, 6).Int(12, 3).Int(16, 1).Int(68, 12).Int(68 + 16, 3);
    EXPECT_FALSE(Apply(t, 211700, seats, true, changed));
    EXPECT_EQ(t.GetPlayerChair(12), 1);
    EXPECT_FALSE(Apply(t, 211011, seats, false, changed));
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(Apply(t, 211700, seats, false, changed));
    EXPECT_EQ(t.GetPlayerChair(12), 3);
}

}  // namespace
