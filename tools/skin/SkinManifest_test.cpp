/*
 * Checks the skin on disk against the manifest in both directions: each listed file must exist and
 * pass the check for its kind, and each file below skins and sound must be listed. Pictures, loose
 * or packed, go through ExpectPicture. A further test compares the tile halves used for drawing
 * with the rules' table of kinds. ASSERT ends the function it stands in, so a failed one in the
 * first test's body also skips the entries after it, while EXPECT lets the rest run.
 */
#include "tools/skin/SkinManifest.h"

#include "utility/base/NameHash.h"
#include "engine/resources/ImageDecode.h"
#include "engine/resources/PackFile.h"
#include "engine/resources/PpsDecoder.h"
#include "game/rules/Tiles.h"
#include "platform/audio/SoundDecode.h"
#include "platform/skin/SkinFile.h"
#include "tools/skin/SkinArt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

fs::path Program() { return fs::u8path(LC_PROGRAM_FOLDER); }

// Reads raw bytes without skipping whitespace. A file that cannot be opened gives an empty vector,
// not an error, so the caller checks for a regular file first.
std::vector<BYTE> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture decodes to the manifest's size and frames, and is not blank.
void ExpectPicture(const std::vector<BYTE>& bytes, const SkinFileEntry& e, const std::string& what) {
    ImageRes image{};
    std::string error;
    ASSERT_NE(DecodePps(bytes.data(), bytes.size(), image, nullptr, &error), 0u) << what << ": " << error;
    EXPECT_EQ(image.width, e.width) << what;
    EXPECT_EQ(image.height, e.height) << what;
    EXPECT_EQ(image.frameCount, e.frames) << what;
    for (int k = 0; k < image.frameCount; ++k) {
        const BYTE* frame = image.Frame(k);
        int opaque = 0;
        // Pixels take four bytes with alpha last, so pixel 2 has its alpha at byte 11. One pixel
        // above 128 is enough for a frame to pass, but each frame needs one.
        for (int i = 0; i < image.width * image.height; ++i) opaque += frame[4 * i + 3] > 128;
        EXPECT_GT(opaque, 0) << what << " frame " << k << " is blank";
    }
    FreeImageContents(image);
}

void ExpectRiffCursor(const std::vector<BYTE>& bytes, const std::string& what) {
    ASSERT_GT(bytes.size(), 12u) << what;
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0) << what;
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "ACON", 4), 0) << what;
    // The size field is little-endian and leaves out the first 8 bytes: a file of 1000 bytes
    // stores 992. The top byte is widened before the shift because 24 places could reach the sign
    // bit of an int.
    std::uint32_t riff = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<std::uint32_t>(bytes[7]) << 24);
    EXPECT_EQ(riff + 8, bytes.size()) << what;
}

