#include "framework/connection/GameConnectionCore.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/Paths.h"

namespace {

// Request codes of the framework.
enum : int {
    kReqEnterGame = 200110,
    kReqOpenSafeBox = 200040,
    kReqTakeSilver = 200041,
    kReqSaveSilver = 200042,
    kReqProtectPassword = 200043,
    kReqVersion = 201001,
    kReqRoundTrip = 201020,
    kReqLeaveNoWait = 201120,
    kReqLeave = 201125,
    kReqQueryLeave = 201130,
    kReqRefreshTable = 201140,
    kReqStart = 201160,
    kReqStartChecked = 201161,
    kReq201180 = 201180,
    kReqCallPlayer = 201200,
    kReqChat = 201210,
    kReqChatQuiet = 201211,
    kReqChangeTable = 201300,
    kReqRoomStartChecked = 201302,
    kReqSilverReward = 201303,
    kReqActivityConfig = 201308,
    kReqWelfare = 214000,
    kReqWelfareByMachine = 214001,
    kReqWelfareConfig = 214010,
    kReq214102 = 214102,
    kReq214104 = 214104,
};

const char kBusyText[] = "服务器繁忙，请稍候再试。";
// A reply too short for what its code promises.
const char kShortReplyText[] = "请求处理失败。";

const std::size_t kActivityReplySize = 1104;
const int kActivityMaxCount = 10;
const int kActivitySwitches = 7;
const std::size_t kSilverTransferSize = 112;
const std::size_t kSafeBoxQuerySize = 76;
const std::size_t kLeaveBodySize = 96;
const unsigned int kRoundTripCap = 60000;

// A zeroed request body with little-endian fields.
class Body {
public:
    explicit Body(std::size_t size) : m_bytes(size, 0) {}
    void Int(std::size_t offset, int value) { StoreLe32(&m_bytes[offset], static_cast<std::uint32_t>(value)); }
    // A zero-terminated text cut on a character boundary to fit the field.
    void Text(std::size_t offset, std::size_t field, const char* text) {
        CopyString(reinterpret_cast<char*>(&m_bytes[offset]), text ? text : "", static_cast<int>(field));
    }
    void Bytes(std::size_t offset, const BYTE* bytes, std::size_t n) { std::memcpy(&m_bytes[offset], bytes, n); }
    BYTE* Data() { return m_bytes.data(); }
    int Length() const { return static_cast<int>(m_bytes.size()); }

private:
    std::vector<BYTE> m_bytes;
};

// The reply body of an operation, freed when it goes out of scope.
class ReplyBody {
public:
    ReplyBody() {}
    ~ReplyBody() { delete[] m_body; }
    BYTE*& Ref() { return m_body; }
    const BYTE* Get() const { return m_body; }
    // The first ints of the body; false when it holds fewer than count.
    bool Ints(int length, int* out, int count) const {
        LeReader reader(m_body, m_body && length > 0 ? static_cast<std::size_t>(length) : 0);
        for (int i = 0; i < count; ++i) {
            if (!reader.ReadI32(out[i])) return false;
        }
        return true;
    }

private:
    ReplyBody(const ReplyBody&) = delete;
    ReplyBody& operator=(const ReplyBody&) = delete;
    BYTE* m_body = nullptr;
};

bool ReadInt64(const BYTE* body, int length, std::size_t offset, long long& value) {
    LeReader reader(body, body && length > 0 ? static_cast<std::size_t>(length) : 0);
    std::uint32_t low = 0, high = 0;
    if (!reader.Skip(offset) || !reader.ReadU32(low) || !reader.ReadU32(high)) return false;
    value = static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
    return true;
}

// One entry "width x height ! address" of the activity configuration.
void ParseActivityEntry(const std::string& entry, int& width, int& height, std::string& address) {
    width = 0;
    height = 0;
    address.clear();
    const std::size_t bang = entry.find('!');
    if (bang == std::string::npos) {
        return;
    }
    address = entry.substr(bang + 1);
    if (bang == 0) {
        return;
    }
    const std::string size = entry.substr(0, bang);
    const std::size_t x = size.find('x');
    if (x != std::string::npos && x != 0) {
        width = std::atoi(size.substr(0, x).c_str());
        height = std::atoi(size.substr(x + 1).c_str());
    }
}

Body LeaveBody(CGameAppServices* app, int userId, int chair, const char* machineId) {
    Body body(kLeaveBodySize);
    body.Int(0, userId);
    body.Int(4, app->GetRoomId());
    body.Int(8, app->GetTable());
    body.Int(12, chair);
    body.Int(16, userId != app->GetUserId() ? 1 : 0);
    body.Int(20, app->GetTable());
    body.Int(24, app->GetChair());
    body.Int(28, app->GetUserId());
    body.Text(32, 32, machineId);
    return body;
}

// The silver transfer body of a save (direction 1) or a take (direction 2).
Body SilverTransferBody(CGameAppServices* app, int amount, const BYTE* answer, int direction,
                        const char* machineId) {
    Body body(kSilverTransferSize);
    body.Int(0, app->GetUserId());
    body.Int(4, app->GetGameId());
    body.Int(8, app->GetRoomId());
    body.Int(12, app->GetTable());
    body.Int(16, app->GetChair());
    body.Int(20, amount);
    if (answer) body.Bytes(24, answer, kProtectAnswerSize);
    body.Text(48, 32, machineId);
    const PlayerRecord* chairRecord = app->GetChairRecord(app->GetChair());
    body.Int(80, chairRecord ? chairRecord->silver : 0);
    body.Int(84, direction);
    return body;
}

Body SafeBoxQueryBody(CGameAppServices* app, const char* machineId) {
    Body body(kSafeBoxQuerySize);
    body.Int(0, app->GetUserId());
    body.Int(4, app->GetGameId());
    body.Text(12, 32, machineId);
    return body;
}

}  // namespace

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

