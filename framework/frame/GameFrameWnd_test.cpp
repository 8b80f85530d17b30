#include "framework/frame/GameFrameWnd.h"

#include <gtest/gtest.h>

#include "framework/app/CommWaitDlg.h"
#include "platform/mfc/CSingleDocTemplate.h"
#include "platform/mfc/CWinApp.h"
#include "utility/net/PostedRecords.h"

namespace {

// The frame deletes itself with its window.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new CGameFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        window = frame->m_hWnd;
    }
    void TearDown() override {
        if (::IsWindow(window)) ::DestroyWindow(window);
    }
    CGameFrameWnd* frame = nullptr;
    HWND window = nullptr;
};

TEST_F(FrameTest, ServerMessagesAreTakenOnlyFromTheRegistryAndFreed) {
    auto* origin = new MessageOrigin{};
    auto* packet = new PacketRecord{};
    packet->code = 211028;
    packet->length = 4;
    packet->body = new BYTE[4]();
    RegisterPostedRecords(origin, packet);
    frame->SendMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(origin), reinterpret_cast<LPARAM>(packet));
    EXPECT_FALSE(IsPostedRecords(reinterpret_cast<std::uintptr_t>(origin), reinterpret_cast<std::intptr_t>(packet)));

    // Records that were never registered are neither read nor freed (freeing these would crash).
    MessageOrigin forgedOrigin{};
    PacketRecord forgedPacket{};
    frame->SendMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(&forgedOrigin), reinterpret_cast<LPARAM>(&forgedPacket));
    frame->SendMessage(WM_SERVER_MESSAGE, 0x10, 0x20);
    EXPECT_TRUE(::IsWindow(window));
}

TEST_F(FrameTest, WithoutAnApplicationRecordsAreIgnoredAndCloseDestroys) {
    BYTE bytes[32] = {};
    COPYDATASTRUCT cds = {1, sizeof bytes, bytes};
    frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    frame->SendMessage(0x8615);
    EXPECT_EQ(frame->GetSeatPanelHeight(), 0);
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(window));
}

}  // namespace

namespace {

TEST(GameFrame, TheTemplateMakesTheFrameWithTheEmptyViewAndItEndsTheProgram) {
    CWinApp app("test");
    CSingleDocTemplate docTemplate(0, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CGameFrameWnd), RUNTIME_CLASS(CGameView));
    ASSERT_NE(docTemplate.OpenDocumentFile(SW_HIDE), nullptr);
    auto* frame = dynamic_cast<CGameFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->m_hWnd;
    EXPECT_NE(::GetDlgItem(window, static_cast<int>(AFX_IDW_PANE_FIRST)), nullptr);
    EXPECT_EQ(::GetMenu(window), nullptr);
    ::SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window));
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
