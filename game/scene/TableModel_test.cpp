/*
 * Drives the table model with server records, clicks and table blocks, and checks the tiles,
 * buttons, clock, chat and requests that come out. FakeScene plays the engine and the server: it
 * records what the model asks for and keeps delayed work in a list ordered by its own clock, which
 * moves only in Run. A Table ties one model, one block and one FakeScene together, and the fixture
 * holds one Table. A test pushes a message, checks what took effect at once, calls Run for the
 * queued events and animations, then checks what they left. Server answers are routed inside
 * SendGameRequest, so their first effects show before Run.
 */
#include "game/scene/TableModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "game/scene/SceneTestUtil.h"

namespace lc {
namespace {

using test::At;

// The engine, the connection and the application around the model: requests are recorded and may
// be answered by a server function (the answer is routed back before the request returns, as
// with wait); engine messages, flights and the centre animation run on a clock of their own.
class FakeScene : public ISceneOutput {
public:
    // The wait flag is kept as the model passed it. SendGameRequest treats both kinds alike, so a
    // test that cares whether the model waits has to check this field itself.
    struct Request {
        std::int32_t subCode;
        std::vector<std::uint8_t> body;
        bool wait;
    };
    struct Reply {
        std::int32_t subCode;
        std::vector<std::uint8_t> data;
    };

    // Both pointers are filled in by Table's constructor, because the scene has to exist before
    // the model that refers to it. Engine events and server answers reach the model through the
    // first; a restore writes the server's picture through the second.
    CLongCardTableModel* model = nullptr;
    TableBlock* block = nullptr;
    // With no function set, a request is recorded and gets no answer. Returning nullopt does the
    // same for a single request, so a test can answer one sub-code and leave the others silent.
    std::function<std::optional<Reply>(const Request&)> server;
    std::optional<TableBlock> restoreFrom;  // a restore copies it into the block and rebuilds

    std::vector<Request> requests;
    std::vector<std::string> chat, effects, logs;
    std::vector<std::pair<int, std::string>> voices;
    std::vector<std::pair<int, int>> words;
    std::vector<int> restores;
    std::vector<std::int32_t> sceneCodes;  // engine messages the model does not take
    std::vector<std::int32_t> services;    // scene events left to the scene
    std::vector<std::int32_t> played;      // queued events as they ran
    std::vector<long> playedTimes;         // when each of them ran
    int flashes = 0;
    long now = 0;

    int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& body, bool wait) override {
        requests.push_back({subCode, body, wait});
        // The answer is routed before this call returns, so the model's handlers run nested inside
        // its own send. A model that changed state after sending could overwrite what the answer
        // has just set; the tests that check the queue straight after a send rely on this order.
        if (server) {
            if (auto reply = server(requests.back())) {
                const auto message = BuildGameMessage({}, 0, reply->subCode, true, reply->data.data(), reply->data.size());
                model->RouteGameMessage(message.data(), message.size());
            }
        }
        return 10;
    }
    void RestoreTable(int flag) override {
        restores.push_back(flag);
        // Without a prepared block the restore is only recorded and the table stays as it was.
        // Tests use that to count restores, and to see that the queue moves on even when no new
        // table arrives.
        if (!restoreFrom) return;
        *block = *restoreFrom;
        model->RebuildFromTable(flag);
    }
    void AppendChat(const std::string& markup) override { chat.push_back(markup); }
    void PlayEffect(const std::string& file) override { effects.push_back(file); }
    void PlayVoice(int chair, const std::string& file) override { voices.emplace_back(chair, file); }
    void ShowActionWord(int chair, int frame, bool) override { words.emplace_back(chair, frame); }
    void PostAfter(int ms, std::int32_t code, std::int32_t data, int seat) override {
        // The override has no default for the seat, and C++ takes defaults from the static type,
        // so the calls inside this class pass -1 themselves. A code that is not one of the five
        // handled here goes to sceneCodes; a test that wants the model to see it must hand it over
        // through OnGameMessage.
        Add(ms, Kind::Message, [=] {
            if (seat >= 0 && code == 32) model->OnSeatArrange(seat);
            else if (code == EV_RECONCILE) model->OnReconcile(static_cast<std::uint32_t>(data));
            else if (code == EV_START_PLAY) model->StartPlay();
            else if (code == EV_CONTINUE) model->OnContinue();
            else if (code == EV_TILE_CLICKED) model->OnTileClicked(data);
            else sceneCodes.push_back(code);
        });
    }
    void DispatchQueued(const SceneEvent& e, std::uint32_t ticket) override {
        // A delay of 0 still puts the event in the list instead of running it inside the model's
        // call. This leaves a gap between handing an event on and running it, in which a restore
        // can arrive and make its ticket stale.
        Add(0, Kind::Queued, [=] {
            played.push_back(e.code);
            playedTimes.push_back(now);
            model->OnQueuedEvent(e, ticket);
        });
    }
    void FlyTile(int index, ScreenPoint, int) override {
        // A flight takes 200 ms on the fake clock. The model then adds its own pause before the
        // queue is released, so two takes in a row start at least 700 ms apart, 200 for the flight
        // and 500 for the pause.
        Add(200, Kind::Animation, [=] { model->OnTileArrived(index); });
    }
    void ShowCentreTile(int, ScreenPoint, std::uint32_t ticket) override {
        // The animation lasts 150 ms and the reconcile message follows 30 ms later, so the ticket
        // comes back after 180 ms. It passes through a signed data field on the way; PostAfter
        // casts it back to unsigned, which keeps its bits.
        Add(150, Kind::Animation, [=] { PostAfter(30, EV_RECONCILE, static_cast<std::int32_t>(ticket), -1); });
    }
    void DiscardTile(int, ScreenPoint) override {}
    void PlayDeal() override {
        // The play starts 1230 ms after the deal began, 1200 for the animation and 30 for the
        // message. Until then the opening buttons and the clock of the new deal are not up, so
        // tests call Run after a deal.
        Add(1200, Kind::Animation, [=] { PostAfter(30, EV_START_PLAY, 0, -1); });
    }
    void FlashCaption() override { ++flashes; }
    void Log(const std::string& line) override { logs.push_back(line); }
    void SceneService(std::int32_t code, std::int32_t) override { services.push_back(code); }

    // Runs everything due within ms (all of it by default).
    void Run(long ms = 1000000) {
        // The limit is fixed at the start, so work added while running counts only if it falls due
        // by this same time. An entry due exactly at the limit still runs: after Run(2999) a 3000
        // ms message is waiting, and Run(1) delivers it.
        const long until = now + ms;
        // The guard ends the loop after 100000 entries, so a model that keeps posting zero-delay
        // work makes a test fail its checks instead of hanging.
        for (int guard = 0; guard < 100000 && !pending_.empty(); ++guard) {
            // The earliest entry comes first, and entries due at the same time run in the order
            // they were added. Without the sequence number, two zero-delay events could swap and
            // the recorded order would mean nothing.
            auto it = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
            if (it->at > until) break;
            // The entry is copied and erased before it runs, because its function may add new
            // entries, which can move the vector's storage and invalidate the iterator.
            Pending p = *it;
            pending_.erase(it);
            // The clock is set to the entry's own time before it runs, so a delay requested inside
            // it counts from that moment and not from the start or the end of the Run.
            now = p.at;
            p.run();
        }
        // The clock reaches the limit even when nothing was due, so several short runs add up to
        // the full time, as 1990 and 20 do in the two-second test.
        now = std::max(now, until);
    }
    // True only when nothing is left at any time, however late. A forgotten timer therefore shows
    // up in ExpectSettled.
    bool Idle() const { return pending_.empty(); }

    bool ChatHas(const std::string& part) const {
        return std::any_of(chat.begin(), chat.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    int Requests(std::int32_t subCode) const {
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.subCode == subCode; }));
    }

private:
    enum class Kind { Queued, Message, Animation };
    struct Pending {
        long at;
        long seq;
        Kind kind;
        std::function<void()> run;
    };
    // The due time counts from the current fake time, and the sequence number grows with each
    // call, which gives Run its order among entries with equal times.
    void Add(int ms, Kind kind, std::function<void()> run) { pending_.push_back({now + ms, seq_++, kind, std::move(run)}); }
    std::vector<Pending> pending_;
    long seq_ = 0;
};

using test::DealBlock;
using test::Id;
using test::OwnHand;

std::vector<std::uint8_t> Bytes(const TurnRecord& t) { return EncodeTurnRecord(t); }

// A model at a table of its own, with its engine and server.
struct Table {
    // The order of these three members matters: the model keeps references to the scene and the
    // block, so both must be built before it and destroyed after it. The constructor then points
    // the scene back at the model and the block, which ties a Table to the place where it was
    // built.
    FakeScene scene;
    TableBlock block = DealBlock();
    CLongCardTableModel model{scene, block};

    Table() {
        scene.model = &model;
        scene.block = &block;
        // The model drops game messages until the screen is ready, so without this a pushed record
        // would have no effect.
        model.SetScreenReady(true);
        model.SetStarted(true);
        for (int c = 0; c < kChairs; ++c) model.SetChairName(c, std::string("P") + char('0' + c));
    }
    // A game message from the server.
    int Push(std::int32_t subCode, const std::vector<std::uint8_t>& data) {
        // The fourth argument is false for a message the server sends by itself, and true in
        // SendGameRequest, where the message answers a request. Both go through the same routing
        // entry.
        const auto body = BuildGameMessage({}, 0, subCode, false, data.data(), data.size());
        return model.RouteGameMessage(body.data(), body.size());
    }
    void DealAndRun() {
        // The block has to hold the deal already: the notification carries no data, and the model
        // reads the block it refers to. A test that wants another hand changes the block before
        // this call.
        model.OnTableData();
        scene.Run();
    }
};

class TableModelTest : public ::testing::Test {
protected:
    int Push(std::int32_t subCode, const std::vector<std::uint8_t>& data) { return table.Push(subCode, data); }

    void Deal() {
        // Assigning into the reference replaces the contents of the block the model already uses.
        // Whatever a test wrote into the block earlier is lost here, so changes belong after this
        // call, or the test has to call OnTableData itself.
        block = DealBlock();
        model.OnTableData();
        scene.Run();
    }

    // Moves the game to the throw phase with chair `turn` to throw.
    void ToThrowPhase(int turn) {
        // Only the block is written, without a message or an event, so buttons and clock stay as
        // they were. Code that reads the phase, such as a tile click, sees the change at once.
        block.status = STATUS_RUNNING | STATUS_THROW;
        block.currentChair = turn;
    }

    // After a deal, chair 2 throws the tile and the own chair may answer with the word.
    void OfferToOwnChair(int tile, std::uint32_t word) {
        // The steps depend on each other: the deal gives chair 2 a hidden hand to throw from, and
        // the record then places the tile in the centre and stores the offer. The final Run lets
        // the centre animation end, so the test starts with the tile on offer and an idle queue.
        Deal();
        ToThrowPhase(2);
        TurnRecord thrown = test::Turn(2, 0, tile, 2, STATUS_RUNNING | STATUS_ANSWER);
        thrown.actions[0] = static_cast<std::int32_t>(word);
        Push(GM_THROW, Bytes(thrown));
        scene.Run();
    }

    int SlotCount(int state, int chair) const {
        // Counts in the slot table, which says where tiles should be. CountInHand and its kin ask
        // the seats instead, so a test that checks both also compares the two views.
        return static_cast<int>(std::count_if(model.tileSlots.begin(), model.tileSlots.end(),
                                              [&](const TileSlot& s) { return s.state == state && s.chair == chair; }));
    }
    int TileOf(int id) const {
        // Gives the index of the sprite that carries the id now, or -1 when no sprite does. Tiles
        // in hidden hands carry no id, so an id can be found only after the model has shown it,
        // and a caller may use the result as an index only for such ids.
        for (const TileModel& t : model.tiles) {
            if (t.tile == id) return t.index;
        }
        return -1;
    }
    bool Contains(const std::vector<std::int32_t>& v, int id) const { return std::find(v.begin(), v.end(), id) != v.end(); }

    // The model agrees with its slots and the queue is idle.
    void ExpectSettled() {
        // Called at the end of a test, after Run: sprites and slots agree, no event holds the
        // queue, none waits behind it, and no timer is left. A path that forgets to release its
        // ticket fails at the second check.
        EXPECT_FALSE(model.TileSlotsDiffer());
        EXPECT_FALSE(model.queue.Busy());
        EXPECT_EQ(model.queue.Waiting(), 0u);
        EXPECT_TRUE(scene.Idle());
    }

    Table table;
    TableBlock& block = table.block;
    FakeScene& scene = table.scene;
    CLongCardTableModel& model = table.model;
};

