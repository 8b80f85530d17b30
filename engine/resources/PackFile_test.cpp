/*
 * Checks the pack reader against packs built in memory and put into a substitute file system that
 * ResourcePlatformScope installs. The tests cover the decoded index, the cursor walk, the effect
 * of the bound on both walking and reading, and the refusal of files too short for their header or
 * index. The platform object has to exist before a CPackFile is made, because the constructor
 * opens its file at once.
 */
#include "engine/resources/PackFile.h"

#include "utility/base/NameHash.h"
#include "engine/resources/TestResourcePlatform.h"
#include "tests/fixtures/PackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Two .pps entries with a .txt between them, so a filtered walk has something to skip. The default
// bound of -1 yields the full count of 3.
std::vector<BYTE> ThreeEntryPack(long long bound = -1) {
    PackWriter w;
    w.Add("a.imge", ".pps", {1, 2, 3});
    w.Add("b.text", ".txt", {4, 5});
    w.Add("c.imge", ".pps", {6});
    w.SetBound(bound);
    return w.Build();
}

} // namespace

TEST(CPackFile, ReadsHeaderAndIndex) {
    ResourcePlatformScope platform;
    platform.files.Put("res\\a.rqr", ThreeEntryPack());
    CPackFile pack("res/a.rqr");
    ASSERT_EQ(pack.IsOpen(), 1);
    EXPECT_EQ(pack.GetPath(), "res\\a.rqr");
    EXPECT_EQ(pack.GetEntryBound(), 3u);
    PackIndexEntry e{};
    pack.GetCurrentEntry(e);
    EXPECT_EQ(e.nameHash1, RSHash("a.imge"));
    EXPECT_EQ(e.nameHash2, JSHash("a.imge"));
    EXPECT_EQ(e.nameHash3, Hash31("a.imge"));
    // The first resource follows the index directly: 176 + 96 = 272.
    EXPECT_EQ(e.offset, 176u + 3 * 32);
    EXPECT_EQ(e.length, 3u);
    EXPECT_EQ(pack.GetCurrentType(), RSHash(".pps"));
}

TEST(CPackFile, WalksTheIndexWithAndWithoutFilter) {
    ResourcePlatformScope platform;
    platform.files.Put("a.rqr", ThreeEntryPack());
    CPackFile pack("a.rqr");
    // The cursor begins on entry 0, so the first step lands on entry 1, the .txt one.
    EXPECT_EQ(pack.NextEntry(0), 1);
    EXPECT_EQ(pack.GetCurrentType(), RSHash(".txt"));
    EXPECT_EQ(pack.NextEntry(RSHash(".txt")), 0); // no later .txt entry: the cursor stays
    EXPECT_EQ(pack.GetCurrentType(), RSHash(".txt"));
    EXPECT_EQ(pack.NextEntry(RSHash(".pps")), 1);
    PackIndexEntry e{};
    pack.GetCurrentEntry(e);
    EXPECT_EQ(e.nameHash1, RSHash("c.imge"));
    EXPECT_EQ(pack.NextEntry(0), 0);
    // Back on entry 0 without reading the file again.
    pack.Rewind();
    EXPECT_EQ(pack.GetCurrentType(), RSHash(".pps"));
}

TEST(CPackFile, BoundLimitsTheWalkAndTheReads) {
    ResourcePlatformScope platform;
    platform.files.Put("a.rqr", ThreeEntryPack(2));
    platform.files.Put("b.rqr", ThreeEntryPack(99)); // above the count: the count
    CPackFile a("a.rqr");
    EXPECT_EQ(a.GetEntryBound(), 2u);
    // The only later .pps entry has index 2, which the bound of 2 shuts out of the walk and, in
    // the next check, out of reading.
    EXPECT_EQ(a.NextEntry(RSHash(".pps")), 0);
    EXPECT_EQ(a.ReadEntryAlloc(2), nullptr);
    CPackFile b("b.rqr");
    EXPECT_EQ(b.GetEntryBound(), 3u);
}

TEST(CPackFile, ReadEntryCapacity) {
    ResourcePlatformScope platform;
    platform.files.Put("a.rqr", ThreeEntryPack());
    CPackFile pack("a.rqr");
    BYTE buffer[3] = {};
    // The entry holds 3 bytes; a capacity of 2 is refused rather than filled in part, and exactly
    // 3 is enough.
    EXPECT_EQ(pack.ReadEntry(0, buffer, 2), 0);
    EXPECT_EQ(pack.ReadEntry(0, buffer, 3), 1);
    EXPECT_EQ(buffer[2], 3);
    std::unique_ptr<BYTE[]> b = pack.ReadEntryAlloc(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[1], 5);
    // The index stays in memory after the file is gone, but the data does not.
    platform.files.Remove("a.rqr");
    EXPECT_EQ(pack.ReadEntry(0, buffer, 3), 0); // opened for each read
}

TEST(CPackFile, RefusesPacksShorterThanTheirIndex) {
    ResourcePlatformScope platform;
    std::vector<BYTE> bytes = ThreeEntryPack();
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"no header", std::vector<BYTE>(bytes.begin(), bytes.begin() + 175)},
        {"index cut", std::vector<BYTE>(bytes.begin(), bytes.begin() + 176 + 3 * 32 - 1)},
    };
    for (const Case& c : cases) {
        platform.files.Put("x.rqr", c.bytes);
        CPackFile pack("x.rqr");
        EXPECT_EQ(pack.IsOpen(), 0) << c.what;
        EXPECT_EQ(pack.GetEntryBound(), 0u) << c.what;
    }
    // The data stays complete and only the entry count at bytes 104 to 107 changes, so the refusal
    // comes from comparing the index size with the file size.
    std::vector<BYTE> huge = bytes;
    huge[104] = 0xFF, huge[105] = 0xFF, huge[106] = 0xFF, huge[107] = 0xFF; // count x 32 passes 32 bits
    platform.files.Put("x.rqr", huge);
    EXPECT_EQ(CPackFile("x.rqr").IsOpen(), 0);
    EXPECT_EQ(CPackFile("missing.rqr").IsOpen(), 0);
}
