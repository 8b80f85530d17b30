/*
 * Runs whole deals on the server: it deals, tells each chair what it may do, checks and applies
 * moves, plays the simulated chairs and reports the result. A deal goes from Opening, through
 * Steal if there is one, to Throw and Answer in turn, and back to Idle. A move enters by Request
 * or TimeOut, passes Act and Move, and Drive then plays on until a real chair owes a move. words_
 * holds the moves open to each chair. State is moved on before a record is built, because records
 * name the next chair and its word; messages leave by the reply or the outbox.
 */
#include "tools/server/DealTable.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace lc {

namespace {

// The bits OfferTile takes away together from a chair that has no room for another meld.
const int kMeldBits = ACTION_PENG | ACTION_KILL | ACTION_CHI | ACTION_TUHUO;
// A chair whose word has none of these bits is not asked about an offered tile.
const int kAnswerBits = kMeldBits | ACTION_HU;

// Play runs down the chair numbers: 0, 2, 1, 0. Adding kChairs keeps the left side of % from going
// negative.
int NextInOrder(int chair) { return (chair + kChairs - 1) % kChairs; }

// The form in which a throw names its tile; Move reads it back with LoadLe32.
std::string Int32Bytes(std::int32_t v) {
    std::string out(4, '\0');
    StoreLe32(reinterpret_cast<std::uint8_t*>(&out[0]), static_cast<std::uint32_t>(v));
    return out;
}

}  // namespace

// The first pass collects the chairs that may win and the second the rest, each in play order from
// `first`. With first 2, a peng at chair 2 and a hu at chair 1, the order is 1, 2. A chair with an
// empty word is left out.
std::vector<int> AnswerOrder(const int words[kChairs], int first) {
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass) {
        int c = first;
        for (int i = 0; i < kChairs; ++i, c = NextInOrder(c)) {
            const bool hu = (words[c] & ACTION_HU) != 0;
            if (words[c] != 0 && hu == (pass == 0)) order.push_back(c);
        }
    }
    return order;
}

// Tick counts are the deal's seed, so a seed deals the same wall on every run.
class CDealTable::Clock : public ITableClock {
public:
    std::uint32_t tick = 0;
    std::uint32_t TickCount() override { return tick; }
    // A constant, so the time of day cannot make two runs of a seed differ.
    long long Seconds() override { return 0; }
};

class CDealTable::Log : public ILogWriter {
public:
    void WriteLine(const char* text) override { std::printf("table: %s\n", text); }
};

CDealTable::CDealTable(const Options& options)
    : options_(options), clock_(new Clock), log_(new Log), rng_(options.seed) {
    // The logic works through plain pointers to the generator, clock and log, so these must exist
    // before it and stay alive as long as it does.
    logic_.reset(new CLongCardLogic(&rng_, clock_.get(), log_.get()));
    for (int c = 0; c < kChairs; ++c) {
        // A real chair is watched whatever the options say, or Send would drop its messages.
        if (Real(c)) options_.watched[c] = true;
        auto user = std::make_unique<CTableUser>();
        user->userId = options_.userIds[c];
        user->score = options_.startScore;
        user->silver = options_.startSilver[c];
        logic_->AddUser(std::move(user));
        // The seat is given by user id, so the user is added first.
        logic_->SeatPlayer(c, options_.userIds[c]);
        // The chair number serves as avatar until a client sends its own through Appearance.
        logic_->Avatars()[c] = c;
    }
}

// Defined here, where Clock and Log are complete types.
CDealTable::~CDealTable() = default;

void CDealTable::SetSeat(std::int32_t userId, std::int32_t roomId, std::int32_t tableNumber, std::int32_t gameId) {
    // A user id of 0 leaves the ids as they are. Otherwise a simulated chair c gets userId + c:
    // with 1000, chair 2 becomes 1002.
    if (userId != 0) {
        for (int c = 0; c < kChairs; ++c) {
            if (Real(c)) continue;
            // Simulated players follow the real one's id, as the hall seats them.
            options_.userIds[c] = userId + c;
        }
    }
    options_.roomId = roomId;
    options_.tableNumber = tableNumber;
    options_.gameId = gameId;
}

void CDealTable::Send(int chair, long code, const std::string& body, int delayMs) {
    // Messages to a chair nobody watches are dropped here, so callers can address all chairs.
    if (options_.watched[chair]) outbox_.push_back({chair, code, body, delayMs});
}

std::vector<CDealTable::Outgoing> CDealTable::TakeOutbox() {
    std::vector<Outgoing> out;
    // The swap leaves the outbox empty, so each message is handed out once.
    out.swap(outbox_);
    return out;
}

// Sends one game message to the watched chairs. The chair whose request is being handled gets it
// as its reply instead, if it is the first message of that request.
void CDealTable::Emit(int actor, std::int32_t subCode, const std::string& data) {
    // The head of the chair that moved.
    const CommonHead head{options_.userIds[Clamp(actor)], options_.roomId, options_.tableNumber, actor};
    for (int c = 0; c < kChairs; ++c) {
        // Once the reply has a body, later messages of the same request go to the outbox, such as
        // those about simulated players moving next.
        const bool reply = c == replyChair_ && reply_ && reply_->body.empty();
        if (!reply && !options_.watched[c]) continue;
        const std::string message = Bytes(BuildGameMessage(head, options_.gameId, subCode, reply, data.data(), data.size()));
        // A real chair's move is sent without delay; a simulated one carries moveDelayMs, so a
        // client sees the moves one after another.
        if (reply) reply_->body = message;
        else Send(c, CODE_GAME_MESSAGE, message, Real(Clamp(actor)) ? 0 : options_.moveDelayMs);
    }
}

