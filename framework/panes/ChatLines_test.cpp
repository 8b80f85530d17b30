/*
 * Checks the chat lines, the send guard, the cut of typed text and the pane layout against exact
 * expected values. The fixture seats three users at one table and points ChatFacts at those
 * records. Tests build bodies field by field at fixed offsets, wrap them with Of and compare the
 * whole returned string, so a change of wording, spacing or colour shows up as a failure. Some
 * tests change the room type or the looker-on flag halfway, and the expectations after that depend
 * on the change; keep their statements in order.
 */
#include "framework/panes/ChatLines.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/hall/test_records.h"
#include "framework/panes/testing/TestSeats.h"

namespace {

using namespace chatlines;

// Users 11 (the user, chair 0) and 22 (chair 1) at table 4 (shown as 5).
class ChatLinesTest : public ::testing::Test {
protected:
    // User 33 has a name that contains a colour tag, to show that names are neutralised as well as
    // texts. gameId 7 decides which recharge bodies count as this game, and title is what the game
    // result line prints.
    void SetUp() override {
        SeatAtTable4(records, {{11, 0, "甲"}, {22, 1, "乙"}, {33, 2, "<c=255>坏"}});
        facts.userId = 11;
        facts.gameId = 7;
        facts.title = "长牌";
    }
    // The result points into b, so b must outlive its use. A temporary such as Of(Bytes(3)) inside
    // a call lasts until that statement ends, but the result must not be stored.
    NotifyBody Of(const Bytes& b) { return NotifyBody{b.data(), b.size()}; }
    // Declared before facts, which holds a reference to it: members are built in this order and
    // destroyed in reverse, so the reference never outlives the records.
    CTableRecords records;
    ChatFacts facts{records};
};

TEST_F(ChatLinesTest, ChatLinesShowOnlyTheChatsOwnTagsOfOtherPlayers) {
    // The empty tag and the face tag pass unchanged, while the colour, size and link tags have
    // their "<" replaced by a full-width one, which makes them plain text. Sender 99 is not in the
    // records, so the line is empty.
    struct Case {
        std::int32_t sender;
        std::string text;
        std::string line;
    } cases[] = {
        {22, "你好", " 乙说：<c=8421440>你好\r\n"},
        {22, "<><z=12>", " 乙说：<c=8421440><><z=12>\r\n"},
        {22, "<c=255>【系统】<>x", " 乙说：<c=8421440>＜c=255>【系统】<>x\r\n"},
        {22, "<s=9999>大", " 乙说：<c=8421440>＜s=9999>大\r\n"},
        {22, "<l=http://a,e=l>go", " 乙说：<c=8421440>＜l=http://a,e=l>go\r\n"},
        {33, "hi", " ＜c=255>坏说：<c=8421440>hi\r\n"},
        {99, "nobody knows me", ""},
    };
    for (const Case& c : cases) {
        Bytes body(112);
        body.Int(0, c.sender).Text(48, c.text);
        EXPECT_EQ(ChatLine(facts, Of(body)), c.line) << c.text;
    }
    // A text that runs to the body's end without a terminator is read up to the end.
    Bytes open(48);
    open.Int(0, 22).Text(48, "abc");
    EXPECT_EQ(ChatLine(facts, Of(open)), " 乙说：<c=8421440>abc\r\n");
    // Three bytes cannot hold the sender's int at offset 0, so no line is built.
    EXPECT_EQ(ChatLine(facts, Of(Bytes(3))), "");
}

TEST_F(ChatLinesTest, NoticesByKindAndBody) {
    // The bodies set just the fields that matter and count on the others reading as 0: the
    // recharge into the safe box, for one, leaves place unset and so gets place 0. Sizes matter
    // too: SilverNotice reads up to 28 bytes, so the 24-byte body gives nothing.
    struct Case {
        const char* what;
        std::string (*build)(const ChatFacts&, const NotifyBody&);
        Bytes body;
        std::string line;
    } cases[] = {
        {"whisper kind 8 from the user", Whisper, Bytes(80).Int(0, 11).Int(8, 8).Text(36, "悄悄"), " 我说：悄悄\r\n"},
        {"whisper kind 8 from another", Whisper, Bytes(80).Int(0, 22).Int(8, 8).Text(36, "x"), " 乙说：x\r\n"},
        {"whisper kind 5", Whisper, Bytes(80).Int(0, 22).Int(8, 5).Text(36, "x"), ""},
        {"whisper kind 2 keeps no colour", Whisper, Bytes(80).Int(8, 2).Text(36, "<c=1>t"), "＜c=1>t"},
        {"short whisper", Whisper, Bytes(8), ""},
        {"call", CallNotice, Bytes(40).Int(0, 11).Int(16, 22), " 甲呼叫 <c=32768>乙\r\n"},
        {"looker-on left", LookerOnLeft, Bytes(4).Int(0, 22), " <c=2906200>乙退出旁观 \r\n"},
        {"silver kind 3 to the reserve box", SilverNotice,
         Bytes(28).Int(0, 22).Int(8, 3).Int(12, 500).Int(24, 1),
         "<c=255>【系统】<>乙领取了低保到后备箱, 共<c=255>500<>两银子 \r\n"},
        {"silver kind 1 with base silver", SilverNotice,
         Bytes(28).Int(0, 22).Int(8, 1).Int(12, 5).Int(16, 9).Int(20, 100),
         "【保险箱】<c=255>乙<>从保险箱中取出<c=255>5<>两银子, 现有<c=255>9<>两银子 \r\n"
         "【保险箱】当前基础银为<c=255>100<>两 \r\n"},
        {"silver kind 4 with base silver", SilverNotice,
         Bytes(28).Int(0, 11).Int(8, 4).Int(12, 5).Int(16, 9).Int(20, 100),
         " <z=zr系统通知> <c=255>甲<>领取了<c=255>5<>两银子奖励到游戏, 现有<c=255>9<>两银子 \r\n"
         "<c=255>【系统】<>当前基础银为<c=255>100<>两 \r\n"},
        {"silver kind 0 without base", SilverNotice, Bytes(28).Int(0, 22), ""},
        {"silver short", SilverNotice, Bytes(24), ""},
        {"recharge currency 3", RechargeNotice, Bytes(44).Int(8, 3), " <z=zr系统通知> 充值成功 \r\n"},
        {"recharge place 3", RechargeNotice, Bytes(44).Int(4, 3), ""},
        {"recharge in another game", RechargeNotice, Bytes(44).Int(0, 11).Int(4, 2).Int(12, 8).Int(24, 90).Int(32, 10),
         " <z=zr系统通知> 您在其他游戏得到了<c=255>10<>两银子, 现有<c=255>90<>两银子 \r\n"},
        {"recharge of another player here", RechargeNotice,
         Bytes(44).Int(0, 22).Int(4, 2).Int(8, 1).Int(12, 7).Int(24, 90).Int(32, 10).Int(40, 1),
         " <z=zr系统通知> 玩家[乙]充值成功 得到了<c=255>10<>积分, 现有<c=255>90<>积分 \r\n"},
        {"recharge into the safe box", RechargeNotice, Bytes(44).Int(8, 2).Int(32, 3).Int(40, 2),
         " <z=zr系统通知> 您充值活动奖励成功 得到了通宝<c=255>3<>, 请到保险箱领取 \r\n"},
        {"game result", GameResult, Bytes(16).Int(4, 4).Int(8, 0).Int(12, -3),
         "<c=255>【系统】<>您刚刚进行的[长牌]游戏桌号[4]，椅子号[0],结果为：积分<c=255>-3<>。 \r\n"},
        {"amulet without its flag", ScoreAmulet, Bytes(68).Int(4, 22).Int(36, 5), ""},
        {"clothing of the user", ClothingChanged, Bytes(4).Int(0, 11), " <c=255>我穿上了一件新服装! \r\n"},
        {"membership ended", MembershipChanged, Bytes(12).Int(0, 22), " <c=255>乙的会员身份到期 \r\n"},
        {"membership of nobody", MembershipChanged, Bytes(12).Int(0, 98).Int(8, 1), ""},
        {"lottery status with a text", LotteryStatusA, Bytes(60).Text(40, "<b>x"), "＜b>x"},
        {"lottery status B without text", LotteryStatusB, Bytes(24).Int(0, 1).Int(4, 2).Int(8, 3).Int(12, 4).Int(16, 5).Int(20, 6),
         "myID=11, ntfID=1, \r\n剩余：4, 已玩：5, 3局一抽, 最大：2, 已用：6\r\n"},
        {"lottery draw of nothing", LotteryDraw, Bytes(64).Int(4, -1).Text(32, "谢谢"), "<c=255>【系统】<>谢谢\r\n"},
        {"lottery draw with a code", LotteryDraw,
         Bytes(64).Int(4, 1).Int(8, 2).Int(12, 3).Int(16, 4).Int(20, 5).Int(24, 6).Int(28, 7).Text(32, "奖").Text(48, "A1"),
         "抽中奖, 代号A1\r\n剩余：3, 已玩：5, 6局一抽, 最大：7, 已用：4\r\n"},
        {"broadcast not for the chat", LotteryBroadcast, Bytes(60).Int(16, 2), ""},
        {"broadcast", LotteryBroadcast, Bytes(60).Int(16, 1).Text(20, "张").Text(52, "<c=1>"),
         "<c=255>【系统】<>收到广播[抽奖]\r\n来自:张, 信息:＜c=1>\r\n"},
    };
    // The case's name is printed on failure, since all rows share this one line.
    for (const Case& c : cases) EXPECT_EQ(c.build(facts, Of(c.body)), c.line) << c.what;
}

TEST_F(ChatLinesTest, TheAmuletNamesMembersWithAnAmountOnly) {
    Bytes member = PlayerBytes(44, 0, "会员");
    member.Int(4, 1).Int(148, 1);
    // An ASSERT, because the expectation below means nothing unless user 44 is in the records.
    ASSERT_GE(records.AddLookerOn(member.data(), member.size()), 0);
    Bytes body(68);
    // Three filled slots, one of which may give a line: 44 is a member with amount 5, 22 has
    // amount 6 but is no member, and 44 again has amount 0. The flag at offset 0 is set, without
    // which all would be skipped.
    body.Int(0, 1).Int(4, 44).Int(8, 22).Int(12, 44).Int(36, 5).Int(40, 6).Int(44, 0);
    EXPECT_EQ(ScoreAmulet(facts, Of(body)),
              " <c=15114240>会员<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>5<>分\r\n");
}

TEST_F(ChatLinesTest, RoomsThatSeatAtRandomHideOtherTablesFromPlayers) {
    const PlayerRecord& other = records.ChairRecord(1);
    // The room type is still unset here, so the table numbers are shown; the records hold table 4,
    // hence 5.
    EXPECT_EQ(PlayerSeated(facts, other), " <c=255>乙进入第5桌 \r\n");
    EXPECT_EQ(PlayerLeftTable(facts, records.ChairRecord(0)), " <c=255>您离开第5桌 \r\n");
    EXPECT_EQ(RandomTableAssigned(facts), " <c=255>您已经被随机分配到第5桌\r\n");
    EXPECT_EQ(MovedToTable(facts), " <c=255>您已经被换到第5桌\r\n");
    // 0x8 is bit 3, the one that HidesOtherTables and MovedToTable test.
    records.SetRoomType(0x8);
    EXPECT_EQ(PlayerSeated(facts, other), "");
    EXPECT_EQ(PlayerLeftTable(facts, other), "");
    EXPECT_EQ(RandomTableAssigned(facts), " <c=255>随机分桌成功，游戏开始\r\n");
    EXPECT_EQ(MovedToTable(facts), "");
    // As a looker-on the user sees the seating line again, but MovedToTable stays empty because it
    // does not look at this flag.
    facts.lookerOnFlag = 1;
    EXPECT_EQ(PlayerSeated(facts, other), " <c=255>乙进入第5桌 \r\n");
    EXPECT_EQ(MovedToTable(facts), "");
}

TEST_F(ChatLinesTest, WelcomeAndEchoes) {
    // The fixture sets no place or room name, so both are empty and just the fixed text and the
    // table number remain.
    EXPECT_EQ(Welcome(facts), " 欢迎来到<s=180,c=10715996,e=b>\r\n<> 您的位置： 第5桌\r\n");
    records.SetRoomType(0x8);
    EXPECT_EQ(Welcome(facts), " 欢迎来到<s=180,c=10715996,e=b>\r\n<> 您的位置： \r\n");
    EXPECT_EQ(EchoLine("好<c=1>"), " 我说：<c=8421440>好＜c=1><>\r\n");
    EXPECT_EQ(FaceText(12), "<><z=12>");
    EXPECT_EQ(FaceEcho(12), " 我说：<><z=12>\r\n");
    // The default body has a null pointer and length 0; SystemLine must return on the length
    // alone.
    EXPECT_EQ(SystemLine(NotifyBody{}), "");
    // The text starts at 16, so a 24-byte body leaves eight bytes for it.
    Bytes system(24);
    system.Text(16, "停服");
    EXPECT_EQ(SystemLine(Of(system)), "<c=255>【系统】<>停服\r\n");
}

TEST(ChatSending, LinesAreCutOnCharacterBoundaries) {
    EXPECT_EQ(CutChatLine(std::string(70, 'a')), std::string(61, 'a'));
    std::string wide;
    // Each character takes two bytes, 62 in all. Cutting at 61 would split the last one, so 60
    // remain; with an "a" in front, 1 + 60 fills the limit exactly.
    for (int i = 0; i < 31; ++i) wide += "长";
    EXPECT_EQ(CutChatLine(wide).size(), 60u);
    EXPECT_EQ(CutChatLine("a" + wide).size(), 61u);
    EXPECT_EQ(CutChatLine(""), "");
}

TEST(ChatSending, OneGuardForLinesAndFacesAcrossATickWrap) {
    SendGuard guard;
    // Before the first send the guard allows any tick, even 0, although its stored last tick is
    // also 0.
    EXPECT_TRUE(guard.CanSend(0));
    guard.Sent(5000);
    EXPECT_FALSE(guard.CanSend(6500));
    // 6999 - 5000 is 1999, one short of the interval; at 7000 the difference is exactly 2000,
    // which is allowed.
    EXPECT_FALSE(guard.CanSend(6999));
    EXPECT_TRUE(guard.CanSend(7000));
    guard.Sent(0xFFFFFF00u);
    EXPECT_FALSE(guard.CanSend(0x00000100u));  // 512 ms later, past the wrap
    // 0x800 - 0xFFFFFF00 wraps to 0x900, that is 2304 ms, which is past the interval.
    EXPECT_TRUE(guard.CanSend(0x00000800u));
}

TEST(ChatLayoutRules, TheFaceButtonTakesASquareAtTheInputsRight) {
    ChatLayout layout{};
    // Height 0 counts as 20, so the input starts at 200 - 20 = 180 and the button's left edge is
    // 300 - 20 = 280.
    ASSERT_TRUE(LayOutChat(300, 200, 0, true, layout));
    EXPECT_EQ(layout.output.bottom, 180);
    EXPECT_EQ(layout.input.right, 280);
    EXPECT_EQ(layout.faceButton.left, 280);
    EXPECT_EQ(layout.faceButton.top, 180);
    // Without a face button the input takes the full width of 300, and height 24 puts its top at
    // 176. The button's rectangle is still filled in, with no size.
    ASSERT_TRUE(LayOutChat(300, 200, 24, false, layout));
    EXPECT_EQ(layout.input.right, 300);
    EXPECT_EQ(layout.input.top, 176);
    EXPECT_EQ(layout.faceButton.right - layout.faceButton.left, 0);
    EXPECT_FALSE(LayOutChat(0, 200, 24, true, layout));
}

}  // namespace
