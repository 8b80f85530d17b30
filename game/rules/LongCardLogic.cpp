/*
 * Runs a long-card table on top of the general table logic: the deal, the actions open to each
 * chair, timeouts, the state block for viewers and the round's scoring. StartDeal deals until a
 * chair can open or the tries run out, then sets the current chair and phase that
 * GetAllowedActions reads. Drawn tiles lower the chair's unseen counts, which feed the hand
 * search. The peng counters are shared state: GetAllowedActions raises them, and hand values and
 * fans depend on them. FillGameResult counts the fans first and keeps winner and fans for
 * ScoreDeal and FillPlayerResults.
 */
#include "game/rules/LongCardLogic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utility/base/Settings.h"

namespace lc {

// Gives each tile a random key and sorts by falling key, so the result depends on the incoming
// order as well as on the generator. For n = 100 the remainder keeps the keys below 100000. Equal
// keys are left unswapped.
void ShuffleTiles(int* ids, int n, CTableRandom& rng) {
    if (!ids || n <= 0) return;
    std::vector<int> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = rng.Next() % (n * 1000);
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (keys[i] < keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(ids[i], ids[j]);
            }
        }
    }
}

// Restarts the caller's generator, so whatever is drawn from rng afterwards also follows from this
// seed.
void ShuffleTiles(int* ids, int n, std::uint32_t seed, CTableRandom& rng) {
    rng.Seed(seed);
    ShuffleTiles(ids, n, rng);
}

namespace {

// The long-card table: TableConfig's defaults with the game's chairs.
TableConfig LongCardTable(CTableRandom* rng, ITableClock* clock) {
    TableConfig config;
    config.chairCount = kChairs;
    config.rng = rng;
    config.clock = clock;
    return config;
}

}  // namespace

CLongCardLogic::CLongCardLogic(CTableRandom* rng, ITableClock* clock, ILogWriter* log)
    : CGameTableLogic(LongCardTable(rng, clock)), log_(log ? log : &DailyLogWriter()) {
    // Named with its class because virtual dispatch does not reach a derived override while this
    // constructor runs; the destructor does the same.
    CLongCardLogic::Reset(1);
}

CLongCardLogic::~CLongCardLogic() { CLongCardLogic::Reset(1); }

// Empty slots hold -1 because 0 is a real tile id. DrawTile looks for -1 to find room, so a record
// that was only zeroed would look like a full hand.
void CLongCardLogic::ResetChairRecord(int chair) {
    ChairRecord& r = records_[chair];
    std::memset(&r, 0, sizeof r);
    for (int& t : r.tiles) t = -1;
    for (MeldRecord& m : r.melds) {
        for (int s = 0; s < kRecordSlots; ++s) m.tiles[s] = -1;
    }
    r.chair = chair;
}

// A full reset also drops what is kept from round to round, such as the avatars and silver totals.
// Hands, table state, wall and counters are cleared either way.
void CLongCardLogic::Reset(int full) {
    CGameTableLogic::Reset(full);
    if (full) {
        for (int c = 0; c < kChairs; ++c) {
            firstSet_[c] = 0;
            avatar_[c] = -1;
            lastSilver_[c] = totalSilver_[c] = further_[c] = 0;
        }
    }
    std::memset(&state_, 0, sizeof state_);
    for (int c = 0; c < kChairs; ++c) {
        ClearGroupRecords(&state_.melds[c][0], 1);
        for (int& t : state_.played[c]) t = -1;
    }
    state_.offeredTile = state_.offeringChair = -1;
    state_.openingChair = -1;
    state_.value2004 = 0;
    state_.value2008 = -1;
    state_.wallCount = kTileCount;
    for (int c = 0; c < kChairs; ++c) ResetChairRecord(c);
    for (int i = 0; i < kTileCount; ++i) wall_[i] = i;
    drawIndex_ = 0;
    std::memset(seen_, 0, sizeof seen_);
    std::memset(pengChance_, 0, sizeof pengChance_);
    for (int c = 0; c < kChairs; ++c) {
        for (int& s : shown_[c]) s = -1;
        // Goes together with clearing seen_: MarkTileSeen lowers a count once per flag, so
        // resetting only one of the two would leave the counts wrong.
        for (int& u : unseen_[c]) u = kTilesPerKind;
        marker_[c] = 1;
    }
    lastWinner_ = -1;
    std::memset(area_, 0, sizeof area_);
    areaCount_ = 0;
    skipFees_ = false;
}