TEST_F(TableModelTest, DealGivesEachChairTwentyTilesAndStartsTheOpening) {
    Deal();
    for (int c = 0; c < kChairs; ++c) {
        EXPECT_EQ(SlotCount(TILE_IN_HAND, c), 20) << c;
        EXPECT_EQ(model.seats[c].Members().size(), 20u) << c;
    }
    // There are 105 tiles, 21 kinds with five copies each. Three hands of 20 take 60 of them, so
    // 45 are left in the wall, and these carry no chair.
    EXPECT_EQ(SlotCount(TILE_FREE, -1), 45);
    // Sprite 3i + k is chair k's i-th tile; only the own tiles are known and face up.
    EXPECT_EQ(model.tiles[3].chair, 0);
    EXPECT_EQ(model.tiles[3].tile, OwnHand()[1]);
    EXPECT_EQ(model.tiles[4].chair, 1);
    EXPECT_EQ(model.tiles[4].tile, -1);
    EXPECT_EQ(model.tiles[4].faceUp, 0);
    EXPECT_EQ(model.knownTiles.size(), 20u);
    EXPECT_EQ(scene.effects.front(), "洗牌.wav");
    EXPECT_TRUE(scene.ChatHas("【第1局】庄：<c=255>P0 <>"));
    // 210028 started the play: stage, clock, dealer mark and the opening buttons.
    EXPECT_EQ(model.stageFrame, 0);
    EXPECT_TRUE(model.turnClock.visible);
    EXPECT_EQ(model.turnClock.value, 15);
    EXPECT_EQ(model.turnClock.chair, 0);
    EXPECT_TRUE(model.dealerMark);
    EXPECT_TRUE(model.ButtonVisible(ACTION_OPEN));
    EXPECT_TRUE(model.ButtonVisible(ACTION_PASS));
    EXPECT_FALSE(model.ButtonVisible(ACTION_KOU));
    for (int i : model.seats[0].Members()) EXPECT_EQ(model.tiles[i].movable, 1);
    // Pairs lie in columns of two, hidden hands overlap from the left.
    EXPECT_EQ(model.tiles[TileOf(Id(0, 1))].columnCount, 2);
    EXPECT_EQ(model.seats[1].CountHidden(), 20);
    ExpectSettled();
}

TEST_F(TableModelTest, LookerOnSeesEveryHandFaceDown) {
    // The own chair is set before the deal, because the deal reads it to decide which hand is
    // known. Here the watched chair is 1, but a looker-on gets no ids, so the list of known tiles
    // stays empty.
    model.SetOwnChair(1, true);
    Deal();
    EXPECT_TRUE(model.knownTiles.empty());
    for (const TileModel& t : model.tiles) EXPECT_EQ(t.faceUp, 0);
    EXPECT_TRUE(model.lookButton);
    EXPECT_FALSE(model.ButtonVisible(ACTION_OPEN));
    // Sides count from the watched chair: chair 1 sits at side 0 and chair 0 at side 2, as (0 - 1
    // + 3) % 3 gives. The caption does not flash for a looker-on, who has no turn to be warned of.
    EXPECT_EQ(model.seats[1].Side(), 0);
    EXPECT_EQ(model.seats[0].Side(), 2);
    EXPECT_EQ(scene.flashes, 0);
}

TEST_F(TableModelTest, OpeningTakesATileFromTheWall) {
    Deal();
    // The own 起: the reply carries the open record, whose events are queued before the
    // request returns.
    scene.server = [&](const FakeScene::Request& r) -> std::optional<FakeScene::Reply> {
        // Just the open request gets an answer, so the request count stays a check on what the
        // model sends by itself. The record gives chair 0 a tile and passes the turn to chair 2,
        // still in the opening phase.
        if (r.subCode != GM_OPEN) return std::nullopt;
        const OpenRecord o = test::Open(0, Id(12, 2), {}, {}, 2, ACTION_OPEN | ACTION_PASS, STATUS_RUNNING | STATUS_OPENING);
        return FakeScene::Reply{GM_OPEN, EncodeOpenRecord(o)};
    };
    model.SendOpen();
    ASSERT_EQ(scene.requests.size(), 1u);
    EXPECT_TRUE(scene.requests[0].wait);
    EXPECT_TRUE(scene.requests[0].body.empty());
    EXPECT_FALSE(model.ButtonVisible(ACTION_OPEN));
    // The answer has queued three events: the take, its chat line and the turn record. The first
    // was handed on and holds the queue, so two are waiting. None has run yet, because the clock
    // has not moved.
    EXPECT_TRUE(model.queue.Busy());
    EXPECT_EQ(model.queue.Waiting(), 2u);
    scene.Run();
    // The turn record comes last on purpose: the clock and the buttons of the next chair may
    // change only after the taken tile has landed and its line is in the chat.
    EXPECT_EQ(scene.played, (std::vector<std::int32_t>{EV_TAKE_TILE, EV_CHAT_LINE, EV_APPLY_TURN}));
    const int taken = TileOf(Id(12, 2));
    ASSERT_GE(taken, 0);
    EXPECT_EQ(model.tiles[taken].chair, 0);
    EXPECT_EQ(model.tiles[taken].state, TILE_IN_HAND);
    EXPECT_TRUE(Contains(model.knownTiles, Id(12, 2)));
    EXPECT_EQ(model.seats[0].CountInHand(), 21);
    EXPECT_TRUE(scene.ChatHas("<c=255>P0 <c=0>起:<c=4953725>三五"));
    EXPECT_EQ(model.turnClock.chair, 2);
    EXPECT_EQ(block.currentChair, 2);
    EXPECT_TRUE(std::count(scene.effects.begin(), scene.effects.end(), "起牌.wav") >= 1);
    EXPECT_TRUE(scene.restores.empty());
    ExpectSettled();
}

TEST_F(TableModelTest, PassesListThePlayersWhoGaveUpOpening) {
    Deal();
    // Play goes to the previous chair: from 0 to (3 + 0 - 1) % 3 = 2, then to (3 + 2 - 1) % 3 = 1.
    // The turn chair itself has not given up, so its name must not be listed.
    block.currentChair = 0;
    TurnRecord t = test::Turn(0, 1, -1, -1, STATUS_OPENING);
    t.seconds = 9;
    t.actions[1] = ACTION_OPEN;
    ASSERT_EQ(Push(GM_PASS, Bytes(t)), 1);
    // From chair 0 in play order (0, 2, 1) up to the turn chair 1.
    EXPECT_TRUE(scene.ChatHas("P0<c=255>放弃了起牌!"));
    EXPECT_TRUE(scene.ChatHas("P2<c=255>放弃了起牌!"));
    EXPECT_FALSE(scene.ChatHas("P1<c=255>放弃了起牌!"));
    EXPECT_EQ(model.turnClock.value, 9);
    EXPECT_EQ(model.turnClock.chair, 1);
    EXPECT_EQ(scene.effects.back(), "过牌.wav");
    // A negative clock value keeps the clock's value and still moves it.
    t.turnChair = 0;
    t.seconds = -1;
    t.actions[0] = ACTION_KOU;
    t.status = STATUS_RUNNING | STATUS_OPENING;
    Push(GM_PASS, Bytes(t));
    EXPECT_EQ(model.turnClock.value, 9);
    EXPECT_EQ(model.turnClock.chair, 0);
    EXPECT_TRUE(model.ButtonVisible(ACTION_KOU));
    EXPECT_GE(scene.flashes, 1);
}

TEST_F(TableModelTest, ThrowsMoveTilesThroughTheCentreToTheDiscards) {
    Deal();
    ToThrowPhase(0);
    model.ShowActionButtons(ACTION_THROW | ACTION_MUST_THROW);
    const int mine = TileOf(Id(3, 0));
    // Chair 0 throws; the server's reply says chair 2 may answer.
    scene.server = [&](const FakeScene::Request& r) -> std::optional<FakeScene::Reply> {
        if (r.subCode != GM_THROW) return std::nullopt;
        TurnRecord t = test::Turn(0, 2, At(r.body, 0), 0, STATUS_RUNNING | STATUS_ANSWER);
        t.actions[2] = ACTION_PASS;
        return FakeScene::Reply{GM_THROW, Bytes(t)};
    };
    // The click sends the throw and the answer is routed before it returns, so the checks below
    // hold without a Run. A throw is not queued: the tile leaves the hand, becomes known to
    // everybody and the clock moves at once.
    model.OnTileClicked(mine);
    ASSERT_EQ(scene.Requests(GM_THROW), 1);
    EXPECT_EQ(At(scene.requests.back().body, 0), Id(3, 0));
    EXPECT_EQ(model.tiles[mine].state, TILE_THROWN);
    EXPECT_EQ(model.tiles[mine].seat, -1);
    EXPECT_TRUE(Contains(model.shownTiles, Id(3, 0)));
    EXPECT_TRUE(model.halo);
    EXPECT_EQ(model.turnClock.chair, 2);
    scene.Run();
    EXPECT_EQ(SlotCount(TILE_THROWN, 0), 1);

    // Chair 2 throws a tile from its hidden hand; the own tile goes to the own discards.
    TurnRecord t = test::Turn(2, 1, Id(15, 3), 2, STATUS_RUNNING | STATUS_ANSWER);
    // A new thrown tile needs the centre, so the one lying there first goes to its owner's
    // discards. It lands in column 0, because it is the first discard of chair 0.
    ASSERT_EQ(Push(GM_THROW, Bytes(t)), 1);
    EXPECT_EQ(model.tiles[mine].state, TILE_DISCARDED);
    EXPECT_EQ(model.tiles[mine].column, 0);
    EXPECT_EQ(model.tiles[mine].seat, 0);
    EXPECT_EQ(model.tiles[TileOf(Id(15, 3))].state, TILE_THROWN);
    EXPECT_EQ(model.seats[2].CountInHand(), 19);
    EXPECT_EQ(model.seats[0].CountDiscards(), 1);
    EXPECT_EQ(SlotCount(TILE_DISCARDED, 0), 1);
    // The same tile thrown again is not shown again.
    Push(GM_THROW, Bytes(t));
    EXPECT_EQ(model.seats[2].CountInHand(), 19);
    scene.Run();
    EXPECT_TRUE(scene.restores.empty());
    ExpectSettled();

    // A tile clicked out of the throw phase sends nothing.
    const int before = scene.Requests(GM_THROW);
    // The last record left the table waiting for answers, so the block no longer names the throw
    // phase. The click is then ignored, although the tile is still in the own hand.
    model.OnTileClicked(TileOf(Id(5, 0)));
    EXPECT_EQ(scene.Requests(GM_THROW), before);
}

TEST_F(TableModelTest, ThrownTileWithWordAnswerAtOnceContinuesAfterTwoSeconds) {
    Deal();
    ToThrowPhase(2);
    TurnRecord t = test::Turn(2, 0, Id(15, 3), 2, STATUS_RUNNING | STATUS_ANSWER);
    // This word asks the own client to continue by itself, after a pause of 2000 ms that lets the
    // players see the tile. Run(1990) ends just before the pause is over and Run(20) passes it,
    // which pins the delay from both sides.
    t.actions[0] = ACTION_ANSWER_AT_ONCE;
    Push(GM_THROW, Bytes(t));
    EXPECT_EQ(scene.Requests(GM_NEXT_TURN), 0);
    scene.Run(1990);
    EXPECT_EQ(scene.Requests(GM_NEXT_TURN), 0);
    scene.Run(20);
    ASSERT_EQ(scene.Requests(GM_NEXT_TURN), 1);
    EXPECT_TRUE(scene.requests.back().wait);
    // Another chair's word 0x10000 does not make this client continue.
    t.tile = Id(16, 3);
    t.turnChair = 1;
    t.actions[0] = 0;
    t.actions[1] = ACTION_ANSWER_AT_ONCE;
    Push(GM_THROW, Bytes(t));
    scene.Run();
    EXPECT_EQ(scene.Requests(GM_NEXT_TURN), 1);
}

