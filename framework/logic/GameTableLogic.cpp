#include "framework/logic/GameTableLogic.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/RandomId.h"
#include "utility/base/System.h"

namespace lc {

namespace {

class CSystemTableClock : public ITableClock {
public:
    std::uint32_t TickCount() override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    long long Seconds() override { return GetCurrentTimeSeconds(); }
};

void Put(void* out, std::size_t off, long long v) {
    StoreLe32(static_cast<std::uint8_t*>(out) + off, static_cast<std::uint32_t>(ClampToInt(v)));
}

void PutInts(void* out, std::size_t off, const int* v, int n) {
    for (int i = 0; i < n; ++i) Put(out, off + 4 * i, v[i]);
}

int Get(const void* in, std::size_t off) {
    return static_cast<int>(LoadLe32(static_cast<const std::uint8_t*>(in) + off));
}

// ceil(a * b / d) for a, b and d below 2^35 (d > 0), without overflowing 64 bits; the result
// must fit 64 bits.
std::uint64_t MulDivCeil(std::uint64_t a, std::uint64_t b, std::uint64_t d) {
    const std::uint64_t mask = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    const std::uint64_t lo = (p00 & mask) | (mid << 32);
    const std::uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    std::uint64_t q = 0, rem = 0;
    for (int bit = 127; bit >= 0; --bit) {
        rem = (rem << 1) | (((bit >= 64 ? hi >> (bit - 64) : lo >> bit)) & 1u);
        q <<= 1;
        if (rem >= d) {
            rem -= d;
            q |= 1u;
        }
    }
    return q + (rem != 0 ? 1u : 0u);
}

}  // namespace

ITableClock& SystemTableClock() {
    static CSystemTableClock clock;
    return clock;
}

CGameTableLogic::CGameTableLogic(int tableNumber, int baseValue, int levelUnit, int chairCount, int optionBits,
                                 int further, int counterLimit, CTableRandom* rng, ITableClock* clock)
    : tableNumber_(tableNumber),
      baseValue_(baseValue),
      levelUnit_(levelUnit),
      chairCount_(chairCount < 1 ? 1 : (chairCount > kMaxChairs ? kMaxChairs : chairCount)),
      optionBits_(optionBits),
      further_(further),
      counterLimit_(counterLimit),
      rng_(rng ? rng : &SharedTableRandom()),
      clock_(clock ? clock : &SystemTableClock()) {
    OnInit();
    CGameTableLogic::Reset(1);
}

CGameTableLogic::~CGameTableLogic() { CGameTableLogic::Reset(1); }

CTableUser* CGameTableLogic::AddUser(std::unique_ptr<CTableUser> user) {
    if (!user) return nullptr;
    const int id = user->userId;
    RemoveUserEverywhere(id, 1);
    CTableUser* p = user.get();
    users_[id] = std::move(user);
    return p;
}

bool CGameTableLogic::SeatPlayer(int chair, int userId) {
    auto it = users_.find(userId);
    if (!IsValidChair(chair) || it == users_.end()) return false;
    it->second->lookerOn = 0;
    chairs_[chair].player = it->second.get();
    return true;
}

bool CGameTableLogic::AddLookerOn(int chair, int userId) {
    auto it = users_.find(userId);
    if (!IsValidChair(chair) || it == users_.end()) return false;
    it->second->lookerOn = 1;
    lookers_[chair][userId] = it->second.get();
    return true;
}

void CGameTableLogic::FreeSavedRecord() {
    saved_.reset();
    savedIndex_ = -1;
}

void CGameTableLogic::SetSavedResult(std::unique_ptr<GameEndRecord> record, int index) {
    saved_ = std::move(record);
    savedIndex_ = saved_ ? index : -1;
}

void CGameTableLogic::Reset(int full) {
    if (full) {
        for (int c = 0; c < kMaxChairs; ++c) {
            lookers_[c].clear();
            ChairState& s = chairs_[c];
            s.player = nullptr;
            s.values1 = s.firstFlags = s.secondFlags = 0;
            s.turnStamp = 0;
            s.side = -1;
        }
        users_.clear();
        detached_.clear();
        keeperId_ = 0;
        keeperChanged_ = false;
        std::memset(startFlags_, 0, sizeof startFlags_);
        std::memset(startValues_, 0, sizeof startValues_);
        baseMultiplier_ = stakeMultiplier_ = 0;
        std::memset(params_, 0, sizeof params_);
        secondGameValue_ = gameCounter_ = firstChair_ = gameValue_ = 0;
        roundStart_ = Now();
        std::fill(gameBuffer_.begin(), gameBuffer_.end(), std::uint8_t{0});
    }
    std::memset(gameId_, 0, sizeof gameId_);
    std::memset(dice_, 0, sizeof dice_);
    status_ = 0;
    statusStamp_ = Now();
    currentChair_ = -1;
    turnStart_ = turnStamp_ = playStart_ = 0;
    for (ChairState& s : chairs_) {
        s.turnTime = s.stateWord = s.values2 = s.values3 = s.values4 = 0;
        s.points = s.counter = s.lossReduction = s.furtherA = s.furtherB = 0;
    }
    gameMode_ = 0;
    FreeSavedRecord();
    std::lock_guard<std::mutex> lock(sharedLock_);
    sharedState_ = 0;
}

void CGameTableLogic::ClearChair(int chair) {
    if (!IsValidChair(chair)) return;
    lookers_[chair].clear();
    ChairState& s = chairs_[chair];
    std::memset(&s, 0, sizeof s);
    s.side = -1;
}

void CGameTableLogic::ResetRoundState() {
    std::memset(startFlags_, 0, sizeof startFlags_);
    std::memset(startValues_, 0, sizeof startValues_);
    baseMultiplier_ = stakeMultiplier_ = 0;
    std::memset(params_, 0, sizeof params_);
    secondGameValue_ = gameCounter_ = firstChair_ = gameValue_ = 0;
    status_ = 0;
    statusStamp_ = Now();
    gameMode_ = 0;
    currentChair_ = -1;
    turnStart_ = turnStamp_ = playStart_ = 0;
    FreeSavedRecord();
    roundStart_ = Now();
    std::lock_guard<std::mutex> lock(sharedLock_);
    sharedState_ = 0;
}

void CGameTableLogic::RemoveUserFromChair(int userId, int chair) {
    auto it = users_.find(userId);
    if (it != users_.end()) {
        // No chair may keep pointing at a deleted user.
        for (ChairState& s : chairs_)
            if (s.player == it->second.get()) s.player = nullptr;
        for (auto& m : lookers_) m.erase(userId);
        users_.erase(it);
    }
    if (IsValidChair(chair)) lookers_[chair].erase(userId);
}

void CGameTableLogic::RemoveUserEverywhere(int userId, int flag) {
    if (flag) RemoveUserFromChair(userId, -1);
    for (auto& m : lookers_) m.erase(userId);
}

int CGameTableLogic::RemovePlayer(int userId, int deleteFlag) {
    int chair = -1;
    for (int c = 0; c < kMaxChairs; ++c) {
        if (chairs_[c].player && chairs_[c].player->userId == userId) {
            chairs_[c].player = nullptr;
            chair = c;
        }
    }
    auto it = users_.find(userId);
    std::unique_ptr<CTableUser> leaving;
    if (it != users_.end()) {
        leaving = std::move(it->second);
        users_.erase(it);
        for (auto& m : lookers_) m.erase(userId);
    }
    if (deleteFlag) {
        if (users_.empty()) {
            keeperId_ = 0;
        } else if (leaving && leaving->keeperMark && leaving->keeperId == leaving->userId) {
            CTableUser* heir = nullptr;
            for (int c = 0; c < chairCount_; ++c) {
                CTableUser* p = chairs_[c].player;
                if (!p || p->keeperId != userId) continue;
                if (!heir) heir = p;
                p->keeperId = heir->userId;
            }
            if (heir) {
                keeperId_ = heir->userId;
                keeperChanged_ = true;
            }
        } else if (keeperId_ == userId) {
            keeperId_ = users_.begin()->first;
            keeperChanged_ = true;
        }
    } else if (leaving) {
        detached_.push_back(std::move(leaving));
    }
    if (chair >= 0) ClearChair(chair);
    return chair;
}

bool CGameTableLogic::IsPlayer(int userId) const {
    auto it = users_.find(userId);
    return it != users_.end() && it->second->lookerOn == 0;
}

bool CGameTableLogic::IsLookerOn(int userId) const {
    auto it = users_.find(userId);
    return it != users_.end() && it->second->lookerOn != 0;
}

bool CGameTableLogic::IsUserAtChair(int userId, int chair) const {
    return IsValidChair(chair) && chairs_[chair].player && chairs_[chair].player->userId == userId;
}

CTableUser* CGameTableLogic::FindPlayer(int userId) const {
    return IsPlayer(userId) ? users_.at(userId).get() : nullptr;
}

CTableUser* CGameTableLogic::FindLookerOn(int userId) const {
    return IsLookerOn(userId) ? users_.at(userId).get() : nullptr;
}

void CGameTableLogic::RollDice() {
    RollTwoDice(*rng_, dice_[0], dice_[1]);
    RollTwoDice(*rng_, dice_[2], dice_[3]);
}

void CGameTableLogic::GetDice(int dice[4]) const { std::memcpy(dice, dice_, sizeof dice_); }

void CGameTableLogic::PlayerValues(int* score, int* silver) const {
    for (int c = 0; c < kMaxChairs; ++c) {
        const CTableUser* p = c < chairCount_ ? chairs_[c].player : nullptr;
        if (score) score[c] = p ? p->score : 0;
        if (silver) silver[c] = p ? p->silver : 0;
    }
}

int CGameTableLogic::CheckStart(int& outChair, const int params[kGameParams]) {
    for (int c = 0; c < chairCount_; ++c) {
        if (!chairs_[c].player) {
            outChair = c;
            return START_EMPTY_CHAIR;
        }
    }
    int first[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) first[c] = chairs_[c].firstFlags;
    startFlags_[0] = AllHaveBits(first, chairCount_, 0x2);
    startFlags_[1] = AllHaveBits(first, chairCount_, 0x4);
    startFlags_[2] = AllHaveBits(first, chairCount_, 0x4000);
    std::memcpy(params_, params, sizeof params_);
    params_[GP_BASE_VALUE] = params_[GP_MOST_GAMES] = params_[GP_COUNTER_LIMIT] = 0;  // not kept
    if (StakeMode() && !(optionBits_ & TABLE_NO_STAKE_CHECK)) {
        stakeMultiplier_ = GetStake(params[GP_STAKE_BASE]);
        for (int c = 0; c < chairCount_; ++c) {
            if (chairs_[c].player->silver < params[GP_MIN_SILVER]) {
                outChair = c;
                return START_NO_SILVER;
            }
        }
    }
    for (int c = 0; c < chairCount_; ++c) {
        if (chairs_[c].player->score < params[GP_SCORE_LOW]) {
            outChair = c;
            return START_SCORE_LOW;
        }
    }
    for (int c = 0; c < chairCount_; ++c) {
        if (chairs_[c].player->score > params[GP_SCORE_HIGH]) {
            outChair = c;
            return START_SCORE_HIGH;
        }
    }
    for (int c = 0; c < chairCount_; ++c) chairs_[c].player->games += 1;
    for (int c = 0; c < chairCount_; ++c) {
        if (chairs_[c].player->games > params[GP_MOST_GAMES]) {
            outChair = c;
            return START_TOO_MANY_GAMES;
        }
    }
    if (gameCounter_ >= params[GP_COUNTER_LIMIT]) return START_COUNTER_LIMIT;
    ++gameCounter_;
    playStart_ = Now();
    baseMultiplier_ = GetBaseValue(params[GP_BASE_VALUE]);
    SaveChairCopies();
    RollDice();
    ChooseFirstChair();
    AfterFirstChair();
    MarkRunning();
    StartTurns();
    AssignOwnSides();
    NoteFirstGame(0, 0);
    MakeRandomIdIfEmpty(gameId_);
    return START_OK;
}

int CGameTableLogic::StartGame(int a, int b) {
    firstChair_ = RandomChairFor(a, b);
    PrepareStart(a, b);
    GetSecondGameValue(a, b);
    gameValue_ = SecondValueOf(a, b);
    Reset(0);
    return 1;
}

int CGameTableLogic::FillStartRecord(void* out, int size) const {
    if (!out || size < static_cast<int>(kStartRecordSize)) return 0;
    std::memset(out, 0, kStartRecordSize);
    Put(out, 0, tableNumber_);
    Put(out, 4, baseValue_);
    Put(out, 8, chairCount_);
    Put(out, 12, baseMultiplier_);
    Put(out, 16, stakeMultiplier_);
    for (int c = 0; c < chairCount_; ++c) Put(out, 20 + 4 * c, chairs_[c].stateWord);
    Put(out, 52, gameCounter_);
    Put(out, 56, GetStartRecordValue());
    return 1;
}

void CGameTableLogic::MarkChair(int chair) {
    if (IsValidChair(chair)) chairs_[chair].stateWord |= 0x2;
}

int CGameTableLogic::FillTableRecord(void* out, int size) const {
    if (!out || size < static_cast<int>(kTableRecordSize)) return 0;
    std::memset(out, 0, kTableRecordSize);
    Put(out, 0, baseValue_);
    Put(out, 4, levelUnit_);
    Put(out, 8, chairCount_);
    Put(out, 12, optionBits_);
    Put(out, 16, counterLimit_);
    for (int c = 0; c < kMaxChairs; ++c) {
        const ChairState& s = chairs_[c];
        Put(out, 20 + 4 * c, s.values1);
        Put(out, 52 + 4 * c, s.firstFlags);
        Put(out, 132 + 4 * c, s.side);
        Put(out, 188 + 4 * c, s.turnTime);
        Put(out, 220 + 4 * c, s.values2);
        Put(out, 252 + 4 * c, s.values3);
        Put(out, 284 + 4 * c, s.stateWord);
        Put(out, 328 + 4 * c, s.values4);
        Put(out, 360 + 4 * c, s.points);
        Put(out, 392 + 4 * c, s.counter);
    }
    PutInts(out, 84, startFlags_, 3);
    PutInts(out, 96, params_, 5);
    Put(out, 120, secondGameValue_);
    Put(out, 124, gameCounter_);
    Put(out, 128, firstChair_);
    PutInts(out, 164, dice_, 4);
    Put(out, 180, status_);
    Put(out, 184, currentChair_);
    Put(out, 316, baseMultiplier_);
    Put(out, 320, stakeMultiplier_);
    Put(out, 324, gameMode_);
    const std::uint32_t sinceTurn = (currentChair_ < 0 || turnStart_ == 0) ? 0 : Now() - turnStart_;
    Put(out, 424, static_cast<std::int32_t>(sinceTurn));
    Put(out, 428, gameValue_);
    Put(out, 432, SecondFlagValue());
    return 1;
}

int CGameTableLogic::FillTableBlock(void* out, int size, int, int) {
    if (out && size > 0) std::memset(out, 0, size);
    return 0;
}

int CGameTableLogic::FillViewBlock(void* out, int size, int, int) {
    if (out && size > 0) std::memset(out, 0, size);
    return 0;
}

int CGameTableLogic::FillGameResult(GameEndRecord& record, int a, int chair) {
    record.gameMode = gameMode_;
    record.chairCount = chairCount_;
    record.gameCounter = gameCounter_;
    record.firstChair = firstChair_;
    for (int c = 0; c < kMaxChairs; ++c) {
        record.sides[c] = chairs_[c].side;
        record.chairValues4[c] = chairs_[c].values4;
        record.points[c] = chairs_[c].points;
    }
    record.baseMultiplier = baseMultiplier_;
    record.stakeMultiplier = stakeMultiplier_;
    for (int c = 0; c < chairCount_; ++c) {
        if (const CTableUser* p = chairs_[c].player) {
            record.scoresBefore[c] = p->score;
            record.silverBefore[c] = p->silver;
        }
        record.scoreChanges[c] = ClampToInt(static_cast<long long>(chairs_[c].points) * baseMultiplier_);
        record.silverChanges[c] = ClampToInt(static_cast<long long>(chairs_[c].points) * stakeMultiplier_);
    }
    AddTotals(record.scoreChanges, record.silverChanges, record.scoreResults, record.silverResults);
    ScoreDeal(record, a, chair, record.chairScores);
    record.partnerResult = IsPartnerOfFirst(record, a, chair);
    ConvertScores(record, a, record.scoreResults, record.silverResults);
    ReduceLossesIfSimulated(record, a, record.scoreResults);
    if (StakeMode() && stakeMultiplier_ != 0) {
        const int mode = params_[GP_FEE_MODE];
        int feeSum = 0;
        if (mode == 7 || mode == 8 || mode == 9) {
            int rest[kMaxChairs] = {};
            feeSum = CalcFees(record.silverBefore, rest, a, record.fees);
            CapLosses(rest, record.silverResults);
            for (int c = 0; c < chairCount_; ++c) {
                record.silverResults[c] = ClampToInt(static_cast<long long>(record.silverResults[c]) - record.fees[c]);
            }
        } else {
            CapLosses(record.silverBefore, record.silverResults);
            feeSum = TakeFeeOld(record.silverResults, record.fees);
        }
        CheckBalance(record.silverResults, record.fees, feeSum);
    }
    UpdateLevels(record.scoresBefore, record.scoreResults, record.levels);
    record.flags |= GetEndFlags1(record, a);
    record.flags |= GetEndFlags2(record, a);
    return 1;
}

int CGameTableLogic::CountSides() const {
    int seen[kMaxChairs];
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) {
        bool found = false;
        for (int i = 0; i < n; ++i) found = found || seen[i] == chairs_[c].side;
        if (!found) seen[n++] = chairs_[c].side;
    }
    return n;
}

