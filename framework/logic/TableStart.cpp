// CGameTableLogic: the checks before a game starts.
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

// Runs the checks in a fixed order and starts the round only if all pass. outChair is set when a
// particular chair is the cause; the counter refusal and success leave it alone.
int CGameTableLogic::CheckStart(int& outChair, const int params[kGameParams]) {
    for (int c = 0; c < chairCount_; ++c) {
        if (!chairs_[c].player) {
            outChair = c;
            return START_EMPTY_CHAIR;
        }
    }
    int first[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) first[c] = chairs_[c].firstFlags;
    // Each flag is set only if every chair has the bit.
    startFlags_[0] = AllHaveBits(first, chairCount_, 0x2);
    startFlags_[1] = AllHaveBits(first, chairCount_, 0x4);
    startFlags_[2] = AllHaveBits(first, chairCount_, 0x4000);
    // Copied before GetStake, which reads the limit and fee mode from params_.
    std::memcpy(params_, params, sizeof params_);
    // The checks below must read these three from the argument, as the member now holds 0.
    params_[GP_BASE_VALUE] = params_[GP_MOST_GAMES] = params_[GP_COUNTER_LIMIT] = 0;  // not kept
    if (StakeMode() && !(optionBits_ & TABLE_NO_STAKE_CHECK)) {
        // Set ahead of the silver check, so it keeps its new value even when the start is refused.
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
    // All chairs are raised before any is compared, and a refusal does not undo it. A limit of 1
    // allows the first game and refuses the second.
    for (int c = 0; c < chairCount_; ++c) chairs_[c].player->games += 1;
    for (int c = 0; c < chairCount_; ++c) {
        if (chairs_[c].player->games > params[GP_MOST_GAMES]) {
            outChair = c;
            return START_TOO_MANY_GAMES;
        }
    }
    if (gameCounter_ >= params[GP_COUNTER_LIMIT]) return START_COUNTER_LIMIT;
    // No refusal happens from here on, so only successful starts are counted.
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

// Picks a new first chair and game value, replacing what was there. Reset(0) comes last.
int CGameTableLogic::StartGame(int a, int b) {
    firstChair_ = RandomChairFor(a, b);
    PrepareStart(a, b);
    GetSecondGameValue(a, b);
    gameValue_ = SecondValueOf(a, b);
    Reset(0);
    return 1;
}

// Returns 0 and changes nothing for an invalid chair or one already at the limit.
int CGameTableLogic::RaiseChairCounter(int chair) {
    if (!IsValidChair(chair) || chairs_[chair].counter >= counterLimit_) return 0;
    ++chairs_[chair].counter;
    return 1;
}

}  // namespace lc
