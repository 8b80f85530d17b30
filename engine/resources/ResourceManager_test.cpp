#include "engine/resources/ResourceManager.h"

#include "utility/base/NameHash.h"
#include "engine/resources/TestResourcePlatform.h"
#include "tests/fixtures/ImageWriter.h"
#include "tests/fixtures/PackWriter.h"
#include "tests/fixtures/PpsWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFolder = "c:\\game\\";

// Builds a 2x2 picture with one frame whose four pixels all hold value, so a test can tell which
// picture was loaded from a single pixel. The six palette bytes make two colours of three bytes
// each, matching paletteCount. The global palette test passes a palette name together with flags
// 2.
std::vector<BYTE> SmallPps(BYTE value, DWORD flags = 4, const std::string& paletteName = "") {
    PpsPicture s;
    s.codec = 3;
    s.flags = flags;
    s.width = 2;
    s.height = 2;
    s.paletteCount = 2;
    s.palette = {1, 2, 3, 4, 5, 6};
    s.paletteName = paletteName;
    PpsFrame f;
    f.pixels.assign(4, value);
    s.frames.push_back(f);
    return WritePps(s);
}

// Stands in for the script host: it keeps every text in order of arrival and answers with result,
// which a test sets to -1 to act out a text that does not compile.
class ScriptSink : public IScriptTextSink {
public:
    int LoadScriptText(const std::string& text) override {
        texts.push_back(text);
        return result;
    }
    std::vector<std::string> texts;
    int result = 1;
};

class ResourceManagerTest : public ::testing::Test {
protected:
    // Relative paths in the tests resolve under kFolder, so files meant for them are put under
    // that prefix in lower case.
    ResourceManagerTest() { manager.SetResourceFolder(kFolder); }
    // Declared before the manager on purpose: members are destroyed in reverse order, so the
    // platform is still there while the manager is torn down.
    ResourcePlatformScope platform;
    CResourceManager manager;
    // Counts the requests to end the process. The recorder returns instead of exiting, which is
    // why calls after a fatal failure still run here.
    int Fatals() const { return static_cast<int>(platform.alerts.exitCodes.size()); }
};

} // namespace

TEST_F(ResourceManagerTest, KindsOfExtensions) {
    struct Case {
        const char* extension;
        const char* kind;
    } cases[] = {
        {".pps", ".imge"}, {".png", ".imge"}, {".wmf", ".imge"},  {".wav", ".sound"}, {".mid", ".sound"},
        {".doc", ".text"}, {".rqi", ".ini"},  {".rmvb", ".vedio"}, {".rqs", ".script"}, {".lua", ".script"},
        {".flv", ".flash"}, {".cgi", ".http"}, {".quad", ".quad"}, {".rqr", ".rqr"},
    };
    // Both sides are hashes: the table maps the hash of an extension to the hash of its kind text,
    // and ".quad" and ".rqr" map to themselves.
    for (const Case& c : cases) EXPECT_EQ(manager.GetCategory(RSHash(c.extension)), RSHash(c.kind)) << c.extension;
    manager.RegisterExtension(".png", ".other"); // the first row stays
    EXPECT_EQ(manager.GetCategory(RSHash(".png")), RSHash(".imge"));
}

// Pins the three hash functions to literal values. Pack entries carry hashes already computed, so
// a changed function would no longer match names to the entries of existing packs.
TEST(ResourceNames, HashesOfKindsTypesAndNames) {
    struct Case {
        const char* text;
        DWORD rs, js, h31; // 0: not checked
    } cases[] = {
        {".imge", 0x53485754u, 0x3d84aff5u, 0x02b99a30u},
        {"button.imge", 0x16b76bd6u, 0x697b206du, 0x946a223eu},
        {".pps", 0x602174b1u, 0, 0},
        {".quad", 0x6d507d8du, 0, 0},
        {".sound", 0x1f280915u, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RSHash(c.text), c.rs) << c.text;
        if (c.js) {
            EXPECT_EQ(JSHash(c.text), c.js) << c.text;
        }
        if (c.h31) {
            EXPECT_EQ(Hash31(c.text), c.h31) << c.text;
        }
    }
}

