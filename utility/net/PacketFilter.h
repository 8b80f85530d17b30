// The packet filter chain: a compression layer (zlib) inside a cipher layer (AES-ECB). Each
// layer wraps its input in a 20-byte header {flags, input length, 0, 0, payload length}.
#pragma once

#include <cstddef>

#include "platform/compat/compat.h"
#include "utility/base/ByteBuffer.h"

enum : DWORD {
    FILTER_ENCODE = 0x1,
    FILTER_DECODE = 0x2,
    FILTER_CIPHER = 0x100,
    FILTER_COMPRESS = 0x400,
};

// Which way a message goes through the chain.
enum class FilterDirection : DWORD {
    Encode = FILTER_ENCODE,  // compression, then cipher
    Decode = FILTER_DECODE,  // cipher, then compression
};

const std::size_t kLayerHeaderBytes = 20;
// The largest message accepted after reassembly or decompression.
const std::size_t kMaxMessageBytes = 16u << 20;

class CCompressFilter {
public:
    virtual ~CCompressFilter() = default;
    // Needs FILTER_COMPRESS and one operation bit. Encoding deflates with sync flushes and
    // never finishes the stream; decoding inflates at most limit bytes and fails on any zlib
    // error. An empty result is a failure.
    bool Process(const BYTE* input, std::size_t length, CByteBuffer& out, DWORD flags,
                 std::size_t limit = kMaxMessageBytes) const;
};

class CCipherFilter {
public:
    virtual ~CCipherFilter() = default;
    // Needs FILTER_CIPHER and one operation bit; AES-ECB (each thread keeps the schedule of
    // the last key it used, so the messages of a connection do not expand the same key again). A null
    // output only computes the out length. False for a key that is not 128, 192 or 256 bits,
    // or a deciphered input that is not a multiple of 16.
    bool Process(const BYTE* key, int keyBits, const BYTE* input, std::size_t length, BYTE* output,
                 std::size_t* outLength, DWORD flags) const;
};

class CPacketFilterChain {
public:
    // The key must outlive the chain (it is not copied).
    CPacketFilterChain(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags);
    virtual ~CPacketFilterChain() = default;

    // Encodes or decodes the message in place. Decoding refuses a layer this chain does not use
    // (plaintext while the cipher is on, compressed data while compression is off), and any
    // header that disagrees with what arrived.
    virtual bool Run(CByteBuffer& buffer, FilterDirection direction);
    // The same with the direction as a number: 1 encodes, 2 decodes, anything else fails.
    bool Run(CByteBuffer& buffer, int direction) {
        return (direction == 1 || direction == 2) && Run(buffer, static_cast<FilterDirection>(direction));
    }
    virtual bool SetParams(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags);
    virtual bool CompressLayer(CByteBuffer& buffer, int direction);
    virtual bool CipherLayer(CByteBuffer& buffer, int direction);

private:
    const BYTE* m_key;
    int m_keyBits;
    DWORD m_cipherFlags;
    DWORD m_compressFlags;
    CCompressFilter m_compress;
    CCipherFilter m_cipher;
};
