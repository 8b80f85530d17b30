// The framework's model of one game table: chairs and their players, lookers-on, the checks
// before a game starts, turn order and sides, scores and silver of a game with loss caps and
// fees, and the records a table produces. A game derives its own table logic from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/logic/GameEndRecord.h"
#include "framework/logic/TableHelpers.h"
#include "framework/logic/TableRandom.h"
#include "framework/logic/UserInfoRecord.h"

namespace lc {

// Tick counts (milliseconds, wrapping) and seconds since 1970.
class ITableClock {
public:
    virtual ~ITableClock() = default;
    virtual std::uint32_t TickCount() = 0;
    virtual long long Seconds() = 0;
};
ITableClock& SystemTableClock();

// A user at the table. A game derives its own user class from it.
class CTableUser {
public:
    virtual ~CTableUser() = default;
    // The status operation asked by CountActivePlayers.
    virtual bool IsActive() const { return true; }

    int userId = 0;
    int flags = 0;  // bit 0x1: a simulated player
    int further = 0;
    int lookerOn = 0;
    int unused = 0;
    int score = 0;
    int silver = 0;
    int level = 0;
    int minutes = 0;
    int games = 0;
    int keeperMark = 0;
    int keeperId = 0;
};

// Table option bits the base tests.
enum : int {
    TABLE_NO_STAKE_CHECK = 0x400000,
    TABLE_OPTION_100 = 0x1000000,
    TABLE_OPTION_102 = 0x2000000,
    TABLE_CAP_OWN_HOLDING = 0x4000000,
};

// CheckStart results.
enum : int {
    START_OK = 1,
    START_NO_SILVER = -10001,
    START_EMPTY_CHAIR = -10010,
    START_SCORE_LOW = -10100,
    START_SCORE_HIGH = -10200,
    START_TOO_MANY_GAMES = -10300,
    START_COUNTER_LIMIT = -10400,
};

constexpr int kGameParams = 17;
// The game parameters of CheckStart, by index.
enum GameParamIndex : int {
    GP_STAKE_BASE = 0,            // the stake base: GetStake's argument
    GP_MIN_SILVER = 1,            // the least silver to play
    GP_FEE_RATE = 2,              // the fee rate of fee mode 6
    GP_LOSS_LIMIT = 3,            // the loss limit of CapChairLoss
    GP_LOSS_RATE = 4,             // the loss rate of CapChairLoss, in percent
    GP_SILVER_RESULT_LIMIT = 5,   // the silver-result limit (HasSilverResultLimit)
    GP_FEE_MODE = 6,              // the fee mode: 0, 1, 6, 7, 8 or 9
    GP_FIXED_FEE = 7,             // the fixed fee of fee modes 1 and 7
    GP_STAKE_LIMIT = 8,           // the stake limit (GetStake)
    GP_ELAPSED_CAP = 9,           // the elapsed-time cap of GetElapsed, in s (60000 when 0 or less)
    GP_BASE_VALUE = 10,           // GetBaseValue's argument, giving the base multiplier (not stored)
    GP_SCORE_LOW = 11,            // the lower score bound
    GP_SCORE_HIGH = 12,           // the upper score bound
    GP_MOST_GAMES = 13,           // the most games per player (not stored)
    GP_COUNTER_LIMIT = 14,        // the game counter limit (not stored)
    GP_FEE_PER_TEN_THOUSAND = 15, // the fee rate of fee modes 8 and 9, per ten thousand
    GP_FEE_THRESHOLD = 16,        // the fee threshold of fee modes 8 and 9
};
constexpr std::size_t kStartRecordSize = 88;
constexpr std::size_t kTableRecordSize = 444;
constexpr std::size_t kGameHeaderSize = 36;
constexpr std::size_t kResultLineSize = 116;
constexpr std::size_t kScoreEntrySize = 52;
constexpr std::size_t kScoreEntriesOffset = 20;
// The block of simulated players: a count at byte 8, one int per chair from byte 12 (positive:
// the chair is taken) and one 136-byte user info record per chair from byte 64.
constexpr std::size_t kSimCountOffset = 8;
constexpr std::size_t kSimChairIntsOffset = 12;
constexpr std::size_t kSimRecordsOffset = 64;
// One entry of a game buffer row: the status, portrait and clothing number of a user record.
constexpr std::size_t kGameRowEntrySize = 32;

// What a table is made with; the defaults are the long-card game's table.
struct TableConfig {
    int tableNumber = -1;
    int baseValue = -1;     // GetBaseValue's value when its argument is 0 or less
    int levelUnit = 1;      // the unit of the score levels
    int chairCount = 3;     // 1 to kMaxChairs
    int optionBits = 0;     // TABLE_* bits
    int further = 0;        // stored for the game (FurtherValue); the framework does not read it
    int counterLimit = 3;   // RaiseChairCounter's limit
    CTableRandom* rng = nullptr;   // nullptr: the shared random source
    ITableClock* clock = nullptr;  // nullptr: the system clock
};

class CGameTableLogic {
public:
    explicit CGameTableLogic(const TableConfig& config);
    // The same with the settings in TableConfig's order.
    CGameTableLogic(int tableNumber, int baseValue, int levelUnit, int chairCount, int optionBits, int further,
                    int counterLimit, CTableRandom* rng = nullptr, ITableClock* clock = nullptr)
        : CGameTableLogic(TableConfig{tableNumber, baseValue, levelUnit, chairCount, optionBits, further,
                                      counterLimit, rng, clock}) {}
    virtual ~CGameTableLogic();
    CGameTableLogic(const CGameTableLogic&) = delete;
    CGameTableLogic& operator=(const CGameTableLogic&) = delete;

