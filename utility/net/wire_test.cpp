/*
 * Holds the wire format to exact bytes and lengths. A message travels as a record head with its
 * body, encoded as a whole, cut into length-prefixed pieces of at most 4000 bytes and wrapped one
 * piece to a frame. The checks take these layers separately and then run them backwards through
 * joining and unpacking. Both of those report a refusal by their return value and leave their
 * outputs empty, which the refusal cases verify.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/base/Crc32.h"
#include "platform/compat/LeReader.h"
#include "utility/net/WireFormat.h"
#include "utility/net/net_test_util.h"

namespace {

using nettest::Text;

// The 144 bytes are 4 for the length, 52 of header, 4 for the piece length and 84 of data. The
// length field leaves itself out, hence 140.
TEST(Wire, EmptyMessageGivesOne144ByteFrameWithItsCrc) {
    const std::string frames = nettest::Frames(201001, "", PIECE_START, 1);
    ASSERT_EQ(frames.size(), 144u);
    const BYTE* p = reinterpret_cast<const BYTE*>(frames.data());
    EXPECT_EQ(LoadLe32(p), 140u);
    PieceHeader h;
    LoadPieceHeader(p + 4, h);
    EXPECT_EQ(h.kind, 1u);
    EXPECT_EQ(h.serial, 1u);
    EXPECT_EQ(h.crcFlag, 1u);
    EXPECT_EQ(h.sequence, 1u);
    EXPECT_EQ(h.index, 1u);
    EXPECT_EQ(h.last, 1u);
    EXPECT_EQ(h.replyWanted, 1u);
    // With no body, 48 bytes are enciphered: three full blocks plus one, so 20 + 16 * 4 = 84.
    EXPECT_EQ(LoadLe32(p + 56), 84u);
    std::string zeroed = frames;
    // The checksum covers the whole frame, length field included, with bytes 12 to 19 counted as
    // zero. A sender therefore computes it before filling those bytes in.
    std::fill(zeroed.begin() + 12, zeroed.begin() + 20, '\0');
    EXPECT_EQ(Crc32(zeroed.data(), zeroed.size()), h.crc);
    const char* why = nullptr;
    EXPECT_TRUE(CheckFrame(p, frames.size(), kMaxPieceBytes, &why));
    std::string flipped = frames;
    flipped[100] ^= 1;
    EXPECT_FALSE(CheckFrame(reinterpret_cast<const BYTE*>(flipped.data()), flipped.size(), kMaxPieceBytes, &why));
    EXPECT_STREQ(why, "CRC-32 mismatch");
}

TEST(Wire, SplitAtTheLargestPieceSize) {
    const struct {
        std::size_t n;
        std::vector<std::size_t> units;
    } cases[] = {{0, {}}, {1, {1}}, {4000, {4000}}, {4001, {4000, 1}}, {8001, {4000, 4000, 1}}};
    for (const auto& c : cases) {
        CByteBuffer src, dst, back;
        const std::string data(c.n, 'q');
        src.Assign(data.data(), data.size());
        // Splitting consumes its source and returns the number of units, so 4001 bytes give 2 and
        // an empty buffer gives 0.
        EXPECT_EQ(SplitPieces(src, dst, kMaxPieceBytes), static_cast<int>(c.units.size())) << c.n;
        EXPECT_EQ(src.GetLength(), 0u);
        LeReader r(dst.GetData(), dst.GetLength());
        for (std::size_t k : c.units) {
            std::uint32_t got = 0;
            ASSERT_TRUE(r.ReadU32(got));
            EXPECT_EQ(got, k);
            r.Skip(got);
        }
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(JoinPieces(dst, back, kMaxPieceBytes), static_cast<int>(c.units.size()));
        EXPECT_EQ(Text(back), data);
    }
}

TEST(Wire, EncipheredMessagesSplitAtTheirEncodedSize) {
    // With the game server's settings a body of n bytes encodes to 20 + 16m bytes (m full
    // blocks of 48 + n bytes, plus one): 3919 is the largest that fits one piece.
    const struct {
        std::size_t body;
        std::vector<std::size_t> units;
    } cases[] = {{3919, {3988}}, {3920, {4000, 4}}, {3935, {4000, 4}}, {3936, {4000, 20}}};
    // A body of 3920 gives 3968 bytes, or 248 full blocks, so 20 + 16 * 249 = 4004: one piece of
    // 4000 and one of 4. At 3936 a further block fills up and the remainder grows to 20; 3935 is
    // the last size before that.
    for (const auto& c : cases) {
        PacketRecord record = nettest::Record(211080, std::string(c.body, 'e'));
        CByteBuffer chunks;
        ASSERT_TRUE(EncodeMessage(record, nettest::ServerSettings(), chunks)) << c.body;
        FreePacketBody(&record);
        LeReader r(chunks.GetData(), chunks.GetLength());
        for (std::size_t k : c.units) {
            std::uint32_t got = 0;
            ASSERT_TRUE(r.ReadU32(got)) << c.body;
            EXPECT_EQ(got, k) << c.body;
            r.Skip(got);
        }
        EXPECT_EQ(r.Remaining(), 0u) << c.body;
    }
}

TEST(Wire, JoinRefusesBadUnits) {
    // The strings get explicit lengths where their bytes contain zeros, which would end a plain
    // literal. The bytes 0xA1 0x0F read as 0x0FA1, or 4001, one above the limit.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"4 bytes", std::string("\x01\0\0\0", 4)},
        {"3 bytes", std::string("\x01\0\0", 3)},
        {"torn unit", std::string("\x05\0\0\0abc", 7)},
        {"negative length", std::string("\xff\xff\xff\xff", 4) + "abcd"},
        {"above the largest piece", std::string("\xa1\x0f\0\0", 4) + std::string(4001, 'x')},
        {"good unit then a bad one", std::string("\x01\0\0\0z\x09\0\0\0", 9)},
    };
    for (const auto& c : cases) {
        CByteBuffer src, dst;
        src.Assign(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(JoinPieces(src, dst, kMaxPieceBytes), 0) << c.what;
        // In the last case a good unit precedes the bad one; its byte must not stay behind in the
        // output.
        EXPECT_EQ(dst.GetLength(), 0u) << c.what;
    }
}

TEST(Wire, GreetingIs25Bytes) {
    CByteBuffer g;
    BuildGreeting(kGreetingText, g);
    // 0x15 is 21: twenty characters and the closing zero, behind a length field of 4 bytes.
    EXPECT_EQ(Text(g), std::string("\x15\0\0\0Hello! Mave Tronkel.\0", 25));
}

TEST(Wire, UnpackRebuildsTheRecordAndRefusesBadLengths) {
    const FilterSettings s = nettest::ServerSettings();
    // Builds what the unpacking side expects: a plain origin in front, then the encoded message as
    // length-prefixed units.
    auto assemble = [&](const std::string& message) {
        CByteBuffer m, chunks;
        m.Assign(message.data(), message.size());
        CPacketFilterChain chain(s.key, s.keyBits, s.cipherFlags, s.compressFlags);
        chain.Run(m, FilterDirection::Encode);
        SplitPieces(m, chunks, s.maxPiece);
        std::string origin(kOriginBytes, '\0');
        MessageOrigin o{7, 3, 1, 9, 0, 0};
        StoreOrigin(o, reinterpret_cast<BYTE*>(&origin[0]));
        return origin + Text(chunks);
    };
    // The code sits at offset 4, head2 at 8 and the body length at 24. The body starts at 28, so
    // cutting the head to 27 bytes leaves it one short.
    auto head = [](LONG code, LONG length) {
        std::string h(kRecordHeadBytes, '\0');
        StoreLe32(reinterpret_cast<BYTE*>(&h[4]), static_cast<std::uint32_t>(code));
        StoreLe32(reinterpret_cast<BYTE*>(&h[8]), 77);
        StoreLe32(reinterpret_cast<BYTE*>(&h[24]), static_cast<std::uint32_t>(length));
        return h;
    };
    const struct {
        const char* what;
        std::string message;
        bool ok;
    } cases[] = {
        {"body of 5", head(211080, 5) + "hello", true},
        {"no body", head(10, 0), true},
        {"bytes behind the body", head(10, 2) + "abc", true},
        {"negative body length", head(10, -1) + "abc", false},
        {"body longer than the bytes", head(10, 9) + "abc", false},
        {"short head", head(10, 0).substr(0, 27), false},
    };
    for (const auto& c : cases) {
        const std::string bytes = assemble(c.message);
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        ASSERT_EQ(UnpackMessage(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &o, &r, s), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(o, nullptr);
            EXPECT_EQ(r, nullptr);
            continue;
        }
        EXPECT_EQ(o->socket, 7u);
        EXPECT_EQ(o->sequence, 3u);
        EXPECT_EQ(o->connectionId, 9u);
        EXPECT_EQ(r->head2, 77);
        const LONG n = static_cast<LONG>(LoadLe32(reinterpret_cast<const BYTE*>(c.message.data()) + 24));
        EXPECT_EQ(r->length, n);
        // Bytes behind the stated length are ignored: a length of 2 with "abc" gives "ab". A null
        // body is compared as an empty string.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->body), r->body ? n : 0), c.message.substr(28, n));
        FreeMessage(o, r);
    }
    MessageOrigin* o = nullptr;
    PacketRecord* r = nullptr;
    // A lone unit of length 0 follows the origin, which holds no message and is refused.
    const std::string originOnly(kOriginBytes + 4, '\0');
    EXPECT_FALSE(UnpackMessage(reinterpret_cast<const BYTE*>(originOnly.data()), originOnly.size(), &o, &r, s));
}

TEST(Wire, RecordCopiesOwnTheirBodies) {
    PacketRecord a = nettest::Record(5, "body");
    PacketRecord b{};
    CopyPacketRecord(&b, &a);
    ASSERT_NE(b.body, a.body);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.body), 4), "body");
    FreePacketBody(&a);
    // The first call sets the pointer to null, which makes the second one harmless.
    FreePacketBody(&a);
    EXPECT_EQ(a.body, nullptr);
    FreePacketBody(&b);
    FreePacketBody(nullptr);
    PacketRecord empty{};
    PacketRecord c{};
    CopyPacketRecord(&c, &empty);
    EXPECT_EQ(c.body, nullptr);
}

}  // namespace
