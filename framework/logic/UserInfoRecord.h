// The 136-byte user info, the server's form of a player: in the player-list notifications and
// the enter-game answer, the records the table logic writes for simulated players, and the
// enter detail. Its fields carry the names of the player record's fields they map onto.
// Decode with DecodeRecord and write with WriteRecord: every byte, the unread tail included,
// goes back out as it came in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/compat/RecordCodec.h"

namespace lc {

struct UserInfoRecord {
    static constexpr std::size_t kWireSize = 136;

    std::int32_t userId;             // 0
    std::int32_t flags;              // 4; bit 0: member
    std::int32_t status;             // 8
    std::int32_t sessionValue;       // 12
    std::int32_t chair;              // 16
    std::int32_t value68;            // 20: the player record's field at 68
    std::int32_t portrait;           // 24
    std::int32_t netSpeed;           // 28
    std::int32_t clothing;           // 32
    char userName[32];               // 36
    char secondName[16];             // 68
    std::int32_t silver;             // 84
    std::int32_t levelIndex;         // 88
    std::int32_t score;              // 92
    std::int32_t disconnections;     // 96
    std::int32_t wins;               // 100
    std::int32_t losses;             // 104
    std::int32_t draws;              // 108
    std::int32_t furtherCount;       // 112
    std::int32_t experienceSeconds;  // 116
    char unused120[16];              // 120, not read
};
static_assert(sizeof(UserInfoRecord) == UserInfoRecord::kWireSize, "user info layout");
static_assert(offsetof(UserInfoRecord, portrait) == 24 && offsetof(UserInfoRecord, userName) == 36 &&
                  offsetof(UserInfoRecord, secondName) == 68 && offsetof(UserInfoRecord, silver) == 84 &&
                  offsetof(UserInfoRecord, disconnections) == 96 && offsetof(UserInfoRecord, unused120) == 120,
              "user info offsets");

template <class V, class R>
void VisitUserInfo(V& v, R& r) {
    v.Int(r.userId);
    v.Int(r.flags);
    v.Int(r.status);
    v.Int(r.sessionValue);
    v.Int(r.chair);
    v.Int(r.value68);
    v.Int(r.portrait);
    v.Int(r.netSpeed);
    v.Int(r.clothing);
    v.Text(r.userName, sizeof r.userName);
    v.Text(r.secondName, sizeof r.secondName);
    v.Int(r.silver);
    v.Int(r.levelIndex);
    v.Int(r.score);
    v.Int(r.disconnections);
    v.Int(r.wins);
    v.Int(r.losses);
    v.Int(r.draws);
    v.Int(r.furtherCount);
    v.Int(r.experienceSeconds);
    v.Text(r.unused120, sizeof r.unused120);
}
inline void Visit(RecordWriter& w, const UserInfoRecord& r) { VisitUserInfo(w, r); }
inline void Visit(RecordReader& rd, UserInfoRecord& r) { VisitUserInfo(rd, r); }

}  // namespace lc
