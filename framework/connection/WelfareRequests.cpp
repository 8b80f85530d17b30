// CGameConnectionCore: the welfare family: its configuration and the welfare requests.
#include "framework/connection/GameConnectionCore.h"

#include "framework/connection/ConnectionRequests.h"
#include "utility/base/Log.h"

using namespace connection_detail;

// Asks the server for the welfare configuration or for a welfare amount. The two amount requests
// differ in their code and in whether the machine id is sent; both go through SendWelfareRequest,
// which checks the arguments, lays out the body and reads the reply. A configuration or an amount
// is taken over only from a kResultOk reply that is long enough.
int CGameConnectionCore::QueryWelfareConfig(CString& text, int n, BYTE* config) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    text.Empty();
    Body body(320);
    FillSeatQuad(body.Data(), app);
    body.Int(20, n);
    int length = body.Length(), code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqWelfareConfig, length, body.Data(), code, reply.Ref(), 1)) return 0;
    if (code != kResultOk || !reply.Get() || length <= 0) return 0;
    if (static_cast<std::size_t>(length) < kWelfareConfigSize) {
        text = kShortReplyText;
        return 0;
    }
    std::memcpy(config, reply.Get(), kWelfareConfigSize);
    return 1;
}

// A looker-on, or a b other than 0 and 1, is refused before text and amount are touched. From then
// on amount is 0 unless a complete successful reply sets it, so an old value cannot pass for a new
// one.
int CGameConnectionCore::SendWelfareRequest(CString& text, int code, int a, int b, int& amount,
                                            bool withMachineId) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->GetLookerOnFlag() != 0 || (b != 0 && b != 1)) return 0;
    text.Empty();
    amount = 0;
    Body body(withMachineId ? 136 : 104);
    FillSeatQuad(body.Data(), app);
    // The name field runs from byte 16 to 51 and ends where a begins.
    body.Text(16, 36, app->GetPlayerName(app->GetUserId()).GetString());
    body.Int(52, a);
    body.Int(56, b);
    if (withMachineId) {
        char machineId[32] = {};
        GetMachineId(machineId);
        body.Text(72, 32, machineId);
    }
    int length = body.Length(), resultCode = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, code, length, body.Data(), resultCode, reply.Ref(), 1)) return 0;
    if (resultCode != kResultOk) return 0;
    if (!reply.Ints(length, &amount, 1)) {
        text = kShortReplyText;
        return 0;
    }
    return 1;
}

int CGameConnectionCore::RequestWelfare(CString& text, int a, int b, int& amount) {
    return SendWelfareRequest(text, kReqWelfare, a, b, amount, false);
}

int CGameConnectionCore::RequestWelfareByMachine(CString& text, int a, int b, int& amount) {
    return SendWelfareRequest(text, kReqWelfareByMachine, a, b, amount, true);
}
