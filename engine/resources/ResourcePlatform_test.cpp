// The system implementations: files by GBK paths in the program folder, and cursors.
#include "engine/resources/ResourcePlatform.h"

#include "engine/base/EngineFiles.h"
#include "engine/base/EnginePlatform.h"
#include "tests/fixtures/ImageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <thread>
#endif

namespace {

// Writes a file whose name holds Chinese characters (given in UTF-8 and UTF-16) in the
// program folder, as the system names it on disk.
void WriteNamed(const char* utf8Name, const wchar_t* wideName, const std::vector<BYTE>& bytes) {
#ifdef _WIN32
    (void)utf8Name;
    wchar_t folder[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    std::wstring path(folder, n);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + wideName;
    std::FILE* f = _wfopen(path.c_str(), L"wb");
#else
    (void)wideName;
    std::FILE* f = std::fopen((GetProgramFolder() + utf8Name).c_str(), "wb");
#endif
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

TEST(SystemResourceFiles, OpensGbkPathsWithEitherSeparator) {
    WriteNamed(u8"资源测试.bin", L"资源测试.bin", {1, 2, 3, 4, 5});
    // The narrow literal is GBK.
    const std::string path = GetProgramFolder() + "资源测试.bin";
    std::unique_ptr<IResourceFile> file = SystemResourceFiles().Open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 5u);
    BYTE b[3] = {};
    EXPECT_TRUE(file->ReadAt(2, b, 3));
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[2], 5);
    EXPECT_FALSE(file->ReadAt(3, b, 3)); // short
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    EXPECT_NE(SystemResourceFiles().Open(slashed), nullptr);
    EXPECT_EQ(SystemResourceFiles().Open(GetProgramFolder() + "没有.bin"), nullptr);
    std::vector<BYTE> all;
    EXPECT_TRUE(ReadWholeResourceFile(path, all));
    EXPECT_EQ(all, (std::vector<BYTE>{1, 2, 3, 4, 5}));
}

TEST(SystemResourceFiles, FolderNamesAreGbkAndPathsFindTheirFilesWhateverTheCase) {
    WriteNamed(u8"大小写Case.bin", L"大小写Case.bin", {7});
    // The listing names the file as the engine writes it (GBK), so that it opens again by it.
    bool listed = false;
    for (const std::string& name : ListFolderFiles(GetProgramFolder())) listed = listed || name == "大小写Case.bin";
    EXPECT_TRUE(listed);
    // The resource manager lower-cases its paths, as Windows ignores the case of names.
    std::unique_ptr<IResourceFile> file = SystemResourceFiles().Open(GetProgramFolder() + "大小写case.BIN");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 1u);
}

#ifdef _WIN32
TEST(SystemCursorLoader, LoadsCursorFilesByGbkPath) {
    const struct {
        const wchar_t* wide;
        const char* name;
        std::vector<BYTE> bytes;
        DWORD hotX, hotY;
    } cases[] = {
        {L"光标.cur", "光标.cur", WriteCursor(5, 9), 5, 9},
        {L"抓牌.ani", "抓牌.ani", WriteAnimatedCursor(7, 3, 3, 10), 7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNamed(nullptr, c.wide, c.bytes);
        CursorHandle cursor = SystemCursorLoader().LoadCursorFile(GetProgramFolder() + c.name);
        ASSERT_NE(cursor, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(static_cast<HCURSOR>(cursor), &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.hotX);
        EXPECT_EQ(info.yHotspot, c.hotY);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
    EXPECT_EQ(SystemCursorLoader().LoadCursorFile(GetProgramFolder() + "没有.cur"), nullptr);
}

// The message box of this process: other test programs may show boxes on the same desktop.
BOOL CALLBACK FindOwnBox(HWND wnd, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    wchar_t cls[16] = {};
    GetClassNameW(wnd, cls, 16);
    if (pid != GetCurrentProcessId() || std::wstring(cls) != L"#32770" || !IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = wnd;
    return FALSE;
}

HWND FindOwnMessageBox() {
    HWND found = nullptr;
    EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(SystemResourceAlerts, ShowsTheGbkTextInAnOkBox) {
    // Another thread reads the box's text and presses its OK button. It keeps looking until the box
    // is there (a loaded machine may take seconds to show it); the box blocks until it is closed.
    std::atomic<bool> seen{false};
    std::wstring text;
    std::thread closer([&] {
        for (int i = 0; i < 6000 && !seen; ++i) {
            if (HWND box = FindOwnMessageBox()) {
                wchar_t buffer[256] = {};
                GetDlgItemTextW(box, 0xFFFF, buffer, 256);
                text = buffer;
                seen = true;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(10);
        }
    });
    SystemResourceAlerts().ShowMessage("资源:a.pps未能正确的载入,请重新下载游戏!");
    closer.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(text, L"资源:a.pps未能正确的载入,请重新下载游戏!");
}
#else
TEST(SystemCursorLoader, HasNoCursorsOffWindows) {
    EXPECT_EQ(SystemCursorLoader().LoadCursorFile(GetProgramFolder() + "any.cur"), nullptr);
}
#endif
