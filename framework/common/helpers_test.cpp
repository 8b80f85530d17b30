/*
 * Runs the helpers over tables of inputs and expected results, with most rows placed at a limit or
 * an odd form of input. The tests under _WIN32 use the real system: the machine file, the adapters
 * and a COM-style object. Functions that edit text in place get a fresh copy for each row.
 */
#include "framework/common/Helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef _WIN32
#include "framework/common/FormComHolder.h"
#endif

namespace {

TEST(Helpers, TrimSpacesInPlace) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"   ", ""}, {"  a b  ", "a b"}, {"\ta ", "\ta"}, {"x", "x"}};
    for (const auto& c : cases) {
        // A guard byte behind the text must stay untouched.
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, c.in, std::strlen(c.in) + 1);
        // Index of the first byte behind the terminator. It must still hold '#', which would fail
        // if the trimming wrote past the text.
        const std::size_t end = std::strlen(c.in) + 1;
        EXPECT_EQ(TrimSpaces(buffer), buffer);
        EXPECT_STREQ(buffer, c.out);
        EXPECT_EQ(buffer[end], '#');
    }
}

TEST(Helpers, SplitByBar) {
    const struct {
        const char* text;
        int n;
        int count;
        const char* parts[3];
        const char* rest;  // null: no rest
    } cases[] = {
        {"", 5, 1, {""}, nullptr},
        {"a|b", 2, 2, {"a", "b"}, nullptr},
        {"a|b", 5, 2, {"a", "b"}, nullptr},
        {"a|b|", 5, 3, {"a", "b", ""}, nullptr},
        {"a|b|c", 2, 2, {"a", "b"}, "c"},
        {"a|b|c|d", 2, 2, {"a", "b"}, "c|d"},
        {"\x81\x7c|b", 5, 2, {"\x81\x7c", "b"}, nullptr},  // a trail byte '|' does not split
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.text);
        char* parts[5] = {};
        // Starts out non-null, so a null afterwards proves that SplitByBar set it.
        char* rest = buffer;
        ASSERT_EQ(SplitByBar(buffer, parts, c.n, &rest), c.count) << c.text;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_STREQ(parts[i], c.parts[i]) << c.text << " part " << i;
        }
        if (c.rest) {
            EXPECT_STREQ(rest, c.rest) << c.text;
        } else {
            EXPECT_EQ(rest, nullptr) << c.text;
        }
    }
    // The variable's own address serves as a value that can't be null, to show that a null text
    // leaves rest alone.
    char* untouched = reinterpret_cast<char*>(&untouched);
    char* parts[1];
    EXPECT_EQ(SplitByBar(nullptr, parts, 1, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<char*>(&untouched));
}

TEST(Helpers, WealthTitles) {
    // Amounts come in pairs around a bound, such as 99 and 100 or 13107199 and 13107200, because a
    // title starts exactly at its bound. The lowest int is written as a subtraction since
    // 2147483648 doesn't fit an int.
    const struct {
        int amount;
        const char* title;
    } cases[] = {
        {-2147483647 - 1, "负债"}, {-1, "负债"},        {0, "待业"},         {99, "待业"},
        {100, "临时工"},           {199, "临时工"},      {200, "合同工"},     {3200, "副经理"},
        {13107199, "超级富豪"},    {13107200, "超级大富豪"}, {26214399, "超级大富豪"},
        {26214400, "世界首富"},    {2147483647, "世界首富"},
    };
    for (const auto& c : cases) {
        char buffer[kWealthTitleSize];
        EXPECT_STREQ(GetWealthTitle(c.amount, buffer), c.title) << c.amount;
    }
}

TEST(Helpers, ParseColor) {
    // A COLORREF holds red in its lowest byte: 46, 70 and 26 are 0x2E, 0x46 and 0x1A, hence
    // 0x1A462E. The row with doubled and trailing blanks must give the same colour.
    const struct {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"", 0x123456},          {"46 70 26", 0x1A462E}, {"46   70  26 ", 0x1A462E},
        {"7", 0x070707},         {"1 2", 0x020201},      {"300 0 0", 44},
        {"255 255 255", 0xFFFFFF}, {"99999999999 0 0", 0xFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseColor(c.text, 0x123456), c.color) << c.text;
    }
    EXPECT_EQ(ParseColor(nullptr, 5), 5u);
}