int CGameTableLogic::CountSideChairs(int side) const {
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) n += chairs_[c].side == side ? 1 : 0;
    return n;
}

int CGameTableLogic::CountOtherSideChairs(int side) const { return chairCount_ - CountSideChairs(side); }

int CGameTableLogic::NextChairOnSide(int chair, int side) const {
    if (!IsValidChair(chair)) return -1;
    int c = chair;
    for (int i = 0; i < chairCount_; ++i) {
        c = PrevChair(c);
        if (chairs_[c].side == side) return c;
    }
    return -1;
}

int CGameTableLogic::NextChairOffSide(int chair, int side) const {
    if (!IsValidChair(chair)) return -1;
    int c = chair;
    for (int i = 0; i < chairCount_; ++i) {
        c = PrevChair(c);
        if (chairs_[c].side != side) return c;
    }
    return -1;
}

void CGameTableLogic::AssignOwnSides() {
    for (int c = 0; c < chairCount_; ++c) chairs_[c].side = c;
}

int CGameTableLogic::NoteFirstGame(int, int) {
    if (gameCounter_ == 1) secondGameValue_ = 1;
    return secondGameValue_;
}

int CGameTableLogic::SetCurrentChair(int chair) {
    if (chair != currentChair_) {
        const std::uint32_t now = Now();
        if (IsValidChair(currentChair_) && turnStart_ != 0) {
            chairs_[currentChair_].turnTime = ClampToInt(static_cast<long long>(chairs_[currentChair_].turnTime) +
                                                         static_cast<std::uint32_t>(now - turnStart_));
        }
        currentChair_ = chair;
        turnStamp_ = turnStart_ = now;
    }
    return currentChair_;
}

