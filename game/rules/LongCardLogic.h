// The game's table model: deals, hands, melds and seen tiles per chair, the allowed actions of
// each chair, the fans and the scoring of a win, and the table and round-result blocks.
#pragma once

#include <cstdint>
#include <string>

#include "framework/logic/GameTableLogic.h"
#include "game/rules/HandSearch.h"
#include "game/rules/LogWriter.h"
#include "game/rules/TableBlocks.h"
#include "game/rules/Tiles.h"

namespace lc {

constexpr int kShownSlots = 65;
constexpr int kAreaSize = 5880;
// A deal that finds no chair able to open within this many shuffles stands as it is.
constexpr int kMaxDealTries = 1000;

// Orders ids by falling key (n keys of rand() mod n x 1000 from the generator).
void ShuffleTiles(int* ids, int n, CTableRandom& rng);
// The same after seeding the generator with the seed.
void ShuffleTiles(int* ids, int n, std::uint32_t seed, CTableRandom& rng);

class CLongCardLogic : public CGameTableLogic {
public:
    // rng, clock and log default to the process's generator, the system clock and the daily log.
    explicit CLongCardLogic(CTableRandom* rng = nullptr, ITableClock* clock = nullptr, ILogWriter* log = nullptr);
    ~CLongCardLogic() override;

    void Reset(int full) override;
    void ClearChair(int chair) override;
    void ResetRoundState() override;
    // The base calls this when it picks the first chair of a game.
    void ChooseFirstChair() override { StartDeal(); }
    void StartDeal();
    int StartTurns() override { return GetCurrentChair(); }
    int RandomChair() override { return ChooseDealer(); }
    int RandomChairFor(int, int) override { return ChooseNextDealer(); }
    int ChooseDealer();
    int ChooseNextDealer() const;
    int MarkRunning() override { return GetStatus(); }
    int GetStatus() const { return Status(); }

    int GetTableBlockSize() const override { return static_cast<int>(TableBlock::kWireSize); }
    int GetViewBlockSize() const override { return static_cast<int>(TableBlock::kWireSize); }
    int FillTableBlock(void* out, int size, int viewer, int publicOnly) override;
    int FillViewBlock(void* out, int size, int viewer, int publicOnly) override {
        return FillTableBlock(out, size, viewer, publicOnly);
    }
    int GetGameEndRecordSize() const override { return static_cast<int>(RoundResultBlock::kWireSize); }
    // The base's result operation (as FinishGame calls it) goes through the round result, so the
    // deal it scores is always the present one.
    int FillGameResult(GameEndRecord& record, int a, int b) override;
    int FillGameResult(RoundResultBlock& block, int a, int b);
    // The block in its wire form; 0 when size is below 1104.
    int FillGameResult(void* out, int size, int a, int b);

    int ScoreDeal(GameEndRecord& record, int a, int b, int* scores) override;
    int CalcFees(const int* holdings, int* rest, int a, int* fees) override;
    int FillResultLines(const GameEndRecord& record, int a, void* rows) override { return FillPlayerResults(record, a, rows); }
    int FillPlayerResults(const GameEndRecord& record, int a, void* rows);
    int ConvertScores(GameEndRecord& record, int a, int* points, int* silver) override;

    void FillTableHead(TableBlock& block) const;
    int DecideStealPhase();
    bool IsAllTriplesWin(int chair, int tile) const;
    static bool IsGameRequest(int code);
    bool IsTimedOutWithGrace() const;
    bool IsTimedOut() const;
    int CountFreeChairs() const;

    int Deal();
    int DrawTile(int chair, int show);
    void MarkTileSeen(int chair, int id);
    int GetMeldScoreSum(int chair) const;
    int GetAllowedActions(int chair);
    int NextChairInPlay(int chair) const;
    void CountFans(RoundResultBlock& block);
    TableState& GetTableState() { return state_; }
    ChairRecord& GetChairRecord(int chair) { return records_[ClampChair(chair)]; }

    // The rules that read the chair's peng-chance counters.
    int GetHandValue(int tile, const int counts[kKindCount], int chair) const;
    int CheckWin(bool isDealer, int tile, const int counts[kKindCount], int meldCount, int meldScore, int chair) const;
    int EvaluateHandPotential(int chair);

    // Settings and state that the server side drives.
    void SetSettingsPath(const std::string& path) { settingsPath_ = path; }
    void SetSkipFees(bool skip) { skipFees_ = skip; }
    void SetLastWinner(int chair) { lastWinner_ = chair; }
    int LastWinner() const { return lastWinner_; }
    int Wait(int which) const { return waits_[which & 3]; }  // throw, pgch, qipai, steal
    int& PengChance(int chair, int kind) { return pengChance_[ClampChair(chair)][kind < 0 || kind >= kKindCount ? 0 : kind]; }
    int Unseen(int chair, int kind) const {
        return kind >= 0 && kind < kKindCount ? unseen_[ClampChair(chair)][kind] : 0;
    }
    bool Seen(int chair, int id) const { return id >= 0 && id < kTileCount && seen_[ClampChair(chair)][id] != 0; }
    int* Shown(int chair) { return shown_[ClampChair(chair)]; }
    const int* Wall() const { return wall_; }
    int DrawIndex() const { return drawIndex_; }
    int DealTries() const { return dealTries_; }
    int* LastSilver() { return lastSilver_; }
    int* TotalSilver() { return totalSilver_; }
    int* FurtherValues() { return further_; }
    int* Avatars() { return avatar_; }

private:
    static int ClampChair(int chair) { return chair < 0 ? 0 : (chair >= kChairs ? kChairs - 1 : chair); }
    void ResetChairRecord(int chair);
    void ReadWaits();
    bool IsDealer(int chair) const { return chair == FirstChair(); }
    int Need() const { return (OptionBits() & 0x8) ? 2 : 1; }

    ILogWriter* log_;
    std::string settingsPath_;
    bool skipFees_ = false;
    int lastWinner_ = -1;
    int waits_[4] = {20, 10, 40, 20};
    int wall_[kTileCount] = {};
    int drawIndex_ = 0;
    int dealTries_ = 0;
    std::uint8_t seen_[kChairs][kTileCount] = {};
    int unseen_[kChairs][kKindCount] = {};
    int shown_[kChairs][kShownSlots] = {};
    int pengChance_[kChairs][kKindCount] = {};
    int lastSilver_[kChairs] = {}, totalSilver_[kChairs] = {}, further_[kChairs] = {};
    std::uint8_t area_[kAreaSize] = {};
    int areaCount_ = 0;
    int marker_[kChairs] = {};
    int firstSet_[kChairs] = {};
    int avatar_[kChairs] = {};
    int scoringWinner_ = -1, scoringFans_ = 0;
    TableState state_ = {};
    ChairRecord records_[kChairs] = {};
};

}  // namespace lc