void CLongCardLogic::ClearChair(int chair) {
    CGameTableLogic::ClearChair(chair);
    if (chair >= 0 && chair < kChairs) avatar_[chair] = 0;
}

void CLongCardLogic::ResetRoundState() {
    CGameTableLogic::ResetRoundState();
    for (int c = 0; c < kChairs; ++c) lastSilver_[c] = totalSilver_[c] = further_[c] = 0;
}

// Fills waits_ in the order throw, answer, opening, steal, in seconds. The key in each section is
// the table number in decimal, and the default stands when there is no settings path or no entry.
void CLongCardLogic::ReadWaits() {
    static const char* const kSections[4] = {"throwwait", "pgchwait", "qipaiwait", "stealwait"};
    static const int kDefaults[4] = {20, 10, 40, 20};
    char key[16];
    std::snprintf(key, sizeof key, "%ld", static_cast<long>(TableNumber()));
    for (int i = 0; i < 4; ++i) {
        std::string value;
        waits_[i] = kDefaults[i];
        if (!settingsPath_.empty() && ReadIniString(settingsPath_, kSections[i], key, value)) {
            // Text that does not start with a number reads as 0, not as the default.
            waits_[i] = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
        }
    }
}

// The order matters: Deal starts its search for an opener at the first chair, and
// GetAllowedActions needs the current chair and the opening status already set. In that phase it
// returns before it can touch the peng counters.
void CLongCardLogic::StartDeal() {
    ReadWaits();
    SetFirstChair(ChooseDealer());
    const int first = Deal();
    SetCurrentChair(first);
    SetStatus(STATUS_RUNNING | STATUS_OPENING);
    for (int c = 0; c < kChairs; ++c) {
        records_[c].allowed = GetAllowedActions(c);
        state_.meldScore[c] = GetMeldScoreSum(c);
    }
}

int CLongCardLogic::ChooseDealer() {
    return GameCounter() <= 1 ? RandomIndex(Random(), ChairCount()) : FirstChair();
}

// A winner deals next. After a round without one, the deal passes to the chair before the present
// dealer, which is the direction of play used throughout.
int CLongCardLogic::ChooseNextDealer() const {
    return (lastWinner_ >= 0 && lastWinner_ < kChairs) ? lastWinner_ : PrevChair(FirstChair());
}

// Deals 20 tiles to each chair and returns the chair that opens. If no hand qualifies, the tiles
// are shuffled and dealt again, up to kMaxDealTries times; after that the last deal stands and the
// dealer is returned.
int CLongCardLogic::Deal() {
    std::uint32_t seed = Clock().TickCount();
    if (const CTableUser* p = ChairPlayer(0)) {
        seed += 10u * static_cast<std::uint32_t>(p->score) + static_cast<std::uint32_t>(p->userId);
    }
    const int need = Need();
    const int dealer = IsValidChair(FirstChair()) ? FirstChair() : 0;
    for (dealTries_ = 1; dealTries_ <= kMaxDealTries; ++dealTries_) {
        drawIndex_ = 0;
        state_.wallCount = kTileCount;
        // Later tries go on with the generator where the last shuffle left it.
        if (dealTries_ == 1) ShuffleTiles(wall_, kTileCount, seed, Random());
        else ShuffleTiles(wall_, kTileCount, Random());
        for (int round = 0; round < 20; ++round) {
            for (int c = 0; c < kChairs; ++c) DrawTile(c, 0);
        }
        for (int c = 0; c < kChairs; ++c) records_[c].ready = EvaluateHandPotential(c);
        int chair = dealer;
        // Starting at the dealer gives that chair the first claim when several could open. A hand
        // must pass both the potential check and the opening check.
        for (int i = 0; i < kChairs; ++i, chair = PrevChair(chair)) {
            if (records_[chair].ready && HasOpeningHand(records_[chair].handCounts, need)) return chair;
        }
        // Leaves before the clearing below, so the hands of the last try stay in place for play.
        if (dealTries_ == kMaxDealTries) break;
        for (int c = 0; c < kChairs; ++c) ResetChairRecord(c);
        // ResetChairRecord does not touch these two tables, and tiles from the dropped deal would
        // otherwise still count as seen.
        std::memset(seen_, 0, sizeof seen_);
        for (auto& u : unseen_)
            for (int& k : u) k = kTilesPerKind;
    }
    dealTries_ = kMaxDealTries;
    char line[96];
    std::snprintf(line, sizeof line, "发牌%d次仍无玩家可以起牌，本局照发。", kMaxDealTries);
    log_->WriteLine(line);
    return dealer;
}