std::string CDealTable::TableBlockFor(int chair) {
    std::string block(TableBlock::kWireSize, '\0');
    logic_->FillTableBlock(&block[0], static_cast<int>(block.size()), chair, 0);
    return block;
}

// Marks a chair ready and deals once all are. With several real chairs, each calls this and the
// last one starts the deal. A call during a deal does nothing.
void CDealTable::Start(int chair) {
    if (chair < 0 || chair >= kChairs || Running()) return;
    ready_[chair] = true;
    for (int c = 0; c < kChairs; ++c) {
        if (!Real(c)) ready_[c] = true;
    }
    for (bool r : ready_) {
        if (!r) return;
    }
    // The simulated players start too (seat quad: user id, room, table, chair).
    for (int c = 0; c < kChairs; ++c) {
        if (Real(c)) continue;
        // Only the first 16 of the 32 bytes carry fields; the chair number is at offset 12, where
        // the client reads it.
        std::string quad(32, '\0');
        const std::int32_t fields[4] = {options_.userIds[c], options_.roomId, options_.tableNumber, c};
        for (int i = 0; i < 4; ++i) StoreLe32(reinterpret_cast<std::uint8_t*>(&quad[4 * i]), static_cast<std::uint32_t>(fields[i]));
        for (int v = 0; v < kChairs; ++v) Send(v, CODE_GAME_STARTED, quad);
    }
    StartDeal();
    // The first turn may belong to a simulated chair, which has to move without a request.
    Drive();
}

void CDealTable::StartDeal() {
    CLongCardLogic& L = *logic_;
    // The first deal uses the logic as built; later ones clear it and start from the dealer that
    // EndDeal chose.
    if (deals_ > 0) {
        L.Reset(0);
        L.SetFirstChair(nextDealer_);
    }
    // Each deal of a table gets its own wall: with seed 7 the third deal runs on tick 9.
    clock_->tick = options_.seed + static_cast<std::uint32_t>(deals_);
    // The deal identifier from the table's generator, so that a seed replays it too.
    char id[32];
    // The logic shares this generator, so changing the number of draws here can change what a seed
    // replays.
    for (int i = 0; i < 30; ++i) id[i] = "0123456789abcdef"[rng_.Next() & 0xF];
    id[30] = 0;
    L.SetGameId(id);
    int params[kGameParams] = {};
    params[10] = 1;  // one point per score unit
    params[11] = INT_MIN;
    params[12] = INT_MAX;
    params[13] = params[14] = INT_MAX;
    int chair = -1;
    if (L.CheckStart(chair, params) != START_OK) return;
    ClearWords();
    for (bool& t : tried_) t = false;
    // The chairs from the dealer up to the first that may open gave the turn up.
    for (int c = L.FirstChair(); c != L.GetCurrentChair(); c = NextInOrder(c)) tried_[c] = true;
    phase_ = Phase::Opening;
    opener_ = owner_ = -1;
    // Called before the blocks are sent, so that they already show the opening chair and its word.
    const bool opens = BeginOpening(L.GetCurrentChair());
    for (int c = 0; c < kChairs; ++c) Send(c, CODE_TABLE_DATA, TableBlockFor(c));
    // The result comes after the table blocks, so a client knows the deal before it hears that it
    // ended.
    if (!opens) EndDeal(-1);
}

void CDealTable::ClearWords() {
    for (int c = 0; c < kChairs; ++c) SetWord(c, 0);
}

// Move checks words_, while the logic keeps its own copy in the chair record. Both are written
// here together; setting one alone would let them disagree.
void CDealTable::SetWord(int chair, int word) {
    words_[chair] = word;
    logic_->GetChairRecord(chair).allowed = word;
}

// Describes the table as it is at this moment. Callers move the turn on first, so the record names
// the next chair, its word and its time.
TurnRecord CDealTable::Turn(int actor) const {
    TurnRecord t = EmptyTurnRecord();
    t.actingChair = actor;
    t.turnChair = logic_->GetCurrentChair();
    t.status = logic_->GetStatus();
    for (int c = 0; c < kChairs; ++c) t.actions[c] = words_[c];
    const int status = t.status;
    // The bits are tested in this order and the first match picks the wait: opening 2, steal 3,
    // answer 1, and 0 for a throw.
    t.seconds = logic_->Wait(status & STATUS_OPENING ? 2 : status & STATUS_STEAL ? 3 : status & STATUS_ANSWER ? 1 : 0);
    return t;
}

// ---- Opening, steal and throw turns ----

bool CDealTable::BeginOpening(int from) {
    CLongCardLogic& L = *logic_;
    ClearWords();
    int c = from;
    for (int i = 0; i < kChairs; ++i, c = NextInOrder(c)) {
        if (tried_[c]) continue;
        // Marked before the chair is asked, so a chair that passes is not asked again in this deal
        // and the opening ends after one round at most.
        tried_[c] = true;
        // The chair becomes current before the logic is asked for its word, and stays so if it may
        // open.
        L.SetCurrentChair(c);
        L.GetTableState().openingChair = c;
        const int word = L.GetAllowedActions(c);
        if (word & ACTION_OPEN) {
            SetWord(c, word);
            return true;
        }
    }
    // Nobody can open: no chair is current, and the caller ends the deal without a winner.
    L.SetCurrentChair(-1);
    return false;
}

void CDealTable::EndOpening() {
    CLongCardLogic& L = *logic_;
    // The logic decides whether this deal has a steal round; without one the opener throws at
    // once.
    const int status = L.DecideStealPhase();
    stealTurns_.clear();
    if (status & STATUS_STEAL) {
        phase_ = Phase::Steal;
        int c = L.FirstChair();
        // All chairs are listed, also those that cannot steal. NextStealTurn takes them off one by
        // one.
        for (int i = 0; i < kChairs; ++i, c = NextInOrder(c)) stealTurns_.push_back(c);
        NextStealTurn();
    } else {
        BeginThrow(opener_);
    }
}

