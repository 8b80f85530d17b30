// The 136-byte user info record of a player, as the table logic writes it for simulated players.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/logic/RecordCodec.h"

namespace lc {

struct UserInfoRecord {
    static constexpr std::size_t kWireSize = 136;

    std::int32_t userId;        // 0
    std::int32_t flags;         // 4
    std::int32_t status;        // 8
    std::int32_t value12;       // 12
    std::int32_t chair;         // 16
    std::int32_t value20;       // 20
    std::int32_t portrait;      // 24
    std::int32_t netSpeed;      // 28
    std::int32_t clothing;      // 32
    char name[32];              // 36
    char secondName[16];        // 68
    std::int32_t silver;        // 84
    std::int32_t level;         // 88
    std::int32_t score;         // 92
    std::int32_t counts[6];     // 96: disconnections, wins, losses, draws, further count, experience
    char tail[16];              // 120
};
static_assert(sizeof(UserInfoRecord) == UserInfoRecord::kWireSize, "user info layout");
static_assert(offsetof(UserInfoRecord, portrait) == 24 && offsetof(UserInfoRecord, name) == 36 &&
                  offsetof(UserInfoRecord, secondName) == 68 && offsetof(UserInfoRecord, silver) == 84 &&
                  offsetof(UserInfoRecord, counts) == 96 && offsetof(UserInfoRecord, tail) == 120,
              "user info offsets");

template <class V, class R>
void VisitUserInfo(V& v, R& r) {
    v.Int(r.userId);
    v.Int(r.flags);
    v.Int(r.status);
    v.Int(r.value12);
    v.Int(r.chair);
    v.Int(r.value20);
    v.Int(r.portrait);
    v.Int(r.netSpeed);
    v.Int(r.clothing);
    v.Text(r.name, sizeof r.name);
    v.Text(r.secondName, sizeof r.secondName);
    v.Int(r.silver);
    v.Int(r.level);
    v.Int(r.score);
    v.Ints(r.counts, 6);
    v.Text(r.tail, sizeof r.tail);
}
inline void Visit(RecordWriter& w, const UserInfoRecord& r) { VisitUserInfo(w, r); }
inline void Visit(RecordReader& rd, UserInfoRecord& r) { VisitUserInfo(rd, r); }

}  // namespace lc
