/*
 * Tests the hall-record cipher, the length and sender checks, the record builders and readers, and
 * the CSignRequests waiting list. Records are compared at their numeric offsets rather than
 * through the constants of the code, so a moved field makes a test fail. The sign request tests
 * follow a token from Begin through Answer to Wait, including answers that come early, late, twice
 * or for another user.
 */
#include "framework/hall/HallRecords.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/hall/SignRequests.h"
#include "framework/hall/test_records.h"

namespace {

// Takes two digits at a time, so "0f10" gives the bytes 15 and 16. A single digit left at the end
// is ignored, and std::stoi throws when a pair does not start with a hex digit.
std::vector<BYTE> Hex(const char* hex) {
    std::vector<BYTE> out;
    for (const char* p = hex; p[0] && p[1]; p += 2) out.push_back(static_cast<BYTE>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

TEST(HallCipher, EnciphersWholeBlocksWithTheGivenKeyAndBack) {
    CHallCipher cipher;
    ASSERT_TRUE(cipher.SetKey(Hex("000102030405060708090a0b0c0d0e0f")));
    // The FIPS-197 example block, twice: ECB gives the same cipher block twice.
    std::vector<BYTE> plain = Hex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    std::vector<BYTE> sealed;
    ASSERT_TRUE(cipher.Encipher(plain.data(), plain.size(), sealed));
    // Both halves are the same 16 bytes because ECB enciphers each block on its own. The equal
    // size also shows that the spare block of the work buffer is not handed out.
    EXPECT_EQ(sealed, Hex("69c4e0d86a7b0430d8cdb78070b4c55a69c4e0d86a7b0430d8cdb78070b4c55a"));
    std::vector<BYTE> opened;
    ASSERT_TRUE(cipher.Decipher(sealed.data(), sealed.size(), opened));
    EXPECT_EQ(opened, plain);
}

TEST(HallCipher, RefusesLengthsThatAreNotWholeBlocksAndMissingKeys) {
    CHallCipher cipher;
    // 32 bytes, so that each length tried below stays inside the buffer.
    std::vector<BYTE> data(32, 1), out;
    EXPECT_FALSE(cipher.Decipher(data.data(), 32, out));  // no key yet
    EXPECT_FALSE(cipher.SetKey(std::vector<BYTE>(15, 1)));
    ASSERT_TRUE(cipher.SetKey(std::vector<BYTE>(16, 1)));
    // Zero, one byte to either side of a block, and one byte short of two blocks. The key is set
    // by now, so the length alone causes the refusal.
    for (std::size_t n : {0u, 15u, 17u, 31u}) {
        EXPECT_FALSE(cipher.Decipher(data.data(), n, out)) << n;
        EXPECT_FALSE(cipher.Encipher(data.data(), n, out)) << n;
    }
    EXPECT_FALSE(cipher.Decipher(nullptr, 16, out));
}

TEST(HallRecords, IncomingLengthsAreCheckedPerKindBeforeDeciphering) {
    // The lengths sit close to each kind's minimum. A table record of 608 bytes is whole blocks
    // but too short, 620 is long enough but not whole blocks, and 624 passes. Kind 14 has a valid
    // length of 272 in the frame's row and is still not handled there, because it belongs to the
    // wait dialog; kind 1 is the opposite case.
    const struct {
        bool waitDialog;
        DWORD kind;
        std::size_t length;
        IncomingCheck expected;
    } cases[] = {
        {false, 1, 608, IncomingCheck::TooShort},      {false, 1, 620, IncomingCheck::NotBlockMultiple},
        {false, 1, 624, IncomingCheck::Accept},        {false, 4, 304, IncomingCheck::TooShort},
        {false, 4, 320, IncomingCheck::Accept},        {false, 6, 0, IncomingCheck::TooShort},
        {false, 6, 16, IncomingCheck::Accept},         {false, 6, 20, IncomingCheck::NotBlockMultiple},
        {false, 7, 16, IncomingCheck::TooShort},       {false, 7, 320, IncomingCheck::Accept},
        {false, 13, 0, IncomingCheck::TooShort},       {false, 13, 48, IncomingCheck::Accept},
        {false, 14, 272, IncomingCheck::NotHandled},   {false, 2, 188, IncomingCheck::NotHandled},
        {true, 14, 256, IncomingCheck::TooShort},      {true, 14, 272, IncomingCheck::Accept},
        {true, 14, 280, IncomingCheck::NotBlockMultiple}, {true, 1, 624, IncomingCheck::NotHandled},
    };
    for (const auto& c : cases) {
        const IncomingCheck got = c.waitDialog ? CheckWaitDialogRecord(c.kind, c.length) : CheckFrameRecord(c.kind, c.length);
        EXPECT_EQ(got, c.expected) << "kind " << c.kind << " length " << c.length;
    }
}

TEST(HallRecords, OnlyTheHallsOwnWindowIsASender) {
    HallIdentity hall;
    hall.window = 0x1234;
    hall.processId = 88;
    EXPECT_TRUE(IsFromHall(hall, 0x1234, 88));
    EXPECT_FALSE(IsFromHall(hall, 0x1235, 88));  // another window
    EXPECT_FALSE(IsFromHall(hall, 0x1234, 89));  // the handle now belongs to another process
    // A known hall must not match a sender whose window and process could not be named.
    EXPECT_FALSE(IsFromHall(hall, 0, 0));
    EXPECT_FALSE(IsFromHall(HallIdentity(), 0, 0));  // no hall known
}

TEST(HallRecords, ExitRecordCarriesItsFieldsAndItsKind) {
    // The disconnection flag is left at its default 0, which gives the plain exit kind first and
    // the 0 at index 6 of the expected values.
    ExitInfo info;
    info.window = 0x10AB;
    info.userId = 5001;
    info.table = 3;
    info.chair = 1;
    info.requiredMajor = 23;
    info.lookerOn = 1;
    info.gameId = 77;
    info.requiredMinor = 4;
    info.roomId = 10;
    // Left uninitialised on purpose of the check below: the zeros after the tenth int have to come
    // from BuildExitRecord.
    std::array<BYTE, kExitRecordSize> rec;
    EXPECT_EQ(BuildExitRecord(info, rec), HALL_KIND_EXIT);
    Bytes got(188);
    got.Text(0, std::string(reinterpret_cast<const char*>(rec.data()), rec.size()));
    // Entry i is the int at offset 4 * i, so the order here is the order on the wire and not that
    // of the struct, for example the required minor number at index 8.
    const std::int32_t expected[] = {0x10AB, 5001, 3, 1, 23, 1, 0, 77, 4, 10};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got.IntAt(4 * i), expected[i]) << i;
    // Ints 10 to 46 make up the rest of the 188 bytes.
    for (int i = 10; i < 47; ++i) EXPECT_EQ(got.IntAt(4 * i), 0) << i;

    info.disconnectedWhilePlaying = 1;
    EXPECT_EQ(BuildExitRecord(info, rec), HALL_KIND_EXIT_DISCONNECTED);
    got.Text(0, std::string(reinterpret_cast<const char*>(rec.data()), rec.size()));
    EXPECT_EQ(got.IntAt(24), 1);
}

// The third address needs 256 bytes, and its last character takes two of them. Cutting at 255
// would keep the lead byte alone, so the whole character goes and 254 bytes remain.
TEST(HallRecords, OpenPageAddressIsCutTo255BytesOnACharacterBoundary) {
    struct Case {
        std::string address;
        std::string stored;
    } cases[] = {
        {"http://a/b", "http://a/b"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "\xd5\xc5", std::string(254, 'x')},
    };
    for (const Case& c : cases) {
        std::array<BYTE, kOpenPageSize> rec;
        BuildOpenPageRecord(0x20, 5001, 77, 10, 1, c.address.c_str(), rec);
        Bytes got(544);
        got.Text(0, std::string(reinterpret_cast<const char*>(rec.data()), rec.size()));
        EXPECT_EQ(got.IntAt(0), 0x20);
        EXPECT_EQ(got.IntAt(4), 5001);
        EXPECT_EQ(got.IntAt(8), 77);
        EXPECT_EQ(got.IntAt(12), 10);
        EXPECT_EQ(got.IntAt(16), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data() + 20)), c.stored);
        // Starts at the byte right after the text, so it checks the NUL as well as the clearing of
        // the whole tail.
        for (std::size_t i = 20 + c.stored.size(); i < 544; ++i) ASSERT_EQ(rec[i], 0) << i;
    }
}