// Takes chairs off the front until one is still in play, or returns -1 when the list is used up.
// The test is made here and not when the list is built, because a chair can declare in between.
// Steal turns and answers both use it.
int CDealTable::TakeChairInPlay(std::vector<int>& order) const {
    while (!order.empty()) {
        const int c = order.front();
        order.erase(order.begin());
        if (logic_->GetTableState().outOfPlay[c] == 0) return c;
    }
    return -1;
}

void CDealTable::NextStealTurn() {
    CLongCardLogic& L = *logic_;
    ClearWords();
    const int c = TakeChairInPlay(stealTurns_);
    if (c >= 0) {
        L.SetCurrentChair(c);
        SetWord(c, L.GetAllowedActions(c));
        return;
    }
    // The round is over. The opener throws unless it has declared, in which case the next chair in
    // play does; with none left the deal ends without a winner.
    L.ClearStatusBits(STATUS_STEAL);
    const int thrower = L.GetTableState().outOfPlay[opener_] == 0 ? opener_ : L.NextChairInPlay(opener_);
    if (thrower < 0) {
        EndDeal(-1);
        return;
    }
    BeginThrow(thrower);
}

void CDealTable::EmitStealTurnEnd(int chair) {
    // NextStealTurn may just have ended the deal, and then there is no next turn to announce.
    if (!Running()) return;
    Emit(chair, GM_PASS, Bytes(EncodeTurnRecord(Turn(chair))));
    // The pass record only moves the clock: the thrower is told its turn by a turn record
    // without a meld, which the client applies as a turn (its word, the hint to throw).
    if (phase_ == Phase::Throw) Emit(chair, GM_ACTION, Bytes(EncodeTurnRecord(Turn(chair))));
}

// Every way into a throw comes through here: after the opening, the steal round or a meld. It
// clears the bits of the earlier phases and the centre tile before asking for the chair's word, so
// that the word is worked out for a throw.
void CDealTable::BeginThrow(int chair) {
    CLongCardLogic& L = *logic_;
    L.ClearStatusBits(STATUS_ANSWER | STATUS_STEAL | STATUS_OPENING);
    L.SetStatusBits(STATUS_RUNNING | STATUS_THROW);
    L.GetTableState().offeredTile = L.GetTableState().offeringChair = -1;
    L.SetCurrentChair(chair);
    ClearWords();
    SetWord(chair, L.GetAllowedActions(chair));
    phase_ = Phase::Throw;
}

void CDealTable::Throw(int chair, int tile) {
    // The tile leaves the hand before it is offered; otherwise it would be counted in the hand and
    // in the centre at once.
    RemoveFromHand(chair, tile);
    for (int c = 0; c < kChairs; ++c) logic_->MarkTileSeen(c, tile);
    TableState& s = logic_->GetTableState();
    s.offeredTile = tile;
    s.offeringChair = chair;
    // Comes before Turn, so the throw record already names the chair that is asked about the tile.
    OfferTile(chair, true);
    TurnRecord t = Turn(chair);
    t.tile = tile;
    t.tileOwner = chair;
    Emit(chair, GM_THROW, Bytes(EncodeTurnRecord(t)));
}

void CDealTable::Declare(int chair) {
    CLongCardLogic& L = *logic_;
    TableState& s = L.GetTableState();
    // Kind 1 is a declaration without melds, sent as GM_KOU; kind 2 is one with melds on the
    // table, sent as GM_BAO.
    const int kind = s.meldCount[chair] > 0 ? 2 : 1;
    L.EvaluateHandPotential(chair);  // the figures the declaration shows
    // From here on TakeChairInPlay skips the chair, so it gets no more turns or questions.
    s.outOfPlay[chair] = kind;
    L.GetChairRecord(chair).declarationKind = kind;
    SetWord(chair, 0);
    KouRecord k;
    // Copied after the evaluation and the kind are set, since the record carries both to the
    // clients.
    k.evaluation = L.GetChairRecord(chair);
    Emit(chair, kind == 1 ? GM_KOU : GM_BAO, Bytes(EncodeKouRecord(k)));
}

// ---- Answers ----

void CDealTable::OfferTile(int owner, bool thrown) {
    // Works out for each chair what it could do with the tile, puts those that can do something in
    // order, and asks the first. Simulated chairs answer within this call, so it may return with
    // the taker already known.
    CLongCardLogic& L = *logic_;
    const TableState& s = L.GetTableState();
    owner_ = owner;
    L.ClearStatusBits(STATUS_THROW);
    L.SetStatusBits(STATUS_RUNNING | STATUS_ANSWER);
    const int turn = L.NextChairInPlay(owner);
    L.SetCurrentChair(turn);
    ClearWords();
    askOrder_.clear();
    taker_ = -1;
    // With no chair in play after the owner, the round of questions starts at the owner.
    int c = turn >= 0 ? turn : owner;
    for (int i = 0; i < kChairs; ++i, c = NextInOrder(c)) {
        asked_[c] = answered_[c] = false;
        choices_[c] = Choice();
        offerWords_[c] = 0;
        // Declared chairs are not asked. A thrower cannot take back its own tile, but a tile
        // turned up from the wall is also open to the chair that turned it.
        if (s.outOfPlay[c] != 0 || (thrown && c == owner)) continue;
        // Called once per chair and tile: it counts the chair's peng chances.
        int word = L.GetAllowedActions(c);
        // With all meld places used, a chair can still win on the tile but not meld it.
        if (s.meldCount[c] >= kMeldsPerChair) word &= ~kMeldBits;
        MeldRecord m;
        // The bit stays only if the hand really holds the tiles for this meld, so a chair is not
        // asked for something it cannot do.
        if ((word & ACTION_TUHUO) && !MakeMeld(c, kMeldTuHuo, m)) word &= ~ACTION_TUHUO;
        if (!(word & kAnswerBits)) continue;
        asked_[c] = true;
        // A chair that is asked may always decline.
        offerWords_[c] = word | ACTION_PASS;
    }
    askOrder_ = AnswerOrder(offerWords_, turn >= 0 ? turn : owner);
    phase_ = Phase::Answer;
    awaitTurnUp_ = false;
    AskNext();
    // Nobody is asked or takes the tile, and the real turn chair was not asked: it turns the next
    // tile up itself, told so by the record of this offer.
    if (taker_ < 0 && askOrder_.empty() && turn >= 0 && Real(turn) && !asked_[turn]) {
        // Move accepts GM_NEXT_TURN only while this word and awaitTurnUp_ stand, and Drive waits
        // for it and does not turn the tile up itself.
        SetWord(turn, ACTION_ANSWER_AT_ONCE);
        awaitTurnUp_ = true;
    }
}

