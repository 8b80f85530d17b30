#include "utility/net/PacketFilter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/compat/LeReader.h"
#include "utility/net/AesCipher.h"

namespace {

const std::size_t kDeflateRead = 32768;
const std::size_t kDeflateWrite = 4096;
const std::size_t kInflateRead = 1u << 20;

bool Deflate(const BYTE* input, std::size_t length, CByteBuffer& out) {
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    bool ok = true;
    BYTE block[kDeflateWrite];
    for (std::size_t pos = 0; ok && pos < length;) {
        const std::size_t step = std::min(kDeflateRead, length - pos);
        z.next_in = const_cast<BYTE*>(input + pos);
        z.avail_in = static_cast<uInt>(step);
        pos += step;
        do {
            z.next_out = block;
            z.avail_out = sizeof(block);
            const int rc = deflate(&z, Z_SYNC_FLUSH);
            if (rc == Z_BUF_ERROR) break;  // the last block came back exactly full
            if (rc != Z_OK) {
                ok = false;
                break;
            }
            out.Append(block, sizeof(block) - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return ok && out.GetLength() > 0;
}

// The calling thread's inflate stream, reset for each message instead of set up anew: its
// state and window are allocated once per thread, not once per message.
class ThreadInflater {
public:
    ~ThreadInflater() {
        if (m_ready) inflateEnd(&m_z);
    }
    z_stream* Begin() {
        if (m_ready) {
            if (inflateReset(&m_z) == Z_OK) return &m_z;
            inflateEnd(&m_z);
            m_ready = false;
        }
        m_z = z_stream{};
        if (inflateInit(&m_z) != Z_OK) return nullptr;
        m_ready = true;
        return &m_z;
    }

private:
    z_stream m_z{};
    bool m_ready = false;
};

// Inflates straight into the output, which grows in steps up to limit bytes; one byte more
// than the limit would hold is a failure.
bool Inflate(const BYTE* input, std::size_t length, CByteBuffer& out, std::size_t limit) {
    thread_local ThreadInflater inflater;
    z_stream* stream = inflater.Begin();
    if (!stream) return false;
    z_stream& z = *stream;
    bool ok = true, ended = false;
    std::size_t produced = 0;
    // A first guess that holds most messages whole; the limit bounds what a header can ask.
    out.AppendSpace(std::min(limit + 1, 8 * length + 256));
    for (std::size_t pos = 0; ok && !ended && pos < length;) {
        const std::size_t step = std::min(kInflateRead, length - pos);
        z.next_in = const_cast<BYTE*>(input + pos);
        z.avail_in = static_cast<uInt>(step);
        pos += step;
        while (ok && !ended) {
            if (produced == out.GetLength()) {
                if (produced > limit) {
                    ok = false;
                    break;
                }
                out.AppendSpace(std::min(limit + 1, 2 * produced) - produced);
            }
            z.next_out = out.GetData(produced);
            z.avail_out = static_cast<uInt>(out.GetLength() - produced);
            const int rc = inflate(&z, Z_SYNC_FLUSH);
            const std::size_t made = out.GetLength() - produced - z.avail_out;
            produced += made;
            if (rc == Z_STREAM_END) {
                ended = true;
            } else if (rc == Z_BUF_ERROR && made == 0) {
                break;  // this input block is used up
            } else if (rc != Z_OK) {
                ok = false;
            } else if (z.avail_out != 0) {
                break;
            }
        }
    }
    if (produced > limit) ok = false;
    // Bytes behind the end of the stream are not part of it.
    if (ended && (z.avail_in != 0 || z.total_in != length)) ok = false;
    out.Truncate(ok ? produced : 0);
    return ok && produced > 0;
}

void WriteLayerHeader(BYTE header[kLayerHeaderBytes], DWORD flags, std::size_t input, std::size_t payload) {
    std::memset(header, 0, kLayerHeaderBytes);
    StoreLe32(header, flags);
    StoreLe32(header + 4, static_cast<std::uint32_t>(input));
    StoreLe32(header + 16, static_cast<std::uint32_t>(payload));
}

// Wraps the whole buffer unchanged in a header with flags 0.
void WrapUnchanged(CByteBuffer& buffer) {
    BYTE header[kLayerHeaderBytes];
    WriteLayerHeader(header, 0, buffer.GetLength(), buffer.GetLength());
    buffer.Prepend(header, sizeof(header));
}

struct LayerHeader {
    DWORD flags;
    std::size_t input;
    std::size_t payload;
};

// Reads a layer header off the buffer's front; its payload length must be what remains.
bool ReadLayerHeader(const CByteBuffer& buffer, LayerHeader& h) {
    LeReader r(buffer.GetData(), buffer.GetLength());
    std::uint32_t flags = 0, reserved1 = 0, reserved2 = 0;
    std::int32_t input = 0, payload = 0;
    if (!r.ReadU32(flags) || !r.ReadI32(input) || !r.ReadU32(reserved1) || !r.ReadU32(reserved2) ||
        !r.ReadI32(payload)) {
        return false;
    }
    if (input < 0 || payload < 0 || static_cast<std::size_t>(payload) != r.Remaining()) return false;
    h.flags = flags;
    h.input = static_cast<std::size_t>(input);
    h.payload = static_cast<std::size_t>(payload);
    return true;
}

// The schedule of the last key the calling thread used, so the messages of a connection do
// not expand the same key again; threads share nothing. Null for a key that is not 128, 192
// or 256 bits.
const CAesCipher* KeySchedule(const BYTE* key, int bits) {
    struct Last {
        int bits = 0;
        BYTE key[32] = {};
        CAesCipher cipher;
    };
    thread_local Last last;
    if (!key || (bits != 128 && bits != 192 && bits != 256)) return nullptr;
    const std::size_t n = static_cast<std::size_t>(bits / 8);
    if (last.bits != bits || std::memcmp(last.key, key, n) != 0) {
        last.bits = 0;
        if (!last.cipher.SetKey(key, bits)) return nullptr;
        std::memcpy(last.key, key, n);
        last.bits = bits;
    }
    return &last.cipher;
}

}  // namespace

bool CCompressFilter::Process(const BYTE* input, std::size_t length, CByteBuffer& out, DWORD flags,
                              std::size_t limit) const {
    out.Clear();
    if (!(flags & FILTER_COMPRESS) || !input || length == 0) return false;
    if (flags & FILTER_ENCODE) return Deflate(input, length, out);
    if (flags & FILTER_DECODE) return Inflate(input, length, out, limit);
    return false;
}

bool CCipherFilter::Process(const BYTE* key, int keyBits, const BYTE* input, std::size_t length, BYTE* output,
                            std::size_t* outLength, DWORD flags) const {
    if (!(flags & FILTER_CIPHER) || !(flags & (FILTER_ENCODE | FILTER_DECODE))) return false;
    const CAesCipher* aes = KeySchedule(key, keyBits);
    if (!aes) return false;
    if (flags & FILTER_ENCODE) return aes->EncryptEcb(input, length, output, outLength);
    return aes->DecryptEcb(input, length, output, outLength);
}

CPacketFilterChain::CPacketFilterChain(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags)
    : m_key(key), m_keyBits(keyBits), m_cipherFlags(cipherFlags), m_compressFlags(compressFlags) {}

bool CPacketFilterChain::SetParams(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags) {
    m_key = key;
    m_keyBits = keyBits;
    m_cipherFlags = cipherFlags;
    m_compressFlags = compressFlags;
    return true;
}

bool CPacketFilterChain::Run(CByteBuffer& buffer, FilterDirection direction) {
    if (direction == FilterDirection::Encode) return CompressLayer(buffer, 1) && CipherLayer(buffer, 1);
    if (direction == FilterDirection::Decode) return CipherLayer(buffer, 2) && CompressLayer(buffer, 2);
    return false;
}

bool CPacketFilterChain::CompressLayer(CByteBuffer& buffer, int direction) {
    if (direction == 1) {
        CByteBuffer packed;
        const std::size_t n = buffer.GetLength();
        if (m_compressFlags == 0 || !m_compress.Process(buffer.GetData(), n, packed, m_compressFlags | FILTER_ENCODE)) {
            WrapUnchanged(buffer);
            return true;
        }
        BYTE header[kLayerHeaderBytes];
        WriteLayerHeader(header, m_compressFlags, n, packed.GetLength());
        packed.Prepend(header, sizeof(header));
        buffer.Swap(packed);
        return true;
    }
    if (direction != 2) return false;
    LayerHeader h;
    if (!ReadLayerHeader(buffer, h)) return false;
    buffer.Skip(kLayerHeaderBytes);
    if (h.flags == 0) return h.input == h.payload;
    // Compressed data only where this chain compresses, with no operation bits in the header.
    if (!(m_compressFlags & FILTER_COMPRESS) || !(h.flags & FILTER_COMPRESS) ||
        (h.flags & (FILTER_ENCODE | FILTER_DECODE)) || h.input > kMaxMessageBytes) {
        return false;
    }
    CByteBuffer plain;
    if (!m_compress.Process(buffer.GetData(), h.payload, plain, h.flags | FILTER_DECODE, h.input)) return false;
    if (plain.GetLength() != h.input) return false;
    buffer.Swap(plain);
    return true;
}

bool CPacketFilterChain::CipherLayer(CByteBuffer& buffer, int direction) {
    if (direction == 1) {
        const std::size_t n = buffer.GetLength();
        if (m_cipherFlags == 0) {
            WrapUnchanged(buffer);
            return true;
        }
        std::size_t c = 0;
        if (!m_cipher.Process(m_key, m_keyBits, nullptr, n, nullptr, &c, m_cipherFlags | FILTER_ENCODE)) return false;
        CByteBuffer out;
        BYTE* header = out.AppendSpace(kLayerHeaderBytes + c);
        std::memset(header + kLayerHeaderBytes + c - 16, 0, 16);  // the padding block
        if (!m_cipher.Process(m_key, m_keyBits, buffer.GetData(), n, header + kLayerHeaderBytes, &c,
                              m_cipherFlags | FILTER_ENCODE)) {
            return false;
        }
        WriteLayerHeader(header, m_cipherFlags, n, c);
        buffer.Swap(out);
        return true;
    }
    if (direction != 2) return false;
    LayerHeader h;
    if (!ReadLayerHeader(buffer, h)) return false;
    const bool cipherOn = (m_cipherFlags & FILTER_CIPHER) != 0;
    if (!cipherOn) {
        // This chain does not encipher: only an unapplied layer is accepted.
        if (h.flags != 0 || h.input != h.payload) return false;
        buffer.Skip(kLayerHeaderBytes);
        return true;
    }
    if (!(h.flags & FILTER_CIPHER) || (h.flags & (FILTER_ENCODE | FILTER_DECODE)) || h.payload == 0 ||
        h.payload % 16 != 0 || h.input > h.payload) {
        return false;
    }
    // Deciphered in place: each block is read whole before it is written.
    std::size_t length = 0;
    BYTE* payload = buffer.GetData(kLayerHeaderBytes);
    if (!m_cipher.Process(m_key, m_keyBits, payload, h.payload, payload, &length, h.flags | FILTER_DECODE)) {
        return false;
    }
    buffer.Skip(kLayerHeaderBytes);
    buffer.Truncate(h.input);
    return true;
}
