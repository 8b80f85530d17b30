// Table records from the server: every reader must refuse or accept without reading past the
// data, and whatever it accepts must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/rules/TableBlocks.h"

namespace {

template <class Record>
void CheckRoundTrip(const Record& record, const std::uint8_t* data) {
    std::vector<std::uint8_t> out(Record::kWireSize);
    if (!lc::WriteRecord(record, out.data(), out.size()) || std::memcmp(out.data(), data, out.size()) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lc::TableBlock block;
    if (lc::ReadTableBlock(data, size, block)) CheckRoundTrip(block, data);
    lc::RoundResultBlock result;
    if (lc::ReadRoundResult(data, size, result)) CheckRoundTrip(result, data);
    lc::GameEndRecord end;
    if (lc::ReadGameEndRecord(data, size, end)) CheckRoundTrip(end, data);
    lc::ChairRecord chair = {};
    lc::ReadChairEvaluation(data, size, chair);
    return 0;
}