// Asks along the order until a real chair must be waited for or a simulated one takes the tile.
// Winning chairs come first in the order, so the first taker is final and the rest are not asked.
void CDealTable::AskNext() {
    CLongCardLogic& L = *logic_;
    ClearWords();
    for (int c = TakeChairInPlay(askOrder_); c >= 0; c = TakeChairInPlay(askOrder_)) {
        L.SetCurrentChair(c);
        SetWord(c, offerWords_[c]);
        if (Real(c)) return;
        // BotAnswer reads the chair's word, so the word is set before this call and cleared after
        // it.
        choices_[c] = BotAnswer(c);
        answered_[c] = true;
        SetWord(c, 0);
        if (choices_[c].answer > ANSWER_PASS) {
            taker_ = c;
            return;
        }
    }
    // Everyone declined; the turn goes to the chair that turns up the next tile.
    L.SetCurrentChair(L.NextChairInPlay(owner_));
}

void CDealTable::Answer(int chair, const Choice& choice) {
    choices_[chair] = choice;
    answered_[chair] = true;
    SetWord(chair, 0);
    // Values above ANSWER_PASS take the tile, and the chairs still in the order are then not
    // asked.
    if (choice.answer > ANSWER_PASS) taker_ = chair;
    else AskNext();
}

// Closes the question once nobody is waited for: a win ends the deal, a meld goes to its taker,
// and otherwise the next chair in play turns up a tile.
void CDealTable::Resolve() {
    CLongCardLogic& L = *logic_;
    awaitTurnUp_ = false;
    if (taker_ >= 0 && choices_[taker_].answer == ANSWER_HU) {
        EndDeal(taker_);
    } else if (taker_ >= 0) {
        ApplyMeld(taker_, choices_[taker_].meld);
    } else {
        const int turn = L.NextChairInPlay(owner_);
        if (turn < 0) EndDeal(-1);
        else TurnUp(turn);
    }
}

void CDealTable::TurnUp(int chair) {
    CLongCardLogic& L = *logic_;
    TableState& s = L.GetTableState();
    // Nobody took the last centre tile, so it joins the discards of the chair that offered it.
    // This must come before the draw, which replaces offeredTile; the old tile would then be
    // nowhere.
    if (s.offeredTile >= 0 && s.offeringChair >= 0) {
        const int o = s.offeringChair;
        s.played[o][s.playedCount[o]++] = s.offeredTile;
        s.offeredTile = s.offeringChair = -1;
    }
    const int tile = L.DrawTile(chair, 0);
    // An empty wall ends the deal without a winner.
    if (tile < 0) {
        EndDeal(-1);
        return;
    }
    // The turned-up tile lies in the centre, so it must not be counted in the hand as well.
    RemoveFromHand(chair, tile);
    for (int c = 0; c < kChairs; ++c) L.MarkTileSeen(c, tile);
    s.offeredTile = tile;
    s.offeringChair = chair;
    OfferTile(chair, false);
    TurnRecord t = Turn(chair);
    t.tile = tile;
    t.tileOwner = chair;
    // The check record: in-hand, discard and meld tile counts per chair.
    for (int c = 0; c < kChairs; ++c) {
        // Entries 0 to 2 are hands, 3 to 5 discards and 6 to 8 meld tiles. For this record `taken`
        // holds counts and no tiles, so takenCount stays 0.
        t.taken[c] = L.GetChairRecord(c).tileCount;
        t.taken[3 + c] = s.playedCount[c];
        t.taken[6 + c] = MeldTiles(c);
    }
    t.takenCount = 0;
    Emit(chair, GM_NEXT_TURN, Bytes(EncodeTurnRecord(t)));
}

void CDealTable::ApplyMeld(int chair, const MeldRecord& meld) {
    CLongCardLogic& L = *logic_;
    TableState& s = L.GetTableState();
    const int offered = s.offeredTile, owner = s.offeringChair;
    // Starts at 1 because tiles[0] is the offered tile, which lies in the centre and not in the
    // hand.
    for (int i = 1; i < meld.count; ++i) RemoveFromHand(chair, meld.tiles[i]);
    s.melds[chair][s.meldCount[chair]++] = meld;
    s.meldScore[chair] = s.checkMeldScore[chair] = L.GetMeldScoreSum(chair);
    s.offeredTile = s.offeringChair = -1;
    int taken = -1;
    // These two melds use more hand tiles than a peng or chi (3 and 4 against 2), and the chair
    // draws one tile in return. The draw comes before BeginThrow, so the chair's word takes the
    // new tile into account.
    if (meld.type == kMeldKill || meld.type == kMeldTuHuo) taken = DrawPublic(chair);
    BeginThrow(chair);
    TurnRecord t = Turn(chair);
    t.tile = offered;
    t.tileOwner = owner;
    t.meld = meld;
    // With an empty wall nothing was drawn, and the record then lists no taken tile.
    if (taken >= 0) {
        t.taken[0] = taken;
        t.takenCount = 1;
    }
    Emit(chair, GM_ACTION, Bytes(EncodeTurnRecord(t)));
}