// After one accepted case, each refusal changes a single condition: the frame is inactive, the
// table differs, or the hall window differs.
TEST(HallRecords, PlayerLeftIsHandledOnlyForOurTableFromTheHall) {
    Bytes b(16);
    b.Int(0, 0x1234).Int(4, 3001).Int(8, 3).Int(12, 2);
    PlayerLeftRecord rec;
    ASSERT_TRUE(ReadPlayerLeft(b.data(), b.size(), rec));
    EXPECT_EQ(rec.userId, 3001);
    EXPECT_EQ(rec.chair, 2);
    EXPECT_TRUE(ShouldHandlePlayerLeft(rec, true, 3, 0x1234));
    EXPECT_FALSE(ShouldHandlePlayerLeft(rec, false, 3, 0x1234));
    EXPECT_FALSE(ShouldHandlePlayerLeft(rec, true, 4, 0x1234));
    EXPECT_FALSE(ShouldHandlePlayerLeft(rec, true, 3, 0x9999));
    // One byte short, so the chair at offset 12 is no longer complete.
    EXPECT_FALSE(ReadPlayerLeft(b.data(), 15, rec));
}

TEST(HallRecords, SignAnswerTakesAtMost255CharactersAndTheTokenAt268) {
    Bytes b(272);
    // The 260 letters fill offsets 8 to 267, right up to the token. The sign must lose its last
    // five, and the token must come through undamaged.
    b.Int(0, 5001).Text(8, std::string(260, 's')).Int(268, 0xCAFE);
    SignAnswer a;
    ASSERT_TRUE(ReadSignAnswer(b.data(), b.size(), a));
    EXPECT_EQ(a.userId, 5001);
    EXPECT_EQ(a.sign, std::string(255, 's'));
    EXPECT_EQ(a.token, 0xCAFEu);
    // Overwrites just the first seven bytes, so letters of the earlier sign still follow. The sign
    // has to end at the NUL after "abc".
    b.Text(8, std::string("abc\0zzz", 7));
    ASSERT_TRUE(ReadSignAnswer(b.data(), b.size(), a));
    EXPECT_EQ(a.sign, "abc");
    EXPECT_FALSE(ReadSignAnswer(b.data(), 271, a));
}

