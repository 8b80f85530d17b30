#include "framework/frame/GameFrameWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/app/CommWaitDlg.h"
#include "framework/app/GameApp.h"
#include "framework/hall/test_records.h"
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

// A game frame that takes 0x8679 and can hand a record on as the hall dispatch does.
class RecordFrame : public CGameFrameWnd {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == FRAME_MSG_HALL_RECORD_7) {
            taken.assign(reinterpret_cast<const BYTE*>(wParam), reinterpret_cast<const BYTE*>(wParam) + lParam);
            ++count;
            *result = 0;
            return TRUE;
        }
        return CGameFrameWnd::OnWndMsg(message, wParam, lParam, result);
    }
    void HandOn(const BYTE* data, std::size_t length) { OnGameRecord(data, length); }
    std::vector<BYTE> taken;
    int count = 0;
};

TEST(GameFrameRecords, Message8679CarriesOnlyTheRecordBeingHandedOn) {
    auto* frame = new RecordFrame;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    const BYTE record[6] = {7, 0, 0, 0, 1, 2};
    frame->HandOn(record, sizeof record);
    EXPECT_EQ(frame->count, 1);
    EXPECT_EQ(frame->taken, std::vector<BYTE>(record, record + sizeof record));
    // Sent by anyone else, with a pointer of their choice, or with the right pointer afterwards.
    ::SendMessageA(window, FRAME_MSG_HALL_RECORD_7, 0x10, 4);
    ::SendMessageA(window, FRAME_MSG_HALL_RECORD_7, reinterpret_cast<WPARAM>(record), sizeof record);
    EXPECT_EQ(frame->count, 1);
    ::DestroyWindow(window);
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

namespace {

TEST(GameFrame, TheHandedOverTableLoadsTheChairPortraitsBeforeTheEntry) {
    CGameApp app("mlkp", 21231, 22, 1);
    app.Records().Seat().userId = 5001;
    app.Records().Seat().chair = 0;
    Bytes handOver(444);
    Bytes block(176);
    block.Int(8, 2);
    handOver.Append(block);
    for (const auto& player : {std::pair<int, int>(5001, 90011), std::pair<int, int>(5002, 90012)}) {
        Bytes record = PlayerBytes(player.first, player.first - 5001);
        record.Int(72, player.second);
        handOver.Append(record);
    }
    handOver.Append(Bytes(360));
    ASSERT_EQ(app.Records().OnEnterTableData(handOver.data(), handOver.size()).matched, 1);
    auto* frame = new CGameFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    EXPECT_EQ(app.GetPortraitImageIndex(90011), -1);
    frame->SendMessage(FRAME_MSG_TABLE_HANDED_OVER);
    EXPECT_EQ(app.GetPortraitImageIndex(90011), 0);
    EXPECT_EQ(app.GetPortraitImageIndex(90012), 1);
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, window, FRAME_MSG_ENTER_GAME, FRAME_MSG_ENTER_GAME, PM_REMOVE));
    ::DestroyWindow(window);
}

}  // namespace
