// The scenario reader (bodies written as fields, the line kinds and their errors) and the safe box
// it sets up, through a real session.
#include "tools/server/Scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/server/SafeBox.h"
#include "tools/server/TestClient.h"

namespace lc {
namespace {

// Checks the exact bytes of good bodies and that bad ones give a reason. The expected strings pass
// their lengths where they hold zeros, which would otherwise end them early. Plain literals carry
// GBK bytes and u8 ones UTF-8, so the same two characters are accepted in one case and refused in
// the other. In the i32:1001 case the number is E9 03 00 00, and `@8` adds four zeros before the
// text.
TEST(ScenarioBody, FieldsAndHexWords) {
    struct Case {
        const char* text;
        bool ok;
        std::string body;
    } cases[] = {
        {"", true, ""},
        {"0a0B", true, "\x0a\x0b"},
        {u8"i32:1001 @8 \"长牌\"", true, std::string("\xE9\x03\0\0\0\0\0\0", 8) + "长牌" + std::string(1, '\0')},
        {"\"a|http://x.test/\" size:20", true, std::string("a|http://x.test/\0\0\0\0", 20)},
        {"i32:-1 i32:0xFFFFFFFE @8", true, "\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF"},
        {"\"\"", true, std::string(1, '\0')},
        {"i32:4294967296", false, ""},
        {"i32:-2147483649", false, ""},
        {"i32:12abc", false, ""},
        {"i32:", false, ""},
        {"i32:1 i32:2 @4", false, ""},      // backwards
        {"\"abc\" size:2", false, ""},      // shorter than written
        {"\"no end", false, ""},
        {"\"长牌\"", false, ""},              // GBK, not UTF-8
        {"size:1048577", false, ""},
        {"0a0", false, ""},                 // odd hex is no field either
        {"drop", false, ""},
    };
    for (const Case& c : cases) {
        std::string body, error;
        EXPECT_EQ(ParseScenarioBody(c.text, body, error), c.ok) << c.text;
        // The body is compared only on success, since a failed parse may leave the fields read
        // before the error.
        if (c.ok) EXPECT_EQ(body, c.body) << c.text;
        else EXPECT_FALSE(error.empty()) << c.text;
    }
}

std::string WriteScenario(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. A file of the same name is overwritten.
    std::ofstream(path) << text;
    return path;
}

// Each case gives a part of the expected message. The first puts a good line ahead of the bad one,
// so ":2:" shows that lines are counted and not just reported as 1. Its message also carries the
// body parser's reason in brackets.
TEST(ScenarioFile, BadLinesNameTheirLineAndWhy) {
    struct Case {
        const char* text;
        const char* error;  // a part of it
    } cases[] = {
        {"201001 10 0\npush 200110 211138 i32:x\n", ":2: expected push request-code[@OFFSET=VALUE] notification-code body (\"i32:x\" is no field)"},
        {"push 200110\n", ":1: expected push"},
        {"push 200110@16 211138 i32:1\n", ":1: expected push request-code[@OFFSET=VALUE]"},
        {"push 200110@x=3 211138 i32:1\n", ":1: expected push"},
        {"push 200110@16=3x 211138 i32:1\n", ":1: expected push"},
        {"abc 10 0\n", ":1: expected a request code"},
        {"200110 10 -5\n", ":1: expected request-code reply-code delay-ms"},
        {"200110 10 0 \"x\" size:1\n", "lies before"},
        {"safebox 100 12a4 5\n", ":1: the protection password must be up to 16 digits or -"},
        {"safebox 100 1234 100000000\n", ":1: the challenge must be 0 to 99999999"},
        {"safebox -1 1234 5\n", ":1: the safe box's silver must be 0 to 2147483647"},
        {"safebox 100 1234\n", ":1: expected safebox SILVER PASSWORD CHALLENGE"},
        {"safebox 100 12345678901234567 5\n", ":1: the protection password"},
    };
    for (const Case& c : cases) {
        // A fresh scenario for each case, so entries from an earlier file cannot affect the
        // result.
        CScenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.LoadFile(WriteScenario("bad.scenario", c.text), error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Loads one file with each kind of reply and push line and watches the order in which the client
// receives them. It covers a '#' inside a text, conditions that hold, conditions that do not, and
// one whose offset lies past the body.
TEST(ScenarioFile, RepliesAndPushesFromFieldsReachTheClient) {
    const std::string path = WriteScenario("fields.scenario",
                                           "# a comment\n"
                                           "200110 200500 0 i32:7\n"
                                           "201125 10 0 - drop  # dropped after the reply\n"
                                           u8"push 200110 211138 @8 \"第#1桌 游戏结束\"  # '#' in a text stays\n"
                                           "push 200110 211025 i32:42\n"
                                           "push 200110@16=3 211110 i32:1002  # only for table 3\n"
                                           "push 200110@16=4 211130 i32:1002\n"
                                           "push 200110@200=3 211132 i32:1002  # past the body: never\n");
    CScenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.LoadFile(path, error)) << error;
    ServedSession served(scenario);
    Client client(served.ClientFd());
    // With a body of zeros the int at byte 16 is 0, so neither the push for 3 nor the one for 4
    // applies.
    const Message reply = client.Request(200110, std::string(108, '\0'), true);
    EXPECT_EQ(reply.code, 200500);
    EXPECT_EQ(reply.body, Ints({7}));
    // 211025 is the last push without a condition, so both common ones have arrived once it is
    // there. The size is asserted before the elements are read.
    ASSERT_TRUE(client.WaitFor(211025));
    ASSERT_EQ(client.notifications.size(), 2u);
    EXPECT_EQ(client.notifications[0].code, 211138);
    // Eight zero bytes from `@8`, then the text in GBK with its '#', then its ending zero.
    EXPECT_EQ(client.notifications[0].body, std::string(8, '\0') + "第#1桌 游戏结束" + std::string(1, '\0'));
    EXPECT_EQ(client.notifications[1].body, Ints({42}));
    // The enter record of table 3 (offset 16) gets its own push after the common ones.
    std::string table3(108, '\0');
    StoreLe32(reinterpret_cast<BYTE*>(&table3[16]), 3);
    // Cleared so that the codes collected below come from the second request alone.
    client.notifications.clear();
    EXPECT_EQ(client.Request(200110, table3, true).code, 200500);
    ASSERT_TRUE(client.WaitFor(211110));
    std::vector<long> codes;
    for (const Message& m : client.notifications) codes.push_back(m.code);
    // Pushes keep the order of the file, so the conditional one comes after the two common ones.
    EXPECT_EQ(codes, (std::vector<long>{211138, 211025, 211110}));
    // Sent last because the server drops the connection after this reply.
    EXPECT_EQ(client.Request(201125, std::string(), true).code, 10);
    EXPECT_FALSE(client.ReadMore());  // dropped
}

// The silver transfer body: user, amount, the protection answer's ints, carried silver, direction.
std::string Transfer(std::int32_t amount, std::int32_t answer, std::int32_t carried, std::int32_t direction,
                     std::int32_t answerTail = 0) {
    // 112 bytes is the least length the server accepts for a transfer; a test that needs a short
    // body cuts this one.
    std::string body(112, '\0');
    auto put = [&](std::size_t at, std::int32_t v) {
        StoreLe32(reinterpret_cast<BYTE*>(&body[at]), static_cast<std::uint32_t>(v));
    };
    put(0, 1001);
    put(20, amount);
    put(24, answer);
    // Byte 44 is the last int of the 24-byte answer field, so a nonzero tail shows that the server
    // checks the field to its end.
    put(44, answerTail);
    put(80, carried);
    put(84, direction);
    return body;
}

// Asks the server for the balance with an open request and reads the second int of the record. A
// record of another size gives -1, which no box can hold, so the caller's comparison fails.
std::int32_t BoxSilver(Client& client) {
    const Message record = client.Request(200040, std::string(76, '\0'), true);
    EXPECT_EQ(record.code, 10);
    return record.body.size() == 32 ? static_cast<std::int32_t>(LoadLe32(reinterpret_cast<const BYTE*>(&record.body[4]))) : -1;
}

// Runs takes and saves against one session, so the steps depend on their order: each starts from
// the balance the one before it left.
TEST(SafeBox, TakesNeedTheKeypadsAnswerAndTheSilverMovesBothWays) {
    SafeBoxOptions options;
    std::string error;
    ASSERT_TRUE(ParseSafeBoxOptions("5000 1234 12345678", options, error)) << error;
    CScenario scenario;
    AddSafeBox(scenario, options);
    ServedSession served(scenario);
    Client client(served.ClientFd());
    std::string query(76, '\0');
    StoreLe32(reinterpret_cast<BYTE*>(&query[0]), 1001);
    const Message challenge = client.Request(200043, query, true);
    EXPECT_EQ(challenge.code, 10);
    // The query's first int comes back, followed by the challenge, and zeros fill the record to 24
    // bytes.
    EXPECT_EQ(challenge.body, std::string(Ints({1001, 12345678})) + std::string(16, '\0'));
    // The password 1234 plus the two halves of the challenge, 1234 and 5678, which makes 8146. It
    // is written out instead of calling the keypad code, so that the keypad's own result is tested
    // as well.
    const std::int32_t answer = 1234 + 1234 + 5678;
    // The balance goes from 5000 to 4200 with the take of 800 and to 4500 with the save of 300.
    // The refused steps leave it alone, and 4201 is just one more than the box holds at that
    // point.
    struct Step {
        const char* what;
        std::string body;
        long request, reply;
        std::int32_t silverAfter;
    } steps[] = {
        {"a wrong answer", Transfer(800, answer + 1, 0, 2), 200041, 1011, 5000},
        {"the answer with more behind it", Transfer(800, answer, 0, 2, 1), 200041, 1011, 5000},
        {"a short body", Transfer(800, answer, 0, 2).substr(0, 80), 200041, 1011, 5000},
        {"the right answer", Transfer(800, answer, 0, 2), 200041, 10, 4200},
        {"more than the box holds", Transfer(4201, answer, 0, 2), 200041, 60005, 4200},
        {"no amount", Transfer(0, answer, 0, 2), 200041, 60005, 4200},
        {"more than carried", Transfer(300, 0, 200, 1), 200042, 60005, 4200},
        {"a save", Transfer(300, 0, 1000, 1), 200042, 10, 4500},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(client.Request(s.request, s.body, true).code, s.reply) << s.what;
        // Checked after refusals too, since a wrong reply code is not the only way a step can
        // fail.
        EXPECT_EQ(BoxSilver(client), s.silverAfter) << s.what;
    }
}

// "-" turns the password off, yet a take still has its answer checked, against 0.
TEST(SafeBox, WithoutAProtectionPasswordTheQueryAnswers60000AndTheAnswerIsZero) {
    SafeBoxOptions options;
    std::string error;
    ASSERT_TRUE(ParseSafeBoxOptions("100 - 0", options, error)) << error;
    CScenario scenario;
    AddSafeBox(scenario, options);
    ServedSession served(scenario);
    Client client(served.ClientFd());
    EXPECT_EQ(client.Request(200043, std::string(76, '\0'), true).code, 60000);
    // The answer 7 is refused and takes nothing, so the take of 60 below leaves 100 - 60 = 40.
    EXPECT_EQ(client.Request(200041, Transfer(60, 7, 0, 2), true).code, 1011);
    EXPECT_EQ(client.Request(200041, Transfer(60, 0, 0, 2), true).code, 10);
    EXPECT_EQ(BoxSilver(client), 40);
}

}  // namespace
}  // namespace lc
