// The game mode through a real session: a client of the wire format on one end of a socket
// pair enters, starts and plays deals; then the session's replay log is read back.
#include "tools/server/GameMode.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/scene/ExchangeRules.h"
#include "tools/server/DealTable.h"
#include "tools/server/FrameworkReplies.h"
#include "tools/server/ReplayLog.h"
#include "tools/server/Scenario.h"
#include "tools/server/Session.h"
#include "tools/server/TestClient.h"
#include "platform/compat/LeReader.h"
#include "utility/net/testing/TestCodes.h"
#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketFilter.h"

namespace lc {
namespace {

// The first four ints are the same ones that open `seat` in the deal test. Only the chair varies,
// so a caller can pass 1 to speak for a chair that isn't the client's.
std::string GameRequest(std::int32_t sub, const std::string& data, std::int32_t chair = 0) {
    return Bytes(BuildGameMessage({1001, 5, 2, chair}, 7, sub, true, data.data(), data.size()));
}

// The client's own word after a game message (turn and open records), else unchanged.
void TrackWord(const std::string& message, int& word) {
    // The word is the set of actions now open to chair 0. A message that doesn't parse, or has
    // another sub-code, leaves it as it was, so the caller can pass every game message through
    // here.
    GameMessageView view;
    if (!ReadGameMessage(message.data(), message.size(), view)) return;
    TurnRecord t;
    OpenRecord o;
    switch (view.head.subCode) {
    case GM_PASS:
    case GM_ACTION:
    case GM_NEXT_TURN:
    case GM_THROW:
        // A turn record carries a word for each chair, and index 0 is the client's.
        if (ReadTurnRecord(view.data, view.size, t)) word = t.actions[0];
        break;
    case GM_OPEN:
    case GM_STEAL:
        // An open record carries one word, meant for nextChair alone. With nextChair 2 the client
        // has nothing to do, so its word drops to 0 even if nextActions is set.
        if (ReadOpenRecord(view.data, view.size, o)) word = o.nextChair == 0 ? o.nextActions : 0;
        break;
    default:
        break;
    }
}

// The client plays by a simple policy driven by `word`: the server's messages set it, the loop
// answers it with one move, and 0 means wait. The log is read only after the server thread has
// finished, and its messages are checked against what the client counted.
TEST(GameModeTest, AClientEntersPlaysTwoDealsAndTheReplayLogReadsBack) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const std::string path = testing::TempDir() + "game_mode_test.replay";
    CScenario scenario;
    AddFrameworkReplies(scenario);
    GameModeOptions options;
    // A fixed seed makes the first deal the same on each run, and a delay of 0 lets the simulated
    // players move without pauses.
    options.seeded = true;
    options.seed = 11;
    options.moveDelayMs = 0;
    AddGameMode(scenario, options);
    // The session ends when the client end is shut down, also when the test stops early.
    struct Server {
        std::thread thread;
        int clientFd;
        ~Server() {
            // The shutdown has to come before the join, because the session runs until its peer is
            // gone and the join would otherwise wait on it. The descriptor is closed last, when
            // the thread no longer needs the connection.
            shutdown(clientFd, SHUT_RDWR);
            if (thread.joinable()) thread.join();
            close(clientFd);
        }
    } server{std::thread([&] {
                 CSession session(fds[0], 1, kFilters, scenario);
                 auto replay = std::make_unique<CReplayWriter>();
                 // If the file can't be opened, the session still runs but keeps no log, and the
                 // test then fails where it reads the log back.
                 if (replay->Open(path)) session.SetReplay(std::move(replay));
                 session.Run();
             }),
             fds[1]};
    int deals = 0;
    {
        Client client(fds[1]);
        // This has to be the first message sent: the log check at the end expects 200110 at the
        // front.
        EXPECT_EQ(client.Request(200110, std::string(108, '\0'), true).code, 200500);
        const std::string seat = Ints({1001, 5, 2, 0, 0, 0, 0, 0});
        for (int round = 0; round < 2; ++round) {
            // Clearing the list goes together with `seen` starting at 0 below. Without it, the
            // second deal would find the first deal's table data and round result and end at once.
            client.notifications.clear();
            client.Request(201160, seat, false);
            ASSERT_TRUE(client.WaitFor(CODE_TABLE_DATA));
            int word = 0;
            bool ended = false;
            std::size_t seen = 0;
            // The limit turns a deal that never finishes into a failed check on `ended` instead of
            // an endless loop. Passes that only wait for more input count towards the 400 too.
            for (int i = 0; i < 400 && !ended; ++i) {
                // `seen` lives outside the outer loop, so each notification is handled once and in
                // order of arrival. When several set the word, the latest one stands.
                for (; seen < client.notifications.size(); ++seen) {
                    const Message& m = client.notifications[seen];
                    if (m.code == CODE_TABLE_DATA) {
                        TableBlock b;
                        ASSERT_TRUE(ReadTableBlock(m.body.data(), m.body.size(), b));
                        word = b.chairs[0].allowed;
                    }
                    if (m.code == CODE_ROUND_RESULT) ended = true;
                    if (m.code == CODE_GAME_MESSAGE) TrackWord(m.body, word);
                }
                // Checked before choosing a move, so that nothing is sent for a deal that is
                // already over.
                if (ended) break;
                if (word == 0) {
                    // Nothing to do yet: the moves of the others are on their way.
                    if (!client.ReadMore()) break;
                    continue;
                }
                // A pass with no data is what goes out when none of the branches below applies.
                std::int32_t sub = GM_PASS;
                std::string data;
                // This word is compared whole, while the others are tested bit by bit, so their
                // order is a priority: a word with both ACTION_HU and ACTION_MUST_THROW sends
                // GM_HU.
                if (word == static_cast<int>(ACTION_ANSWER_AT_ONCE)) sub = GM_NEXT_TURN;
                else if (word & ACTION_HU) sub = GM_HU;
                else if (word & ACTION_OPEN) sub = GM_OPEN;
                else if (word & ACTION_MUST_THROW) {
                    // The hand as the server holds it, through the restore request.
                    const Message block = client.Request(CODE_REFRESH_TABLE, seat, true);
                    TableBlock b;
                    ASSERT_TRUE(ReadTableBlock(block.body.data(), block.body.size(), b));
                    // GM_KOU stands unless a tile can be thrown. The loop takes the first tile
                    // whose kind is held fewer than three times: with kinds held 3 and 1, the
                    // three are skipped and the single one is thrown. If each kind is held three
                    // or more times, GM_KOU goes out without data.
                    sub = GM_KOU;
                    const ChairRecord& r = b.chairs[0];
                    for (int t = 0; t < r.tileCount; ++t) {
                        if (r.handCounts[GetTileKind(r.tiles[t])] < 3) {
                            sub = GM_THROW;
                            data = Ints({r.tiles[t]});
                            break;
                        }
                    }
                }
                const Message reply = client.Request(CODE_GAME_REQUEST, GameRequest(sub, data), true);
                ASSERT_EQ(reply.code, CODE_OK) << "sub-code " << sub << " with word " << word;
                // The move uses up the word. It is cleared before the reply is read, so a reply
                // without a turn or open record leaves 0 and the loop waits for the others instead
                // of moving twice.
                word = 0;
                if (!reply.body.empty()) TrackWord(reply.body, word);
            }
            ASSERT_TRUE(ended) << "deal " << round;
            ++deals;
        }
        // A game message from another chair is refused.
        EXPECT_EQ(client.Request(CODE_GAME_REQUEST, GameRequest(GM_PASS, "", 1), true).code, CODE_RESTORE);
        // Taken after the last reply and before the shutdown, for comparison with the number of
        // messages to the client in the log.
        const int received = client.received;
        shutdown(fds[1], SHUT_RDWR);
        // Joining here makes sure the session has stopped writing before the file is read. The
        // thread is then no longer joinable, so the destructor skips its own join.
        server.thread.join();

        ReplayLog log;
        std::string error;
        ASSERT_TRUE(ReadReplayLog(path, log, error)) << error;
        std::vector<ReplayMessage> messages;
        // Decoding unpacks the messages again, so it gets the same filter settings the session ran
        // with.
        ASSERT_TRUE(DecodeReplay(log, kFilters, messages, error)) << error;
        int toClient = 0, blocks = 0, results = 0;
        long long totals[kChairs][2] = {};
        std::uint32_t last = 0;
        for (const ReplayMessage& m : messages) {
            // Both directions share one clock, so times may be equal but must not go back,
            // whichever side a message came from.
            EXPECT_GE(m.ms, last);
            last = m.ms;
            if (m.direction != REPLAY_TO_CLIENT) continue;
            ++toClient;
            if (m.code == CODE_TABLE_DATA) {
                TableBlock b;
                EXPECT_TRUE(ReadTableBlock(m.body.data(), m.body.size(), b, &error)) << error;
                ++blocks;
            }
            if (m.code == CODE_ROUND_RESULT) {
                RoundResultBlock r;
                EXPECT_TRUE(ReadRoundResult(m.body.data(), m.body.size(), r, &error)) << error;
                // The first deal starts from what the stand-in hall gives its players; each
                // later one from the totals of the deal before.
                for (int c = 0; c < kChairs; ++c) {
                    // `results` is still 0 during the first deal, which selects the starting
                    // values. Later deals use the sums stored below: a chair with 1000 before and
                    // a result of -20 must start the next deal with 980.
                    EXPECT_EQ(r.end.scoresBefore[c], results == 0 ? kTestPlayerScore : totals[c][0]) << c;
                    EXPECT_EQ(r.end.silverBefore[c], results == 0 ? kTestPlayerSilver : totals[c][1]) << c;
                    totals[c][0] = r.end.scoresBefore[c] + r.end.scoreResults[c];
                    totals[c][1] = r.end.silverBefore[c] + r.end.silverResults[c];
                    // The level texts the hall gives, which the client's player list shows after it.
                    EXPECT_STREQ(r.end.levelTexts[c], kTestPlayerLevels[c]) << c;
                }
                ++results;
            }
        }
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front().code, 200110);
        EXPECT_EQ(messages.front().direction, REPLAY_FROM_CLIENT);
        // The log must hold as many messages to the client as the client received, with one result
        // for each of the two deals.
        EXPECT_EQ(toClient, received);
        EXPECT_EQ(results, 2);
        EXPECT_GE(blocks, 2);
    }
    EXPECT_EQ(deals, 2);
}

