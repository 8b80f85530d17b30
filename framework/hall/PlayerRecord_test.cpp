/*
 * Tests the hall's 320-byte player record and its mapping to and from the 136-byte user info.
 * Input is built byte by byte at numeric offsets, read into a PlayerRecord and written out again,
 * so an error in either direction shows up as a wrong member or a changed byte. Further cases
 * cover short input, texts that fill their field, and level indexes without a text.
 */
#include "framework/hall/PlayerRecord.h"

#include <gtest/gtest.h>

#include "framework/hall/RecordView.h"
#include "framework/hall/test_records.h"

namespace {

// Every field the framework reads, at its offset, with a value of its own.
Bytes FullPlayer() {
    Bytes b(320);
    // The flags value 0x11 has bit 0 set, which makes the player a member, plus another bit that
    // must survive the round trip. The ints at 12 and 16 fill the eight unused bytes.
    b.Int(0, 1001).Int(4, 0x11).Int(8, 12).Int(12, 77).Int(16, 78);
    b.Text(20, "\xd5\xc5\xc8\xfd").Text(52, "sub").Int(68, 68).Int(72, 5).Int(76, 6).Int(80, 80000);
    b.Int(84, 3).Text(88, "lvl").Int(104, -40).Int(108, 108).Int(112, 112).Int(116, 116);
    // Values equal to their own offsets, so two swapped fields cannot pass unnoticed.
    b.Int(120, 120).Int(124, 124).Int(128, 128).Int(132, 132).Int(136, 136).Int(140, 140);
    b.Int(144, 2).Int(148, 1).Int(152, 0x5151).Int(156, 0x5252).Int(160, 1).Int(164, 1).Int(168, 1);
    // 172 and 188 are the first and last four bytes of the 20-byte unused block, so a block copied
    // too short is noticed.
    b.Int(172, 0x7272).Int(188, 0x7373).Text(192, "looking");
    return b;
}

TEST(PlayerRecord, ReadsEveryFieldAtItsOffsetAndWritesTheSameBytes) {
    const Bytes in = FullPlayer();
    PlayerRecord r;
    ASSERT_TRUE(ReadPlayerRecord(in.data(), in.size(), r));
    EXPECT_EQ(r.userId, 1001);
    EXPECT_TRUE(r.IsMember());
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.UserName(), "\xd5\xc5\xc8\xfd");
    EXPECT_EQ(r.SecondName(), "sub");
    EXPECT_EQ(r.value68, 68);
    EXPECT_EQ(r.portrait, 5);
    EXPECT_EQ(r.clothing, 6);
    EXPECT_EQ(r.silver, 80000);
    EXPECT_EQ(r.levelIndex, 3);
    EXPECT_STREQ(r.levelText, "lvl");
    EXPECT_EQ(r.score, -40);
    EXPECT_EQ(r.experienceMinutes, 108);
    EXPECT_EQ(r.disconnections, 112);
    EXPECT_EQ(r.netSpeed, 116);
    EXPECT_EQ(r.wins, 120);
    EXPECT_EQ(r.losses, 124);
    EXPECT_EQ(r.draws, 128);
    EXPECT_EQ(r.furtherCount, 132);
    EXPECT_EQ(r.experienceSeconds, 136);
    EXPECT_EQ(r.sessionValue, 140);
    EXPECT_EQ(r.chair, 2);
    EXPECT_EQ(r.lookerOn, 1);
    EXPECT_EQ(r.friendFlag, 1);
    EXPECT_EQ(r.unwelcomeFlag, 1);
    EXPECT_EQ(r.acquaintanceFlag, 1);
    EXPECT_STREQ(r.lookText, "looking");

    BYTE out[PlayerRecord::kSize];
    WritePlayerRecord(r, out);
    // Compares all 320 bytes, which also covers the unused blocks that no check above looks at.
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 320), in.vec());
}

TEST(PlayerRecord, RefusesAShortRecord) {
    const Bytes in = FullPlayer();
    PlayerRecord r;
    // A marker value: it must still be there after both refusals, since a failed read may not
    // touch the record.
    r.userId = 9;
    EXPECT_FALSE(ReadPlayerRecord(in.data(), 319, r));
    EXPECT_FALSE(ReadPlayerRecord(nullptr, 320, r));
    EXPECT_EQ(r.userId, 9);
}

