// CGameConnectionCore: the safe-box family: opening it, saving and taking silver, the protection password and the silver reward.
#include "framework/connection/GameConnectionCore.h"

#include "framework/connection/ConnectionRequests.h"
#include "utility/base/Log.h"

using namespace connection_detail;

// Builds the silver and safe-box requests, sends them through SendRequestAndWait and turns reply
// codes into a text for the player. Each method tests its preconditions before it touches text,
// then fills a Body, sends it and looks at the code. A 1 from SendRequestAndWait means that an
// answer came, not that the server agreed. length goes in as the request size and comes back as
// the reply size, so reply data must be read against the new value.
int CGameConnectionCore::RequestSilverReward(CString& text, int n) {
    CGameAppServices* app = GetGameApp();
    if (!app || n < 0) return 0;
    text.Empty();
    Body body(192);
    body.Int(0, app->GetUserId());
    body.Int(4, app->GetGameId());
    body.Int(8, app->GetRoomId());
    body.Int(12, app->GetTable());
    body.Int(16, app->GetChair());
    body.Int(20, n);
    char machineId[32] = {};
    GetMachineId(machineId);
    body.Text(28, 32, machineId);
    int length = body.Length(), code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqSilverReward, length, body.Data(), code, reply.Ref(), 1)) return 0;
    int bound = 0;
    switch (code) {
    case kResultOk:
        return 1;
    case kReplyRewardFailed:
        text = "请求处理失败。";
        break;
    case kReplyAboveRoomSilver:
        if (reply.Ints(length, &bound, 1)) {
            text.Format("高于房间最高银子限制【%d两】。", bound);
        } else {
            text = kShortReplyText;
        }
        break;
    case kReplySilverBannedHere:
        text.Format("系统禁止在【%s】里存放银子。", app->GetTitleText().GetString());
        break;
    default:
        GetServiceResultText(text, code);
        break;
    }
    return 0;
}

// Copies the record out only for kResultOk with at least kSafeBoxRecordSize bytes; record needs
// that much room and is left alone otherwise. A success code with 31 of 32 bytes falls through to
// GetSafeBoxResultText and reads as a general failure.
int CGameConnectionCore::OpenSafeBox(CString& text, BYTE* record) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->GetLookerOnFlag() != 0) return 0;
    text = "保险箱打开失败。";
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = SafeBoxQueryBody(app, machineId);
    int length = body.Length(), code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqOpenSafeBox, length, body.Data(), code, reply.Ref(), 1)) return 0;
    if (code == kResultOk && reply.Get() && static_cast<std::size_t>(length) >= kSafeBoxRecordSize) {
        std::memcpy(record, reply.Get(), kSafeBoxRecordSize);
        return 1;
    }
    GetSafeBoxResultText(text, code);
    return 0;
}

// amount is input and output: it is the sum to save, and after a complete kReplyGiftKeepsSilver
// reply it is the sum that may still be saved. resultCode lets the caller tell that case from the
// others.
int CGameConnectionCore::SaveSilverToSafeBox(CString& text, int& amount, int& resultCode) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->CanOfferSafeBox() != 1) return 0;
    text.Empty();
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = SilverTransferBody(app, amount, nullptr, 1, machineId);
    int length = body.Length();
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqSaveSilver, length, body.Data(), resultCode, reply.Ref(), 1)) return 0;
    int v[2] = {};
    switch (resultCode) {
    case kResultOk:
        return 1;
    case kReplySilverBannedHere:
        text.Format("系统禁止在【%s】里存放银子。", app->GetTitleText().GetString());
        break;
    case kReplyNotEnoughSilver: text = "您的划帐数额超过现在拥有的金额。"; break;
    case kReplyGamePlaying: text = "正在玩的游戏不能划帐。"; break;
    case kReplyGameReady: text = "已经准备的游戏不能划帐。"; break;
    case kReplyBelowRoomSilver:
    case kReplyGiftNeedsGames:
    case kReplyGiftNeedsMinutes:
        // The three replies share one length check, because each carries a single int and differs
        // only in its wording.
        if (!reply.Ints(length, v, 1)) {
            text = kShortReplyText;
        } else if (resultCode == kReplyBelowRoomSilver) {
            text.Format("低于房间最低银子限制【%d两】。", v[0]);
        } else if (resultCode == kReplyGiftNeedsGames) {
            text.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", v[0]);
        } else {
            text.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", v[0]);
        }
        break;
    case kReplyGiftKeepsSilver:
        if (!reply.Ints(length, v, 2)) {
            text = kShortReplyText;
        } else {
            // What may still be saved: held minus kept, never below 0.
            const long long allowed = static_cast<long long>(v[0]) - v[1];
            // With 5000 held and 2000 to keep, amount becomes 3000; with 1000 held it becomes 0. A
            // negative v[1] could push the difference past the int range, so it is computed in 64
            // bits and capped before the cast.
            amount = allowed > 0 ? static_cast<int>(allowed < 2147483647 ? allowed : 2147483647) : 0;
            text.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)", amount,
                        v[1]);
        }
        break;
    default:
        GetSafeBoxResultText(text, resultCode);
        break;
    }
    return 0;
}