TEST_F(TableModelTest, PengTakesTheOfferedTileAndTwoFromTheHand) {
    OfferToOwnChair(Id(3, 2), ACTION_PENG | ACTION_PASS);
    ASSERT_TRUE(model.ButtonVisible(ACTION_PENG));

    scene.server = [&](const FakeScene::Request& r) -> std::optional<FakeScene::Reply> {
        if (r.subCode != GM_ACTION) return std::nullopt;
        TurnRecord t = test::Turn(0, 0, -1, -1, STATUS_RUNNING | STATUS_THROW);
        t.meld = test::Meld(kMeldPeng, {Id(3, 2), Id(3, 0), Id(3, 1)});
        t.actions[0] = ACTION_THROW | ACTION_MUST_THROW;
        return FakeScene::Reply{GM_ACTION, Bytes(t)};
    };
    model.SendPeng();
    const auto& body = scene.requests.back().body;
    // The meld goes out as 14 numbers of four bytes: type, count, one zero, five kinds, five tile
    // ids and a last zero. The offered tile comes first among the ids, at byte 32, and the two own
    // tiles follow at 36 and 40. The two unused ids are -1 here, while a chi sends 0 in the same
    // places.
    ASSERT_EQ(body.size(), 56u);
    const std::int32_t expect[14] = {kMeldPeng, 3, 0, 3, 3, 3, 0, 0, Id(3, 2), Id(3, 0), Id(3, 1), -1, -1, 0};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(At(body, 4 * i), expect[i]) << i;
    scene.Run();

    ASSERT_EQ(model.seatMelds[0].size(), 1u);
    EXPECT_EQ(model.seats[0].meldCount, 1);
    EXPECT_EQ(model.seats[0].CountMeldTiles(), 3);
    // Two of the 20 hand tiles went into the meld, which leaves 18. The third meld tile is the
    // offered one from the centre; it never counted as part of the own hand.
    EXPECT_EQ(model.seats[0].CountInHand(), 18);
    EXPECT_EQ(SlotCount(TILE_IN_MELD, 0), 3);
    for (int id : {Id(3, 0), Id(3, 1), Id(3, 2)}) {
        EXPECT_EQ(model.tiles[TileOf(id)].state, TILE_IN_MELD) << id;
        EXPECT_TRUE(Contains(model.shownTiles, id)) << id;
    }
    EXPECT_EQ(model.tiles[TileOf(Id(3, 2))].row, 2);  // the offered tile first, at the far end
    EXPECT_EQ(model.tiles[TileOf(Id(3, 2))].seat, 0);
    EXPECT_EQ(scene.voices.back(), (std::pair<int, std::string>{0, "碰牌.wav"}));
    EXPECT_EQ(scene.words.back(), (std::pair<int, int>{0, 1}));
    EXPECT_TRUE(model.ButtonVisible(ACTION_THROW));
    EXPECT_TRUE(model.playHint);
    // The same meld again is not shown twice, and the queue moves on.
    TurnRecord again = test::Turn(0, 0, -1, -1, STATUS_RUNNING | STATUS_THROW);
    again.meld = test::Meld(kMeldPeng, {Id(3, 2), Id(3, 0), Id(3, 1)});
    Push(GM_ACTION, Bytes(again));
    scene.Run();
    EXPECT_EQ(model.seatMelds[0].size(), 1u);
    EXPECT_TRUE(scene.restores.empty());
    ExpectSettled();
}

TEST_F(TableModelTest, ChiSendsTheTwoPickedTiles) {
    OfferToOwnChair(Id(12, 4), ACTION_CHI | ACTION_PASS);
    // Picking is a mode: the button gives way to the cancel button, tiles that can take part in a
    // sum of 14 become pickable and the others are locked. With an 8 on offer a 6 fits, while a 2
    // would make only 10.
    model.OnChiButton();
    EXPECT_FALSE(model.ButtonVisible(ACTION_CHI));
    EXPECT_TRUE(model.ButtonVisible(BUTTON_CANCEL_CHI));
    EXPECT_EQ(model.tiles[TileOf(Id(6, 0))].click, CLICK_PICK);  // 6 + 8 = 14
    EXPECT_EQ(model.tiles[TileOf(Id(0, 0))].locked, 1);

    // A pick the rules refuse sends nothing and unlocks the hand.
    model.SendChi(Id(0, 0), Id(1, 0));
    EXPECT_EQ(scene.Requests(GM_ACTION), 0);
    EXPECT_EQ(model.tiles[TileOf(Id(0, 0))].locked, 0);

    model.SendChi(Id(6, 0), Id(6, 1));
    ASSERT_EQ(scene.Requests(GM_ACTION), 1);
    const auto& body = scene.requests.back().body;
    const std::int32_t expect[14] = {kMeldChi, 3, 0, 12, 6, 6, 0, 0, Id(12, 4), Id(6, 0), Id(6, 1), 0, 0, 0};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(At(body, 4 * i), expect[i]) << i;
    // No server function is set, so the request is still open and the pending flag stays up. It is
    // what later makes the time-out ask about the missing answer instead of choosing another move.
    EXPECT_EQ(model.actionPending, 1);
    EXPECT_FALSE(model.ButtonVisible(BUTTON_CANCEL_CHI));

    // The server's result lays the chi out: the offered tile from chair 2 and the two 6s.
    TurnRecord result = test::Turn(0, 0, -1, -1, STATUS_RUNNING | STATUS_THROW);
    result.meld = test::Meld(kMeldChi, {Id(12, 4), Id(6, 0), Id(6, 1)});
    result.actions[0] = ACTION_THROW | ACTION_MUST_THROW;
    Push(GM_ACTION, Bytes(result));
    scene.Run();
    EXPECT_EQ(scene.voices.back(), (std::pair<int, std::string>{0, "吃牌.wav"}));
    EXPECT_EQ(scene.words.back(), (std::pair<int, int>{0, 8}));
    const TileModel& offered = model.tiles[TileOf(Id(12, 4))];
    EXPECT_EQ(offered.state, TILE_IN_MELD);
    EXPECT_EQ(offered.seat, 0);
    EXPECT_EQ(offered.side, 0);
    EXPECT_EQ(model.seats[2].CountInHand(), 19);
    EXPECT_EQ(model.seats[0].CountMeldTiles(), 3);
    EXPECT_FALSE(model.halo);
    ExpectSettled();
}

TEST_F(TableModelTest, KouAndBaoDeclarations) {
    Deal();
    KouRecord k = test::Kou(1, 1, {3, 30, 4, 12, 1});
    ASSERT_EQ(Push(GM_KOU, EncodeKouRecord(k)), 1);
    // The out-of-play mark tells the two declarations apart: 1 for 扣 and 2 for 包. Code that counts
    // the chairs in play treats both as out, so a new value must stay different from 0.
    EXPECT_EQ(block.state.outOfPlay[1], 1);
    EXPECT_EQ(block.chairs[1].valueSoFar, 30);
    EXPECT_EQ(block.chairs[1].declarationKind, 1);
    EXPECT_EQ(block.chairs[1].tileCount, 20);  // only the evaluation unit is stored
    EXPECT_TRUE(scene.ChatHas("P1扣牌了!"));
    EXPECT_EQ(scene.effects.back(), "扣牌.wav");
    EXPECT_EQ(scene.words.back(), (std::pair<int, int>{1, 6}));
    EXPECT_EQ(model.seats[1].kouLook, 1);
    EXPECT_FALSE(scene.ChatHas("卯"));  // the counts line is the own chair's only
    EXPECT_TRUE(scene.played.empty());  // declarations act at once

    // The own 包, declared with a kind the client does not know: it shows and counts as 包.
    k = test::Kou(0, 5, {2, 0x7FFFFFFF, 5, 1, 3});
    Push(GM_BAO, EncodeKouRecord(k));
    EXPECT_EQ(block.state.outOfPlay[0], 2);
    EXPECT_TRUE(scene.ChatHas("P0包牌了!"));
    // The counts are sums from the record: 7 is 2 + 5, and 2147483648 is 0x7FFFFFFF + 1. The
    // second no longer fits a signed 32-bit number, so the line has to be worked out and printed
    // with a wider type.
    EXPECT_TRUE(scene.ChatHas(" <c=255>7卯3杀,最大七卯陀数:2147483648\r\n"));
    for (int i : model.seats[0].Members()) EXPECT_EQ(model.tiles[i].movable, 0);
    // Chairs 0 and 1 have both declared, one with each mark, so only chair 2 is left.
    EXPECT_EQ(model.CountChairsInPlay(), 1);
}

TEST_F(TableModelTest, TuHuoWithTilesTakenFromTheWall) {
    Deal();
    ToThrowPhase(2);
    // Chair 1 shows five 7s (kind 11) from its hidden hand, takes the wall tile of the meld and
    // two more: a kill that became a tu-huo.
    TurnRecord t = test::Turn(1, 1, -1, -1, STATUS_RUNNING | STATUS_THROW);
    t.meld = test::Meld(kMeldTuHuo, {Id(11, 0), Id(11, 1), Id(11, 2), Id(11, 3), Id(11, 4)});
    // The source field holds the tile id plus one: tile 20 is stored as 21. The tile enters the
    // hand with the meld event itself, which is why the list of played events shows just two
    // takes, the ones from the taken list.
    t.meld.source = Id(20, 0) + 1;
    // An id of -1 stands for a tile this client may not see. It is still drawn and counted, and
    // its chat line ends after the colour tag, with no tile name.
    t.taken[0] = -1;
    t.taken[1] = -1;
    t.takenCount = 2;
    ASSERT_EQ(Push(GM_ACTION, Bytes(t)), 1);
    scene.Run();
    EXPECT_EQ(scene.played,
              (std::vector<std::int32_t>{EV_SHOW_MELD, EV_TAKE_TILE, EV_CHAT_LINE, EV_TAKE_TILE, EV_CHAT_LINE, EV_APPLY_TURN}));
    // The table stays still for a second after a tu-huo.
    EXPECT_GE(scene.playedTimes[1] - scene.playedTimes[0], 1000);
    EXPECT_EQ(model.seats[1].CountMeldTiles(), 5);
    EXPECT_EQ(model.seats[1].CountInHand(), 20 - 5 + 1 + 2);
    EXPECT_TRUE(Contains(model.knownTiles, Id(20, 0)));
    EXPECT_EQ(model.tiles[TileOf(Id(20, 0))].state, TILE_IN_HAND);
    EXPECT_TRUE(scene.ChatHas("<c=255>P1 <c=16711680>杀成吐火:<c=4953725>\r\n"));
    EXPECT_EQ(scene.voices.front(), (std::pair<int, std::string>{1, "吐火.wav"}));
    EXPECT_TRUE(scene.restores.empty());
    ExpectSettled();
}

TEST_F(TableModelTest, StealShowsFiveAlikes) {
    Deal();
    block.status = STATUS_RUNNING | STATUS_STEAL;
    model.UpdateStage(static_cast<std::uint32_t>(block.status));
    EXPECT_EQ(model.stageFrame, 1);
    // The record takes no opening tile, steals three hidden ones and shows one set of five of kind
    // 14. The takes are queued before the meld, so the five tiles can come from a hand that
    // already holds the stolen ones.
    const OpenRecord o = test::Open(2, -1, {-1, -1, -1}, {14}, 0, ACTION_STEAL | ACTION_KOU, STATUS_STEAL);
    ASSERT_EQ(Push(GM_STEAL, EncodeOpenRecord(o)), 1);
    // 9: the stealing chair is not the dealer, so word 0.
    EXPECT_EQ(scene.words.back(), (std::pair<int, int>{2, 0}));
    scene.Run();
    EXPECT_EQ(std::count(scene.played.begin(), scene.played.end(), EV_TAKE_TILE), 3);
    EXPECT_EQ(std::count(scene.played.begin(), scene.played.end(), EV_SHOW_MELD), 1);
    ASSERT_EQ(model.seatMelds[2].size(), 1u);
    const MeldRecord& five = model.seatMelds[2][0];
    EXPECT_EQ(five.type, kMeldTuHuo);
    // Tile ids are the kind plus 21 for each copy, so the fifth tile of kind 14 is 14 + 4 * 21 =
    // 98. The record names only the kind; the model builds the five ids and works out the score
    // itself.
    EXPECT_EQ(five.tiles[4], 14 + 84);
    EXPECT_EQ(five.value, GetMeldScore(five));
    EXPECT_EQ(model.turnClock.value, 12);  // the steal wait
    EXPECT_TRUE(model.ButtonVisible(ACTION_STEAL));
    // The five tiles came out of chair 2's hidden hand; the three stolen ones went in.
    EXPECT_EQ(model.seats[2].CountInHand(), 20 + 3 - 5);
    ExpectSettled();
}

TEST_F(TableModelTest, NextTurnTurnsUpATileAndChecksTheCounts) {
    Deal();
    ToThrowPhase(0);
    TurnRecord t = test::Turn(0, 2, Id(17, 4), 2, STATUS_RUNNING | STATUS_ANSWER);
    t.actions[0] = ACTION_PASS;
    const std::int32_t counts[9] = {20, 0, 20, 0, 0, 0, 0, 0, 0};  // zeros are not compared
    // In this message the taken list carries nine check numbers instead of tile ids: three hand
    // counts, three discard counts and three counts of meld tiles, each in chair order. A 0 means
    // no check, so chair 1's hand of 20 passes here.
    std::memcpy(t.taken, counts, sizeof counts);
    ASSERT_EQ(Push(GM_NEXT_TURN, Bytes(t)), 1);
    scene.Run();
    EXPECT_EQ(scene.played, (std::vector<std::int32_t>{EV_TURNED_UP_TILE, EV_COUNT_CHECK, EV_APPLY_TURN}));
    const int up = TileOf(Id(17, 4));
    EXPECT_EQ(model.tiles[up].state, TILE_TURNED_UP);
    EXPECT_EQ(model.tiles[up].chair, 2);
    EXPECT_EQ(scene.voices.back(), (std::pair<int, std::string>{2, "17.wav"}));
    EXPECT_TRUE(model.ButtonVisible(ACTION_PASS));
    EXPECT_TRUE(scene.restores.empty());
    ExpectSettled();

    // A count that differs rebuilds the table, and the queue still moves on without a table.
    t.tile = Id(18, 4);
    // Chair 1 really holds 20 tiles, so 19 fails the check and the model asks for the table with
    // flag 1. The turn record still runs after that, since a stopped queue would block later
    // messages too.
    t.taken[1] = 19;
    Push(GM_NEXT_TURN, Bytes(t));
    scene.Run();
    EXPECT_EQ(scene.restores, (std::vector<int>{1}));
    EXPECT_EQ(scene.played.back(), EV_APPLY_TURN);
    EXPECT_FALSE(model.queue.Busy());
}

