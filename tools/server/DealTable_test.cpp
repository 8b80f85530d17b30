/*
 * Plays seeded deals on CDealTable and checks the scores, the place of the tiles, the messages and
 * the replies. Start and Request run the simulated chairs inside the call, so a single Start plays
 * a whole deal when no chair is real, and the onStep callback shows the states in between. Tests
 * with a real chair 0 drive it through RealPlayer, which turns the chair's action word into its
 * next request. Messages gather in an outbox that TakeOutbox hands over and empties, so a test
 * takes it once beforehand to drop what earlier moves left.
 */
#include "tools/server/DealTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lc {
namespace {

// With no real chair to wait for, Start returns after the deal has ended. Being watched gets a
// simulated chair its own table block and round result, which the thousand-deal test counts.
CDealTable::Options AllSimulated(std::uint32_t seed) {
    CDealTable::Options o;
    o.seed = seed;
    for (int c = 0; c < kChairs; ++c) o.simulated[c] = o.watched[c] = true;
    return o;
}

std::string Int32Bytes(std::int32_t v) { return Bytes(ThrowBody(v)); }

// The scores a deal must give: a chair in state 2 pays 8 to each other chair; the winner takes
// 2x and the others give x, x = 2^(fans - 1).
void ExpectScores(CDealTable& table) {
    const RoundResultBlock& r = table.LastResult();
    const TableState& s = table.Logic().GetTableState();
    long long want[kChairs] = {};
    // Example: chair 1 is in state 2 and chair 0 wins with 3 fans. The penalty gives 8, -16, 8; x
    // is 4, so the win adds 8, -4, -4; the result is 16, -20, 4, which sums to 0.
    for (int c = 0; c < kChairs; ++c) {
        if (s.outOfPlay[c] != 2) continue;
        for (int o = 0; o < kChairs; ++o) {
            if (o != c) want[c] -= 8, want[o] += 8;
        }
    }
    if (r.winner >= 0) {
        // A total of 0 would make the shift below one by -1, which C++ leaves undefined. The
        // assertion returns from this function before that.
        ASSERT_GE(r.totalFans, 1);
        const long long x = 1LL << (r.totalFans - 1);
        for (int c = 0; c < kChairs; ++c) want[c] += c == r.winner ? 2 * x : -x;
    }
    long long sum = 0;
    for (int c = 0; c < kChairs; ++c) {
        EXPECT_EQ(r.end.chairScores[c], want[c]) << "chair " << c;
        EXPECT_EQ(r.end.scoreResults[c], r.end.chairScores[c] * r.end.baseMultiplier) << "chair " << c;
        sum += r.end.chairScores[c];
    }
    EXPECT_EQ(sum, 0);
}

// Reads a game message with the client's reader of its sub-code.
void ExpectGameMessage(const std::string& body) {
    GameMessageView view;
    std::string error;
    ASSERT_TRUE(ReadGameMessage(body.data(), body.size(), view, &error)) << error;
    const std::int32_t sub = view.head.subCode;
    EXPECT_EQ(RouteOfSubCode(sub), GameMessageRoute::Play) << sub;
    TurnRecord t;
    OpenRecord o;
    KouRecord k;
    switch (sub) {
    case GM_PASS:
    case GM_ACTION:
    case GM_NEXT_TURN:
    case GM_THROW:
        EXPECT_TRUE(ReadTurnRecord(view.data, view.size, t, &error)) << sub << ": " << error;
        break;
    case GM_OPEN:
    case GM_STEAL:
        EXPECT_TRUE(ReadOpenRecord(view.data, view.size, o, &error)) << sub << ": " << error;
        break;
    case GM_KOU:
    case GM_BAO:
        // The record is read below, so a failed read has to leave the function here; the cases
        // above use no field and can go on.
        ASSERT_TRUE(ReadKouRecord(view.data, view.size, k, &error)) << error;
        // The kind in the record must agree with the sub-code that carried it: 1 for GM_KOU, 2 for
        // GM_BAO.
        EXPECT_EQ(k.Kind(), sub == GM_KOU ? 1 : 2);
        EXPECT_EQ(k.Chair(), view.head.common.chair);
        break;
    // A win has no case here: GM_HU is a request, and its outcome reaches the chairs as a round
    // result.
    default:
        ADD_FAILURE() << "unexpected sub-code " << sub;
    }
}

// Reads every message of the outbox back as the client reads it.
void ExpectReadable(const std::vector<CDealTable::Outgoing>& out, int& blocks, int& results) {
    for (const auto& m : out) {
        std::string error;
        if (m.code == CODE_TABLE_DATA) {
            TableBlock b;
            ASSERT_TRUE(ReadTableBlock(m.body.data(), m.body.size(), b, &error)) << error;
            EXPECT_EQ(b.status, static_cast<int>(STATUS_RUNNING | STATUS_OPENING));
            EXPECT_EQ(b.chairs[m.chair].tileCount, 20);
            // The opener's word travels in its own view: its first move needs no other message.
            EXPECT_EQ(b.chairs[m.chair].allowed != 0, m.chair == b.currentChair) << "chair " << m.chair;
            for (int c = 0; c < kChairs; ++c) {
                EXPECT_EQ(b.chairs[c].tiles[0] >= 0, c == m.chair) << "only the viewer sees its hand";
            }
            ++blocks;
        } else if (m.code == CODE_ROUND_RESULT) {
            RoundResultBlock r;
            ASSERT_TRUE(ReadRoundResult(m.body.data(), m.body.size(), r, &error)) << error;
            // Game mode 1 stands for a won deal and 2 for a drawn one, where the winner is -1.
            EXPECT_EQ(r.end.gameMode, r.winner >= 0 ? 1 : 2);
            ++results;
        } else if (m.code == CODE_GAME_MESSAGE) {
            ExpectGameMessage(m.body);
        } else {
            EXPECT_EQ(m.code, CODE_GAME_STARTED);
        }
    }
}

TEST(DealTableTest, ThousandSeededDealsEndWithTilesInOnePlaceAndScoresThatSum) {
    int wins = 0, draws = 0, blocks = 0, results = 0, bao = 0;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        CDealTable::Options o = AllSimulated(seed);
        std::string firstError;
        int steps = 0;
        // Runs inside Start, in the middle of the deal. An ASSERT would leave just the lambda and
        // let the deal go on, so the first error is kept as text and checked after Start; later
        // steps skip their checks once it is set.
        o.onStep = [&](CDealTable& t) {
            ++steps;
            std::string error;
            if (firstError.empty() && !t.CheckTiles(&error)) firstError = error;
            if (firstError.empty() && t.GetPhase() == CDealTable::Phase::Answer) {
                // Answers are asked chair by chair: only the current chair has a word, with 过.
                const int current = t.Logic().GetCurrentChair();
                for (int c = 0; c < kChairs; ++c) {
                    // Two faults are caught at once: a word held by a chair that is not current,
                    // and a current chair whose word leaves it no way to pass.
                    if (t.Word(c) != 0 && (c != current || !(t.Word(c) & ACTION_PASS))) {
                        firstError = "chair " + std::to_string(c) + " has an answer word while chair " +
                                     std::to_string(current) + " is current";
                    }
                }
            }
            if (firstError.empty() && t.Running()) {
                // The current chair's view at every step reads back.
                const int c = t.Logic().GetCurrentChair() < 0 ? 0 : t.Logic().GetCurrentChair();
                const std::string block = t.TableBlockFor(c);
                TableBlock b;
                if (!ReadTableBlock(block.data(), block.size(), b, &error)) firstError = "table block: " + error;
            }
        };
        // The table is built after onStep is set, so the callback is part of the options it
        // receives.
        CDealTable table(o);
        table.Start(0);
        ASSERT_FALSE(table.Running()) << "seed " << seed << " did not end";
        ASSERT_EQ(firstError, "") << "seed " << seed << " step " << steps;
        ASSERT_GT(steps, 0);
        ASSERT_EQ(table.Deals(), 1);
        const int winner = table.LastResult().winner;
        ASSERT_TRUE(winner >= -1 && winner < kChairs);
        (winner >= 0 ? wins : draws) += 1;
        for (int c = 0; c < kChairs; ++c) bao += table.Logic().GetTableState().outOfPlay[c] == 2 ? 1 : 0;
        ExpectScores(table);
        ExpectReadable(table.TakeOutbox(), blocks, results);
        // Assertions that fail in the helpers return only from the helpers. Stopping here names
        // the seed and keeps one bad deal from repeating its errors for the remaining seeds.
        if (HasFatalFailure() || HasNonfatalFailure()) FAIL() << "seed " << seed;
    }
    // The seeds must produce both outcomes, or one side of the score and game mode checks would go
    // unused.
    EXPECT_GT(wins, 0);
    EXPECT_GT(draws, 0);
    // 1000 deals times 3 watched chairs, with one table block and one round result for each chair.
    EXPECT_EQ(blocks, 3000);
    EXPECT_EQ(results, 3000);
    std::printf("1000 deals: %d won, %d drawn, %d chairs out of play in state 2\n", wins, draws, bao);
}