// Ends the deal for a winner, or without one when winner is -1. The winner is set before the
// result is filled in, the result is applied before the next dealer is chosen, and only then is
// the status cleared.
void CDealTable::EndDeal(int winner) {
    CLongCardLogic& L = *logic_;
    L.SetGameMode(winner >= 0 ? 1 : 2);
    if (winner >= 0) L.SetLastWinner(winner);
    L.FillGameResult(result_, 0, 0);
    for (int c = 0; c < kChairs; ++c) {
        char* text = result_.end.levelTexts[c];
        std::snprintf(text, sizeof result_.end.levelTexts[c], "%s", options_.levelTexts[c].c_str());
    }
    L.ApplyResult(result_.end);
    nextDealer_ = L.ChooseNextDealer();
    L.SetStatus(0);
    ClearWords();
    phase_ = Phase::Idle;
    // The count feeds the next deal's tick and tells StartDeal that the logic needs a reset.
    ++deals_;
    // Each real chair has to call Start again before another deal begins.
    for (int c = 0; c < kChairs; ++c) ready_[c] = false;
    std::string block(RoundResultBlock::kWireSize, '\0');
    WriteRecord(result_, &block[0], block.size());
    // The result goes through Send and not Emit, so the chair whose move ended the deal also gets
    // it from the outbox and not as its reply.
    for (int c = 0; c < kChairs; ++c) Send(c, CODE_ROUND_RESULT, block, options_.moveDelayMs);
}

// ---- Moves of the chairs ----

bool CDealTable::Act(int chair, std::int32_t subCode, const std::string& data) {
    const bool done = Move(chair, subCode, data);
    if (done) {
        ++steps_;
        // Called after a move is complete, when every tile has its place again and CheckTiles can
        // be run. Refused moves do not count as steps.
        if (options_.onStep) options_.onStep(*this);
    }
    return done;
}

// Applies one move if the phase, the turn and the chair's word allow it. A false return comes
// before anything has changed, so a refused request leaves the table as it was.
bool CDealTable::Move(int chair, std::int32_t subCode, const std::string& data) {
    CLongCardLogic& L = *logic_;
    // Taken once at the start, because the moves below clear and rewrite words_.
    const int word = words_[chair];
    const bool current = chair == L.GetCurrentChair();
    switch (phase_) {
    case Phase::Opening:
        if (!current) return false;
        if (subCode == GM_OPEN && (word & ACTION_OPEN)) {
            opener_ = chair;
            OpenRecord o = EmptyOpenRecord();
            o.chair = chair;
            o.tile = DrawPublic(chair);
            // Decides who comes next, which the open record must name, so the record is completed
            // only after it.
            EndOpening();
            if (!Running()) return true;
            o.nextChair = L.GetCurrentChair();
            o.nextActions = words_[Clamp(o.nextChair)];
            o.status = L.GetStatus();
            Emit(chair, GM_OPEN, Bytes(EncodeOpenRecord(o)));
            return true;
        }
        if (subCode == GM_PASS && (word & ACTION_PASS)) {
            const bool opens = BeginOpening(NextInOrder(chair));
            TurnRecord t = Turn(chair);
            t.status = STATUS_OPENING;  // 2: the chairs up to the turn chair gave up opening
            Emit(chair, GM_PASS, Bytes(EncodeTurnRecord(t)));
            // Follows the pass record, so that clients see the last pass before the result.
            if (!opens) EndDeal(-1);
            return true;
        }
        return false;
    case Phase::Steal:
        if (!current) return false;
        if (subCode == GM_STEAL && (word & ACTION_STEAL)) {
            OpenRecord o = EmptyOpenRecord();
            o.chair = chair;
            int counts[kKindCount];
            // The counts are copied because each draw changes the hand. Read live, a drawn tile
            // could complete another four and earn a further steal in the same turn.
            std::memcpy(counts, L.GetChairRecord(chair).handCounts, sizeof counts);
            for (int k = 0; k < kKindCount; ++k) {
                // One tile for each kind held four times, up to the room in the record: two such
                // kinds bring two tiles.
                if (counts[k] < 4 || o.stolenCount >= OpenRecord::kMaxStolen) continue;
                const int tile = DrawPublic(chair);
                if (tile >= 0) o.stolen[o.stolenCount++] = tile;
            }
            NextStealTurn();
            o.nextChair = L.GetCurrentChair();
            o.nextActions = words_[Clamp(o.nextChair)];
            o.status = L.GetStatus();
            Emit(chair, GM_STEAL, Bytes(EncodeOpenRecord(o)));
            return true;
        }
        if (subCode == GM_PASS && (word & ACTION_PASS)) {
            NextStealTurn();
            EmitStealTurnEnd(chair);
            return true;
        }
        if (subCode == GM_KOU && (word & ACTION_KOU)) {
            // Declare sends its own record first, which becomes the reply; the pass record after
            // it reaches this chair through the outbox.
            Declare(chair);
            NextStealTurn();
            EmitStealTurnEnd(chair);
            return true;
        }
        return false;
    case Phase::Throw:
        if (!current) return false;
        if (subCode == GM_THROW && (word & ACTION_MUST_THROW)) {
            if (data.size() < 4) return false;
            const int tile = static_cast<std::int32_t>(LoadLe32(reinterpret_cast<const std::uint8_t*>(data.data())));
            const int k = GetTileKind(tile);
            // A tile of a kind held three or more times may not be thrown. InHand is tested first,
            // so k indexes the counts only for a tile the chair holds.
            if (!InHand(chair, tile) || L.GetChairRecord(chair).handCounts[k] >= 3) return false;
            Throw(chair, tile);
            return true;
        }
        if (subCode == GM_HU && (word & ACTION_HU)) {
            EndDeal(chair);
            return true;
        }
        if (subCode == GM_KOU && (word & ACTION_KOU)) {
            Declare(chair);
            // A declaration replaces the throw, so the next chair in play turns up a tile. If all
            // have declared, the deal ends without a winner.
            const int next = L.NextChairInPlay(chair);
            if (next < 0) EndDeal(-1);
            else TurnUp(next);
            return true;
        }
        return false;
    case Phase::Answer: {
        if (subCode == GM_NEXT_TURN) {
            // Only the real turn chair that OfferTile left waiting may turn up the next tile this
            // way.
            if (!awaitTurnUp_ || !current || word != static_cast<int>(ACTION_ANSWER_AT_ONCE)) return false;
            Resolve();
            return true;
        }
        if (!AwaitsAnswer(chair)) return false;
        Choice choice;
        // An answer that comes too late counts as a pass.
        if (subCode == GM_PASS || subCode == GM_ANSWER_TIMEOUT) {
            choice.answer = ANSWER_PASS;
        } else if (subCode == GM_HU && (word & ACTION_HU)) {
            choice.answer = ANSWER_HU;
        } else if (subCode == GM_ACTION && data.size() >= sizeof(MeldRecord)) {
            MeldRecord wire;
            RecordReader r(data.data(), sizeof wire);
            VisitMeld(r, wire);
            // The meld is rebuilt from checked tiles, and its kinds and value are worked out here
            // and not taken from the message.
            if (!CheckMeld(chair, wire, choice.meld)) return false;
            choice.answer = wire.type == kMeldTuHuo ? ANSWER_TUHUO
                            : wire.type == kMeldKill ? ANSWER_KILL
                            : wire.type == kMeldPeng ? ANSWER_PENG
                                                     : ANSWER_CHI;
        } else if (subCode == GM_KOU && (word & ACTION_KOU)) {
            // Declaring in an answer also declines the tile, so the question goes on to the next
            // chair.
            Declare(chair);
            choice.answer = ANSWER_PASS;
        } else {
            return false;
        }
        Answer(chair, choice);
        // A pass, or the answer of a chair that declared, names the chair asked next.
        if (choice.answer == ANSWER_PASS) Emit(chair, GM_PASS, Bytes(EncodeTurnRecord(Turn(chair))));
        return true;
    }
    case Phase::Idle:
        return false;
    }
    return false;
}