TEST(Helpers, EnsureWebScheme) {
    // The scheme keeps its case when it is already there. "http:/x" has one slash only, so it
    // doesn't count as a scheme and gets a second prefix.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"www.example.com/a", "http://www.example.com/a"},
        {"http://x", "http://x"},
        {"HTTP://x", "HTTP://x"},
        {"https://x", "https://x"},
        {"Https://x", "Https://x"},
        {"http:/x", "http://http:/x"},
        {"", "http://"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EnsureWebScheme(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(Helpers, IsWebAddress) {
    // The row with a quote is refused by IsWebAddress itself; the other refusals, such as a blank,
    // a tab, a backslash or an empty host, come from the address parser.
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://x.y/a?b=1", true},  {"HTTPS://x.y", true},        {"http://", false},
        {"http:///etc", false},      {"file:///C:/x.exe", false},  {"C:\\a.bat", false},
        {"\\\\h\\s", false},       {"javascript:alert(1)", false}, {"http://x.y/a b", false},
        {"http://x.y/\"a", false},   {"http://x.y\\..\\", false}, {"http://x.y/\t", false},
        {"ftp://x.y", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

TEST(Helpers, NumbersAndDpi) {
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(2147483647), "2147483647");
    EXPECT_EQ(DpiScale(100, 120), 125);
    EXPECT_EQ(DpiScale(100, 96), 100);
    EXPECT_EQ(DpiScale(100, 144), 150);
    EXPECT_EQ(DpiScale(7, 120), 8);     // 8.75 truncated
    // -8.75 becomes -8; rounding down would give -9.
    EXPECT_EQ(DpiScale(-7, 120), -8);   // toward 0
    EXPECT_EQ(IsSmallScreenHeight(600), 1);
    EXPECT_EQ(IsSmallScreenHeight(601), 0);
}

TEST(Helpers, MachineIdFromAdapters) {
    char id[kMachineIdSize];
    const BYTE one[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF};
    ComposeMachineId(one, 6, "stored", id);
    // Six bytes make 12 digits, and 19 zeros from the unused buffer fill the id up to 31.
    EXPECT_STREQ(id, "001a2b3c4def0000000000000000000");

    const BYTE two[12] = {1, 2, 3, 4, 5, 6, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
    ComposeMachineId(two, 12, "", id);
    // Two addresses make 24 digits, followed by 7 zeros.
    EXPECT_STREQ(id, "010203040506a1b2c3d4e5f60000000");

    // 0 and -1 both mean no addresses. A valid array is passed on purpose, to show that it is
    // ignored and the trimmed stored id is used.
    for (int none : {0, -1}) {
        ComposeMachineId(one, none, "  abc123  ", id);
        EXPECT_STREQ(id, "abc123");
    }
    // A stored id longer than the field is cut.
    ComposeMachineId(nullptr, 0, "0123456789012345678901234567890123456789", id);
    // 31 characters remain, as the field's last byte is for the terminator.
    EXPECT_STREQ(id, "0123456789012345678901234567890");
    ComposeMachineId(nullptr, -1, "", id);
    EXPECT_STREQ(id, "");
}

#ifdef _WIN32
TEST(HelpersWin, HallPathsFromTheMachineFile) {
    const std::string file = GetMachineFilePath();
    // Writes to the real machine file, so the test needs write access to the system folder and
    // stops here without it.
    ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "ExePath", "C:\\Hall Folder\\hall.exe", file.c_str()));
    EXPECT_EQ(GetHallExePath(), "C:\\Hall Folder\\hall.exe");
    EXPECT_EQ(GetHallDir(), "C:\\Hall Folder\\");
    EXPECT_EQ(GetAdvertDomainFile(), "C:\\Hall Folder\\Share\\advert\\domain.dat");
    // A null value deletes the key. This also removes an ExePath that was there before the test.
    WritePrivateProfileStringA("SYSTEM", "ExePath", nullptr, file.c_str());
    EXPECT_EQ(GetHallDir(), "");
}

TEST(HelpersWin, MachineIdIsHexAndStable) {
    char first[kMachineIdSize];
    char second[kMachineIdSize];
    GetMachineUniqueID(first);
    GetMachineUniqueID(second);
    const std::size_t n = std::strlen(first);
    // Adapter addresses give 31 digits, so a length of 30 can come only from a stored or newly
    // made id.
    EXPECT_TRUE(n == 30 || n == 31) << first;
    EXPECT_EQ(std::strspn(first, "0123456789abcdef"), n);
    // Holds for a random id too, provided the first call could store it for the second.
    EXPECT_STREQ(first, second);
}

// Counts Release calls instead of deleting itself, so it can live on the stack and be read after
// the holder is gone.
class CountingUnknown : public IUnknown {
public:
    int released = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(++released); }
};

TEST(HelpersWin, FormComHolderReleasesItsInterfaceOnce) {
    CountingUnknown unknown;
    {
        CFormComHolder holder;
        holder.m_pInterface = &unknown;
    }
    // The inner scope has ended, so the holder's destructor has already run.
    EXPECT_EQ(unknown.released, 1);
    { CFormComHolder empty; }
    // The count is unchanged because a holder without an interface has nothing to release.
    EXPECT_EQ(unknown.released, 1);
}
#endif

}  // namespace
