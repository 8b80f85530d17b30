/*
 * Checks parsing with a table of lines, with one line whose numeric fields all differ, and by
 * feeding a restart line back into the parser. The table covers field counts, quoting, the default
 * port and the cutting of long texts. 21231 is the default port throughout, so seeing it in a
 * result means the line gave no usable port.
 */
#include "framework/app/HallCommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Bars go only between fields: Fields(3, "2") gives "2|2|2".
std::string Fields(int n, const char* filler = "1") {
    std::string line;
    for (int i = 0; i < n; ++i) {
        line += (i ? "|" : "");
        line += filler;
    }
    return line;
}

struct Case {
    const char* name;
    std::string line;
    // When this is false the columns after it are not compared.
    bool ok;
    int port;
    std::string host;
    std::string title;
    int roomOptions, roomType, field14;
};

TEST(HallCommandLine, TableOfLines) {
    const std::string h40(40, 'h');
    const std::string t200(200, 't');
    const std::string gbkHost = std::string(30, 'h') + "服务";  // byte 31 falls inside a character
    // A trailing bar leaves an empty ninth field that still counts, so that line is accepted.
    // Forty fields exceed kHallMaxParts, yet the first 15 must still be read. The port text "port"
    // reads as 0 and so gives the default.
    const Case cases[] = {
        {"nine quoted", "\"7|srv|3|100|0|55|2|1|0\"", true, 21231, "srv", "", 0, 0, 0},
        {"eight", "\"7|srv|3|100|0|55|2|1\"", false, 0, "", "", 0, 0, 0},
        {"fifteen", "\"7|srv|3|100|0|55|2|1|0|1|桌面|8000|4|16777216|9\"", true, 8000, "srv", "桌面", 4,
         16777216, 9},
        {"port text 0", "7|srv|3|100|0|55|2|1|0|0|t|0", true, 21231, "srv", "t", 0, 0, 0},
        {"trailing bar", "7|srv|3|100|0|55|2|1|", true, 21231, "srv", "", 0, 0, 0},
        {"thirty and more", Fields(40, "2"), true, 2, "2", "2", 2, 2, 2},
        {"quote drops the last character", "\"7|srv|3|100|0|55|2|1|0|0|ab|8000X", true, 8000, "srv", "ab", 0, 0, 0},
        {"not numbers", "x|srv|y|z|0|55|2|1|0|0|t|port", true, 21231, "srv", "t", 0, 0, 0},
        {"long host", "7|" + h40 + "|3|100|0|55|2|1|0", true, 21231, h40.substr(0, 31), "", 0, 0, 0},
        {"host cut on a character", "7|" + gbkHost + "|3|100|0|55|2|1|0", true, 21231, std::string(30, 'h'), "",
         0, 0, 0},
        {"long title", "7|s|3|100|0|55|2|1|0|0|" + t200, true, 21231, "s", t200.substr(0, 127), 0, 0, 0},
        {"empty", "", false, 0, "", "", 0, 0, 0},
        {"only quotes", "\"\"", false, 0, "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        HallCommandLine f;
        bool ok = ParseHallCommandLine(c.line.c_str(), 21231, f);
        EXPECT_EQ(ok, c.ok) << c.name;
        // A refused line has no fields to compare, and a wrong verdict has already been reported
        // above.
        if (!ok || !c.ok) {
            continue;
        }
        EXPECT_EQ(f.port, c.port) << c.name;
        EXPECT_EQ(f.host, c.host) << c.name;
        EXPECT_EQ(f.title, c.title) << c.name;
        EXPECT_EQ(f.roomOptions, c.roomOptions) << c.name;
        EXPECT_EQ(f.roomType, c.roomType) << c.name;
        EXPECT_EQ(f.field14, c.field14) << c.name;
    }
}

// Each number differs, so two fields swapped in the parser cannot go unnoticed.
TEST(HallCommandLine, FieldsByPosition) {
    HallCommandLine f;
    ASSERT_TRUE(ParseHallCommandLine("\"11|h|22|33|44|55|66|77|88|99|t|8000|1|2|3\"", 21231, f));
    EXPECT_EQ(f.gameId, 11);
    EXPECT_EQ(f.roomId, 22);
    EXPECT_EQ(f.hallWindow, 33);
    EXPECT_EQ(f.field4, 44);
    EXPECT_EQ(f.userId, 55);
    EXPECT_EQ(f.table, 66);
    EXPECT_EQ(f.chair, 77);
    EXPECT_EQ(f.lookerOn, 88);
    EXPECT_EQ(f.restarted, 99);
    EXPECT_EQ(ChairIndex(f.chair), -1);  // chair 77 indexes no record
}

TEST(HallCommandLine, ChairIndexRange) {
    // With 8 chairs, 7 is the last index and 8 the first one outside.
    const std::pair<int, int> cases[] = {{-1, -1}, {0, 0}, {7, 7}, {8, -1}, {9, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChairIndex(c.first), c.second) << c.first;
    }
}

TEST(HallCommandLine, RestartLineOfALookerOn) {
    HallCommandLine f;
    ASSERT_TRUE(ParseHallCommandLine("\"7|srv|3|100|4|55|2|1|1|0|桌|8000|4|5|6\"", 21231, f));
    std::string line;
    ASSERT_TRUE(BuildRestartLine(f, line));
    // Only two fields change: field 8 goes from 1 to 0 and field 9 from 0 to 1.
    EXPECT_EQ(line, "\"7|srv|3|100|4|55|2|1|0|1|桌|8000|4|5|6\"");
    HallCommandLine again;
    ASSERT_TRUE(ParseHallCommandLine(line.c_str(), 21231, again));
    EXPECT_EQ(again.lookerOn, 0);
    EXPECT_EQ(again.restarted, 1);
    EXPECT_STREQ(again.title, "桌");
}

TEST(HallCommandLine, RestartLineRefusesSeparatorsInItsTexts) {
    HallCommandLine f;
    ASSERT_TRUE(ParseHallCommandLine("7|srv|3|100|4|55|2|1|1", 21231, f));
    std::string line = "old";
    // The texts are written straight into the record, since the parser splits at every bar and
    // could not deliver a host that holds one.
    std::strcpy(f.title, "a\"b");
    EXPECT_FALSE(BuildRestartLine(f, line));
    // The old content must be gone, so that a caller cannot start a copy with a stale line.
    EXPECT_EQ(line, "");
    // The title is made harmless first, so that the host alone causes the second refusal.
    std::strcpy(f.title, "ok");
    std::strcpy(f.host, "x|1");
    EXPECT_FALSE(BuildRestartLine(f, line));
}

}  // namespace
