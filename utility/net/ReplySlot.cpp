/*
 * Hands one reply from the thread that receives pieces to the thread that waits for it. Begin
 * names the sequence, AcceptPiece gathers its pieces into one block, Complete stores the record
 * unpacked from that block, and WaitFor picks it up. Begin has to run before the first piece
 * arrives, since a piece that finds nothing awaited counts as broken.
 */
#include "utility/net/ReplySlot.h"

#include <chrono>

#include "utility/net/PacketFilter.h"

CReplySlot::~CReplySlot() {
    FreePacketBody(&m_reply);
}

void CReplySlot::ResetLocked(DWORD sequence) {
    m_awaited = sequence;
    m_received = 0;
    m_assembly.Clear();
    FreePacketBody(&m_reply);
    m_hasReply = false;
    m_replySequence = 0;
    m_brokenSequence = 0;
}

// The caller holds m_lock. The awaited sequence is copied before it is zeroed, because WaitFor
// recognises the break by that number.
void CReplySlot::BreakLocked() {
    m_brokenSequence = m_awaited;
    m_awaited = 0;
    m_received = 0;
    m_assembly.Clear();
    m_changed.notify_all();
}

void CReplySlot::Begin(DWORD sequence) {
    std::lock_guard<std::mutex> guard(m_lock);
    ResetLocked(sequence);
}

CReplySlot::Piece CReplySlot::AcceptPiece(const PieceHeader& h, const BYTE* chunk, std::size_t k,
                                          const MessageOrigin& origin, CByteBuffer& assembled, const char** reason) {
    const char* unused = nullptr;
    const char*& why = reason ? *reason : unused;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_awaited == 0) {
        why = "reply while no request awaits one";
        return Piece::Broken;
    }
    if (h.sequence < m_awaited) return Piece::Dropped;
    if (h.sequence > m_awaited) {
        BreakLocked();
        why = "reply of a newer sequence than the awaited one";
        return Piece::Broken;
    }
    // Pieces count from 1. With m_received at 2, index 2 is a repeat and dropped, 3 is taken, and
    // 4 is a gap that ends the exchange.
    if (h.index < m_received + 1) return Piece::Dropped;
    const bool gap = h.index > m_received + 1;
    if (gap || m_assembly.GetLength() + 4 + k > kOriginBytes + kMaxMessageBytes) {
        BreakLocked();
        why = gap ? "gap in the pieces of a reply" : "reply too large";
        return Piece::Broken;
    }
    AppendPiece(m_assembly, h, origin, chunk, k);
    ++m_received;
    if (!h.last) return Piece::Taken;
    assembled.Assign(m_assembly.GetData(), m_assembly.GetLength());
    // m_awaited and m_received keep their values until Complete or Fail, so a repeat of the last
    // piece is still dropped.
    m_assembly.Clear();
    return Piece::Completed;
}

bool CReplySlot::Complete(DWORD sequence, PacketRecord& record) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sequence == 0 || sequence != m_awaited) return false;
        FreePacketBody(&m_reply);
        m_reply = record;
        // The body now belongs to m_reply; clearing the caller's pointer keeps it from being freed
        // twice.
        record.body = nullptr;
        record.length = 0;
        m_hasReply = true;
        m_replySequence = sequence;
        m_awaited = 0;
        m_received = 0;
    }
    m_changed.notify_all();
    return true;
}

void CReplySlot::Fail(DWORD sequence) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (sequence != 0 && sequence == m_awaited) BreakLocked();
}

CReplySlot::Wait CReplySlot::WaitFor(DWORD sequence, DWORD timeoutMs, PacketRecord& reply) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate reads stored state, so a reply completed before the wait began is found at
    // once.
    const bool done = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_closed || (m_hasReply && m_replySequence == sequence) ||
               (sequence != 0 && m_brokenSequence == sequence);
    });
    // Closed wins even over a reply already stored, whose body then stays with the slot.
    if (m_closed) return Wait::Closed;
    if (!done) return Wait::TimedOut;
    if (sequence != 0 && m_brokenSequence == sequence) {
        m_brokenSequence = 0;
        return Wait::Broken;
    }
    reply = m_reply;
    m_reply.body = nullptr;
    m_reply.length = 0;
    m_hasReply = false;
    m_replySequence = 0;
    return Wait::Replied;
}

void CReplySlot::Close() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
}

void CReplySlot::Reopen() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = false;
    // Sequence 0 stands for nothing awaited.
    ResetLocked(0);
}

void CReplySlot::GetState(DWORD& awaited, DWORD& received) const {
    std::lock_guard<std::mutex> guard(m_lock);
    awaited = m_awaited;
    received = m_received;
}
