// Seeded deals between the server's table and the client's own table scene model at chair 0,
// playing by its self-playing switch: the model's requests go to the table, the table's
// messages come back to the model, and the engine around the model runs on a clock of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "game/scene/TableModel.h"
#include "tools/server/DealTable.h"

namespace lc {
namespace {

// Stands between the model and the table: the model's output calls become table requests or timed
// steps, and the table's messages become model calls. Time is the number `now`, moved only by Run,
// so minutes of play pass without any real waiting and a seed replays exactly.
class ModelAtTable : public ISceneOutput {
public:
    // The model's random choices (the self-playing switch's 起, 扣 and 吃) follow the seed.
    ModelAtTable(CDealTable& table, std::uint32_t seed) : model(*this, block), table_(table), random_(seed) {
        model.SetScreenReady(true);
        model.SetStarted(true);
        model.SetOwnChair(0, false);
        model.autoPlay = 1;
        // The unsigned remainder lies in 0 to range - 1; range must not be 0.
        model.SetRandom([this](int range) { return static_cast<int>(random_() % static_cast<unsigned>(range)); });
    }

    // Handle and RestoreTable refill this block in place before they call the model. It is
    // declared ahead of the model, whose constructor is given it.
    TableBlock block = {};
    CLongCardTableModel model;
    int restores = 0;
    int refused = 0;
    int timeouts = 0;     // answers the server had to count as passes
    int ownTimeouts = 0;  // own turns whose clock ran out
    long now = 0;
    std::vector<std::string> logs;

    // The table's messages to chair 0, each when it is due, as the game mode sends them.
    void Deliver() {
        for (auto& m : table_.TakeOutbox()) {
            if (m.chair != 0) continue;
            // Delays add up from the previous message's arrival, not from now: two messages of
            // 1500 ms sent at 1000 arrive at 2500 and 4000. A later one without delay arrives no
            // earlier than 4000, so the order of sending is kept.
            due_ = std::max(due_, now) + m.delayMs;
            const long at = due_;
            Later(static_cast<int>(at - now), [this, m] { Handle(m); }, true);
        }
    }
    // Before a request, everything sent earlier has arrived.
    void DeliverAll() {
        // Runs the waiting messages in order of time without moving `now`; engine steps stay where
        // they are.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (!it->second.message) {
                ++it;
                continue;
            }
            // The step leaves the map before it runs, because the message may make the model
            // schedule more steps. Inserting into a std::map leaves `it` valid.
            auto run = std::move(it->second.run);
            it = pending_.erase(it);
            run();
        }
    }
    void Handle(const CDealTable::Outgoing& m) {
        {
            std::string error;
            if (m.code == CODE_TABLE_DATA) {
                // A failed ASSERT leaves Handle only. Run carries on, and the test notices through
                // HasFailure at the end of the seed.
                ASSERT_TRUE(ReadTableBlock(m.body.data(), m.body.size(), block, &error)) << error;
                model.OnTableData();
            } else if (m.code == CODE_ROUND_RESULT) {
                RoundResultBlock r;
                ASSERT_TRUE(ReadRoundResult(m.body.data(), m.body.size(), r, &error)) << error;
                block.status = 0;
                model.OnRoundEnd(r);
            } else if (m.code == CODE_GAME_MESSAGE) {
                GameMessageView v;
                if (ReadGameMessage(m.body.data(), m.body.size(), v)) {
                    std::string extra;
                    TurnRecord t;
                    if (v.head.subCode == GM_NEXT_TURN && ReadTurnRecord(v.data, v.size, t)) {
                        // These are the check counts CDealTable::TurnUp puts in the record: hand,
                        // discard and meld tiles of each chair. The log can be held against the
                        // model's own counts, which Log appends.
                        for (int i = 0; i < 9; ++i) extra += " " + std::to_string(t.taken[i]);
                    }
                    if (v.head.subCode == GM_ACTION && ReadTurnRecord(v.data, v.size, t)) {
                        extra = " meld " + std::to_string(t.meld.type) + " taken " + std::to_string(t.takenCount);
                    }
                    logs.push_back("t=" + std::to_string(now) + " message " + std::to_string(v.head.subCode) + " from " +
                                   std::to_string(v.head.common.chair) + extra);
                }
                model.RouteGameMessage(m.body.data(), m.body.size());
            } else if (m.code == CODE_GAME_STARTED && m.body.size() >= 16) {
                // The message holds user id, room, table and chair as 32-bit numbers, so the chair
                // is at offset 12 and 16 bytes are needed.
                model.MarkReady(static_cast<int>(LoadLe32(reinterpret_cast<const std::uint8_t*>(m.body.data() + 12))));
            }
        }
    }