int CGameTableLogic::PrevChair(int chair) const { return ((chair % chairCount_) + chairCount_ - 1) % chairCount_; }

int CGameTableLogic::NextChair(int chair) const {
    return (((chair % chairCount_) + chairCount_) % chairCount_ + 1) % chairCount_;
}

int CGameTableLogic::SetStatusBits(int bits) {
    status_ |= bits;
    statusStamp_ = Now();
    return status_;
}

int CGameTableLogic::ClearStatusBits(int bits) {
    status_ &= ~bits;
    statusStamp_ = Now();
    return status_;
}

int CGameTableLogic::SetStatus(int word) {
    status_ = word;
    statusStamp_ = Now();
    return status_;
}

int CGameTableLogic::IsPartnerOfFirst(const GameEndRecord&, int, int chair) const {
    if (!IsValidChair(chair) || !IsValidChair(firstChair_)) return 0;
    if (gameMode_ & 0x1) return chairs_[chair].side == chairs_[firstChair_].side ? 1 : 0;
    if (gameMode_ & 0xC) return chairs_[chair].side != chairs_[firstChair_].side ? 1 : 0;
    return 0;
}

int CGameTableLogic::RaiseChairCounter(int chair) {
    if (!IsValidChair(chair) || chairs_[chair].counter >= counterLimit_) return 0;
    ++chairs_[chair].counter;
    return 1;
}

