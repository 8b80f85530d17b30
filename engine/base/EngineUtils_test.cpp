/*
 * Checks the engine utilities against fixed inputs and worked results. Most tests call one
 * function directly, while those that need the log run in a fixture that sends it to a folder of
 * their own and read the file back. The random generator, the log folder and the main window are
 * process-wide settings, so a test that changes one puts the default back before it ends;
 * otherwise later tests would run on its leftovers.
 */
#include "engine/base/EngineUtils.h"

#include "utility/base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

struct HashCase {
    const char* text;
    DWORD rs, js, h31;
};

TEST(EngineUtilsTest, HashesMatchWorkedValues) {
    // Hash31 of "abc" runs 97, 97 * 31 + 98 = 3105, 3105 * 31 + 99 = 96354. The last row has bytes
    // above 0x7F, where signedness changes the result: Hash31 starts from 203 for 0xCB, not from
    // -53.
    const HashCase cases[] = {
        {"", 0u, 1315423911u, 0u},
        {"abc", 822160044u, 446371745u, 96354u},
        {".imge", 1397249876u, 1032105973u, 45718064u},
        {"a.imge", 198031799u, 1800177187u, 2822745711u},
        {"\xCB\xCE\xCC\xE5", 56821470u, 1086347852u, 6252092u},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RSHash(c.text), c.rs);
        EXPECT_EQ(JSHash(c.text), c.js);
        EXPECT_EQ(Hash31(c.text), c.h31);
    }
    // Hash31 keeps bit 31, so the same bits can read as a negative signed number: 2822745711 -
    // 4294967296 = -1472221585.
    EXPECT_EQ(static_cast<std::int32_t>(Hash31("a.imge")), -1472221585);
}

// A generator that replays fixed values.
class FixedRandom : public CEngineRandom {
public:
    explicit FixedRandom(std::uint32_t v) : value(v) {}
    std::uint32_t Next() override { return value; }
    // Public so that a test can change the next draw while the generator stays installed.
    std::uint32_t value;
};

TEST(EngineUtilsTest, RandomChanceEdgesAndDraws) {
    FixedRandom fixed(0);
    SetEngineRandom(&fixed);
    for (std::uint32_t v : {0u, 50u, 99u, 12345u}) {
        fixed.value = v;
        // The limits win over the draw: with v = 99, 99 % 100 >= 99 would hold, yet the answer
        // must be 0.
        EXPECT_EQ(RandomChance(100, 99), 0);
        EXPECT_EQ(RandomChance(100, 100), 0);
        EXPECT_EQ(RandomChance(0, -5), 0);
        EXPECT_EQ(RandomChance(100, 0), 1);
        EXPECT_EQ(RandomChance(100, -3), 1);
    }
    fixed.value = 249;  // 249 % 100 = 49
    EXPECT_EQ(RandomChance(100, 50), 0);
    EXPECT_EQ(RandomChance(100, 49), 1);
    // The generator belongs to this test, so the engine must let go of it before it leaves scope.
    SetEngineRandom(nullptr);

    // A seeded generator gives a repeatable sequence and roughly the right rate.
    CSeededRandom a(7), b(7);
    SetEngineRandom(&a);
    int hits = 0;
    for (int i = 0; i < 10000; ++i) hits += RandomChance(4, 1);
    SetEngineRandom(&b);
    int again = 0;
    for (int i = 0; i < 10000; ++i) again += RandomChance(4, 1);
    SetEngineRandom(nullptr);
    EXPECT_EQ(hits, again);
    // r % 4 >= 1 holds for three of four remainders, hence about 7500 hits in 10000 draws. The
    // standard deviation is near 43, so 300 leaves a wide margin.
    EXPECT_NEAR(hits, 7500, 300);
}

