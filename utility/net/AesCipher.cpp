/*
 * Implements the AES block cipher with lookup tables that are computed during compilation. SetKey
 * expands a key into encryption round keys and derives the decryption round keys from those.
 * EncryptBlock and DecryptBlock then run a 16-byte block through the rounds, and the ECB methods
 * apply them block by block to a buffer. SetKey must have succeeded before a block method is
 * called directly; the ECB methods test this themselves through HasKey.
 */
#include "utility/net/AesCipher.h"

#include <cstring>

namespace {

// The tables, derived at compile time in GF(2^8) with the polynomial 0x11B.
constexpr BYTE Mul(BYTE a, BYTE b) {
    // Multiplies bit by bit: a is doubled at each step and added (XOR) where b has a bit set. When
    // doubling pushes out the top bit, 0x1B folds it back, so Mul(0x80, 2) is 0x1B.
    BYTE r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = static_cast<BYTE>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return r;
}

// The te tables join byte substitution and column mixing in one lookup, and td does the same for
// the inverse. The first index is the byte's row in its column.
struct Tables {
    BYTE sbox[256];
    BYTE inverse[256];
    DWORD te[4][256];
    DWORD td[4][256];
};

constexpr DWORD Ror8(DWORD w) {
    return (w >> 8) | (w << 24);
}

constexpr Tables BuildTables() {
    Tables t{};
    // Powers of the generator 3 give the multiplicative inverses; then the affine map.
    BYTE power[255] = {};
    BYTE log[256] = {};
    BYTE p = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = p;
        log[p] = static_cast<BYTE>(i);
        // Multiplies by 3 as p + 2p: the sequence runs 1, 3, 5, 15. It visits all 255 nonzero
        // values, so every log entry but that of 0 gets set.
        p = static_cast<BYTE>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
    }
    for (int x = 0; x < 256; ++x) {
        // The inverse of 3^k is 3^(255 - k). The remainder is needed for x = 1, whose log 0 would
        // give index 255, past the end. Zero has no inverse and maps to 0.
        const BYTE inv = x ? power[(255 - log[x]) % 255] : 0;
        BYTE s = inv;
        // XORs the inverse with itself rotated left by 1 to 4 bits. For x = 1 this gives 0x1F, and
        // with 0x63 the S-box value 0x7C.
        for (int i = 1; i <= 4; ++i) s ^= static_cast<BYTE>((inv << i) | (inv >> (8 - i)));
        s ^= 0x63;
        t.sbox[x] = s;
        t.inverse[s] = static_cast<BYTE>(x);
    }
    // Needs the finished inverse table, which the loop above fills in S-box order, hence a second
    // pass.
    for (int x = 0; x < 256; ++x) {
        const BYTE s = t.sbox[x];
        // For x = 0 the S-box gives 0x63, and the word is 0xC66363A5: 2s, s, s, 3s from the top.
        DWORD e = (DWORD(Mul(s, 2)) << 24) | (DWORD(s) << 16) | (DWORD(s) << 8) | Mul(s, 3);
        const BYTE v = t.inverse[x];
        DWORD d = (DWORD(Mul(v, 14)) << 24) | (DWORD(Mul(v, 9)) << 16) | (DWORD(Mul(v, 13)) << 8) | Mul(v, 11);
        // A byte one row lower contributes the same column turned by one byte, so the other three
        // tables are rotations of the first.
        for (int k = 0; k < 4; ++k) {
            t.te[k][x] = e;
            t.td[k][x] = d;
            e = Ror8(e);
            d = Ror8(d);
        }
    }
    return t;
}

constexpr Tables kTables = BuildTables();

// The first byte goes to the top of the word, matching the tables on a host of either byte order.
inline DWORD LoadBe(const BYTE* p) {
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3];
}

inline void StoreBe(BYTE* p, DWORD w) {
    p[0] = BYTE(w >> 24);
    p[1] = BYTE(w >> 16);
    p[2] = BYTE(w >> 8);
    p[3] = BYTE(w);
}

inline DWORD SubWord(DWORD w) {
    const BYTE* s = kTables.sbox;
    return (DWORD(s[w >> 24]) << 24) | (DWORD(s[(w >> 16) & 255]) << 16) | (DWORD(s[(w >> 8) & 255]) << 8) |
           s[w & 255];
}

}  // namespace

bool CAesCipher::SetKey(const BYTE* key, int bits) {
    // Cleared first and set last, so a refused key also disables one set earlier.
    m_rounds = 0;
    if (!key || (bits != 128 && bits != 192 && bits != 256)) return false;
    const int nk = bits / 32;
    // Keys of 4, 6 or 8 words take 10, 12 or 14 rounds, needing 44, 52 or 60 round-key words. The
    // last fills the arrays exactly.
    const int rounds = nk + 6;
    const int words = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i) m_encrypt[i] = LoadBe(key + 4 * i);
    DWORD rcon = 1;
    for (int i = nk; i < words; ++i) {
        DWORD temp = m_encrypt[i - 1];
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            // Doubling in the field keeps the constant within a byte: 0x80 is followed by 0x1B.
            rcon = Mul(static_cast<BYTE>(rcon), 2);
        } else if (nk > 6 && i % nk == 4) {
            // Applies only to 256-bit keys, where a group of eight words gets a second
            // substitution halfway.
            temp = SubWord(temp);
        }
        m_encrypt[i] = m_encrypt[i - nk] ^ temp;
    }
    // The decryption keys: the rounds in reverse, InvMixColumns on the inner ones.
    for (int r = 0; r <= rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            const DWORD w = m_encrypt[4 * (rounds - r) + c];
            if (r == 0 || r == rounds) {
                m_decrypt[4 * r + c] = w;
            } else {
                const BYTE* s = kTables.sbox;
                // The td tables contain the inverse S-box. Sending each key byte through the S-box
                // first cancels it and leaves only the column mixing.
                m_decrypt[4 * r + c] = kTables.td[0][s[w >> 24]] ^ kTables.td[1][s[(w >> 16) & 255]] ^
                                       kTables.td[2][s[(w >> 8) & 255]] ^ kTables.td[3][s[w & 255]];
            }
        }
    }
    m_rounds = rounds;
    return true;
}

