/*
 * Checks, unpacks and builds the records exchanged with the hall. An incoming record first has its
 * sender matched by IsFromHall and its length checked for its kind, then CHallCipher deciphers it
 * and a reader such as ReadSignAnswer takes it apart. Outgoing records are laid out field by field
 * at fixed offsets in a cleared buffer. The key inside CHallCipher is the one state kept between
 * calls, so SetKey must succeed before either direction of the cipher works.
 */
#include "framework/hall/HallRecords.h"

#include <cstring>

#include "framework/hall/PlayerRecord.h"
#include "framework/hall/RecordView.h"
#include "framework/hall/TableRecords.h"
#include "platform/compat/Gbk.h"

namespace {

// Shortest deciphered record each kind needs; every record is whole AES blocks.
std::size_t MinimumLength(DWORD kind) {
    switch (kind) {
    case HALL_KIND_TABLE: return kTableHeaderSize + kTableBlockSize;
    case HALL_KIND_LOOKER_ON: return PlayerRecord::kSize;
    case HALL_KIND_PLAYER_LEFT: return 16;
    case HALL_KIND_FOR_GAME: return PlayerRecord::kSize;  // the game reads a player record
    case HALL_KIND_FRAME_HOOK: return 16;
    case HALL_KIND_SIGN_ANSWER: return kSignAnswerSize;
    // Both callers of CheckLength let through just the kinds listed above, so this 0 sets no limit
    // for a kind they accept.
    default: return 0;
    }
}

IncomingCheck CheckLength(DWORD kind, std::size_t length) {
    // The minimum is tested before the block size because 0 is a multiple of 16: an empty
    // player-left record must come out as TooShort, not Accept.
    if (length < MinimumLength(kind)) return IncomingCheck::TooShort;
    if (length % 16 != 0) return IncomingCheck::NotBlockMultiple;
    return IncomingCheck::Accept;
}

}  // namespace

bool IsFromHall(const HallIdentity& hall, DWORD senderWindow, DWORD senderProcessId) {
    // A zero window or process id means that no hall is known. Without those two tests a default
    // HallIdentity would match a sender of 0 and 0. The process id is compared as well because
    // Windows can give a closed window's handle value to a new window.
    return hall.window != 0 && hall.processId != 0 && senderWindow == hall.window &&
           senderProcessId == hall.processId;
}

IncomingCheck CheckFrameRecord(DWORD kind, std::size_t length) {
    switch (kind) {
    case HALL_KIND_TABLE:
    case HALL_KIND_LOOKER_ON:
    case HALL_KIND_PLAYER_LEFT:
    case HALL_KIND_FOR_GAME:
    case HALL_KIND_FRAME_HOOK: return CheckLength(kind, length);
    default: return IncomingCheck::NotHandled;
    }
}

IncomingCheck CheckWaitDialogRecord(DWORD kind, std::size_t length) {
    return kind == HALL_KIND_SIGN_ANSWER ? CheckLength(kind, length) : IncomingCheck::NotHandled;
}

const char* IncomingCheckText(IncomingCheck check) {
    switch (check) {
    case IncomingCheck::Accept: return "accepted";
    case IncomingCheck::NotHandled: return "kind not handled here";
    case IncomingCheck::TooShort: return "shorter than its kind needs";
    case IncomingCheck::NotBlockMultiple: return "length is not a multiple of 16";
    }
    // Reached just by a value outside the enumerators, since each of them returns above.
    return "";
}

bool CHallCipher::SetKey(const std::vector<BYTE>& key) {
    // The size is tested first, so a key of another length never reaches the cipher and leaves an
    // earlier key in place. The cipher takes the key length in bits, hence 128 for 16 bytes.
    return key.size() == 16 && m_aes.SetKey(key.data(), 128);
}

