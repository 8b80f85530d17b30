/*
 * Checks the exchange rules without any scene: table lookups, phone and click decisions, the bytes
 * of the outgoing record and the reading of the incoming one. Outgoing records are built from an
 * ExchangeEntry and inspected at fixed offsets, including the gaps that must stay zero. Incoming
 * bodies are put together byte by byte and go through ReadExchangeInfo before the winner and flag
 * accessors are tried, with most cases placed just inside or just outside a limit.
 */
#include "game/scene/ExchangeRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/compat/LeReader.h"

namespace lc {
namespace {

std::int32_t IntAt(const std::uint8_t* p, std::size_t off) { return static_cast<std::int32_t>(LoadLe32(p + off)); }

// Takes the whole field by its size before looking for a zero, so a field filled to its last byte
// is not read past. Without a zero, find returns npos and substr keeps the full text.
std::string FieldText(const std::uint8_t* p, std::size_t off, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(p + off), size);
    return text.substr(0, text.find('\0'));
}

// The range includes `from` and excludes `to`, so the end of one field and the start of the next
// can be passed as they are.
bool AllZero(const std::uint8_t* p, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(ExchangeRules, PrizeTableAndPages) {
    EXPECT_EQ(PrizeAt(0).tickets, 8000);
    EXPECT_STREQ(PrizeAt(9).pageName, "话费充值卡100元");
    EXPECT_STREQ(PrizeAt(9).winnerName, "话费100元");
    EXPECT_STREQ(PrizeAt(18).winnerName, "会员（月）");
    EXPECT_FALSE(IsPrizeIndex(-1));
    EXPECT_FALSE(IsPrizeIndex(19));
    for (int i = 0; i < kPrizeCount; ++i) EXPECT_LT(std::strlen(PrizeAt(i).pageName), 50u) << i;

    // Indices 0 to 3 cover the four cells of a page. 5 repeats the place of 1 on the next page,
    // and 18 falls in the lower left cell: 18 % 2 = 0 gives x 94, 18 % 4 = 2 gives y 256.
    struct Cell {
        int index, x, y;
    } cells[] = {{0, 94, 124}, {1, 238, 124}, {2, 94, 256}, {3, 238, 256}, {5, 238, 124}, {18, 94, 256}};
    for (const Cell& c : cells) {
        EXPECT_EQ(PrizeCellOrigin(c.index).x, c.x) << c.index;
        EXPECT_EQ(PrizeCellOrigin(c.index).y, c.y) << c.index;
    }
    CanvasPoint p{};
    ASSERT_TRUE(PrizeNamePoint(1, 2, p));
    EXPECT_EQ(p.x, 49);
    EXPECT_EQ(p.y, 355);
    // Page 4, cell 2 is 4 * 4 + 2 = 18, the last prize, so it is the last cell that still has a
    // name point.
    ASSERT_TRUE(PrizeNamePoint(4, 2, p));
    EXPECT_EQ(p.x, 66);
    EXPECT_FALSE(PrizeNamePoint(4, 3, p));  // page 4 holds three prizes
    EXPECT_FALSE(PrizeNamePoint(5, 0, p));
    EXPECT_FALSE(PrizeNamePoint(0, 4, p));
}

TEST(ExchangeRules, PhoneNumbers) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"1234567890", false},        // exactly 10 digits
        {"13812345678", true},        // 11
        {"1381234567a", false},       // a letter
        {"138 12345678", false},      // a space
        {" 13812345678", false},
        {"1234567890123456", true},   // what the record holds
        {"12345678901234567", false}, // would be cut in the record
        {"", false},
        {"１３８１２３４５６７８", false},  // full-width digits
    };
    // Lengths are tried on both sides of the limits, 10 and 11 as well as 16 and 17. The
    // full-width digits fail because none of their bytes lies between '0' and '9'.
    for (const Case& c : cases) EXPECT_EQ(IsValidPhoneNumber(c.text), c.valid) << c.text;
}

TEST(ExchangeRules, PrizeClicks) {
    struct Case {
        int index, tickets;
        PrizeClick click;
    } cases[] = {
        {-1, 100000, PrizeClick::Refused},      {19, 100000, PrizeClick::Refused},
        {0, -1, PrizeClick::OpenEntry},         // no count yet: the server decides
        {5, -1, PrizeClick::OpenEntry},         {0, 8000, PrizeClick::OpenEntry},
        {0, 7999, PrizeClick::NotEnoughTickets}, {5, 300, PrizeClick::OpenEntry},
        {5, 299, PrizeClick::NotEnoughTickets},  {18, 0, PrizeClick::NotEnoughTickets},
    };
    // An invalid index is refused however many tickets there are, which shows that the index is
    // checked before the count. A known count of 0 is not the same as an unknown one of -1: the
    // former is too few, the latter opens the entry window.
    for (const Case& c : cases)
        EXPECT_EQ(DecidePrizeClick(c.index, c.tickets), c.click) << c.index << " " << c.tickets;
}

