/*
 * Runs CHallLink against real windows, each served by a WindowThread, in place of the hall and the
 * wait dialog. For outgoing messages RecordingHall notes what arrives and Log returns a copy for
 * the checks; for incoming ones Sealed enciphers a record with the cipher that the link also uses,
 * and the test passes it in as WM_COPYDATA data. The sign test joins both directions, with the
 * request going to one window and the answer to another.
 */
#include "framework/hall/HallLink.h"

#include <gtest/gtest.h>

#include <mutex>

#include "framework/hall/test_records.h"
#include "framework/hall/test_window_thread.h"

namespace {

// What the hall received.
struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD kind = 0;
    std::vector<BYTE> data;
};

class HallLinkTest : public testing::Test {
protected:
    HallLinkTest() : link(records, cipher) {
        // Needed before anything enciphered is sent: SendEnciphered gives up when Encipher fails
        // for want of a key.
        cipher.SetKey(std::vector<BYTE>(16, 0x5A));
        records.Seat().gameId = 77;
        records.Seat().roomId = 10;
        records.Seat().userId = 5001;
        records.Seat().table = 3;
        records.Seat().chair = 1;
    }
    WindowHandler RecordingHall() {
        return [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            Received r;
            r.message = msg;
            r.wParam = wParam;
            r.lParam = lParam;
            if (msg == WM_COPYDATA) {
                const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
                r.kind = static_cast<DWORD>(cds->dwData);
                // Copied here because the sender's buffer may be gone once the message has been
                // handled.
                r.data.assign(static_cast<const BYTE*>(cds->lpData), static_cast<const BYTE*>(cds->lpData) + cds->cbData);
            }
            // The handler runs on the window's thread while the test reads from its own, so both
            // go through lock.
            std::lock_guard<std::mutex> hold(lock);
            received.push_back(r);
            return 1;
        };
    }
    std::vector<Received> Log() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    // The result points into storage, which has to outlive it and must not be changed while it is
    // in use.
    COPYDATASTRUCT Sealed(DWORD kind, const Bytes& plain, std::vector<BYTE>& storage) {
        cipher.Encipher(plain.data(), plain.size(), storage);
        COPYDATASTRUCT cds;
        cds.dwData = kind;
        cds.cbData = static_cast<DWORD>(storage.size());
        cds.lpData = storage.data();
        return cds;
    }

    // Declared ahead of link, which keeps references to both: members are built in this order and
    // destroyed in reverse.
    CTableRecords records;
    CHallCipher cipher;
    CHallLink link;
    std::mutex lock;
    std::vector<Received> received;
};

TEST_F(HallLinkTest, AttachAndExitReachTheHall) {
    WindowThread hall(RecordingHall());
    link.SetHallWindow(hall.Window());
    // Serves only as a value to find again in wParam and in the exit record.
    HWND frame = reinterpret_cast<HWND>(0x4321);
    link.AttachMainWindow(frame);
    ExitInfo info;
    info.userId = 5001;
    info.disconnectedWhilePlaying = 1;
    link.ReportExitToHall(frame, info);
    const std::vector<Received> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, HALL_MSG_ATTACH);
    EXPECT_EQ(log[0].wParam, reinterpret_cast<WPARAM>(frame));
    EXPECT_EQ(log[0].lParam, 3);
    EXPECT_EQ(log[1].message, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(log[1].kind, HALL_KIND_EXIT_DISCONNECTED);
    ASSERT_EQ(log[1].data.size(), kExitRecordSize);  // plain
    Bytes exit(188);
    // Built from two iterators, the string keeps the record's zero bytes; a C string would end at
    // the first one.
    exit.Text(0, std::string(log[1].data.begin(), log[1].data.end()));
    // ReportExitToHall put the window in itself; info was passed without one.
    EXPECT_EQ(exit.IntAt(0), 0x4321);
    EXPECT_EQ(exit.IntAt(4), 5001);
    EXPECT_EQ(exit.IntAt(24), 1);
}

TEST_F(HallLinkTest, NothingIsSentWithoutAHallOrWhileARestartIsPending) {
    WindowThread hall(RecordingHall());
    link.SetHallWindow(hall.Window());
    // The hall window is real here, so the flag alone holds the exit record back.
    link.SetRestartPending(true);
    link.ReportExitToHall(nullptr, ExitInfo());
    link.SetRestartPending(false);
    link.SetStandaloneMode(true);
    link.AttachMainWindow(nullptr);
    link.ReportExitToHall(nullptr, ExitInfo());
    EXPECT_TRUE(Log().empty());
    link.SetStandaloneMode(false);
    link.SetHallWindow(reinterpret_cast<HWND>(0x7FFF0));  // no such window
    EXPECT_EQ(link.OpenPageThroughHall(nullptr, "http://x", 0), 0);
    EXPECT_FALSE(link.SendRoomSwitch(std::array<BYTE, kRoomSwitchSize>{}));
    EXPECT_EQ(link.RequestSignFromHall(nullptr), "");
    EXPECT_TRUE(Log().empty());
}

