/*
 * Decodes a game-end record before checking its contents, so a refused record may already have
 * overwritten the caller's copy.
 */
#include "framework/logic/GameEndRecord.h"

namespace lc {

bool ReadGameEndRecord(const void* data, std::size_t size, GameEndRecord& record) {
    if (!DecodeRecord(data, size, record)) return false;
    if (record.chairCount < 0 || record.chairCount > kMaxChairs) return false;
    // Texts of chairs beyond chairCount are checked too.
    for (int c = 0; c < kMaxChairs; ++c) {
        if (!IsTerminated(record.levelTexts[c], 16)) return false;
    }
    return true;
}

}  // namespace lc
