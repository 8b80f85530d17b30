// CGameTableLogic: stakes, levels, fees and loss caps.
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

// A positive a is taken as it is. Zero or below asks for a value derived from the players' scores
// and the table's base value. CheckStart passes its GP_BASE_VALUE parameter here.
int CGameTableLogic::GetBaseValue(int a) const {
    if (a > 0) return a;
    int scores[kMaxChairs];
    PlayerValues(scores, nullptr);
    return GetLevelValueOfMin(scores, baseValue_);
}

// Multiplies a by the doubling factor and then applies the limit as the fee mode demands. It reads
// params_ and startFlags_, so CheckStart must fill both before calling it.
int CGameTableLogic::GetStake(int a) const {
    int silver[kMaxChairs];
    PlayerValues(nullptr, silver);
    const long long product =
        static_cast<long long>(a) * GetDoublingFactor(silver, startFlags_[0] ? 0 : baseValue_);
    const int limit = params_[GP_STAKE_LIMIT];
    switch (params_[GP_FEE_MODE]) {
        case 0:
        case 1:
            return ClampToInt(limit > 0 && product > limit ? limit : product);
        case 7:
        case 8:
        case 9: {
            // In these modes the limit replaces the product instead of capping it. With product
            // 80, limit 300 and smallest silver 400 the stake is 300; with limit 401 it stays 80.
            int least = silver[0];
            for (int c = 1; c < chairCount_; ++c) least = silver[c] < least ? silver[c] : least;
            return ClampToInt(limit > 0 && least >= limit ? limit : product);
        }
        default:
            return ClampToInt(product);
    }
}

// Gives each chair the level it has after its change. The sum is formed in 64 bits because two
// ints may overflow.
int CGameTableLogic::UpdateLevels(const int* values, const int* changes, int* out) const {
    for (int c = 0; c < chairCount_; ++c)
        out[c] = GetLevel(static_cast<long long>(values[c]) + changes[c], levelUnit_);
    return 1;
}

// Cuts each loss to what can be paid and takes the uncovered part back from the winners in
// proportion to their gains. Holdings {30, 100, 100} with changes {-50, 50, 0} leave 20 uncovered
// and end as {-30, 30, 0}. Returns the sum of the changes.
int CGameTableLogic::CapLosses(const int* holdings, int* changes) const {
    long long positive = 0;
    for (int c = 0; c < chairCount_; ++c) positive += changes[c] > 0 ? changes[c] : 0;
    // Without a winner there is nobody to take from, so the losses stay uncapped.
    if (positive == 0) return SumChairs(changes);
    long long least = holdings[0];
    for (int c = 1; c < chairCount_; ++c) least = holdings[c] < least ? holdings[c] : least;
    long long uncovered = 0;
    for (int c = 0; c < chairCount_; ++c) {
        // By default the smallest holding at the table bounds every loser; the option lets each
        // chair lose up to its own.
        const long long holding = (optionBits_ & TABLE_CAP_OWN_HOLDING) ? holdings[c] : least;
        const long long cap = holding < 0 ? 0 : holding;
        // Widened before negating, since -INT_MIN does not fit in an int.
        if (changes[c] < 0 && -static_cast<long long>(changes[c]) > cap) {
            uncovered += -static_cast<long long>(changes[c]) - cap;
            changes[c] = ClampToInt(-cap);
        }
    }
    if (uncovered > 0) {
        long long share[kMaxChairs] = {};
        for (int c = 0; c < chairCount_; ++c) {
            if (changes[c] <= 0) continue;
            // Rounded up, so the shares add up to at least the uncovered amount. Seven losses of
            // INT_MIN against one gain of INT_MAX make a product near 7 x 2^62, beyond 64 bits,
            // hence the helper instead of plain arithmetic.
            share[c] = static_cast<long long>(MulDivCeil(static_cast<std::uint64_t>(uncovered),
                                                         static_cast<std::uint64_t>(changes[c]),
                                                         static_cast<std::uint64_t>(positive)));
        }
        for (int c = 0; c < chairCount_; ++c) {
            if (share[c] == 0) continue;
            // A share may exceed the gain when more is uncovered than was won; the winner then
            // stops at 0.
            const long long left = changes[c] - share[c];
            changes[c] = ClampToInt(left < 0 ? 0 : left);
        }
    }
    return SumChairs(changes);
}

