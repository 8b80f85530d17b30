// CGameConnectionCore: the table family: version, entering and leaving, start, table change, table data and activities.
#include "framework/connection/GameConnectionCore.h"

#include "framework/connection/ConnectionRequests.h"
#include "utility/base/Log.h"

using namespace connection_detail;

// Asks the server whether the player may leave, which version it needs and which activities are
// on, and sends the requests to enter, start, leave or change table. Requests that need just the
// seat go through ExchangeSeatQuad or SendSeatQuadNoWait; the others pass their own body or none.
// Table data from entering and from a refresh ends in StoreTableData, which fills a buffer held by
// the app. Results go into the app object, and that can happen even when a method returns 0: a
// refused leave query still updates the room options if its reply carries them.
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
    return code == kReplyLeaveAllowed ? 1 : 0;
}

int CGameConnectionCore::RefreshTableData() {
    if (!GetGameApp()) return 0;
    CString text;
    int code = 0, length = 0;
    ReplyBody reply;
    if (!ExchangeSeatQuad(text, kReqRefreshTable, code, reply.Ref(), length)) return 0;
    // An empty body is a failure even with kResultOk, and any other code is refused even if a body
    // came with it; the buffer keeps its old contents in both cases.
    if (code != kResultOk || length <= 0) return 0;
    return StoreTableData(reply.Get(), length);
}

// Writes at most one of the two outputs. For a game at 22.1, a server at 23.0 sets requiredMajor
// to 23 and one at 22.3 sets requiredMinor to 3; a server that is behind, such as 21.9 or 22.0,
// sets neither.
int CGameConnectionCore::CheckVersion(CString& text, int& requiredMajor, int& requiredMinor) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    int length = 0, code = 0;
    ReplyBody reply;
    int version[7] = {};  // major, minor and five ints that are not read
    if (!SendRequestAndWait(text, kReqVersion, length, nullptr, code, reply.Ref(), 1) ||
        !reply.Ints(length, version, 7)) {
        // Replaces any text SendRequestAndWait wrote, so a timeout and a reply shorter than seven
        // ints look the same to the player.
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

// The reply is a fixed block: two ints, the index list and a text field with entries split by '|'.
// Nothing is applied to the app until the block has passed its checks, so a refused reply leaves
// the earlier settings in place.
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
    // The full size is required even if all the ints could be read, because the scan of the
    // entries is bounded by kActivityReplySize and not by length.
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
    // The text field need not contain a NUL, so its size bounds the scan as well.
    for (std::size_t i = 0; i < field && entries[i] != '\0'; ++i) {
        if (entries[i] == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(entries[i]);
        }
    }
    // The last entry has no '|' after it and would be lost without this; an empty field gives one
    // empty entry.
    parts.push_back(part);
    WriteLog("ACTIVECONFIG count=[%d]", count);
    for (int i = 0; i < count; ++i) {
        const int k = indices[i];
        // i still advances past a refused index, so entries stay matched to list positions: with
        // indices 2, 9, 0 the second entry is passed over with the 9, and activity 0 takes the
        // third.
        if (k < 0 || k >= kActivitySwitches) continue;
        app->AddEnabledActivity(k);
        int width = 0, height = 0;
        std::string address;
        // When there are fewer entries than indices, the remaining activities get size 0 by 0 and
        // an empty address.
        if (static_cast<std::size_t>(i) < parts.size()) {
            ParseActivityEntry(parts[i], width, height, address);
        }
        app->SetActivityLink(k, width, height, CString(address));
    }
    return 1;
}

// Clears the record first, so a missing player record leaves user id 0 at the front. EnterGame
// tests that id instead of the return value. record needs room for kEnterRecordSize bytes.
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

// Data larger than the buffer is refused as a whole, with no part of it copied. Shorter data
// leaves the bytes behind it unchanged.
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

// Builds both parts but sends the detail only when IsRoomTypeBit6 holds: 244 bytes then, 108
// otherwise. Both entered replies return 1, and so does one whose table data StoreTableData
// refuses.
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
    case kReplyEnteredWithTableData:
        app->InitIdleTimeout();
        if (length > 0) {
            // A looker-on receives the table data too but has no game to resume, so data alone
            // does not set the flag.
            app->SetResumingFlag(app->GetLookerOnFlag() == 0 ? 1 : 0);
            StoreTableData(reply.Get(), length);
        } else {
            app->SetResumingFlag(0);
        }
        return 1;
    case kReplyEnteredWithTableState:
        app->SetTableState(reply.Get(), length);
        return 1;
    case kReplyResultPending:
        text = "进入游戏失败，请等待本局结果提交。";
        return 0;
    // No text is set here: for a code it knows, SendRequestAndWait has already written one.
    default:
        return 0;
    }
}

int CGameConnectionCore::SendStartGame(CString& text) {
    text.Empty();
    return SendSeatQuadNoWait(kReqStart);
}

// Sends the same LeaveBody as LeaveTable but does not wait, so the caller does not learn what the
// server decides.
int CGameConnectionCore::SendLeaveTable(int userId, int chair) {
    CGameAppServices* app = GetGameApp();
    if (!app) return 0;
    char machineId[32] = {};
    GetMachineId(machineId);
    Body body = LeaveBody(app, userId, chair, machineId);
    return SendNoWait(kReqLeaveNoWait, body.Data(), body.Length());
}

// A 1 means that text holds a message about having to stay for now. kResultOk takes the default
// branch and returns 0 with text empty.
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
    case kReplyKeepPlaying:
        text = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
        return 1;
    case kReplySeatHeldSeconds:
        if (!reply.Ints(length, &seconds, 1)) {
            text = kShortReplyText;
            return 0;
        }
        text.Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", seconds);
        return 1;
    case kReplyResultPending:
        text = "离开游戏失败，请等待本局结果提交。";
        return 1;
    default:
        return 0;
    }
}

// Returns 1 only for kResultOk, and then stops the idle timer. The two silver replies return 0
// even after the app has been told to ask the player.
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
    case kReplyStartTakeSilver:
    case kReplyStartDepositSilver:
        // The bounds record: carried silver third, the room's bound fourth.
        int bounds[4];
        // Reading four ints proves that the record has its 16 bytes before the raw reply is handed
        // on. bounds has no initializer because the default label shares its scope, and C++
        // forbids a jump past an initialized variable.
        if (!reply.Ints(length, bounds, 4)) {
            text = kShortReplyText;
        } else if (resultCode == kReplyStartTakeSilver) {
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
    // The refusal goes to the caller in text and, as the same line, into the chat.
    if (code == kReplyTableChangeTooOften) {
        text = " <z=zr系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
        app->AppendChatText(text);
    }
    return 0;
}
