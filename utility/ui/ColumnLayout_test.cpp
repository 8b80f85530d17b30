/*
 * Checks the grouping of layout parts, the limit on their number and the caption search. The
 * layouts include closing bars and incomplete groups, where the part count is no multiple of
 * three.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/ui/ColumnLayout.h"

namespace {

const char* kLayout = "用户名|140|0|银子|80|1|级别|60|2|积分|60|0|旁观对象|100|0|";

TEST(ColumnLayout, GroupsOfThreeMakeColumns) {
    const struct {
        const char* layout;
        std::size_t columns;
        const char* firstCaption;
        int firstWidth;
    } cases[] = {
        {"", 0, "", 0},
        {"a|10|0|b|20", 1, "a", 10},       // the incomplete second group is ignored
        {"a|10|0|", 1, "a", 10},           // a closing bar
        {"a|wide|x|", 1, "a", 0},          // not a number gives 0
        {kLayout, 5, "用户名", 140},
    };
    for (const auto& c : cases) {
        const auto columns = ui::ParseColumnLayout(c.layout);
        ASSERT_EQ(columns.size(), c.columns) << c.layout;
        // An empty result has no first column to look at.
        if (c.columns) {
            EXPECT_EQ(columns[0].caption, c.firstCaption);
            EXPECT_EQ(columns[0].width, c.firstWidth);
        }
    }
    EXPECT_EQ(ui::ParseColumnLayout(kLayout)[2].format, 2);
}

TEST(ColumnLayout, AtMost1024PartsAreRead) {
    std::string layout;
    // 400 groups make 1200 parts, more than are read. The caption "c341" is itself the 1024th
    // part, but its width and format are cut off, so the group is incomplete and can't be found.
    for (int i = 0; i < 400; ++i) layout += "c" + std::to_string(i) + "|1|0|";
    const auto columns = ui::ParseColumnLayout(layout);
    EXPECT_EQ(columns.size(), 341u);  // 1024 parts make 341 whole groups
    EXPECT_EQ(ui::FindColumnInLayout(layout, "c340"), 340);
    EXPECT_EQ(ui::FindColumnInLayout(layout, "c341"), -1);
}

TEST(ColumnLayout, FindsCaptionsOnly) {
    EXPECT_EQ(ui::FindColumnInLayout(kLayout, "用户名"), 0);
    EXPECT_EQ(ui::FindColumnInLayout(kLayout, "级别"), 2);
    EXPECT_EQ(ui::FindColumnInLayout(kLayout, "140"), -1);  // a width is no caption
    // "Score" has a width but no format here; the next line adds the format, and the same search
    // succeeds.
    EXPECT_EQ(ui::FindColumnInLayout("Name|1|0|Score|2", "SCORE"), -1);  // incomplete group
    EXPECT_EQ(ui::FindColumnInLayout("Name|1|0|Score|2|0|", "SCORE"), 1);
    EXPECT_EQ(ui::FindColumnInLayout("", "a"), -1);
}

}  // namespace
