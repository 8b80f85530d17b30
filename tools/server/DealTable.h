// One table of the game as the loopback server plays it: three chairs on the game's table
// logic, each either a real client or a simulated player inside the server, the phases of a
// deal, the answers to the chairs' game messages and the messages the table sends.
//
// The phase rules (where the rules and records leave the server free, the simplest rule that
// agrees with them; play order is c -> (c + 2) mod 3):
// - Deal: the table logic shuffles and deals 20 tiles each; the current chair is the first
//   chair from the dealer that may open. Status 0x3.
// - Opening (起): each chair gets the opening turn at most once, in play order from the dealer.
//   A chair that cannot open gives it up at once. 过 moves the turn on (the pass record carries
//   status 2, the next opener as turn chair). 起 takes one tile from the wall into the opener's
//   hand (shown to all) and ends the opening; nobody opening ends the deal with no winner.
// - Steal (偷), entered when the table logic's steal decision says so: every chair in play gets
//   one turn, in play order from the dealer. 偷 takes one tile from the wall (shown) for each
//   kind the chair holds four or more times; 过 or 扣 ends the chair's turn. When the last turn
//   ends by 过 or 扣, its pass record is followed by a turn record without a meld (19840351)
//   that gives the thrower its turn (a pass record shows the buttons but not the hint to throw).
// - Throw: the opener throws first; a chair that melded throws next. 打 gives up a tile held
//   once or twice; it becomes the offered tile. 胡 wins with the hand as it is.
// - Answers: the chairs in play whose allowed actions hold 碰, 杀, 吃, 吐火 or 胡 for the offered
//   tile (the thrower never answers its own tile) are asked one at a time: those that may 胡
//   first, each group in play order from the turn chair, the next chair in play after the
//   tile's owner. The asked chair is the current chair and alone has a word (with 过); the first
//   chair that takes the tile (a meld or 胡) has it, and 过 or 扣 asks the next one (the pass
//   record names it as turn chair). A chair with seven melds is offered no meld.
// - A meld lays the offered tile with the hand's tiles on the table; 杀 and 吐火 also take one
//   tile from the wall into the hand. The melder must throw.
// - Nobody takes the tile: it goes to its owner's discards and the turn chair turns up the next
//   wall tile, which it owns, and the answers begin again. A real turn chair that is not asked
//   gets the word 0x10000 in the record of the offer and turns it up with 19840352; otherwise
//   the server turns it up.
// - 扣: the chair is out of play for the rest of the deal (state 1); a chair that declares with
//   melds on the table is 包 instead (state 2, sent as 19840350; it pays 8 to each other chair).
//   A throwing chair that declares hands the turn to the next chair in play, which turns up.
// - The deal ends at a 胡 (a win) or, with nobody winning, when the wall is empty and a tile
//   must be turned up, when every chair is out of play, or when nobody opens. Next dealer: the
//   table logic's choice (the winner, else the chair after the dealer).
// Simulated players: 胡 when they may; else the first meld that scores (吐火, 杀, 碰, 吃); else
// 过; 起 and 偷 when they may; throw the first tile of the hand that may be thrown, else 扣.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/LongCardLogic.h"
#include "tools/server/GameWire.h"

namespace lc {

// The order in which the chairs with a non-zero answer word are asked: those that may 胡 first,
// each group in play order from `first`.
std::vector<int> AnswerOrder(const int words[kChairs], int first);

class CDealTable {
public:
    struct Options {
        std::uint32_t seed = 1;
        bool simulated[kChairs] = {false, true, true};
        // Chairs whose messages are kept (every real chair always is).
        bool watched[kChairs] = {false, false, false};
        std::int32_t userIds[kChairs] = {1001, 1002, 1003};
        // Every chair's score and silver before the first deal.
        int startScore = 0;
        int startSilver[kChairs] = {};
        // Every chair's level text in the round results (the table keeps no level names).
        std::string levelTexts[kChairs];
        std::int32_t roomId = 0, tableNumber = 0, gameId = 0;
        // A simulated player's move reaches the real chairs this long after the message before
        // it, as a person's would: the client plays a move's animations before the next comes.
        int moveDelayMs = 0;
        // Called after every move that the table took (for checks at every step).
        std::function<void(CDealTable&)> onStep;
    };
    // A message the table sends to a chair: a notification code and its body.
    struct Outgoing {
        int chair;
        long code;
        std::string body;
        int delayMs = 0;  // after the message before it
    };
    // The answer to a request: a reply code and its body (a game message, or empty).
    struct Reply {
        long code = CODE_OK;
        std::string body;
    };
    enum class Phase { Idle, Opening, Steal, Throw, Answer };

    explicit CDealTable(const Options& options);
    ~CDealTable();

