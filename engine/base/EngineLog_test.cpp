/*
 * Checks the exact layout of log lines and file names, the cutting of long texts, and on Windows
 * the visibility query for the main window.
 */
#include "engine/base/EngineLog.h"

#include "engine/base/testing/EngineLogFolder.h"
#include "platform/compat/compat.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(EngineLog, LogLineFormat) {
    EXPECT_EQ(GameLogFileName(2024, 3, 5), "Game20240305.log");
    EXPECT_EQ(FormatGameLogLine(2024, 3, 5, 7, 8, 9, "x"), "2024/03/05     07:08:09      x\r\n");
}

TEST_F(EngineLogFolder, WriteGameLogAppendsLinesAndCutsLongTexts) {
    WriteGameLog("first %d", 1);
    // 1021 letters and one two-byte character fill the 1023 bytes exactly. The next character has
    // no room and must vanish whole.
    std::string longText(1021, 'x');
    longText += "\xCB\xCE\xCC\xE5";  // the second character would straddle byte 1023
    WriteGameLog("%s", longText.c_str());
    std::string log = LogText();
    std::size_t first = log.find("      first 1\r\n");
    ASSERT_NE(first, std::string::npos);
    // The matched text is 15 bytes long: 6 spaces, 7 for the message and 2 for the line end. The
    // second line starts right after it.
    std::size_t second = log.find("\r\n", first + 15);
    ASSERT_NE(second, std::string::npos);
    std::string line = log.substr(first + 15, second - first - 15);
    ASSERT_GT(line.size(), 29u);
    std::string text = line.substr(29);  // "yyyy/mm/dd     hh:mm:ss      " is 29 bytes
    EXPECT_EQ(text, std::string(1021, 'x') + "\xCB\xCE");
}

#ifdef _WIN32
TEST(EngineLog, MainWindowVisibility) {
    EXPECT_TRUE(IsMainWindowVisible());  // none set yet
    HWND window = CreateWindowExA(0, "STATIC", "engine", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    SetEngineMainWindow(window);
    // The window was created without WS_VISIBLE, so it stays hidden until ShowWindow.
    EXPECT_FALSE(IsMainWindowVisible());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsMainWindowVisible());
    // The stored handle is cleared before the window is destroyed, so it never refers to a dead
    // window.
    SetEngineMainWindow(nullptr);
    DestroyWindow(window);
}
#endif

}  // namespace