// Moves the next wall tile into the chair's first empty slot and returns its id. All checks come
// before drawIndex_ moves, so a draw that returns -1 leaves both wall and hand unchanged.
int CLongCardLogic::DrawTile(int chair, int show) {
    if (chair < 0 || chair >= kChairs || drawIndex_ >= kTileCount) return -1;
    ChairRecord& r = records_[chair];
    int slot = -1;
    for (int i = 0; i < kHandSlots && slot < 0; ++i) slot = r.tiles[i] == -1 ? i : -1;
    const int id = wall_[drawIndex_];
    if (slot < 0 || GetTileKind(id) < 0) return -1;
    ++drawIndex_;
    --state_.wallCount;
    r.tiles[slot] = id;
    ++r.handCounts[GetTileKind(id)];
    ++r.tileCount;
    MarkTileSeen(chair, id);
    // shown_ lists the tiles other viewers may see; FillTableBlock sends these in place of the
    // hand.
    if (show) {
        for (int i = 0; i < kHandSlots; ++i) {
            if (shown_[chair][i] == -1) {
                shown_[chair][i] = id;
                break;
            }
        }
    }
    return id;
}

// The flag per tile id makes repeated calls harmless: seeing the same tile twice lowers the unseen
// count of its kind once.
void CLongCardLogic::MarkTileSeen(int chair, int id) {
    if (chair < 0 || chair >= kChairs || id < 0 || id >= kTileCount || seen_[chair][id]) return;
    seen_[chair][id] = 1;
    --unseen_[chair][GetTileKind(id)];
}

int CLongCardLogic::GetMeldScoreSum(int chair) const {
    if (chair < 0 || chair >= kChairs) return 0;
    int sum = 0;
    // The count is held to 0 up to kMeldsPerChair so that a bad value cannot read past the meld
    // array.
    const int n = state_.meldCount[chair] < 0 ? 0 : (state_.meldCount[chair] > kMeldsPerChair ? kMeldsPerChair : state_.meldCount[chair]);
    for (int i = 0; i < n; ++i) sum += GetMeldScore(state_.melds[chair][i]);
    return sum;
}

// Steps in the direction of play and skips chairs that are out. The chair itself is tried last, so
// it is returned when it is the only one left, and -1 means nobody is in play.
int CLongCardLogic::NextChairInPlay(int chair) const {
    if (chair < 0 || chair >= kChairs) return -1;
    int c = chair;
    for (int i = 0; i < kChairs; ++i) {
        c = PrevChair(c);
        if (state_.outOfPlay[c] == 0) return c;
    }
    return -1;
}

int CLongCardLogic::GetHandValue(int tile, const int counts[kKindCount], int chair) const {
    // Without lc:: the lookup would stop at this member and never find the free function of the
    // same name.
    return lc::GetHandValue(tile, counts, pengChance_[ClampChair(chair)]);
}

int CLongCardLogic::CheckWin(bool isDealer, int tile, const int counts[kKindCount], int meldCount, int meldScore,
                             int chair) const {
    return lc::CheckWin(isDealer, tile, counts, meldCount, meldScore, pengChance_[ClampChair(chair)]);
}

