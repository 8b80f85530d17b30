/*
 * Computes MD5 digests of data that arrives in pieces of any size. A context goes through Md5Init,
 * any number of Md5Update calls and one Md5Final, which leaves the result in its digest field.
 * Md5Update keeps the bytes of an unfinished block in the buffer and hands each full 64 bytes to
 * Md5Transform, which mixes them into the state. The bit count also tells how full the buffer is.
 */
#include "utility/base/Md5.h"

#include <cstring>

#include "platform/compat/LeReader.h"

namespace {

// n must stay within 1 to 31, as a shift by 32 is undefined; the table holds 4 to 23.
inline DWORD Rotl(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-step shift amounts and the sine-derived constants of RFC 1321, in step order.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one block into the state. The words are read as little-endian on any machine, and the old
// state is added at the end, so each block depends on those before it.
void Md5Transform(DWORD state[4], const BYTE block[64]) {
    DWORD x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
    DWORD a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        DWORD f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round visits all 16 words in its own order: here steps 16, 17 and 18 take words
            // 1, 6 and 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Unsigned arithmetic wraps modulo 2^32, as the algorithm requires.
        const DWORD next = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void Md5Init(Md5Context* context, const DWORD* initial) {
    static const DWORD kInitial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    // Clears the context before the copy, so initial must not point into the same context.
    std::memset(context, 0, sizeof(*context));
    std::memcpy(context->state, initial ? initial : kInitial, sizeof(context->state));
}

void Md5Update(Md5Context* context, const void* bytes, std::size_t length) {
    const BYTE* in = static_cast<const BYTE*>(bytes);
    // Taken from the old count, so it must come before the update below. After 70 bytes the count
    // is 560 bits, and 70 & 63 gives 6 buffered bytes.
    std::size_t used = (context->count[0] >> 3) & 63;
    const unsigned long long bits = (static_cast<unsigned long long>(context->count[1]) << 32 |
                                     context->count[0]) +
                                    (static_cast<unsigned long long>(length) << 3);
    context->count[0] = static_cast<DWORD>(bits);
    context->count[1] = static_cast<DWORD>(bits >> 32);
    // Tops up a partly filled block first; if it is still short, the bytes just wait in the
    // buffer.
    if (used) {
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context->buffer + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used < 64) return;
        Md5Transform(context->state, context->buffer);
    }
    // Whole blocks are hashed straight from the input, and the rest, under 64 bytes, starts a
    // fresh buffer.
    for (; length >= 64; in += 64, length -= 64) Md5Transform(context->state, in);
    if (length) std::memcpy(context->buffer, in, length);
}

void Md5Final(Md5Context* context) {
    // The message length is saved before padding, because the Md5Update calls below raise the
    // count.
    BYTE bits[8];
    StoreLe32(bits, context->count[0]);
    StoreLe32(bits + 4, context->count[1]);
    const std::size_t used = (context->count[0] >> 3) & 63;
    static const BYTE kPadding[64] = {0x80};
    // Pads to 56 bytes modulo 64, leaving 8 for the length. With 3 bytes used it adds 53; with 60
    // used it adds 60 and spills into another block. At least the 0x80 byte is always added.
    Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, bits, 8);
    for (int i = 0; i < 4; ++i) StoreLe32(context->digest + 4 * i, context->state[i]);
}

// The high half of a byte comes first, so 0x4F becomes "4f"; text already present is kept.
void AppendHex(const void* bytes, std::size_t count, std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    const BYTE* p = static_cast<const BYTE*>(bytes);
    text.reserve(text.size() + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[p[i] >> 4]);
        text.push_back(kDigits[p[i] & 15]);
    }
}