// A chair with word 0 is left out of the order. From chair 1, play runs 1, 0, 2: with a win open
// to chairs 0 and 2 and a chi to chair 1, the order becomes 0, 2, 1.
TEST(DealTableTest, ChairsThatMayWinAreAskedFirstThenInPlayOrder) {
    const int peng = ACTION_PENG | ACTION_PASS, hu = ACTION_HU | ACTION_PASS, chi = ACTION_CHI | ACTION_PASS;
    struct Case {
        int words[kChairs];
        int first;
        std::vector<int> order;
    } cases[] = {
        {{peng, 0, chi}, 0, {0, 2}},       // play order is c -> c + 2
        {{peng, peng, peng}, 1, {1, 0, 2}},
        {{peng, hu, 0}, 0, {1, 0}},        // a win before an earlier meld
        {{hu, chi, hu}, 1, {0, 2, 1}},     // the winners in play order, then the rest
        {{0, 0, 0}, 2, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerOrder(c.words, c.first), c.order) << c.first;
}

TEST(DealTableTest, ASeedReplaysExactly) {
    auto play = [](std::uint32_t seed) {
        CDealTable table(AllSimulated(seed));
        table.Start(0);
        table.Start(0);  // the second deal, with the dealer the first one left
        std::string all;
        for (const auto& m : table.TakeOutbox()) all += std::to_string(m.chair) + ":" + std::to_string(m.code) + ":" + m.body;
        // The hash turns both transcripts into numbers, so a mismatch does not print binary
        // bodies. Equal input gives an equal hash within one run, and no hash is stored between
        // runs.
        return std::hash<std::string>()(all);
    };
    EXPECT_EQ(play(7), play(7));
    EXPECT_NE(play(7), play(8));
}

TEST(DealTableTest, NextDealKeepsTheCountAndDealerRule) {
    CDealTable table(AllSimulated(5));
    table.Start(0);
    // Winner and dealer are copied before the second Start, after which LastResult describes the
    // second deal.
    const int winner = table.LastResult().winner;
    const int dealer = table.LastResult().end.firstChair;
    table.TakeOutbox();
    table.Start(0);
    EXPECT_EQ(table.LastResult().end.gameCounter, 2);
    // The winner deals next; after a draw the deal passes on in play order. A draw with dealer 0
    // gives (0 + 2) % 3 = 2.
    EXPECT_EQ(table.LastResult().end.firstChair, winner >= 0 ? winner : (dealer + 2) % 3);
}

// Plays the real chair 0 by the simulated players' policy through its game messages.
struct RealPlayer {
    CDealTable& table;
    std::vector<CDealTable::Reply> replies;

    // One move; false when chair 0 has nothing to do.
    bool Move() {
        const int w = table.Word(0);
        if (w == 0) return false;
        const ChairRecord& r = table.Logic().GetChairRecord(0);
        std::int32_t sub = GM_PASS;
        std::string data;
        // Compared as a whole word, not as a bit: the turn-up is chosen only when nothing else is
        // on offer. The tests below go in order of preference, and a word that matches none of
        // them is answered with a pass.
        if (w == static_cast<int>(ACTION_ANSWER_AT_ONCE)) sub = GM_NEXT_TURN;
        else if (w & ACTION_HU) sub = GM_HU;
        else if (w & ACTION_OPEN) sub = GM_OPEN;
        else if (w & ACTION_STEAL) sub = GM_STEAL;
        else if (w & ACTION_MUST_THROW) {
            // Stays GM_KOU with an empty body when each kind in the hand is held three times or
            // more, so that no tile qualifies for a throw.
            sub = GM_KOU;
            for (int i = 0; i < r.tileCount; ++i) {
                if (r.handCounts[GetTileKind(r.tiles[i])] < 3) {
                    sub = GM_THROW;
                    data = Int32Bytes(r.tiles[i]);
                    break;
                }
            }
        } else if (w & ACTION_PENG) {
            MeldRecord m;
            std::memset(&m, 0, sizeof m);
            m.type = kMeldPeng;
            m.count = 3;
            const int offered = table.Logic().GetTableState().offeredTile;
            // The offered tile goes in slot 0 and two hand tiles of its kind follow; n starts at 1
            // and ends the search at 3.
            m.tiles[0] = offered;
            for (int i = 0, n = 1; i < r.tileCount && n < 3; ++i) {
                if (GetTileKind(r.tiles[i]) == GetTileKind(offered)) m.tiles[n++] = r.tiles[i];
            }
            for (int s = 3; s < kRecordSlots; ++s) m.tiles[s] = -1;
            // Kinds are derived from the tile slots, so the unused slots must already hold -1 at
            // this point.
            for (int s = 0; s < kRecordSlots; ++s) m.kinds[s] = GetTileKind(m.tiles[s]);
            sub = GM_ACTION;
            data = Bytes(MeldBody(m));
        }
        replies.push_back(table.Request(0, sub, data));
        // True means that a request was sent, not that it was accepted.
        return true;
    }
};

TEST(DealTableTest, ARealChairPlaysThroughItsRequests) {
    int deals = 0, melds = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        CDealTable::Options o;
        o.seed = seed;
        std::string firstError;
        o.onStep = [&](CDealTable& t) {
            std::string error;
            if (firstError.empty() && !t.CheckTiles(&error)) firstError = error;
        };
        CDealTable table(o);
        table.Start(0);
        RealPlayer player{table, {}};
        // The limit of 500 ends the loop even if a refused move leaves chair 0 with the same word.
        for (int i = 0; i < 500 && table.Running() && player.Move(); ++i) {
        }
        ASSERT_FALSE(table.Running()) << "seed " << seed << ": chair 0 has word " << table.Word(0);
        ASSERT_EQ(firstError, "") << "seed " << seed;
        for (const auto& reply : player.replies) {
            ASSERT_EQ(reply.code, CODE_OK) << "seed " << seed;
            if (reply.body.empty()) continue;  // 胡: the round result follows
            GameMessageView view;
            ASSERT_TRUE(ReadGameMessage(reply.body.data(), reply.body.size(), view));
            // A reply to the chair's own request is marked strict; the pass made by TimeOut is
            // sent with strict 0.
            EXPECT_EQ(view.head.strict, 1);
            ExpectGameMessage(reply.body);
            melds += view.head.subCode == GM_ACTION && view.head.common.chair == 0 ? 1 : 0;
        }
        // Chair 0 is sent only its own view, the moves of the others and the result.
        for (const auto& m : table.TakeOutbox()) EXPECT_EQ(m.chair, 0);
        ExpectScores(table);
        ++deals;
    }
    EXPECT_EQ(deals, 60);
    // At least one peng must have been accepted, or the meld request would be untested.
    EXPECT_GT(melds, 0);
}

