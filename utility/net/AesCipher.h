// AES (128-, 192- and 256-bit keys), table-driven, with zero-padded ECB over buffers.
#pragma once

#include <cstddef>

#include "platform/compat/compat.h"

class CAesCipher {
public:
    CAesCipher() = default;
    virtual ~CAesCipher() = default;

    // Takes a key of exactly 128, 192 or 256 bits; any other length is refused (false) and
    // leaves the object without a usable key.
    virtual bool SetKey(const BYTE* key, int bits);
    virtual void EncryptBlock(const BYTE in[16], BYTE out[16]) const;
    virtual void DecryptBlock(const BYTE in[16], BYTE out[16]) const;

    bool HasKey() const { return m_rounds != 0; }

    // Out length n - n % 16 + 16. A null output only reports the length. The full blocks are
    // enciphered; a tail of 1 to 15 bytes is padded with zeros into one more block.
    // False without a key.
    bool EncryptEcb(const BYTE* input, std::size_t n, BYTE* output, std::size_t* outLength) const;
    // The same out length; deciphers the n / 16 full blocks. False without a key, or for an n
    // that is not a multiple of 16 (with an output).
    bool DecryptEcb(const BYTE* input, std::size_t n, BYTE* output, std::size_t* outLength) const;

private:
    int m_rounds = 0;
    DWORD m_encrypt[60] = {};
    DWORD m_decrypt[60] = {};
};
