/*
 * Manages the heap body of a message record and turns records and origins into little-endian
 * bytes, or an origin back from them. A copied record gets its body through SetPacketBody, which
 * frees whatever block the record points to before it allocates. Each integer is stored at its own
 * offset, so the wire form does not depend on struct layout.
 */
#include "utility/net/PacketRecord.h"

#include <cstring>

#include "platform/compat/LeReader.h"

void FreePacketBody(PacketRecord* record) {
    if (!record || !record->body) return;
    delete[] record->body;
    record->body = nullptr;
}

void SetPacketBody(PacketRecord* record, const void* bytes, std::size_t length) {
    FreePacketBody(record);
    record->length = static_cast<LONG>(length);
    if (length == 0) return;
    record->body = new BYTE[length];
    std::memcpy(record->body, bytes, length);
}

void CopyPacketRecord(PacketRecord* destination, const PacketRecord* source) {
    if (!destination || !source) return;
    *destination = *source;
    // The struct copy brought the source's pointer along; left in place, SetPacketBody would free
    // the source's body.
    destination->body = nullptr;
    const std::size_t n = source->length > 0 && source->body ? static_cast<std::size_t>(source->length) : 0;
    SetPacketBody(destination, source->body, n);
}

void FlattenPacketRecord(const PacketRecord& record, CByteBuffer& out) {
    BYTE head[kRecordHeadBytes];
    // A length without a body, or a negative one, goes out as 0, so the field matches what
    // follows: a 5-byte body gives 28 + 5 = 33 bytes.
    const LONG fields[7] = {record.head0, record.code,  record.head2, record.head3,
                            record.head4, record.head5, record.length > 0 && record.body ? record.length : 0};
    for (int i = 0; i < 7; ++i) StoreLe32(head + 4 * i, static_cast<std::uint32_t>(fields[i]));
    out.Assign(head, sizeof(head));
    if (fields[6] > 0) out.Append(record.body, static_cast<std::size_t>(fields[6]));
}

void StoreOrigin(const MessageOrigin& origin, BYTE out[kOriginBytes]) {
    const DWORD fields[6] = {origin.socket,       origin.sequence,  origin.replyWanted,
                             origin.connectionId, origin.reserved1, origin.reserved2};
    for (int i = 0; i < 6; ++i) StoreLe32(out + 4 * i, fields[i]);
}

void LoadOrigin(const BYTE in[kOriginBytes], MessageOrigin& origin) {
    origin.socket = LoadLe32(in);
    origin.sequence = LoadLe32(in + 4);
    origin.replyWanted = LoadLe32(in + 8);
    origin.connectionId = LoadLe32(in + 12);
    origin.reserved1 = LoadLe32(in + 16);
    origin.reserved2 = LoadLe32(in + 20);
}
