#include "tools/server/GameMode.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/TableBlocks.h"
#include "game/scene/ExchangeRules.h"
#include "tools/server/DealTable.h"
#include "tools/server/FrameworkReplies.h"
#include "tools/server/Scenario.h"
#include "tools/server/Session.h"
#include "platform/compat/LeReader.h"
#include "utility/net/testing/TestCodes.h"

using lc::CDealTable;

namespace {

const int kClientChair = 0;

struct GameSession : CSessionState {
    explicit GameSession(const CDealTable::Options& options) : table(options) {}
    CDealTable table;
    // Since when the table waits for the client's answer to an offered tile.
    bool waiting = false;
    std::chrono::steady_clock::time_point since;
    // Messages for the client that are not due yet, in order.
    struct Due {
        std::chrono::steady_clock::time_point at;
        long code;
        std::string body;
    };
    std::deque<Due> due;
};

// The round result as the client shows it: the winner, and per chair the points, the silver
// with the fee and the tiles of the hand in id order.
void LogRoundResult(int session, const std::string& body) {
    lc::RoundResultBlock r;
    if (!lc::ReadRoundResult(body.data(), body.size(), r)) {
        std::printf("session %d: round result sent (unreadable)\n", session);
        return;
    }
    std::printf("session %d: round result sent: winner %d", session, r.winner);
    for (int c = 0; c < lc::kChairs; ++c) {
        std::printf(" | chair %d points %d silver %d hand", c, r.end.scoreResults[c],
                    r.end.silverResults[c] + r.end.fees[c]);
        std::vector<std::int32_t> hand(r.hands[c], r.hands[c] + std::clamp(r.tileCounts[c], 0, lc::kHandSlots));
        std::sort(hand.begin(), hand.end());
        for (std::int32_t id : hand) std::printf(" %d", id);
    }
    // What the player list shows after it: each chair's score and silver with the round's.
    std::printf("\nsession %d: round totals:", session);
    for (int c = 0; c < lc::kChairs; ++c) {
        std::printf(" chair %d score %lld silver %lld;", c,
                    static_cast<long long>(r.end.scoresBefore[c]) + r.end.scoreResults[c],
                    static_cast<long long>(r.end.silverBefore[c]) + r.end.silverResults[c]);
    }
    std::printf("\n");
}

// Sends the queued messages that are due (all of them with all set).
void SendDue(CSession& s, bool all) {
    auto* game = dynamic_cast<GameSession*>(s.State());
    if (!game) return;
    const auto now = std::chrono::steady_clock::now();
    while (!game->due.empty() && (all || game->due.front().at <= now)) {
        const long code = game->due.front().code;
        if (code == lc::CODE_ROUND_RESULT) LogRoundResult(s.Id(), game->due.front().body);
        s.Notify(code, game->due.front().body);
        game->due.pop_front();
    }
    std::fflush(stdout);
}

std::string Body(const PacketRecord& r) {
    return r.body && r.length > 0 ? std::string(reinterpret_cast<const char*>(r.body), r.length) : std::string();
}

CDealTable& TableOf(CSession& s, const GameModeOptions& options) {
    if (auto* game = dynamic_cast<GameSession*>(s.State())) return game->table;
    CDealTable::Options o;
    o.seed = options.seeded ? options.seed
                            : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    o.moveDelayMs = options.moveDelayMs;
    o.startScore = kTestPlayerScore;
    for (int c = 0; c < lc::kChairs; ++c) {
        o.startSilver[c] = c == kClientChair ? options.clientSilver : kTestPlayerSilver;
        // The simulated chairs take the user ids after the client's, as the hall seats them.
        o.levelTexts[c] = kTestPlayerLevels[(c - kClientChair + lc::kChairs) % lc::kChairs];
    }
    std::printf("session %d: game table, chair %d real, seed %u\n", s.Id(), kClientChair, o.seed);
    auto game = std::make_unique<GameSession>(o);
    CDealTable& table = game->table;
    s.SetState(std::move(game));
    return table;
}

// The client's messages, after the reply to its request, each when it is due; starts the answer
// clock when the table now waits for the client's answer.
void Flush(CSession& s, CDealTable& table) {
    auto* game = static_cast<GameSession*>(s.State());
    auto at = game->due.empty() ? std::chrono::steady_clock::now() : game->due.back().at;
    for (auto& m : table.TakeOutbox()) {
        if (m.chair != kClientChair) continue;
        at = std::max(at, std::chrono::steady_clock::now()) + std::chrono::milliseconds(m.delayMs);
        game->due.push_back({at, m.code, std::move(m.body)});
    }
    SendDue(s, false);
    const bool waiting = table.AwaitsAnswer(kClientChair);
    if (waiting && !game->waiting) game->since = std::chrono::steady_clock::now();
    game->waiting = waiting;
}

void ReplyIfWanted(CSession& s, const MessageOrigin& o, long code, const std::string& body) {
    if (o.replyWanted) s.Reply(o, code, body);
}

// The seat quad (user id, room, table, chair) at the start of a request body; false when the
// chair is not the client's.
bool ReadSeat(CSession& s, const PacketRecord& r, CDealTable& table, std::int32_t gameId) {
    LeReader in(r.body, r.body ? r.length : 0);
    std::int32_t user = 0, room = 0, number = 0, chair = -1;
    if (!in.ReadI32(user) || !in.ReadI32(room) || !in.ReadI32(number) || !in.ReadI32(chair) || chair != kClientChair) {
        std::printf("session %d: request %ld from chair %d refused: the client plays chair %d\n", s.Id(),
                    static_cast<long>(r.code), chair, kClientChair);
        return false;
    }
    table.SetSeat(user, room, number, gameId);
    return true;
}

}  // namespace