CDealTable::Reply CDealTable::Request(int chair, std::int32_t subCode, const std::string& data) {
    Reply reply;
    // Only real chairs send requests; the moves of simulated ones come from BotAct.
    if (chair < 0 || chair >= kChairs || !Real(chair)) {
        reply.code = CODE_RESTORE;
        return reply;
    }
    replyChair_ = chair;
    reply_ = &reply;
    bool done = true;
    // An appearance change is no move: it works in any phase and does not count as a step.
    if (subCode == GM_APPEARANCE) Appearance(chair, data);
    else done = Act(chair, subCode, data);
    // Runs while reply_ is still set, because a meld is announced only inside it and that record
    // has to be this request's reply.
    if (done) Drive();
    replyChair_ = -1;
    // reply_ points to a local variable; left set, a later Emit outside a request would write to
    // an object that is gone.
    reply_ = nullptr;
    if (!done) reply.code = CODE_RESTORE;
    return reply;
}

// Only the current chair can owe an answer; the others in the order wait until it is their turn.
bool CDealTable::AwaitsAnswer(int chair) const {
    return phase_ == Phase::Answer && chair >= 0 && chair < kChairs && chair == logic_->GetCurrentChair() &&
           asked_[chair] && !answered_[chair];
}

// Comes from the server's own clock, outside any request, so all its messages go to the outbox.
void CDealTable::TimeOut(int chair) {
    if (!AwaitsAnswer(chair)) return;
    if (Act(chair, GM_ANSWER_TIMEOUT, std::string())) Drive();
}

// Plays on until a real chair owes a move or the deal is over. It cannot spin: BotAct either makes
// a move or ends the deal, and Resolve moves an answered question on.
void CDealTable::Drive() {
    while (Running()) {
        if (phase_ == Phase::Answer) {
            const int c = logic_->GetCurrentChair();
            if (awaitTurnUp_ || (c >= 0 && AwaitsAnswer(c))) return;
            Resolve();
            continue;
        }
        const int c = logic_->GetCurrentChair();
        if (c < 0 || Real(c)) return;
        BotAct(c);
    }
}

void CDealTable::Appearance(int chair, const std::string& data) {
    // The data starts with three ready flags of 4 bytes, then the avatars. Chair 1 finds its own
    // at offset 16 and so needs 20 bytes; shorter data changes nothing but still gets the answer.
    const std::size_t at = 12 + 4 * static_cast<std::size_t>(chair);
    if (data.size() >= at + 4) {
        logic_->Avatars()[chair] = static_cast<std::int32_t>(LoadLe32(reinterpret_cast<const std::uint8_t*>(data.data() + at)));
    }
    // Ready flags, then the avatar numbers.
    std::string body(24, '\0');
    for (int c = 0; c < kChairs; ++c) {
        // Simulated chairs show as ready even before the first Start.
        StoreLe32(reinterpret_cast<std::uint8_t*>(&body[4 * c]), ready_[c] || !Real(c) ? 1u : 0u);
        StoreLe32(reinterpret_cast<std::uint8_t*>(&body[12 + 4 * c]), static_cast<std::uint32_t>(logic_->Avatars()[c]));
    }
    Emit(chair, GM_APPEARANCE, body);
}