TEST_F(TableModelTest, TwoMessagesAnimateOneAfterTheOther) {
    Deal();
    const OpenRecord a = test::Open(1, -1, {-1}, {}, 1, 0, STATUS_RUNNING | STATUS_STEAL);
    const OpenRecord b = test::Open(2, -1, {-1}, {}, 2, 0, STATUS_RUNNING | STATUS_STEAL);
    Push(GM_STEAL, EncodeOpenRecord(a));
    Push(GM_STEAL, EncodeOpenRecord(b));
    // Each steal queues a take, a chat line and a turn record, six events in all. The first is
    // already handed on, so five wait.
    EXPECT_EQ(model.queue.Waiting(), 5u);
    scene.Run();
    // The second take starts only after the first one's tile arrived and, 500 ms later, 210039
    // released the queue.
    ASSERT_EQ(scene.played, (std::vector<std::int32_t>{EV_TAKE_TILE, EV_CHAT_LINE, EV_APPLY_TURN, EV_TAKE_TILE,
                                                       EV_CHAT_LINE, EV_APPLY_TURN}));
    EXPECT_GE(scene.playedTimes[3] - scene.playedTimes[0], 700);
    EXPECT_EQ(model.seats[1].CountInHand(), 21);
    EXPECT_EQ(model.seats[2].CountInHand(), 21);
    ExpectSettled();
}

TEST_F(TableModelTest, MessagesThatActAtOnceWaitBehindQueuedEvents) {
    Deal();
    // A steal of chair 1 queues its take and its turn record (turn to chair 1); a declaration
    // and a pass that come in the same frame take effect after them, in their order.
    Push(GM_STEAL, EncodeOpenRecord(test::Open(1, -1, {-1}, {}, 1, 0, STATUS_RUNNING | STATUS_STEAL)));
    // The queue is busy, so the declaration and the pass are stored as deferred events. If they
    // ran at once, the declaration would dim a hand that still lacks the stolen tile, and the
    // steal's turn record would later pull the clock back from chair 2 to chair 1.
    Push(GM_KOU, EncodeKouRecord(test::Kou(1, 1, {1, 2, 3, 4, 5})));
    Push(GM_PASS, Bytes(test::Turn(1, 2, -1, -1, STATUS_RUNNING | STATUS_STEAL)));
    EXPECT_FALSE(scene.ChatHas("扣牌了"));
    scene.Run();
    EXPECT_EQ(scene.played, (std::vector<std::int32_t>{EV_TAKE_TILE, EV_CHAT_LINE, EV_APPLY_TURN,
                                                       EV_DEFERRED_MESSAGE, EV_DEFERRED_MESSAGE}));
    EXPECT_EQ(model.turnClock.chair, 2);
    EXPECT_EQ(model.seats[1].CountInHand(), 21);
    for (int i : model.seats[1].Members()) EXPECT_EQ(model.tiles[i].alpha, 0.5) << i;  // the new tile too
    ExpectSettled();
}

TEST_F(TableModelTest, KillWithATileFromTheWall) {
    OfferToOwnChair(Id(15, 4), ACTION_PASS);
    // Chair 1 kills the offered 9 with three from its hand and takes a tile from the wall.
    TurnRecord t = test::Turn(1, 1, -1, -1, STATUS_RUNNING | STATUS_THROW);
    t.meld = test::Meld(kMeldKill, {Id(15, 4), Id(15, 0), Id(15, 1), Id(15, 2)});
    t.taken[0] = -1;
    t.takenCount = 1;
    Push(GM_ACTION, Bytes(t));
    scene.Run();
    EXPECT_EQ(scene.played, (std::vector<std::int32_t>{EV_SHOW_MELD, EV_TAKE_TILE, EV_CHAT_LINE, EV_APPLY_TURN}));
    EXPECT_GE(scene.playedTimes[1] - scene.playedTimes[0], 1000);
    EXPECT_TRUE(scene.ChatHas("<c=255>P1 <c=16711680>杀起:"));
    EXPECT_EQ(scene.words.back(), (std::pair<int, int>{1, 5}));
    EXPECT_EQ(model.seats[1].CountMeldTiles(), 4);
    // Three of the 20 tiles went into the kill and one came from the wall, which makes 18. The
    // fourth tile of the kill was chair 2's throw, so chair 2 is left with 19.
    EXPECT_EQ(model.seats[1].CountInHand(), 20 - 3 + 1);
    EXPECT_EQ(model.seats[2].CountInHand(), 19);
    ExpectSettled();
}

TEST_F(TableModelTest, AutomaticPlay) {
    struct Case {
        const char* name;
        std::uint32_t buttons;
        int random;  // what every draw below 100 gives
        std::int32_t request;
    } cases[] = {
        {"hu first", ACTION_HU | ACTION_KOU | ACTION_PASS, 0, GM_HU},
        {"kou when the draw allows", ACTION_KOU | ACTION_PASS, 98, GM_KOU},
        {"else the next that applies", ACTION_KOU | ACTION_PASS, 96, GM_PASS},
        {"open at one in five", ACTION_OPEN | ACTION_PASS, 20, GM_OPEN},
        {"throw or steal", ACTION_STEAL | ACTION_PENG, 0, GM_STEAL},
        {"peng", ACTION_PENG | ACTION_PASS, 0, GM_ACTION},
        {"chi with the automatic pick", ACTION_CHI | ACTION_PASS, 50, GM_ACTION},
        {"chi not drawn", ACTION_CHI | ACTION_PASS, 49, GM_PASS},
    };
    for (const Case& c : cases) {
        // Each case needs a table of its own, because the buttons, the pending flag and the
        // recorded requests of one case would change the next.
        Table tb;
        // An 8 and another 8 in place of the two 7s: the automatic pick takes a 6 and the first 8.
        tb.block.chairs[0].tiles[18] = Id(12, 0);
        tb.block.chairs[0].tiles[19] = Id(13, 0);
        tb.DealAndRun();
        TurnRecord thrown = test::Turn(2, 0, Id(12, 4), 2, STATUS_RUNNING | STATUS_ANSWER);
        thrown.actions[0] = static_cast<std::int32_t>(c.buttons);
        tb.Push(GM_THROW, Bytes(thrown));
        tb.scene.Run();
        const int random = c.random;
        // A fixed draw makes the choice repeatable and shows the limits: 98 lets 扣 through and 96
        // does not, 50 lets a chi through and 49 does not. A refused draw moves on to the next
        // button that applies, here the pass.
        tb.model.SetRandom([random](int) { return random; });
        tb.model.AutoAct();
        tb.scene.Run();
        ASSERT_FALSE(tb.scene.requests.empty()) << c.name;
        EXPECT_EQ(tb.scene.requests.front().subCode, c.request) << c.name;
        if ((c.buttons & ACTION_CHI) && c.request == GM_ACTION) {
            EXPECT_EQ(At(tb.scene.requests.front().body, 0), kMeldChi) << c.name;
            EXPECT_EQ(At(tb.scene.requests.front().body, 36), Id(6, 0)) << c.name;
            EXPECT_EQ(At(tb.scene.requests.front().body, 40), Id(12, 0)) << c.name;
        }
    }
}

TEST_F(TableModelTest, CheckOnlineAsksForTheListLater) {
    model.CheckOnline();
    ASSERT_EQ(scene.requests.size(), 1u);
    EXPECT_EQ(scene.requests[0].subCode, GM_PROBE);
    EXPECT_FALSE(scene.requests[0].wait);
    scene.Run(2999);
    EXPECT_TRUE(scene.sceneCodes.empty());
    scene.Run(1);
    ASSERT_EQ(scene.sceneCodes, (std::vector<std::int32_t>{EV_ONLINE_QUERY}));
    // The fake engine only records this code, so the test hands it to the model itself. The first
    // request goes out without waiting, and the list is asked for when the three seconds are over.
    model.OnGameMessage(EV_ONLINE_QUERY, 0);
    EXPECT_EQ(scene.requests.back().subCode, GM_ONLINE_LIST);
}

TEST_F(TableModelTest, QueueMovesOnOnEveryPath) {
    struct Case {
        const char* name;
        std::function<SceneEvent(CLongCardTableModel&)> event;
        int restores;
    } cases[] = {
        {"tile already known",
         [](CLongCardTableModel&) {
             SceneEvent e;
             e.code = EV_TAKE_TILE;
             e.chair = 0;
             e.tile = Id(0, 0);
             return e;
         },
         0},
        {"meld tile not in the hand",
         [](CLongCardTableModel&) {
             SceneEvent e;
             e.code = EV_SHOW_MELD;
             e.chair = 0;
             e.meld = test::Meld(kMeldPeng, {Id(15, 0), Id(15, 1), Id(15, 2)});
             return e;
         },
         1},
        {"failed count check",
         [](CLongCardTableModel&) {
             SceneEvent e;
             e.code = EV_COUNT_CHECK;
             // Only one number is set, and zeros are not compared, so the failure comes from chair
             // 1's hand alone: 7 expected against 20 held.
             e.check.inHand[1] = 7;
             return e;
         },
         1},
        {"meld out of range",
         [](CLongCardTableModel&) {
             SceneEvent e;
             e.code = EV_SHOW_MELD;
             e.chair = 0;
             e.meld = test::Meld(kMeldPeng, {Id(0, 0)});
             return e;
         },
         0},
        {"turned-up tile without owner",
         [](CLongCardTableModel&) {
             SceneEvent e;
             e.code = EV_TURNED_UP_TILE;
             return e;
         },
         0},
        {"unknown code",
         [](CLongCardTableModel&) {
             SceneEvent e;
             e.code = 210025;
             return e;
         },
         0},
    };
    for (const Case& c : cases) {
        Table tb;
        FakeScene& s = tb.scene;
        CLongCardTableModel& m = tb.model;
        tb.DealAndRun();
        // The event under test is followed by a plain chat line. The line can appear only if the
        // event gave up the queue, so the last chat entry is the check that this path releases its
        // ticket, with or without a restore.
        m.queue.Post(c.event(m));
        SceneEvent line;
        line.code = EV_CHAT_LINE;
        line.line = "after";
        m.queue.Post(line);
        s.Run();
        EXPECT_FALSE(m.queue.Busy()) << c.name;
        EXPECT_EQ(s.chat.back(), "after") << c.name;
        EXPECT_EQ(static_cast<int>(s.restores.size()), c.restores) << c.name;
    }
}