// A request body of the given size with ints at their offsets.
std::string BodyWith(std::size_t size, std::initializer_list<std::pair<std::size_t, std::int32_t>> ints) {
    // Offsets are in bytes, and each needs four bytes inside `size`: {20, v} fills bytes 20 to 23.
    // The rest stays zero.
    std::string body(size, '\0');
    for (const auto& i : ints) StoreLe32(reinterpret_cast<std::uint8_t*>(&body[i.first]), static_cast<std::uint32_t>(i.second));
    return body;
}

std::int32_t IntAt(const std::string& body, std::size_t offset) {
    // A body too short for the field gives -1 instead of a read past its end: offset 4 in a 6-byte
    // body needs 8 bytes, so the result is -1 and a comparison with an expected value fails.
    return body.size() >= offset + 4 ? static_cast<std::int32_t>(LoadLe32(reinterpret_cast<const std::uint8_t*>(&body[offset]))) : -1;
}

// A session of the game mode with these options on one end of a socket pair, and `talk` the
// client on the other end; the session ends when the client's end is shut down.
void TalkToGameMode(const GameModeOptions& options, const std::function<void(Client&)>& talk) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    CScenario scenario;
    AddFrameworkReplies(scenario);
    AddGameMode(scenario, options);
    std::thread server([&] {
        CSession session(fds[0], 1, kFilters, scenario);
        session.Run();
    });
    {
        Client client(fds[1]);
        talk(client);
    }
    shutdown(fds[1], SHUT_RDWR);
    server.join();
    close(fds[1]);
}

