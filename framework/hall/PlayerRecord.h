// The hall's record of one player or looker-on, and the server's shorter user info.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "framework/logic/UserInfoRecord.h"
#include "platform/compat/compat.h"

// Index -> text, from the table hand-over.
typedef std::map<int, std::string> TextTable;

// One player or looker-on; a user id of 0 is an empty slot. The record travels as 320 bytes
// (ReadPlayerRecord / WritePlayerRecord); fields the client does not use are kept as bytes so
// that a record goes back out unchanged. Standard layout: the wire mapping uses offsetof.
struct PlayerRecord {
    static const std::size_t kSize = 320;

    std::int32_t userId = 0;
    std::int32_t flags = 0;  // bit 0: member
    std::int32_t status = 0;
    BYTE unused12[8] = {};
    char userName[32] = {};
    char secondName[16] = {};
    std::int32_t value68 = 0;
    std::int32_t portrait = 0;
    std::int32_t clothing = 0;
    std::int32_t silver = 0;
    std::int32_t levelIndex = 0;
    char levelText[16] = {};
    std::int32_t score = 0;
    std::int32_t experienceMinutes = 0;
    std::int32_t disconnections = 0;
    std::int32_t netSpeed = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t draws = 0;
    std::int32_t furtherCount = 0;
    std::int32_t experienceSeconds = 0;
    std::int32_t sessionValue = 0;  // must match notification 211010
    std::int32_t chair = 0;         // for a looker-on: the chair looked on
    std::int32_t lookerOn = 0;
    BYTE unused152[8] = {};
    std::int32_t friendFlag = 0;
    std::int32_t unwelcomeFlag = 0;
    std::int32_t acquaintanceFlag = 0;
    BYTE unused172[20] = {};
    char lookText[128] = {};

    bool IsEmpty() const { return userId == 0; }
    bool IsMember() const { return (flags & 1) != 0; }
    std::string UserName() const;
    std::string SecondName() const;
    // "%s[%s]" with the second name, else the user name.
    std::string DisplayName() const;
};

static_assert(std::is_standard_layout<PlayerRecord>::value, "the wire mapping uses offsetof");

// False when fewer than 320 bytes are given. Text fields that fill their whole field are cut
// on a character boundary so that they end in a NUL.
bool ReadPlayerRecord(const void* data, std::size_t length, PlayerRecord& record);
void WritePlayerRecord(const PlayerRecord& record, BYTE out[PlayerRecord::kSize]);

// The server's form of a player (notifications 211028 and 211700, enter-game answer 200510).
const std::size_t kUserInfoSize = lc::UserInfoRecord::kWireSize;

// A fresh record from a 136-byte user info; the level text is the text table's entry of the
// level index (empty when there is none). False when fewer than 136 bytes are given.
bool UserInfoToPlayerRecord(const void* info, std::size_t length, const TextTable& texts, PlayerRecord& record);
// The reverse for the user info's first 120 bytes; the rest is zero.
void PlayerRecordToUserInfo(const PlayerRecord& record, BYTE out[kUserInfoSize]);