// Builds the answer as ReadSignAnswer would deliver it.
SignAnswer Answer(std::int32_t userId, const char* sign, DWORD token) {
    SignAnswer a;
    a.userId = userId;
    a.sign = sign;
    a.token = token;
    return a;
}

TEST(SignRequests, TokensAreNonZeroAndUnique) {
    // The first Begin skips 0 and takes 7. The second meets 7 again while it is in use and takes
    // 9. After that the source gives nothing but 0, so Begin gives up and returns 0 without adding
    // a request.
    std::vector<DWORD> tokens = {0, 7, 7, 9};
    std::size_t next = 0;
    CSignRequests requests([&] { return next < tokens.size() ? tokens[next++] : 0; });
    EXPECT_EQ(requests.Begin(1), 7u);
    EXPECT_EQ(requests.Begin(1), 9u);
    EXPECT_EQ(requests.Begin(1), 0u);  // the source gives nothing new
    EXPECT_EQ(requests.Count(), 2u);
    // Without a source passed in, the requests use their own; the values are unknown, so just
    // non-zero and different is checked.
    CSignRequests system;
    const DWORD a = system.Begin(1), b = system.Begin(1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
}

TEST(SignRequests, AnswerWakesTheWaitingRequestOnce) {
    CSignRequests requests;
    const DWORD token = requests.Begin(5001);
    // The answer may arrive before or during the wait, and the test holds for both. The long
    // timeout is just an upper limit, as the answer ends the wait.
    std::thread hall([&] { EXPECT_TRUE(requests.Answer(Answer(5001, "signed", token))); });
    EXPECT_EQ(requests.Wait(token, 60000), "signed");
    hall.join();
    // Wait has returned and the thread is joined, so the token is used up and a second answer
    // finds no request.
    EXPECT_FALSE(requests.Answer(Answer(5001, "again", token)));
}

TEST(SignRequests, AnswerForAnotherUserWakesWithAnEmptySign) {
    CSignRequests requests;
    const DWORD token = requests.Begin(5001);
    // The answer comes before Wait is called, so its outcome has to be kept until then. True means
    // that a request was woken, not that the sign was accepted.
    EXPECT_TRUE(requests.Answer(Answer(42, "theirs", token)));
    EXPECT_FALSE(requests.Answer(Answer(5001, "mine", token)));  // the request was already woken
    EXPECT_EQ(requests.Wait(token, 60000), "");
}

TEST(SignRequests, LateAndUnknownAnswersAreDropped) {
    CSignRequests requests;
    const DWORD token = requests.Begin(5001);
    // A timeout of 0 gives up at once, and that ends the request: the right answer that follows is
    // dropped.
    EXPECT_EQ(requests.Wait(token, 0), "");
    EXPECT_FALSE(requests.Answer(Answer(5001, "late", token)));
    EXPECT_FALSE(requests.Answer(Answer(5001, "who", token + 1)));
    EXPECT_FALSE(requests.Answer(Answer(5001, "zero", 0)));
    // Waiting again on a finished token returns an empty sign instead of blocking.
    EXPECT_EQ(requests.Wait(token, 0), "");
}

}  // namespace