TEST(WelfareRepliesTest, OneActivityWithItsConfigurationGrantsADayAndOffer) {
    GameModeOptions options;
    options.moveDelayMs = 0;
    TalkToGameMode(options, [](Client& client) {
        // The activity is asked for by the int at byte 20. The same request with 0 there gets 1000
        // further down.
        const Message config = client.Request(214010, BodyWith(320, {{20, kWelfareActivity}}), true);
        ASSERT_EQ(config.code, 10);
        ASSERT_EQ(config.body.size(), 124u);
        EXPECT_EQ(IntAt(config.body, 4), kWelfareActivity);
        // The value at 92 has to lie strictly between those at 64 and 68.
        EXPECT_LT(IntAt(config.body, 64), IntAt(config.body, 92));
        EXPECT_GT(IntAt(config.body, 68), IntAt(config.body, 92));
        EXPECT_EQ(IntAt(config.body, 80), kWelfareLine);
        EXPECT_EQ(client.Request(214010, BodyWith(320, {{20, 0}}), true).code, 1000);
        // Uses up the whole allowance, so that the next identical request is the first one over
        // the limit and gets 1010 instead of 10.
        for (int i = 0; i < kWelfareGrantsPerDay; ++i) {
            const Message grant = client.Request(214001, BodyWith(136, {{52, kWelfareActivity}}), true);
            EXPECT_EQ(grant.code, 10);
            EXPECT_EQ(IntAt(grant.body, 0), kWelfareGrant);
        }
        EXPECT_EQ(client.Request(214001, BodyWith(136, {{52, kWelfareActivity}}), true).code, 1010);
        // An activity number the server doesn't offer gets 1000, not the 1010 of a used-up
        // allowance.
        EXPECT_EQ(client.Request(214000, BodyWith(104, {{52, 99}}), true).code, 1000);

        // The request is acknowledged first, and the offer then arrives as a notification with the
        // same code. The 42 sent in the first int must come back in the first int of the offer.
        EXPECT_EQ(client.Request(CODE_WELFARE_RECORD, BodyWith(36, {{0, 42}, {12, 0}}), true).code, 10);
        ASSERT_TRUE(client.WaitFor(CODE_WELFARE_RECORD));
        const Message& offer = client.notifications.back();
        ASSERT_EQ(offer.body.size(), 36u);
        EXPECT_EQ(IntAt(offer.body, 0), 42);
        EXPECT_EQ(IntAt(offer.body, 16), kWelfareActivity);
        EXPECT_EQ(IntAt(offer.body, 24), kWelfareLine);
        EXPECT_EQ(IntAt(offer.body, 32), 1);
    });
}

