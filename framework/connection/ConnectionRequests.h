// What the framework's request operations share: their codes, the request body writer, the
// reply body holder and the body builders used by more than one family.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/connection/GameConnectionCore.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Paths.h"

namespace connection_detail {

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

// Reply codes the requests tell apart, by what the server means with them.
enum : int {
    kReplyLeaveAllowed = 210030,            // the leave query: the player may leave (its body: the room options)
    kReplyEnteredWithTableData = 200500,    // entered; the body, when there is one, is the table data
    kReplyEnteredWithTableState = 200510,   // entered; the body is the table state
    kReplyResultPending = 210087,           // refused until the round's result has been submitted
    kReplyKeepPlaying = 210086,             // leaving refused while the game runs
    kReplySeatHeldSeconds = 210085,         // a random seat was given: leaving waits the seconds in the body
    kReplyStartTakeSilver = 210090,         // start refused: too little silver carried (body: the bounds record)
    kReplyStartDepositSilver = 210091,      // start refused: too much silver carried (body: the bounds record)
    kReplyTableChangeTooOften = 210092,     // table changes too often
    kReplyRewardFailed = 10100,             // the silver reward failed
    kReplyAboveRoomSilver = 211425,         // above the room's highest silver (body: the bound)
    kReplyBelowRoomSilver = 211424,         // below the room's lowest silver (body: the bound)
    kReplySilverBannedHere = 60042,         // the game takes no silver
    kReplyNotEnoughSilver = 60005,          // not enough silver for the transfer
    kReplyGamePlaying = 211422,             // no transfer while the game is played
    kReplyGameReady = 211421,               // no transfer once the player is ready
    kReplyGiftNeedsGames = 60070,           // gifted silver: the games still to play (body)
    kReplyGiftNeedsMinutes = 60071,         // gifted silver: the minutes still to play (body)
    kReplyGiftKeepsSilver = 60092,          // gifted silver: held and kept amounts (body)
    kReplyWrongProtectAnswer = 1011,        // the protection password answer is wrong
    kReplyProtectAnswerBlocked = 60029,     // too many wrong answers: taking silver is blocked for a while
    kReplyDailyTransferLimit = 60086,       // the daily transfer limit (body: moved today, the limit)
    kReplyMonthlyTransferLimit = 60095,     // the monthly transfer limit (body: two 64-bit amounts)
};

constexpr char kBusyText[] = "服务器繁忙，请稍候再试。";
// A reply too short for what its code promises.
constexpr char kShortReplyText[] = "请求处理失败。";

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

inline bool ReadInt64(const BYTE* body, int length, std::size_t offset, long long& value) {
    LeReader reader(body, body && length > 0 ? static_cast<std::size_t>(length) : 0);
    std::uint32_t low = 0, high = 0;
    if (!reader.Skip(offset) || !reader.ReadU32(low) || !reader.ReadU32(high)) return false;
    value = static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
    return true;
}

// One entry "width x height ! address" of the activity configuration.
inline void ParseActivityEntry(const std::string& entry, int& width, int& height, std::string& address) {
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

inline Body LeaveBody(CGameAppServices* app, int userId, int chair, const char* machineId) {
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
inline Body SilverTransferBody(CGameAppServices* app, int amount, const BYTE* answer, int direction,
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

inline Body SafeBoxQueryBody(CGameAppServices* app, const char* machineId) {
    Body body(kSafeBoxQuerySize);
    body.Int(0, app->GetUserId());
    body.Int(4, app->GetGameId());
    body.Text(12, 32, machineId);
    return body;
}

}  // namespace connection_detail