TEST(ExchangeRules, FailureTextsAndTicketCount) {
    EXPECT_STREQ(ExchangeFailureText(2), "您的兑换券不够！");
    EXPECT_STREQ(ExchangeFailureText(3), "该奖品已被兑换完！");
    EXPECT_STREQ(ExchangeFailureText(4), "活动已过期！");
    // Codes 2, 3 and 4 have their own texts; success, negative and large codes all fall to the
    // default one.
    for (int code : {0, 1, 5, -1, 1000}) EXPECT_STREQ(ExchangeFailureText(code), "未知错误，请重试！") << code;
    EXPECT_EQ(TicketCountText(-1), "--");
    EXPECT_EQ(TicketCountText(0), "0");
    EXPECT_EQ(TicketCountText(1234), "1234");
}

// Fixes the byte layout that goes to the server. The numbers differ from one another, so two
// swapped fields would be noticed.
TEST(ExchangeRules, ExchangeRecordLayout) {
    ExchangeEntry e;
    e.userId = 1001;
    e.roomId = 7;
    e.tableNumber = 12;
    e.chair = 2;
    e.prize = 9;
    e.userName = "玩家甲";
    e.phone = "13812345678";
    e.second = "张三";
    e.third = "某地某路1号";
    const auto r = BuildExchangeRecord(e);
    EXPECT_EQ(IntAt(r.data(), 0), 1001);
    EXPECT_EQ(IntAt(r.data(), 4), 7);
    EXPECT_EQ(IntAt(r.data(), 8), 12);
    EXPECT_EQ(IntAt(r.data(), 12), 2);
    EXPECT_EQ(IntAt(r.data(), 16), 9);
    EXPECT_EQ(FieldText(r.data(), 20, 32), "玩家甲");
    EXPECT_EQ(FieldText(r.data(), 52, 16), "张三");
    EXPECT_EQ(FieldText(r.data(), 72, 16), "13812345678");
    EXPECT_EQ(FieldText(r.data(), 92, 46), "某地某路1号");
    // These are the gaps between fields: 52 + 16 = 68 up to 72, 72 + 16 = 88 up to 92, and 92 + 46
    // = 138 up to the end at 144. A text running over its field would leave a non-zero byte here.
    EXPECT_TRUE(AllZero(r.data(), 68, 72));
    EXPECT_TRUE(AllZero(r.data(), 88, 92));
    EXPECT_TRUE(AllZero(r.data(), 138, 144));
}

// Overfills the text fields twice, first with single-byte letters to find the exact byte limits,
// then with two-byte characters to see where the cut falls.
TEST(ExchangeRules, LongTextsAreCutOnCharacterBoundaries) {
    ExchangeEntry e;
    e.userName = std::string(40, 'n');
    e.second = std::string(20, 's');
    e.phone = "1234567890123456";
    e.third = std::string(50, 't');
    auto r = BuildExchangeRecord(e);
    EXPECT_EQ(FieldText(r.data(), 20, 32), std::string(31, 'n'));  // stays terminated
    // Read with an explicit length because a full 16-byte field has no terminator of its own; the
    // same holds for the 46-byte one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 52), 16), std::string(16, 's'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 72), 16), "1234567890123456");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 92), 46), std::string(46, 't'));
    EXPECT_TRUE(AllZero(r.data(), 68, 72));
    EXPECT_TRUE(AllZero(r.data(), 138, 144));

    // "a" then two-byte characters: a cut at 16 or 31 would split one, so it stops before it.
    e.userName = "a" + std::string("名字名字名字名字名字名字名字名字");  // 1 + 32 bytes
    e.second = "a" + std::string("张张张张张张张张");                  // 1 + 16 bytes
    e.third = "a" + std::string("地址地址地址地址地址地址地址地址地址地址地址地址地址");
    r = BuildExchangeRecord(e);
    // One letter and 15 two-byte characters make exactly 31 bytes. In the 16-byte field one letter
    // and 7 characters make 15, since an eighth would need byte 17; in the 46-byte field 1 + 2 *
    // 22 = 45 for the same reason.
    EXPECT_EQ(FieldText(r.data(), 20, 32).size(), 31u);
    EXPECT_EQ(FieldText(r.data(), 52, 16).size(), 15u);
    // The place of the dropped character's first half stays zero, so no stray lead byte is sent.
    EXPECT_EQ(r[52 + 15], 0);
    EXPECT_EQ(FieldText(r.data(), 92, 46).size(), 45u);
}