// ---- Simulated players ----

void CDealTable::BotAct(int chair) {
    const int word = words_[chair];
    const ChairRecord& r = logic_->GetChairRecord(chair);
    bool done = false;
    switch (phase_) {
    case Phase::Opening:
        done = Act(chair, (word & ACTION_OPEN) ? GM_OPEN : GM_PASS, std::string());
        break;
    case Phase::Steal:
        done = Act(chair, (word & ACTION_STEAL) ? GM_STEAL : GM_PASS, std::string());
        break;
    case Phase::Throw:
        if (word & ACTION_HU) {
            done = Act(chair, GM_HU, std::string());
            break;
        }
        // Throws the first tile whose kind is held fewer than three times. The loop must stop on
        // success, because the throw has changed the hand that r refers to.
        for (int i = 0; i < r.tileCount && !done; ++i) {
            const int k = GetTileKind(r.tiles[i]);
            if (k >= 0 && r.handCounts[k] < 3) done = Act(chair, GM_THROW, Int32Bytes(r.tiles[i]));
        }
        // Every kind is held three times or more, so no tile may be thrown and declaring is what
        // is left.
        if (!done) done = Act(chair, GM_KOU, std::string());
        break;
    default:
        break;
    }
    if (!done) EndDeal(-1);  // a chair that cannot move ends the deal rather than the server
}

CDealTable::Choice CDealTable::BotAnswer(int chair) {
    const int word = words_[chair];
    Choice c;
    c.answer = ANSWER_PASS;
    if (word & ACTION_HU) {
        c.answer = ANSWER_HU;
        return c;
    }
    // Tried from the largest meld to the smallest, so a chair that could kill or peng kills.
    static const struct {
        int bit, type, answer;
    } kTries[] = {{ACTION_TUHUO, kMeldTuHuo, ANSWER_TUHUO}, {ACTION_KILL, kMeldKill, ANSWER_KILL},
                  {ACTION_PENG, kMeldPeng, ANSWER_PENG}, {ACTION_CHI, kMeldChi, ANSWER_CHI}};
    for (const auto& t : kTries) {
        MeldRecord m;
        // A meld that scores nothing is passed over, and the next type is tried.
        if ((word & t.bit) && MakeMeld(chair, t.type, m) && GetMeldScore(m) > 0) {
            c.answer = t.answer;
            c.meld = m;
            return c;
        }
    }
    return c;
}

// ---- Tiles and melds ----

int CDealTable::DrawPublic(int chair) { return logic_->DrawTile(chair, 1); }

bool CDealTable::InHand(int chair, int tile) const {
    const ChairRecord& r = logic_->GetChairRecord(chair);
    for (int i = 0; i < r.tileCount; ++i) {
        if (r.tiles[i] == tile) return true;
    }
    return false;
}

// Takes one tile out of the hand, its kind count and the shown list, which must stay in step. A
// tile missing from either list leaves that list alone.
void CDealTable::RemoveFromHand(int chair, int tile) {
    ChairRecord& r = logic_->GetChairRecord(chair);
    for (int i = 0; i < r.tileCount; ++i) {
        if (r.tiles[i] != tile) continue;
        // The tiles behind it move up one place and the last slot becomes -1; CheckTiles expects
        // -1 in every slot past the hand.
        std::memmove(&r.tiles[i], &r.tiles[i + 1], sizeof(r.tiles[0]) * (kHandSlots - i - 1));
        r.tiles[kHandSlots - 1] = -1;
        --r.tileCount;
        --r.handCounts[GetTileKind(tile)];
        break;
    }
    int* shown = logic_->Shown(chair);
    for (int i = 0; i < kShownSlots; ++i) {
        if (shown[i] != tile) continue;
        std::memmove(&shown[i], &shown[i + 1], sizeof(shown[0]) * (kShownSlots - i - 1));
        shown[kShownSlots - 1] = -1;
        break;
    }
}

int CDealTable::MeldTiles(int chair) const {
    const TableState& s = logic_->GetTableState();
    int n = 0;
    for (int i = 0; i < s.meldCount[chair]; ++i) n += s.melds[chair][i].count;
    return n;
}

// The meld of the type on the offered tile from the chair's hand (for 吃, the first pair of
// hand tiles that makes a valid triple with a red tile, or else any valid triple).
bool CDealTable::MakeMeld(int chair, int type, MeldRecord& meld) const {
    const int offered = logic_->GetTableState().offeredTile;
    const ChairRecord& r = logic_->GetChairRecord(chair);
    const int k = GetTileKind(offered);
    // No tile lies in the centre, so there is nothing to meld on.
    if (k < 0) return false;
    meld = EmptyMeld();
    meld.type = type;
    meld.tiles[0] = offered;
    meld.kinds[0] = k;
    if (type == kMeldChi) {
        int fallback[2] = {-1, -1};
        for (int i = 0; i < r.tileCount; ++i) {
            for (int j = i + 1; j < r.tileCount; ++j) {
                const int a = GetTileKind(r.tiles[i]), b = GetTileKind(r.tiles[j]);
                // Two more tiles of the offered kind would be a peng, so that pair is left out
                // here.
                if ((a == k && b == k) || !IsValidTriple(k, a, b)) continue;
                // The first valid pair is kept in case no pair with a red tile turns up.
                if (fallback[0] < 0) fallback[0] = r.tiles[i], fallback[1] = r.tiles[j];
                if (IsRedKind(k) || IsRedKind(a) || IsRedKind(b)) {
                    fallback[0] = r.tiles[i], fallback[1] = r.tiles[j];
                    // Ends both loops at once.
                    i = j = r.tileCount;
                }
            }
        }
        if (fallback[0] < 0) return false;
        meld.count = 3;
        for (int s = 1; s < 3; ++s) {
            meld.tiles[s] = fallback[s - 1];
            meld.kinds[s] = GetTileKind(fallback[s - 1]);
        }
    } else {
        // Tiles needed from the hand besides the offered one.
        const int need = type == kMeldPeng ? 2 : type == kMeldKill ? 3 : 4;
        meld.count = 1;
        // The count starts at 1 for the offered tile: a kill needs 3 more, so the loop stops at 4,
        // and any smaller count fails below.
        for (int i = 0; i < r.tileCount && meld.count <= need; ++i) {
            if (GetTileKind(r.tiles[i]) != k) continue;
            meld.tiles[meld.count] = r.tiles[i];
            meld.kinds[meld.count++] = k;
        }
        if (meld.count != need + 1) return false;
    }
    meld.value = GetMeldScore(meld);
    return true;
}