TEST(SkinManifest, EveryFileExistsAndDecodes) {
    for (const SkinFileEntry& e : SkinManifest()) {
        SCOPED_TRACE(e.path);
        const fs::path path = Program() / fs::u8path(e.path);
        // Folders are dealt with before the regular-file check, which they would fail; the case in
        // the switch only completes the list of kinds.
        if (e.kind == SkinFileKind::Folder) {
            EXPECT_TRUE(fs::is_directory(path));
            continue;
        }
        ASSERT_TRUE(fs::is_regular_file(path)) << "missing";
        const std::vector<BYTE> bytes = ReadAll(path);
        switch (e.kind) {
        case SkinFileKind::Picture: ExpectPicture(bytes, e, e.path); break;
        case SkinFileKind::Bitmap:
        case SkinFileKind::Png:
        case SkinFileKind::Icon: {
            ImageRes image{};
            image.key = kDefaultKeyColour;
            const std::string ext = path.extension().string();
            ASSERT_EQ(DecodeImageFile(bytes.data(), bytes.size(), ext, image), 1);
            EXPECT_EQ(image.width, e.width);
            EXPECT_EQ(image.height, e.height);
            FreeImageContents(image);
            break;
        }
        case SkinFileKind::Palette: {
            PaletteRes palette{};
            palette.LoadQuadBlock(bytes.data(), bytes.size());
            EXPECT_EQ(palette.count, 256);
            break;
        }
        case SkinFileKind::Cursor: ExpectRiffCursor(bytes, e.path); break;
        case SkinFileKind::Wave: {
            DecodedSound sound;
            std::string error;
            ASSERT_TRUE(DecodeWave(bytes.data(), bytes.size(), sound, &error)) << error;
            // More than a hundredth of a second is needed: at 22050 Hz that means at least 221
            // frames.
            EXPECT_GT(sound.Frames(), static_cast<std::size_t>(sound.rate / 100));
            int loudest = 0;
            for (std::int16_t s : sound.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
            EXPECT_GT(loudest, 3000) << "silent";
            break;
        }
        case SkinFileKind::Music:
            ASSERT_GT(bytes.size(), 22u);
            EXPECT_EQ(std::memcmp(bytes.data(), "MThd", 4), 0);
            EXPECT_EQ(std::memcmp(bytes.data() + 14, "MTrk", 4), 0);
            // 22 bytes come before the track data: a 14-byte header, MTrk and a 4-byte length. As
            // length plus 22 must equal the file size, a second track or trailing bytes fail.
            EXPECT_EQ((bytes[18] << 24 | bytes[19] << 16 | bytes[20] << 8 | bytes[21]) + 22u, bytes.size());
            break;
        case SkinFileKind::Script: {
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_NE(text.find("脚本开始 "), std::string::npos);  // GBK, as the literal
            EXPECT_NE(text.find("脚本结束;"), std::string::npos);
            break;
        }
        case SkinFileKind::Ini: {
            CSkinFile skin;
            ASSERT_TRUE(skin.Open(path.string()));
            for (const char* key : {"CommDlgBK", "SplitterVerBK", "SplitterHorBK", "Operate2BK", "DialogBK"}) {
                const std::string picture = skin.BitmapPath(key);
                EXPECT_FALSE(picture.empty()) << key;
                EXPECT_TRUE(fs::is_regular_file(picture)) << key << " " << picture;
            }
            break;
        }
        case SkinFileKind::Pack: {
            CPackFile pack(path.string());
            ASSERT_EQ(pack.IsOpen(), 1);
            std::set<std::string> found;
            for (const SkinFileEntry& p : SkinPackPictures()) {
                const std::string name = p.path + ".imge";
                // The pack is searched by hashes and not by name, so all three must match, for
                // example those of picExchangeAct.imge. The loop does not stop at a match, so a
                // second entry with the same hashes is checked as well.
                for (DWORD i = 0; i < pack.GetEntryBound(); ++i) {
                    const PackIndexEntry& entry = pack.GetEntry(i);
                    if (entry.nameHash1 != RSHash(name.c_str()) || entry.nameHash2 != JSHash(name.c_str()) ||
                        entry.nameHash3 != Hash31(name.c_str()))
                        continue;
                    EXPECT_EQ(entry.type, RSHash(".pps"));
                    const std::unique_ptr<BYTE[]> data = pack.ReadEntryAlloc(i);
                    ASSERT_TRUE(data);
                    ExpectPicture(std::vector<BYTE>(data.get(), data.get() + entry.length), p, p.path);
                    found.insert(p.path);
                }
            }
            // A picture without an entry leaves the set short. Entries the list does not name are
            // not reported.
            EXPECT_EQ(found.size(), SkinPackPictures().size());
            break;
        }
        case SkinFileKind::Folder: break;
        }
    }
}

// The folder holds nothing the manifest does not list: a picture the client is to load must be
// named there, so that the manifest stays the one list.
TEST(SkinManifest, TheFolderHoldsOnlyManifestFiles) {
    std::set<std::string> listed;
    for (const SkinFileEntry& e : SkinManifest()) listed.insert(e.path);
    for (const char* folder : {u8"skins", u8"sound"})
        for (const auto& item : fs::recursive_directory_iterator(Program() / folder)) {
            if (!item.is_regular_file()) continue;
            // The generic form uses / on Windows too and is UTF-8, which is how the manifest
            // writes its paths; with backslashes no file would be found in the set.
            const std::string relative = fs::relative(item.path(), Program()).generic_u8string();
            EXPECT_TRUE(listed.count(relative)) << relative << " is not in the manifest";
        }
}

TEST(SkinManifest, PathsAreUnique) {
    std::set<std::string> seen;
    for (const SkinFileEntry& e : SkinManifest()) EXPECT_TRUE(seen.insert(e.path).second) << e.path;
}

// The tiles are drawn from their halves: each kind's two halves add up to its points and carry
// its red pips.
TEST(SkinArt, TileHalvesAgreeWithTheKindTable) {
    for (int kind = 0; kind < lc::kKindCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(kTileHalves[kind][0] + kTileHalves[kind][1], lc::GetKindPoints(kind));
        EXPECT_EQ(RedPipsOfHalf(kind, 0) + RedPipsOfHalf(kind, 1), lc::GetKindRedPips(kind));
        // The smaller half comes first, so a tile of 2 and 5 is stored in that order and must
        // count 7 points.
        EXPECT_LE(kTileHalves[kind][0], kTileHalves[kind][1]);
    }
}

} // namespace