// Works on copies of the hand, unseen counts and peng counters, then stores the figures in the
// chair's record. A chair out of play returns 0 and keeps its old figures.
int CLongCardLogic::EvaluateHandPotential(int chair) {
    if (chair < 0 || chair >= kChairs || state_.outOfPlay[chair] != 0) return 0;
    ChairRecord& r = records_[chair];
    HandSearchInput in;
    std::memcpy(in.hand, r.handCounts, sizeof in.hand);
    std::memcpy(in.unseen, unseen_[chair], sizeof in.unseen);
    std::memcpy(in.pengChance, pengChance_[chair], sizeof in.pengChance);
    in.melds = state_.melds[chair];
    in.meldCount = state_.meldCount[chair];
    in.dealer = IsDealer(chair);
    CHandSearch search(pengChance_[chair], log_);
    HandPotential out;
    const int ready = search.EvaluateHandPotential(in, out);
    std::memcpy(r.unseen, out.unseen, sizeof r.unseen);
    std::memcpy(r.melds, out.melds, sizeof r.melds);
    r.target = out.target;
    r.meldGroups = out.meldGroups;
    r.valueSoFar = out.valueSoFar;
    r.groups = out.groups;
    r.score = out.score;
    r.extra = out.extra;
    return ready;
}

// Builds the action word for a chair from the phase bits, tested in the order opening, steal,
// throw, answer. In the answer phase it can change a peng counter, so it is not a plain query:
// asking again for the same tile may give a different word.
int CLongCardLogic::GetAllowedActions(int chair) {
    if (chair < 0 || chair >= kChairs || state_.outOfPlay[chair] != 0) return 0;
    const ChairRecord& r = records_[chair];
    int counts[kKindCount];
    // The grouping gets a copy, so the chair's own counts stay whole for the win checks below.
    std::memcpy(counts, r.handCounts, sizeof counts);
    MeldRecord groups[kKindCount];
    const int n = GroupHandIntoMelds(counts, groups);
    const int status = Status();
    const int current = GetCurrentChair();
    const int T = state_.offeredTile;
    const int O = state_.offeringChair;
    const int meldCount = state_.meldCount[chair];
    if (status & STATUS_OPENING) {
        return (chair == current && HasOpeningHand(r.handCounts, Need())) ? ACTION_OPEN | ACTION_PASS : 0;
    }
    if (status & STATUS_STEAL) {
        if (chair != current) return 0;
        return FindKindOfFour(r.handCounts) < 0 ? ACTION_KOU | ACTION_PASS : ACTION_STEAL | ACTION_KOU | ACTION_PASS;
    }
    if (status & STATUS_THROW) {
        int word = 0;
        if (chair == current) {
            word = ACTION_MUST_THROW | ACTION_KOU;
            if (CheckWin(IsDealer(chair), T, r.handCounts, meldCount, state_.checkMeldScore[chair], chair)) word |= ACTION_HU;
        }
        // When the answer bit is set as well, this word is dropped and the answer rules decide.
        if (!(status & STATUS_ANSWER)) return word;
    }
    if (status & STATUS_ANSWER) {
        if (r.declared) return 0;
        // Four or five of a kind comes before a triple, and either one returns at once, so
        // passing, winning, peng and chi are not on offer with them.
        if (HasFourOrFiveForTile(T, groups, n)) return ACTION_TUHUO | ACTION_KOU;
        if (HasTripleOfTileKind(T, groups, n)) return ACTION_KILL | ACTION_KOU;
        int word = chair == current ? (ACTION_KOU | ACTION_PASS) : ACTION_KOU;
        if (CheckWin(IsDealer(chair), T, r.handCounts, meldCount, state_.checkMeldScore[chair], chair)) word |= ACTION_HU;
        const int k = GetTileKind(T);
        if (r.tileCount > 2 && HasPairOfTileKind(T, groups, n)) {
            // Peng is offered for a kind only while its counter is 0. The first offer raises it to
            // 1, so a later tile of that kind finds the pair but gives no peng.
            if (pengChance_[chair][k] == 0) word |= ACTION_PENG;
            ++pengChance_[chair][k];
        }
        // Chi is limited to the chair that offered the tile and the next one in play after it.
        if ((chair == O || chair == NextChairInPlay(O)) && CanChiTile(T, groups, n)) word |= ACTION_CHI;
        return word;
    }
    return 0;
}

