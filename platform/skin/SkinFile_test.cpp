/*
 * Checks the colour parser on its own, then the skin object against real ini files written below
 * the working folder. Each skin test writes to its own subfolder, so their files do not mix.
 */
#include "platform/skin/SkinFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// A skin folder of its own under the working folder.
std::string WriteSkin(const std::string& name, const std::string& ini) {
    std::filesystem::create_directories("skin_file_test/" + name);
    const std::string path = "skin_file_test/" + name + "/skin.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
    return path;
}

TEST(SkinColor, ReadsThreeNumbersUpTo255) {
    const struct {
        const char* text;
        bool ok;
        COLORREF color;
    } cases[] = {
        {"128 128 128", true, RGB(128, 128, 128)}, {" 1  2 3 ", true, RGB(1, 2, 3)}, {"255 0 0", true, 0x0000FF},
        {"300 0 0", false, 0},  {"1 2", false, 0},  {"a b c", false, 0}, {"1 2 3 4", false, 0},
        {"", false, 0},         {"-1 2 3", false, 0},
    };
    for (const auto& c : cases) {
        // A sentinel outside the expected results, to prove that a rejected text leaves the output
        // untouched.
        COLORREF color = 0xABCDEF;
        EXPECT_EQ(ParseSkinColor(c.text, color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : 0xABCDEFu) << c.text;
    }
}

TEST(SkinFile, AnswersColoursAndPicturesOfTheSkinOrTheFallback) {
    // Color3 is present but unreadable and Color4 is absent; both must give the fallback 7. Empty
    // is a key without a value, which must not yield the bare folder as a picture path.
    const std::string path = WriteSkin("a", "[SkinColors]\nColor2=10 20 30\nColor3=bad\nDialog=1 2 3\n"
                                            "[BitmapResource]\nSplitterVerBK=ver.bmp\nEmpty=\n");
    CSkinFile skin;
    EXPECT_EQ(skin.Color(2, 7), 7u);  // nothing open
    ASSERT_TRUE(skin.Open(path));
    EXPECT_EQ(skin.Path(), path);
    // The forward slashes of the given path are kept, with the last one included.
    EXPECT_EQ(skin.Folder(), "skin_file_test/a/");
    EXPECT_EQ(skin.Color(2, 7), RGB(10, 20, 30));
    EXPECT_EQ(skin.Color(3, 7), 7u);
    EXPECT_EQ(skin.Color(4, 7), 7u);
    EXPECT_EQ(skin.DialogColor(7), RGB(1, 2, 3));
    EXPECT_EQ(skin.BitmapPath("SplitterVerBK"), "skin_file_test/a/ver.bmp");
    EXPECT_EQ(skin.BitmapPath("Empty"), "");
    EXPECT_EQ(skin.BitmapPath("Missing"), "");
}

TEST(SkinFile, AMissingFileLeavesNoSkin) {
    CSkinFile skin;
    // A skin is opened first so that the failed Open below has something to clear.
    ASSERT_TRUE(skin.Open(WriteSkin("b", "[SkinColors]\nColor2=1 1 1\n")));
    EXPECT_FALSE(skin.Open("skin_file_test/none/skin.ini"));
    EXPECT_FALSE(skin.IsOpen());
    EXPECT_EQ(skin.Color(2, 9), 9u);
    EXPECT_FALSE(skin.Open(""));
}

}  // namespace