void CGameConnectionCore::GetResultText(CString& text, int resultCode) {
    switch (resultCode) {
    case 1000: text = "对象不存在。"; break;
    case 1001: text = "对象已存在。"; break;
    case 1010: text = "请求处理失败。"; break;
    case 10000: text = "不支持的请求。"; break;
    case 210008: text = "用户认证失败。"; break;
    case 210010: text = "游戏还没有准备好,请稍候再旁观。"; break;
    case 210020: text = "没有空余的旁观位置。"; break;
    case 210060:
    case 210070:
    case 210078: text = "进入游戏失败，请重新开始。"; break;
    default: break;
    }
}

void CGameConnectionCore::GetSafeBoxResultText(CString& text, int resultCode) {
    switch (resultCode) {
    case 60017: text = "该功能暂不支持。"; break;
    case 60019: text = "非常抱歉，系统正在维护中，请稍候再操作。"; break;
    case 60023: text = "与服务器连接已经断开。"; break;
    case 60027: text = "请求失败，请您重新登录大厅进行身份验证。"; break;
    case 60038: text = "密码位数不正确。"; break;
    case 60039: text = "请先登录游戏大厅。"; break;
    case 60040: text = "对不起，此房间已关闭，请到别的房间。"; break;
    case 60050: text = "该房间暂时关闭，请换一个房间。"; break;
    case 60078: text = "房间未开放。"; break;
    case 60087: text = "服务器繁忙！"; break;
    case 60101: text = "帐户已被禁用，请与管理员联系。"; break;
    default: text = "操作失败！"; break;
    }
}

