// A welfare claim against the loopback server under Wine: the offer, the configuration request,
// the safe box and the grant travel over the real connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/connection/GameConnection.h"
#include "framework/connection/test_app.h"
#include "game/dialogs/WelfareDlg.h"
#include "game/dialogs/testing/RecordingWelfareHost.h"
#include "utility/base/Settings.h"
#include "utility/net/testing/TestCodes.h"
#include "utility/net/proxy/service_port.h"

namespace {

using namespace welfare;

// The welfare host over a given connection; the scene and the windows are recorded.
class RoundTripHost : public RecordingWelfareHost<CGameWelfareHost> {
public:
    explicit RoundTripHost(CGameConnectionCore& connection) : m_connection(connection) {}
    // Chosen to lie below half the line of 1000, so both the automatic attempt and the button can
    // succeed while the safe box is empty.
    int silver = 400;

    bool IsLookerOn() override { return false; }
    bool IsGameRunning() override { return false; }
    bool IsOwnChairReady() override { return false; }
    int GetUserId() override { return 1001; }
    int GetOwnSilver() override { return silver; }
    // Lets TryAutoApply go straight on to the check instead of putting the attempt off.
    bool IsTableTimerRunning() override { return false; }

protected:
    CGameConnectionCore* Connection() override { return &m_connection; }

private:
    CGameConnectionCore& m_connection;
};

std::vector<BYTE> Offer() {
    const std::int32_t values[9] = {1001, 12, 3, 1, 6, 3, 1000, 2000, 1};
    std::vector<BYTE> body(36);
    for (int i = 0; i < 9; ++i) StoreLe32(&body[4 * i], static_cast<std::uint32_t>(values[i]));
    return body;
}

TEST(WelfareRoundTrip, AGameEndClaimsTheGrantAndAFullerSafeBoxIsRefused) {
    ASSERT_TRUE(AfxSocketInit());
    CQepClientSock::RegisterSocketWindowClass();
    KeySettings keys;
    std::string error;
    ASSERT_TRUE(LoadKeySettings(LC_SETTINGS_FILE, keys, error)) << error;
    const int port = ReadServicePort("LC_SERVER_PORT_FILE");
    ASSERT_GT(port, 0);
    TestApp app;
    {
        // The inner block destroys welfare, host and connection, in that order, before the socket
        // window class and Winsock are released. The worker is thus joined while its host still
        // exists.
        CGameConnection connection(nullptr, 0, 0, 0);
        ASSERT_EQ(connection.SetCipherKey(keys.serverKey.data(), static_cast<int>(keys.serverKey.size())), 1);
        int proxyFailed = 0;
        ASSERT_EQ(connection.ConnectServer("", "127.0.0.1", port, &proxyFailed), 1);
        RoundTripHost host(connection);
        CWelfare welfare(host);
        const std::vector<BYTE> offer = Offer();
        ASSERT_TRUE(welfare.SetWelfareRecord(offer.data(), offer.size()));
        EXPECT_EQ(host.shown, std::vector<std::string>{"button"});

        // The attempt is then called directly, without waiting for the worker's one-second step;
        // TryAutoApply clears the flag again.
        welfare.OnGameEnd();
        welfare.TryAutoApply();  // 400 of a half line of 500, an empty safe box
        // 1600 is what lifts the 400 in the game to the top-up of 2000.
        EXPECT_EQ(host.applied, (std::vector<std::pair<int, int>>{{1, 1600}}));
        EXPECT_EQ(host.cache.userId, 1001);
        EXPECT_EQ(host.cache.config.line, 1000);

        host.shown.clear();
        welfare.OnWelfareButton();
        // The host's silver stays at 400 after the grant, and the button uses the whole line: 400
        // + 0 is below 1000.
        EXPECT_EQ(host.shown, std::vector<std::string>{"offer"});

        // From now on the safe box holds 700.
        const std::vector<BYTE> script = Ints({200040, 10, 0, 700, 0, 0, 0, 0, 0, 0});
        CString text;
        int length = static_cast<int>(script.size()), code = 0;
        BYTE* reply = nullptr;
        ASSERT_EQ(connection.SendRequestAndWait(text, TEST_SET_REPLY, length, script.data(), code, reply, 1), 1);
        // The reply buffer belongs to the caller.
        delete[] reply;
        host.shown.clear();
        welfare.OnWelfareButton();
        // 400 alone is not above 1000, so the safe box is asked; 400 + 700 = 1100 is no longer
        // below the line.
        EXPECT_EQ(host.shown, std::vector<std::string>{"denied:您该游戏中和保险箱总银两为1100两"});
        connection.Disconnect();
    }
    CQepClientSock::UnregisterSocketWindowClass();
    WSACleanup();
}

}  // namespace
