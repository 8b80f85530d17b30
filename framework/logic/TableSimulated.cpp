// CGameTableLogic: simulated players, the game buffer and the reduced losses.
#include "framework/logic/GameTableLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/logic/TableLogicBytes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/RandomId.h"

namespace lc {

using namespace table_bytes;

int CGameTableLogic::ReduceLossesIfSimulated(GameEndRecord& record, int a, int* changes) {
    if (ReducesLosses()) ReduceSimulatedLosses(record, a, changes);
    return 0;
}

// Touches only losing players with bit 0x1 in their flags. No other chair pays for the reduction,
// so the changes may no longer add up to zero. The amount is kept per chair for ListReducedLosses:
// a loss of 100 cut to 90 stores 10.
int CGameTableLogic::ReduceSimulatedLosses(GameEndRecord&, int, int* changes) {
    for (int c = 0; c < chairCount_; ++c) {
        const CTableUser* p = chairs_[c].player;
        if (!p || !(p->flags & 0x1) || changes[c] >= 0) continue;
        const int reduced = ReduceLoss(changes[c]);
        chairs_[c].lossReduction = reduced - changes[c];
        changes[c] = reduced;
    }
    return 0;
}

// The first draw decides whether the loss is reduced at all, the second picks the step. Both come
// from the table's generator, so adding, dropping or swapping a draw changes all that follows for
// the same seed.
int CGameTableLogic::ReduceLoss(int change) {
    if (change >= 0) return change;
    int chance = 0, odds[4], reductions[4];
    GetLossReductionOdds(chance, odds, reductions);
    if (rng_->Next() % 100 >= chance) return change;
    const int pick = rng_->Next() % 100;
    int step = 0, sum = 0;
    // Adds up the odds until the pick lies below the sum. With 84, 12 and 4, picks 0 to 83 cut 10
    // percent, 84 to 95 cut half and 96 to 99 cut everything, so a loss of 200 becomes 180, 100 or
    // 0.
    for (; step < 4; ++step) {
        sum += odds[step];
        if (pick < sum) break;
    }
    // Reached only when the odds add up to less than 100 and the pick falls in the gap.
    if (step == 4) return change;
    // Widened before the sign is turned, as the smallest int has no positive counterpart.
    long long cut = -static_cast<long long>(change) * reductions[step] / 100;
    // The division drops fractions: 10 percent of 5 gives 0, which is raised to 1, so the loss
    // becomes 4. The next line keeps the cut from turning a loss into a gain.
    if (cut < 1) cut = 1;
    return ClampToInt(change + cut > 0 ? 0 : change + cut);
}

// All values are percentages. The fourth step has odds of 0, so it is not picked.
void CGameTableLogic::GetLossReductionOdds(int& chance, int stepOdds[4], int reductions[4]) const {
    chance = 55;
    const int odds[4] = {84, 12, 4, 0}, cuts[4] = {10, 50, 100, 0};
    std::memcpy(stepOdds, odds, sizeof odds);
    std::memcpy(reductions, cuts, sizeof cuts);
}

// The entries are packed without gaps, and the arrays need room for all chairs. The result only
// tells whether there are any, not how many.
int CGameTableLogic::ListReducedLosses(int* ids, int* amounts) const {
    if (!ReducesLosses()) return 0;
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) {
        const CTableUser* p = chairs_[c].player;
        if (!p || !(p->flags & 0x1) || chairs_[c].lossReduction == 0) continue;
        ids[n] = p->userId;
        amounts[n] = chairs_[c].lossReduction;
        ++n;
    }
    return n > 0 ? 1 : 0;
}

// The count is checked before the needed size is worked out from it, so a negative or too large
// count never reaches that calculation.
bool CGameTableLogic::CheckSimulatedBlock(const void* block, int size, int count, const char* what) const {
    if (block && size >= 0 && count >= 0 && count <= chairCount_ &&
        static_cast<std::size_t>(size) >= SimulatedBlockSize(count))
        return true;
    char line[160];
    // For a count out of range the logged size is that of a block without players.
    std::snprintf(line, sizeof line, "%s：数据块无效，长度%d，人数%d，需要%d字节。", what, size, count,
                  static_cast<int>(SimulatedBlockSize(count < 0 || count > chairCount_ ? 0 : count)));
    LogLine(line);
    return false;
}

bool CGameTableLogic::HasGameRow(int row, const char* what) const {
    const std::size_t rowBytes = static_cast<std::size_t>(chairCount_) * kGameRowEntrySize;
    // The chair check comes first, so a negative row is not converted to a huge unsigned one. The
    // row must also fit whole into the buffer, which fails for every row while the buffer is
    // empty.
    if (IsValidChair(row) && (static_cast<std::size_t>(row) + 1) * rowBytes <= gameBuffer_.size()) return true;
    char line[96];
    std::snprintf(line, sizeof line, "%s：行号%d超出范围。", what, row);
    LogLine(line);
    return false;
}

void CGameTableLogic::FillSimulatedUser(UserInfoRecord& r, int chair) const {
    const std::string name = GetDefaultName(chair);
    std::memset(r.userName, 0, sizeof r.userName);
    // Copies at most one byte less than the field holds, so the zero from the clearing before ends
    // the name.
    std::memcpy(r.userName, name.data(), std::min(name.size(), sizeof r.userName - 1));
    std::memset(r.secondName, 0, sizeof r.secondName);
    r.silver = 1000;
    r.score = 100;
}