void CGameConnectionCore::GetServiceResultText(CString& text, int resultCode) {
    switch (resultCode) {
    case 1000: text = "对象不存在。"; break;
    case 1001: text = "对象已存在。"; break;
    case 1010: text = "请求处理失败。"; break;
    case 1011: text = "无效的参数。"; break;
    case 1020: text = "密码错误。"; break;
    case 10000: text = "不支持的请求。"; break;
    case 60021: text = "密码太简单，容易被盗号，请换一个密码。"; break;
    case 60035: text = "没有许可！"; break;
    case 60043: text = "用户名位数不正确。"; break;
    case 60060: text = "身份证号码无效，请准确输入您本人的身份证号码。"; break;
    case 60061: text = "真实姓名无效，请准确输入您本人的真实姓名。"; break;
    case 60017:
    case 60019:
    case 60023:
    case 60027:
    case 60038:
    case 60039:
    case 60040:
    case 60050:
    case 60078:
    case 60087:
    case 60101: GetSafeBoxResultText(text, resultCode); break;
    default: break;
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

int CGameConnectionCore::QueryLeaveGame() {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    CString text;
    int code = 0, length = 0;
    ReplyBody reply;
    if (!ExchangeSeatQuad(text, kReqQueryLeave, code, reply.Ref(), length)) return 0;
    int options = 0;
    if (reply.Ints(length, &options, 1)) {
        app->SetRoomOptions(static_cast<DWORD>(options));
    }
    return code == 210030 ? 1 : 0;
}

int CGameConnectionCore::RefreshTableData() {
    if (!GetGameApp()) return 0;
    CString text;
    int code = 0, length = 0;
    ReplyBody reply;
    if (!ExchangeSeatQuad(text, kReqRefreshTable, code, reply.Ref(), length)) return 0;
    if (code != kResultOk || length <= 0) return 0;
    return StoreTableData(reply.Get(), length);
}

int CGameConnectionCore::CheckVersion(CString& text, int& requiredMajor, int& requiredMinor) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    int length = 0, code = 0;
    ReplyBody reply;
    int version[7] = {};  // major, minor and five ints that are not read
    if (!SendRequestAndWait(text, kReqVersion, length, nullptr, code, reply.Ref(), 1) ||
        !reply.Ints(length, version, 7)) {
        text = kBusyText;
        return 0;
    }
    const int major = app->GetMajorVersion();
    const int minor = app->GetMinorVersion();
    if (version[0] == major && version[1] == minor) {
        return 1;
    }
    if (version[0] > major) {
        text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
        requiredMajor = version[0];
    } else if (version[0] == major && version[1] > minor) {
        text = "您的游戏程序需要更新。";
        requiredMinor = version[1];
    } else {
        text = "服务正在更新中，请稍候再试。";
    }
    return 0;
}

int CGameConnectionCore::GetActivityConfig() {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    CString text;
    int length = 0, code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqActivityConfig, length, nullptr, code, reply.Ref(), 1) || length <= 0) {
        return 0;
    }
    LeReader reader(reply.Get(), static_cast<std::size_t>(length));
    int enabled = 0, count = 0, indices[kActivityMaxCount] = {};
    reader.ReadI32(enabled);
    reader.ReadI32(count);
    for (int& index : indices) reader.ReadI32(index);
    if (!reader.Ok() || static_cast<std::size_t>(length) < kActivityReplySize || count < 0 ||
        count > kActivityMaxCount) {
        WriteLog("ACTIVECONFIG refused: length %d, count %d", length, count);
        return 0;
    }
    app->SetActivitiesEnabled(enabled != 0 ? 1 : 0);
    const char* entries = reinterpret_cast<const char*>(reader.Current());
    const std::size_t field = kActivityReplySize - reader.Position();
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i < field && entries[i] != '\0'; ++i) {
        if (entries[i] == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(entries[i]);
        }
    }
    parts.push_back(part);
    WriteLog("ACTIVECONFIG count=[%d]", count);
    for (int i = 0; i < count; ++i) {
        const int k = indices[i];
        if (k < 0 || k >= kActivitySwitches) continue;
        app->AddEnabledActivity(k);
        int width = 0, height = 0;
        std::string address;
        if (static_cast<std::size_t>(i) < parts.size()) {
            ParseActivityEntry(parts[i], width, height, address);
        }
        app->SetActivityLink(k, width, height, CString(address));
    }
    return 1;
}

int CGameConnectionCore::BuildEnterRecord(BYTE* record) {
    std::memset(record, 0, kEnterRecordSize);
    CGameAppServices* app = GetGameApp();
    const PlayerRecord* own = app ? app->FindPlayerRecord(app->GetUserId()) : nullptr;
    if (!own) return 0;
    Body body(kEnterRecordSize);
    body.Int(0, own->userId);
    body.Int(4, own->flags);
    body.Int(8, app->GetGameId());
    body.Int(12, app->GetRoomId());
    body.Int(16, app->GetTable());
    body.Int(20, app->GetChair());
    char machineId[32] = {};
    GetMachineId(machineId);
    body.Text(24, 32, machineId);
    body.Int(56, app->GetLookerOnFlag());
    body.Int(72, app->GetEnterValue());
    body.Int(88, app->GetEnterRecordValue());
    std::memcpy(record, body.Data(), kEnterRecordSize);
    return 1;
}

int CGameConnectionCore::BuildEnterDetail(BYTE* detail) {
    std::memset(detail, 0, kEnterDetailSize);
    CGameAppServices* app = GetGameApp();
    const PlayerRecord* own = app ? app->FindPlayerRecord(app->GetUserId()) : nullptr;
    if (!own) return 0;
    PlayerRecordToUserInfo(*own, detail);
    return 1;
}