TEST(DealTableTest, MovesThatAreNotAllowedAreRefusedAndChangeNothing) {
    CDealTable::Options o;
    o.seed = 3;
    CDealTable table(o);
    EXPECT_EQ(table.Request(0, GM_THROW, Int32Bytes(0)).code, CODE_RESTORE);  // no deal yet
    table.Start(0);
    RealPlayer player{table, {}};
    // Up to chair 0's first throw.
    while (table.Running() && !(table.Word(0) & ACTION_MUST_THROW) && player.Move()) {
    }
    if (!table.Running()) GTEST_SKIP() << "the deal ended before chair 0 threw";
    const ChairRecord& r = table.Logic().GetChairRecord(0);
    // Finds the lowest tile id missing from the hand: holding 0, 1 and 3 gives 2.
    int notHeld = 0;
    while (notHeld < kTileCount) {
        bool held = false;
        for (int i = 0; i < r.tileCount; ++i) held = held || r.tiles[i] == notHeld;
        if (!held) break;
        ++notHeld;
    }
    // The block holds chair 0's view of the table, so comparing it as bytes after each refusal
    // shows any change in it.
    const std::string before = table.TableBlockFor(0);
    struct Case {
        std::int32_t sub;
        std::string data;
    } cases[] = {{GM_THROW, Int32Bytes(notHeld)}, {GM_THROW, std::string("\x01", 1)}, {GM_THROW, Int32Bytes(-1)},
                 {GM_OPEN, ""}, {GM_STEAL, ""}, {GM_NEXT_TURN, ""}, {GM_ACTION, std::string(56, '\0')}, {12345, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.Request(0, c.sub, c.data).code, CODE_RESTORE) << c.sub;
        EXPECT_EQ(table.TableBlockFor(0), before) << c.sub;
    }
    EXPECT_EQ(table.Request(1, GM_PASS, "").code, CODE_RESTORE);  // a simulated chair
    std::string error;
    EXPECT_TRUE(table.CheckTiles(&error)) << error;
}