// Shared body of Encipher and Decipher. The first test leaves out as it was, but a failure in the
// cipher itself leaves it resized. The data must not lie inside out, because out is overwritten
// before the input is read.
bool CHallCipher::Run(bool encipher, const void* data, std::size_t length, std::vector<BYTE>& out) const {
    if (!data || length == 0 || length % 16 != 0 || !m_aes.HasKey()) return false;
    // The cipher counts one block more than it writes for whole blocks.
    out.assign(length + 16, 0);
    std::size_t n = 0;
    const BYTE* in = static_cast<const BYTE*>(data);
    if (!(encipher ? m_aes.EncryptEcb(in, length, out.data(), &n) : m_aes.DecryptEcb(in, length, out.data(), &n)))
        return false;
    // Drops the spare block again: 32 bytes of input use a 48-byte buffer and give 32 bytes back.
    out.resize(length);
    return true;
}

DWORD BuildExitRecord(const ExitInfo& info, std::array<BYTE, kExitRecordSize>& record) {
    // The ten fields below fill bytes 0 to 39; the other 148 bytes go out as these zeros.
    record.fill(0);
    BYTE* p = record.data();
    PutInt(p, 0, static_cast<std::int32_t>(info.window));
    PutInt(p, 4, info.userId);
    PutInt(p, 8, info.table);
    PutInt(p, 12, info.chair);
    PutInt(p, 16, info.requiredMajor);
    PutInt(p, 20, info.lookerOn);
    PutInt(p, 24, info.disconnectedWhilePlaying);
    PutInt(p, 28, info.gameId);
    PutInt(p, 32, info.requiredMinor);
    PutInt(p, 36, info.roomId);
    // Any non-zero flag picks the disconnected kind, while the flag's own value is still sent at
    // offset 24.
    return info.disconnectedWhilePlaying ? HALL_KIND_EXIT_DISCONNECTED : HALL_KIND_EXIT;
}

void BuildOpenPageRecord(DWORD window, std::int32_t userId, std::int32_t gameId, std::int32_t roomId,
                         std::int32_t flag, const char* address, std::array<BYTE, kOpenPageSize>& record) {
    record.fill(0);
    BYTE* p = record.data();
    PutInt(p, 0, static_cast<std::int32_t>(window));
    PutInt(p, 4, userId);
    PutInt(p, 8, gameId);
    PutInt(p, 12, roomId);
    PutInt(p, 16, flag);
    // The extra byte is for the NUL, so the address field covers offsets 20 to 275 and the bytes
    // behind it stay zero. A null address is stored as an empty text.
    SetFieldText(reinterpret_cast<char*>(p + 20), kOpenPageAddressMax + 1, address ? address : "");
}

bool ReadPlayerLeft(const void* data, std::size_t length, PlayerLeftRecord& record) {
    const RecordView rec(data, length);
    std::int32_t window = 0;
    PlayerLeftRecord out;
    // Fields are read into a local record and copied at the end, so a record that is too short
    // leaves the caller's one unchanged.
    if (!rec.Int(0, window) || !rec.Int(4, out.userId) || !rec.Int(8, out.table) || !rec.Int(12, out.chair))
        return false;
    out.hallWindow = static_cast<DWORD>(window);
    record = out;
    return true;
}

bool ShouldHandlePlayerLeft(const PlayerLeftRecord& record, bool frameActive, std::int32_t table, DWORD hallWindow) {
    return frameActive && record.table == table && record.hallWindow == hallWindow;
}

bool ReadSignAnswer(const void* data, std::size_t length, SignAnswer& answer) {
    const RecordView rec(data, length);
    // This one check covers the highest offset used, the token in bytes 268 to 271, which is why
    // the results of the reads below are not tested.
    if (!rec.Has(0, kSignAnswerSize)) return false;
    SignAnswer out;
    out.userId = rec.IntOr(0, 0);
    std::int32_t token = 0;
    rec.Int(268, token);
    out.token = static_cast<DWORD>(token);
    char sign[kSignTextMax + 1];
    rec.Bytes(8, sign, kSignTextMax);
    // The field may hold 255 bytes without a NUL; the buffer has one byte more so that the text
    // ends in any case.
    sign[kSignTextMax] = '\0';
    // The sign stops at the first NUL, or at the last whole character that fits in 255 bytes.
    out.sign.assign(sign, gbk::CutLength(sign, kSignTextMax, kSignTextMax));
    answer = out;
    return true;
}