    // The chair is ready; a deal starts once every chair is (simulated chairs always are).
    void Start(int chair);
    // A game message of a real chair (sub-code and data).
    Reply Request(int chair, std::int32_t subCode, const std::string& data);
    // True while the table asks the chair for its answer to the offered tile.
    bool AwaitsAnswer(int chair) const;
    // The chair did not answer in time: it passes (its pass record goes to the outbox).
    void TimeOut(int chair);
    // The chair's view of the table (6908 bytes).
    std::string TableBlockFor(int chair);
    // What the table has sent since the last call, in order.
    std::vector<Outgoing> TakeOutbox();

    // Checks that every tile id is in exactly one place: the wall, a hand, a meld, the discards
    // or the centre; and that hands and counts agree.
    bool CheckTiles(std::string* error) const;

    Phase GetPhase() const { return phase_; }
    bool Running() const { return phase_ != Phase::Idle; }
    int Deals() const { return deals_; }
    int Steps() const { return steps_; }
    int Word(int chair) const { return words_[Clamp(chair)]; }
    const RoundResultBlock& LastResult() const { return result_; }
    CLongCardLogic& Logic() { return *logic_; }
    std::int32_t UserId(int chair) const { return options_.userIds[Clamp(chair)]; }
    void SetSeat(std::int32_t userId, std::int32_t roomId, std::int32_t tableNumber, std::int32_t gameId);

private:
    enum Answer { ANSWER_NONE, ANSWER_PASS, ANSWER_CHI, ANSWER_PENG, ANSWER_KILL, ANSWER_TUHUO, ANSWER_HU };
    struct Choice {
        int answer = ANSWER_NONE;
        MeldRecord meld;
    };
    class Clock;
    class Log;

    static int Clamp(int chair) { return chair < 0 ? 0 : (chair >= kChairs ? kChairs - 1 : chair); }
    bool Real(int chair) const { return !options_.simulated[chair]; }
    void StartDeal();
    void Drive();
    void BotAct(int chair);
    Choice BotAnswer(int chair);
    // Handles a move; false when the move is not allowed now.
    bool Act(int chair, std::int32_t subCode, const std::string& data);
    bool Move(int chair, std::int32_t subCode, const std::string& data);
    void Appearance(int chair, const std::string& data);
    // Records the asked chair's answer; a pass asks the next chair.
    void Answer(int chair, const Choice& choice);
    // Asks the next chair that may answer the offered tile: a simulated one answers at once.
    void AskNext();
    // Gives the opening turn to the first chair from `from` that has not had it and may open.
    bool BeginOpening(int from);
    void EndOpening();
    void NextStealTurn();
    // The records of a steal turn that ended by 过 or 扣.
    void EmitStealTurnEnd(int chair);
    // Takes chairs off the front of the order up to the first in play (-1: none is left).
    int TakeChairInPlay(std::vector<int>& order) const;
    void BeginThrow(int chair);
    void Throw(int chair, int tile);
    void Declare(int chair);
    // Offers the centre tile of its owner to the chairs that may take it.
    void OfferTile(int owner, bool thrown);
    void Resolve();
    void TurnUp(int chair);
    void ApplyMeld(int chair, const MeldRecord& meld);
    void EndDeal(int winner);

    int DrawPublic(int chair);
    void RemoveFromHand(int chair, int tile);
    bool InHand(int chair, int tile) const;
    int MeldTiles(int chair) const;
    bool MakeMeld(int chair, int type, MeldRecord& meld) const;
    bool CheckMeld(int chair, const MeldRecord& wire, MeldRecord& meld) const;
    void SetWord(int chair, int word);
    void ClearWords();
    TurnRecord Turn(int actor) const;
    void Emit(int actor, std::int32_t subCode, const std::string& data);
    void Send(int chair, long code, const std::string& body, int delayMs = 0);

    Options options_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Log> log_;
    CTableRandom rng_;
    std::unique_ptr<CLongCardLogic> logic_;
    Phase phase_ = Phase::Idle;
    bool ready_[kChairs] = {};
    int words_[kChairs] = {};
    bool tried_[kChairs] = {};
    std::vector<int> stealTurns_;
    int opener_ = -1;
    int owner_ = -1;
    bool asked_[kChairs] = {};
    bool answered_[kChairs] = {};
    int offerWords_[kChairs] = {};
    std::vector<int> askOrder_;  // the chairs still to be asked, in order
    int taker_ = -1;             // the chair whose answer takes the tile
    Choice choices_[kChairs];
    bool awaitTurnUp_ = false;
    int deals_ = 0;
    int steps_ = 0;
    int nextDealer_ = -1;
    RoundResultBlock result_ = {};
    std::vector<Outgoing> outbox_;
    // While a request is handled: its chair and the reply once made.
    int replyChair_ = -1;
    Reply* reply_ = nullptr;
};

}  // namespace lc
