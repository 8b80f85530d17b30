/*
 * Cuts a received byte stream into length-prefixed frames and joins their pieces into messages.
 * Feed stores the bytes, Process checks and removes each complete frame, and HandlePiece sends
 * reply pieces to the reply slot and collects the others in m_notice. The handler is called once a
 * message is complete. A broken frame costs only itself, but an impossible length jams the
 * receiver until Reset.
 */
#include "utility/net/FrameReceiver.h"

#include "platform/compat/LeReader.h"
#include "utility/net/PacketFilter.h"

// The slot is held by reference and must outlive the receiver.
CFrameReceiver::CFrameReceiver(CReplySlot& slot, std::size_t maxPiece) : m_slot(slot), m_maxPiece(maxPiece) {}

void CFrameReceiver::Reset() {
    m_input.Clear();
    m_notice.Clear();
    m_noticeSequence = 0;
    m_noticeIndex = 0;
    m_jammed = false;
    m_error = "";
}

CFrameReceiver::Result CFrameReceiver::Feed(const void* bytes, std::size_t length, const Context& context,
                                            Handler& handler) {
    // Fatal is reported once; later bytes are discarded with Ok.
    if (m_jammed) return Result::Ok;
    m_input.Append(bytes, length);
    return Process(context, handler);
}

// Stops at the first frame that fails and leaves those behind it in the buffer, so a further call
// carries on from there.
CFrameReceiver::Result CFrameReceiver::Process(const Context& context, Handler& handler) {
    while (!m_jammed && m_input.GetLength() >= 4) {
        // Read as signed, so a length with its top bit set becomes negative and fails the minimum
        // test.
        const std::int32_t l = static_cast<std::int32_t>(LoadLe32(m_input.GetData()));
        if (l < static_cast<std::int32_t>(kMinFrameLength) || static_cast<std::size_t>(l) > m_maxPiece + 56) {
            // The frame's end is unknown or too far: the stream cannot be cut any more.
            m_error = l <= 0 ? "frame length of 0 or less" : "frame length out of range";
            m_jammed = true;
            m_input.Clear();
            m_notice.Clear();
            m_noticeSequence = 0;
            return Result::Fatal;
        }
        // The length does not count its own four bytes.
        const std::size_t frameBytes = static_cast<std::size_t>(l) + 4;
        if (m_input.GetLength() < frameBytes) break;
        Result r = Result::Ok;
        if (!CheckFrame(m_input.GetData(), frameBytes, m_maxPiece, &m_error)) {
            r = Result::Broken;
        } else {
            r = HandlePiece(m_input.GetData(), frameBytes, context, handler);
        }
        // The skip waits until here because the piece is read straight from m_input. It precedes
        // the return so that a broken frame is not met again.
        m_input.Skip(frameBytes);
        if (r != Result::Ok) return r;
    }
    return Result::Ok;
}

CFrameReceiver::Result CFrameReceiver::HandlePiece(const BYTE* frame, std::size_t length, const Context& context,
                                                   Handler& handler) {
    PieceHeader h;
    LoadPieceHeader(frame + 4, h);
    const BYTE* chunk = frame + kFrameOverhead;
    const std::size_t k = length - kFrameOverhead;
    if ((h.kind != PIECE_START && h.kind != PIECE_REPLY) || h.sequence == 0 || h.index == 0) {
        m_error = "bad piece kind, sequence or index";
        return Result::Broken;
    }
    const MessageOrigin origin{context.socket, h.sequence, h.replyWanted, context.connectionId, 0, 0};
    if (h.kind == PIECE_REPLY) {
        switch (m_slot.AcceptPiece(h, chunk, k, origin, m_reply, &m_error)) {
        case CReplySlot::Piece::Broken:
            return Result::Broken;
        case CReplySlot::Piece::Completed:
            // The reply lies in m_reply, which is cleared right after, so the handler must use or
            // copy it during the call.
            handler.OnReplyAssembled(h.sequence, m_reply.GetData(), m_reply.GetLength());
            m_reply.Clear();
            return Result::Ok;
        default:
            return Result::Ok;
        }
    }
    // Zero can mean that no message is in progress because pieces with sequence 0 were refused
    // above.
    if (m_noticeSequence == 0) {
        if (h.index != 1) return Result::Ok;  // the middle of a message never started: dropped
        m_noticeSequence = h.sequence;
        m_noticeIndex = 0;
    } else if (h.sequence != m_noticeSequence || h.index != m_noticeIndex + 1) {
        // Another sequence, a gap or a repeat: the partial message and the piece are dropped.
        m_noticeSequence = 0;
        m_notice.Clear();
        return Result::Ok;
    }
    // Tested before the append, so an oversized piece is not stored.
    if (m_notice.GetLength() + 4 + k > kOriginBytes + kMaxMessageBytes) {
        m_noticeSequence = 0;
        m_notice.Clear();
        m_error = "message too large";
        return Result::Broken;
    }
    AppendPiece(m_notice, h, origin, chunk, k);
    m_noticeIndex = h.index;
    if (h.last) {
        m_noticeSequence = 0;
        handler.OnMessageAssembled(m_notice.GetData(), m_notice.GetLength());
        m_notice.Clear();
    }
    return Result::Ok;
}
