// What travels on the connection: messages through the filter chain, cut into chunks, each
// chunk in a transport frame [L = 56 + k][52-byte piece header][k][chunk] with an optional
// CRC-32; and the greeting [g][g bytes] sent once before any frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/compat/compat.h"
#include "utility/base/ByteBuffer.h"
#include "utility/net/PacketRecord.h"

const std::size_t kMaxPieceBytes = 4000;
const std::size_t kPieceHeaderBytes = 52;
const std::size_t kFrameOverhead = 4 + kPieceHeaderBytes + 4;  // length field, header, chunk length
const std::size_t kMinFrameLength = 57;

enum : DWORD {
    PIECE_START = 1,  // a request from the client, a notification from the server
    PIECE_REPLY = 2,
};

// The text this client greets the server with (its terminating zero is sent too).
extern const char kGreetingText[];

struct PieceHeader {
    DWORD kind;
    DWORD serial;
    DWORD crcFlag;
    DWORD crc;
    DWORD sequence;
    DWORD index;
    DWORD last;
    DWORD replyWanted;
};

void StorePieceHeader(const PieceHeader& header, BYTE out[kPieceHeaderBytes]);
void LoadPieceHeader(const BYTE in[kPieceHeaderBytes], PieceHeader& header);

// The filter settings of a connection.
struct FilterSettings {
    const BYTE* key;
    int keyBits;
    DWORD cipherFlags;
    DWORD compressFlags;
    std::size_t maxPiece;  // 1 to 4000
};

// Moves the source's bytes into units [4-byte k][k bytes] of at most maxPiece bytes;
// returns the number of units (0 for an empty source).
int SplitPieces(CByteBuffer& source, CByteBuffer& destination, std::size_t maxPiece);
// Appends the chunks of the source's units in order; 0 on a unit whose length is not positive
// or above maxPiece (logged), on a torn unit, or for no units at all.
int JoinPieces(CByteBuffer& source, CByteBuffer& destination, std::size_t maxPiece);

// The reassembly step: with index 1 the buffer is cleared and the origin written first; then
// [k][chunk] is appended.
void AppendPiece(CByteBuffer& buffer, const PieceHeader& header, const MessageOrigin& origin, const BYTE* chunk,
                 std::size_t k);

// Flattens the record, runs the filters (direction 1) and splits: the chunk list.
bool EncodeMessage(const PacketRecord& record, const FilterSettings& settings, CByteBuffer& chunks);

// Appends one frame per unit of the chunk list: the header's kind, sequence and reply-wanted
// flag; the serial taken from the counter per piece (first value 1); index and last flag set
// here; a CRC-32 when crc is true. Returns the number of frames.
int AppendFrames(const CByteBuffer& chunks, const PieceHeader& header, std::atomic<DWORD>& serial, bool crc,
                 CByteBuffer& out);

// Checks a whole frame (its 4 length bytes and L bytes): length range, chunk length L - 56,
// and the CRC-32 when its flag is set. On failure reason names the check.
bool CheckFrame(const BYTE* frame, std::size_t length, std::size_t maxPiece, const char** reason);

// The receiving half: origin, join, filters (direction 2), the record. On success the caller
// owns a new heap origin and a new heap record with its body; on failure nothing is returned.
bool UnpackMessage(const BYTE* bytes, std::size_t length, MessageOrigin** origin, PacketRecord** record,
                   const FilterSettings& settings);
// Frees what UnpackMessage or a connection event handed out.
void FreeMessage(MessageOrigin* origin, PacketRecord* record);

// [g][g bytes] for a greeting text (with its terminating zero).
void BuildGreeting(const char* text, CByteBuffer& out);