TEST(GameModeTest, LookPermissionsAndQuitRequestsComeBackAsTheTablesNotices) {
    TalkToGameMode(GameModeOptions(), [](Client& client) {
        const std::string head = Ints({1001, 5, 2, 0});
        EXPECT_EQ(client.Request(CODE_LOOK_PERMISSION, head + Ints({1002, 1, 0, 0, 0, 0}), true).code, CODE_OK);
        ASSERT_TRUE(client.WaitFor(CODE_LOOK_DECISION));
        // The decision begins with 1001 from the request's head and carries the request's 1002 and
        // 1 in its last two ints.
        EXPECT_EQ(client.notifications.back().body, Ints({1001, 0, 0, 0, 1002, 1}));
        client.notifications.clear();
        EXPECT_EQ(client.Request(CODE_QUIT_REQUEST, head + std::string(64, 'x'), true).code, CODE_OK);
        // The acknowledgement may arrive before the two notices, so the loop reads until both are
        // there. It also stops when nothing more can be read, and the size check then fails.
        while (client.notifications.size() < 2 && client.ReadMore()) {
        }
        ASSERT_EQ(client.notifications.size(), 2u);
        EXPECT_EQ(client.notifications[0].code, CODE_QUIT_ANSWER);
        // The two answers differ only in their first int, 1002 and then 1003. Both name the asking
        // user, 1001, in the fifth.
        EXPECT_EQ(client.notifications[0].body, Ints({1002, 0, 0, 0, 1001, 0}));
        EXPECT_EQ(client.notifications[1].body, Ints({1003, 0, 0, 0, 1001, 0}));
        // A body too short for its fields is acknowledged and answered by nothing.
        client.notifications.clear();
        EXPECT_EQ(client.Request(CODE_LOOK_PERMISSION, head, true).code, CODE_OK);
        EXPECT_EQ(client.Request(CODE_QUIT_REQUEST, std::string(), true).code, CODE_OK);
        EXPECT_TRUE(client.notifications.empty());
    });
}