// Leaves the opening phase, whose bit would otherwise win over the steal bit in GetAllowedActions.
// A dealer in play always gets the steal phase; with the dealer out, one of the other two chairs
// must hold four of a kind.
int CLongCardLogic::DecideStealPhase() {
    ClearStatusBits(STATUS_OPENING);
    const int dealer = FirstChair();
    if (dealer >= 0 && dealer < kChairs && state_.outOfPlay[dealer] == 0) {
        SetStatusBits(STATUS_STEAL);
        return Status();
    }
    int c = dealer;
    for (int i = 0; i < 2; ++i) {
        c = PrevChair(c);
        if (state_.outOfPlay[c] != 0) continue;
        if (FindKindOfFour(records_[c].handCounts) >= 0) {
            SetStatusBits(STATUS_STEAL);
            return Status();
        }
    }
    return Status();
}

// True when no table meld is a chi and, with the tile added, no kind is held once or twice. Two of
// a kind plus the same tile make 3 and pass; a lone pair fails.
bool CLongCardLogic::IsAllTriplesWin(int chair, int tile) const {
    if (chair < 0 || chair >= kChairs) return false;
    const int n = state_.meldCount[chair] < 0 ? 0 : (state_.meldCount[chair] > kMeldsPerChair ? kMeldsPerChair : state_.meldCount[chair]);
    for (int i = 0; i < n; ++i) {
        if (state_.melds[chair][i].type == kMeldChi) return false;
    }
    int counts[kKindCount];
    std::memcpy(counts, records_[chair].handCounts, sizeof counts);
    const int k = GetTileKind(tile);
    if (k >= 0) ++counts[k];
    for (int v : counts) {
        if (v == 1 || v == 2) return false;
    }
    return true;
}

// Two separate ranges: 19840337 and 19840338 fall between them and are refused.
bool CLongCardLogic::IsGameRequest(int code) {
    return (code >= 19840324 && code <= 19840336) || (code >= 19840339 && code <= 19840356);
}

namespace {

// The first matching phase wins, and the answer wait covers the rest. Without withSteal a steal
// phase gets no wait of its own: by the defaults it has 10 seconds, not 20, unless the throw bit
// is set too.
int PhaseWait(int status, const int waits[4], bool withSteal) {
    if (status & STATUS_OPENING) return waits[2];
    if (withSteal && (status & STATUS_STEAL)) return waits[3];
    if (status & STATUS_THROW) return waits[0];
    return waits[1];
}

}  // namespace

bool CLongCardLogic::IsTimedOutWithGrace() const {
    // Adds 30 seconds to the phase's wait: a default steal phase of 20 seconds runs out after
    // 50000 ms.
    const long long ms = (static_cast<long long>(PhaseWait(Status(), waits_, true)) + 30) * 1000;
    // Unsigned subtraction still gives the right span when the tick counter has wrapped past zero
    // since the turn began.
    const std::uint32_t elapsed = Clock().TickCount() - TurnStamp();
    return static_cast<long long>(elapsed) > ms;
}

bool CLongCardLogic::IsTimedOut() const {
    const long long ms = static_cast<long long>(PhaseWait(Status(), waits_, false)) * 1000;
    const std::uint32_t elapsed = Clock().TickCount() - TurnStamp();
    return static_cast<long long>(elapsed) > ms;
}

int CLongCardLogic::CountFreeChairs() const {
    int n = 0;
    for (int m : marker_) n += m == 0 ? 1 : 0;
    return n;
}