// In the third name the two-byte character ends at byte 30, so dropping the final "b" is enough
// and 31 bytes remain. The second name has its character one byte later and loses it whole.
TEST(PlayerRecord, TextThatFillsItsFieldIsCutOnACharacterBoundary) {
    struct Case {
        std::string name;  // 32 bytes, no NUL
        std::string expected;
    } cases[] = {
        {std::string(32, 'a'), std::string(31, 'a')},
        // A two-byte character at bytes 30 and 31 cannot keep its lead byte alone.
        {std::string(30, 'a') + "\xd5\xc5", std::string(30, 'a')},
        {std::string(29, 'a') + "\xd5\xc5" "b", std::string(29, 'a') + "\xd5\xc5"},
    };
    for (const Case& c : cases) {
        Bytes in = PlayerBytes(1, 0);
        in.Text(20, c.name);
        PlayerRecord r;
        ASSERT_TRUE(ReadPlayerRecord(in.data(), in.size(), r));
        EXPECT_EQ(r.UserName(), c.expected);
        // The name fills offsets 20 to 51 and the second name begins at 52, so text running past
        // its field would appear here.
        EXPECT_EQ(r.SecondName(), "");
    }
}

TEST(PlayerRecord, DisplayNameAddsTheSecondNameOnlyWhenThereIsOne) {
    PlayerRecord r;
    SetFieldText(r.userName, sizeof r.userName, "name");
    EXPECT_EQ(r.DisplayName(), "name");
    SetFieldText(r.secondName, sizeof r.secondName, "two");
    EXPECT_EQ(r.DisplayName(), "name[two]");
}

// Most fields sit at different offsets in the two forms; the session value, for example, moves
// from 12 to 140 and the chair from 16 to 144.
TEST(UserInfo, MapsOntoThePlayerRecordFields) {
    Bytes info(136);
    info.Int(0, 7).Int(4, 1).Int(8, 3).Int(12, 140).Int(16, 5).Int(20, 68).Int(24, 24).Int(28, 28);
    info.Int(32, 32).Text(36, "user").Text(68, "second").Int(84, 84).Int(88, 2).Int(92, 92);
    // 119 seconds at offset 116 make the derived minutes 1 and not 2, which shows that the
    // division rounds down.
    info.Int(96, 96).Int(100, 100).Int(104, 104).Int(108, 108).Int(112, 112).Int(116, 119);
    // Lies beyond the 120 mapped bytes, so it must not come back in the reverse conversion below.
    info.Int(120, 0x3f3f3f3f);
    const TextTable texts = {{2, "level two"}};
    PlayerRecord r;
    ASSERT_TRUE(UserInfoToPlayerRecord(info.data(), info.size(), texts, r));

    BYTE rec[PlayerRecord::kSize];
    WritePlayerRecord(r, rec);
    Bytes got(320);
    got.Text(0, std::string(reinterpret_cast<char*>(rec), 320));
    // Pairs of an offset in the hall record and the value expected there. The last two are not
    // copied from the info: 108 holds the derived minutes, and 148 is the looker-on flag, which
    // stays 0.
    struct Field {
        std::size_t offset;
        std::int32_t value;
    } fields[] = {{0, 7},    {4, 1},    {8, 3},    {140, 140}, {144, 5},   {68, 68},   {72, 24},
                  {116, 28}, {76, 32},  {80, 84},  {84, 2},    {104, 92},  {112, 96},  {120, 100},
                  {124, 104}, {128, 108}, {132, 112}, {136, 119}, {108, 1}, {148, 0}};
    for (const Field& f : fields) EXPECT_EQ(got.IntAt(f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(r.UserName(), "user");
    EXPECT_EQ(r.SecondName(), "second");
    EXPECT_STREQ(r.levelText, "level two");

    BYTE back[kUserInfoSize];
    PlayerRecordToUserInfo(r, back);
    // The mapped part must return byte for byte, while the last 16 bytes are zero although the
    // input had a value there.
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 120), std::vector<std::uint8_t>(info.data(), info.data() + 120));
    EXPECT_EQ(std::vector<std::uint8_t>(back + 120, back + 136), std::vector<std::uint8_t>(16, 0));
}

TEST(UserInfo, LevelTextIsEmptyWithoutItsTextAndShortInfoIsRefused) {
    Bytes info = UserInfoBytes(7, 0);
    // Level index 9 has no entry in the table, which holds just index 1. The conversion still
    // succeeds.
    info.Int(88, 9);
    PlayerRecord r;
    ASSERT_TRUE(UserInfoToPlayerRecord(info.data(), info.size(), TextTable{{1, "x"}}, r));
    EXPECT_STREQ(r.levelText, "");
    // One byte less than a whole user info.
    EXPECT_FALSE(UserInfoToPlayerRecord(info.data(), 135, TextTable{}, r));
}

}  // namespace