TEST_F(ResourceManagerTest, SharedFirstHashGoesToTheNextFreeHash) {
    for (const char* f : {"a", "b", "c"}) platform.files.Put(f, {'x'});
    EXPECT_EQ(manager.RegisterEntry(100, 200, 300, "a", 0, 1, 1, 0, 0), 100u);
    // 100 is taken by a different name, so the second hash, 201, becomes the key. The two hashes
    // left over are stored in rotation from there: 301, then 100.
    EXPECT_EQ(manager.RegisterEntry(100, 201, 301, "b", 0, 1, 1, 0, 0), 201u);
    // Both 100 and 201 are held by now, which leaves the third hash.
    EXPECT_EQ(manager.RegisterEntry(100, 201, 302, "c", 0, 1, 1, 0, 0), 302u);
    EXPECT_EQ(manager.FindIdByHashes(100, 200, 300), 100u);
    EXPECT_EQ(manager.FindIdByHashes(100, 201, 301), 201u);
    EXPECT_EQ(manager.FindIdByHashes(100, 201, 302), 302u);
    // Two of the three hashes match stored entries, but a lookup has to match the whole triple, so
    // this name is unknown.
    EXPECT_EQ(manager.FindIdByHashes(100, 201, 303), 0u);
    EXPECT_EQ(Fatals(), 0);
    // Rotation order of the stored hashes.
    ResEntry* b = manager.GetResourceById(201);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->hash2, 301u);
    EXPECT_EQ(b->hash3, 100u);
}

TEST_F(ResourceManagerTest, CollisionEndsTheProcess) {
    int stops = 0;
    manager.SetFatalStopHook([&] { ++stops; });
    // These three entries occupy the keys 1, 2 and 3, which are all the hashes the victim has.
    manager.RegisterEntry(1, 2, 3, "a", 0, 1, 1, 0, 0);
    manager.RegisterEntry(2, 3, 9, "b", 0, 1, 1, 0, 0);
    manager.RegisterEntry(3, 8, 7, "c", 0, 1, 1, 0, 0);
    // The entry at key 1 has the same three numbers, but in the order 1, 2, 3. Order counts, so 1,
    // 3, 2 is another name, and with no free key left the registration is fatal and returns 0.
    EXPECT_EQ(manager.RegisterEntry(1, 3, 2, "victim", 0, 1, 1, 0, 0), 0u);
    EXPECT_EQ(platform.alerts.exitCodes, std::vector<int>{1});
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(platform.alerts.messages.size(), 1u);
    EXPECT_NE(platform.alerts.messages[0].find("未能正确的载入,请重新下载游戏!"), std::string::npos);
    std::string log = ResourcePlatformScope::Log();
    EXPECT_NE(log.find("资源名哈希冲突"), std::string::npos);
    EXPECT_NE(log.find("victim"), std::string::npos);
    EXPECT_NE(log.find("资源载入错误:"), std::string::npos);
}

TEST_F(ResourceManagerTest, ReRegisteringFindsTheNameUnderEveryHash) {
    manager.RegisterEntry(1, 2, 3, "other", 0, 1, 1, 0, 0); // holds the name's first hash
    for (int round = 0; round < 3; ++round) {
        // Round 0 finds key 1 held by another name and settles on 5. Later rounds must recognise
        // the name at 5 and return it; taking the next free hash, 6, would give one name two
        // entries.
        EXPECT_EQ(manager.RegisterEntry(1, 5, 6, "name", 0, 1, 1, 0, 0), 5u) << round;
        EXPECT_EQ(manager.GetResourceCount(), 2);
    }
    EXPECT_EQ(Fatals(), 0);
}