void CLongCardLogic::FillTableHead(TableBlock& b) const {
    std::memcpy(b.dealId, GameId(), sizeof b.dealId);
    // The id is copied at full field width, so the last byte is forced to zero to end the text.
    b.dealId[sizeof b.dealId - 1] = 0;
    b.dealNumber = GameCounter();
    b.silverPerUnit = StakeMultiplier();
    b.pointsPerUnit = BaseMultiplier();
    b.feeSwitch = StakeMode() ? 1 : 0;
    b.forceQuitLock = StartFlag(2);
    b.dealer = FirstChair();
    b.currentChair = GetCurrentChair();
    b.status = Status();
    b.throwWait = waits_[0];
    b.pgchWait = waits_[1];
    b.qipaiWait = waits_[2];
    b.stealWait = waits_[3];
    std::memcpy(b.avatar, avatar_, sizeof b.avatar);
    // Stays 0 until play has started, because the caller clears the block first.
    if (PlayStart() != 0) b.secondsSinceStart = static_cast<int>((Clock().TickCount() - PlayStart()) / 1000u);
}

// Writes the table as one viewer sees it and returns the bytes written, or 0 when the buffer is
// missing or too small. The buffer is zeroed before the size check, so a refused call still leaves
// it cleared.
int CLongCardLogic::FillTableBlock(void* out, int size, int viewer, int publicOnly) {
    if (!out || size <= 0) return 0;
    std::memset(out, 0, size);
    if (size < static_cast<int>(TableBlock::kWireSize)) return 0;
    TableBlock b;
    std::memset(&b, 0, sizeof b);
    FillTableHead(b);
    b.state = state_;
    for (int c = 0; c < kChairs; ++c) {
        ChairRecord& r = b.chairs[c];
        // Only the viewer's own record is copied whole. For the others, and for everyone when
        // publicOnly is set, just the shown tiles go in, packed to the front, and the remaining
        // figures stay zero.
        if (!publicOnly && c == viewer) {
            r = records_[c];
        } else {
            int n = 0;
            for (int i = 0; i < kHandSlots; ++i) r.tiles[i] = -1;
            for (int i = 0; i < kHandSlots; ++i) {
                if (shown_[c][i] != -1) r.tiles[n++] = shown_[c][i];
            }
        }
        // Set for every chair, so viewers know the size of a hand whose tiles they cannot see.
        r.tileCount = records_[c].tileCount;
    }
    std::memcpy(b.lastSilver, lastSilver_, sizeof b.lastSilver);
    std::memcpy(b.totalSilver, totalSilver_, sizeof b.totalSilver);
    std::memcpy(b.further, further_, sizeof b.further);
    return WriteRecord(b, out, size) ? static_cast<int>(TableBlock::kWireSize) : 0;
}

// Closes the round. It adds the silver to the running totals and may lower a peng counter, so it
// should run once per round; the two overloads below both go through it.
int CLongCardLogic::FillGameResult(RoundResultBlock& block, int a, int b) {
    std::memset(&block, 0, sizeof block);
    for (int c = 0; c < kChairs; ++c) {
        std::memcpy(block.hands[c], records_[c].tiles, sizeof block.hands[c]);
        block.tileCounts[c] = records_[c].tileCount;
    }
    if (GameMode() == 1) {
        block.winner = lastWinner_;
        CountFans(block);
    } else {
        block.winner = -1;
    }
    // Stored before the base call because ScoreDeal takes winner and fans from these fields, not
    // from its arguments.
    scoringWinner_ = block.winner;
    scoringFans_ = block.totalFans;
    CGameTableLogic::FillGameResult(block.end, a, b);
    for (int c = 0; c < kChairs; ++c) {
        lastSilver_[c] = block.end.silverResults[c];
        totalSilver_[c] = ClampToInt(static_cast<long long>(totalSilver_[c]) + lastSilver_[c]);
    }
    return 1;
}

int CLongCardLogic::FillGameResult(GameEndRecord& record, int a, int b) {
    RoundResultBlock block;
    FillGameResult(block, a, b);
    record = block.end;
    return 1;
}

int CLongCardLogic::FillGameResult(void* out, int size, int a, int b) {
    // A buffer that is too small is refused before anything is counted, so the totals stay as they
    // were.
    if (!out || size < static_cast<int>(RoundResultBlock::kWireSize)) return 0;
    RoundResultBlock block;
    FillGameResult(block, a, b);
    return WriteRecord(block, out, size) ? 1 : 0;
}