// Fills the records of the chairs marked with a positive int, except chair b, then stores all the
// records as row b of the game buffer. Records passed over stay as they came but are stored as
// well.
int CGameTableLogic::SimulatePlayers(void* block, int size, int a, int b) {
    // The count cannot be read from a block this short. The check is called with null only to log
    // the failure.
    if (!block || size < static_cast<int>(kSimChairIntsOffset)) {
        CheckSimulatedBlock(nullptr, size, 0, "模拟玩家");
        return 0;
    }
    auto* p = static_cast<std::uint8_t*>(block);
    const int count = Get(p, kSimCountOffset);
    if (!CheckSimulatedBlock(block, size, count, "模拟玩家")) return 0;
    for (int i = 0; i < count; ++i) {
        if (i == b || Get(p, kSimChairIntsOffset + 4 * i) <= 0) continue;
        std::uint8_t* at = p + kSimRecordsOffset + i * UserInfoRecord::kWireSize;
        UserInfoRecord r;
        DecodeRecord(at, UserInfoRecord::kWireSize, r);
        // Each draw moves the shared sequence on, so the order of these lines is part of the
        // result for a seed. Flags become 1 for 10 of the 100 remainders, and the net speed lies
        // between 10 and 100.
        r.flags = rng_->Next() % 100 >= 90 ? 1 : 0;
        r.status = rng_->Next() & 1;
        r.portrait = rng_->Next() % 107;
        r.netSpeed = rng_->Next() % 91 + 10;
        r.clothing = rng_->Next() % 186;
        // Clothing 0 is not used with status 1.
        if (r.status == 1 && r.clothing < 1) r.clothing = 1;
        FillSimulatedUser(r, i);
        // The 100 is the score FillSimulatedUser has just set; the two have to agree.
        r.levelIndex = GetLevel(100, levelUnit_);
        r.disconnections = r.wins = r.losses = r.draws = r.furtherCount = r.experienceSeconds = 0;
        WriteRecord(r, at, UserInfoRecord::kWireSize);
    }
    return StoreGameRow(a, block, size, count, b);
}

int CGameTableLogic::StoreGameRow(int a, const void* block, int size, int count, int row) {
    if (!CheckSimulatedBlock(block, size, count, "保存对局行")) return 0;
    const std::size_t rowBytes = static_cast<std::size_t>(chairCount_) * kGameRowEntrySize;
    // The buffer is made on the first call, sized for that a, and later calls keep it. A negative
    // size counts as 0, and the row check below then refuses.
    if (gameBuffer_.empty()) gameBuffer_.assign(static_cast<std::size_t>(std::max(GetGameBufferSize(a), 0)), 0);
    if (!HasGameRow(row, "保存对局行")) return 0;
    std::uint8_t* out = gameBuffer_.data() + row * rowBytes;
    // Entries beyond the count would otherwise keep values from an earlier call.
    std::memset(out, 0, rowBytes);
    const auto* p = static_cast<const std::uint8_t*>(block);
    for (int j = 0; j < count; ++j) {
        UserInfoRecord r;
        DecodeRecord(p + kSimRecordsOffset + j * UserInfoRecord::kWireSize, UserInfoRecord::kWireSize, r);
        std::uint8_t* e = out + j * kGameRowEntrySize;
        Put(e, 0, r.status);
        Put(e, 4, r.portrait);
        Put(e, 8, r.clothing);
    }
    return 1;
}

// Rebuilds a block from the row StoreGameRow saved, so status, portrait and clothing match that
// call, while flags and net speed are drawn again. Before any row is stored it returns 0 without a
// log line.
int CGameTableLogic::BuildSimulatedResult(int row, void* block, int size) {
    if (gameBuffer_.empty()) return 0;
    const std::size_t rowBytes = static_cast<std::size_t>(chairCount_) * kGameRowEntrySize;
    if (!HasGameRow(row, "模拟结果") || !CheckSimulatedBlock(block, size, chairCount_, "模拟结果")) return 0;
    const std::size_t need = SimulatedBlockSize(chairCount_);
    auto* p = static_cast<std::uint8_t*>(block);
    std::memset(p, 0, need);
    Put(p, kSimCountOffset, chairCount_);
    const std::uint8_t* entries = gameBuffer_.data() + row * rowBytes;
    for (int i = 0; i < chairCount_; ++i) {
        Put(p, kSimChairIntsOffset + 4 * i, 1);
        const std::uint8_t* e = entries + i * kGameRowEntrySize;
        UserInfoRecord r{};
        r.status = Get(e, 0);
        r.portrait = Get(e, 4);
        r.clothing = Get(e, 8);
        r.flags = rng_->Next() % 100 >= 90 ? 1 : 0;
        r.netSpeed = rng_->Next() % 91 + 10;
        FillSimulatedUser(r, i);
        WriteRecord(r, p + kSimRecordsOffset + i * UserInfoRecord::kWireSize, UserInfoRecord::kWireSize);
    }
    // Whatever room is left behind the records goes to the table's own block. The size check above
    // makes sure the difference is not negative.
    FillTableBlock(p + need, size - static_cast<int>(need), row, 0);
    return 1;
}

}  // namespace lc
