/*
 * Turns a record into frames ready to send, and received bytes back into a record. On the way out
 * EncodeMessage flattens and filters the record and cuts it into length-prefixed chunks, then
 * AppendFrames wraps each chunk in a frame. On the way in CheckFrame tests a single frame,
 * AppendPiece gathers the chunks behind an origin, and UnpackMessage joins, decodes and parses
 * them. The filter settings have to match on both sides.
 */
#include "utility/net/WireFormat.h"

#include <cstring>
#include <memory>
#include <new>

#include "utility/base/Crc32.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/net/PacketFilter.h"

const char kGreetingText[] = "Hello! Mave Tronkel.";

void StorePieceHeader(const PieceHeader& h, BYTE out[kPieceHeaderBytes]) {
    // The fields leave gaps, such as bytes 16 to 23 and 36 to 39; clearing first sends those as 0
    // instead of stray memory.
    std::memset(out, 0, kPieceHeaderBytes);
    StoreLe32(out + 0, h.kind);
    StoreLe32(out + 4, h.serial);
    StoreLe32(out + 8, h.crcFlag);
    StoreLe32(out + 12, h.crc);
    StoreLe32(out + 24, h.sequence);
    StoreLe32(out + 28, h.index);
    StoreLe32(out + 32, h.last);
    StoreLe32(out + 40, h.replyWanted);
}

void LoadPieceHeader(const BYTE in[kPieceHeaderBytes], PieceHeader& h) {
    h.kind = LoadLe32(in + 0);
    h.serial = LoadLe32(in + 4);
    h.crcFlag = LoadLe32(in + 8);
    h.crc = LoadLe32(in + 12);
    h.sequence = LoadLe32(in + 24);
    h.index = LoadLe32(in + 28);
    h.last = LoadLe32(in + 32);
    h.replyWanted = LoadLe32(in + 40);
}

// Writes [k][k bytes] units and returns their number. 2500 bytes with maxPiece 1000 give units of
// 1000, 1000 and 500, so 3 units in 2512 bytes. An empty source gives 0, and so does a maxPiece
// out of range, which leaves the source unread.
int SplitPieces(CByteBuffer& source, CByteBuffer& destination, std::size_t maxPiece) {
    destination.Clear();
    if (maxPiece == 0 || maxPiece > kMaxPieceBytes) return 0;
    int units = 0;
    const std::size_t n = source.GetLength();
    destination.EnsureCapacity(n + (n / maxPiece + 1) * 4);
    for (std::size_t pos = 0; pos < n; pos += maxPiece, ++units) {
        const std::size_t k = n - pos < maxPiece ? n - pos : maxPiece;
        BYTE length[4];
        StoreLe32(length, static_cast<std::uint32_t>(k));
        destination.Append(length, 4);
        destination.Append(source.GetData(pos), k);
    }
    source.Skip(n);
    return units;
}

namespace {

// The reverse of SplitPieces. One bad unit voids the whole result: it returns 0 with an empty
// destination, so no caller sees half a message.
int JoinUnits(const BYTE* data, std::size_t length, CByteBuffer& destination, std::size_t maxPiece) {
    destination.Clear();
    destination.EnsureCapacity(length);
    LeReader r(data, length);
    int units = 0;
    while (r.Remaining() > 0) {
        std::int32_t k = 0;
        if (!r.ReadI32(k)) break;
        // k is read as signed, so a length with the top bit set is negative and refused here
        // before the cast. Zero is refused too, as SplitPieces writes no empty unit.
        if (k <= 0 || static_cast<std::size_t>(k) > maxPiece) {
            WriteLog("packet length error! len = %ld", static_cast<long>(k));
            units = 0;
            break;
        }
        if (!r.Has(static_cast<std::size_t>(k))) {
            WriteLog("packet length error! len = %ld", static_cast<long>(k));
            units = 0;
            break;
        }
        try {
            destination.Append(r.Current(), static_cast<std::size_t>(k));
        } catch (const std::bad_alloc&) {
            WriteLog("packet decompose error! len = %ld", static_cast<long>(k));
            units = 0;
            break;
        }
        r.Skip(static_cast<std::size_t>(k));
        ++units;
    }
    // Catches a tail of 1 to 3 bytes, which leaves the loop with good units already counted.
    if (!r.Ok()) units = 0;
    if (units == 0) destination.Clear();
    return units;
}

}  // namespace