int CGameConnectionCore::StoreTableData(const BYTE* data, int length) {
    CGameAppServices* app = GetGameApp();
    if (!app || !data || length <= 0) return 0;
    BYTE* buffer = app->GetTableDataBuffer();
    if (!buffer || static_cast<std::size_t>(length) > app->GetTableDataBufferSize()) {
        WriteLog("table data of %d bytes refused (buffer of %u)", length,
                 static_cast<unsigned>(buffer ? app->GetTableDataBufferSize() : 0));
        return 0;
    }
    std::memcpy(buffer, data, static_cast<std::size_t>(length));
    return 1;
}

int CGameConnectionCore::EnterGame(CString& text) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    text.Empty();
    BYTE block[kEnterRecordSize + kEnterDetailSize];
    BuildEnterRecord(block);
    BuildEnterDetail(block + kEnterRecordSize);
    if (LoadLe32(block) == 0) {
        text = "对象不存在。";
        return 0;
    }
    int length = static_cast<int>(app->IsRoomTypeBit6() ? sizeof block : kEnterRecordSize);
    int code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqEnterGame, length, block, code, reply.Ref(), 1)) return 0;
    switch (code) {
    case 200500:
        app->InitIdleTimeout();
        if (length > 0) {
            app->SetResumingFlag(app->GetLookerOnFlag() == 0 ? 1 : 0);
            StoreTableData(reply.Get(), length);
        } else {
            app->SetResumingFlag(0);
        }
        return 1;
    case 200510:
        app->SetTableState(reply.Get(), length);
        return 1;
    case 210087:
        text = "进入游戏失败，请等待本局结果提交。";
        return 0;
    default:
        return 0;
    }
}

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
    case 10100:
        text = "请求处理失败。";
        break;
    case 211425:
        if (reply.Ints(length, &bound, 1)) {
            text.Format("高于房间最高银子限制【%d两】。", bound);
        } else {
            text = kShortReplyText;
        }
        break;
    case 60042:
        text.Format("系统禁止在【%s】里存放银子。", app->GetTitleText().GetString());
        break;
    default:
        GetServiceResultText(text, code);
        break;
    }
    return 0;
}

int CGameConnectionCore::SendStartGame(CString& text) {
    text.Empty();
    return SendSeatQuadNoWait(kReqStart);
}

int CGameConnectionCore::SendLeaveTable(int userId, int chair) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = LeaveBody(app, userId, chair, machineId);
    return SendNoWait(kReqLeaveNoWait, body.Data(), body.Length());
}

int CGameConnectionCore::LeaveTable(CString& text, int userId, int chair) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    text.Empty();
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = LeaveBody(app, userId, chair, machineId);
    int length = body.Length(), code = 0;
    ReplyBody reply;
    if (!SendRequestAndWait(text, kReqLeave, length, body.Data(), code, reply.Ref(), 1)) return 0;
    int seconds = 0;
    switch (code) {
    case 210086:
        text = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
        return 1;
    case 210085:
        if (!reply.Ints(length, &seconds, 1)) {
            text = kShortReplyText;
            return 0;
        }
        text.Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", seconds);
        return 1;
    case 210087:
        text = "离开游戏失败，请等待本局结果提交。";
        return 1;
    default:
        return 0;
    }
}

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
        std::lock_guard<std::mutex> lock(m_exchangeLock);
        if (m_measured > 0) {
            mean = m_totalMs / m_measured;
            longest = m_longestMs;
        }
        m_totalMs = m_measured = m_longestMs = 0;
    }
    Body body(16);
    body.Int(0, app->GetUserId());
    body.Int(4, static_cast<int>(mean < kRoundTripCap ? mean : kRoundTripCap));
    body.Int(8, static_cast<int>(longest < kRoundTripCap ? longest : kRoundTripCap));
    return SendNoWait(kReqRoundTrip, body.Data(), body.Length());
}

int CGameConnectionCore::Send214Request(int code) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    Body body(428);
    FillSeatQuad(body.Data(), app);
    body.Text(28, 32, app->GetPlayerName(app->GetUserId()).GetString());
    char machineId[32] = {};
    GetMachineId(machineId);
    body.Text(60, 32, machineId);
    SendNoWait(code, body.Data(), body.Length());
    return 1;
}

int CGameConnectionCore::SendRequest214102() { return Send214Request(kReq214102); }