TEST(EngineUtilsTest, ExtractQuoted) {
    // A lone quote counts as no pair and returns the whole text, while an empty pair returns an
    // empty string. With three quotes the middle one stays in the result.
    const std::pair<const char*, const char*> cases[] = {
        {"say\"hi\"now", "hi"}, {"\"", "\""}, {"a\"b\"c\"d", "b\"c"}, {"plain", "plain"}, {"\"\"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractQuoted(c.first), c.second) << c.first;
}

TEST(EngineUtilsTest, SplitCommaList) {
    std::vector<std::string> list;
    // The empty part between two commas is kept, but a trailing comma adds no part.
    EXPECT_EQ(SplitCommaList("a,,b,", list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "b"}));
    // The list is appended to and the result is its full size: 3 old parts plus "" and "a" make 5.
    EXPECT_EQ(SplitCommaList(",a", list), 5);
    EXPECT_EQ(list[3], "");
    EXPECT_EQ(list[4], "a");
    EXPECT_EQ(SplitCommaList("", list), 5);
}

TEST(EngineUtilsTest, MakeLowerMbcsKeepsDoubleByteCharacters) {
    char text[] = "ABC\xC1\xC3xY";  // 0xC1 0x43 would lower to 0x63 if the trail byte were touched
    // Puts an upper-case ASCII letter in the trail position after 0xC1. It is set apart because a
    // C written straight after \xC1 would be read as another hex digit.
    text[4] = 'C';
    MakeLowerMbcs(text);
    EXPECT_STREQ(text, "abc\xC1" "Cxy");
    char lead[] = "A\xC1";  // a lead byte right before the NUL
    MakeLowerMbcs(lead);
    EXPECT_STREQ(lead, "a\xC1");
}

TEST(EngineUtilsTest, GbkPrefixNeverSplitsACharacter) {
    const char text[] = "ab\xCB\xCE" "c";
    // Three bytes would end between 0xCB and 0xCE, so the prefix falls back to 2; a limit of 4
    // takes the whole character.
    EXPECT_EQ(GbkPrefixLength(text, 5, 3), 2u);
    EXPECT_EQ(GbkPrefixLength(text, 5, 4), 4u);
    EXPECT_EQ(GbkPrefixLength(text, 5, 10), 5u);
}

TEST(EngineUtilsTest, GrowArray) {
    int count = 4;
    int* a = static_cast<int*>(std::calloc(4, sizeof(int)));
    for (int i = 0; i < 4; ++i) a[i] = i + 1;
    a = static_cast<int*>(GrowArray(a, sizeof(int), count, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(count, 8);
    const int expected[] = {1, 2, 3, 4, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], expected[i]);
    a = static_cast<int*>(GrowArray(a, sizeof(int), count, 3));
    EXPECT_EQ(count, 11);
    std::free(a);

    int zero = 0;
    void* b = GrowArray(nullptr, 8, zero, 0);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(zero, 1);
    std::free(b);

    int big = 0x40000000;
    // The block is far smaller than the count claims, so the overflow must be found before any
    // element is copied. The failed call leaves it to the caller to free.
    void* keep = std::malloc(1);
    EXPECT_EQ(GrowArray(keep, 4, big, 0), nullptr);  // count x 2 overflows int
    EXPECT_EQ(big, 0x40000000);
    std::free(keep);
}

TEST(EngineUtilsTest, ExtensionAndBaseName) {
    // In the third case the only dot belongs to the folder, so it must not count as an extension.
    const std::pair<const char*, const char*> ext[] = {
        {"a.B.PPS", ".pps"}, {"noext", ""}, {"dir.d\\file", ""}, {"x/y/z.Imge", ".imge"}};
    for (const auto& c : ext) EXPECT_EQ(GetFileExtension(c.first), c.second) << c.first;
    EXPECT_EQ(GetFileBaseName("res\\pic\\tile.pps"), "tile");
    EXPECT_EQ(GetFileBaseName("a/b.c.d"), "b.c");
    EXPECT_EQ(GetFileBaseName("plain"), "plain");
}

TEST(EngineUtilsTest, TextToIntClamps) {
    EXPECT_EQ(TextToInt("42abc"), 42);
    EXPECT_EQ(TextToInt("-7"), -7);
    EXPECT_EQ(TextToInt("99999999999999"), 2147483647);
    EXPECT_EQ(TextToInt(""), 0);
}

TEST(EngineUtilsTest, LogLineFormat) {
    EXPECT_EQ(GameLogFileName(2024, 3, 5), "Game20240305.log");
    EXPECT_EQ(FormatGameLogLine(2024, 3, 5, 7, 8, 9, "x"), "2024/03/05     07:08:09      x\r\n");
}

class EngineFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel out of each other's
        // logs.
        folder_ = ::testing::TempDir() + "engine_util_" + std::to_string(
#ifdef _WIN32
                      0
#else
                      getpid()
#endif
                      ) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
#ifdef _WIN32
        std::system(("mkdir \"" + folder_ + "\" 2>nul").c_str());
#else
        std::system(("mkdir -p '" + folder_ + "'").c_str());
#endif
        InitLog("Game", 0);
        SetLogFolder(folder_);
        // A log left by an earlier run today would otherwise be appended to and show up in
        // LogText.
        std::remove((folder_ + LogName()).c_str());
    }
    void TearDown() override { SetLogFolder(GetProgramFolder()); }

    std::string LogText() {
        // Binary mode keeps the "\r\n" that the tests look for. A missing file yields an empty
        // string.
        std::ifstream in(folder_ + LogName(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string LogName() {
        std::time_t now = std::time(nullptr);
        std::tm* tm = std::localtime(&now);
        return GameLogFileName(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday);
    }
    std::string folder_;
};

TEST_F(EngineFilesTest, ReadWholeFile) {
    std::size_t len = 99;
    EXPECT_EQ(ReadWholeFile("", &len), nullptr);
    EXPECT_EQ(LogText(), "");  // nothing logged for an empty path

    std::string path = folder_ + "data.bin";
    {
        // The inner scope closes the stream, so all five bytes are on disk before the file is
        // read.
        std::ofstream out(path, std::ios::binary);
        out.write("ab\0cd", 5);
    }
    std::string mixed = path;
    for (char& c : mixed) {
        if (c == '/') c = '\\';
    }
    const std::string before = mixed;
    auto data = ReadWholeFile(mixed.c_str(), &len);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(len, 5u);
    // Six bytes are compared: the five of the file, with its embedded NUL, and the terminator
    // added after them.
    EXPECT_EQ(std::memcmp(data.get(), "ab\0cd\0", 6), 0);
    EXPECT_EQ(mixed, before);

    EXPECT_EQ(ReadFileText((folder_ + "missing.txt").c_str()), nullptr);
    std::string log = LogText();
    EXPECT_NE(log.find("\xCE\xC4\xBC\xFE"), std::string::npos);  // "文件"
    EXPECT_NE(log.find("missing.txt"), std::string::npos);
}

TEST_F(EngineFilesTest, WriteGameLogAppendsLinesAndCutsLongTexts) {
    WriteGameLog("first %d", 1);
    std::string longText(1021, 'x');
    longText += "\xCB\xCE\xCC\xE5";  // the second character would straddle byte 1023
    WriteGameLog("%s", longText.c_str());
    std::string log = LogText();
    std::size_t first = log.find("      first 1\r\n");
    ASSERT_NE(first, std::string::npos);
    // The matched text is 15 bytes: six spaces, "first 1" and the line end. The second line
    // therefore starts at first + 15.
    std::size_t second = log.find("\r\n", first + 15);
    ASSERT_NE(second, std::string::npos);
    std::string line = log.substr(first + 15, second - first - 15);
    ASSERT_GT(line.size(), 29u);
    std::string text = line.substr(29);  // "yyyy/mm/dd     hh:mm:ss      " is 29 bytes
    // 1021 letters and one two-byte character fill exactly the 1023 bytes allowed.
    EXPECT_EQ(text, std::string(1021, 'x') + "\xCB\xCE");
}

TEST(EngineUtilsTest, BlockPoolLayout) {
    CBlockPool pool(16, 32);
    EXPECT_EQ(pool.BlockSize(), 768);
    EXPECT_EQ(pool.BlockCount(), 1);
    ASSERT_NE(pool.FirstBlock(), nullptr);
    EXPECT_EQ(pool.FirstBlock()->size, 768);
    // The one free chunk spans the block less its own 8-byte header: 768 - 8 = 760.
    EXPECT_EQ(pool.FirstBlock()->firstFree->size, 760);
    EXPECT_EQ(pool.FirstBlock()->firstFree->used, 0);
    CBlockPool::Block* second = pool.NewBlock(100);
    CBlockPool::Block* third = pool.NewBlock(-1);
    EXPECT_EQ(pool.FirstBlock()->next, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(pool.ByteCount(), 768 + 100 + 768);
    EXPECT_EQ(pool.BlockCount(), 3);
    // Takes the third block along and must also cut the link from the first. Both second and third
    // dangle from here on.
    pool.FreeBlocks(second);
    EXPECT_EQ(pool.FirstBlock()->next, nullptr);
    EXPECT_EQ(pool.BlockCount(), 1);
    EXPECT_EQ(pool.ByteCount(), 768);
    pool.Destroy();
    EXPECT_EQ(pool.FirstBlock(), nullptr);
    EXPECT_EQ(pool.BlockCount(), 0);
}

// The free function is a plain pointer without a context argument, so the count has to be global.
int g_freed = 0;
void CountingFree(void* p) {
    ++g_freed;
    std::free(p);
}

TEST(EngineUtilsTest, ReleaseOwnedBlockFreesOnce) {
    OwnedBlock block{std::malloc(10), 10, CountingFree};
    ReleaseOwnedBlock(block);
    ReleaseOwnedBlock(block);
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(block.size, 0);
    // Without a free function the block is released with delete[], so the data must come from new
    // char[].
    OwnedBlock plain{new char[4], 4, nullptr};
    ReleaseOwnedBlock(plain);
    EXPECT_EQ(plain.data, nullptr);
}

TEST(EngineUtilsTest, ProgramFolderEndsWithSeparator) {
    const std::string& folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    char last = folder.back();
    EXPECT_TRUE(last == '/' || last == '\\');
    // The name is appended as it is, which is why the folder must end with a separator.
    EXPECT_EQ(MakeProgramPath("x.ini"), folder + "x.ini");
}

}  // namespace

namespace {

TEST(EngineUtilsTest, FileExistsLooksInTheProgramFolder) {
    const char* name = "engine_util_exists.tmp";
    std::string path = MakeProgramPath(name);
    std::remove(path.c_str());
    EXPECT_EQ(FileExists(name), 0);
    { std::ofstream(path) << "x"; }
    EXPECT_EQ(FileExists(name), 1);
    std::remove(path.c_str());
    // An empty name gives the path of the folder itself, which must not pass for a file.
    EXPECT_EQ(FileExists(""), 0);
}

#ifdef _WIN32
TEST(EngineUtilsTest, MainWindowVisibility) {
    EXPECT_TRUE(IsMainWindowVisible());  // none set yet
    // Created without WS_VISIBLE, so the window starts hidden and the next check sees false.
    HWND window = CreateWindowExA(0, "STATIC", "engine", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    SetEngineMainWindow(window);
    EXPECT_FALSE(IsMainWindowVisible());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsMainWindowVisible());
    // Cleared before the window is destroyed, so that the engine holds no dead handle.
    SetEngineMainWindow(nullptr);
    DestroyWindow(window);
}
#endif

}  // namespace