// Takes fees out of winnings in place and adds them to fees, so the caller must initialise that
// array. Modes other than 1 and 6 take nothing.
int CGameTableLogic::TakeFeeOld(int* winnings, int* fees) const {
    long long total = 0;
    const int mode = params_[GP_FEE_MODE];
    if (mode == 6) {
        const long long rate = params_[GP_FEE_RATE];
        for (int c = 0; c < chairCount_; ++c) {
            const long long w = winnings[c];
            if (w <= 100) continue;
            // Whole hundreds only: a winning of 101 counts as 1, so rate 2 gives a fee of 2.
            const long long q = w / 100;
            long long fee;
            // Between 10001 and 100000 the fee is also multiplied by a step that grows with the
            // winning: 10001 gives ceil(0.50005) = 1 and 30000 gives ceil(1.5) = 2.
            if (w <= 10000) fee = rate * q;
            else if (w <= 100000) fee = rate * q * static_cast<long long>(std::ceil(static_cast<double>(w) * 0.00005));
            else fee = rate * q * 5;
            const long long cap = GetFeeCapPercent() * q;
            if (fee > cap) fee = cap;
            winnings[c] = ClampToInt(w - fee);
            fees[c] = ClampToInt(static_cast<long long>(fees[c]) + fee);
            total += fee;
        }
    } else if (mode == 1) {
        const long long fixed = params_[GP_FIXED_FEE];
        long long unpaid = 0;
        for (int c = 0; c < chairCount_; ++c) {
            const CTableUser* p = chairs_[c].player;
            if (!p) continue;
            // A chair can pay from its winning and its silver together. A loss beyond its silver
            // makes this negative, and then it pays nothing.
            long long can = static_cast<long long>(winnings[c]) + p->silver;
            if (can < 0) can = 0;
            const long long fee = fixed < can ? fixed : can;
            unpaid += fixed - fee;
            winnings[c] = ClampToInt(winnings[c] - fee);
            fees[c] = ClampToInt(fees[c] + fee);
            total += fee;
        }
        // Winners cover what others could not pay, lowest chair first. If their winnings run out,
        // the rest is not collected and the total is smaller.
        for (int c = 0; c < chairCount_ && unpaid > 0; ++c) {
            if (winnings[c] <= 0) continue;
            const long long take = unpaid < winnings[c] ? unpaid : winnings[c];
            winnings[c] = ClampToInt(winnings[c] - take);
            fees[c] = ClampToInt(fees[c] + take);
            unpaid -= take;
            total += take;
        }
    }
    return ClampToInt(total);
}

// Works out fees per chair without changing holdings. rest is filled for every chair, but fees
// only for chairs that reach pay, so the caller must zero fees first.
int CGameTableLogic::CalcFees(const int* holdings, int* rest, int, int* fees) {
    for (int c = 0; c < chairCount_; ++c) rest[c] = holdings[c];
    const int mode = params_[GP_FEE_MODE];
    long long total = 0;
    auto pay = [&](int c, long long fee) {
        // A fee never exceeds the holding, and a negative holding pays 0.
        if (fee >= holdings[c]) fee = holdings[c] < 0 ? 0 : holdings[c];
        fees[c] = ClampToInt(fee);
        rest[c] = ClampToInt(static_cast<long long>(holdings[c]) - fee);
        total += fee;
    };
    if (mode == 7) {
        for (int c = 0; c < chairCount_; ++c) pay(c, params_[GP_FIXED_FEE]);
    } else if (mode == 8) {
        // -1 means no positive holding was found. Empty holdings are ignored here, otherwise one
        // chair at 0 would decide the fee for all.
        long long least = -1;
        for (int c = 0; c < chairCount_; ++c)
            if (holdings[c] > 0 && (least < 0 || holdings[c] < least)) least = holdings[c];
        if (least >= 0 && least >= params_[GP_FEE_THRESHOLD]) {
            const long long fee = static_cast<long long>(std::ceil(params_[GP_FEE_PER_TEN_THOUSAND] * static_cast<double>(least) * 0.0001));
            for (int c = 0; c < chairCount_; ++c) pay(c, fee);
        }
    } else if (mode == 9) {
        for (int c = 0; c < chairCount_; ++c) {
            // Here the threshold and the fee follow each chair's own holding, so one chair may pay
            // while its neighbour does not.
            if (holdings[c] < params_[GP_FEE_THRESHOLD]) continue;
            pay(c, static_cast<long long>(std::ceil(params_[GP_FEE_PER_TEN_THOUSAND] * static_cast<double>(holdings[c]) * 0.0001)));
        }
    }
    return ClampToInt(total);
}

// If a plus all values comes out above zero, both arrays are wiped and 0 is returned. A total of
// exactly zero passes.
int CGameTableLogic::CheckBalance(int* values, int* fees, int a) const {
    if (static_cast<long long>(a) + SumChairs(values) > 0) {
        for (int c = 0; c < chairCount_; ++c) values[c] = fees[c] = 0;
        return 0;
    }
    return 1;
}

// Turns a into a loss by the stake multiplier and bounds it by silver and by the loss limit, so
// the tighter one wins. A positive a is not bounded. Without a player, out is left untouched.
int CGameTableLogic::CapChairLoss(int chair, int a, int& out) const {
    const CTableUser* p = ChairPlayer(chair);
    if (!p) return 0;
    long long loss = static_cast<long long>(a) * stakeMultiplier_;
    const long long silver = p->silver < 0 ? 0 : p->silver;
    if (loss < -silver) loss = -silver;
    if (params_[GP_LOSS_LIMIT] > 0 && loss < -static_cast<long long>(params_[GP_LOSS_LIMIT])) loss = -static_cast<long long>(params_[GP_LOSS_LIMIT]);
    out = ClampToInt(loss * params_[GP_LOSS_RATE] / -100);
    return ClampToInt(loss);
}

// Reads the chairs' current first flags, not the copy CheckStart took in startFlags_.
bool CGameTableLogic::NotAllStakeMode() const {
    int v[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) v[c] = chairs_[c].firstFlags;
    return AllHaveBits(v, chairCount_, 0x4) == 0;
}

// One chair reaching the limit exactly is enough. A limit of 0 or a missing option bit switches
// the check off.
bool CGameTableLogic::HasSilverResultLimit(const GameEndRecord& record, int) const {
    if (!(optionBits_ & TABLE_OPTION_102) || params_[GP_SILVER_RESULT_LIMIT] == 0) return false;
    for (int c = 0; c < chairCount_; ++c)
        if (record.silverResults[c] >= params_[GP_SILVER_RESULT_LIMIT]) return true;
    return false;
}

}  // namespace lc