TEST_F(TableModelTest, RebuildInTheMiddleOfADeal) {
    Deal();
    // The server's picture: chair 0 holds 16 tiles and has a discard and a meld, chair 1 has
    // thrown a tile that waits for answers.
    TableBlock server = DealBlock();
    server.status = STATUS_RUNNING | STATUS_ANSWER;
    server.currentChair = 0;
    ChairRecord& own = server.chairs[0];
    own.tileCount = 16;
    // The four places behind the 16 tiles are cleared, because 0 is a valid tile id and a stale id
    // would make a tile appear twice. The other three lists agree with the smaller hand: one
    // discard, three meld tiles and a tile on offer from chair 1.
    std::fill(own.tiles + 16, own.tiles + 20, -1);
    server.state.played[0][0] = Id(9, 0);
    server.state.playedCount[0] = 1;
    server.state.melds[0][0] = test::Meld(kMeldPeng, {Id(8, 2), Id(8, 0), Id(8, 1)});
    server.state.meldCount[0] = 1;
    server.state.offeredTile = Id(13, 0);
    server.state.offeringChair = 1;
    server.chairs[1].tileCount = 19;
    own.allowed = ACTION_PENG | ACTION_PASS;
    scene.restoreFrom = server;

    // A steal's first tile is in flight and a second steal waits when the restore comes.
    Push(GM_STEAL, EncodeOpenRecord(test::Open(1, -1, {-1, -1}, {}, 2, 0, STATUS_RUNNING | STATUS_STEAL)));
    // The flight takes 200 ms, so after 100 the tile is still in the air and its ticket holds the
    // queue. This is the moment at which a restore has the most to undo.
    scene.Run(100);
    Push(GM_STEAL, EncodeOpenRecord(test::Open(2, -1, {-1}, {}, 0, 0, STATUS_RUNNING | STATUS_STEAL)));
    ASSERT_TRUE(model.queue.Busy());
    // A restore does not wait behind the queue as a pass would: it empties the queue and rebuilds
    // at once. Waiting would play events against a table that is about to be replaced.
    Push(GM_RESTORE, {});
    ASSERT_EQ(scene.restores, (std::vector<int>{0}));
    EXPECT_FALSE(model.queue.Busy());
    EXPECT_EQ(model.queue.Waiting(), 0u);
    scene.Run();
    // The late arrival of the tile in flight released nothing and changed nothing.
    EXPECT_EQ(scene.played.size(), 1u);

    // A steal whose first event was handed on but not yet run when a restore came: it finds
    // itself stale and does nothing.
    Push(GM_STEAL, EncodeOpenRecord(test::Open(2, -1, {-1}, {}, 0, 0, STATUS_RUNNING | STATUS_STEAL)));
    // The steal's first event sits in the fake engine's list when the reset comes, so it cannot be
    // taken back. Its ticket is from before the reset, and the model compares tickets and logs the
    // event instead of running it.
    Push(GM_RESTORE, {});
    scene.Run();
    EXPECT_EQ(scene.restores.size(), 2u);
    EXPECT_TRUE(std::any_of(scene.logs.begin(), scene.logs.end(),
                            [](const std::string& l) { return l.find("before a reset") != std::string::npos; }));

    EXPECT_EQ(model.seats[0].CountInHand(), 16);
    EXPECT_EQ(model.seats[0].CountDiscards(), 1);
    EXPECT_EQ(model.seats[0].CountMeldTiles(), 3);
    EXPECT_EQ(model.seats[0].meldCount, 1);
    EXPECT_EQ(model.seats[1].CountInHand(), 19);
    EXPECT_EQ(model.seats[2].CountInHand(), 20);
    // The block does not say how the offered tile reached the centre, so the rebuild shows a
    // thrown tile as turned up.
    EXPECT_EQ(model.tiles[TileOf(Id(13, 0))].state, TILE_TURNED_UP);
    EXPECT_EQ(model.tiles[TileOf(Id(8, 2))].row, 2);  // the offered tile at the far end
    EXPECT_TRUE(model.halo);
    EXPECT_EQ(model.seatMelds[0].back().tiles[0], Id(8, 2));
    EXPECT_TRUE(Contains(model.shownTiles, Id(9, 0)));
    EXPECT_TRUE(model.ButtonVisible(ACTION_PENG));
    EXPECT_EQ(model.turnClock.value, 10);  // the answer wait
    ExpectSettled();
    // The next message plays at once.
    Push(GM_PASS, Bytes(test::Turn(0, 2, -1, -1, STATUS_RUNNING | STATUS_ANSWER)));
    EXPECT_EQ(model.turnClock.chair, 2);
}

TEST_F(TableModelTest, RebuildActsForThePlayer) {
    struct Case {
        const char* name;
        std::uint32_t word;
        bool declared;
        std::vector<int> hand;  // empty: the deal's
        std::int32_t request;   // 0 none
        bool playHint, waitHint;
    } cases[] = {
        {"continue", ACTION_ANSWER_AT_ONCE, false, {}, GM_NEXT_TURN, false, false},
        {"must throw", ACTION_THROW | ACTION_MUST_THROW, false, {}, 0, true, false},
        {"must throw, nothing to throw", ACTION_MUST_THROW, false, {Id(1, 0), Id(1, 1), Id(1, 2)}, GM_KOU, false, false},
        {"must throw, but a win", ACTION_MUST_THROW | ACTION_HU, false, {Id(1, 0), Id(1, 1), Id(1, 2)}, 0, false, false},
        {"declared", 0, true, {}, 0, false, true},
    };
    for (const Case& c : cases) {
        Table tb;
        FakeScene& s = tb.scene;
        TableBlock& b = tb.block;
        CLongCardTableModel& m = tb.model;
        b.status = STATUS_RUNNING | STATUS_THROW;
        b.chairs[0].allowed = static_cast<std::int32_t>(c.word);
        b.chairs[0].declared = c.declared;
        if (!c.hand.empty()) {
            std::fill(b.chairs[0].tiles, b.chairs[0].tiles + kHandSlots, -1);
            std::copy(c.hand.begin(), c.hand.end(), b.chairs[0].tiles);
            b.chairs[0].tileCount = static_cast<int>(c.hand.size());
        }
        // The move is sent from inside the rebuild, so the request is checked without a Run. No
        // scene events are needed, since a rebuild places the tiles directly and plays no deal.
        EXPECT_EQ(m.RebuildFromTable(1), 1) << c.name;
        EXPECT_EQ(s.requests.empty() ? 0 : s.requests.back().subCode, c.request) << c.name;
        EXPECT_EQ(m.playHint, c.playHint) << c.name;
        EXPECT_EQ(m.waitHint, c.waitHint) << c.name;
        EXPECT_EQ(m.actionPending, c.waitHint ? 1 : 0) << c.name;
        EXPECT_EQ(m.turnClock.value, 20) << c.name;
        EXPECT_FALSE(s.ChatHas("【第")) << c.name;  // flag 1: no banner
    }
}

TEST_F(TableModelTest, RebuildRefusesABlockThatHoldsATileTwice) {
    Deal();
    TableBlock bad = DealBlock();
    bad.state.played[1][0] = Id(0, 0);  // also in the own hand
    bad.state.playedCount[1] = 1;
    block = bad;
    // The block is checked before anything is placed, so a refusal leaves the old table whole.
    // Placing first would leave a half-built table, with one tile claimed by two owners.
    EXPECT_EQ(model.RebuildFromTable(1), 0);
    EXPECT_EQ(model.seats[0].CountInHand(), 20);  // the table as it was
    block.status = 0;
    EXPECT_EQ(model.RebuildFromTable(1), 0);  // no game running
}

TEST_F(TableModelTest, RoundEndWithAWinner) {
    Deal();
    RoundResultBlock r;
    std::memset(&r, 0, sizeof r);
    // After the memset each hand would hold tile 0 twenty times, because 0 is a real tile id. An
    // empty place has to be -1.
    for (auto& hand : r.hands) std::fill(hand, hand + kHandSlots, -1);
    r.winner = 1;
    // The formula gives 20 different ids: kinds 10 to 20 of copy 2 for the first eleven, then
    // kinds 10 to 18 of copy 3.
    for (int i = 0; i < 20; ++i) r.hands[1][i] = Id(10 + i % 11, 2 + i / 11);
    r.tileCounts[1] = 20;
    r.baseFan = 1;
    r.redFans = 2;
    r.noBlackFan = 1;
    r.totalFans = 4;
    r.value = 38;
    r.end.scoreResults[1] = 8;
    r.end.scoreResults[0] = -4;
    r.end.silverResults[1] = 800;
    r.end.fees[1] = -20;
    model.OnRoundEnd(r);
    EXPECT_TRUE(scene.ChatHas("【第1局】胡：<c=255>P1 <>"));
    EXPECT_TRUE(model.knownTiles.empty());
    EXPECT_TRUE(model.shownTiles.empty());
    EXPECT_FALSE(model.turnClock.visible);
    EXPECT_TRUE(model.startButton);
    EXPECT_EQ(scene.voices.back(), (std::pair<int, std::string>{1, "胡牌.wav"}));
    EXPECT_EQ(scene.words.back(), (std::pair<int, int>{1, 4}));
    // Chair 1's hand is revealed face up.
    EXPECT_EQ(model.seats[1].CountHidden(), 0);
    const ResultPanelModel& p = model.resultPanel;
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.lineSpacing, 30);
    // Only fans that are not 0 get a line, here the base fan, the red fans and the one for no
    // black tiles, which add up to the total of 1 + 2 + 1 = 4.
    ASSERT_EQ(p.fans.size(), 3u);
    EXPECT_EQ(p.fans[0].frame, 0);
    EXPECT_EQ(p.fans[0].number, 1);
    EXPECT_EQ(p.fans[1].frame, 5);
    EXPECT_EQ(p.fans[1].y, 55);
    EXPECT_EQ(p.fans[2].frame, 1);
    EXPECT_EQ(p.fans[2].numberY, 95);
    // The fee is stored as a negative number and added, 800 - 20 = 780. The colour follows the
    // points and not the silver: 8 is above 0 and gives 255, -4 gives 0.
    EXPECT_EQ(p.rows[1].silver, 780);
    EXPECT_EQ(p.rows[1].colour, 255u);
    EXPECT_EQ(p.rows[0].colour, 0u);
    scene.Run();
    EXPECT_EQ(scene.sceneCodes, (std::vector<std::int32_t>{210049}));
}

TEST_F(TableModelTest, RoundEndWithoutAWinner) {
    Deal();
    RoundResultBlock r;
    std::memset(&r, 0, sizeof r);
    r.winner = -1;
    r.totalFans = 1;
    model.OnRoundEnd(r);
    EXPECT_TRUE(scene.ChatHas("【第1局】荒牌。"));
    EXPECT_EQ(scene.effects.back(), "黄牌.wav");
    EXPECT_TRUE(model.resultPanel.draw);
    EXPECT_TRUE(model.resultPanel.fans.empty());

    RoundResultBlock one = r;
    // The same result with a winner shows the special case of a total of one fan: a single line
    // with its own picture and no number. In a draw the list stays empty, even though the total is
    // 1.
    one.winner = 0;
    const std::string names[kChairs];
    const ResultPanelModel p = BuildResultPanel(one, block, names);
    ASSERT_EQ(p.fans.size(), 1u);
    EXPECT_EQ(p.fans[0].frame, 6);  // one fan: no base fan number
    EXPECT_EQ(p.fans[0].number, -1);
}

TEST_F(TableModelTest, NamesGoIntoChatLinesAsText) {
    model.SetChairName(0, "<e=l>P0");
    model.SetChairName(1, "<c=1>P1");
    Deal();
    // Only the opening sign is replaced, by its full-width form. A tag cannot start without it, so
    // the rest of the name may stay as it is, while the model's own colour tags around the name
    // still work.
    EXPECT_TRUE(scene.ChatHas("【第1局】庄：<c=255>＜e=l>P0 <>"));
    Push(GM_PLAYER_DROPPED, EncodeInts({1}));
    EXPECT_TRUE(scene.ChatHas("<c=4953725>＜c=1>P1掉线了!"));
}

TEST_F(TableModelTest, StatusMessages) {
    Deal();
    model.turnClock.value = 3;
    EXPECT_EQ(Push(GM_PLAYER_BACK, EncodeInts({2})), 1);
    EXPECT_TRUE(scene.ChatHas("<c=255>[系统]<c=4953725>P2重新回到了游戏!"));
    EXPECT_EQ(model.turnClock.value, 15);
    Push(GM_PLAYER_DROPPED, EncodeInts({1}));
    EXPECT_TRUE(scene.ChatHas("P1掉线了!"));

    const std::size_t lines = scene.chat.size();
    Push(GM_ONLINE_LIST, EncodeInts({1, 0, 1}));
    // The answer writes a heading and one line for each chair, four lines. The numbers are in
    // chair order, so the 0 in the middle marks P1 as off-line.
    ASSERT_EQ(scene.chat.size(), lines + 4);
    EXPECT_EQ(scene.chat[lines + 2], "       <c=4953725>P1<c=65280>[离线]\r\n");
    EXPECT_EQ(scene.chat[lines + 3], "       <c=4953725>P2<c=255>[在线]\r\n");

    // The probe is answered at once, without a body or a wait, and changes nothing else.
    Push(GM_PROBE, {});
    ASSERT_EQ(scene.requests.size(), 1u);
    EXPECT_EQ(scene.requests[0].subCode, GM_PROBE_ANSWER);
    EXPECT_FALSE(scene.requests[0].wait);
    EXPECT_EQ(scene.chat.size(), lines + 4);

    // The body has three ready marks followed by three avatars, both in chair order. The -2 is
    // stored unchanged and shown as frame 18, while the own chair's 5 also becomes the face
    // setting that is sent later.
    Push(GM_APPEARANCE, EncodeInts({0, 1, 0, 5, -2, 3}));
    EXPECT_EQ(block.avatar[1], -2);
    EXPECT_EQ(model.avatarFrame[1], 18);
    EXPECT_EQ(model.avatarFrame[2], 3);
    EXPECT_EQ(model.avatarFrame[0], 5);
    EXPECT_EQ(model.FaceId(), 5);
    EXPECT_EQ(model.ready[1], 1);

    Push(GM_IGNORED, EncodeInts({7}));
    Push(GM_RESTORE, {});
    EXPECT_EQ(scene.restores, (std::vector<int>{0}));
    // A restore is honoured only while a game runs. With the status word at 0 it is dropped, so
    // the count stays at one.
    block.status = 0;
    Push(GM_RESTORE, {});
    EXPECT_EQ(scene.restores.size(), 1u);
}

