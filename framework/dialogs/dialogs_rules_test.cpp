/*
 * Calls the dialogs' rule functions directly, with no window, timer or connection. The count-down
 * and amount tests pass values in and compare what comes back, with seconds and amounts handed
 * over by reference. The history and keypad tests build a local object and drive it through a
 * sequence of calls, so their later checks depend on the earlier ones. Expected values sit at the
 * edges of the rules: 16 kept amounts, 16 typed digits, 8 challenge digits and INT_MAX.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>

#include "framework/dialogs/CountdownRules.h"
#include "framework/dialogs/ProtectKeypad.h"
#include "framework/dialogs/SafeBoxRules.h"

namespace {

TEST(CountdownRules, StylesChooseIconAndCancel) {
    using countdown::Icon;
    struct Case {
        int style;
        Icon icon;
        bool cancel;
    } cases[] = {{0, Icon::Information, false}, {0x10, Icon::Error, false}, {0x21, Icon::Question, true},
                 {0x30, Icon::Warning, false},  {0x41, Icon::Information, true}, {0x20, Icon::None, true},
                 {-1, Icon::None, true}};
    // The icon goes by the whole style and not by single bits: 0x21 has the question icon while
    // 0x20 has none. Values without an icon, such as 0x20 and -1, still enable Cancel.
    for (const Case& c : cases) {
        const countdown::StyleLook look = countdown::LookOfStyle(c.style);
        EXPECT_EQ(look.icon, c.icon) << c.style;
        EXPECT_EQ(look.cancelEnabled, c.cancel) << c.style;
    }
}

TEST(CountdownRules, ThirtySecondsShowTwentyNineDownToOneThenAnswer) {
    int seconds = 30;
    std::vector<int> shown;
    countdown::Tick tick;
    while ((tick = countdown::CountDown(seconds, true)) == countdown::Tick::ShowSeconds) shown.push_back(seconds);
    // CountDown lowers seconds before it reports, so the first call shows 29 and the 30th call
    // answers instead of showing 0.
    EXPECT_EQ(shown.size(), 29u);
    EXPECT_EQ(shown.front(), 29);
    EXPECT_EQ(shown.back(), 1);
    EXPECT_EQ(tick, countdown::Tick::AnswerCancel);
    seconds = 1;
    EXPECT_EQ(countdown::CountDown(seconds, false), countdown::Tick::AnswerOk);
}

TEST(CountdownRules, ModalSecondsOfZeroOrLessCountFromTen) {
    EXPECT_EQ(countdown::ModalSeconds(0), 10);
    EXPECT_EQ(countdown::ModalSeconds(-3), 10);
    EXPECT_EQ(countdown::ModalSeconds(3), 3);
}

TEST(CountdownRules, ExtraHeightOnlyWhenNeitherSizeIsGiven) {
    // With neither size given, the box grows by what is lacking: 80 - 50 = 30. For 40 against 50
    // the difference is negative and the result stays at 0.
    EXPECT_EQ(countdown::ExtraHeightFor(0, 0, 80, 50), 30);
    EXPECT_EQ(countdown::ExtraHeightFor(0, 0, 40, 50), 0);
    // An extra width alone turns the growth off, and a given height of 24 is used as it stands,
    // although 30 would be needed.
    EXPECT_EQ(countdown::ExtraHeightFor(12, 0, 80, 50), 0);
    EXPECT_EQ(countdown::ExtraHeightFor(0, 24, 80, 50), 24);
}

TEST(SafeBoxRules, AmountsAreParsedStrictly) {
    struct Case {
        const char* text;
        bool ok;
        int amount;
    } cases[] = {{"500", true, 500},       {" 1000 ", true, 1000},     {"2147483647", true, INT_MAX},
                 {"abc", false, 0},        {"0", false, 0},            {"-5", false, 0},
                 {"99999999999", false, 0}, {"500abc", false, 0},      {"", false, 0},
                 {"   ", false, 0},        {"2147483648", false, 0},   {"+5", false, 0},
                 {"5 0", false, 0}};
    for (const Case& c : cases) {
        // -7 is no valid amount, so finding it again after a refusal shows that the output was
        // left untouched.
        int amount = -7;
        EXPECT_EQ(safebox::ParseSilverAmount(c.text, amount), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(amount, c.amount) << c.text;
        else EXPECT_EQ(amount, -7) << c.text;
    }
    int amount = 0;
    EXPECT_FALSE(safebox::ParseSilverAmount(nullptr, amount));
}

TEST(SafeBoxRules, HistoryLoadSkipsWhatIsNotAnAmount) {
    safebox::CAmountHistory history;
    history.Load("500|abc|0|-3|1000|500|7x|");
    // The second 500 is dropped as a repeat, and the first keeps its place.
    EXPECT_EQ(history.Amounts(), (std::vector<int>{500, 1000}));
    EXPECT_EQ(history.Format(), "500|1000|");
    // Load replaces the list: the two amounts from the previous call must be gone.
    history.Load("");
    EXPECT_TRUE(history.Amounts().empty());
    history.Load(nullptr);
    EXPECT_TRUE(history.Amounts().empty());
}

TEST(SafeBoxRules, HistoryLoadReadsAtMostItsPartsAndCharacters) {
    std::string many;
    // The text is 18 + 270 + 84 = 372 characters long, well under the character limit, so only the
    // limit on parts can take effect here.
    for (int i = 1; i <= 120; ++i) many += std::to_string(i) + "|";
    safebox::CAmountHistory history;
    history.Load(many.c_str());
    // 1023 characters hold the parts 1 to 100 (and more), but only 100 parts are read; of them the
    // newest 16 are kept.
    std::vector<int> expected;
    for (int i = 85; i <= 100; ++i) expected.push_back(i);
    EXPECT_EQ(history.Amounts(), expected);

    // Parts of 12 characters: the 86th starts at 1020, so only "001" of it is read.
    std::string wide;
    for (int i = 1; i <= 90; ++i) {
        char part[16];
        std::snprintf(part, sizeof part, "%011d|", 100000000 + i);
        wide += part;
    }
    history.Load(wide.c_str());
    // Parts 71 to 85 are whole, which makes 15, and the cut-off part, read as 1, is the sixteenth.
    ASSERT_EQ(history.Amounts().size(), 16u);
    EXPECT_EQ(history.Amounts()[14], 100000085);
    EXPECT_EQ(history.Amounts()[15], 1);
}

TEST(SafeBoxRules, SeventeenDepositsKeepTheSixteenNewestWithoutRepeats) {
    safebox::CAmountHistory history;
    for (int i = 1; i <= 17; ++i) EXPECT_TRUE(history.Add(i * 100));
    ASSERT_EQ(history.Amounts().size(), 16u);
    // The 17th deposit pushed out the oldest amount, 100.
    EXPECT_EQ(history.Amounts().front(), 200);
    EXPECT_EQ(history.Amounts().back(), 1700);
    EXPECT_FALSE(history.Add(500));  // already kept: neither moved nor repeated
    EXPECT_FALSE(history.Add(0));
    EXPECT_FALSE(history.Add(-1));
    // The list runs 200, 300, 400, 500, so index 3 shows that the refused repeat did not move the
    // amount to the end.
    EXPECT_EQ(history.Amounts()[3], 500);
    EXPECT_EQ(history.Amounts().size(), 16u);
}

TEST(ProtectKeypad, AnswerAddsTheDigitGroupsAndTheChallengeHalves) {
    struct Case {
        const char* digits;
        int challenge;
        int answer;
    } cases[] = {{"", 12345678, 1234 + 5678},
                 {"1234", 12345678, 1234 + 1234 + 5678},
                 {"12345", 0, 1234 + 5},
                 {"123456789", 0, 1234 + 5678 + 9},
                 {"0001000200030004", 99999999, 1 + 2 + 3 + 4 + 9999 + 9999},
                 {"99999999999999999999", 0, 4 * 9999}};  // only 16 digits are ever read
    // Digits are grouped in fours from the left and a short last group counts as its own number:
    // "12345" gives 1234 + 5. Leading zeros drop out, so "0001" adds 1.
    for (const Case& c : cases) EXPECT_EQ(keypad::ComputeProtectAnswer(c.digits, c.challenge), c.answer) << c.digits;
}

TEST(ProtectKeypad, ChallengesOutsideEightDigitsAreRefused) {
    EXPECT_TRUE(keypad::IsValidChallenge(0));
    EXPECT_TRUE(keypad::IsValidChallenge(99999999));
    EXPECT_FALSE(keypad::IsValidChallenge(100000000));
    EXPECT_FALSE(keypad::IsValidChallenge(-1));
}

TEST(ProtectKeypad, EveryShuffleHoldsEachDigitOnce) {
    // The fixed seed makes each run produce the same orders.
    lc::CTableRandom random(7);
    std::set<std::string> orders;
    for (int open = 0; open < 100; ++open) {
        // A new state starts unshuffled, so the differences between rounds come from the random
        // object, which runs on.
        keypad::CKeypadState state;
        state.Shuffle(random);
        std::string order;
        for (int key = 0; key < 10; ++key) order += static_cast<char>('0' + state.KeyValue(key));
        std::string sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, "0123456789") << order;
        orders.insert(order);
    }
    // Two equal orders among 100 are possible, so the bound leaves room for a few repeats.
    EXPECT_GT(orders.size(), 90u);  // the orders differ from one open to the next
}

TEST(ProtectKeypad, SixteenDigitsAtMostAndBackspace) {
    keypad::CKeypadState state;  // unshuffled: key i types i
    EXPECT_FALSE(state.Backspace());
    for (int i = 0; i < 17; ++i) EXPECT_EQ(state.PressDigitKey(i % 10), i < 16) << i;
    EXPECT_EQ(state.TypedCount(), 16);
    EXPECT_STREQ(state.Digits(), "0123456789012345");
    EXPECT_FALSE(state.PressDigitKey(10));
    EXPECT_TRUE(state.Backspace());
    EXPECT_STREQ(state.Digits(), "012345678901234");
    state.Wipe();
    EXPECT_EQ(state.TypedCount(), 0);
    EXPECT_STREQ(state.Digits(), "");
    // With the digits wiped, only the challenge halves are left in the sum.
    EXPECT_EQ(state.Answer(12345678), 1234 + 5678);
}

TEST(ProtectKeypad, KeysSitOnAGridOfFourColumns) {
    // A client area of 194 x 190: column step (194 - 164) / 3 + 34 = 44, row step 44.
    const keypad::KeyRect first = keypad::KeyPlacement(0, 194, 190);
    // Index 5 lies in row 5 / 4 = 1 and column 5 % 4 = 1; index 11 lies in row 2, column 3.
    const keypad::KeyRect fifth = keypad::KeyPlacement(5, 194, 190);
    const keypad::KeyRect last = keypad::KeyPlacement(11, 194, 190);
    EXPECT_EQ(first.x, 14);
    EXPECT_EQ(first.y, 56);
    EXPECT_EQ(fifth.x, 14 + 44);
    EXPECT_EQ(fifth.y, 56 + 44);
    EXPECT_EQ(last.x, 14 + 3 * 44);
    EXPECT_EQ(last.y, 56 + 2 * 44);
    EXPECT_EQ(last.width, 34);
}

TEST(ProtectKeypad, GlyphsAreDistinctAndKeepTheirPaddingWhite) {
    const keypad::GlyphTable glyphs = keypad::BuildDigitGlyphs();
    std::set<std::string> shapes;
    for (int g = 0; g < keypad::kGlyphCount; ++g) {
        const std::uint8_t* glyph = &glyphs[g * keypad::kGlyphBytes];
        int ink = 0;
        for (int row = 0; row < keypad::kGlyphHeight; ++row) {
            EXPECT_EQ(glyph[row * 2 + 1] & 0x03, 0x03) << "glyph " << g << " row " << row;  // pixels 14, 15
            // A cleared bit is ink and the highest bit is the leftmost pixel: x = 10 tests the
            // row's second byte with 0x80 >> 2 = 0x20.
            for (int x = 0; x < keypad::kGlyphWidth; ++x) ink += !(glyph[row * 2 + x / 8] & (0x80 >> (x % 8)));
        }
        EXPECT_GT(ink, 10) << g;
        // The length is passed explicitly because glyph bytes can be zero, which would end a C
        // string early.
        shapes.insert(std::string(reinterpret_cast<const char*>(glyph), keypad::kGlyphBytes));
    }
    EXPECT_EQ(shapes.size(), 11u);
    EXPECT_EQ(keypad::ChallengeDigitX(3), 45);
    EXPECT_EQ(keypad::ChallengeDigitX(4), 80);
}

}  // namespace
