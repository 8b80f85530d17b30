/*
 * Sets up and resets the state of one game table and answers small questions about its time, dice
 * and id. Construction ends in a full reset, which drops users, chairs and lookers-on as well as
 * the game's values; a partial reset keeps the people and clears the game in progress. Times are
 * millisecond ticks from the table's clock, compared by unsigned subtraction. The shared state has
 * its own lock, taken for reads and resets alike.
 */
#include "framework/logic/GameTableLogic.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "framework/logic/TableLogicBytes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/RandomId.h"
#include "utility/base/System.h"

namespace lc {

using namespace table_bytes;

namespace {

class CSystemTableClock : public ITableClock {
public:
    std::uint32_t TickCount() override {
        using namespace std::chrono;
        // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    long long Seconds() override { return GetCurrentTimeSeconds(); }
};

}  // namespace

ITableClock& SystemTableClock() {
    static CSystemTableClock clock;
    return clock;
}

// The chair count is forced into 1 to kMaxChairs, since it bounds loops over fixed arrays: 0
// becomes 1 and 12 becomes 8.
CGameTableLogic::CGameTableLogic(const TableConfig& config)
    : tableNumber_(config.tableNumber),
      baseValue_(config.baseValue),
      levelUnit_(config.levelUnit),
      chairCount_(config.chairCount < 1 ? 1 : (config.chairCount > kMaxChairs ? kMaxChairs : config.chairCount)),
      optionBits_(config.optionBits),
      further_(config.further),
      counterLimit_(config.counterLimit),
      rng_(config.rng ? config.rng : &SharedTableRandom()),
      clock_(config.clock ? config.clock : &SystemTableClock()) {
    // During construction this reaches the empty OnInit of this class, not an override in a
    // derived game.
    OnInit();
    CGameTableLogic::Reset(1);
}

CGameTableLogic::~CGameTableLogic() { CGameTableLogic::Reset(1); }

void CGameTableLogic::FreeSavedRecord() {
    saved_.reset();
    savedIndex_ = -1;
}

void CGameTableLogic::SetSavedResult(std::unique_ptr<GameEndRecord> record, int index) {
    saved_ = std::move(record);
    // Without a record the index is forced to -1, so the two cannot disagree.
    savedIndex_ = saved_ ? index : -1;
}

void CGameTableLogic::Reset(int full) {
    if (full) {
        // The raw pointers in chairs and looker maps go first, before users_ and detached_ destroy
        // the users they own.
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
        // Zeroes the contents but keeps the buffer's size.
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

// Clears start values, parameters and the game counter, which a partial Reset keeps, but leaves
// the dice, the game id and the chairs as they are.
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

void CGameTableLogic::RollDice() {
    RollTwoDice(*rng_, dice_[0], dice_[1]);
    RollTwoDice(*rng_, dice_[2], dice_[3]);
}

void CGameTableLogic::GetDice(int dice[4]) const { std::memcpy(dice, dice_, sizeof dice_); }

int CGameTableLogic::GetElapsed(int& seconds, int& minutes) {
    // The default is stored back, so GameParam also reports 60000 afterwards.
    if (params_[GP_ELAPSED_CAP] <= 0) params_[GP_ELAPSED_CAP] = 60000;
    return GetElapsedSeconds(Now(), playStart_, seconds, minutes, params_[GP_ELAPSED_CAP]);
}

bool CGameTableLogic::IsGameYoungerThan(int seconds) {
    // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFF00 to 0x100 is 0x200,
    // or 512 ms. A limit of 0 gives false.
    return seconds != 0 && (Now() - playStart_) < static_cast<std::uint32_t>(seconds) * 1000u;
}

int CGameTableLogic::GetSharedState() const {
    std::lock_guard<std::mutex> lock(sharedLock_);
    return sharedState_;
}

void CGameTableLogic::SetGameId(const char* id) {
    // Clearing first keeps the id terminated, as at most 31 characters are copied; a null id
    // leaves it empty.
    std::memset(gameId_, 0, sizeof gameId_);
    if (id) std::strncpy(gameId_, id, sizeof gameId_ - 1);
}

void CGameTableLogic::LogLine(const char* text) const { WriteLogText(text); }

}  // namespace lc
