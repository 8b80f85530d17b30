// The receive state machine of one peer: cuts the byte stream into transport frames, checks
// them, reassembles messages the other side started (kind 1) and hands reply pieces (kind 2)
// to the peer's reply slot.
#pragma once

#include <cstddef>

#include "platform/compat/compat.h"
#include "utility/base/ByteBuffer.h"
#include "utility/net/PacketRecord.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/WireFormat.h"

class CFrameReceiver {
public:
    // What the receiver hands on: the reassembled bytes (the origin and the chunk list) of a
    // completed message.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void OnMessageAssembled(const BYTE* bytes, std::size_t length) = 0;
        virtual void OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) = 0;
    };

    // Written into the origin of every message.
    struct Context {
        DWORD socket;
        DWORD connectionId;
    };

    enum class Result {
        Ok,      // everything was handled or waits for more bytes
        Broken,  // a frame broke the protocol: it was skipped, the bytes behind it wait
        Fatal,   // the stream cannot be cut any more (a frame length out of range); reported
                 // once, later bytes are dropped
    };

    explicit CFrameReceiver(CReplySlot& slot, std::size_t maxPiece = kMaxPieceBytes);

    // Appends the bytes and handles the frames they complete, up to the first that breaks.
    Result Feed(const void* bytes, std::size_t length, const Context& context, Handler& handler);
    // Appends bytes to handle later.
    void Append(const void* bytes, std::size_t length) {
        if (!m_jammed) m_input.Append(bytes, length);
    }
    // Handles the frames already buffered.
    Result Process(const Context& context, Handler& handler);

    // Forgets the stream and any message in assembly.
    void Reset();
    bool IsJammed() const { return m_jammed; }
    std::size_t GetBuffered() const { return m_input.GetLength(); }
    // Why the last Broken or Fatal happened.
    const char* GetLastError() const { return m_error; }

private:
    Result HandlePiece(const BYTE* frame, std::size_t length, const Context& context, Handler& handler);

    CReplySlot& m_slot;
    std::size_t m_maxPiece;
    CByteBuffer m_input;
    CByteBuffer m_notice;  // the message in assembly
    CByteBuffer m_reply;
    DWORD m_noticeSequence = 0;
    DWORD m_noticeIndex = 0;
    bool m_jammed = false;
    const char* m_error = "";
};
