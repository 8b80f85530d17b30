/*
 * Checks the splitting of names, whole-file reads with their failure log, and lookups in the
 * program folder. The read test uses the EngineLogFolder fixture for its folder and log text,
 * while the lookup test creates and removes its own file next to the program.
 */
#include "engine/base/EngineFiles.h"

#include "engine/base/testing/EngineLogFolder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(EngineFiles, ExtensionAndBaseName) {
    // The third case has its only dot in the folder part, so the extension must be empty.
    const std::pair<const char*, const char*> ext[] = {
        {"a.B.PPS", ".pps"}, {"noext", ""}, {"dir.d\\file", ""}, {"x/y/z.Imge", ".imge"}};
    for (const auto& c : ext) EXPECT_EQ(GetFileExtension(c.first), c.second) << c.first;
    EXPECT_EQ(GetFileBaseName("res\\pic\\tile.pps"), "tile");
    EXPECT_EQ(GetFileBaseName("a/b.c.d"), "b.c");
    EXPECT_EQ(GetFileBaseName("plain"), "plain");
}

TEST_F(EngineLogFolder, ReadWholeFile) {
    std::size_t len = 99;
    EXPECT_EQ(ReadWholeFile("", &len), nullptr);
    EXPECT_EQ(LogText(), "");  // nothing logged for an empty path

    std::string path = folder_ + "data.bin";
    {
        std::ofstream out(path, std::ios::binary);
        // The explicit length keeps the bytes after the embedded NUL, which a string write would
        // drop.
        out.write("ab\0cd", 5);
    }
    // Backslashes replace every slash, so the read works only if separators are converted to the
    // platform's own.
    std::string mixed = path;
    for (char& c : mixed) {
        if (c == '/') c = '\\';
    }
    const std::string before = mixed;
    auto data = ReadWholeFile(mixed.c_str(), &len);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(len, 5u);
    // Six bytes are compared for a length of 5: the last is the terminator added after the
    // contents.
    EXPECT_EQ(std::memcmp(data.get(), "ab\0cd\0", 6), 0);
    EXPECT_EQ(mixed, before);

    EXPECT_EQ(ReadFileText((folder_ + "missing.txt").c_str()), nullptr);
    std::string log = LogText();
    EXPECT_NE(log.find("\xCE\xC4\xBC\xFE"), std::string::npos);  // "文件"
    EXPECT_NE(log.find("missing.txt"), std::string::npos);
}

TEST(EngineFiles, ProgramFolderEndsWithSeparator) {
    const std::string& folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    char last = folder.back();
    EXPECT_TRUE(last == '/' || last == '\\');
    EXPECT_EQ(MakeProgramPath("x.ini"), folder + "x.ini");
}

TEST(EngineFiles, FileExistsLooksInTheProgramFolder) {
    const char* name = "engine_util_exists.tmp";
    std::string path = MakeProgramPath(name);
    // A file left by an earlier broken run would make the first check fail.
    std::remove(path.c_str());
    EXPECT_EQ(FileExists(name), 0);
    { std::ofstream(path) << "x"; }
    EXPECT_EQ(FileExists(name), 1);
    std::remove(path.c_str());
    EXPECT_EQ(FileExists(""), 0);
}

}  // namespace