int CGameTableLogic::GetBaseValue(int a) const {
    if (a > 0) return a;
    int scores[kMaxChairs];
    PlayerValues(scores, nullptr);
    return GetLevelValueOfMin(scores, baseValue_);
}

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
            int least = silver[0];
            for (int c = 1; c < chairCount_; ++c) least = silver[c] < least ? silver[c] : least;
            return ClampToInt(limit > 0 && least >= limit ? limit : product);
        }
        default:
            return ClampToInt(product);
    }
}

int CGameTableLogic::UpdateLevels(const int* values, const int* changes, int* out) const {
    for (int c = 0; c < chairCount_; ++c)
        out[c] = GetLevel(static_cast<long long>(values[c]) + changes[c], levelUnit_);
    return 1;
}

void CGameTableLogic::FillChairTexts(GameEndRecord& record, int, const LevelNameMap& map) {
    if (SkipsChairTexts()) return;
    for (int c = 0; c < chairCount_; ++c) {
        LookupEntryText(map, record.levels[c], record.levelTexts[c], sizeof record.levelTexts[c]);
    }
}

int CGameTableLogic::CapLosses(const int* holdings, int* changes) const {
    long long positive = 0;
    for (int c = 0; c < chairCount_; ++c) positive += changes[c] > 0 ? changes[c] : 0;
    if (positive == 0) return SumChairs(changes);
    long long least = holdings[0];
    for (int c = 1; c < chairCount_; ++c) least = holdings[c] < least ? holdings[c] : least;
    long long uncovered = 0;
    for (int c = 0; c < chairCount_; ++c) {
        const long long holding = (optionBits_ & TABLE_CAP_OWN_HOLDING) ? holdings[c] : least;
        const long long cap = holding < 0 ? 0 : holding;
        if (changes[c] < 0 && -static_cast<long long>(changes[c]) > cap) {
            uncovered += -static_cast<long long>(changes[c]) - cap;
            changes[c] = ClampToInt(-cap);
        }
    }
    if (uncovered > 0) {
        long long share[kMaxChairs] = {};
        for (int c = 0; c < chairCount_; ++c) {
            if (changes[c] <= 0) continue;
            share[c] = static_cast<long long>(MulDivCeil(static_cast<std::uint64_t>(uncovered),
                                                         static_cast<std::uint64_t>(changes[c]),
                                                         static_cast<std::uint64_t>(positive)));
        }
        for (int c = 0; c < chairCount_; ++c) {
            if (share[c] == 0) continue;
            const long long left = changes[c] - share[c];
            changes[c] = ClampToInt(left < 0 ? 0 : left);
        }
    }
    return SumChairs(changes);
}