TEST_F(TableModelTest, MessagesBeforeTheScreenIsReadyAreDropped) {
    model.SetScreenReady(false);
    EXPECT_EQ(Push(GM_RESTORE, {}), 0);
    EXPECT_EQ(Push(GM_PROBE, {}), 0);
    EXPECT_TRUE(scene.restores.empty());
    EXPECT_TRUE(scene.requests.empty());
    model.SetScreenReady(true);
    EXPECT_EQ(Push(19840337, {}), 19840337);
    EXPECT_EQ(Push(19840357, {}), 19840357);
}

TEST_F(TableModelTest, ShortAndHostileBodiesAreDroppedWithALogLine) {
    TurnRecord turn = test::Turn(0, 2, Id(3, 0), 0, STATUS_RUNNING | STATUS_THROW);
    const auto good = Bytes(turn);
    // Each call changes one number in a fresh copy of a valid record, so a case fails for exactly
    // the reason its name gives. The offsets are bytes in the wire form: 8 is the tile, 12 its
    // owner, 36 the start of the meld, 176 the taken count and 208 the five count.
    auto turnWith = [&](std::size_t offset, std::int32_t v) {
        auto b = good;
        test::Poke(b, offset, v);
        return b;
    };
    const auto open = EncodeOpenRecord(test::Open(1, Id(4, 4), {}, {}, 2, 0, STATUS_RUNNING));
    auto openWith = [&](std::size_t offset, std::int32_t v) {
        auto b = open;
        test::Poke(b, offset, v);
        return b;
    };
    const auto kou = EncodeKouRecord(test::Kou(1, 1, {1, 2, 3, 4, 5}));
    struct Case {
        const char* name;
        std::int32_t subCode;
        std::vector<std::uint8_t> body;
        // A bad status message is just logged. A bad play message also asks for the table again,
        // since the move it carried is lost and the client would otherwise drift from the server.
        bool restores;
    } cases[] = {
        {"back: short", GM_PLAYER_BACK, {}, false},
        {"back: chair 3", GM_PLAYER_BACK, EncodeInts({3}), false},
        {"dropped: chair -1", GM_PLAYER_DROPPED, EncodeInts({-1}), false},
        {"on-line: short", GM_ONLINE_LIST, EncodeInts({1, 1}), false},
        {"appearance: avatar 99", GM_APPEARANCE, EncodeInts({1, 1, 1, 99, 0, 0}), false},
        {"appearance: short", GM_APPEARANCE, EncodeInts({1, 1, 1}), false},
        {"turn to open: chair 7", GM_TURN_TO_OPEN, EncodeInts({7}), true},
        {"open: short", GM_OPEN, std::vector<std::uint8_t>(open.begin(), open.end() - 4), true},
        {"open: stolen count 21", GM_STEAL, openWith(88, 21), true},
        {"open: chair 3", GM_OPEN, openWith(0, 3), true},
        {"kou: short", GM_KOU, std::vector<std::uint8_t>(kou.begin(), kou.begin() + 100), true},
        {"bao: chair 5", GM_BAO, [&] { auto b = kou; test::Poke(b, 0, 5); return b; }(), true},
        {"pass: short", GM_PASS, std::vector<std::uint8_t>(good.begin(), good.begin() + 211), true},
        {"action: meld count 9", GM_ACTION, [&] { auto b = turnWith(36, kMeldPeng); test::Poke(b, 40, 9); return b; }(), true},
        {"action: taken count 40", GM_ACTION, turnWith(176, 40), true},
        {"next turn: no tile", GM_NEXT_TURN, turnWith(8, -1), true},
        {"next turn: owner -1", GM_NEXT_TURN, turnWith(12, -1), true},
        {"throw: tile 105", GM_THROW, turnWith(8, 105), true},
        {"throw: five count 8", GM_THROW, turnWith(208, 8), true},
    };
    for (const Case& c : cases) {
        Table tb;
        FakeScene& s = tb.scene;
        CLongCardTableModel& m = tb.model;
        tb.DealAndRun();
        const std::size_t lines = s.chat.size();
        const auto before = m.tileSlots;
        const auto message = BuildGameMessage({}, 0, c.subCode, false, c.body.data(), c.body.size());
        m.RouteGameMessage(message.data(), message.size());
        s.Run();
        EXPECT_EQ(s.chat.size(), lines) << c.name;
        EXPECT_TRUE(s.played.empty()) << c.name;
        EXPECT_FALSE(m.queue.Busy()) << c.name;
        EXPECT_EQ(s.restores.size(), c.restores ? 1u : 0u) << c.name;
        ASSERT_FALSE(s.logs.empty()) << c.name;
        EXPECT_NE(s.logs.back().find("dropped"), std::string::npos) << c.name;
        // The slots hold six 32-bit numbers and no padding, so comparing bytes compares values.
        // The check shows that a refused record changed nothing, not even the part read before the
        // bad field.
        EXPECT_EQ(0, std::memcmp(before.data(), m.tileSlots.data(), sizeof(TileSlot) * kTileCount)) << c.name;
    }
}

TEST_F(TableModelTest, TimeOutChoice) {
    struct Case {
        const char* name;
        std::uint32_t status;
        std::uint32_t buttons;
        bool pending;
        bool ownTurn;
        std::int32_t request;  // 0: none
    } cases[] = {
        {"answer pending", STATUS_RUNNING | STATUS_ANSWER, ACTION_PASS, true, false, GM_ANSWER_TIMEOUT},
        {"kill before pass", STATUS_RUNNING | STATUS_ANSWER, ACTION_KILL | ACTION_PASS, false, false, GM_ACTION},
        {"pass", STATUS_RUNNING | STATUS_ANSWER, ACTION_PASS | ACTION_PENG, false, false, GM_PASS},
        {"throw phase with hu", STATUS_RUNNING | STATUS_THROW, ACTION_HU | ACTION_THROW, false, true, GM_HU},
        {"throw phase: automatic throw", STATUS_RUNNING | STATUS_THROW, ACTION_THROW, false, true, GM_THROW},
        {"kou on the own turn", STATUS_RUNNING | STATUS_STEAL, ACTION_KOU, false, true, GM_KOU},
        {"kou on another turn", STATUS_RUNNING | STATUS_STEAL, ACTION_KOU, false, false, 0},
    };
    for (const Case& c : cases) {
        Table tb;
        FakeScene& s = tb.scene;
        TableBlock& b = tb.block;
        CLongCardTableModel& m = tb.model;
        tb.DealAndRun();
        // Chair 1 throws a 5 that the own chair may answer.
        TurnRecord t = test::Turn(1, c.ownTurn ? 0 : 1, Id(4, 4), 1, c.status);
        t.actions[0] = static_cast<std::int32_t>(c.buttons);
        // The encoded vector is a temporary that lives until the end of this statement, long
        // enough for the message to copy it. Splitting the line would leave the pointer dangling.
        const auto body = BuildGameMessage({}, 0, GM_THROW, false, Bytes(t).data(), TurnRecord::kWireSize);
        m.RouteGameMessage(body.data(), body.size());
        s.Run();
        ASSERT_TRUE(s.requests.empty()) << c.name;
        b.status = static_cast<std::int32_t>(c.status);
        // An open request wins over the buttons: the pass is visible, but the model asks about the
        // missing answer instead, because a second move could cross the first.
        if (c.pending) m.actionPending = 1;
        m.OnTurnTimeout();
        s.Run();
        EXPECT_EQ(s.requests.empty() ? 0 : s.requests.front().subCode, c.request) << c.name;
    }
}

TEST_F(TableModelTest, TurnClockTicks) {
    Deal();
    block.status = STATUS_RUNNING | STATUS_THROW;
    model.autoPlay = 1;
    model.ShowActionButtons(ACTION_PASS);
    model.StartTurnClock(1, 5);
    // Another chair's turn: no automatic action; the warning at 2.
    for (int i = 0; i < 3; ++i) model.OnTurnTimer(false);
    EXPECT_EQ(model.turnClock.value, 2);
    EXPECT_EQ(scene.effects.back(), "警告.wav");
    EXPECT_TRUE(scene.requests.empty());
    // An animating clock skips two ticks, the third counts.
    model.OnTurnTimer(true);
    model.OnTurnTimer(true);
    EXPECT_EQ(model.turnClock.value, 2);
    model.OnTurnTimer(true);
    EXPECT_EQ(model.turnClock.value, 1);
    // At 0 the time-out acts (过 is visible).
    model.OnTurnTimer(false);
    ASSERT_EQ(scene.requests.size(), 1u);
    EXPECT_EQ(scene.requests[0].subCode, GM_PASS);
    // Stuck at 0: the probe on the third tick at 0, once, and 19840329 3 s later.
    model.OnTurnTimer(false);
    model.OnTurnTimer(false);
    EXPECT_EQ(scene.Requests(GM_PROBE), 0);
    model.OnTurnTimer(false);
    EXPECT_EQ(scene.Requests(GM_PROBE), 1);
    EXPECT_FALSE(scene.requests.back().wait);
    model.OnTurnTimer(false);
    EXPECT_EQ(scene.Requests(GM_PROBE), 1);
    scene.Run(3000);
    EXPECT_EQ(scene.sceneCodes.back(), EV_STUCK_PROBE);

    // Automatic play on the own turn first acts at 28 (29 ends in 9).
    scene.requests.clear();
    model.ShowActionButtons(ACTION_PASS);
    model.StartTurnClock(0, 30);
    // The first tick gives 29 and is let through, the second gives 28 and sends the pass. The
    // buttons and the request list were set afresh before this, so the pass can come only from
    // automatic play.
    model.OnTurnTimer(false);
    EXPECT_TRUE(scene.requests.empty());
    model.OnTurnTimer(false);
    ASSERT_EQ(scene.requests.size(), 1u);
    EXPECT_EQ(scene.requests[0].subCode, GM_PASS);
}

TEST_F(TableModelTest, RepairsThenRestoresWhenTilesKeepDiffering) {
    Deal();
    // A sprite that no longer agrees with its slot.
    model.tiles[0].state = TILE_DISCARDED;
    EXPECT_TRUE(model.TileSlotsDiffer());
    model.OnReconcile(0);
    EXPECT_FALSE(model.TileSlotsDiffer());
    EXPECT_EQ(model.tiles[0].state, TILE_IN_HAND);
    EXPECT_EQ(model.reconcileCount, 1);
    // Together with the repair above, these two rounds make three repairs without a restore. The
    // fourth difference, after the loop, makes the model give up repairing and ask for the table
    // with flag 0.
    for (int i = 0; i < 2; ++i) {
        model.tiles[3].tile = -1;  // an own tile, face up, that lost its id
        model.OnReconcile(0);
    }
    EXPECT_TRUE(scene.restores.empty());
    model.tiles[3].tile = -1;
    model.OnReconcile(0);
    EXPECT_EQ(scene.restores, (std::vector<int>{0}));
}

TEST_F(TableModelTest, StagePicture) {
    Deal();
    EXPECT_EQ(model.stageFrame, 0);
    model.UpdateStage(STATUS_RUNNING | STATUS_OPENING);
    EXPECT_EQ(model.stageFrame, 0);
    model.UpdateStage(STATUS_RUNNING | STATUS_STEAL);
    EXPECT_EQ(model.stageFrame, 1);
    model.UpdateStage(STATUS_RUNNING | STATUS_THROW);
    EXPECT_EQ(model.stageFrame, 2);
    EXPECT_EQ(block.status, static_cast<std::int32_t>(STATUS_RUNNING | STATUS_THROW));
    // Two chairs declare: one chair left in play shows the last stage, with its sound once.
    block.state.outOfPlay[1] = 1;
    block.state.outOfPlay[2] = 2;
    model.UpdateStage(STATUS_RUNNING | STATUS_THROW);
    EXPECT_EQ(model.stageFrame, 3);
    model.UpdateStage(STATUS_RUNNING | STATUS_ANSWER);
    EXPECT_EQ(std::count(scene.effects.begin(), scene.effects.end(), "表演阶段.wav"), 1);
    // Without a stage picture nothing changes, not even the stored status word.
    model.ResetTable();
    model.UpdateStage(STATUS_RUNNING | STATUS_STEAL);
    EXPECT_EQ(model.stageFrame, -1);
    // The word passed last was the steal phase, but the block still holds the answer phase from
    // the update before the reset. The stored status therefore depends on a stage picture being
    // up.
    EXPECT_EQ(block.status, static_cast<std::int32_t>(STATUS_RUNNING | STATUS_ANSWER));
}

