// Helpers of the network tests: records, frames, and a handler that unpacks what arrives.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "utility/base/Crc32.h"
#include "platform/compat/LeReader.h"
#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/WireFormat.h"

namespace nettest {

// A key of the tests only.
inline const BYTE* TestKey() {
    // Being static, the array outlives every settings object and chain that is given its address.
    static const BYTE key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    return key;
}

inline FilterSettings ServerSettings() {
    return FilterSettings{TestKey(), 128, FILTER_CIPHER, 0, kMaxPieceBytes};
}

inline std::string Text(const CByteBuffer& b) {
    // The length is passed explicitly, so zero bytes inside the buffer are kept.
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

inline PacketRecord Record(LONG code, const std::string& body) {
    // The record owns the body set here; whoever receives it must call FreePacketBody.
    PacketRecord r{};
    r.code = code;
    SetPacketBody(&r, body.data(), body.size());
    return r;
}

// The frames of one message.
inline std::string Frames(LONG code, const std::string& body, DWORD kind, DWORD sequence,
                          const FilterSettings& settings = ServerSettings(), bool crc = true) {
    PacketRecord r = Record(code, body);
    CByteBuffer chunks, out;
    EncodeMessage(r, settings, chunks);
    FreePacketBody(&r);
    std::atomic<DWORD> serial{0};
    PieceHeader h{};
    h.kind = kind;
    h.sequence = sequence;
    // Only a starting piece asks for a reply; frames of any other kind are sent without the
    // request.
    h.replyWanted = kind == PIECE_START ? 1 : 0;
    AppendFrames(chunks, h, serial, crc, out);
    return Text(out);
}

// One hand-made frame; k < 0 writes the chunk's own length.
inline std::string RawFrame(const PieceHeader& h, const std::string& chunk, long lengthField = -1, long k = -1,
                            bool crc = true) {
    std::string f(kFrameOverhead + chunk.size(), '\0');
    BYTE* p = reinterpret_cast<BYTE*>(&f[0]);
    // The length field does not count its own 4 bytes: a 10-byte chunk makes a frame of 70 bytes
    // with 66 in this field. Passing another value yields a frame whose length is wrong on
    // purpose.
    StoreLe32(p, static_cast<std::uint32_t>(lengthField < 0 ? 56 + chunk.size() : lengthField));
    PieceHeader copy = h;
    copy.crcFlag = 0;
    copy.crc = 0;
    StorePieceHeader(copy, p + 4);
    StoreLe32(p + 56, static_cast<std::uint32_t>(k < 0 ? static_cast<long>(chunk.size()) : k));
    std::memcpy(p + kFrameOverhead, chunk.data(), chunk.size());
    if (crc) {
        // The checksum covers the whole frame while its flag and checksum fields are still zero.
        // The flag is therefore written afterwards; setting it first would change the sum.
        StoreLe32(p + 16, Crc32(p, f.size()));
        StoreLe32(p + 12, 1);
    }
    return f;
}

// Unpacks what arrives; completes replies into the slot.
class Recorder : public CFrameReceiver::Handler {
public:
    // The slot is held by reference and must outlive the recorder.
    Recorder(CReplySlot& slot, const FilterSettings& settings = ServerSettings()) : m_slot(slot), m_settings(settings) {}
    ~Recorder() override {
        for (auto& m : messages) FreePacketBody(&m.record);
    }

    struct Message {
        MessageOrigin origin;
        PacketRecord record;
        std::string Body() const {
            // A null body gives an empty string whatever the length field says.
            return std::string(reinterpret_cast<const char*>(record.body), record.body ? record.length : 0);
        }
    };
    std::vector<Message> messages;
    int unpackFailures = 0;
    int repliesStored = 0;

    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override {
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        if (!UnpackMessage(bytes, length, &o, &r, m_settings)) {
            ++unpackFailures;
            return;
        }
        // The structs are copied, body pointer included, so the body now belongs to messages and
        // the destructor frees it. Only the two shells are deleted here; FreeMessage would take
        // the body as well.
        messages.push_back(Message{*o, *r});
        delete o;
        delete r;
    }
    void OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) override {
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        if (!UnpackMessage(bytes, length, &o, &r, m_settings)) {
            ++unpackFailures;
            return;
        }
        // Counts only the replies that the slot accepts; the unpacked objects are freed in either
        // case.
        if (m_slot.Complete(sequence, *r)) ++repliesStored;
        FreeMessage(o, r);
    }

private:
    CReplySlot& m_slot;
    FilterSettings m_settings;
};

}  // namespace nettest
