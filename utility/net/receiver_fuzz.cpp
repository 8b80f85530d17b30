// Fuzz target: a byte stream into the receive state machine, cut into reads by the first
// bytes of the input, with a reply awaited; completed messages are unpacked.
#include <cstddef>
#include <cstdint>

#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/WireFormat.h"

namespace {

const BYTE kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

class Unpacker : public CFrameReceiver::Handler {
public:
    explicit Unpacker(CReplySlot& slot) : m_slot(slot) {}
    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override {
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        if (UnpackMessage(bytes, length, &o, &r, Settings())) FreeMessage(o, r);
    }
    void OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) override {
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        if (!UnpackMessage(bytes, length, &o, &r, Settings())) return;
        m_slot.Complete(sequence, *r);
        FreeMessage(o, r);
    }
    static FilterSettings Settings() { return FilterSettings{kKey, 128, FILTER_CIPHER, FILTER_COMPRESS, kMaxPieceBytes}; }

private:
    CReplySlot& m_slot;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t step = 1 + data[0] * 16;
    const DWORD awaited = data[1] % 4;
    data += 2;
    size -= 2;
    CReplySlot slot;
    slot.Begin(awaited);
    CFrameReceiver receiver(slot);
    Unpacker handler(slot);
    const CFrameReceiver::Context context{1, 1};
    for (std::size_t pos = 0; pos < size; pos += step) {
        const std::size_t n = size - pos < step ? size - pos : step;
        CFrameReceiver::Result r = receiver.Feed(data + pos, n, context, handler);
        while (r == CFrameReceiver::Result::Broken) r = receiver.Process(context, handler);
    }
    PacketRecord reply{};
    if (slot.WaitFor(awaited, 0, reply) == CReplySlot::Wait::Replied) FreePacketBody(&reply);
    return 0;
}