void CAesCipher::EncryptBlock(const BYTE in[16], BYTE out[16]) const {
    const DWORD* rk = m_encrypt;
    const auto& te = kTables.te;
    // The whole input is loaded before any output is stored, so both may be the same buffer.
    DWORD s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1];
    DWORD s2 = LoadBe(in + 8) ^ rk[2], s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < m_rounds; ++r) {
        rk += 4;
        // Each new column takes one byte from each of the four old ones, which performs the row
        // shift. The old values must therefore stay intact until t0 to t3 are ready.
        const DWORD t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 255] ^ te[2][(s2 >> 8) & 255] ^ te[3][s3 & 255] ^ rk[0];
        const DWORD t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 255] ^ te[2][(s3 >> 8) & 255] ^ te[3][s0 & 255] ^ rk[1];
        const DWORD t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 255] ^ te[2][(s0 >> 8) & 255] ^ te[3][s1 & 255] ^ rk[2];
        const DWORD t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 255] ^ te[2][(s1 >> 8) & 255] ^ te[3][s2 & 255] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const BYTE* s = kTables.sbox;
    // The last round has no column mixing, so it uses the plain S-box instead of the te tables.
    auto last = [s](DWORD a, DWORD b, DWORD c, DWORD d) {
        return (DWORD(s[a >> 24]) << 24) | (DWORD(s[(b >> 16) & 255]) << 16) | (DWORD(s[(c >> 8) & 255]) << 8) |
               s[d & 255];
    };
    StoreBe(out, last(s0, s1, s2, s3) ^ rk[0]);
    StoreBe(out + 4, last(s1, s2, s3, s0) ^ rk[1]);
    StoreBe(out + 8, last(s2, s3, s0, s1) ^ rk[2]);
    StoreBe(out + 12, last(s3, s0, s1, s2) ^ rk[3]);
}

void CAesCipher::DecryptBlock(const BYTE in[16], BYTE out[16]) const {
    const DWORD* rk = m_decrypt;
    const auto& td = kTables.td;
    DWORD s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1];
    DWORD s2 = LoadBe(in + 8) ^ rk[2], s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < m_rounds; ++r) {
        rk += 4;
        // The rows shift the other way here: column 0 draws on s0, s3, s2, s1.
        const DWORD t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 255] ^ td[2][(s2 >> 8) & 255] ^ td[3][s1 & 255] ^ rk[0];
        const DWORD t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 255] ^ td[2][(s3 >> 8) & 255] ^ td[3][s2 & 255] ^ rk[1];
        const DWORD t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 255] ^ td[2][(s0 >> 8) & 255] ^ td[3][s3 & 255] ^ rk[2];
        const DWORD t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 255] ^ td[2][(s1 >> 8) & 255] ^ td[3][s0 & 255] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const BYTE* v = kTables.inverse;
    auto last = [v](DWORD a, DWORD b, DWORD c, DWORD d) {
        return (DWORD(v[a >> 24]) << 24) | (DWORD(v[(b >> 16) & 255]) << 16) | (DWORD(v[(c >> 8) & 255]) << 8) |
               v[d & 255];
    };
    StoreBe(out, last(s0, s3, s2, s1) ^ rk[0]);
    StoreBe(out + 4, last(s1, s0, s3, s2) ^ rk[1]);
    StoreBe(out + 8, last(s2, s1, s0, s3) ^ rk[2]);
    StoreBe(out + 12, last(s3, s2, s1, s0) ^ rk[3]);
}

bool CAesCipher::EncryptEcb(const BYTE* input, std::size_t n, BYTE* output, std::size_t* outLength) const {
    if (!HasKey()) return false;
    // Set before the test for a null output, so a caller can ask for the size first; 20 bytes give
    // 32.
    if (outLength) *outLength = n - n % 16 + 16;
    if (!output) return true;
    const std::size_t full = n / 16 * 16;
    for (std::size_t i = 0; i < full; i += 16) EncryptBlock(input + i, output + i);
    if (n % 16) {
        BYTE block[16] = {};
        std::memcpy(block, input + full, n % 16);
        EncryptBlock(block, output + full);
    }
    return true;
}

bool CAesCipher::DecryptEcb(const BYTE* input, std::size_t n, BYTE* output, std::size_t* outLength) const {
    if (!HasKey()) return false;
    if (outLength) *outLength = n - n % 16 + 16;
    if (!output) return true;
    // Comes after the size query, which thus accepts any n.
    if (n % 16) return false;
    for (std::size_t i = 0; i < n; i += 16) DecryptBlock(input + i, output + i);
    return true;
}