// Passes the caller's answer into the body, where saving passes nullptr, and leaves amount as it
// is. Success sets a text here, while saving returns with text empty.
int CGameConnectionCore::TakeSilverFromSafeBox(CString& text, int amount, const BYTE* answer) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->CanOfferSafeBox() != 1) return 0;
    text.Empty();
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = SilverTransferBody(app, amount, answer, 2, machineId);
    int length = body.Length(), code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqTakeSilver, length, body.Data(), code, reply.Ref(), 1)) return 0;
    const CString title = app->GetTitleText();
    int v[2] = {};
    long long moved = 0, limit = 0;
    switch (code) {
    case kResultOk:
        text = "银子已经成功划入您指定的游戏。";
        return 1;
    case kReplySilverBannedHere: text.Format("系统禁止在【%s】里存放银子。", title.GetString()); break;
    case kReplyNotEnoughSilver: text = "您的保险箱里的银子不够。"; break;
    case kReplyGamePlaying: text = "正在玩的游戏不能划帐。"; break;
    case kReplyGameReady: text = "已经准备的游戏不能划帐。"; break;
    case kReplyAboveRoomSilver:
        if (reply.Ints(length, v, 1)) {
            text.Format("高于房间最高银子限制【%d两】。", v[0]);
        } else {
            text = kShortReplyText;
        }
        break;
    case kReplyWrongProtectAnswer: text = "保护密码计算结果错误。"; break;
    case kReplyProtectAnswerBlocked: text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; break;
    case kReplyDailyTransferLimit:
        if (!reply.Ints(length, v, 2)) {
            text = kShortReplyText;
        } else {
            // v[0] is what was already moved today and v[1] is the limit: 800 of 1000 leaves 200.
            // A difference of exactly 0 counts as used up.
            const long long left = static_cast<long long>(v[1]) - v[0];
            if (left > 0) {
                text.Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%lld两。", title.GetString(),
                            v[1], left);
            } else {
                text.Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。",
                            title.GetString(), v[1]);
            }
        }
        break;
    case kReplyMonthlyTransferLimit:
        // Both amounts are 64-bit with the low half first: the ints 6 and 1 make 4294967302. A
        // reply of 12 bytes passes the first read and fails the second.
        if (!ReadInt64(reply.Get(), length, 0, moved) || !ReadInt64(reply.Get(), length, 8, limit)) {
            text = kShortReplyText;
        } else if (limit > moved) {
            // Amounts from the server: what is left saturates instead of overflowing.
            const long long left = moved < 0 && limit > LLONG_MAX + moved ? LLONG_MAX : limit - moved;
            // LLONG_MAX + moved is evaluated only for a negative moved, so that sum cannot
            // overflow. For the lowest 64-bit moved it is -1, and any limit above that saturates.
            text.Format("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。", limit, left);
        } else {
            text.Format("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。", limit);
        }
        break;
    default:
        GetSafeBoxResultText(text, code);
        break;
    }
    return 0;
}

// Follows the same pattern as OpenSafeBox, but also hands the reply code to the caller. answer
// needs room for kProtectAnswerSize bytes and is written only on success.
int CGameConnectionCore::QueryProtectPassword(CString& text, BYTE* answer, int& resultCode) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    text.Empty();
    // SendRequestAndWait leaves the code alone when a request cannot be sent, so without this line
    // the caller would still see the value of an earlier call.
    resultCode = 0;
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = SafeBoxQueryBody(app, machineId);
    int length = body.Length();
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqProtectPassword, length, body.Data(), resultCode, reply.Ref(), 1)) {
        return 0;
    }
    if (resultCode == kResultOk && reply.Get() && static_cast<std::size_t>(length) >= kProtectAnswerSize) {
        std::memcpy(answer, reply.Get(), kProtectAnswerSize);
        return 1;
    }
    GetSafeBoxResultText(text, resultCode);
    return 0;
}
