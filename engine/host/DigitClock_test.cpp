/*
 * Checks the clock's digits, counting, layout and image choice against a real engine core. The
 * Clock fixture starts a core and builds a clock at a known position; tests then set a value or
 * tick, and read back digits, picture positions or image rectangles. No strip here has an image
 * id, so the results rest on numbers alone.
 */
#include "engine/host/DigitClock.h"

#include "engine/host/GameBaseSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A strip of ten digits 20 pixels wide each (no picture behind it: the layout is what counts).
const ImageRef kStrip{0, 0, 0, 200, 30, nullptr};

// The default spacing of 2 and cells of 20 give the step of 22 behind the positions expected
// below.
struct Clock {
    CGameBaseSystem core;
    CDigitClock* clock = nullptr;
    explicit Clock(int count, DWORD flags, int x = 100, int y = 50, int spacing = 2) {
        core.LoadDefaultSettings();
        core.InitSystem();
        core.InitScreen(nullptr, 320, 240);
        clock = CreateEngineObject(core.Entities(), new CDigitClock());
        // The move comes before the build, which lays the digits out from the node's position.
        // Width and height of 0 take the cell size from kStrip.
        clock->MoveTo(x, y);
        clock->BuildDigits(kStrip, count, 0, 0, spacing, flags);
    }
    ~Clock() { core.CleanUpSystem(); }
    // Lists the visible digits, units first; a hidden place reads as -1 and is left out.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (int i = 0; i < clock->GetDigitCount(); ++i) {
            if (clock->GetDigit(i) >= 0) out.push_back(clock->GetDigit(i));
        }
        return out;
    }
};

// The array is left uninitialised on purpose of the check: the place after the last digit must
// have been set to 0 by SplitDecimal itself. 2147483647 covers the full ten digits.
TEST(DigitClock, SplitDecimalGivesUnitsFirst) {
    struct Case {
        int value;
        std::vector<int> digits;
    } cases[] = {{0, {0}}, {305, {5, 0, 3}}, {7, {7}}, {-42, {2, 4}}, {2147483647, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}}};
    for (const auto& c : cases) {
        int digits[CDigitClock::kMaxDigits];
        SplitDecimal(c.value, digits, 0);
        for (std::size_t i = 0; i < c.digits.size(); ++i) EXPECT_EQ(digits[i], c.digits[i]) << c.value << " " << i;
        EXPECT_EQ(digits[c.digits.size()], 0) << c.value;
    }
}

// In four places, 205 loses just its one leading zero while the inner 0 stays, and 7 without flags
// keeps all three zeros. With both flags a value of 0 shows nothing.
TEST(DigitClock, LeadingZerosHideOnRequest) {
    struct Case {
        DWORD flags;
        int value;
        std::vector<int> shown;
    } cases[] = {
        {CDigitClock::kHideLeadingZeros, 0, {0}},
        {CDigitClock::kHideLeadingZeros, 205, {5, 0, 2}},
        {CDigitClock::kHideLeadingZeros | CDigitClock::kHideUnitsZero, 0, {}},
        {0, 7, {7, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Clock clock(4, c.flags);
        clock.clock->SetValue(c.value);
        EXPECT_EQ(clock.Shown(), c.shown) << c.flags << " " << c.value;
    }
}

TEST(DigitClock, CountsDownToZeroAndStays) {
    Clock clock(2, CDigitClock::kHideLeadingZeros);
    clock.clock->SetValue(3);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        clock.clock->ClockTick();
        seen.push_back(clock.clock->GetValue());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, 0, 0}));
    // 3 - 5 would be -2, which the tick turns into 0.
    clock.clock->SetStep(-5);
    clock.clock->SetValue(3);
    clock.clock->ClockTick();
    EXPECT_EQ(clock.clock->GetValue(), 0);  // never below 0
    // The stop at 0 holds for negative steps alone, so a positive step counts on from there.
    clock.clock->SetStep(2);
    clock.clock->ClockTick();
    EXPECT_EQ(clock.clock->GetValue(), 2);
}