TEST(DealTableTest, DeclaringOutOfPlayIsKouWithoutMeldsAndBaoWithThem) {
    // Chair 0 declares at its first throw, once with no meld and once after a meld.
    int kou = 0, bao = 0;
    // Goes through the seeds until both forms have been seen. A form already counted is skipped
    // below, which is why each count ends at exactly 1.
    for (std::uint32_t seed = 1; seed <= 200 && (kou == 0 || bao == 0); ++seed) {
        CDealTable::Options o;
        o.seed = seed;
        CDealTable table(o);
        table.Start(0);
        RealPlayer player{table, {}};
        while (table.Running() && !(table.Word(0) & ACTION_MUST_THROW) && player.Move()) {
        }
        if (!table.Running()) continue;
        // Read before the request, because the meld count at that moment decides between the two
        // forms.
        const bool melded = table.Logic().GetTableState().meldCount[0] > 0;
        if ((melded ? bao : kou) > 0) continue;
        table.TakeOutbox();
        const CDealTable::Reply reply = table.Request(0, GM_KOU, "");
        ASSERT_EQ(reply.code, CODE_OK);
        GameMessageView view;
        ASSERT_TRUE(ReadGameMessage(reply.body.data(), reply.body.size(), view));
        EXPECT_EQ(view.head.subCode, melded ? GM_BAO : GM_KOU);
        KouRecord k;
        ASSERT_TRUE(ReadKouRecord(view.data, view.size, k));
        EXPECT_EQ(k.Chair(), 0);
        EXPECT_EQ(k.Kind(), melded ? 2 : 1);
        EXPECT_EQ(table.Logic().GetTableState().outOfPlay[0], melded ? 2 : 1);
        EXPECT_EQ(table.Word(0), 0);
        // Out of play, chair 0 is never asked again: the others play the deal to its end.
        EXPECT_FALSE(table.Running());
        // Covers the difference in cost: state 2 pays 8 to each other chair, while state 1 adds no
        // payment.
        ExpectScores(table);
        (melded ? bao : kou) += 1;
    }
    EXPECT_EQ(kou, 1);
    EXPECT_EQ(bao, 1);
}

