// Fuzz target: the filter chain's decoding direction and the unpacking of a reassembled
// message, under the settings chosen by the first byte.
#include <cstddef>
#include <cstdint>

#include "utility/net/PacketFilter.h"
#include "utility/net/WireFormat.h"

namespace {

const BYTE kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const DWORD cipher = (data[0] & 1) ? DWORD{FILTER_CIPHER} : 0;
    const DWORD compress = (data[0] & 2) ? DWORD{FILTER_COMPRESS} : 0;
    const bool unpack = (data[0] & 4) != 0;
    ++data;
    --size;
    if (unpack) {
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        const FilterSettings settings{kKey, 128, cipher, compress, kMaxPieceBytes};
        if (UnpackMessage(data, size, &o, &r, settings)) FreeMessage(o, r);
        return 0;
    }
    CPacketFilterChain chain(kKey, 128, cipher, compress);
    CByteBuffer buffer;
    buffer.Assign(data, size);
    chain.Run(buffer, FilterDirection::Decode);
    return 0;
}