    // Runs the engine until the deal has ended or `limit` ms of its time have passed. The turn
    // clock ticks every second; an answer the model owes for longer than the answer wait times
    // out on the server, as the game mode's session does it.
    void Run(long limit) {
        // A waitingSince of -1 means that the table waits for no answer of chair 0.
        long nextTick = now + 1000, waitingSince = -1;
        auto messagesDue = [this] {
            return std::any_of(pending_.begin(), pending_.end(), [](const auto& p) { return p.second.message; });
        };
        // After the deal has ended the loop goes on while messages are on their way, so that the
        // result still reaches the model. Engine steps alone do not keep it running.
        while (now < limit && (table_.Running() || messagesDue())) {
            // Time jumps to whichever comes first: with `now` at 1000, a step at 1200 runs before
            // the tick at 2000. On a tie the step goes before the tick.
            if (!pending_.empty() && pending_.begin()->first.first <= nextTick) {
                auto it = pending_.begin();
                now = it->first.first;
                auto run = std::move(it->second.run);
                pending_.erase(it);
                run();
            } else {
                now = nextTick;
                nextTick += 1000;
                // Read before OnTurnTimer, while the clock still shows its last second.
                const bool ownClockEnds = model.turnClock.visible && model.turnClock.value == 1 && block.currentChair == 0;
                if (ownClockEnds && table_.Running()) {
                    ++ownTimeouts;
                    logs.push_back("t=" + std::to_string(now) + " own clock runs out, word " +
                                   std::to_string(table_.Word(0)));
                }
                model.OnTurnTimer(false);
            }
            // While due_ lies ahead, the question has not reached the model yet, so that time does
            // not count as waiting.
            if (!table_.AwaitsAnswer(0) || due_ > now) {
                waitingSince = -1;
            } else if (waitingSince < 0) {
                waitingSince = now;
            } else if (now - waitingSince > 1000L * table_.Logic().Wait(1)) {
                ++timeouts;
                table_.TimeOut(0);
                Deliver();
            }
        }
    }

    int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& body, bool wait) override {
        DeliverAll();
        logs.push_back("t=" + std::to_string(now) + " request " + std::to_string(subCode) + " phase " +
                       std::to_string(static_cast<int>(table_.GetPhase())) + " word " + std::to_string(table_.Word(0)));
        // The table handles the request inside this call, together with the moves of the simulated
        // players that follow from it. Their messages wait in its outbox.
        const CDealTable::Reply reply = table_.Request(0, subCode, std::string(body.begin(), body.end()));
        if (reply.code != CODE_OK) {
            ++refused;
            logs.push_back("refused " + std::to_string(subCode));
            // A restore counts as a failure in the test, which expects neither restores nor
            // refusals.
            if (wait) RestoreTable(0);
            return static_cast<int>(reply.code);
        }
        if (wait && !reply.body.empty()) {
            GameMessageView v;
            if (ReadGameMessage(reply.body.data(), reply.body.size(), v)) {
                std::string extra;
                TurnRecord t;
                if (v.head.subCode == GM_NEXT_TURN && ReadTurnRecord(v.data, v.size, t)) {
                    for (int i = 0; i < 9; ++i) extra += " " + std::to_string(t.taken[i]);
                }
                logs.push_back("  reply " + std::to_string(v.head.subCode) + extra);
            }
            // The reply reaches the model at once, ahead of the later messages that Deliver puts
            // on the clock below.
            model.RouteGameMessage(reply.body.data(), reply.body.size());
        }
        Deliver();
        return static_cast<int>(reply.code);
    }
    void RestoreTable(int flag) override {
        ++restores;
        const std::string b = table_.TableBlockFor(0);
        if (ReadTableBlock(b.data(), b.size(), block)) model.RebuildFromTable(flag);
    }
    void AppendChat(const std::string&) override {}
    void PlayEffect(const std::string&) override {}
    void PlayVoice(int, const std::string&) override {}
    void ShowActionWord(int, int, bool) override {}
    // Plays the engine's delayed events. Codes that are not listed do nothing when their time
    // comes.
    void PostAfter(int ms, std::int32_t code, std::int32_t data, int seat) override {
        Later(ms, [=] {
            if (seat >= 0 && code == 32) model.OnSeatArrange(seat);
            else if (code == EV_RECONCILE) model.OnReconcile(static_cast<std::uint32_t>(data));
            else if (code == EV_START_PLAY) model.StartPlay();
            else if (code == EV_CONTINUE) model.OnContinue();
            else if (code == EV_TILE_CLICKED) model.OnTileClicked(data);
        });
    }
    void DispatchQueued(const SceneEvent& e, std::uint32_t ticket) override {
        // Even with no delay the event goes through the queue, so it runs after the model's
        // current call has returned and not inside it. The event is copied into the step.
        Later(0, [=] { model.OnQueuedEvent(e, ticket); });
    }
    void FlyTile(int index, ScreenPoint, int) override {
        Later(200, [=] { model.OnTileArrived(index); });
    }
    void ShowCentreTile(int, ScreenPoint, std::uint32_t ticket) override {
        // Two steps in a row: 150 ms for the tile and 30 ms for the event, so the reconcile comes
        // after 180 ms.
        Later(150, [=] { PostAfter(30, EV_RECONCILE, static_cast<std::int32_t>(ticket), -1); });
    }
    void DiscardTile(int, ScreenPoint) override {}
    void PlayDeal() override {
        // Likewise 1200 + 30 ms, so play starts 1230 ms after the deal.
        Later(1200, [=] { PostAfter(30, EV_START_PLAY, 0, -1); });
    }
    void FlashCaption() override {}
    void SceneService(std::int32_t, std::int32_t) override {}
    void Log(const std::string& line) override {
        std::string counts;
        for (int c = 0; c < kChairs; ++c) {
            counts += " [" + std::to_string(model.seats[c].CountInHand()) + "," + std::to_string(model.seats[c].CountDiscards()) + "," +
                      std::to_string(model.seats[c].CountMeldTiles()) + "]";
        }
        logs.push_back(line + counts);
    }