    // Users, chairs and lookers-on (how the server side fills the model).
    CTableUser* AddUser(std::unique_ptr<CTableUser> user);
    bool SeatPlayer(int chair, int userId);
    bool AddLookerOn(int chair, int userId);

    virtual void OnInit() {}
    virtual void Reset(int full);
    virtual void ResetAll() { Reset(1); }
    virtual void ClearChair(int chair);
    virtual void ResetRoundState();
    virtual void RemoveUserFromChair(int userId, int chair);
    virtual void RemoveUserEverywhere(int userId, int flag);
    virtual int RemovePlayer(int userId, int deleteFlag);
    virtual bool IsPlayer(int userId) const;
    virtual bool IsLookerOn(int userId) const;
    virtual bool IsValidChair(int chair) const { return chair >= 0 && chair < chairCount_; }
    virtual bool IsUserAtChair(int userId, int chair) const;
    virtual CTableUser* FindPlayer(int userId) const;
    virtual CTableUser* FindLookerOn(int userId) const;
    virtual void ChooseFirstChair() { firstChair_ = RandomChair(); }
    virtual int AfterFirstChair() { return 1; }
    virtual void RollDice();
    virtual int CheckStart(int& outChair, const int params[kGameParams]);
    virtual int StartGame(int a, int b);
    virtual int GetStartRecordSize() const { return static_cast<int>(kStartRecordSize); }
    virtual int FillStartRecord(void* out, int size) const;
    virtual void MarkChair(int chair);
    virtual int GetTableRecordSize() const { return static_cast<int>(kTableRecordSize); }
    virtual int FillTableRecord(void* out, int size) const;
    virtual int GetTableBlockSize() const { return 0; }
    virtual int FillTableBlock(void* out, int size, int viewer, int publicOnly);
    virtual int GetViewBlockSize() const { return 0; }
    virtual int FillViewBlock(void* out, int size, int viewer, int publicOnly);
    virtual int GetGameEndRecordSize() const { return static_cast<int>(GameEndRecord::kWireSize); }
    virtual int FillGameResult(GameEndRecord& record, int a, int chair);
    virtual int GetEndFlags1(const GameEndRecord&, int) { return 0; }
    virtual int GetEndFlags2(const GameEndRecord&, int) { return 0; }
    virtual bool IsIdle() const { return (status_ & 0x1) == 0; }
    virtual int CountSides() const;
    virtual int CountSideChairs(int side) const;
    virtual int CountOtherSideChairs(int side) const;
    virtual int NextChairOnSide(int chair, int side) const;
    virtual int NextChairOffSide(int chair, int side) const;
    virtual void AssignOwnSides();
    virtual int PrepareStart(int, int) { return 0; }
    virtual bool IsSame(int a, int b) const { return a == b; }
    virtual int NoteFirstGame(int a, int b);
    virtual int GetSecondGameValue(int, int) const { return secondGameValue_; }
    virtual int GetCurrentChair() const { return currentChair_; }
    virtual int SetCurrentChair(int chair);
    virtual void StampTurn() { turnStamp_ = Now(); }
    virtual int PrevChair(int chair) const;
    virtual int NextChair(int chair) const;
    virtual int StartTurns() { SetCurrentChair(firstChair_); return currentChair_; }
    virtual int RandomChair() { return RandomIndex(*rng_, chairCount_); }
    virtual int RandomChairFor(int, int) { return RandomIndex(*rng_, chairCount_); }
    virtual int FirstValueOf(int a, int) const { return a; }
    virtual int SecondValueOf(int, int b) const { return b; }
    virtual int SetStatusBits(int bits);
    virtual int ClearStatusBits(int bits);
    virtual int SetStatus(int word);
    virtual int MarkRunning() { return SetStatusBits(1); }
    virtual int TouchStatus() { return SetStatusBits(0); }
    virtual int SetHoldBit() { return SetStatusBits(0x1000); }
    virtual int ClearHoldBit() { return ClearStatusBits(0x1000); }
    virtual int ScoreDeal(GameEndRecord&, int, int, int*) { return 0; }
    virtual int IsPartnerOfFirst(const GameEndRecord&, int a, int chair) const;
    virtual int CheckHook63() { return 1; }
    virtual int CheckHook64() { return 1; }
    virtual int RaiseChairCounter(int chair);
    virtual void SetPairMode(int, int flag) { gameMode_ = flag ? 8 : 4; }
    virtual void SetSingleMode() { gameMode_ = 2; }
    virtual int GetBaseValue(int a) const;
    virtual int GetStake(int a) const;
    virtual int GetLevel(long long score, int unit) const { return GetLevelFromScore(score, unit); }
    virtual int UpdateLevels(const int* values, const int* changes, int* out) const;
    virtual int GetLevelValueOfMin(const int* values, int) const { return LevelValueOfMin(values, chairCount_, levelUnit_); }
    virtual int GetDoublingFactor(const int* values, int a) const { return DoublingFactor(values, a, chairCount_); }
    virtual void FillChairTexts(GameEndRecord& record, int a, const LevelNameMap& map);
    virtual void StoreStake(GameEndRecord& record) { record.stake = GetStake(params_[GP_STAKE_BASE]); }
    virtual int SumChairs(const int* values) const { return SumInts(values, chairCount_); }
    virtual int CapLosses(const int* holdings, int* changes) const;
    virtual int TakeFeeOld(int* winnings, int* fees) const;
    virtual int CalcFees(const int* holdings, int* rest, int a, int* fees);
    virtual int GetFeeCapPercent() const { return 5; }
    virtual int CheckBalance(int* values, int* fees, int a) const;
    virtual void ApplyResult(const GameEndRecord& record);
    virtual void ClearResults(GameEndRecord& record);
    virtual int FillResultLines(const GameEndRecord& record, int a, void* lines);
    virtual int GetElapsed(int& seconds, int& minutes);
    virtual int ConvertScores(GameEndRecord&, int, int*, int*) { return 0; }
    virtual int ReduceLossesIfSimulated(GameEndRecord& record, int a, int* changes);
    virtual void AddTotals(const int* changes, const int* changes2, int* totals, int* totals2) const;
    virtual void CopyChairHoldings(GameEndRecord& record) const;
    virtual void SaveChairCopies();
    virtual void RefreshChairCopy(int chair);
    virtual bool IsBusy() const { return (status_ & 0x1) != 0; }
    virtual int IsWithinChairTime(int chair, int seconds);
    virtual int GetActingChair(int chair, int seconds);
    virtual int CompareSides(int i, int j, int a) const;
    virtual int Negate(int a) const { return -a; }
    virtual int CapChairLoss(int chair, int a, int& out) const;
    virtual int ShareOfSide(int a, int b, int chair, int c) const;
    virtual int FillScoreEntries(void* out, int size, const LevelNameMap& map) const;
    virtual bool HasOption100() const;
    virtual bool NotAllStakeMode() const;
    virtual bool HasSilverResultLimit(const GameEndRecord& record, int a) const;
    virtual bool HasFirstFlag400() const { return AnyFirstFlag(0x400); }
    virtual bool HasFirstFlag80000() const { return AnyFirstFlag(0x80000); }
    virtual bool HasFirstFlag200() const { return AnyFirstFlag(0x200); }
    virtual bool SkipsChairTexts() const { return AnySecondFlag(0x1); }
    virtual bool UsesChairCopies() const { return AnySecondFlag(0x8000000); }
    virtual bool HasUsers() const { return !users_.empty(); }
    virtual int SecondFlagValue() const { return AnySecondFlag(0x1) ? 1 : 0; }
    virtual bool IsFirstGame() const { return gameCounter_ == 0; }
    virtual int CheckHook111() { return 1; }
    virtual int FinishGame(GameEndRecord& record, int a, int chair, int flag, const LevelNameMap& map);
    virtual int FillGameHeader(const GameEndRecord& record, int a, int value, void* block, int size);
    virtual void AddToChairs(const void* lines);
    virtual int ReplaySavedResult(const void* block, int size, const LevelNameMap& map);
    virtual int GetUserValue(int userId) const;
    virtual bool IsGameYoungerThan(int seconds);
    virtual int CountSeated() const;
    virtual bool ReducesLosses() const { return false; }
    virtual int ReduceSimulatedLosses(GameEndRecord& record, int a, int* changes);
    virtual int ReduceLoss(int change);
    virtual void GetLossReductionOdds(int& chance, int stepOdds[4], int reductions[4]) const;
    virtual int ListReducedLosses(int* ids, int* amounts) const;
    virtual int GetStartRecordValue() const { return 120; }
    virtual int GetGameBufferSize(int) const { return chairCount_ * chairCount_ * static_cast<int>(kGameRowEntrySize); }
    virtual std::string GetDefaultName(int chair) const;
    // Fills the records of the taken chairs other than b with a simulated player, then stores
    // the block in row b of the game buffer. 0 when the block is refused.
    virtual int SimulatePlayers(void* block, int size, int a, int b);
    // Row `row` of the game buffer := the kept values of the block's count user records.
    virtual int StoreGameRow(int a, const void* block, int size, int count, int row);
    // A block of simulated players for every chair from row `row` of the game buffer; the bytes
    // after the user records go to FillTableBlock. 0 without a game buffer or room.
    virtual int BuildSimulatedResult(int row, void* block, int size);
    virtual int GetSharedState() const;
    virtual int CountActivePlayers() const;

