#include "framework/frame/GameFrameWnd.h"

#include <gtest/gtest.h>

#include "framework/app/CommWaitDlg.h"
#include "utility/net/PostedRecords.h"

namespace {

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        const char* cls = AfxRegisterWndClass(0);
        ASSERT_TRUE(frame.CreateEx(0, cls, "frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    }
    void TearDown() override {
        if (frame.IsWindow()) frame.DestroyWindow();
    }
    CGameFrameWnd frame;
};

TEST_F(FrameTest, ServerMessagesAreTakenOnlyFromTheRegistryAndFreed) {
    auto* origin = new MessageOrigin{};
    auto* packet = new PacketRecord{};
    packet->code = 211028;
    packet->length = 4;
    packet->body = new BYTE[4]();
    RegisterPostedRecords(origin, packet);
    frame.SendMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(origin), reinterpret_cast<LPARAM>(packet));
    EXPECT_FALSE(IsPostedRecords(reinterpret_cast<std::uintptr_t>(origin), reinterpret_cast<std::intptr_t>(packet)));

    // Records that were never registered are neither read nor freed (freeing these would crash).
    MessageOrigin forgedOrigin{};
    PacketRecord forgedPacket{};
    frame.SendMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(&forgedOrigin), reinterpret_cast<LPARAM>(&forgedPacket));
    frame.SendMessage(WM_SERVER_MESSAGE, 0x10, 0x20);
    EXPECT_TRUE(frame.IsWindow());
}

TEST_F(FrameTest, WithoutAnApplicationRecordsAreIgnoredAndCloseDestroys) {
    BYTE bytes[32] = {};
    COPYDATASTRUCT cds = {1, sizeof bytes, bytes};
    frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    frame.SendMessage(0x8615);
    EXPECT_EQ(frame.GetSeatPanelHeight(), 0);
    frame.SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame.IsWindow());
}

}  // namespace
