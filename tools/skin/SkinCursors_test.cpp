// Under Wine: every cursor of the default skin loads from its Chinese file name with its hot spot.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinManifest.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Wide(const std::string& utf8) {
    // UTF-16 never needs more units than UTF-8 has bytes, so this size plus the terminator
    // suffices. The count returned includes the terminator, hence n - 1; a failed conversion gives
    // an empty string.
    std::wstring out(utf8.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], static_cast<int>(out.size()));
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

TEST(SkinCursors, EveryCursorLoadsWithItsHotSpot) {
    int cursors = 0;
    for (const SkinFileEntry& e : SkinManifest()) {
        if (e.kind != SkinFileKind::Cursor) continue;
        ++cursors;
        std::string path = std::string(LC_PROGRAM_FOLDER) + "/" + e.path;
        for (char& c : path)
            if (c == '/') c = '\\';
        HCURSOR cursor = LoadCursorFromFileW(Wide(path).c_str());
        ASSERT_NE(cursor, nullptr) << e.path;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(cursor, &info)) << e.path;
        // The 5 stands for the slash and a four-character extension, leaving the bare name
        // DrawSkinCursor expects.
        const std::string name = e.path.substr(e.path.rfind('/') + 1, e.path.size() - e.path.rfind('/') - 5);
        int hotX = 0, hotY = 0;
        // The picture is discarded; only the hot spot is compared.
        DrawSkinCursor(name, &hotX, &hotY);
        EXPECT_EQ(static_cast<int>(info.xHotspot), hotX) << e.path;
        EXPECT_EQ(static_cast<int>(info.yHotspot), hotY) << e.path;
        // GetIconInfo creates bitmaps that the caller must delete.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyCursor(cursor);
    }
    // Keeps the test from passing when the manifest lists no cursors.
    EXPECT_EQ(cursors, 4);
}

} // namespace