void AddGameMode(CScenario& scenario, const GameModeOptions& options) {
    // What the client was sent before it asked goes out before the answer.
    scenario.OnRequest([](CSession& s) { SendDue(s, true); });
    // An answer the client owes for longer than the answer wait (pgch) counts as a pass: a
    // chair offered no pass button is not waited for for ever.
    scenario.OnIdle([](CSession& s) {
        SendDue(s, false);
        auto* game = dynamic_cast<GameSession*>(s.State());
        if (!game || !game->waiting) return;
        if (!game->due.empty()) {
            game->since = std::chrono::steady_clock::now();  // the clock runs once the client has it all
            return;
        }
        const auto wait = std::chrono::seconds(game->table.Logic().Wait(1));
        if (std::chrono::steady_clock::now() - game->since < wait) return;
        std::printf("session %d: no answer within %d s: chair %d passes\n", s.Id(), game->table.Logic().Wait(1),
                    kClientChair);
        game->table.TimeOut(kClientChair);
        Flush(s, game->table);
    });
    scenario.On(lc::CODE_GAME_STARTED, [options](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        CDealTable& table = TableOf(s, options);
        if (!ReadSeat(s, r, table, 0)) return ReplyIfWanted(s, o, lc::CODE_RESTORE, std::string());
        ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        table.Start(kClientChair);
        std::printf("session %d: deal started\n", s.Id());
        Flush(s, table);
    });
    scenario.On(lc::CODE_REFRESH_TABLE, [options](CSession& s, const MessageOrigin& o, const PacketRecord&) {
        ReplyIfWanted(s, o, lc::CODE_OK, TableOf(s, options).TableBlockFor(kClientChair));
    });
    scenario.On(lc::CODE_GAME_REQUEST, [options](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        CDealTable& table = TableOf(s, options);
        const std::string body = Body(r);
        lc::GameMessageView view;
        if (!lc::ReadGameMessage(body.data(), body.size(), view) || view.head.common.chair != kClientChair) {
            std::printf("session %d: a game message refused (short, too long or not from chair %d)\n", s.Id(),
                        kClientChair);
            return ReplyIfWanted(s, o, lc::CODE_RESTORE, std::string());
        }
        const lc::GameMessageHead& head = view.head;
        table.SetSeat(head.common.userId, head.common.roomId, head.common.tableNumber, head.gameId);
        switch (head.subCode) {
        case lc::GM_PROBE:
        case lc::GM_STUCK_CLOCK:
        case lc::GM_PROBE_ANSWER:
            return ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        case lc::GM_ONLINE_LIST: {
            // Every chair is on line: the client and the players inside the server.
            const auto flags = lc::EncodeInts({1, 1, 1});
            ReplyIfWanted(s, o, lc::CODE_OK, std::string());
            s.Notify(lc::CODE_GAME_MESSAGE, lc::Bytes(lc::BuildGameMessage(head.common, head.gameId, lc::GM_ONLINE_LIST,
                                                                           false, flags.data(), flags.size())));
            return;
        }
        default:
            break;
        }
        const std::string data(reinterpret_cast<const char*>(view.data), view.size);
        const CDealTable::Reply reply = table.Request(kClientChair, head.subCode, data);
        if (reply.code != lc::CODE_OK) {
            std::printf("session %d: game message %d refused in this state\n", s.Id(), head.subCode);
        }
        ReplyIfWanted(s, o, reply.code, reply.body);
        if (options.autoStart && head.subCode == lc::GM_APPEARANCE && table.Deals() == 0 && !table.Running()) {
            table.Start(kClientChair);
            std::printf("session %d: deal started\n", s.Id());
        }
        Flush(s, table);
    });
    // The ticket query is answered by a notification after the query's head: the activity is
    // on (16: 1), so the client shows its activity button.
    scenario.On(lc::CODE_TICKETS, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        std::string answer = Body(r).substr(0, 16);
        answer.resize(16, '\0');
        BYTE on[4];
        StoreLe32(on, 1);
        answer.append(reinterpret_cast<const char*>(on), 4);
        ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        s.Notify(lc::CODE_TICKETS, answer);
    });
    // The exchange information is answered by a notification for the asking user: every prize
    // open, no winners yet.
    scenario.On(lc::CODE_EXCHANGE_INFO, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::string body = Body(r);
        lc::ExchangeInfo info;
        std::copy_n(body.begin(), std::min<std::size_t>(4, body.size()), info.bytes.begin());
        ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        s.Notify(lc::CODE_EXCHANGE_INFO, std::string(info.bytes.begin(), info.bytes.end()));
    });
    // The welfare query is answered by a notification: the one activity's offer, after the
    // query's head (user, room, table, chair).
    scenario.On(lc::CODE_WELFARE_RECORD, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        std::string offer = Body(r).substr(0, 16);
        offer.resize(16, '\0');
        for (std::int32_t v : {kWelfareActivity, kWelfareGrantsPerDay, kWelfareLine, kWelfareTopUp, 1}) {
            BYTE le[4];
            StoreLe32(le, static_cast<std::uint32_t>(v));
            offer.append(reinterpret_cast<const char*>(le), 4);
        }
        ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        s.Notify(lc::CODE_WELFARE_RECORD, offer);
    });
    // A look permission goes to the table as the decision notice (decider, concerned, allow).
    scenario.On(lc::CODE_LOOK_PERMISSION, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::string body = Body(r);
        ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        LeReader in(body.data(), body.size());
        std::int32_t decider = 0, concerned = 0, allow = 0;
        if (!in.ReadI32(decider) || !in.Skip(12) || !in.ReadI32(concerned) || !in.ReadI32(allow)) return;
        s.Notify(lc::CODE_LOOK_DECISION, lc::Bytes(lc::EncodeInts({decider, 0, 0, 0, concerned, allow})));
    });
    // A quit request: the players inside the server refuse it, each with its answer notice
    // (answerer, requester, agree 0).
    scenario.On(lc::CODE_QUIT_REQUEST, [options](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::string body = Body(r);
        ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        LeReader in(body.data(), body.size());
        std::int32_t requester = 0;
        if (!in.ReadI32(requester)) return;
        CDealTable& table = TableOf(s, options);
        for (int chair = 1; chair < lc::kChairs; ++chair) {
            const std::int32_t answerer = table.UserId(chair);
            s.Notify(lc::CODE_QUIT_ANSWER, lc::Bytes(lc::EncodeInts({answerer, 0, 0, 0, requester, 0})));
        }
    });
    // Requests whose answers the client does not wait for: acknowledged.
    for (long code : {long(lc::CODE_LOOK_CARDS), long(lc::CODE_QUIT_ANSWER),
                      long(lc::CODE_SUBMIT_EXCHANGE)}) {
        scenario.On(code, [](CSession& s, const MessageOrigin& o, const PacketRecord&) {
            ReplyIfWanted(s, o, lc::CODE_OK, std::string());
        });
    }
}
