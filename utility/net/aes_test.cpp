/*
 * Checks the AES cipher against known answers, refused keys, buffer edges and random data. Each
 * check sets a key on a fresh cipher first, since without an accepted key even a size query must
 * fail. Encrypted output is fed back through decryption, so the two directions are tested against
 * each other, while the fixed vectors show that both follow the standard and are not merely each
 * other's inverse.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "utility/base/Md5.h"
#include "utility/net/AesCipher.h"

namespace {

std::vector<BYTE> Hex(const std::string& s) {
    std::vector<BYTE> out;
    // Takes two digits at a time; an odd last digit is dropped, so "0a1" gives the single byte
    // 0x0A.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<BYTE>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const BYTE* p, std::size_t n) {
    std::string s;
    AppendHex(p, n, s);
    return s;
}

TEST(Aes, Fips197AppendixCVectors) {
    const struct {
        int bits;
        const char* cipher;
    } cases[] = {
        {128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {256, "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::vector<BYTE> plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& c : cases) {
        std::vector<BYTE> key(c.bits / 8);
        // The key bytes count up from 0: 16, 24 or 32 of them for 128, 192 or 256 bits.
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<BYTE>(i);
        CAesCipher aes;
        ASSERT_TRUE(aes.SetKey(key.data(), c.bits));
        BYTE out[16], back[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.cipher) << c.bits;
        aes.DecryptBlock(out, back);
        EXPECT_EQ(ToHex(back, 16), "00112233445566778899aabbccddeeff") << c.bits;
    }
}

TEST(Aes, RefusesOtherKeyLengths) {
    const BYTE key[32] = {};
    // Holds both neighbours of 128 and 256. The array has only 32 bytes, so 512 must be refused
    // before the key is read.
    for (int bits : {0, 64, 100, 127, 129, 160, 224, 255, 257, 512}) {
        CAesCipher aes;
        EXPECT_FALSE(aes.SetKey(key, bits)) << bits;
        std::size_t n = 0;
        EXPECT_FALSE(aes.EncryptEcb(key, 16, nullptr, &n)) << bits;
    }
    CAesCipher aes;
    EXPECT_FALSE(aes.SetKey(nullptr, 128));
}

TEST(Aes, EcbSizesAndWrittenBytes) {
    const BYTE key[16] = {1, 2, 3};
    CAesCipher aes;
    ASSERT_TRUE(aes.SetKey(key, 128));
    const struct {
        // The reported size is (n / 16 + 1) * 16, a whole extra block when n is a multiple of 16,
        // but only n rounded up to 16 is written: 16 bytes report 32 and write 16.
        std::size_t n, reported, written;
    } cases[] = {{0, 16, 0}, {15, 16, 16}, {16, 32, 16}, {17, 32, 32}, {544, 560, 544}};
    for (const auto& c : cases) {
        std::vector<BYTE> in(c.n, 0x5A), out(c.reported + 16, 0xEE);
        std::size_t size = 0;
        ASSERT_TRUE(aes.EncryptEcb(in.data(), c.n, nullptr, &size));
        EXPECT_EQ(size, c.reported) << c.n;
        ASSERT_TRUE(aes.EncryptEcb(in.data(), c.n, out.data(), &size));
        // Everything past the written part must still hold the 0xEE fill, including the reported
        // block that is not written.
        for (std::size_t i = c.written; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.n << " at " << i;
        // A partial last block is filled with zeros: 17 bytes come back as 32, the last 15 of them
        // zero.
        std::vector<BYTE> back(c.written + 16, 0), padded(c.written, 0);
        std::copy(in.begin(), in.end(), padded.begin());
        ASSERT_TRUE(aes.DecryptEcb(out.data(), c.written, back.data(), &size));
        back.resize(c.written);
        EXPECT_EQ(back, padded) << c.n;
    }
    // A hall record enciphered in place keeps its length and comes back.
    std::vector<BYTE> record(544);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<BYTE>(i * 13);
    const std::vector<BYTE> original = record;
    std::size_t size = 0;
    ASSERT_TRUE(aes.EncryptEcb(record.data(), record.size(), record.data(), &size));
    EXPECT_NE(record, original);
    ASSERT_TRUE(aes.DecryptEcb(record.data(), record.size(), record.data(), &size));
    EXPECT_EQ(record, original);
    BYTE out[32];
    EXPECT_FALSE(aes.DecryptEcb(original.data(), 17, out, &size)) << "a partial block is refused";
}

TEST(Aes, RandomRoundTrips) {
    std::mt19937 rng(1234);
    for (int bits : {128, 192, 256}) {
        for (int round = 0; round < 20; ++round) {
            // One to 20 whole blocks, 16 to 320 bytes, so no padding enters the comparison; the
            // fixed seed repeats the same data on each run.
            std::vector<BYTE> key(bits / 8), data(16 * (1 + rng() % 20));
            for (BYTE& b : key) b = static_cast<BYTE>(rng());
            for (BYTE& b : data) b = static_cast<BYTE>(rng());
            CAesCipher aes;
            ASSERT_TRUE(aes.SetKey(key.data(), bits));
            std::vector<BYTE> enc(data.size() + 16), dec(data.size() + 16);
            std::size_t n = 0;
            ASSERT_TRUE(aes.EncryptEcb(data.data(), data.size(), enc.data(), &n));
            ASSERT_TRUE(aes.DecryptEcb(enc.data(), data.size(), dec.data(), &n));
            EXPECT_TRUE(std::equal(data.begin(), data.end(), dec.begin())) << bits;
        }
    }
}

}  // namespace