TEST(DealTableTest, AnAnswerThatDoesNotComeIsAPass) {
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        CDealTable::Options o;
        o.seed = seed;
        CDealTable table(o);
        table.Start(0);
        RealPlayer player{table, {}};
        // Leaves the loop with the offer unanswered, as AwaitsAnswer is tested before Move could
        // reply to it.
        while (table.Running() && !table.AwaitsAnswer(0) && player.Move()) {
        }
        if (!table.Running()) continue;
        const int word = table.Word(0);
        EXPECT_NE(word & (ACTION_PENG | ACTION_KILL | ACTION_CHI | ACTION_HU | ACTION_TUHUO), 0);
        // Emptied so that the first message taken after the time-out is the pass itself.
        table.TakeOutbox();
        const int offered = table.Logic().GetTableState().offeredTile;
        table.TimeOut(0);
        // Passed: the table moved on (it may already offer chair 0 the next tile).
        EXPECT_TRUE(!table.AwaitsAnswer(0) || table.Logic().GetTableState().offeredTile != offered);
        const auto out = table.TakeOutbox();
        ASSERT_FALSE(out.empty());
        GameMessageView view;
        ASSERT_TRUE(ReadGameMessage(out[0].body.data(), out[0].body.size(), view));
        EXPECT_EQ(view.head.subCode, GM_PASS);
        EXPECT_EQ(view.head.common.chair, 0);
        EXPECT_EQ(view.head.strict, 0);
        std::string error;
        EXPECT_TRUE(table.CheckTiles(&error)) << error;
        // If the next tile is already offered to chair 0, a second time-out would be a real pass,
        // so the check that nothing happens applies only without an open offer.
        if (!table.AwaitsAnswer(0)) {
            table.TimeOut(0);  // nothing is awaited: nothing happens
            EXPECT_TRUE(table.TakeOutbox().empty());
        }
        // One offered tile is enough; the failure below is reached only if no seed brings one.
        return;
    }
    FAIL() << "no seed offered chair 0 a tile to answer";
}