int JoinPieces(CByteBuffer& source, CByteBuffer& destination, std::size_t maxPiece) {
    const int units = JoinUnits(source.GetData(), source.GetLength(), destination, maxPiece);
    // The source is used up even when the join failed.
    source.Skip(source.GetLength());
    return units;
}

void AppendPiece(CByteBuffer& buffer, const PieceHeader& header, const MessageOrigin& origin, const BYTE* chunk,
                 std::size_t k) {
    // [origin][k] on the first piece, [k] on the others; then the chunk.
    BYTE head[kOriginBytes + 4];
    StoreOrigin(origin, head);
    StoreLe32(head + kOriginBytes, static_cast<std::uint32_t>(k));
    // Index 1 replaces whatever the buffer held, so a new message discards an unfinished one.
    // Later pieces are appended blindly; the caller has to pass them in index order, as
    // AcceptPiece does.
    if (header.index == 1) {
        buffer.Assign(head, sizeof(head));
    } else {
        buffer.Append(head + kOriginBytes, 4);
    }
    buffer.Append(chunk, k);
}

// The filters run over the whole message before it is split, so a single chunk cannot be decoded
// alone. False when a filter fails or no chunk results.
bool EncodeMessage(const PacketRecord& record, const FilterSettings& settings, CByteBuffer& chunks) {
    CByteBuffer message;
    FlattenPacketRecord(record, message);
    CPacketFilterChain chain(settings.key, settings.keyBits, settings.cipherFlags, settings.compressFlags);
    if (!chain.Run(message, FilterDirection::Encode)) return false;
    return SplitPieces(message, chunks, settings.maxPiece) > 0;
}

// Appends one frame per chunk and returns the count. The base header supplies what the frames
// share, such as the sequence; the index restarts at 1 for each message, while the serial runs on
// through the shared counter.
int AppendFrames(const CByteBuffer& chunks, const PieceHeader& base, std::atomic<DWORD>& serial, bool crc,
                 CByteBuffer& out) {
    LeReader r(chunks.GetData(), chunks.GetLength());
    int frames = 0;
    std::uint32_t k = 0;
    while (r.ReadU32(k) && r.Has(k)) {
        PieceHeader h = base;
        h.serial = ++serial;
        h.index = static_cast<DWORD>(frames + 1);
        h.crcFlag = 0;
        h.crc = 0;
        const BYTE* chunk = r.Current();
        r.Skip(k);
        // Tested after the skip, so only the chunk that ends the list is marked last.
        h.last = r.Remaining() == 0 ? 1 : 0;
        BYTE* frame = out.AppendSpace(kFrameOverhead + k);
        // The length leaves out its own 4 bytes: a chunk of 100 gives 52 + 4 + 100 = 156 in a
        // frame of 160.
        StoreLe32(frame, static_cast<std::uint32_t>(kPieceHeaderBytes + 4 + k));
        StorePieceHeader(h, frame + 4);
        StoreLe32(frame + 4 + kPieceHeaderBytes, k);
        std::memcpy(frame + kFrameOverhead, chunk, k);
        if (crc) {
            // Over the whole frame with both CRC fields still 0.
            StoreLe32(frame + 4 + 12, Crc32(frame, kFrameOverhead + k));
            // Set after the checksum is taken, because CheckFrame computes it with this flag as 0.
            StoreLe32(frame + 4 + 8, 1);
        }
        ++frames;
    }
    return frames;
}

