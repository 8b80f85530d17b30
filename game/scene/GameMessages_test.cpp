/*
 * Tests the message readers and builders against literal byte offsets and range limits. Because
 * reading and writing share one field list, a round trip alone would miss a misplaced field, so At
 * also inspects the encoded bytes. The refusal tests mostly start from a valid body, overwrite one
 * integer with Poke and expect the reader to return false. The sizes and limits are written as
 * numbers here, so changing a constant in the code under test makes a test fail.
 */
#include "game/scene/GameMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/scene/SceneTestUtil.h"

namespace lc {
namespace {

using test::At;
using test::Poke;

TEST(GameMessages, RequestBodyIsHeadThenData) {
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    // All arguments differ, so two swapped head fields would show up.
    const auto body = BuildGameMessage({11, 22, 33, 2}, 44, GM_THROW, true, data, sizeof data);
    ASSERT_EQ(body.size(), 45u);
    // The ten integers in wire order, including the two the builder fills in itself: -1 at offset
    // 16 and 0 at offset 28.
    const std::int32_t head[] = {11, 22, 33, 2, -1, 44, GM_THROW, 0, 1, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(At(body, 4 * i), head[i]) << "field " << i;
    EXPECT_EQ(0, std::memcmp(body.data() + 40, data, sizeof data));

    // With no data the body is the bare head, and the strict flag at 32 and the length at 36 are
    // both 0.
    const auto empty = BuildGameMessage({1, 2, 3, 0}, 4, GM_PROBE_ANSWER, false, nullptr, 0);
    ASSERT_EQ(empty.size(), 40u);
    EXPECT_EQ(At(empty, 32), 0);
    EXPECT_EQ(At(empty, 36), 0);
}

TEST(GameMessages, DataIsCutAt1400Bytes) {
    // The limit, one byte above it and far above it: all three give 40 + 1400 bytes, but only the
    // last two report a cut.
    for (std::size_t n : {std::size_t{1400}, std::size_t{1401}, std::size_t{5000}}) {
        std::vector<std::uint8_t> data(n, 0x5A);
        bool cut = false;
        const auto body = BuildGameMessage({}, 0, GM_ACTION, true, data.data(), n, &cut);
        EXPECT_EQ(cut, n > 1400) << n;
        EXPECT_EQ(body.size(), 1440u) << n;
        EXPECT_EQ(At(body, 36), 1400) << n;
    }
}

TEST(GameMessages, ReaderChecksTheDataLength) {
    // The literal has a fifth byte, its terminator, which the stated size of 4 leaves out.
    auto good = BuildGameMessage({1, 2, 3, 1}, 9, GM_PASS, false, "abcd", 4);
    GameMessageView v;
    ASSERT_TRUE(ReadGameMessage(good.data(), good.size(), v));
    EXPECT_EQ(v.head.subCode, GM_PASS);
    EXPECT_EQ(v.size, 4u);
    EXPECT_EQ(0, std::memcmp(v.data, "abcd", 4));
    // Bytes beyond the stated length are not part of the message.
    good.push_back(7);
    ASSERT_TRUE(ReadGameMessage(good.data(), good.size(), v));
    EXPECT_EQ(v.size, 4u);

    struct Case {
        const char* name;
        std::size_t size;
        std::int32_t length;
    } cases[] = {{"short head", 39, 0}, {"longer than the body", 44, 5}, {"negative", 44, -1},
                 {"above 1400", 2000, 1401}, {"huge", 44, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        // All other head fields are zero, so the stated length or the body size is what gets
        // refused.
        std::vector<std::uint8_t> body(c.size, 0);
        // The 39-byte body ends inside the length field at 36..39, so there is no whole integer to
        // overwrite.
        if (c.size >= 40) Poke(body, 36, c.length);
        std::string error;
        EXPECT_FALSE(ReadGameMessage(body.data(), body.size(), v, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The size would be enough for a head, so the refusal comes from the null pointer alone.
    EXPECT_FALSE(ReadGameMessage(nullptr, 100, v));
}

// Takes the values on both sides of each range edge, plus zero and a negated code, to show that
// the sign matters.
TEST(GameMessages, SubCodeRanges) {
    struct Case {
        std::int32_t code;
        GameMessageRoute route;
    } cases[] = {{19840323, GameMessageRoute::Ignored}, {19840324, GameMessageRoute::Status},
                 {19840336, GameMessageRoute::Status},  {19840337, GameMessageRoute::Ignored},
                 {19840338, GameMessageRoute::Ignored}, {19840339, GameMessageRoute::Play},
                 {19840356, GameMessageRoute::Play},    {19840357, GameMessageRoute::Ignored},
                 {0, GameMessageRoute::Ignored},        {-19840340, GameMessageRoute::Ignored}};
    for (const Case& c : cases) EXPECT_EQ(RouteOfSubCode(c.code), c.route) << c.code;
}

TEST(GameMessages, TurnRecordFieldsSitAtTheirOffsets) {
    TurnRecord t = test::Turn(2, 1, 40, 2, STATUS_RUNNING | STATUS_ANSWER);
    // The second entry of an array that starts at 24, so it must appear at 28.
    t.actions[1] = ACTION_PENG | ACTION_PASS;
    t.meld = test::Meld(kMeldPeng, {40, 61, 82});
    // The last field of the meld: 36 + 52 puts it at 88, right before the seconds at 92.
    t.meld.source = 12;
    t.seconds = 15;
    t.taken[0] = 11;
    t.takenCount = 1;
    t.fiveKinds[0] = 20;
    t.fiveCount = 1;
    const auto bytes = EncodeTurnRecord(t);
    ASSERT_EQ(bytes.size(), 212u);
    EXPECT_EQ(At(bytes, 8), 40);
    EXPECT_EQ(At(bytes, 20), static_cast<std::int32_t>(STATUS_RUNNING | STATUS_ANSWER));
    EXPECT_EQ(At(bytes, 28), static_cast<std::int32_t>(ACTION_PENG | ACTION_PASS));
    EXPECT_EQ(At(bytes, 36), kMeldPeng);
    EXPECT_EQ(At(bytes, 68), 40);  // first tile id of the meld
    EXPECT_EQ(At(bytes, 88), 12);
    EXPECT_EQ(At(bytes, 92), 15);
    EXPECT_EQ(At(bytes, 96), 11);
    EXPECT_EQ(At(bytes, 176), 1);
    EXPECT_EQ(At(bytes, 180), 20);
    EXPECT_EQ(At(bytes, 208), 1);
    TurnRecord back;
    ASSERT_TRUE(ReadTurnRecord(bytes.data(), bytes.size(), back));
    // Comparing raw memory works because the record consists of 32-bit integers and has no padding
    // with undefined bytes.
    EXPECT_EQ(0, std::memcmp(&back, &t, sizeof t));
}

TEST(GameMessages, TurnRecordRefusesWhatIsOutOfRange) {
    const TurnRecord good = [] {
        TurnRecord t = test::Turn(0, 2, 5, 0, STATUS_RUNNING);
        // Four tiles, so the fourth slot is in use and the cases below can show that -1 is refused
        // there.
        t.meld = test::Meld(kMeldKill, {5, 26, 47, 68});
        t.takenCount = 2;
        t.taken[0] = 9;
        t.taken[1] = -1;  // a tile this client may not see
        t.fiveCount = 1;
        t.fiveKinds[0] = 3;
        t.fiveKinds[1] = 99;  // beyond the count: not read
        return t;
    }();
    TurnRecord out;
    auto bytes = EncodeTurnRecord(good);
    ASSERT_TRUE(ReadTurnRecord(bytes.data(), bytes.size(), out));
    // One byte short of the record.
    EXPECT_FALSE(ReadTurnRecord(bytes.data(), 211, out));

    // Each offset is chosen to land on a checked value. Offset 80 is the meld's fourth tile (68 +
    // 12), within its count of 4, and offset 100 is taken[1], within its count of 2. A -1 there
    // would pass, but at 180 it fails, because kinds have no -1.
    struct Case {
        const char* name;
        std::size_t offset;
        std::int32_t value;
    } cases[] = {{"acting chair 3", 0, 3},      {"acting chair -1", 0, -1},   {"turn chair 3", 4, 3},
                 {"tile 105", 8, 105},          {"tile -2", 8, -2},           {"owner 3", 12, 3},
                 {"meld type 8", 36, 8},        {"meld count 6", 40, 6},      {"meld count 2", 40, 2},
                 {"meld kind 21", 48, 21},      {"meld tile -1", 80, -1},     {"meld tile 105", 68, 105},
                 {"meld source 106", 88, 106},  {"taken count 21", 176, 21},  {"taken count -1", 176, -1},
                 {"taken tile 105", 100, 105},  {"five count 8", 208, 8},     {"five kind -1", 180, -1},
                 {"five kind 21", 180, 21}};
    for (const Case& c : cases) {
        // A fresh copy for each case, so one bad value cannot hide behind an earlier one.
        auto bad = bytes;
        Poke(bad, c.offset, c.value);
        std::string error;
        EXPECT_FALSE(ReadTurnRecord(bad.data(), bad.size(), out, &error)) << c.name;
        EXPECT_NE(error.find("out of range"), std::string::npos) << c.name;
    }
    // No meld: its fields are not read.
    TurnRecord none = good;
    none.meld = {};
    // Would be refused in a real meld; with type 0 it has to pass.
    none.meld.count = 99;
    bytes = EncodeTurnRecord(none);
    EXPECT_TRUE(ReadTurnRecord(bytes.data(), bytes.size(), out));
}

TEST(GameMessages, CheckRecordOverlaysTheTakenTiles) {
    TurnRecord t = test::Turn(0, 2, 5, 1, STATUS_RUNNING);
    // Nine values for three groups of three, mostly distinct so that a shifted group is noticed.
    const std::int32_t values[9] = {20, 19, 18, 1, 2, 3, 0, 3, 5};
    std::memcpy(t.taken, values, sizeof values);
    const auto bytes = EncodeTurnRecord(t);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(At(bytes, 96 + 4 * i), values[i]);
    CheckRecord check;
    ASSERT_TRUE(ReadCheckRecord(t, check));
    // One value from each group: positions 2, 3 and 8 of the nine.
    EXPECT_EQ(check.inHand[2], 18);
    EXPECT_EQ(check.discards[0], 1);
    EXPECT_EQ(check.meldTiles[2], 5);
}

TEST(GameMessages, OpenRecord) {
    // The second stolen tile is -1, which the reader must accept; it is looked up below at 12, the
    // second slot of the list that starts at 8.
    OpenRecord o = test::Open(1, 44, {3, -1}, {7}, 0, ACTION_THROW, STATUS_RUNNING | STATUS_STEAL);
    const auto bytes = EncodeOpenRecord(o);
    ASSERT_EQ(bytes.size(), 136u);
    EXPECT_EQ(At(bytes, 4), 44);
    EXPECT_EQ(At(bytes, 12), -1);
    EXPECT_EQ(At(bytes, 88), 2);
    EXPECT_EQ(At(bytes, 92), 7);
    // The count follows seven kind slots from 92, and 92 + 28 is 120, although just one slot is
    // used.
    EXPECT_EQ(At(bytes, 120), 1);
    EXPECT_EQ(At(bytes, 128), static_cast<std::int32_t>(ACTION_THROW));
    OpenRecord back;
    ASSERT_TRUE(ReadOpenRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(0, std::memcmp(&back, &o, sizeof o));
    // One byte short; the last field would be incomplete.
    EXPECT_FALSE(ReadOpenRecord(bytes.data(), 135, back));

    // The bad stolen tile and kind sit in the first slot of their lists, which the counts of 2 and
    // 1 cover.
    struct Case {
        const char* name;
        std::size_t offset;
        std::int32_t value;
    } cases[] = {{"chair 3", 0, 3},          {"chair -1", 0, -1},        {"tile 105", 4, 105},
                 {"stolen tile 200", 8, 200}, {"stolen count 21", 88, 21}, {"five count 8", 120, 8},
                 {"five kind 21", 92, 21},   {"next chair 3", 124, 3}};
    for (const Case& c : cases) {
        auto bad = bytes;
        Poke(bad, c.offset, c.value);
        EXPECT_FALSE(ReadOpenRecord(bad.data(), bad.size(), back)) << c.name;
    }
}

TEST(GameMessages, KouRecordIsTheChairEvaluation) {
    KouRecord k = test::Kou(2, 1, {3, 30, 4, 12, 1});
    const auto bytes = EncodeKouRecord(k);
    ASSERT_EQ(bytes.size(), 1292u);
    // Chair, a value of the evaluation and the declaration kind are checked at fixed offsets, then
    // read back below by name.
    EXPECT_EQ(At(bytes, 0), 2);
    EXPECT_EQ(At(bytes, 8), 30);
    EXPECT_EQ(At(bytes, 24), 1);
    KouRecord back;
    ASSERT_TRUE(ReadKouRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.Chair(), 2);
    EXPECT_EQ(back.Kind(), 1);
    EXPECT_EQ(back.evaluation.groups, 4);
    EXPECT_FALSE(ReadKouRecord(bytes.data(), 1291, back));
    // The last value is positive but huge: multiplied by four it wraps to 0 in 32 bits, so a check
    // on a computed offset could miss it.
    for (std::int32_t chair : {3, -1, 0x40000000}) {
        auto bad = bytes;
        Poke(bad, 0, chair);
        EXPECT_FALSE(ReadKouRecord(bad.data(), bad.size(), back)) << chair;
    }
}

TEST(GameMessages, SmallBodies) {
    std::int32_t chair = 0;
    const auto one = EncodeInts({2});
    EXPECT_TRUE(ReadChairBody(one.data(), one.size(), chair));
    EXPECT_EQ(chair, 2);
    // The nearest values outside 0..2. The chair held 2 from the success above, so finding -1
    // proves that a failure resets it.
    for (std::int32_t bad : {3, -1}) {
        const auto b = EncodeInts({bad});
        EXPECT_FALSE(ReadChairBody(b.data(), b.size(), chair)) << bad;
        EXPECT_EQ(chair, -1);
    }
    // Three bytes do not make an integer.
    EXPECT_FALSE(ReadChairBody(one.data(), 3, chair));

    AppearanceRecord a;
    // Three ready flags, then three avatars at both ends of their range, -2 and 18, and one inside
    // it.
    const auto look = EncodeInts({1, 0, 1, -2, 18, 0});
    ASSERT_TRUE(ReadAppearance(look.data(), look.size(), a));
    EXPECT_EQ(a.avatar[0], -2);
    EXPECT_EQ(a.avatar[1], 18);
    // Twenty bytes hold five of the six integers.
    EXPECT_FALSE(ReadAppearance(look.data(), 20, a));
    // 19 and -3 lie just outside the range, 99 far above it.
    for (std::int32_t bad : {99, 19, -3}) {
        const auto b = EncodeInts({1, 0, 1, 0, bad, 0});
        EXPECT_FALSE(ReadAppearance(b.data(), b.size(), a)) << bad;
    }

    OnlineRecord o;
    // The 5 shows that on-line values are kept as sent and not reduced to 0 or 1.
    const auto online = EncodeInts({1, 0, 5});
    ASSERT_TRUE(ReadOnlineList(online.data(), online.size(), o));
    EXPECT_EQ(o.online[2], 5);
    EXPECT_FALSE(ReadOnlineList(online.data(), 8, o));
}

TEST(GameMessages, HandOrderHoldsAsManyIdsAsItsCount) {
    HandOrder h;
    // Chair, count, then three ids, among them -1 and the highest id, 104.
    const auto good = EncodeInts({1, 3, 5, -1, 104});
    ASSERT_TRUE(ReadHandOrder(good.data(), good.size(), h));
    EXPECT_EQ(h.chair, 1);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.tiles[2], 104);
    // A hand of no tiles is valid and needs no bytes after the count.
    const auto empty = EncodeInts({2, 0});
    EXPECT_TRUE(ReadHandOrder(empty.data(), empty.size(), h));
    // "count above the body" promises four ids and carries three. In "tile 105" the first id is
    // good, so the check has to reach the second.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
    } cases[] = {{"no count", EncodeInts({1})},
                 {"chair 3", EncodeInts({3, 1, 5})},
                 {"count above the body", EncodeInts({1, 4, 5, 6, 7})},
                 {"count 41", EncodeInts({1, 41})},
                 {"negative count", EncodeInts({1, -1})},
                 {"tile 105", EncodeInts({0, 2, 5, 105})}};
    for (const Case& c : cases) EXPECT_FALSE(ReadHandOrder(c.body.data(), c.body.size(), h)) << c.name;
}

TEST(GameMessages, ClientRequestBodies) {
    const auto look = AppearanceBody(2, 7);
    // Six integers go out, although one carries the face.
    ASSERT_EQ(look.size(), 24u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(look, 4 * i), i == 5 ? 7 : 0) << i;
    // Chair 0 is the first avatar slot, at byte 12 after the three ready flags.
    EXPECT_EQ(At(AppearanceBody(0, 9), 12), 9);

    const MeldRecord m = test::Meld(kMeldChi, {30, 2, 12});
    const auto meld = MeldBody(m);
    ASSERT_EQ(meld.size(), 56u);
    // Type, count and a zero come first, then five kinds, five tile ids and the source. Kinds keep
    // the order of their tiles, so tile 30 gives kind 9 in the first slot, and the two unused
    // slots hold -1 in both lists.
    const std::int32_t expect[14] = {kMeldChi, 3, 0, 9, 2, 12, -1, -1, 30, 2, 12, -1, -1, 0};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(At(meld, 4 * i), expect[i]) << i;

    const auto tile = ThrowBody(104);
    ASSERT_EQ(tile.size(), 4u);
    EXPECT_EQ(At(tile, 0), 104);
}

}  // namespace
}  // namespace lc