// Adds up the winner's fans, starting from 1, and leaves the block's fan fields at zero when there
// is no winner. F is the running total, and each part is also kept in its own field.
void CLongCardLogic::CountFans(RoundResultBlock& block) {
    const int W = block.winner;
    if (W < 0 || W >= kChairs) return;
    const int T = state_.offeredTile;
    const int k = GetTileKind(T);
    ChairRecord& r = records_[W];
    int F = 1;
    block.baseFan = 1;
    // Takes back the step GetAllowedActions added when it offered this tile. A first offer moved
    // the counter from 0 to 1; back at 0, the win is valued as if the kind had not been offered
    // before.
    if (k >= 0 && pengChance_[W][k] > 0 && r.tileCount > 2) --pengChance_[W][k];
    const int dealer = IsDealer(W) ? 1 : 0;
    const int value = CheckWin(dealer != 0, T, r.handCounts, state_.meldCount[W], GetMeldScoreSum(W), W);
    int hasRed = 0, hasBlack = 0;
    const int n = state_.meldCount[W] < 0 ? 0 : (state_.meldCount[W] > kMeldsPerChair ? kMeldsPerChair : state_.meldCount[W]);
    for (int i = 0; i < n; ++i) {
        const MeldRecord& m = state_.melds[W][i];
        const int colour = GetMeldColour(m);
        // A meld of both colours raises both counters, so it rules out the all-black and the
        // no-black fan alike.
        if (colour == 0 || colour == 2) ++hasRed;
        if (colour == 1 || colour == 2) ++hasBlack;
        if (m.type == kMeldChi) continue;
        // The first tile stands for the whole meld because chi melds were skipped above. Red
        // groups earn 1, 2 or 3 fans by type, while a black one earns a single fan and only as a
        // tuhuo.
        if (GetKindColour(GetTileKind(m.tiles[0])) == 1) {
            const int fans = m.type == kMeldPeng ? 1 : (m.type == kMeldKill ? 2 : (m.type == kMeldTuHuo ? 3 : 0));
            block.redFans += fans;
            F += fans;
        } else if (m.type == kMeldTuHuo) {
            ++block.tuHuoFans;
            ++F;
        }
    }
    auto tally = [&](int kind) {
        if (GetKindColour(kind) == 2) ++hasBlack;
        else ++hasRed;
    };
    for (int kind = 0; kind < kKindCount; ++kind) {
        const int held = r.handCounts[kind];
        if (held <= 0) continue;
        tally(kind);
        if (GetKindColour(kind) == 1 && (held == 3 || held == 4)) {
            const int fans = held == 3 ? 1 : 2;
            block.redFans += fans;
            F += fans;
        }
    }
    if (k >= 0) {
        tally(k);
        // The winning tile can complete a red triple from a held pair. It counts only if the
        // counter is 0 and CountLevelGroups accepts the rest of the hand without that kind.
        if (GetKindColour(k) == 1 && r.handCounts[k] == 2 && pengChance_[W][k] == 0) {
            int rest[kKindCount];
            std::memcpy(rest, r.handCounts, sizeof rest);
            rest[k] = 0;
            if (CountLevelGroups(rest, k) >= 0) {
                ++block.redFans;
                ++F;
            }
        }
    }
    if (value >= 43 + dealer) {
        // One more fan for each full ten points above the target of 33, or 34 for the dealer. A
        // non-dealer value of 52 gives 1 and 53 gives 2.
        const int more = (value - 33 - dealer) / 10;
        block.baseFan += more;
        F += more;
    }
    if (IsAllTriplesWin(W, T)) {
        block.allTriplesFan = 1;
        ++F;
    }
    if (hasRed == 0) {
        block.allBlackFan = 1;
        ++F;
    }
    if (hasBlack == 0) {
        block.noBlackFan = 1;
        ++F;
    }
    block.value = value;
    block.totalFans = F;
}