    // Read access for games and tests.
    int ChairCount() const { return chairCount_; }
    int TableNumber() const { return tableNumber_; }
    int FurtherValue() const { return further_; }
    int BaseValue() const { return baseValue_; }
    int OptionBits() const { return optionBits_; }
    int Status() const { return status_; }
    int FirstChair() const { return firstChair_; }
    void SetFirstChair(int chair) { firstChair_ = chair; }
    int GameCounter() const { return gameCounter_; }
    int GameMode() const { return gameMode_; }
    void SetGameMode(int mode) { gameMode_ = mode; }
    int BaseMultiplier() const { return baseMultiplier_; }
    int StakeMultiplier() const { return stakeMultiplier_; }
    bool StakeMode() const { return startFlags_[1] != 0; }
    int StartFlag(int i) const { return startFlags_[i]; }
    int GameParam(int i) const { return params_[i]; }
    std::uint32_t StatusStamp() const { return statusStamp_; }
    std::uint32_t TurnStamp() const { return turnStamp_; }
    std::uint32_t PlayStart() const { return playStart_; }
    const char* GameId() const { return gameId_; }
    void SetGameId(const char* id);
    CTableUser* ChairPlayer(int chair) const { return IsValidChair(chair) ? chairs_[chair].player : nullptr; }
    int Side(int chair) const { return IsValidChair(chair) ? chairs_[chair].side : -1; }
    void SetSide(int chair, int side) {
        if (IsValidChair(chair)) chairs_[chair].side = side;
    }
    int& FirstFlags(int chair) { return chairs_[Clamp(chair)].firstFlags; }
    int& SecondFlags(int chair) { return chairs_[Clamp(chair)].secondFlags; }
    int& ChairPoints(int chair) { return chairs_[Clamp(chair)].points; }
    int& ChairStateWord(int chair) { return chairs_[Clamp(chair)].stateWord; }
    int ChairCounter(int chair) const { return chairs_[Clamp(chair)].counter; }
    int ChairTurnTime(int chair) const { return chairs_[Clamp(chair)].turnTime; }
    int KeeperId() const { return keeperId_; }
    bool KeeperChanged() const { return keeperChanged_; }
    void GetDice(int dice[4]) const;
    // The game-end record of an unfinished game that the game hands over (index -1: none).
    void SetSavedResult(std::unique_ptr<GameEndRecord> record, int index);
    const GameEndRecord* SavedResult() const { return saved_.get(); }
    // The game buffer (empty until StoreGameRow first runs).
    const std::vector<std::uint8_t>& GameBuffer() const { return gameBuffer_; }
    // Size of a block of simulated players for count chairs.
    static std::size_t SimulatedBlockSize(int count) {
        return kSimRecordsOffset + static_cast<std::size_t>(count < 0 ? 0 : count) * UserInfoRecord::kWireSize;
    }

protected:
    std::uint32_t Now() const { return clock_->TickCount(); }
    // The user id kept in the chair's saved copy (0 when none).
    int ChairCopyUserId(int chair) const { return copies_[Clamp(chair)].ints[0]; }
    CTableRandom& Random() const { return *rng_; }
    // The game's own values: the start values (IsWithinChairTime reads the third) and the
    // chairs' turn stamps.
    int& StartValue(int i) { return startValues_[i < 0 ? 0 : (i > 3 ? 3 : i)]; }
    std::uint32_t& ChairTurnStamp(int chair) { return chairs_[Clamp(chair)].turnStamp; }
    ITableClock& Clock() const { return *clock_; }
    // One line of the table's log.
    virtual void LogLine(const char* text) const;

private:
    struct ChairState {
        CTableUser* player;
        int firstFlags, secondFlags, stateWord, side;
        std::uint32_t turnStamp;
        int turnTime, counter, points, lossReduction;
        int values1, values2, values3, values4;
        int furtherA, furtherB;
    };
    struct ChairCopy {
        int ints[17];
    };