TEST_F(ResourceManagerTest, LooseFilesByNameAndLazyLoading) {
    platform.files.Put(kFolder + "pics\\button.pps", SmallPps(1));
    // With a null name the base name is taken from the path in its original case, "Button",
    // although the stored path is lower-cased. That is why the id hashes "Button.imge" and a
    // lookup of "button" fails below.
    DWORD id = manager.RegisterFile("Pics\\Button.pps", nullptr, ".imge", 0, 1);
    EXPECT_EQ(id, RSHash("Button.imge"));
    ResEntry* entry = manager.GetResourceById(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path, kFolder + "pics\\button.pps");
    EXPECT_EQ(entry->type, RSHash(".pps"));
    ImageRes* image = manager.GetImageByName("Button");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->id, id);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(manager.GetImageByName("button"), nullptr); // names are case-sensitive
    EXPECT_EQ(manager.FindImageId("Button"), id);
    EXPECT_EQ(manager.GetResourceData(12345), nullptr);
    EXPECT_EQ(Fatals(), 0);

    // Unloading frees the decoded picture but leaves the entry in the map, so the entry pointer
    // stays valid and the next access decodes the file again.
    manager.UnloadById(id);
    EXPECT_EQ(entry->data, nullptr);
    EXPECT_NE(manager.GetResourceData(id), nullptr); // loaded again

    // A name given by the caller, an absolute path, and loading at registration.
    platform.files.Put("d:\\x\\Other.pps", SmallPps(2));
    // Relative 0 leaves the resource folder out, and preload 1 loads the picture at once and sets
    // the resident flag. The file is loose, so the packed flag stays clear.
    DWORD other = manager.RegisterFile("d:\\x\\Other.pps", "named", ".imge", 1, 0);
    EXPECT_EQ(other, RSHash("named.imge"));
    EXPECT_NE(manager.GetResourceById(other)->data, nullptr);
    EXPECT_EQ(manager.GetResourceById(other)->flags, kEntryResident);
}

TEST_F(ResourceManagerTest, FailedLoadEndsTheProcess) {
    // Registering a file that does not exist succeeds, because nothing is read when preload is 0;
    // the failure comes with the first access.
    DWORD id = manager.RegisterFile("gone.pps", nullptr, ".imge", 0, 1);
    EXPECT_EQ(manager.GetResourceData(id), nullptr);
    EXPECT_EQ(platform.alerts.exitCodes, std::vector<int>{1});
    EXPECT_NE(ResourcePlatformScope::Log().find("打开失败!"), std::string::npos);
}

TEST_F(ResourceManagerTest, OtherKindsKeepTheirBytes) {
    platform.files.Put(kFolder + "notes.txt", {'h', 'i'});
    DWORD id = manager.RegisterFile("notes.txt", nullptr, ".text", 0, 1);
    const char* text = static_cast<const char*>(manager.GetResourceData(id));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hi");
    // The length was 0 at registration and is filled in by the first read. It counts the two bytes
    // of the file, not the added terminator.
    EXPECT_EQ(manager.GetResourceById(id)->length, 2u);
    // A missing file is a failed load, not an empty success.
    DWORD missing = manager.RegisterFile("missing.txt", nullptr, ".text", 0, 1);
    EXPECT_EQ(manager.GetResourceData(missing), nullptr);
    EXPECT_EQ(Fatals(), 1);
}

