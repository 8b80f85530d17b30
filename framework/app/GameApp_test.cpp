#include "framework/app/GameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/connection/GameConnection.h"

namespace {

// A connection whose connect and version check answer as a case says, without a network.
class ScriptedConnection : public CGameConnection {
public:
    ScriptedConnection() : CGameConnection(nullptr, 0, 0, 0) {}
    int connects = 1, proxyFailed = 0, versionOk = 1;
    const char* versionText = "";
    int activityConfigs = 0;

    int ConnectServer(const char*, const char*, int, int* failed) override {
        *failed = proxyFailed;
        return connects;
    }
    CString GetProxyHost() override { return "proxy.test"; }
    int CheckVersion(CString& text, int& requiredMajor, int&) override {
        text = versionText;
        if (!versionOk) {
            requiredMajor = 23;
        }
        return versionOk;
    }
    int GetActivityConfig() override { return ++activityConfigs; }
};

class ScriptedApp : public CGameApp {
public:
    ScriptedApp() : CGameApp("mlkp", 21231, 22, 1) {}
    CGameConnection* GetConnection() override { return noConnection ? nullptr : &connection; }
    ScriptedConnection connection;
    bool noConnection = false;
};

std::string WaitText(HWND dialog) {
    char text[256] = "";
    ::GetDlgItemTextA(dialog, kStatusTextId, text, sizeof text);
    return text;
}

TEST(CGameApp, ConnectFailuresShowTheirText) {
    struct Case {
        int connects, proxyFailed, versionOk;
        const char* versionText;
        int result;
        const char* shown;  // the wait dialog's text afterwards
        bool noConnection;  // the game gives no connection object
    };
    const Case cases[] = {
        {0, 1, 1, "", 0, "无法连接代理服务器【proxy.test】，请检查设置是否正确。", false},
        {0, 0, 1, "", 0, "无法连接游戏服务器，请稍后再试。", false},
        {1, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", false},
        {1, 0, 1, "", 1, "正在连接游戏服务器......", false},
        {1, 0, 1, "", 0, "无法连接游戏服务器，请稍后再试。", true},
    };
    for (const Case& c : cases) {
        ScriptedApp app;
        app.connection.connects = c.connects;
        app.connection.proxyFailed = c.proxyFailed;
        app.connection.versionOk = c.versionOk;
        app.connection.versionText = c.versionText;
        app.noConnection = c.noConnection;
        ASSERT_TRUE(app.StartCommThread());
        HWND dialog = app.GetCommThread()->GetWaitDialogWindow();
        EXPECT_EQ(app.ConnectGameServer(), c.result) << c.shown;
        for (int i = 0; i < 200 && WaitText(dialog) != c.shown; ++i) {
            ::Sleep(10);
        }
        EXPECT_EQ(WaitText(dialog), c.shown);
        EXPECT_EQ(app.connection.activityConfigs, c.result);  // asked only after the version check passed
        app.StopCommThread();
    }
}

// A chat pane that keeps the lines appended to it.
class RecordingPane : public CWnd {
public:
    std::vector<std::string> lines;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == 0x85B5) {
            lines.push_back(reinterpret_cast<const char*>(wParam));
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class AppWithChat : public ScriptedApp {
public:
    RecordingPane pane;

protected:
    CWnd* GetChatPane() override { return &pane; }
};

TEST(CGameApp, WelfareConfigFailuresBecomeSystemLinesWithTheDefaultText) {
    AppWithChat app;
    ASSERT_TRUE(app.pane.CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 10, 10, nullptr, nullptr));
    app.ShowWelfareConfigResult(1, "not shown");
    app.ShowWelfareConfigResult(0, "");
    app.ShowWelfareConfigResult(0, nullptr);
    app.ShowWelfareConfigResult(0, "服务器说");
    EXPECT_EQ(app.pane.lines, (std::vector<std::string>{" <z=zr系统通知> <c=255>获取低保活动配置失败!\r\n",
                                                        " <z=zr系统通知> <c=255>获取低保活动配置失败!\r\n",
                                                        " <z=zr系统通知> <c=255>服务器说\r\n"}));
    app.pane.DestroyWindow();
}

// Sorted names, as the folder search gives no order.
std::vector<std::string> Names(const std::vector<CString>& list) {
    std::vector<std::string> names;
    for (const CString& name : list) names.push_back(name.GetString());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CGameApp, SoundFoldersAreTheSubFoldersBeginningWithZeroOrOne) {
    ScriptedApp app;
    const std::string sound = std::string(app.GetAppFolder().GetString()) + "Sound\\";
    const char* folders[] = {"0b", "0a", "1x", "2x", "x0"};
    const auto removeAll = [&] {
        ::DeleteFileA((sound + "0file").c_str());
        for (const char* f : folders) ::RemoveDirectoryA((sound + f).c_str());
        ::RemoveDirectoryA(sound.c_str());
    };
    removeAll();
    std::vector<CString> first, second;
    EXPECT_EQ(app.ListSoundFolders(first, second), -1);  // no Sound folder
    EXPECT_TRUE(first.empty() && second.empty());

    ASSERT_TRUE(::CreateDirectoryA(sound.c_str(), nullptr));
    EXPECT_EQ(app.ListSoundFolders(first, second), 0);  // only "." and ".."
    EXPECT_TRUE(first.empty() && second.empty());

    for (const char* f : folders) ASSERT_TRUE(::CreateDirectoryA((sound + f).c_str(), nullptr)) << f;
    HANDLE file = ::CreateFileA((sound + "0file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    EXPECT_EQ(app.ListSoundFolders(first, second), 0);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"0a", "0b"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"1x"}));
    removeAll();
}

}  // namespace