    static int Clamp(int chair) { return chair < 0 ? 0 : (chair >= kMaxChairs ? kMaxChairs - 1 : chair); }
    bool AnyFirstFlag(int bits) const;
    bool AnySecondFlag(int bits) const;
    void PlayerValues(int* score, int* silver) const;
    void FreeSavedRecord();
    bool CheckSimulatedBlock(const void* block, int size, int count, const char* what) const;
    bool HasGameRow(int row, const char* what) const;
    void FillSimulatedUser(UserInfoRecord& r, int chair) const;

    const int tableNumber_, baseValue_, levelUnit_, chairCount_, optionBits_, further_, counterLimit_;
    CTableRandom* rng_;
    ITableClock* clock_;
    std::map<int, std::unique_ptr<CTableUser>> users_;
    std::map<int, CTableUser*> lookers_[kMaxChairs];
    std::vector<std::unique_ptr<CTableUser>> detached_;  // taken off the map without deletion
    ChairState chairs_[kMaxChairs] = {};
    ChairCopy copies_[kMaxChairs] = {};
    int currentChair_ = -1;
    int firstChair_ = 0;
    std::uint32_t turnStart_ = 0, turnStamp_ = 0;
    int status_ = 0;
    std::uint32_t statusStamp_ = 0;
    int dice_[4] = {};
    int gameMode_ = 0;
    int startFlags_[3] = {};
    int startValues_[4] = {};
    int baseMultiplier_ = 0, stakeMultiplier_ = 0;
    int params_[kGameParams] = {};
    int secondGameValue_ = 0, gameCounter_ = 0, gameValue_ = 0;
    std::uint32_t playStart_ = 0, roundStart_ = 0;
    char gameId_[32] = {};
    int keeperId_ = 0;
    bool keeperChanged_ = false;
    std::unique_ptr<GameEndRecord> saved_;
    int savedIndex_ = -1;
    std::vector<std::uint8_t> gameBuffer_;
    int sharedState_ = 0;
    mutable std::mutex playersLock_;
    mutable std::mutex sharedLock_;
};

}  // namespace lc