TEST(DealTableTest, ARealTurnChairThatIsNotAskedTurnsTheTileUpItself) {
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        CDealTable::Options o;
        o.seed = seed;
        CDealTable table(o);
        table.Start(0);
        RealPlayer player{table, {}};
        while (table.Running() && table.Word(0) != static_cast<int>(ACTION_ANSWER_AT_ONCE) && player.Move()) {
        }
        if (!table.Running()) continue;
        EXPECT_EQ(table.GetPhase(), CDealTable::Phase::Answer);
        EXPECT_EQ(table.Logic().GetCurrentChair(), 0);
        // What the turn-up must report: the next wall tile, and the counts with the centre tile
        // gone to its owner's discards.
        CLongCardLogic& L = table.Logic();
        const TableState& st = L.GetTableState();
        // Taken before the request, which draws this tile and moves the draw index on.
        const int next = L.Wall()[L.DrawIndex()];
        // Three counts for each chair: hand tiles at 0 to 2, discards at 3 to 5 and melded tiles
        // at 6 to 8. They are gathered now because the simulated chairs may play on inside the
        // request and change the table before it returns.
        int want[9];
        for (int c = 0; c < kChairs; ++c) {
            want[c] = L.GetChairRecord(c).tileCount;
            // Example: chair 1 has 4 discards and its tile lies in the centre, so want[4] is 5.
            want[3 + c] = st.playedCount[c] + (st.offeredTile >= 0 && st.offeringChair == c ? 1 : 0);
            want[6 + c] = 0;
            for (int m = 0; m < st.meldCount[c]; ++m) want[6 + c] += st.melds[c][m].count;
        }
        const CDealTable::Reply reply = table.Request(0, GM_NEXT_TURN, "");
        ASSERT_EQ(reply.code, CODE_OK);
        GameMessageView view;
        ASSERT_TRUE(ReadGameMessage(reply.body.data(), reply.body.size(), view));
        EXPECT_EQ(view.head.subCode, GM_NEXT_TURN);
        TurnRecord t;
        ASSERT_TRUE(ReadTurnRecord(view.data, view.size, t));
        EXPECT_EQ(t.tileOwner, 0);
        EXPECT_EQ(t.tile, next);
        CheckRecord check;
        ASSERT_TRUE(ReadCheckRecord(t, check));
        for (int c = 0; c < kChairs; ++c) {
            EXPECT_EQ(check.inHand[c], want[c]) << "chair " << c;
            EXPECT_EQ(check.discards[c], want[3 + c]) << "chair " << c;
            EXPECT_EQ(check.meldTiles[c], want[6 + c]) << "chair " << c;
        }
        // Once turned up, a second one is refused.
        if (table.Word(0) != static_cast<int>(ACTION_ANSWER_AT_ONCE)) {
            EXPECT_EQ(table.Request(0, GM_NEXT_TURN, "").code, CODE_RESTORE);
        }
        return;
    }
    FAIL() << "no seed gave chair 0 a tile to turn up";
}

}  // namespace
}  // namespace lc