TEST_F(ResourceManagerTest, ScriptsGoToTheHostOnEveryAccess) {
    platform.files.Put(kFolder + "main.rqs", {'a', '=', '1'});
    ScriptSink host;
    manager.SetScriptHost(&host);
    DWORD id = manager.RegisterFile("main.rqs", nullptr, ".script", 0, 1);
    // Null is the normal answer for a script, even on success. Nothing is kept in the entry, so
    // each access reads the text and hands it over again.
    EXPECT_EQ(manager.GetResourceData(id), nullptr);
    EXPECT_EQ(manager.GetResourceData(id), nullptr);
    EXPECT_EQ(host.texts, (std::vector<std::string>{"a=1", "a=1"}));
    EXPECT_EQ(Fatals(), 0);
    // The host's refusal counts as a failed load, and so takes the same fatal path as a missing
    // file.
    host.result = -1;
    manager.GetResourceData(id);
    EXPECT_EQ(Fatals(), 1);

    // The fatal path emptied the manager; without a host the load fails too.
    manager.SetScriptHost(nullptr);
    // The old entry went with the fatal release, so the script needs registering again before the
    // access can reach the missing host.
    id = manager.RegisterFile("main.rqs", nullptr, ".script", 0, 1);
    manager.GetResourceData(id);
    EXPECT_EQ(Fatals(), 2);
}

TEST_F(ResourceManagerTest, UseCountAndFullRelease) {
    platform.files.Put(kFolder + "a.pps", SmallPps(1));
    EXPECT_EQ(manager.AddRef(), 1);
    EXPECT_EQ(manager.AddRef(), 2);
    DWORD id = manager.RegisterFile("a.pps", nullptr, ".imge", 1, 1);
    // Takes the use count from 2 to 1, which must leave the loaded picture in place; the second
    // release reaches 0 and empties the manager.
    manager.ReleaseResources();
    EXPECT_NE(manager.GetResourceData(id), nullptr);
    manager.ReleaseResources();
    EXPECT_EQ(manager.GetResourceCount(), 0);
    // An id that is no longer registered gives null without a fatal failure, unlike a registered
    // one that cannot be loaded.
    EXPECT_EQ(manager.GetResourceData(id), nullptr);
    EXPECT_EQ(manager.GetUseCount(), 0u);
}

TEST_F(ResourceManagerTest, NewIdsStartAgainAfterRelease) {
    EXPECT_EQ(manager.NewResourceId(), 19840323u);
    EXPECT_EQ(manager.NewResourceId(), 19840324u);
    for (int i = 0; i < 20; ++i) manager.NewResourceId();
    // Two ids and then twenty more have been handed out, so the next one is the first plus 22.
    EXPECT_EQ(manager.NewResourceId(), 19840323u + 22);
    // No AddRef came before this, and the release still empties the manager and restarts the id
    // sequence.
    manager.ReleaseResources();
    EXPECT_EQ(manager.NewResourceId(), 19840323u);
}

namespace {
// Kept at namespace scope because a block's free function is a plain function pointer and cannot
// capture a counter.
int g_freed = 0;
void CountingFree(BYTE* p) {
    ++g_freed;
    delete[] p;
}
} // namespace

TEST_F(ResourceManagerTest, OwnedBlocks) {
    EXPECT_EQ(manager.FreeBlock(new BYTE[8]), 0u); // unlisted: deleted (ASan checks)
    BYTE* listed = new BYTE[16];
    manager.AddOwnedBlock(listed, 16, &CountingFree);
    // Has no free function of its own and is left listed, so the full release at the end has a
    // block to dispose of.
    manager.AddOwnedBlock(new BYTE[4], 4, nullptr);
    EXPECT_EQ(manager.GetBlockMemoryTotal(), 20u);
    g_freed = 0;
    // Returns the size of the listed block and takes it off the total, which drops from 20 to 4.
    EXPECT_EQ(manager.FreeBlock(listed), 16u);
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(manager.GetBlockMemoryTotal(), 4u);
    manager.ReleaseResources();
    EXPECT_EQ(manager.GetBlockMemoryTotal(), 0u);
}