int CGameTableLogic::TakeFeeOld(int* winnings, int* fees) const {
    long long total = 0;
    const int mode = params_[GP_FEE_MODE];
    if (mode == 6) {
        const long long rate = params_[GP_FEE_RATE];
        for (int c = 0; c < chairCount_; ++c) {
            const long long w = winnings[c];
            if (w <= 100) continue;
            const long long q = w / 100;
            long long fee;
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
            long long can = static_cast<long long>(winnings[c]) + p->silver;
            if (can < 0) can = 0;
            const long long fee = fixed < can ? fixed : can;
            unpaid += fixed - fee;
            winnings[c] = ClampToInt(winnings[c] - fee);
            fees[c] = ClampToInt(fees[c] + fee);
            total += fee;
        }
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

int CGameTableLogic::CalcFees(const int* holdings, int* rest, int, int* fees) {
    for (int c = 0; c < chairCount_; ++c) rest[c] = holdings[c];
    const int mode = params_[GP_FEE_MODE];
    long long total = 0;
    auto pay = [&](int c, long long fee) {
        if (fee >= holdings[c]) fee = holdings[c] < 0 ? 0 : holdings[c];
        fees[c] = ClampToInt(fee);
        rest[c] = ClampToInt(static_cast<long long>(holdings[c]) - fee);
        total += fee;
    };
    if (mode == 7) {
        for (int c = 0; c < chairCount_; ++c) pay(c, params_[GP_FIXED_FEE]);
    } else if (mode == 8) {
        long long least = -1;
        for (int c = 0; c < chairCount_; ++c)
            if (holdings[c] > 0 && (least < 0 || holdings[c] < least)) least = holdings[c];
        if (least >= 0 && least >= params_[GP_FEE_THRESHOLD]) {
            const long long fee = static_cast<long long>(std::ceil(params_[GP_FEE_PER_TEN_THOUSAND] * static_cast<double>(least) * 0.0001));
            for (int c = 0; c < chairCount_; ++c) pay(c, fee);
        }
    } else if (mode == 9) {
        for (int c = 0; c < chairCount_; ++c) {
            if (holdings[c] < params_[GP_FEE_THRESHOLD]) continue;
            pay(c, static_cast<long long>(std::ceil(params_[GP_FEE_PER_TEN_THOUSAND] * static_cast<double>(holdings[c]) * 0.0001)));
        }
    }
    return ClampToInt(total);
}

int CGameTableLogic::CheckBalance(int* values, int* fees, int a) const {
    if (static_cast<long long>(a) + SumChairs(values) > 0) {
        for (int c = 0; c < chairCount_; ++c) values[c] = fees[c] = 0;
        return 0;
    }
    return 1;
}

void CGameTableLogic::ApplyResult(const GameEndRecord& record) {
    for (int c = 0; c < chairCount_; ++c) {
        CTableUser* p = chairs_[c].player;
        if (!p) continue;
        p->score = ClampToInt(static_cast<long long>(record.scoresBefore[c]) + record.scoreResults[c]);
        p->level = record.levels[c];
        if (StakeMode() && stakeMultiplier_ != 0) {
            const long long silver = static_cast<long long>(record.silverBefore[c]) + record.silverResults[c];
            p->silver = ClampToInt(silver < 0 ? 0 : silver);
        }
    }
}

void CGameTableLogic::ClearResults(GameEndRecord& record) {
    for (int c = 0; c < chairCount_; ++c) {
        if (const CTableUser* p = chairs_[c].player) {
            record.scoreResults[c] = record.silverResults[c] = 0;
            record.levels[c] = p->level;
        }
    }
}

int CGameTableLogic::FillResultLines(const GameEndRecord& record, int, void* lines) {
    int seconds = 0, minutes = 0;
    GetElapsed(seconds, minutes);
    for (int c = 0; c < chairCount_; ++c) {
        int userId = 0;
        if (chairs_[c].player) userId = chairs_[c].player->userId;
        else if (UsesChairCopies() && copies_[c].ints[0] > 0) userId = copies_[c].ints[0];
        else continue;
        const std::size_t off = kResultLineSize * c;
        std::uint8_t* line = static_cast<std::uint8_t*>(lines) + off;
        Put(line, 0, userId);
        Put(line, 8, baseValue_);
        Put(line, 12, c);
        Put(line, 20, baseMultiplier_);
        Put(line, 24, stakeMultiplier_);
        Put(line, 28, record.scoresBefore[c]);
        Put(line, 32, record.silverBefore[c]);
        Put(line, 36, minutes);
        Put(line, 40, seconds);
        Put(line, 44, 1);
        Put(line, 48, 0);
        const int result = record.scoreResults[c];
        if (result > 0) Put(line, 52, 1);
        if (result < 0) Put(line, 56, 1);
        if (result == 0) Put(line, 60, 1);
        Put(line, 64, result);
        Put(line, 68, record.silverResults[c]);
        Put(line, 72, record.levels[c]);
        std::memcpy(line + 76, record.levelTexts[c], 16);
        Put(line, 92, record.fees[c]);
    }
    return chairCount_;
}

int CGameTableLogic::GetElapsed(int& seconds, int& minutes) {
    if (params_[GP_ELAPSED_CAP] <= 0) params_[GP_ELAPSED_CAP] = 60000;
    return GetElapsedSeconds(Now(), playStart_, seconds, minutes, params_[GP_ELAPSED_CAP]);
}

int CGameTableLogic::ReduceLossesIfSimulated(GameEndRecord& record, int a, int* changes) {
    if (ReducesLosses()) ReduceSimulatedLosses(record, a, changes);
    return 0;
}

void CGameTableLogic::AddTotals(const int* changes, const int* changes2, int* totals, int* totals2) const {
    for (int c = 0; c < chairCount_; ++c) {
        totals[c] = ClampToInt(static_cast<long long>(totals[c]) + changes[c]);
        if (StakeMode() && stakeMultiplier_ != 0) totals2[c] = ClampToInt(static_cast<long long>(totals2[c]) + changes2[c]);
    }
}

void CGameTableLogic::CopyChairHoldings(GameEndRecord& record) const {
    for (int c = 0; c < chairCount_; ++c) {
        if (UsesChairCopies()) {
            record.scoresBefore[c] = copies_[c].ints[4];
            record.silverBefore[c] = copies_[c].ints[5];
        } else if (const CTableUser* p = chairs_[c].player) {
            record.scoresBefore[c] = p->score;
            record.silverBefore[c] = p->silver;
        }
    }
}

void CGameTableLogic::SaveChairCopies() {
    if (!UsesChairCopies()) return;
    std::memset(copies_, 0, sizeof copies_);
    for (int c = 0; c < chairCount_; ++c) {
        const CTableUser* p = chairs_[c].player;
        if (!p) continue;
        const int v[] = {p->userId, p->flags, p->further, p->lookerOn, p->score, p->silver, p->level, p->minutes, p->games};
        std::memcpy(copies_[c].ints, v, sizeof v);
    }
}

void CGameTableLogic::RefreshChairCopy(int chair) {
    if (!UsesChairCopies() || !IsValidChair(chair) || !chairs_[chair].player) return;
    copies_[chair].ints[4] = chairs_[chair].player->score;
    copies_[chair].ints[5] = chairs_[chair].player->silver;
}

int CGameTableLogic::IsWithinChairTime(int chair, int seconds) {
    if ((status_ & 0x1) || gameCounter_ != 0 || startValues_[2] == 0 || !IsValidChair(chair)) return 0;
    const std::uint32_t stamp = chairs_[chair].turnStamp;
    return stamp != 0 && (Now() - stamp) < static_cast<std::uint32_t>(seconds) * 1000u ? 1 : 0;
}

int CGameTableLogic::GetActingChair(int chair, int seconds) {
    if (chair != currentChair_ && (Now() - turnStamp_) > static_cast<std::uint32_t>(seconds) * 1000u) {
        return currentChair_;
    }
    return chair;
}

int CGameTableLogic::CompareSides(int i, int j, int a) const {
    if (i == j) return -a;
    return Side(i) != Side(j) ? 1 : 0;
}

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

int CGameTableLogic::ShareOfSide(int, int b, int chair, int c) const {
    if (b == chair || !IsValidChair(chair)) return 0;
    const int others = CountOtherSideChairs(Side(chair));
    if (others <= 0) return 0;
    int share = c / others;
    if (b == NextChairOffSide(chair, Side(chair))) share += c % others;
    return share;
}

int CGameTableLogic::FillScoreEntries(void* out, int size, const LevelNameMap& map) const {
    const std::size_t need = kScoreEntriesOffset + kScoreEntrySize * chairCount_;
    if (!out || size < static_cast<int>(need)) return 0;
    for (int c = 0; c < chairCount_; ++c) {
        if (!(chairs_[c].stateWord & 0x1) || !chairs_[c].player) return 0;
    }
    std::memset(out, 0, need);
    Put(out, 0, chairCount_);
    for (int c = 0; c < chairCount_; ++c) {
        const CTableUser* p = chairs_[c].player;
        std::uint8_t* e = static_cast<std::uint8_t*>(out) + kScoreEntriesOffset + kScoreEntrySize * c;
        Put(e, 0, p->userId);
        Put(e, 4, c);
        Put(e, 8, p->score);
        Put(e, 12, p->silver);
        Put(e, 16, p->level);
        LookupEntryText(map, p->level, reinterpret_cast<char*>(e + 20), 32);
    }
    return 1;
}

bool CGameTableLogic::AnyFirstFlag(int bits) const {
    int v[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) v[c] = chairs_[c].firstFlags;
    return AnyHasBits(v, chairCount_, bits) != 0;
}

bool CGameTableLogic::AnySecondFlag(int bits) const {
    int v[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) v[c] = chairs_[c].secondFlags;
    return AnyHasBits(v, chairCount_, bits) != 0;
}

bool CGameTableLogic::HasOption100() const { return (optionBits_ & TABLE_OPTION_100) || AnyFirstFlag(0x100000); }

bool CGameTableLogic::NotAllStakeMode() const {
    int v[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) v[c] = chairs_[c].firstFlags;
    return AllHaveBits(v, chairCount_, 0x4) == 0;
}

bool CGameTableLogic::HasSilverResultLimit(const GameEndRecord& record, int) const {
    if (!(optionBits_ & TABLE_OPTION_102) || params_[GP_SILVER_RESULT_LIMIT] == 0) return false;
    for (int c = 0; c < chairCount_; ++c)
        if (record.silverResults[c] >= params_[GP_SILVER_RESULT_LIMIT]) return true;
    return false;
}

int CGameTableLogic::FinishGame(GameEndRecord& record, int a, int chair, int flag, const LevelNameMap& map) {
    FillGameResult(record, a, chair);
    if (flag) ClearResults(record);
    else ApplyResult(record);
    FillChairTexts(record, a, map);
    StoreStake(record);
    return 1;
}

int CGameTableLogic::FillGameHeader(const GameEndRecord& record, int a, int value, void* block, int size) {
    const std::size_t need = kGameHeaderSize + kResultLineSize * chairCount_;
    if (!block || size < static_cast<int>(need)) return 0;
    std::uint8_t* b = static_cast<std::uint8_t*>(block);
    std::memset(b, 0, kGameHeaderSize);
    Put(b, 0, chairCount_);
    Put(b, 4, tableNumber_);
    Put(b, 8, value);
    Put(b, 16, (NotAllStakeMode() ? 0x1 : 0) | (HasSilverResultLimit(record, a) ? 0x2 : 0));
    Put(b, 24, static_cast<std::int32_t>(roundStart_));
    for (int c = 0; c < chairCount_; ++c) {
        Put(b + kGameHeaderSize + kResultLineSize * c, 4, tableNumber_);
        Put(b + kGameHeaderSize + kResultLineSize * c, 16, value);
    }
    FillResultLines(record, a, b + kGameHeaderSize);
    return 1;
}

void CGameTableLogic::AddToChairs(const void* lines) {
    for (int c = 0; c < chairCount_; ++c) {
        if (CTableUser* p = chairs_[c].player) {
            p->minutes = ClampToInt(static_cast<long long>(p->minutes) + Get(lines, kResultLineSize * c + 36));
        }
    }
}

int CGameTableLogic::ReplaySavedResult(const void* block, int size, const LevelNameMap& map) {
    if (!saved_) return 0;
    const std::size_t need = kGameHeaderSize + kResultLineSize * chairCount_;
    if (!block || size < 4) return 0;
    if (Get(block, 0) != chairCount_) return 1;
    if (size < static_cast<int>(need)) return 0;
    GameEndRecord& r = *saved_;
    const std::uint8_t* lines = static_cast<const std::uint8_t*>(block) + kGameHeaderSize;
    for (int c = 0; c < chairCount_; ++c) {
        const std::uint8_t* line = lines + kResultLineSize * c;
        r.scoresBefore[c] = Get(line, 28);
        r.silverBefore[c] = Get(line, 32);
        r.scoreResults[c] = Get(line, 64);
        r.silverResults[c] = Get(line, 68);
        r.levels[c] = Get(line, 72);
        r.fees[c] = Get(line, 92);
    }
    ApplyResult(r);
    r.flags |= GetEndFlags1(r, savedIndex_);
    r.flags |= GetEndFlags2(r, savedIndex_);
    StoreStake(r);
    UpdateLevels(r.scoresBefore, r.scoreResults, r.levels);
    FillChairTexts(r, savedIndex_, map);
    return 1;
}

int CGameTableLogic::GetUserValue(int userId) const {
    auto it = users_.find(userId);
    return (it != users_.end() && it->second->userId == userId) ? it->second->further : 0;
}

bool CGameTableLogic::IsGameYoungerThan(int seconds) {
    return seconds != 0 && (Now() - playStart_) < static_cast<std::uint32_t>(seconds) * 1000u;
}

int CGameTableLogic::CountSeated() const {
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) n += (chairs_[c].player && chairs_[c].player->userId > 0) ? 1 : 0;
    return n;
}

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

int CGameTableLogic::ReduceLoss(int change) {
    if (change >= 0) return change;
    int chance = 0, odds[4], reductions[4];
    GetLossReductionOdds(chance, odds, reductions);
    if (rng_->Next() % 100 >= chance) return change;
    const int pick = rng_->Next() % 100;
    int step = 0, sum = 0;
    for (; step < 4; ++step) {
        sum += odds[step];
        if (pick < sum) break;
    }
    if (step == 4) return change;
    long long cut = -static_cast<long long>(change) * reductions[step] / 100;
    if (cut < 1) cut = 1;
    return ClampToInt(change + cut > 0 ? 0 : change + cut);
}

void CGameTableLogic::GetLossReductionOdds(int& chance, int stepOdds[4], int reductions[4]) const {
    chance = 55;
    const int odds[4] = {84, 12, 4, 0}, cuts[4] = {10, 50, 100, 0};
    std::memcpy(stepOdds, odds, sizeof odds);
    std::memcpy(reductions, cuts, sizeof cuts);
}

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

std::string CGameTableLogic::GetDefaultName(int chair) const {
    static const char* const kStems[kMaxChairs] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                   "【戊】", "【己】", "【庚】", "【辛】"};
    return std::string("游戏玩家") + (chair >= 0 && chair < kMaxChairs ? kStems[chair] : "【-】");
}