// With the node at 100 and a step of 22, the units digit is at 100 + 11 when centred and at 100 +
// 11 + 22 when left-aligned; the tens digit is 22 to the left of it each time.
TEST(DigitClock, DigitsAreLaidOutByAlignment) {
    struct Case {
        DWORD flags;
        int units, tens;
    } cases[] = {
        {0, 111, 89},                           // centred: two digits either side of the node
        {CDigitClock::kAlignRight, 100, 78},    // the number ends at the node
        {CDigitClock::kAlignLeft, 133, 111},    // the number starts at the node
    };
    for (const auto& c : cases) {
        Clock clock(2, c.flags);
        clock.clock->SetValue(42);
        ASSERT_NE(clock.clock->DigitPicture(1), nullptr);
        EXPECT_EQ(clock.clock->DigitPicture(0)->GetX(), c.units) << c.flags;
        EXPECT_EQ(clock.clock->DigitPicture(1)->GetX(), c.tens) << c.flags;
        EXPECT_EQ(clock.clock->DigitPicture(0)->GetY(), 50);
    }
    // Two of the three places are hidden, and the centring must count what is shown, not what was
    // built.
    Clock three(3, CDigitClock::kHideLeadingZeros);
    three.clock->SetValue(5);
    EXPECT_EQ(three.clock->DigitPicture(0)->GetX(), 100);  // one digit shown: on the node
}

TEST(DigitClock, ImagesOfDigitsCharactersAndRanges) {
    Clock clock(2, 0);
    const ImageRef three = clock.clock->DigitImage(3);
    // Cells are 200 / 10 = 20 wide, so digit 3 starts at 3 * 20.
    EXPECT_EQ(three.sourceX, 60);
    EXPECT_EQ(three.width, 20);
    const ImageRef colon{77, 5, 6, 10, 30, nullptr};
    clock.clock->SetCharImage(":", colon);
    EXPECT_EQ(clock.clock->CharImage(":").imageId, 77u);
    EXPECT_EQ(CDigitClock::CharKey(":"), static_cast<DWORD>(':') | 0x8000);
    // Holds when the literal compiles to the two GBK bytes B3 A4.
    EXPECT_EQ(CDigitClock::CharKey("长"), ((0xB3u << 8) | 0xA4u) + 0x8000);
    EXPECT_EQ(clock.clock->CharImage("7").sourceX, 140);
    // Cells of 30 instead of 20 tell which strip is in use: 150 lies past the threshold of 100, 99
    // just below it.
    const ImageRef big{0, 0, 40, 300, 30, nullptr};
    clock.clock->AddImageRange(100, big);
    clock.clock->SetValue(150);
    EXPECT_EQ(clock.clock->DigitImage(1).width, 30);
    clock.clock->SetValue(99);
    EXPECT_EQ(clock.clock->DigitImage(1).width, 20);
}

TEST(DigitClock, ARangeBeforeTheBuildIsIgnored) {
    CGameBaseSystem core;
    core.LoadDefaultSettings();
    core.InitSystem();
    auto* clock = CreateEngineObject(core.Entities(), new CDigitClock());
    // Had this strip been kept, 50 would reach its threshold of 10 and the cell would be 500 / 10
    // = 50 wide.
    clock->AddImageRange(10, ImageRef{0, 0, 0, 500, 30, nullptr});
    // Asks for 40 places, more than the clock can hold, to see the count limited.
    clock->BuildDigits(kStrip, 40, 0, 0, 0, 0);
    EXPECT_EQ(clock->GetDigitCount(), CDigitClock::kMaxDigits);
    clock->SetValue(50);
    EXPECT_EQ(clock->DigitImage(0).width, 20);
    core.CleanUpSystem();
}

}  // namespace