// Adds this round's points to scores. A chair whose outOfPlay is 2 pays 8 to each other chair,
// whether or not somebody won.
int CLongCardLogic::ScoreDeal(GameEndRecord&, int, int, int* scores) {
    long long s[kChairs] = {};
    for (int c = 0; c < kChairs; ++c) {
        if (state_.outOfPlay[c] != 2) continue;
        for (int o = 0; o < kChairs; ++o) {
            if (o == c) continue;
            s[c] -= 8;
            s[o] += 8;
        }
    }
    if (!(GameMode() & 0x2) && scoringWinner_ >= 0 && scoringWinner_ < kChairs && scoringFans_ >= 1) {
        // The stake doubles with each fan after the first: 3 fans give 4, so the winner gains 8
        // and the others lose 4 each. The exponent stops at 40, which keeps the shift and the sums
        // inside 64 bits.
        const long long x = scoringFans_ - 1 >= 40 ? (1LL << 40) : (1LL << (scoringFans_ - 1));
        for (int c = 0; c < kChairs; ++c) s[c] += c == scoringWinner_ ? 2 * x : -x;
    }
    for (int c = 0; c < kChairs; ++c) scores[c] = ClampToInt(static_cast<long long>(scores[c]) + s[c]);
    return 1;
}

int CLongCardLogic::ConvertScores(GameEndRecord& record, int, int* points, int* silver) {
    for (int c = 0; c < kChairs; ++c) {
        const long long score = record.chairScores[c];
        points[c] = ClampToInt(score * BaseMultiplier());
        // With a stake multiplier of 0 the silver entries keep what the caller put there.
        if (StakeMultiplier() != 0) silver[c] = ClampToInt(score * StakeMultiplier());
    }
    return 0;
}

int CLongCardLogic::CalcFees(const int* holdings, int* rest, int a, int* fees) {
    // Returns before the base is called, so fees and rest keep the caller's values.
    if (skipFees_) return 0;
    return CGameTableLogic::CalcFees(holdings, rest, a, fees);
}

// Fills one row of 116 bytes per chair, which is 29 little-endian numbers of four bytes. A chair
// with neither a player nor a copied user id is skipped and its row left alone, yet the return
// value is still kChairs.
int CLongCardLogic::FillPlayerResults(const GameEndRecord& record, int, void* rows) {
    int seconds = 0, minutes = 0;
    GetElapsed(seconds, minutes);
    const int winner = scoringWinner_;
    for (int c = 0; c < kChairs; ++c) {
        int id = 0;
        if (const CTableUser* p = ChairPlayer(c)) id = p->userId;
        else if (UsesChairCopies() && ChairCopyUserId(c) > 0) id = ChairCopyUserId(c);
        else continue;
        std::int32_t row[29];
        std::uint8_t* dst = static_cast<std::uint8_t*>(rows) + 116 * c;
        // The row is read first so that the fields not set below, such as 1, 4 and 24 to 28, go
        // back unchanged.
        for (int i = 0; i < 29; ++i) row[i] = static_cast<std::int32_t>(LoadLe32(dst + 4 * i));
        row[0] = id;
        row[2] = BaseValue();
        row[3] = c;
        row[5] = BaseMultiplier();
        row[6] = StakeMultiplier();
        row[7] = record.scoresBefore[c];
        row[8] = record.silverBefore[c];
        row[9] = minutes;  // as the base's result lines
        row[10] = seconds;
        row[11] = 1;
        row[12] = 0;
        // Exactly one of fields 13 to 15 is 1: won, lost, or no winner in the round.
        row[13] = winner == c ? 1 : 0;
        row[14] = (winner >= 0 && winner < kChairs && winner != c) ? 1 : 0;
        row[15] = (winner < 0 || winner >= kChairs) ? 1 : 0;
        row[16] = record.scoreResults[c];
        row[17] = record.silverResults[c];
        row[18] = record.levels[c];
        // The 16 bytes of text cover row[19] to row[22], so the next free field is 23.
        std::memcpy(&row[19], record.levelTexts[c], 16);
        row[23] = record.fees[c];
        for (int i = 0; i < 29; ++i) StoreLe32(dst + 4 * i, static_cast<std::uint32_t>(row[i]));
    }
    return kChairs;
}

}  // namespace lc