TEST_F(TableModelTest, AWholeDeal) {
    Deal();
    std::map<std::int32_t, FakeScene::Reply> replies;  // the server's answer to each own request
    scene.server = [&](const FakeScene::Request& r) -> std::optional<FakeScene::Reply> {
        auto it = replies.find(r.subCode);
        if (it == replies.end()) return std::nullopt;
        FakeScene::Reply reply = it->second;
        // Each prepared answer is used once and then removed, so a test step must set the next one
        // before it acts. A request the model sends unexpectedly gets no answer and shows up as a
        // wrong table.
        replies.erase(it);
        return reply;
    };
    auto turn = [](int acting, int turnChair, int tile, int owner, std::uint32_t status, int chair, std::uint32_t word) {
        TurnRecord t = test::Turn(acting, turnChair, tile, owner, status);
        t.actions[chair] = static_cast<std::int32_t>(word);
        return t;
    };
    const std::uint32_t answer = STATUS_RUNNING | STATUS_ANSWER, throwing = STATUS_RUNNING | STATUS_THROW;

    // 起: chair 0 takes a tile from the wall; chairs 2 and 1 pass the opening, chair 1 opens
    // and gives chair 0 the first throw.
    replies[GM_OPEN] = {GM_OPEN, EncodeOpenRecord(test::Open(0, Id(15, 2), {}, {}, 2, ACTION_OPEN | ACTION_PASS,
                                                             STATUS_RUNNING | STATUS_OPENING))};
    model.OnGameMessage(210008, 0);
    scene.Run();
    Push(GM_PASS, Bytes(turn(2, 1, -1, -1, STATUS_RUNNING | STATUS_OPENING, 1, ACTION_OPEN)));
    Push(GM_OPEN, EncodeOpenRecord(test::Open(1, -1, {}, {}, 0, ACTION_THROW | ACTION_MUST_THROW, throwing)));
    scene.Run();
    ASSERT_TRUE(model.ButtonVisible(ACTION_THROW));
    EXPECT_TRUE(model.playHint);
    EXPECT_EQ(model.stageFrame, 2);

    // Chair 0 throws a 2; chair 2 takes it with a peng from its hidden hand and throws a 4.
    replies[GM_THROW] = {GM_THROW, Bytes(turn(0, 2, Id(0, 0), 0, answer, 2, ACTION_PENG | ACTION_PASS))};
    model.OnTileClick(TileOf(Id(0, 0)));
    scene.Run();
    TurnRecord peng = turn(2, 2, -1, -1, throwing, 2, ACTION_THROW | ACTION_MUST_THROW);
    peng.meld = test::Meld(kMeldPeng, {Id(0, 0), Id(0, 2), Id(0, 3)});
    Push(GM_ACTION, Bytes(peng));
    // The throw is pushed straight after the peng, with no Run between them. It waits behind the
    // queued meld, so the 4 leaves a hand that has already given up its two 2s.
    Push(GM_THROW, Bytes(turn(2, 0, Id(3, 2), 2, answer, 0, ACTION_PENG | ACTION_PASS)));
    scene.Run();
    EXPECT_EQ(model.seats[2].CountMeldTiles(), 3);
    EXPECT_EQ(model.tiles[TileOf(Id(0, 0))].seat, 2);
    ASSERT_TRUE(model.ButtonVisible(ACTION_PENG));

    // Chair 0 takes the 4 with a peng and throws a 3; chair 1 passes and the wall turns up a
    // tile for chair 1, with counts that agree.
    TurnRecord own = turn(0, 0, -1, -1, throwing, 0, ACTION_THROW | ACTION_MUST_THROW);
    own.meld = test::Meld(kMeldPeng, {Id(3, 2), Id(3, 0), Id(3, 1)});
    replies[GM_ACTION] = {GM_ACTION, Bytes(own)};
    model.OnGameMessage(210004, 0);
    scene.Run();
    replies[GM_THROW] = {GM_THROW, Bytes(turn(0, 1, Id(1, 0), 0, answer, 1, ACTION_PASS))};
    model.OnTileClick(TileOf(Id(1, 0)));
    scene.Run();
    TurnRecord next = turn(1, 1, Id(20, 4), 1, answer, 0, ACTION_PASS);
    // The counts can be traced: chair 0 had 20, took 1, threw 1, gave 2 to the peng and threw 1,
    // which leaves 17, with 1 discard and 3 meld tiles. Chair 2 gave 2 and threw 1, also 17. The
    // first 2 counts as chair 2's meld tile, so it is not among chair 0's discards.
    const std::int32_t counts[9] = {17, 20, 17, 1, 0, 0, 3, 0, 3};
    std::memcpy(next.taken, counts, sizeof counts);
    Push(GM_NEXT_TURN, Bytes(next));
    scene.Run();
    EXPECT_TRUE(scene.restores.empty());
    EXPECT_EQ(model.seats[0].CountInHand(), 17);
    EXPECT_EQ(model.seats[0].CountDiscards(), 1);
    EXPECT_EQ(model.tiles[TileOf(Id(20, 4))].state, TILE_TURNED_UP);
    ExpectSettled();

    // Chair 0 wins on the turned-up tile; the round ends; a new deal starts afresh.
    RoundResultBlock result;
    std::memset(&result, 0, sizeof result);
    for (auto& hand : result.hands) std::fill(hand, hand + kHandSlots, -1);
    result.winner = 0;
    result.totalFans = 2;
    model.OnRoundEnd(result);
    EXPECT_TRUE(scene.ChatHas("胡：<c=255>P0 <>"));
    EXPECT_TRUE(model.startButton);
    EXPECT_TRUE(model.knownTiles.empty());
    block = DealBlock();
    // The deal number is what the banner prints, so the check for 第2局 shows that the new block was
    // read. The lists and melds of the last round have to be empty by then, or the old ids would
    // count as known in the new deal.
    block.dealNumber = 2;
    model.OnTableData();
    scene.Run();
    EXPECT_TRUE(scene.ChatHas("【第2局】"));
    for (const auto& melds : model.seatMelds) EXPECT_TRUE(melds.empty());
    EXPECT_EQ(model.knownTiles.size(), 20u);
    EXPECT_EQ(model.seats[0].CountInHand(), 20);
    EXPECT_EQ(model.seats[2].CountMeldTiles(), 0);
    EXPECT_FALSE(model.resultPanel.shown);
    ExpectSettled();
}