// Expects exactly one whole frame, its length field included. On failure reason, when given,
// receives a fixed text that needs no freeing.
bool CheckFrame(const BYTE* frame, std::size_t length, std::size_t maxPiece, const char** reason) {
    const char* unused = nullptr;
    const char*& why = reason ? *reason : unused;
    if (length < 4 + kMinFrameLength) {
        why = "frame too short";
        return false;
    }
    const std::uint32_t l = LoadLe32(frame);
    if (l < kMinFrameLength || l > maxPiece + 56 || l + 4 != length) {
        why = "frame length out of range";
        return false;
    }
    // 56 is the 52-byte piece header plus the 4-byte chunk length, so both lengths must agree on
    // k.
    if (LoadLe32(frame + 4 + kPieceHeaderBytes) != l - 56) {
        why = "chunk length differs from the frame length";
        return false;
    }
    const BYTE* header = frame + 4;
    if (LoadLe32(header + 8) != 0) {
        // Repeats the sender's checksum without changing the frame: 12 bytes up to the flag, 8
        // zeros in place of flag and CRC, then the rest from byte 20. For a frame of 160 that is
        // 12 + 8 + 140.
        BYTE zero[8] = {};
        DWORD crc = Crc32(frame, 12);
        crc = Crc32Continue(crc, zero, 8);
        crc = Crc32Continue(crc, frame + 20, length - 20);
        if (crc != LoadLe32(header + 12)) {
            why = "CRC-32 mismatch";
            return false;
        }
    }
    return true;
}

// Either pointer may be null. The body goes first, while the record that points to it still
// exists.
void FreeMessage(MessageOrigin* origin, PacketRecord* record) {
    delete origin;
    if (record) {
        FreePacketBody(record);
        delete record;
    }
}

// Undoes EncodeMessage on the layout AppendPiece builds. On success the caller owns both objects
// and can release them with FreeMessage; on failure both outputs given are null.
bool UnpackMessage(const BYTE* bytes, std::size_t length, MessageOrigin** origin, PacketRecord** record,
                   const FilterSettings& settings) {
    if (origin) *origin = nullptr;
    if (record) *record = nullptr;
    if (!bytes || length < kOriginBytes || !origin || !record) return false;
    // Held by a smart pointer so that the early returns below free it.
    std::unique_ptr<MessageOrigin> o(new MessageOrigin);
    LoadOrigin(bytes, *o);
    CByteBuffer message;
    if (JoinUnits(bytes + kOriginBytes, length - kOriginBytes, message, settings.maxPiece) == 0) return false;
    CPacketFilterChain chain(settings.key, settings.keyBits, settings.cipherFlags, settings.compressFlags);
    if (!chain.Run(message, FilterDirection::Decode)) return false;
    LeReader r(message.GetData(), message.GetLength());
    PacketRecord p{};
    std::int32_t fields[7] = {};
    for (std::int32_t& f : fields) {
        if (!r.ReadI32(f)) return false;
    }
    // The seventh field is the body length. It is checked against the bytes that remain before any
    // are copied.
    if (fields[6] < 0 || static_cast<std::size_t>(fields[6]) > r.Remaining()) return false;
    p.head0 = fields[0];
    p.code = fields[1];
    p.head2 = fields[2];
    p.head3 = fields[3];
    p.head4 = fields[4];
    p.head5 = fields[5];
    std::unique_ptr<PacketRecord> rec(new PacketRecord(p));
    rec->body = nullptr;
    SetPacketBody(rec.get(), r.Current(), static_cast<std::size_t>(fields[6]));
    *origin = o.release();
    *record = rec.release();
    return true;
}

void BuildGreeting(const char* text, CByteBuffer& out) {
    // The terminating zero is counted and sent: the 20 characters of kGreetingText give a length
    // of 21 and 25 bytes in all.
    const std::size_t g = std::strlen(text) + 1;
    BYTE length[4];
    StoreLe32(length, static_cast<std::uint32_t>(g));
    out.Assign(length, 4);
    out.Append(text, g);
}
