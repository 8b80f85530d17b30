#include "framework/connection/GameConnectionCore.h"

#include "framework/connection/ConnectionRequests.h"
#include "utility/base/Log.h"

using namespace connection_detail;

CGameConnectionCore::CGameConnectionCore() {}

CGameConnectionCore::~CGameConnectionCore() {}

CGameAppServices* CGameConnectionCore::GetGameApp() { return CGameAppServices::GetCurrent(); }

// Outcomes:
//   not connected                      0, code 1031, "与服务器连接断开。"
//   not sent                           0, code unchanged, "请求发送失败。"
//   no reply in time, or closed        0, code 1030, "请求处理超时。"
//   reply 60031                        0, code 60031, the reply's own text; no body, length 0
//   any other reply                    1, its code, GetResultText; its body and length
//   sent without waiting (wait 0)      1, code 0, text unchanged; no body, length 0
int CGameConnectionCore::SendRequestAndWait(CString& text, int code, int& length, const BYTE* body,
                                            int& resultCode, BYTE*& replyBody, int wait) {
    std::lock_guard<std::mutex> lock(m_exchangeLock);
    if (!IsServerConnected()) {
        resultCode = kResultNotConnected;
        text = "与服务器连接断开。";
        return 0;
    }
    const DWORD timeoutMs = static_cast<DWORD>(GetRequestTimeout(code)) * 1000;
    const DWORD start = GetTickCount32();
    int replyCode = 0;
    BYTE* reply = nullptr;
    int replyLength = 0;
    bool timedOut = false;
    if (!ExchangeRequest(code, body, length, wait != 0, timeoutMs, replyCode, reply, replyLength, timedOut)) {
        if (timedOut) {
            resultCode = kResultTimedOut;
            text = "请求处理超时。";
        } else {
            text = "请求发送失败。";
        }
        return 0;
    }
    if (wait == 0) {
        delete[] reply;
        resultCode = 0;
        replyBody = nullptr;
        length = 0;
        return 1;
    }
    const unsigned int elapsed = GetTickCount32() - start;
    ++m_measured;
    m_totalMs += elapsed;
    if (elapsed > m_longestMs) {
        m_longestMs = elapsed;
    }
    resultCode = replyCode;
    if (replyCode == kResultServerText) {
        // The server's own words, bounded by the body whether or not it carries its NUL.
        const std::size_t n = reply && replyLength > 0 ? static_cast<std::size_t>(replyLength) : 0;
        const void* nul = n ? std::memchr(reply, 0, n) : nullptr;
        const std::size_t textLength = nul ? static_cast<const BYTE*>(nul) - reply : n;
        text = CString(reinterpret_cast<const char*>(reply), static_cast<int>(textLength));
        delete[] reply;
        replyBody = nullptr;
        length = 0;
        return 0;
    }
    GetResultText(text, replyCode);
    replyBody = reply;
    length = replyLength;
    return 1;
}

int CGameConnectionCore::GetRequestTimeout(int code) {
    switch (code) {
    case kReqEnterGame:
    case kReqWelfare:
    case kReqWelfareByMachine:
    case kReqWelfareConfig:
        return 30;
    case kReqVersion:
        return 15;
    case kReqLeave:
    case kReqQueryLeave:
        return 5;
    default:
        return 10;
    }
}

namespace {

// A result code and the text the user is shown for it.
struct ResultText {
    int code;
    const char* text;
};

// The texts of every request's results (SendRequestAndWait).
const ResultText kResultTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {10000, "不支持的请求。"},
    {210008, "用户认证失败。"},
    {210010, "游戏还没有准备好,请稍候再旁观。"},
    {210020, "没有空余的旁观位置。"},
    {210060, "进入游戏失败，请重新开始。"},
    {210070, "进入游戏失败，请重新开始。"},
    {210078, "进入游戏失败，请重新开始。"},
};

// The safe box's; any other code is "操作失败！".
const ResultText kSafeBoxResultTexts[] = {
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60023, "与服务器连接已经断开。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60038, "密码位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60078, "房间未开放。"},
    {60087, "服务器繁忙！"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

// The services' own; the safe box's codes take GetSafeBoxResultText, which a game may replace.
const ResultText kServiceResultTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {1011, "无效的参数。"},
    {1020, "密码错误。"},
    {10000, "不支持的请求。"},
    {60021, "密码太简单，容易被盗号，请换一个密码。"},
    {60035, "没有许可！"},
    {60043, "用户名位数不正确。"},
    {60060, "身份证号码无效，请准确输入您本人的身份证号码。"},
    {60061, "真实姓名无效，请准确输入您本人的真实姓名。"},
};

template <std::size_t N>
const char* FindResultText(const ResultText (&table)[N], int code) {
    for (const ResultText& row : table) {
        if (row.code == code) return row.text;
    }
    return nullptr;
}

}  // namespace

void CGameConnectionCore::GetResultText(CString& text, int resultCode) {
    if (const char* found = FindResultText(kResultTexts, resultCode)) text = found;
}

void CGameConnectionCore::GetSafeBoxResultText(CString& text, int resultCode) {
    const char* found = FindResultText(kSafeBoxResultTexts, resultCode);
    text = found ? found : "操作失败！";
}

void CGameConnectionCore::GetServiceResultText(CString& text, int resultCode) {
    if (const char* found = FindResultText(kServiceResultTexts, resultCode)) {
        text = found;
    } else if (FindResultText(kSafeBoxResultTexts, resultCode)) {
        GetSafeBoxResultText(text, resultCode);
    }
}

void CGameConnectionCore::FillSeatQuad(BYTE* body, CGameAppServices* app) {
    StoreLe32(body + 0, static_cast<std::uint32_t>(app->GetUserId()));
    StoreLe32(body + 4, static_cast<std::uint32_t>(app->GetRoomId()));
    StoreLe32(body + 8, static_cast<std::uint32_t>(app->GetTable()));
    StoreLe32(body + 12, static_cast<std::uint32_t>(app->GetChair()));
}

int CGameConnectionCore::SendNoWait(int code, BYTE* body, int length) {
    CString text;
    int resultCode = 0;
    BYTE* reply = nullptr;
    return SendRequestAndWait(text, code, length, body, resultCode, reply, 0);
}

int CGameConnectionCore::SendSeatQuadNoWait(int code) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(32);
    FillSeatQuad(body.Data(), app);
    return SendNoWait(code, body.Data(), body.Length());
}

// Sends the seat quad and waits; the caller owns the reply body.
int CGameConnectionCore::ExchangeSeatQuad(CString& text, int code, int& resultCode, BYTE*& reply, int& length) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(32);
    FillSeatQuad(body.Data(), app);
    length = body.Length();
    return SendRequestAndWait(text, code, length, body.Data(), resultCode, reply, 1);
}