TEST_F(TableModelTest, StartedSceneRebuildsOrWaits) {
    struct Case {
        const char* name;
        bool entered, looker, running, selfStarting, restarted;
        bool rebuilt, waiting, start;
    } cases[] = {
        {"entered, game running", true, false, true, false, false, true, false, false},
        {"entered, no game", true, false, false, false, false, false, false, false},
        {"looker-on, game running", false, true, true, false, false, true, false, false},
        {"never entered", false, false, false, false, false, false, false, true},
        {"self-starting room", false, false, false, true, false, false, true, false},
        {"self-starting room after a restart", false, false, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        Table tb;
        tb.block.status = c.running ? static_cast<std::int32_t>(STATUS_RUNNING | STATUS_THROW) : 0;
        tb.model.SetOwnChair(0, c.looker);
        // The setting uses more than its low 16 bits. The request carries the whole value, while
        // the picture uses 0x10005 & 0xFFFF = 5.
        tb.model.SetFaceId(0x10005);
        StartContext context;
        context.enteredAsPlayer = c.entered;
        context.roomTypeBit1 = c.selfStarting;
        context.restarted = c.restarted;
        tb.model.OnStarted(context);
        EXPECT_EQ(tb.model.seats[1].CountInHand() == 20, c.rebuilt) << c.name;
        EXPECT_EQ(tb.model.waitingAnimation, c.waiting) << c.name;
        EXPECT_EQ(tb.model.ready[0], c.waiting ? 1 : 0) << c.name;
        EXPECT_EQ(tb.model.startButton, c.start) << c.name;
        // A table never entered sends the own avatar, whose frame is the setting's low 16 bits.
        const bool waits = !c.entered && !c.looker;
        ASSERT_EQ(tb.scene.Requests(GM_APPEARANCE), waits ? 1 : 0) << c.name;
        if (waits) {
            EXPECT_EQ(At(tb.scene.requests.back().body, 12), 0x10005) << c.name;
            EXPECT_TRUE(tb.scene.requests.back().wait) << c.name;
            EXPECT_EQ(tb.model.avatarFrame[0], 5) << c.name;
        }
    }
    // A player record change sends the appearance also on a looker-on's client.
    Table looker;
    looker.model.SetOwnChair(2, true);
    looker.model.SetFaceId(3);
    looker.model.OnPlayerChanged(1, "Q1");
    ASSERT_EQ(looker.scene.Requests(GM_APPEARANCE), 1);
    // Avatars follow the three ready marks, so chair c is at byte 12 + 4 * c: 12 for chair 0 above
    // and 20 for chair 2 here.
    EXPECT_EQ(At(looker.scene.requests.back().body, 20), 3);
}

TEST_F(TableModelTest, ReplyToContinueIsQueuedBeforeTheRequestReturns) {
    Deal();
    ToThrowPhase(2);
    scene.server = [&](const FakeScene::Request& r) -> std::optional<FakeScene::Reply> {
        if (r.subCode != GM_NEXT_TURN) return std::nullopt;
        TurnRecord t = test::Turn(0, 2, Id(19, 4), 0, STATUS_RUNNING | STATUS_ANSWER);
        t.actions[0] = ACTION_PASS;
        return FakeScene::Reply{GM_NEXT_TURN, Bytes(t)};
    };
    model.OnGameMessage(EV_CONTINUE, 0);
    ASSERT_EQ(scene.Requests(GM_NEXT_TURN), 1);
    EXPECT_TRUE(model.queue.Busy());
    // The answer queued the turned-up tile, the count check and the turn record. The tile was
    // handed on at once, so two are waiting, and a message arriving right after the request would
    // line up behind them.
    EXPECT_EQ(model.queue.Waiting(), 2u);
    scene.Run();
    EXPECT_EQ(model.tiles[TileOf(Id(19, 4))].state, TILE_TURNED_UP);
    EXPECT_EQ(model.tiles[TileOf(Id(19, 4))].chair, 0);
    EXPECT_TRUE(model.ButtonVisible(ACTION_PASS));
    ExpectSettled();
}

TEST_F(TableModelTest, SceneLayoutFollowsTheScreen) {
    Deal();
    for (CSeatModel& seat : model.seats) seat.SetAvatarSize(80, 100);
    model.LayoutScene(30);
    const SceneLayout& l = model.layout;
    EXPECT_EQ(l.startButton, (ScreenPoint{670, 600}));
    EXPECT_EQ(l.sortButton, (ScreenPoint{656, 692}));
    EXPECT_EQ(l.turnClock, model.seats[0].ClockPoint());
    EXPECT_EQ(l.lookButton, (ScreenPoint{50, 575}));
    EXPECT_EQ(l.playHint, (ScreenPoint{390, 491}));
    EXPECT_EQ(l.baseSilverLabel, (ScreenPoint{660, 630}));
    EXPECT_EQ(l.dealerMark, (ScreenPoint{107, 673}));
    // The wall: the free tiles one row, 2 px apart.
    EXPECT_EQ(model.tiles[60].x, 390 + 45);
    EXPECT_EQ(model.tiles[61].x, 390 + 43);
    EXPECT_EQ(model.tiles[60].y, 236);

    model.SetScreen(1560, 1420);
    model.LayoutScene();
    // Both sides are doubled, so scaled points double as well: 670 * 1560 / 780 = 1340 and 600 *
    // 1420 / 710 = 1200. The default size is 780 by 710, at which scaling changes nothing.
    EXPECT_EQ(model.layout.startButton, (ScreenPoint{1340, 1200}));
    EXPECT_EQ(model.layout.resultPanel, (ScreenPoint{780, 608}));
    EXPECT_EQ(model.layout.stagePicture, (ScreenPoint{780, 202}));
}

TEST(SceneTexts, KeysNamesAndWidths) {
    EXPECT_EQ(ChargeTipKey(123, 2026, 1, 5), "123At20260105");
    // The month and the hour have no leading zero, while the day, the minute and the second after
    // them do: 2025, 5, 03 and 9, 05, 07. The time is one number, so five seconds past midnight is
    // just 5. The charge key pads month and day instead.
    EXPECT_EQ(ScreenshotName("mlkp", 7, 2025, 5, 3, 9, 5, 7), "mlkp_7_2025503_90507");
    EXPECT_EQ(ScreenshotName("mlkp", 7, 2026, 1, 1, 0, 0, 5), "mlkp_7_2026101_5");
    struct Case {
        std::set<std::string> saved;
        std::string name;
    } cases[] = {
        {{}, "a_1"},
        {{"a_1"}, "a_1_2"},
        {{"a_1", "a_1_2", "a_1_3"}, "a_1_4"},
        {{"a_1", "a_1_3"}, "a_1_2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FreeScreenshotName("a_1", [&](const std::string& n) { return c.saved.count(n) > 0; }), c.name);
    }
    int asked = 0;
    EXPECT_EQ(FreeScreenshotName("a", [&](const std::string&) { return ++asked, true; }), "a_1000");
    // The plain name and the endings _2 to _1000 make 1 + 999 = 1000 questions. The search stops
    // there, so a check that always says taken cannot hang the client.
    EXPECT_EQ(asked, 1000);
    // The width is a margin of 16 plus 75 for ten digits, so an empty prompt still has the margin.
    EXPECT_EQ(PromptWidth("0123456789"), 91);
    EXPECT_EQ(PromptWidth(""), 16);
}

TEST_F(TableModelTest, EngineMessagesByRange) {
    Deal();
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t data;
        std::int32_t request;  // 0: none
        std::int32_t service;  // 0: none
        int result;
    } cases[] = {
        {"unlisted button code makes no move", 210011, 0, 0, 0, 1},
        {"first button code", 210001, 0, 0, 0, 1},
        {"last button code", 210019, 0, 0, 0, 1},
        {"start button", 210002, 0, 0, 210002, 1},
        {"charge tip", 210018, 0, 0, 210018, 1},
        {"queued range", 210024, 0, 0, 0, 1},
        {"chi picks without picks", EV_CHI_PICKED, 0, 0, 0, 0},
        {"tile click out of turn", EV_TILE_CLICKED, 0, 0, 0, 0},
        {"stuck-clock probe", EV_STUCK_PROBE, 0, GM_STUCK_CLOCK, 0, 1},
        {"on-line query", EV_ONLINE_QUERY, 0, GM_ONLINE_LIST, 0, 1},
        {"music", 210041, 0, 0, 210041, 1},
        {"screenshot", 210042, 0, 0, 210042, 1},
        {"look request of a player", 210045, 0, 0, 0, 1},
        {"exchange panel", 210060, 7, 0, 210060, 1},
        {"key other than space", 210040, 13, 0, 0, 1},
        {"space passes", 210040, 32, GM_PASS, 0, 1},
        {"space with 过 hidden", 210040, 32, 0, 0, 1},
        {"below the range", 210000, 0, 0, 0, 1},
        {"above the range", 210081, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        scene.requests.clear();
        scene.services.clear();
        // The result tells the engine whether it may free the message data. Only the chi picks and
        // the tile click return 0 here, even though neither leads to a request in this state.
        EXPECT_EQ(model.OnGameMessage(c.code, c.data), c.result) << c.name;
        EXPECT_EQ(scene.requests.empty() ? 0 : scene.requests[0].subCode, c.request) << c.name;
        if (c.request) {
            // Of the requests in this table only the pass waits for its answer; the probe and the
            // list query are sent without waiting.
            EXPECT_EQ(scene.requests[0].wait, c.request == GM_PASS) << c.name;
        }
        EXPECT_EQ(scene.services.empty() ? 0 : scene.services[0], c.service) << c.name;
        // The next case needs the pass button gone. The cases share one model and run in order, so
        // moving the space cases apart would change what they check.
        if (c.request == GM_PASS) model.HideActionButtons();
    }
}

TEST_F(TableModelTest, LookRequestOnlyForALookerOnWhileAGameRuns) {
    model.SetOwnChair(2, true);
    Deal();
    ASSERT_TRUE(model.lookButton);
    model.OnGameMessage(210045, 0);
    EXPECT_EQ(scene.services, (std::vector<std::int32_t>{210045}));
    EXPECT_FALSE(model.lookButton);
    block.status = 0;
    model.OnGameMessage(210045, 0);
    EXPECT_EQ(scene.services.size(), 1u);
}

TEST_F(TableModelTest, AvatarButtonCyclesOneToSeventeen) {
    // Starting at 16 makes three steps cover the wrap: 17, then 1 and not 0, then 2. The face
    // setting follows the picture, so the next appearance message carries the new avatar.
    model.avatarFrame[0] = 16;
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
        model.OnGameMessage(210044, 0);
        frames.push_back(model.avatarFrame[0]);
    }
    EXPECT_EQ(frames, (std::vector<int>{17, 1, 2}));
    EXPECT_EQ(model.FaceId(), 2);
}

TEST_F(TableModelTest, ClicksOnHandTilesPickForChi) {
    OfferToOwnChair(Id(12, 4), ACTION_CHI | ACTION_PASS);
    model.OnGameMessage(210003, 0);
    const int six = TileOf(Id(7, 0)), other = TileOf(Id(7, 1));
    // The 2 cannot make 14 with the offered 8, so it is locked and the click neither picks nor
    // throws it. The second click on the 6 takes the pick back, so a later pair starts from an
    // empty choice.
    model.OnTileClick(TileOf(Id(0, 0)));  // locked: nothing
    model.OnTileClick(six);
    model.OnTileClick(six);  // unpicked again
    EXPECT_EQ(model.seats[0].picks.a, -1);
    model.OnTileClick(six);
    EXPECT_EQ(scene.Requests(GM_ACTION), 0);
    // The second pick completes the pair, and the chi is sent at once without a further button.
    // The picked ids stand at bytes 36 and 40, behind the offered tile at 32.
    model.OnTileClick(other);
    ASSERT_EQ(scene.Requests(GM_ACTION), 1);
    EXPECT_EQ(At(scene.requests.back().body, 36), Id(7, 0));
    EXPECT_EQ(At(scene.requests.back().body, 40), Id(7, 1));

    // 消 gives the chi button back and ends the picking.
    model.ShowActionButtons(ACTION_CHI);
    model.OnGameMessage(210003, 0);
    model.OnGameMessage(210013, 0);
    EXPECT_TRUE(model.ButtonVisible(ACTION_CHI));
    EXPECT_FALSE(model.ButtonVisible(BUTTON_CANCEL_CHI));
    for (int i : model.seats[0].Members()) EXPECT_EQ(model.tiles[i].locked, 0);
}

TEST_F(TableModelTest, SortButtonKeepsTheGroupingOrder) {
    block = DealBlock();
    std::fill(block.chairs[0].tiles, block.chairs[0].tiles + kHandSlots, -1);
    const int hand[] = {Id(4, 0), Id(4, 1), Id(4, 2), Id(12, 0), Id(12, 1), Id(1), Id(6)};
    std::copy(std::begin(hand), std::end(hand), block.chairs[0].tiles);
    block.chairs[0].tileCount = 7;
    model.OnTableData();
    scene.Run();
    // The 6 joins the 8s' level before the 3; kept in grouping order it follows the 3.
    auto column = [&](int id) { return model.tiles[TileOf(id)].column; };
    EXPECT_EQ(column(Id(6)), column(Id(12, 0)) + 1);
    EXPECT_EQ(column(Id(1)), column(Id(6)) + 1);
    model.OnGameMessage(210043, 0);
    // The button is a switch. Each press lays the hand out again at once, so the columns can be
    // read without a Run, and a second press brings back the first layout.
    EXPECT_EQ(model.seats[0].keepOrder, 1);
    EXPECT_EQ(column(Id(6)), column(Id(1)) + 1);
    model.OnGameMessage(210043, 0);
    EXPECT_EQ(column(Id(1)), column(Id(6)) + 1);
}

TEST_F(TableModelTest, KouDetailsListTheGroupsAndTheUnseenTiles) {
    ChairRecord& own = block.chairs[0];
    own.meldGroups = 1;
    own.groups = 1;
    own.melds[0] = test::Meld(kMeldPeng, {Id(3, 0), Id(3, 1), Id(3, 2)});
    own.melds[0].value = 6;
    own.melds[1] = test::Meld(kMeldChi, {Id(6, 0), Id(12, 0)});
    own.unseen[20] = 4;
    model.OnGameMessage(210014, 0);
    EXPECT_TRUE(model.kouDetails);
    // Each group writes a number, a line for each tile and a value line: 1 + 3 + 1 = 5 for the
    // peng and 1 + 2 + 1 = 4 for the pair. One line for each of the 21 kinds follows, which makes
    // 30. Hiding the details writes nothing.
    ASSERT_EQ(scene.chat.size(), 2u * 1 + 3 + 2 + 2 + 21);
    EXPECT_EQ(scene.chat[0], "1:");
    EXPECT_EQ(scene.chat[1], " <c=4953725>和牌");
    EXPECT_EQ(scene.chat[4], "  <c=0>坨数:<c=255>6\r\n");
    EXPECT_EQ(scene.chat[5], "2:");
    EXPECT_EQ(scene.chat.back(), " <c=4953725>天牌<c=0>剩余<c=16711680>4<c=0>张\r\n");
    model.OnGameMessage(210014, 0);
    EXPECT_FALSE(model.kouDetails);
    EXPECT_EQ(scene.chat.size(), 30u);
}

TEST_F(TableModelTest, WatchedHandAndPlayersLeaving) {
    model.SetOwnChair(1, true);
    Deal();
    std::int32_t ids[20];
    for (int i = 0; i < 20; ++i) ids[i] = Id(10 + i % 11, 2 + i / 11);
    // The list is used only for the watched chair and only when its count equals the tiles on the
    // table, 20 here. A late list from before a throw would otherwise give wrong faces to the
    // hand.
    model.RevealHand(1, 19, ids);  // the count differs: ignored
    EXPECT_EQ(model.seats[1].CountHidden(), 20);
    model.RevealHand(0, 20, ids);  // not the watched chair
    EXPECT_EQ(model.seats[0].CountHidden(), 20);
    // The body promises 20 ids and carries one. The reader compares the count with the bytes that
    // are there, so the hand stays hidden and the log gets a line.
    const auto shortBody = EncodeInts({1, 20, ids[0]});
    model.OnHandOrder(shortBody.data(), shortBody.size());
    EXPECT_EQ(model.seats[1].CountHidden(), 20);
    EXPECT_NE(scene.logs.back().find("hand order dropped"), std::string::npos);
    std::vector<std::uint8_t> body = EncodeInts({1, 20});
    for (int id : ids) {
        const auto one = EncodeInts({id});
        body.insert(body.end(), one.begin(), one.end());
    }
    model.OnHandOrder(body.data(), body.size());
    EXPECT_EQ(model.seats[1].CountHidden(), 0);
    EXPECT_FALSE(model.lookButton);

    block.avatar[2] = 7;
    model.ready[2] = 1;
    model.RefreshAvatars();
    EXPECT_EQ(model.avatarFrame[2], 7);
    model.OnPlayerLeft(2);
    EXPECT_EQ(model.ready[2], 0);
    // The leaving player's avatar is cleared in the block as well as in the model. If it stayed in
    // the block, the next refresh would bring the old picture back to an empty chair.
    EXPECT_EQ(block.avatar[2], 0);
    EXPECT_EQ(model.avatarFrame[2], 0);
}

TEST_F(TableModelTest, CursorFollowsTheOwnThrowTurn) {
    Deal();
    EXPECT_FALSE(model.throwCursor);
    ToThrowPhase(0);
    // Starting the clock also sets the cursor. It needs both the throw phase and the own chair, so
    // the same phase with chair 2 to move gives the normal cursor.
    model.StartTurnClock(0, 10);
    EXPECT_TRUE(model.throwCursor);
    model.StartTurnClock(2, 10);
    EXPECT_FALSE(model.throwCursor);
}

TEST(ActionButtons, RowOrder) {
    auto slots = [](std::uint32_t mask) {
        std::vector<std::pair<std::uint32_t, int>> out;
        for (const ButtonPlace& p : PlaceActionButtons(mask, 780, 710)) out.emplace_back(p.button, p.at.x);
        return out;
    };
    using V = std::vector<std::pair<std::uint32_t, int>>;
    EXPECT_TRUE(slots(0).empty());
    // 扣 has its own place at 530 and takes no slot in the row.
    EXPECT_EQ(slots(ACTION_KOU), (V{{ACTION_KOU, 530}}));
    EXPECT_EQ(slots(ACTION_PASS | ACTION_CHI | ACTION_PENG), (V{{ACTION_PASS, 600}, {ACTION_CHI, 650}, {ACTION_PENG, 700}}));
    // Without 吃 the 碰 button moves up into slot 2 at 650. Slot 1 belongs to 过 alone: the next case
    // has no pass and still starts at 650.
    EXPECT_EQ(slots(ACTION_PASS | ACTION_PENG), (V{{ACTION_PASS, 600}, {ACTION_PENG, 650}}));
    EXPECT_EQ(slots(ACTION_OPEN | ACTION_HU | ACTION_STEAL | ACTION_THROW),
              (V{{ACTION_STEAL, 650}, {ACTION_THROW, 700}, {ACTION_HU, 750}, {ACTION_OPEN, 800}}));
    // The start of the row scales with the screen while the slots stay 50 wide: 550 + 50 = 600 on
    // the small screen, 1100 + 50 = 1150 on one twice the size.
    EXPECT_EQ(PlaceActionButtons(ACTION_PASS, 1560, 1420)[0].at, (ScreenPoint{1150, 960}));
}

}  // namespace
}  // namespace lc
