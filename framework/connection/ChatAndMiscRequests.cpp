// CGameConnectionCore: chat, calling a player, the round-trip report and the requests without an answer the framework reads.
#include "framework/connection/GameConnectionCore.h"

#include "framework/connection/ConnectionRequests.h"
#include "utility/base/Log.h"

using namespace connection_detail;

// Both chat codes share this 128-byte body: the seat quad in bytes 0 to 15, the machine id in a
// 32-byte field at 16 and the text at 48. The text field is 62 bytes, 61 for the text and one for
// its NUL, so longer text is cut; a null text goes out as an empty one.
int CGameConnectionCore::SendChatRequest(int code, const char* text) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(128);
    FillSeatQuad(body.Data(), app);
    char machineId[32] = {};
    GetMachineId(machineId);
    body.Text(16, 32, machineId);
    body.Text(48, kChatTextLimit + 1, text);
    return SendNoWait(code, body.Data(), body.Length());
}

int CGameConnectionCore::SendChat(const char* text) { return SendChatRequest(kReqChat, text); }

int CGameConnectionCore::SendChatQuiet(const char* text) { return SendChatRequest(kReqChatQuiet, text); }

int CGameConnectionCore::CallPlayer(int userId) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(40);
    FillSeatQuad(body.Data(), app);
    body.Int(16, userId);
    // An unknown player's chair goes out as -1.
    body.Int(20, app->GetPlayerChair(userId));
    return SendNoWait(kReqCallPlayer, body.Data(), body.Length());
}

int CGameConnectionCore::SendRequest201180(int value) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(36);
    FillSeatQuad(body.Data(), app);
    body.Int(16, value);
    return SendNoWait(kReq201180, body.Data(), body.Length());
}

int CGameConnectionCore::ReportRoundTrip() {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    unsigned int mean = 0, longest = 0;
    {
        // The lock must end with this block: SendNoWait below reaches SendRequestAndWait, which
        // takes the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(m_exchangeLock);
        if (m_measured > 0) {
            // Whole milliseconds: 3 replies totalling 500 ms give 166. With nothing measured the
            // division is skipped and both figures stay 0.
            mean = m_totalMs / m_measured;
            longest = m_longestMs;
        }
        // Starts a new period, so each report covers only the replies since the one before.
        m_totalMs = m_measured = m_longestMs = 0;
    }
    Body body(16);
    body.Int(0, app->GetUserId());
    // A mean of 75000 ms is reported as 60000.
    body.Int(4, static_cast<int>(mean < kRoundTripCap ? mean : kRoundTripCap));
    body.Int(8, static_cast<int>(longest < kRoundTripCap ? longest : kRoundTripCap));
    return SendNoWait(kReqRoundTrip, body.Data(), body.Length());
}

int CGameConnectionCore::Send214Request(int code) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(428);
    FillSeatQuad(body.Data(), app);
    // Bytes 16 to 27 stay zero; the name fills 28 to 59 and the machine id 60 to 91.
    body.Text(28, 32, app->GetPlayerName(app->GetUserId()).GetString());
    char machineId[32] = {};
    GetMachineId(machineId);
    body.Text(60, 32, machineId);
    SendNoWait(code, body.Data(), body.Length());
    return 1;
}

int CGameConnectionCore::SendRequest214102() { return Send214Request(kReq214102); }

int CGameConnectionCore::SendRequest214104() { return Send214Request(kReq214104); }