// A meld a real chair sends: the offered tile first, then distinct tiles of its hand.
bool CDealTable::CheckMeld(int chair, const MeldRecord& wire, MeldRecord& meld) const {
    const int word = words_[chair];
    const int offered = logic_->GetTableState().offeredTile;
    const int k = GetTileKind(offered);
    int need = 0, bit = 0;
    switch (wire.type) {
    // A peng is accepted when the word holds either of these two bits.
    case kMeldPeng: need = 3, bit = ACTION_PENG | ACTION_CHI; break;
    case kMeldKill: need = 4, bit = ACTION_KILL; break;
    case kMeldChi: need = 3, bit = ACTION_CHI; break;
    case kMeldTuHuo: need = 5, bit = ACTION_TUHUO; break;
    default: return false;
    }
    // `need` counts the offered tile too, which has to come first. With no tile in the centre k is
    // negative and every meld fails.
    if (!(word & bit) || wire.count != need || k < 0 || wire.tiles[0] != offered) return false;
    meld = EmptyMeld();
    meld.type = wire.type;
    meld.count = need;
    for (int i = 0; i < need; ++i) {
        const int t = wire.tiles[i];
        if (i > 0 && !InHand(chair, t)) return false;
        // Without this test a chair could name one tile of its hand twice to fill a meld.
        for (int j = 0; j < i; ++j) {
            if (wire.tiles[j] == t) return false;
        }
        meld.tiles[i] = t;
        meld.kinds[i] = GetTileKind(t);
        // All melds but 吃 consist of one kind; 吃 is tested as a triple below.
        if (wire.type != kMeldChi && meld.kinds[i] != k) return false;
    }
    if (wire.type == kMeldChi && !IsValidTriple(k, meld.kinds[1], meld.kinds[2])) return false;
    meld.value = GetMeldScore(meld);
    return true;
}

// Checks that each tile id lies in exactly one place: wall, hand, meld, discard or centre. The
// first mismatch goes to `error`, if given, and ends the check.
bool CDealTable::CheckTiles(std::string* error) const {
    CLongCardLogic& L = *logic_;
    int seen[kTileCount] = {};
    auto fail = [&](const char* what, int value) {
        if (error) {
            char text[96];
            std::snprintf(text, sizeof text, "%s (%d)", what, value);
            *error = text;
        }
        return false;
    };
    auto place = [&](int id) {
        if (id < 0 || id >= kTileCount) return false;
        // The count is 1 only the first time, so a second place for the same tile fails here, as
        // does an id out of range.
        return ++seen[id] == 1;
    };
    // Tiles before the draw index have left the wall and must turn up in one of the other places.
    for (int i = L.DrawIndex(); i < kTileCount; ++i) {
        if (!place(L.Wall()[i])) return fail("wall tile placed twice", L.Wall()[i]);
    }
    const TableState& s = L.GetTableState();
    if (s.wallCount != kTileCount - L.DrawIndex()) return fail("wall count", s.wallCount);
    for (int c = 0; c < kChairs; ++c) {
        const ChairRecord& r = L.GetChairRecord(c);
        int counts[kKindCount] = {};
        if (r.tileCount < 0 || r.tileCount > kHandSlots) return fail("hand count", r.tileCount);
        for (int i = 0; i < kHandSlots; ++i) {
            const int id = r.tiles[i];
            if (i >= r.tileCount) {
                if (id != -1) return fail("tile past the hand", id);
                continue;
            }
            if (!place(id)) return fail("hand tile placed twice", id);
            ++counts[GetTileKind(id)];
        }
        // The kind counts are kept by hand on each removal, so they are compared with a fresh
        // count of the tiles.
        if (std::memcmp(counts, r.handCounts, sizeof counts) != 0) return fail("hand counts of chair", c);
        for (int m = 0; m < s.meldCount[c]; ++m) {
            for (int i = 0; i < s.melds[c][m].count; ++i) {
                if (!place(s.melds[c][m].tiles[i])) return fail("meld tile placed twice", s.melds[c][m].tiles[i]);
            }
        }
        for (int i = 0; i < s.playedCount[c]; ++i) {
            if (!place(s.played[c][i])) return fail("discard placed twice", s.played[c][i]);
        }
    }
    // An offered tile belongs to no hand and no discard pile until it is taken or the next one is
    // turned up.
    if (s.offeredTile >= 0 && !place(s.offeredTile)) return fail("centre tile placed twice", s.offeredTile);
    for (int id = 0; id < kTileCount; ++id) {
        // Double placements were caught above, so what is left to find here is a tile that has no
        // place at all.
        if (seen[id] != 1) return fail("tile nowhere", id);
    }
    return true;
}

}  // namespace lc
