#include "framework/app/GameApp.h"

#include <gtest/gtest.h>

#include <string>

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
    CGameConnection* GetConnection() override { return &connection; }
    ScriptedConnection connection;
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
    };
    const Case cases[] = {
        {0, 1, 1, "", 0, "无法连接代理服务器【proxy.test】，请检查设置是否正确。"},
        {0, 0, 1, "", 0, "无法连接游戏服务器，请稍后再试。"},
        {1, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。"},
        {1, 0, 1, "", 1, "正在连接游戏服务器......"},
    };
    for (const Case& c : cases) {
        ScriptedApp app;
        app.connection.connects = c.connects;
        app.connection.proxyFailed = c.proxyFailed;
        app.connection.versionOk = c.versionOk;
        app.connection.versionText = c.versionText;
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

}  // namespace