private:
    struct Step {
        std::function<void()> run;
        bool message;  // a message of the table, not an engine step
    };
    void Later(int ms, std::function<void()> run, bool message = false) {
        // The sequence number makes every key unique and keeps steps of the same time in the order
        // they were scheduled.
        pending_.emplace(std::make_pair(now + ms, seq_++), Step{std::move(run), message});
    }

    CDealTable& table_;
    std::map<std::pair<long, long>, Step> pending_;
    // Arrival time of the last message sent to chair 0; it only moves forward.
    long due_ = 0;
    long seq_ = 0;
    std::minstd_rand random_;
};

// Table and model take the same seed, so the seed named in a failure replays that deal.
TEST(ClientModelTest, TheClientsSceneModelPlaysSeededDealsToTheirResultWithoutARestore) {
    int won = 0;
    long played = 0;
    const std::uint32_t kDeals = 200;
    for (std::uint32_t seed = 1; seed <= kDeals; ++seed) {
        CDealTable::Options o;
        o.seed = seed;
        o.moveDelayMs = 1500;
        CDealTable table(o);
        ModelAtTable client(table, seed);
        // Start leaves its messages in the outbox; Deliver must put them on the clock, or Run
        // would have nothing to hand to the model.
        table.Start(0);
        client.Deliver();
        // The limit is 1,800,000 ms of model time. Reaching it means the deal is stuck, which the
        // next check reports.
        client.Run(30L * 60 * 1000);
        ASSERT_FALSE(table.Running()) << "seed " << seed << ": the deal did not end, chair 0 has word " << table.Word(0);
        EXPECT_EQ(client.restores, 0) << "seed " << seed << (client.logs.empty() ? "" : ": " + client.logs.back());
        EXPECT_EQ(client.refused, 0) << "seed " << seed;
        // Every answer is asked while chair 0 is the current chair, and every own turn comes as
        // a turn the model applies, so the self-playing switch moves before either clock runs out.
        EXPECT_EQ(client.timeouts, 0) << "seed " << seed;
        EXPECT_EQ(client.ownTimeouts, 0) << "seed " << seed;
        played += client.now;
        const RoundResultBlock& r = table.LastResult();
        EXPECT_TRUE(client.model.resultPanel.shown) << "seed " << seed;
        EXPECT_EQ(client.model.resultPanel.winner, r.winner) << "seed " << seed;
        EXPECT_EQ(client.model.resultPanel.draw, r.winner < 0) << "seed " << seed;
        for (int c = 0; c < kChairs; ++c) {
            EXPECT_EQ(client.model.resultPanel.rows[c].points, r.end.scoreResults[c]) << "seed " << seed << " chair " << c;
        }
        won += r.winner >= 0 ? 1 : 0;
        // The first failing seed prints its whole log and ends the test, so that the output shows
        // one deal and not two hundred.
        if (HasFailure()) {
            for (const auto& l : client.logs) std::printf("  %s\n", l.c_str());
            return;
        }
    }
    // The sum is in milliseconds; the cast keeps the division signed.
    std::printf("%u deals with the client's model at chair 0: %d won, %ld s of play a deal\n", kDeals, won,
                played / 1000 / static_cast<long>(kDeals));
    EXPECT_GT(won, 0);  // the win path is played too
}

}  // namespace
}  // namespace lc
