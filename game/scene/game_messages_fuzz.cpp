// Game messages from the server: every reader must refuse or accept without reading past the
// data, and whatever it accepts must write back to the same bytes and hold only fields in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/scene/GameMessages.h"

namespace {

// Hands one input to each reader in turn and aborts through Require when an accepted result breaks
// a rule, which the fuzzer reports as a crash. Input that forms a whole game message is narrowed
// to its data first; other input goes to the record readers as it is, so they are reached without
// a valid header.
void Require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lc::GameMessageView view;
    if (lc::ReadGameMessage(data, size, view)) {
        // At least 40 bytes must lie outside the data, so a 100-byte input can carry 60 at most.
        Require(view.size <= lc::kGameMessageMaxData && view.size + 40 <= size);
        data = view.data;
        size = view.size;
    }
    lc::TurnRecord turn;
    if (lc::ReadTurnRecord(data, size, turn)) {
        Require(std::memcmp(lc::EncodeTurnRecord(turn).data(), data, lc::TurnRecord::kWireSize) == 0);
        Require(turn.takenCount >= 0 && turn.takenCount <= 20 && turn.fiveCount >= 0 && turn.fiveCount <= 7);
        for (int i = 0; i < turn.takenCount; ++i) Require(lc::GetTileKind(turn.taken[i]) >= 0 || turn.taken[i] == -1);
    }
    lc::OpenRecord open;
    if (lc::ReadOpenRecord(data, size, open)) {
        Require(std::memcmp(lc::EncodeOpenRecord(open).data(), data, lc::OpenRecord::kWireSize) == 0);
        Require(open.chair >= 0 && open.chair < 3 && open.stolenCount <= 20 && open.fiveCount <= 7);
    }
    lc::KouRecord kou;
    if (lc::ReadKouRecord(data, size, kou)) {
        Require(std::memcmp(lc::EncodeKouRecord(kou).data(), data, lc::KouRecord::kWireSize) == 0);
        Require(kou.Chair() >= 0 && kou.Chair() < 3);
    }
    lc::AppearanceRecord look;
    lc::ReadAppearance(data, size, look);
    lc::OnlineRecord online;
    lc::ReadOnlineList(data, size, online);
    lc::HandOrder hand;
    // The sign is tested first because the sum is unsigned. A count of 20 needs 8 + 80 = 88 bytes.
    if (lc::ReadHandOrder(data, size, hand)) Require(hand.count >= 0 && 8u + 4u * hand.count <= size);
    std::int32_t chair = 0;
    if (lc::ReadChairBody(data, size, chair)) Require(chair >= 0 && chair < 3);
    return 0;
}
