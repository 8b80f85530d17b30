// What the panes' Wine tests share: an application whose connection records the chat and call
// requests, and helpers that read the panes' windows.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/GameApp.h"
#include "framework/connection/GameConnection.h"

class RecordingConnection : public CGameConnection {
public:
    RecordingConnection() : CGameConnection(nullptr, 0, 0, 0) {}
    std::vector<std::string> sent;
    int SendChat(const char* text) override {
        sent.push_back(std::string("201210 ") + text);
        return 1;
    }
    int SendChatQuiet(const char* text) override {
        sent.push_back(std::string("201211 ") + text);
        return 1;
    }
    int CallPlayer(int userId) override {
        sent.push_back("201200 " + std::to_string(userId));
        return 1;
    }
};

class PaneTestApp : public CGameApp {
public:
    PaneTestApp() : CGameApp("mlkp", 21231, 22, 1) {}
    CGameConnection* GetConnection() override { return &connection; }
    RecordingConnection connection;
};

inline void PumpMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// A test of panes: the application, and a parent window made before each test and destroyed
// after it with its messages pumped.
class PaneWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "panes", WS_OVERLAPPEDWINDOW, 0, 0, 400, 600, nullptr, nullptr));
    }
    void TearDown() override {
        if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
        PumpMessages();
    }
    template <class Pane>
    Pane* Create(Pane* pane, int height) {
        EXPECT_TRUE(pane->CreateView(parent.m_hWnd, 100));
        pane->OnInitialUpdate();
        pane->MoveWindow(0, 0, 300, height);
        return pane;
    }
    PaneTestApp app;
    CWnd parent;
};

// The length a rich edit reports counts characters, not bytes: read into a large buffer.
inline std::string WindowText(HWND window) {
    std::vector<char> text(16384, '\0');
    ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

inline std::string ListCell(HWND list, int row, int column) {
    char text[128] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}