int CGameTableLogic::GetSharedState() const {
    std::lock_guard<std::mutex> lock(sharedLock_);
    return sharedState_;
}

int CGameTableLogic::CountActivePlayers() const {
    std::lock_guard<std::mutex> lock(playersLock_);
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) n += (chairs_[c].player && chairs_[c].player->IsActive()) ? 1 : 0;
    return n;
}

void CGameTableLogic::SetGameId(const char* id) {
    std::memset(gameId_, 0, sizeof gameId_);
    if (id) std::strncpy(gameId_, id, sizeof gameId_ - 1);
}

}  // namespace lc

namespace lc {

void CGameTableLogic::LogLine(const char* text) const { WriteLogText(text); }

bool CGameTableLogic::CheckSimulatedBlock(const void* block, int size, int count, const char* what) const {
    if (block && size >= 0 && count >= 0 && count <= chairCount_ &&
        static_cast<std::size_t>(size) >= SimulatedBlockSize(count))
        return true;
    char line[160];
    std::snprintf(line, sizeof line, "%s：数据块无效，长度%d，人数%d，需要%d字节。", what, size, count,
                  static_cast<int>(SimulatedBlockSize(count < 0 || count > chairCount_ ? 0 : count)));
    LogLine(line);
    return false;
}

bool CGameTableLogic::HasGameRow(int row, const char* what) const {
    const std::size_t rowBytes = static_cast<std::size_t>(chairCount_) * kGameRowEntrySize;
    if (IsValidChair(row) && (static_cast<std::size_t>(row) + 1) * rowBytes <= gameBuffer_.size()) return true;
    char line[96];
    std::snprintf(line, sizeof line, "%s：行号%d超出范围。", what, row);
    LogLine(line);
    return false;
}

void CGameTableLogic::FillSimulatedUser(UserInfoRecord& r, int chair) const {
    const std::string name = GetDefaultName(chair);
    std::memset(r.userName, 0, sizeof r.userName);
    std::memcpy(r.userName, name.data(), std::min(name.size(), sizeof r.userName - 1));
    std::memset(r.secondName, 0, sizeof r.secondName);
    r.silver = 1000;
    r.score = 100;
}

int CGameTableLogic::SimulatePlayers(void* block, int size, int a, int b) {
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
        r.flags = rng_->Next() % 100 >= 90 ? 1 : 0;
        r.status = rng_->Next() & 1;
        r.portrait = rng_->Next() % 107;
        r.netSpeed = rng_->Next() % 91 + 10;
        r.clothing = rng_->Next() % 186;
        if (r.status == 1 && r.clothing < 1) r.clothing = 1;
        FillSimulatedUser(r, i);
        r.levelIndex = GetLevel(100, levelUnit_);
        r.disconnections = r.wins = r.losses = r.draws = r.furtherCount = r.experienceSeconds = 0;
        WriteRecord(r, at, UserInfoRecord::kWireSize);
    }
    return StoreGameRow(a, block, size, count, b);
}

int CGameTableLogic::StoreGameRow(int a, const void* block, int size, int count, int row) {
    if (!CheckSimulatedBlock(block, size, count, "保存对局行")) return 0;
    const std::size_t rowBytes = static_cast<std::size_t>(chairCount_) * kGameRowEntrySize;
    if (gameBuffer_.empty()) gameBuffer_.assign(static_cast<std::size_t>(std::max(GetGameBufferSize(a), 0)), 0);
    if (!HasGameRow(row, "保存对局行")) return 0;
    std::uint8_t* out = gameBuffer_.data() + row * rowBytes;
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
    FillTableBlock(p + need, size - static_cast<int>(need), row, 0);
    return 1;
}

}  // namespace lc