TEST_F(ResourceManagerTest, PacksLoadedOnceTwiceAndThreeTimes) {
    PackWriter w;
    w.Add("one.imge", ".pps", SmallPps(1));
    w.Add("two.imge", ".pps", SmallPps(2));
    w.Add("words.text", ".txt", {'o', 'k'});
    platform.files.Put("c:\\packs\\a.rqr", w.Build());
    for (int round = 1; round <= 3; ++round) {
        // The second round spells the same path with forward slashes. Names already registered
        // keep their ids, so each round reports 3 entries while the count stays at 3.
        EXPECT_EQ(manager.LoadPack(round == 2 ? "c:/packs/a.rqr" : "c:\\packs\\a.rqr", 0, 0), 3) << round;
        EXPECT_EQ(manager.GetResourceCount(), 3) << round;
    }
    EXPECT_EQ(Fatals(), 0);
    // The reader opens the pack each time; the kept handle is opened once a path.
    EXPECT_EQ(platform.files.Opens("c:\\packs\\a.rqr"), 5);
    ImageRes* two = manager.GetImageByName("two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->pixels[3], 2);
    EXPECT_STREQ(static_cast<const char*>(manager.GetResourceDataByName("words.text")), "ok");
    ResEntry* entry = manager.FindResourceByName("one.imge");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, kEntryPacked);
    EXPECT_EQ(entry->kind, RSHash(".imge"));
}

// Pictures in use point at their entry's picture: loading the pack again keeps it, while the same
// name from another pack replaces it.
TEST_F(ResourceManagerTest, PackLoadedAgainKeepsPicturesInUse) {
    PackWriter first, other;
    first.Add("one.imge", ".pps", SmallPps(1));
    other.Add("one.imge", ".pps", SmallPps(7));
    platform.files.Put("a.rqr", first.Build());
    platform.files.Put("b.rqr", other.Build());
    ASSERT_EQ(manager.LoadPack("a.rqr", 0, 0), 1);
    const DWORD id = manager.FindImageId("one");
    ImageRes* inUse = manager.GetImageByName("one");
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(manager.LoadPack("a.rqr", 0, 0), 1);
    // Preloading an entry that is already loaded adds the resident flag and must not decode it
    // again, since that would replace the picture behind inUse.
    EXPECT_EQ(manager.LoadPack("a.rqr", 0, 1), 1);  // preloading again
    EXPECT_EQ(manager.FindImageId("one"), id);
    EXPECT_EQ(manager.GetImageByName("one"), inUse);
    EXPECT_EQ(inUse->pixels[3], 1);  // still alive (ASan)
    ResEntry* entry = manager.FindResourceByName("one.imge");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, kEntryPacked | kEntryResident);
    // The name is the same but the pack differs, so the entry is redirected and its picture
    // replaced. From here on inUse must not be read.
    EXPECT_EQ(manager.LoadPack("b.rqr", 0, 0), 1);
    ImageRes* replaced = manager.GetImageByName("one");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->pixels[3], 7);
    EXPECT_EQ(manager.GetResourceCount(), 1);
    EXPECT_EQ(Fatals(), 0);
}