TEST_F(HallLinkTest, OpenPageAndRoomSwitchTravelEnciphered) {
    WindowThread hall(RecordingHall());
    link.SetHallWindow(hall.Window());
    EXPECT_EQ(link.OpenPageThroughHall(reinterpret_cast<HWND>(0x22), "http://safe/page", 1), 1);
    std::array<BYTE, kRoomSwitchSize> room{};
    room[0] = 1;
    room[24] = 11;
    EXPECT_TRUE(link.SendRoomSwitch(room));
    const std::vector<Received> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, HALL_KIND_OPEN_PAGE);
    ASSERT_EQ(log[0].data.size(), kOpenPageSize);
    std::vector<BYTE> page;
    ASSERT_TRUE(cipher.Decipher(log[0].data.data(), log[0].data.size(), page));
    // The address starts at offset 20 and ends at its zero byte; the flag is at 16.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.data() + 20)), "http://safe/page");
    EXPECT_EQ(page[16], 1);
    EXPECT_EQ(log[1].kind, HALL_KIND_ROOM_SWITCH);
    EXPECT_EQ(log[1].wParam, 0u);
    std::vector<BYTE> opened;
    ASSERT_TRUE(cipher.Decipher(log[1].data.data(), log[1].data.size(), opened));
    EXPECT_EQ(std::vector<BYTE>(room.begin(), room.end()), opened);
}

TEST_F(HallLinkTest, FrameRecordsAreTakenOnlyFromTheHallAndWhole) {
    WindowThread hall(RecordingHall());
    WindowThread other(RecordingHall());
    link.SetHallWindow(hall.Window());
    // Stores the hall's identity for the sender comparisons below.
    link.AttachMainWindow(nullptr);
    const WPARAM fromHall = reinterpret_cast<WPARAM>(hall.Window());
    const WPARAM fromOther = reinterpret_cast<WPARAM>(other.Window());

    Bytes looker = PlayerBytes(6000, 0, "l", 0, 1);
    std::vector<BYTE> storage;
    COPYDATASTRUCT cds = Sealed(HALL_KIND_LOOKER_ON, looker, storage);
    DWORD kind = 0;
    std::vector<BYTE> record;
    ASSERT_TRUE(link.TakeFrameRecord(fromHall, &cds, kind, record));
    EXPECT_EQ(kind, HALL_KIND_LOOKER_ON);
    EXPECT_EQ(record, looker.vec());
    // Both windows belong to the test's process, so the process id matches and the window value
    // has to tell them apart.
    EXPECT_FALSE(link.TakeFrameRecord(fromOther, &cds, kind, record));
    EXPECT_FALSE(link.TakeFrameRecord(0, &cds, kind, record));

    cds.cbData = 304;  // shorter than a player record
    EXPECT_FALSE(link.TakeFrameRecord(fromHall, &cds, kind, record));
    cds.cbData = 318;
    EXPECT_FALSE(link.TakeFrameRecord(fromHall, &cds, kind, record));
    cds.cbData = 320;
    cds.dwData = HALL_KIND_SIGN_ANSWER;  // not the frame's
    EXPECT_FALSE(link.TakeFrameRecord(fromHall, &cds, kind, record));
    cds.dwData = HALL_KIND_PLAYER_LEFT;
    cds.lpData = nullptr;
    EXPECT_FALSE(link.TakeFrameRecord(fromHall, &cds, kind, record));
    EXPECT_FALSE(link.TakeFrameRecord(fromHall, nullptr, kind, record));
}

TEST_F(HallLinkTest, SignRequestIsAnsweredThroughTheWaitDialog) {
    HWND hallWindow = nullptr;
    std::string answerSign = "sig-5001";
    WindowThread hall([&](HWND self, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != HALL_MSG_SIGN_REQUEST) return 0;
        Bytes answer(272);
        // lParam is the token of the request; at offset 268 it returns to m_signs and finds the
        // waiting call.
        answer.Int(0, 5001).Text(8, answerSign).Int(268, static_cast<std::int32_t>(lParam));
        std::vector<BYTE> storage;
        COPYDATASTRUCT cds = Sealed(HALL_KIND_SIGN_ANSWER, answer, storage);
        // SendMessageA returns after the dialog has handled the record, so storage and cds live
        // long enough on this stack.
        SendMessageA(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                     reinterpret_cast<LPARAM>(&cds));
        return 0;
    });
    hallWindow = hall.Window();
    WindowThread waitDialog([&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_COPYDATA) link.OnHallReply(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return 0;
    });
    link.SetHallWindow(hallWindow);
    link.AttachMainWindow(nullptr);
    EXPECT_EQ(link.RequestSignFromHall(waitDialog.Window(), 60000), "sig-5001");

    // An answer from another window is not heard; the hall's own is.
    const DWORD token = link.SignRequests().Begin(5001);
    Bytes answer(272);
    answer.Int(0, 5001).Text(8, "forged").Int(268, static_cast<std::int32_t>(token));
    std::vector<BYTE> storage;
    COPYDATASTRUCT cds = Sealed(HALL_KIND_SIGN_ANSWER, answer, storage);
    // Content, key and token are right; the sender is the dialog's window and not the hall's.
    EXPECT_FALSE(link.OnHallReply(reinterpret_cast<WPARAM>(waitDialog.Window()), &cds));
    // 256 is 16 bytes short of the full answer. The refusal leaves the token open, as the accepted
    // call below shows.
    cds.cbData = 256;
    EXPECT_FALSE(link.OnHallReply(reinterpret_cast<WPARAM>(hallWindow), &cds));
    cds.cbData = 272;
    EXPECT_TRUE(link.OnHallReply(reinterpret_cast<WPARAM>(hallWindow), &cds));
    // A wait of 0 is enough because the answer was delivered before.
    EXPECT_EQ(link.SignRequests().Wait(token, 0), "forged");
}

}  // namespace
