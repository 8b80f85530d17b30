/*
 * Builds the bodies of the game's requests to the server. Each fixed-size body starts as zero
 * bytes with the 16-byte common head in front, and the request's own fields, if it has some, are
 * written behind it. Game messages take another path through lc::BuildGameMessage.
 * TLongCardConnection calls these functions and sends the results.
 */
#include "game/app/LongCardRequests.h"

#include <cstring>

#include "engine/base/EngineLog.h"
#include "platform/compat/Gbk.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"

namespace {

// A body of `size` bytes that starts with the common head.
std::vector<BYTE> HeadBody(const lc::CommonHead& head, std::size_t size) {
    // The size must be at least 16, since the four stores below are not checked. Bytes that no
    // builder writes go out as zero.
    std::vector<BYTE> body(size, 0);
    StoreLe32(&body[0], static_cast<std::uint32_t>(head.userId));
    StoreLe32(&body[4], static_cast<std::uint32_t>(head.roomId));
    StoreLe32(&body[8], static_cast<std::uint32_t>(head.tableNumber));
    StoreLe32(&body[12], static_cast<std::uint32_t>(head.chair));
    return body;
}

// The offset is not checked: offset + 4 must lie within the body.
void PutInt(std::vector<BYTE>& body, std::size_t offset, std::int32_t value) {
    StoreLe32(&body[offset], static_cast<std::uint32_t>(value));
}

// The user id and flag of 229560 and 400007: 40 bytes.
std::vector<BYTE> UserAndFlagBody(const lc::CommonHead& head, int userId, bool flag) {
    std::vector<BYTE> body = HeadBody(head, 40);
    PutInt(body, 16, userId);
    PutInt(body, 20, flag ? 1 : 0);
    return body;
}

}  // namespace

lc::CommonHead CommonHeadOf(const CGameAppServices& app) {
    return lc::CommonHead{app.GetUserId(), app.GetRoomId(), app.GetTable(), app.GetChair()};
}

std::vector<BYTE> LookCardsBody(const lc::CommonHead& head) { return HeadBody(head, 32); }

std::vector<BYTE> LookPermissionBody(const lc::CommonHead& head, int userId, bool allow) {
    return UserAndFlagBody(head, userId, allow);
}

std::vector<BYTE> QuitRequestBody(const lc::CommonHead& head, const char* reason) {
    std::vector<BYTE> body = HeadBody(head, 16 + kQuitReasonSize);
    if (reason) {
        // A reason of 64 bytes or more can fill the whole field and leave no zero byte at its end,
        // so a reader must stop at 64.
        const std::size_t n = gbk::CutLength(reason, std::strlen(reason), kQuitReasonSize);
        std::memcpy(&body[16], reason, n);
    }
    return body;
}

std::vector<BYTE> QuitAnswerBody(const lc::CommonHead& head, int requesterId, bool agree) {
    return UserAndFlagBody(head, requesterId, agree);
}

std::vector<BYTE> WelfareRecordBody(const lc::CommonHead& head) { return HeadBody(head, 36); }

std::vector<BYTE> ExchangeInfoBody(const lc::CommonHead& head) {
    std::vector<BYTE> body = HeadBody(head, 312);
    // The four integers fill bytes 168 to 183, each as FF FF FF FF.
    for (std::size_t offset : {168, 172, 176, 180}) PutInt(body, offset, -1);
    return body;
}

std::vector<BYTE> ExchangeTicketsBody(const lc::CommonHead& head) { return HeadBody(head, 20); }

std::vector<BYTE> BuildGameRequestBody(CGameAppServices* app, std::int32_t subCode, int length, const void* data,
                                       bool strict) {
    const lc::CommonHead head = app ? CommonHeadOf(*app) : lc::CommonHead{};
    // Null data or a length of 0 or less gives an empty message; a negative length never turns
    // into a huge size.
    const std::size_t size = data && length > 0 ? static_cast<std::size_t>(length) : 0;
    bool cut = false;
    std::vector<BYTE> body =
        lc::BuildGameMessage(head, app ? app->GetGameId() : 0, subCode, strict, data, size, &cut);
    // The shortened body is still returned, and the caller learns of the cut only from the log.
    if (cut) WriteGameLog("警告，数据发送超长!");
    return body;
}

void LogRefusedTableBlock(int length, const std::string& error) {
    // The error is empty when the caller refused the block before reading it, for a null pointer
    // or too small a length.
    WriteLog("table block of %d bytes refused: %s", length, error.empty() ? "short" : error.c_str());
}
