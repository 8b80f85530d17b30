// A message in memory and where it came from.
#pragma once

#include <cstddef>

#include "platform/compat/compat.h"
#include "utility/base/ByteBuffer.h"

// A message: six head integers, the signed body length and the body (a heap block of exactly
// length bytes made with new BYTE[], or null when the length is 0). The holder owns the body.
struct PacketRecord {
    LONG head0;   // reserved, 0 in what the client builds
    LONG code;    // request, result or notification code
    LONG head2;   // four further integers, passed on unchanged
    LONG head3;
    LONG head4;
    LONG head5;
    LONG length;
    BYTE* body;
};

// Where a received message (or a connection event) came from.
struct MessageOrigin {
    DWORD socket;
    DWORD sequence;
    DWORD replyWanted;
    DWORD connectionId;
    DWORD reserved1;
    DWORD reserved2;
};

enum : LONG {
    CONNECTION_CLOSED = 1,  // code of the event: the other side closed the connection
    CONNECTION_ERROR = 2,   // a socket error, or a frame or message that broke the protocol
};

const std::size_t kRecordHeadBytes = 28;  // six head integers and the length, on the wire
const std::size_t kOriginBytes = 24;

// Frees the body and sets the pointer to null; a null record or body does nothing.
void FreePacketBody(PacketRecord* record);
// The destination gets the head and length and a fresh copy of the body. It must hold no body.
void CopyPacketRecord(PacketRecord* destination, const PacketRecord* source);
// Gives the record a fresh copy of the bytes as its body (frees the one it had).
void SetPacketBody(PacketRecord* record, const void* bytes, std::size_t length);

// The flattened record: the 24-byte head, the 4-byte length, the body.
void FlattenPacketRecord(const PacketRecord& record, CByteBuffer& out);
// The origin in its wire layout.
void StoreOrigin(const MessageOrigin& origin, BYTE out[kOriginBytes]);
void LoadOrigin(const BYTE in[kOriginBytes], MessageOrigin& origin);