TEST(GameModeTest, TheTicketActivityIsOnAndItsInformationIsTheAskingUsers) {
    TalkToGameMode(GameModeOptions(), [](Client& client) {
        const std::string head = Ints({1001, 5, 2, 0});
        EXPECT_EQ(client.Request(CODE_TICKETS, head + Ints({0}), true).code, CODE_OK);
        ASSERT_TRUE(client.WaitFor(CODE_TICKETS));
        // The answer repeats the request's head and changes the final int from 0 to 1.
        EXPECT_EQ(client.notifications.back().body, head + Ints({1}));
        client.notifications.clear();

        // The client's own query, answered with a record its bounded reader takes for this user.
        ExchangeInfo query;
        // The query holds 1001 at byte 0 and 5 at byte 4. The answer keeps the first but has 0 in
        // the second, so it is not a plain echo.
        StoreLe32(query.bytes.data(), 1001);
        StoreLe32(query.bytes.data() + 4, 5);
        EXPECT_EQ(client.Request(CODE_EXCHANGE_INFO, std::string(query.bytes.begin(), query.bytes.end()), true).code,
                  CODE_OK);
        ASSERT_TRUE(client.WaitFor(CODE_EXCHANGE_INFO));
        const std::string& body = client.notifications.back().body;
        ExchangeInfo info;
        ASSERT_TRUE(ReadExchangeInfo(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), info));
        EXPECT_EQ(IntAt(body, 0), 1001);
        EXPECT_EQ(IntAt(body, 4), 0);
        // The record has to be an empty one: no winner lines, and 0 in each of the kPrizeCount
        // ints that start at kFlagsOffset.
        EXPECT_TRUE(WinnerLines(info).empty());
        for (int prize = 0; prize < kPrizeCount; ++prize) EXPECT_EQ(IntAt(body, ExchangeInfo::kFlagsOffset + 4 * prize), 0);
    });
}

TEST(ReplayLogTest, AFileCutInsideAnEntryKeepsTheEntriesBeforeIt) {
    const std::string path = testing::TempDir() + "cut.replay";
    {
        CReplayWriter w;
        // The writer's scope ends before the file is read, so its destructor has closed the file
        // by then.
        ASSERT_TRUE(w.Open(path));
        w.Write(REPLAY_FROM_CLIENT, "abc", 3);
        w.Write(REPLAY_TO_CLIENT, "defg", 4);
    }
    ReplayLog log;
    std::string error;
    ASSERT_TRUE(ReadReplayLog(path, log, error)) << error;
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].bytes, "defg");
    EXPECT_EQ(log.entries[1].direction, REPLAY_TO_CLIENT);
    EXPECT_GT(log.startMs, 0);
    // Header 20, first entry head 9, "abc" 3, second entry head 9, then 2 of the 4 bytes of
    // "defg": 43 of 45 bytes remain, and the cut falls inside the second entry's data.
    ASSERT_EQ(truncate(path.c_str(), 20 + 9 + 3 + 9 + 2), 0);
    EXPECT_FALSE(ReadReplayLog(path, log, error));
    EXPECT_EQ(log.entries.size(), 1u);
    // These 12 bytes are longer than the 8-byte mark at the front of a log, so the file is refused
    // for its content and not for being too short.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("not a replay", f);
    std::fclose(f);
    EXPECT_FALSE(ReadReplayLog(path, log, error));
}

}  // namespace
}  // namespace lc