TEST_F(ResourceManagerTest, PackTypeFilterAndPreload) {
    PackWriter w;
    w.Add("one.imge", ".pps", SmallPps(1));
    w.Add("text.text", ".txt", {'x'});
    w.Add("two.imge", ".pps", SmallPps(2));
    platform.files.Put("p.rqr", w.Build());
    // The filter is the hash of the extension, not of the kind, and the result counts the entries
    // registered: 2 of the 3.
    EXPECT_EQ(manager.LoadPack("p.rqr", RSHash(".pps"), 1), 2);
    EXPECT_EQ(manager.GetResourceCount(), 2);
    EXPECT_EQ(manager.FindIdByName("text.text"), 0u);
    ResEntry* one = manager.GetResourceById(manager.FindImageId("one"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->flags, kEntryPacked | kEntryResident);
    EXPECT_NE(one->data, nullptr);
}

TEST_F(ResourceManagerTest, PackEntriesPastTheEndAreRefused) {
    PackWriter w;
    w.Add("good.text", ".txt", {'g'});
    // 0xFFFFFFF0 + 0x20 comes to 0x10 in 32 bits, which looks like a range well inside the file,
    // so the bounds check must not be fooled by the wrapped sum.
    w.AddRaw(11, 12, 13, 0xFFFFFFF0u, 0x20, RSHash(".txt")); // offset + length wraps 32 bits
    w.AddRaw(21, 22, 23, 100, 100000, RSHash(".txt"));
    w.AddRaw(31, 32, 33, 0, 0, RSHash(".txt"));               // empty
    platform.files.Put("bad.rqr", w.Build());
    // The good entry and the empty one are registered; the two with bad ranges are skipped without
    // giving up the rest of the pack.
    EXPECT_EQ(manager.LoadPack("bad.rqr", 0, 0), 2);
    EXPECT_FALSE(manager.IsKeyUsed(11));
    EXPECT_FALSE(manager.IsKeyUsed(21));
    const char* empty = static_cast<const char*>(manager.GetResourceData(31));
    // A packed entry of length 0 loads as a buffer holding just the terminator, so empty data can
    // be told from a failed load, which gives null.
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_NE(ResourcePlatformScope::Log().find("passes the end"), std::string::npos);
}

TEST_F(ResourceManagerTest, PackThatCannotBeReadRegistersNothing) {
    std::vector<BYTE> tooShortIndex = PackWriter().Build();
    tooShortIndex[104] = 2; // two entries announced, none present
    platform.files.Put("short.rqr", tooShortIndex);
    for (const char* path : {"absent.rqr", "short.rqr"}) {
        EXPECT_EQ(manager.LoadPack(path, 0, 0), 0) << path;
    }
    // An unreadable pack shows a message for each attempt but does not end the process, unlike a
    // registered resource that fails to load.
    ASSERT_EQ(platform.alerts.messages.size(), 2u);
    EXPECT_EQ(platform.alerts.messages[0], "absent.rqr加载失败!");
    EXPECT_NE(ResourcePlatformScope::Log().find("short.rqr加载失败!"), std::string::npos);
    EXPECT_EQ(Fatals(), 0);
    // The file is not there yet, so this call adds the third message. The same call after the Put
    // also returns 0, so the return value alone does not separate an empty pack from a failed one.
    EXPECT_EQ(manager.LoadPack("empty.rqr", 0, 0), 0);
    platform.files.Put("empty.rqr", PackWriter().Build());
    EXPECT_EQ(manager.LoadPack("empty.rqr", 0, 0), 0);
    EXPECT_EQ(platform.alerts.messages.size(), 3u); // the empty pack is no failure
}

TEST_F(ResourceManagerTest, PackReadAfterTheFileShrankIsAFailure) {
    PackWriter w;
    w.Add("big.text", ".txt", std::vector<BYTE>(1000, 'z'));
    std::vector<BYTE> bytes = w.Build();
    platform.files.Put("s.rqr", bytes);
    ASSERT_EQ(manager.LoadPack("s.rqr", 0, 0), 1);
    // The entry was registered against the full file. Losing the last 10 bytes puts its range past
    // the end, so the range has to be checked again when the data is read.
    bytes.resize(bytes.size() - 10);
    platform.files.Put("s.rqr", bytes);
    EXPECT_EQ(manager.GetResourceDataByName("big.text"), nullptr);
    EXPECT_EQ(Fatals(), 1);
}

TEST_F(ResourceManagerTest, FiveThousandEntryPack) {
    PackWriter w;
    // Each entry holds one digit derived from its number, so a mix-up shows: entry 1234 holds '4'
    // and entry 4999 holds '9'.
    for (int i = 0; i < 5000; ++i) w.Add("r" + std::to_string(i) + ".text", ".txt", {BYTE('0' + i % 10)});
    platform.files.Put("big.rqr", w.Build());
    EXPECT_EQ(manager.LoadPack("big.rqr", 0, 0), 5000);
    EXPECT_EQ(manager.GetResourceCount(), 5000);
    for (int i : {0, 1234, 4999}) {
        const char* data = static_cast<const char*>(manager.GetResourceDataByName("r" + std::to_string(i) + ".text"));
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(data[0], '0' + i % 10);
    }
    EXPECT_EQ(Fatals(), 0);
}

TEST_F(ResourceManagerTest, PackedPicturesOfOtherFormats) {
    std::vector<BYTE> rgb(4 * 4 * 3, 90);
    PackWriter w;
    w.Add("photo.imge", ".jpg", WriteJpg(4, 4, rgb));
    w.Add("icon.imge", ".png", WritePngRgba(1, 1, {1, 2, 3, 4}));
    // Registered like the others, since a pack load without preload decodes nothing; the
    // unsupported format turns fatal when the picture is asked for.
    w.Add("odd.imge", ".ico", {0, 0, 1, 0});
    platform.files.Put("p.rqr", w.Build());
    ASSERT_EQ(manager.LoadPack("p.rqr", 0, 0), 3);
    ImageRes* photo = manager.GetImageByName("photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 4);
    EXPECT_EQ(photo->flags & kImageLocalPalette, 0u);
    ImageRes* icon = manager.GetImageByName("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->flags, kImageTransparent | kImageAlpha);
    EXPECT_EQ(Fatals(), 0);
    EXPECT_EQ(manager.GetImageByName("odd"), nullptr);
    EXPECT_EQ(Fatals(), 1);
    EXPECT_NE(ResourcePlatformScope::Log().find("资源包图片"), std::string::npos);
}

TEST_F(ResourceManagerTest, GlobalPalettes) {
    std::vector<BYTE> colours(16 * 3, 77);
    platform.files.Put(kFolder + "skins\\pal.quad", WriteQuad("common", colours));
    platform.files.Put(kFolder + "skins\\same.quad", WriteQuad("common", std::vector<BYTE>(3, 1)));
    PaletteRes* first = manager.LoadGlobalPalette("Skins\\Pal.quad", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "common");
    EXPECT_EQ(first->count, 16);
    // Palettes are known by the name inside the file, not by its path. "common" is already loaded,
    // so the first object comes back with its 16 colours and the single colour of this file is
    // dropped.
    PaletteRes* second = manager.LoadGlobalPalette("skins\\same.quad", 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->count, 16);
    EXPECT_EQ(manager.FindPalette("common"), first);

    // Missing, or another extension: an empty palette under the empty name.
    platform.files.Put(kFolder + "pal.txt", WriteQuad("txt", colours));
    // The contents are a valid palette, but the extension rules it out. The result is an empty
    // palette rather than null, and it is stored, which makes the count 2.
    PaletteRes* none = manager.LoadGlobalPalette("pal.txt", 1);
    EXPECT_STREQ(none->name, "");
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(manager.GetPaletteCount(), 2);

    // A picture naming the palette shares its colours; palettes also come from packs.
    PackWriter w;
    w.Add("small.quad", ".quad", WriteQuad("small", std::vector<BYTE>(3, 5)));
    w.Add("shared.imge", ".pps", SmallPps(1, 2, "common"));
    w.Add("short.imge", ".pps", SmallPps(1, 2, "small"));
    w.Add("lost.imge", ".pps", SmallPps(1, 2, "nowhere"));
    platform.files.Put("pal.rqr", w.Build());
    // Preloading matters here: a palette reaches the palette map when its entry is loaded, and
    // pictures look it up there by name.
    EXPECT_EQ(manager.LoadPack("pal.rqr", RSHash(".quad"), 1), 1);
    EXPECT_NE(manager.FindPalette("small"), nullptr);
    EXPECT_EQ(manager.LoadPack("pal.rqr", RSHash(".pps"), 0), 3);
    ImageRes* shared = manager.GetImageByName("shared");
    ASSERT_NE(shared, nullptr);
    // Compares addresses: the picture points into the global palette instead of copying it, so the
    // palette has to outlive the picture.
    EXPECT_EQ(shared->palette, first->GetColours());
    EXPECT_EQ(Fatals(), 0);
    // "small" holds one colour (3 bytes) while the picture declares two, so the load is fatal.
    EXPECT_EQ(manager.GetImageByName("short"), nullptr);
    EXPECT_NE(ResourcePlatformScope::Log().find("全局调色板small长度不匹配!"), std::string::npos);
    EXPECT_EQ(manager.GetPaletteCount(), 0); // the fatal path emptied the manager
    // The pictures are registered again because the fatal release removed their entries along with
    // the palettes.
    EXPECT_EQ(manager.LoadPack("pal.rqr", RSHash(".pps"), 0), 3);
    EXPECT_EQ(manager.GetImageByName("lost"), nullptr);
    EXPECT_NE(ResourcePlatformScope::Log().find("全局调色板nowhere未在内存中!"), std::string::npos);
    EXPECT_EQ(Fatals(), 2);
}

TEST_F(ResourceManagerTest, Cursors) {
    CursorHandle first = manager.LoadCursorFile("Cursors\\Hand.cur", "hand", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform.cursors.paths.back(), kFolder + "cursors\\hand.cur");
    // The name decides, not the file: "hand" is taken, so null comes back although a cursor of
    // that name exists, and the stored handle stays.
    EXPECT_EQ(manager.LoadCursorFile("other.cur", "hand", 1), nullptr);
    EXPECT_EQ(manager.GetCursor("hand"), first);
    // Relative 0 passes the path without the resource folder. A load that fails is not stored
    // under its name, so GetCursor finds nothing for it.
    EXPECT_EQ(manager.LoadCursorFile("d:\\missing.ani", "gone", 0), nullptr);
    EXPECT_EQ(platform.cursors.paths.back(), "d:\\missing.ani");
    EXPECT_EQ(manager.GetCursor("gone"), nullptr);
    EXPECT_EQ(manager.GetCursor("never"), nullptr);
    manager.ReleaseResources();
    EXPECT_EQ(manager.GetCursor("hand"), nullptr);
}

TEST_F(ResourceManagerTest, FatalFailureDoesNotStackBoxes) {
    // The box's modal loop runs the engine's timer, whose frame fails again.
    class ReenteringAlerts : public RecordingAlerts {
    public:
        CResourceManager* manager = nullptr;
        DWORD badId = 0;
        void ShowMessage(const std::string& text) override {
            RecordingAlerts::ShowMessage(text);
            // Asks for the bad resource again while the first box is still open. The limit of 5
            // stops the recursion if the manager ever fails to suppress the nested failure.
            if (messages.size() < 5) manager->GetResourceData(badId);
        }
    } alerts;
    SetResourceAlerts(&alerts);
    DWORD id = manager.RegisterFile("gone.pps", nullptr, ".imge", 0, 1);
    alerts.manager = &manager;
    alerts.badId = id;
    manager.GetResourceData(id);
    EXPECT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.exitCodes, std::vector<int>{1});
    // The recorder is a local object, so the fixture's own must be put back before it goes out of
    // scope. An ASSERT above that returned early would skip this.
    SetResourceAlerts(&platform.alerts);
}

TEST_F(ResourceManagerTest, ResourcePathsLowerAsciiOnly) {
    // The folder is given in mixed case because lower-casing applies to the whole joined path, not
    // just to the name.
    manager.SetResourceFolder("C:\\Game\\");
    // "资" is 0xD7 0xCA in GBK; the letters around it are folded, its bytes are not.
    EXPECT_EQ(manager.MakeResourcePath("Skins\\资ABC.PPS"), "c:\\game\\skins\\资abc.pps");
    // The returned value is the folder's length plus one: 3 + 1.
    EXPECT_EQ(manager.SetResourceFolder("abc"), 4);
}

// The exit check runs the call in a child process, so the real EndProcess can be tested without
// ending the test run.
TEST(ResourcePlatform, SystemEndProcessExitsWithTheCode) {
    EXPECT_EXIT(SystemResourceAlerts().EndProcess(1), ::testing::ExitedWithCode(1), "");
}
