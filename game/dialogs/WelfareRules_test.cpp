/*
 * Checks the rules that decide who may be given a grant, with no window, network or thread
 * involved. Byte buffers go in as little-endian 32-bit integers and come back as records and
 * configurations. A configuration can be turned into a cache entry, and eligibility is judged from
 * a configuration, a time and an amount of silver. The safe box reaches the judging function as a
 * callback, so the tests can also see whether it was consulted. The expected values pin offsets,
 * limits and message texts exactly, so changing a limit or a wording means changing it here too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/dialogs/WelfareRules.h"
#include "platform/compat/LeReader.h"

namespace {

using namespace welfare;

// Packs each value into four bytes at offset 4 * i, lowest byte first, so the buffers are the same
// on any host byte order.
std::vector<BYTE> Ints(std::initializer_list<std::int32_t> values) {
    std::vector<BYTE> out(values.size() * 4);
    std::size_t i = 0;
    for (std::int32_t v : values) StoreLe32(&out[4 * i++], static_cast<std::uint32_t>(v));
    return out;
}

// The window runs from 1000 to 9000 and the record time is 5000, so a test that judges at 5000 is
// inside the window and at cache age zero.
WelfareConfig OpenActivity(int line) {
    WelfareConfig c;
    c.activityId = 6;
    c.beginTime = 1000;
    c.endTime = 9000;
    c.status = 1;
    c.line = line;
    c.recordTime = 5000;
    return c;
}

TEST(WelfareRules, RecordsAreReadWholeOrNotAtAll) {
    // Nine integers make 36 bytes. Index 4 is the activity, 5 the grants per day, 6 the line, 7
    // the top-up and 8 the valid flag.
    const std::vector<BYTE> body = Ints({7, 1, 2, 0, 6, 3, 1000, 2000, 1});
    WelfareRecord record;
    ASSERT_TRUE(ReadWelfareRecord(body.data(), body.size(), record));
    EXPECT_EQ(record.ActivityId(), 6);
    EXPECT_EQ(record.GrantsPerDay(), 3);
    EXPECT_EQ(record.Line(), 1000);
    EXPECT_EQ(record.TopUp(), 2000);
    EXPECT_TRUE(record.HasOffer());
    WelfareRecord kept = record;
    EXPECT_FALSE(ReadWelfareRecord(body.data(), 35, kept));
    EXPECT_FALSE(ReadWelfareRecord(nullptr, 36, kept));
    EXPECT_EQ(kept.Line(), 1000);
}

TEST(WelfareRules, AnOfferNeedsAnActivityTheValidFlagAndAGrantADay) {
    // The activity only has to differ from zero, so -4 still makes an offer, while the grants per
    // day must be positive, so -1 does not.
    struct Case {
        std::int32_t activity, perDay, valid;
        bool offer;
    } cases[] = {{6, 3, 1, true}, {0, 3, 1, false}, {6, 0, 1, false}, {6, -1, 1, false}, {6, 3, 0, false}, {-4, 1, 1, true}};
    for (const Case& c : cases) {
        WelfareRecord r;
        r.values[4] = c.activity;
        r.values[5] = c.perDay;
        r.values[8] = c.valid;
        EXPECT_EQ(r.HasOffer(), c.offer) << c.activity << " " << c.perDay << " " << c.valid;
    }
}

TEST(WelfareRules, ConfigFieldsSitAtTheirOffsetsAndShortAnswersAreRefused) {
    const WelfareConfig written = OpenActivity(1000);
    const std::vector<BYTE> bytes = WriteWelfareConfig(written);
    ASSERT_EQ(bytes.size(), 124u);
    EXPECT_EQ(LoadLe32(&bytes[4]), 6u);
    EXPECT_EQ(LoadLe32(&bytes[64]), 1000u);
    EXPECT_EQ(LoadLe32(&bytes[68]), 9000u);
    EXPECT_EQ(LoadLe32(&bytes[72]), 1u);
    EXPECT_EQ(LoadLe32(&bytes[80]), 1000u);
    EXPECT_EQ(LoadLe32(&bytes[92]), 5000u);
    WelfareConfig read;
    ASSERT_TRUE(ReadWelfareConfig(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.endTime, 9000);
    EXPECT_EQ(read.recordTime, 5000);
    // The layout is 124 bytes long, and an answer even one byte shorter is refused.
    EXPECT_FALSE(ReadWelfareConfig(bytes.data(), 123, read));
}

TEST(WelfareRules, TheCacheHoldsForAnHourForItsOwnUser) {
    WelfareCache cache = CacheOfConfig(OpenActivity(1000), 42);
    // An age of exactly 3600 seconds still counts (8600 - 5000) and 3601 does not. A time before
    // the record, such as 4999, is invalid too, as is another user.
    struct Case {
        std::int64_t user, now;
        bool valid;
    } cases[] = {{42, 5000, true},  {42, 8600, true},  {42, 8601, false}, {43, 5000, false},
                 {42, 4999, false}, {-1, 5000, false}};
    for (const Case& c : cases) EXPECT_EQ(IsCacheValid(cache, c.user, c.now), c.valid) << c.user << " " << c.now;
    // A record time of zero means no usable cache, even though the age here would be 0 - 0 = 0.
    cache.recordTime = 0;
    EXPECT_FALSE(IsCacheValid(cache, 42, 0));
    // Built afresh, because the record time of the first cache was just set to zero. Names and
    // order are both pinned.
    const auto entries = CacheEntries(CacheOfConfig(OpenActivity(1000), 42));
    ASSERT_EQ(entries.size(), 7u);
    const char* keys[] = {"UserID", "RecordTime", "ActivityID", "BeginTime", "EndTime", "WelfareLine", "Status"};
    const std::int64_t values[] = {42, 5000, 6, 1000, 9000, 1000, 1};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_STREQ(entries[i].first, keys[i]);
        EXPECT_EQ(entries[i].second, values[i]) << keys[i];
    }
}

// The limit is the line for a player's own request and half of it for an automatic one. Silver
// above the limit refuses at once without consulting the safe box; otherwise silver plus box must
// stay below the limit. With a line of 1000, an automatic 500 with an empty box is refused on the
// total, and 499 passes. The sum must be wider than 32 bits: 10 + 2147483647 gives 2147483657.
TEST(WelfareRules, EligibilityByLineSafeBoxAndActivity) {
    struct Case {
        const char* what;
        WelfareConfig config;
        std::int64_t now;
        int silver, box;
        bool automatic;
        bool eligible;
        Refusal refusal;
        std::string text;
        bool asksSafeBox;
    };
    WelfareConfig none = OpenActivity(1000), closed = OpenActivity(1000);
    none.activityId = 0;
    closed.status = 2;
    const Case cases[] = {
        {"automatic at 500 of 1000", OpenActivity(1000), 5000, 500, 0, true, false, Refusal::Denied, "您该游戏中和保险箱总银两为500两", true},
        {"automatic at 499 of 1000", OpenActivity(1000), 5000, 499, 0, true, true, Refusal::None, "", true},
        {"automatic above half", OpenActivity(1000), 5000, 501, 0, true, false, Refusal::Denied, "您该游戏中有501两", false},
        {"own at 999, empty box", OpenActivity(1000), 5000, 999, 0, false, true, Refusal::None, "", true},
        {"own at 999, 1 in the box", OpenActivity(1000), 5000, 999, 1, false, false, Refusal::Denied, "您该游戏中和保险箱总银两为1000两", true},
        {"own above the line", OpenActivity(1000), 5000, 1001, 0, false, false, Refusal::Denied, "您该游戏中有1001两", false},
        {"huge box does not wrap", OpenActivity(1000), 5000, 10, INT_MAX, false, false, Refusal::Denied, "您该游戏中和保险箱总银两为2147483657两", true},
        {"no activity", none, 5000, 0, 0, false, false, Refusal::Sorry, "抱歉，找不到该补助金活动！", false},
        {"before its begin", OpenActivity(1000), 999, 0, 0, false, false, Refusal::Sorry, "抱歉，该补助金活动已过期！", false},
        {"after its end", OpenActivity(1000), 9001, 0, 0, false, false, Refusal::Sorry, "抱歉，该补助金活动已过期！", false},
        {"closed", closed, 5000, 0, 0, false, false, Refusal::Sorry, "抱歉，该补助金活动已关闭！", false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback notes that it ran, which shows whether the verdict was reached without the
        // safe box request.
        const Verdict v = JudgeEligibility(c.config, c.now, c.silver, c.automatic, [&] {
            asked = true;
            return c.box;
        });
        EXPECT_EQ(v.eligible, c.eligible) << c.what;
        EXPECT_EQ(v.refusal, c.refusal) << c.what;
        EXPECT_EQ(v.text, c.text) << c.what;
        EXPECT_EQ(asked, c.asksSafeBox) << c.what;
    }
}

// The first call meets all three grounds for refusal, and each later call drops one, so the text
// returned shows which ground comes first.
TEST(WelfareRules, ButtonRefusalsComeInTheirOrder) {
    WelfareRecord valid, invalid;
    valid.values[8] = 1;
    EXPECT_STREQ(ButtonRefusal(true, true, invalid), "抱歉，游戏中不能领取补助金！");
    EXPECT_STREQ(ButtonRefusal(false, true, invalid), "抱歉，游戏准备后不能领取补助金！");
    EXPECT_STREQ(ButtonRefusal(false, false, invalid), "抱歉，获取补助金信息失败！");
    EXPECT_STREQ(ButtonRefusal(false, false, valid), "");
}

TEST(WelfareRules, TextsCarryTheOffersTerms) {
    WelfareRecord r;
    r.values[4] = 6;
    r.values[5] = 3;
    r.values[6] = 1000;
    r.values[7] = 2000;
    EXPECT_EQ(OfferText(r), "您符合领取补助金的条件\n\n说明：当您的游戏和保险箱的总银两低于1000两时，可以领取补助金到2000两");
    EXPECT_EQ(DeniedText(r, "您该游戏中有1200两"),
              "您不符合领取补助金的条件\n\n说明：当您的游戏和保险箱的总银两低于1000两时，可以领取补助金到2000两（您该游戏中有1200两）");
    // The gift text quotes the amount passed in, 1500, and not the record's top-up of 2000.
    EXPECT_EQ(GiftText(r, 1500), "您的银子已经少于1000两，系统赠送给您1500两，每天限送3次。");
    const auto lines = NoteLines(r);
    ASSERT_EQ(lines.size(), 6u);
    const int ys[] = {16, 35, 54, 73, 92, 111};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, ys[i]);
    EXPECT_EQ(lines[1].second, "总银两低于1000两时，可");
    EXPECT_EQ(lines[2].second, "以领取补助金到2000两");
    EXPECT_EQ(lines[3].second, "2.每天限领3次");
    // Without an activity there are no terms to describe, and the text is empty.
    r.values[4] = 0;
    EXPECT_EQ(OfferText(r), "");
}

}  // namespace