// Starts from a fresh ExchangeInfo, so winners not listed keep the index -1. Takes at most four
// pairs, as a fifth index would land in the first name. Names are cut to 32 bytes and copied
// without a terminator, which lets a test fill a name field completely.
std::vector<std::uint8_t> InfoBody(std::initializer_list<std::pair<int, const char*>> winners) {
    ExchangeInfo info;
    std::vector<std::uint8_t> body(info.bytes.begin(), info.bytes.end());
    StoreLe32(body.data(), 1001);
    int i = 0;
    for (const auto& w : winners) {
        StoreLe32(body.data() + ExchangeInfo::kWinnerIndexOffset + 4 * i, static_cast<std::uint32_t>(w.first));
        std::memcpy(body.data() + ExchangeInfo::kWinnerNameOffset + 32 * i, w.second,
                    std::min<std::size_t>(32, std::strlen(w.second)));
        ++i;
    }
    return body;
}

TEST(ExchangeRules, WinnerLines) {
    ExchangeInfo fresh;
    EXPECT_TRUE(WinnerLines(fresh).empty());
    EXPECT_EQ(fresh.WinnerPrize(0), -1);

    struct Case {
        std::vector<std::uint8_t> body;
        std::vector<std::string> lines;
    } cases[] = {
        {InfoBody({{-1, "甲"}, {3, "乙"}}), {}},  // the first index -1 shows no line
        {InfoBody({{0, "甲"}, {18, "乙"}}), {"甲成功兑换小米手机", "乙成功兑换会员（月）"}},
        {InfoBody({{5, "甲"}, {19, "乙"}, {1, "丙"}}), {"甲成功兑换话费5元"}},  // stops at 19
        {InfoBody({{13, "甲"}, {-2, "乙"}}), {"甲成功兑换一卡通100元"}},
        {InfoBody({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}),
         {"a成功兑换豆浆机", "b成功兑换电磁炉", "c成功兑换落地电扇", "d成功兑换剃须刀"}},
    };
    // Each body passes through ReadExchangeInfo as a received one would. An index of -1, 19 or -2
    // ends the list at that point, so {1, "丙"} after 19 yields no line, while four valid winners
    // fill the list to its end.
    for (const Case& c : cases) {
        ExchangeInfo info;
        ASSERT_TRUE(ReadExchangeInfo(c.body.data(), c.body.size(), info));
        EXPECT_EQ(WinnerLines(info), c.lines);
    }
}

TEST(ExchangeRules, WinnerNamesStayInsideTheirField) {
    // 32 bytes without a terminator, the next name right behind it.
    std::string full(32, 'x');
    auto body = InfoBody({{0, full.c_str()}, {1, "next"}});
    ExchangeInfo info;
    ASSERT_TRUE(ReadExchangeInfo(body.data(), body.size(), info));
    // All 32 bytes belong to the name, and reading has to stop there although no zero follows
    // before "next".
    EXPECT_EQ(info.WinnerName(0), full);
    // A lead byte in the last place of the field would take the next name's first byte.
    std::string split = std::string(31, 'y') + "\xB0";
    body = InfoBody({{0, split.c_str()}, {1, "z"}});
    ASSERT_TRUE(ReadExchangeInfo(body.data(), body.size(), info));
    // The lone lead byte is dropped instead of being paired with the 'z' behind it, leaving 31
    // letters.
    EXPECT_EQ(info.WinnerName(0), std::string(31, 'y'));
    // Winners are numbered 0 to 3, so 4 gives an empty name and reads nothing behind the record.
    EXPECT_EQ(info.WinnerName(4), "");
}

TEST(ExchangeRules, ExchangeInfoBodies) {
    std::vector<std::uint8_t> body(400, 0);
    StoreLe32(body.data(), 1001);
    // The last flag lies at 92 + 4 * 18 = 164, directly before the winner indices at 168.
    StoreLe32(body.data() + ExchangeInfo::kFlagsOffset + 4 * 18, 1);
    ExchangeInfo info;
    std::string error;
    // 311 is one byte short of the record. The error must name the notification, so the message
    // can be told apart from others.
    for (std::size_t size : {std::size_t(0), std::size_t(16), std::size_t(311)}) {
        EXPECT_FALSE(ReadExchangeInfo(body.data(), size, info, &error)) << size;
        EXPECT_NE(error.find("401003"), std::string::npos);
    }
    EXPECT_EQ(info.UserId(), 0);  // a refused body leaves the record as it was
    // A null body is refused even with a sufficient size. No error string is passed here, so the
    // failure path also has to work without one.
    EXPECT_FALSE(ReadExchangeInfo(nullptr, 312, info));
    ASSERT_TRUE(ReadExchangeInfo(body.data(), 312, info));
    EXPECT_TRUE(ReadExchangeInfo(body.data(), body.size(), info));  // a longer body: its record
    EXPECT_EQ(info.UserId(), 1001);
    EXPECT_EQ(info.PrizeFlag(18), 1);
    EXPECT_EQ(info.PrizeFlag(17), 0);
    EXPECT_NE(info.PrizeFlag(19), 0);  // no such prize: never exchangeable
}

}  // namespace
}  // namespace lc
