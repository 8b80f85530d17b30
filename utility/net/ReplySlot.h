// The one reply slot of a peer: the awaited sequence, the reply being assembled and the
// completed reply with its sequence, all under one lock, so a late reply to a request that
// timed out can never be taken as the answer of the next one.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/compat/compat.h"
#include "utility/base/ByteBuffer.h"
#include "utility/net/PacketRecord.h"
#include "utility/net/WireFormat.h"

class CReplySlot {
public:
    CReplySlot() = default;
    CReplySlot(const CReplySlot&) = delete;
    CReplySlot& operator=(const CReplySlot&) = delete;
    ~CReplySlot();

    // Awaits the sequence: drops a partial and a stored reply, counts no piece yet.
    void Begin(DWORD sequence);

    enum class Piece {
        Taken,      // appended; more pieces follow
        Completed,  // the last piece: assembled holds the origin and the chunk list
        Dropped,    // a late piece of an older exchange, or a repeat
        Broken,     // nothing awaited, a newer sequence, a gap, or too large (the slot is reset
                    // and the waiter of a broken reply woken)
    };
    // The reply piece handling; origin is written in front of the first piece.
    Piece AcceptPiece(const PieceHeader& header, const BYTE* chunk, std::size_t k, const MessageOrigin& origin,
                      CByteBuffer& assembled, const char** reason);

    // Stores the unpacked reply of the sequence (taking its body) when that sequence is still
    // awaited, and wakes the waiter; false (the record untouched) otherwise.
    bool Complete(DWORD sequence, PacketRecord& record);

    // Gives up the awaited reply of the sequence, which arrived but could not be read: its
    // waiter returns Broken. Nothing happens for a sequence that is not awaited.
    void Fail(DWORD sequence);

    enum class Wait { Replied, TimedOut, Closed, Broken };
    // Waits for the reply of the sequence; on Replied the caller owns reply's body. Broken: the
    // reply broke the protocol and will not come.
    Wait WaitFor(DWORD sequence, DWORD timeoutMs, PacketRecord& reply);

    // Wakes every waiter (they return Closed) and refuses new waits until Reopen.
    void Close();
    void Reopen();

    void GetState(DWORD& awaited, DWORD& received) const;

private:
    void ResetLocked(DWORD sequence);
    // Gives up the awaited reply: its waiter returns Broken.
    void BreakLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    DWORD m_awaited = 0;
    DWORD m_received = 0;
    CByteBuffer m_assembly;
    bool m_hasReply = false;
    DWORD m_replySequence = 0;
    DWORD m_brokenSequence = 0;
    PacketRecord m_reply{};
    bool m_closed = false;
};
