/*
 * Checks the filter chain in both directions and the cipher filter on its own. Layer builds a
 * 20-byte layer header by hand, and Enciphered wraps such bytes in a real cipher layer, so a case
 * can put a malformed inner layer behind a correct outer one. Decode then runs a new chain over
 * the bytes and hands back its verdict. Encoded output is checked by offset: the outer layer's
 * header comes first, and its payload is the inner layer with a header of its own. Both headers
 * are present even when neither filter is applied.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/compat/LeReader.h"
#include "utility/net/AesCipher.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/net_test_util.h"

namespace {

using nettest::TestKey;
using nettest::Text;

// The flags go at byte 0, the input length at 4 and the payload length at 16, all little-endian;
// bytes 8 to 15 stay zero. Both lengths are taken from the caller and not from the payload, so a
// test can write a header that contradicts its contents.
std::string Layer(DWORD flags, std::size_t input, std::size_t payloadLength, const std::string& payload) {
    std::string h(kLayerHeaderBytes, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(&h[0]);
    StoreLe32(p, flags);
    StoreLe32(p + 4, static_cast<std::uint32_t>(input));
    StoreLe32(p + 16, static_cast<std::uint32_t>(payloadLength));
    return h + payload;
}

// Enciphers bytes as a cipher layer (whatever they hold).
std::string Enciphered(const std::string& inner) {
    // Calling CipherLayer directly skips the compression layer, so the inner bytes are enciphered
    // as they stand, with no second header added. Run would wrap them once more.
    CPacketFilterChain chain(TestKey(), 128, FILTER_CIPHER, 0);
    CByteBuffer b;
    b.Assign(inner.data(), inner.size());
    EXPECT_TRUE(chain.CipherLayer(b, 1));
    return Text(b);
}

// The chain is new on each call, so nothing left over from encoding can help the decoding. The
// buffer's text is copied to out even when Run fails, so out means something only when the result
// is true.
bool Decode(const std::string& bytes, DWORD cipher, DWORD compress, std::string* out = nullptr) {
    CPacketFilterChain chain(TestKey(), 128, cipher, compress);
    CByteBuffer b;
    b.Assign(bytes.data(), bytes.size());
    const bool ok = chain.Run(b, FilterDirection::Decode);
    if (out) *out = Text(b);
    return ok;
}

// The whole input goes through one deflate call, so the buffer must hold all the output:
// compressBound plus 64 spare bytes for what the flush adds. With Z_SYNC_FLUSH the output ends on
// a byte boundary but the stream is not finished, so it carries no zlib trailer.
std::string Deflated(const std::string& data, int flush) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::string out(compressBound(data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// The 84 bytes add up from the inside: 28 message bytes and a 20-byte inner header make 48, the
// cipher layer's payload for 48 input bytes is 64, and the outer header adds 20.
TEST(FilterChain, GameServerSettingsGiveThe84ByteEncoding) {
    const std::string message(28, '\0');
    CPacketFilterChain chain(TestKey(), 128, FILTER_CIPHER, 0);
    CByteBuffer b;
    b.Assign(message.data(), message.size());
    ASSERT_TRUE(chain.Run(b, FilterDirection::Encode));
    ASSERT_EQ(b.GetLength(), 84u);
    LeReader r(b.GetData(), b.GetLength());
    std::uint32_t f[5];
    for (auto& v : f) r.ReadU32(v);
    // The stored flag word is the bare cipher flag, without the encode or decode bit that Process
    // takes. The input length of 48 and the payload length of 64 differ by the extra block.
    EXPECT_EQ(f[0], 0x100u);
    EXPECT_EQ(f[1], 48u);
    EXPECT_EQ(f[2], 0u);
    EXPECT_EQ(f[3], 0u);
    EXPECT_EQ(f[4], 64u);
    CCipherFilter cipher;
    std::vector<BYTE> plain(64);
    std::size_t n = 0;
    // Only the 48 input bytes after the outer header are deciphered. The extra block at the end of
    // the payload is not passed in.
    ASSERT_TRUE(cipher.Process(TestKey(), 128, b.GetData(20), 48, plain.data(), &n, FILTER_CIPHER | FILTER_DECODE));
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 48), Layer(0, 28, 28, message));
    // 48 is a multiple of 16: the last block of the payload is the zeros it was prepared with.
    EXPECT_EQ(Text(b).substr(68), std::string(16, '\0'));
    // Decoding must use the stored input length and drop the extra block, or 16 more bytes would
    // come back with the message.
    std::string decoded;
    ASSERT_TRUE(Decode(Text(b), FILTER_CIPHER, 0, &decoded));
    EXPECT_EQ(decoded, message);
}

TEST(FilterChain, RoundTripsAtTheBoundarySizes) {
    const struct {
        DWORD cipher, compress;
    } configs[] = {{FILTER_CIPHER, 0}, {FILTER_CIPHER, FILTER_COMPRESS}, {0, FILTER_COMPRESS}, {0, 0}};
    for (const auto& c : configs) {
        // 0 is the empty message, 15, 16 and 17 lie around one AES block, and 65536 is larger than
        // the 32 KB taken by one deflate step.
        for (std::size_t n : {0, 1, 15, 16, 17, 28, 3940, 3941, 65536}) {
            std::string data(n, '\0');
            // The low byte of i * 31 repeats every 256 bytes. The XOR with i >> 7 changes the
            // pattern every 128 bytes, so a block put back in the wrong place would show.
            for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>((i * 31) ^ (i >> 7));
            CPacketFilterChain chain(TestKey(), 128, c.cipher, c.compress);
            CByteBuffer b;
            b.Assign(data.data(), data.size());
            ASSERT_TRUE(chain.Run(b, FilterDirection::Encode));
            // With both filters off the data is still wrapped twice, giving two headers of 20
            // bytes and then the message unchanged.
            if (c.cipher == 0 && c.compress == 0) {
                EXPECT_EQ(b.GetLength(), n + 40);
                EXPECT_EQ(Text(b).substr(40), data);
            }
            std::string back;
            ASSERT_TRUE(Decode(Text(b), c.cipher, c.compress, &back)) << n << " " << c.cipher << " " << c.compress;
            EXPECT_EQ(back, data) << n;
        }
    }
}

TEST(FilterChain, CompressionThatCannotApplyGoesOutUnapplied) {
    // A flag word without 0x400, and an empty message, leave the compression layer unapplied.
    for (DWORD compress : {DWORD(0x200), DWORD(FILTER_COMPRESS)}) {
        // Each flag word gets its own reason not to compress: 0x200 comes with real data but lacks
        // the compression bit, while FILTER_COMPRESS comes with nothing to compress.
        const std::string data = compress == FILTER_COMPRESS ? "" : "abc";
        CPacketFilterChain chain(TestKey(), 128, 0, compress);
        CByteBuffer b;
        b.Assign(data.data(), data.size());
        ASSERT_TRUE(chain.Run(b, FilterDirection::Encode));
        // The first 20 bytes are the outer header, so what follows must be an inner layer with
        // flags 0 and equal input and payload lengths.
        EXPECT_EQ(Text(b).substr(20), Layer(0, data.size(), data.size(), data)) << compress;
    }
    // Applied compression shrinks a repetitive message and marks the layer.
    CPacketFilterChain chain(TestKey(), 128, 0, FILTER_COMPRESS);
    CByteBuffer b;
    const std::string data(10000, 'x');
    b.Assign(data.data(), data.size());
    ASSERT_TRUE(chain.Run(b, FilterDirection::Encode));
    EXPECT_LT(b.GetLength(), 200u);
    // Offset 20 is the start of the inner header, whose first word tells the decoder to inflate.
    EXPECT_EQ(LoadLe32(b.GetData(20)), static_cast<std::uint32_t>(FILTER_COMPRESS));
}

TEST(FilterChain, DecodingRefusesBrokenOrUnexpectedLayers) {
    const std::string msg = "0123456789abcdefghijklmnopq";
    // The message has 27 bytes, so this layer has 47, and its two length fields agree because
    // nothing was compressed.
    const std::string plainInner = Layer(0, msg.size(), msg.size(), msg);
    const std::string packed = Deflated(msg, Z_SYNC_FLUSH);
    const std::string bomb = Deflated(std::string(20u << 20, 'a'), Z_SYNC_FLUSH);
    // Two rows are valid and the rest must be refused. An input length of 0xFFFFFFF0 would read as
    // -16 if taken as signed. The row that inflates beyond its input length declares 10 bytes for
    // a stream that yields 27, so the decoder has to hold the stream to the declared size.
    const struct {
        const char* what;
        std::string bytes;
        DWORD cipher, compress;
        bool ok;
    } cases[] = {
        {"valid cipher layer", Enciphered(plainInner), FILTER_CIPHER, 0, true},
        {"fewer than 20 bytes", Enciphered(plainInner).substr(0, 19), FILTER_CIPHER, 0, false},
        {"empty", "", FILTER_CIPHER, 0, false},
        {"payload length differs", Enciphered(plainInner) + "x", FILTER_CIPHER, 0, false},
        {"plaintext while the cipher is on", Layer(0, plainInner.size(), plainInner.size(), plainInner),
         FILTER_CIPHER, 0, false},
        {"cipher layer while the cipher is off", Enciphered(plainInner), 0, 0, false},
        {"payload not a multiple of 16", Layer(FILTER_CIPHER, 8, 24, std::string(24, 'z')), FILTER_CIPHER, 0, false},
        {"payload of 0", Layer(FILTER_CIPHER, 0, 0, ""), FILTER_CIPHER, 0, false},
        {"input length beyond the payload", Layer(FILTER_CIPHER, 40, 32, std::string(32, 'z')), FILTER_CIPHER, 0, false},
        {"operation bits in the layer flags", Layer(FILTER_CIPHER | 2, 16, 16, std::string(16, 'z')), FILTER_CIPHER, 0,
         false},
        {"negative input length", Layer(FILTER_CIPHER, 0xFFFFFFF0u, 16, std::string(16, 'z')), FILTER_CIPHER, 0, false},
        {"plain layer input differs", Layer(0, 3, 5, "abcde"), 0, 0, false},
        {"compressed while compression is off",
         Enciphered(Layer(FILTER_COMPRESS, msg.size(), packed.size(), packed)), FILTER_CIPHER, 0, false},
        {"valid compressed", Enciphered(Layer(FILTER_COMPRESS, msg.size(), packed.size(), packed)), FILTER_CIPHER,
         FILTER_COMPRESS, true},
        {"garbage deflate stream", Enciphered(Layer(FILTER_COMPRESS, 27, 10, "\x78\x9c\xff\xff\xff\xff\xff\x00\x01\x02")),
         FILTER_CIPHER, FILTER_COMPRESS, false},
        {"truncated deflate stream",
         Enciphered(Layer(FILTER_COMPRESS, msg.size(), packed.size() / 2, packed.substr(0, packed.size() / 2))),
         FILTER_CIPHER, FILTER_COMPRESS, false},
        {"inflates beyond the input length", Enciphered(Layer(FILTER_COMPRESS, 10, packed.size(), packed)),
         FILTER_CIPHER, FILTER_COMPRESS, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes, c.cipher, c.compress), c.ok) << c.what;
    }
    // An inflate bomb claiming a size within the cap, and one claiming more, both fail.
    for (std::size_t claimed : {std::size_t(1000), std::size_t(20u << 20)}) {
        std::string inner = Layer(FILTER_COMPRESS, claimed, bomb.size(), bomb);
        EXPECT_FALSE(Decode(inner, 0, FILTER_COMPRESS)) << claimed;
    }
}

TEST(CipherFilter, ReportsBadKeysAndSizes) {
    CCipherFilter f;
    const BYTE data[32] = {};
    BYTE out[48];
    std::size_t n = 0;
    // AES has key lengths of 128, 192 and 256 bits, so 100 is refused. The next calls leave out
    // the direction, then the cipher flag, and the last passes 17 bytes, which is not a whole
    // number of blocks.
    EXPECT_FALSE(f.Process(TestKey(), 100, data, 16, out, &n, FILTER_CIPHER | FILTER_ENCODE));
    EXPECT_FALSE(f.Process(TestKey(), 128, data, 16, out, &n, FILTER_CIPHER));
    EXPECT_FALSE(f.Process(TestKey(), 128, data, 16, out, &n, FILTER_ENCODE));
    EXPECT_FALSE(f.Process(TestKey(), 128, data, 17, out, &n, FILTER_CIPHER | FILTER_DECODE));
    // Hall records: flags 0x101 and 0x102 on whole blocks, output as long as the input.
    BYTE rec[32];
    ASSERT_TRUE(f.Process(TestKey(), 128, data, 32, rec, &n, 0x101));
    BYTE back[48];
    ASSERT_TRUE(f.Process(TestKey(), 128, rec, 32, back, &n, 0x102));
    EXPECT_EQ(0, std::memcmp(back, data, 32));
    // The constructor has no result to report the bad key length with, so it has to come out as a
    // failed Run.
    CPacketFilterChain chain(TestKey(), 100, FILTER_CIPHER, 0);
    CByteBuffer b;
    b.Assign("abc", 3);
    EXPECT_FALSE(chain.Run(b, FilterDirection::Encode)) << "a bad key length fails the send";
    EXPECT_FALSE(chain.Run(b, 3));
}

// A filter that keeps its last key schedule must compare both the key length and all the key bytes
// before using it again. Comparing only a prefix, or the bytes without the length, would fail
// here.
TEST(CipherFilter, EachKeyEnciphersWithItsOwnScheduleWhenKeysAlternate) {
    // Keys that share their start, and one that differs only in its last byte.
    BYTE keys[4][32];
    for (int i = 0; i < 32; ++i) keys[0][i] = keys[1][i] = keys[2][i] = keys[3][i] = static_cast<BYTE>(7 * i + 1);
    // Byte 15 is the last one a 128-bit key uses, so keys[3] and keys[0] differ as AES-128 keys by
    // a single bit.
    keys[3][15] ^= 0x80;
    const struct {
        const BYTE* key;
        int bits;
    } uses[] = {{keys[0], 128}, {keys[1], 256}, {keys[2], 192}, {keys[3], 128}, {keys[0], 128}, {keys[2], 192}};
    const std::string plain = "thirty-two bytes of plain text!!";
    CCipherFilter f;
    for (const auto& u : uses) {
        // The reference cipher is new for each use, so it cannot hold an earlier key's schedule,
        // while f is shared by all the uses.
        CAesCipher reference;
        ASSERT_TRUE(reference.SetKey(u.key, u.bits));
        // The text is 32 bytes and the buffers have 48, which leaves room for one block beyond it;
        // only the 32 bytes of text are compared.
        BYTE expected[48], got[48], back[48];
        std::size_t n = 0, m = 0;
        ASSERT_TRUE(reference.EncryptEcb(reinterpret_cast<const BYTE*>(plain.data()), 32, expected, &n));
        ASSERT_TRUE(f.Process(u.key, u.bits, reinterpret_cast<const BYTE*>(plain.data()), 32, got, &m,
                              FILTER_CIPHER | FILTER_ENCODE));
        ASSERT_EQ(m, n);
        EXPECT_EQ(0, std::memcmp(got, expected, 32)) << u.bits;
        ASSERT_TRUE(f.Process(u.key, u.bits, got, 32, back, &m, FILTER_CIPHER | FILTER_DECODE));
        EXPECT_EQ(0, std::memcmp(back, plain.data(), 32)) << u.bits;
    }
}

}  // namespace