int CGameConnectionCore::SendRequest214104() { return Send214Request(kReq214104); }

int CGameConnectionCore::SendStartRequest(CString& text, int code) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    text.Empty();
    int resultCode = 0, length = 0;
    ReplyBody reply;
    if (!ExchangeSeatQuad(text, code, resultCode, reply.Ref(), length)) return 0;
    switch (resultCode) {
    case kResultOk:
        app->StopIdleTimer();
        return 1;
    case 210090:
    case 210091:
        // The bounds record: carried silver third, the room's bound fourth.
        int bounds[4];
        if (!reply.Ints(length, bounds, 4)) {
            text = kShortReplyText;
        } else if (resultCode == 210090) {
            app->AskTakeSilver(reply.Get(), length);
        } else {
            app->AskDepositSilver(reply.Get(), length);
        }
        return 0;
    default:
        return 0;
    }
}

int CGameConnectionCore::SendStartChecked(CString& text) { return SendStartRequest(text, kReqStartChecked); }

int CGameConnectionCore::SendRoomStartChecked(CString& text) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->GetLookerOnFlag() != 0 || !app->IsRoomTypeBit1() || !app->IsRoomTypeBit7()) return 0;
    return SendStartRequest(text, kReqRoomStartChecked);
}

int CGameConnectionCore::ChangeTable(CString& text) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->GetLookerOnFlag() != 0) return 0;
    text.Empty();
    int code = 0, length = 0;
    ReplyBody reply;
    if (!ExchangeSeatQuad(text, kReqChangeTable, code, reply.Ref(), length)) return 0;
    if (code == kResultOk) return 1;
    if (code == 210092) {
        text = " <z=zr系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
        app->AppendChatText(text);
    }
    return 0;
}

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
    case 60042:
        text.Format("系统禁止在【%s】里存放银子。", app->GetTitleText().GetString());
        break;
    case 60005: text = "您的划帐数额超过现在拥有的金额。"; break;
    case 211422: text = "正在玩的游戏不能划帐。"; break;
    case 211421: text = "已经准备的游戏不能划帐。"; break;
    case 211424:
    case 60070:
    case 60071:
        if (!reply.Ints(length, v, 1)) {
            text = kShortReplyText;
        } else if (resultCode == 211424) {
            text.Format("低于房间最低银子限制【%d两】。", v[0]);
        } else if (resultCode == 60070) {
            text.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", v[0]);
        } else {
            text.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", v[0]);
        }
        break;
    case 60092:
        if (!reply.Ints(length, v, 2)) {
            text = kShortReplyText;
        } else {
            // What may still be saved: held minus kept, never below 0.
            const long long allowed = static_cast<long long>(v[0]) - v[1];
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
    case 60042: text.Format("系统禁止在【%s】里存放银子。", title.GetString()); break;
    case 60005: text = "您的保险箱里的银子不够。"; break;
    case 211422: text = "正在玩的游戏不能划帐。"; break;
    case 211421: text = "已经准备的游戏不能划帐。"; break;
    case 211425:
        if (reply.Ints(length, v, 1)) {
            text.Format("高于房间最高银子限制【%d两】。", v[0]);
        } else {
            text = kShortReplyText;
        }
        break;
    case 1011: text = "保护密码计算结果错误。"; break;
    case 60029: text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; break;
    case 60086:
        if (!reply.Ints(length, v, 2)) {
            text = kShortReplyText;
        } else {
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
    case 60095:
        if (!ReadInt64(reply.Get(), length, 0, moved) || !ReadInt64(reply.Get(), length, 8, limit)) {
            text = kShortReplyText;
        } else if (limit > moved) {
            // Amounts from the server: what is left saturates instead of overflowing.
            const long long left = moved < 0 && limit > LLONG_MAX + moved ? LLONG_MAX : limit - moved;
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

int CGameConnectionCore::QueryProtectPassword(CString& text, BYTE* answer, int& resultCode) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    text.Empty();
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

int CGameConnectionCore::SendWelfareRequest(CString& text, int code, int a, int b, int& amount,
                                            bool withMachineId) {
    CGameAppServices* app = GetGameApp();
    if (!app || app->GetLookerOnFlag() != 0 || (b != 0 && b != 1)) return 0;
    text.Empty();
    amount = 0;
    Body body(withMachineId ? 136 : 104);
    FillSeatQuad(body.Data(), app);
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
