/*
 * Converts a player between the hall's 320-byte record, the PlayerRecord struct and the server's
 * user info. The kRecordFields table drives both reading and writing of the hall record, and
 * PairUserInfo is likewise one list for both directions of the user info, with a copy object
 * choosing the direction. Texts coming in are cut so that they end in a NUL. The two functions
 * that can fail fill a local record first and assign it on success, so a refusal leaves the
 * caller's record untouched.
 */
#include "framework/hall/PlayerRecord.h"

#include <cstddef>
#include <cstring>

#include "framework/hall/RecordView.h"
#include "platform/compat/Gbk.h"

// The size is that of the whole field, NUL included. Clearing it first leaves no remains of a
// longer earlier text behind the new one, which matters because whole fields are written to the
// wire.
void SetFieldText(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    gbk::CopyCut(field, size, text);
}

namespace {

// One field of a wire record and the member it maps to.
enum FieldKind { INT_FIELD, TEXT_FIELD, BYTES_FIELD };
// Offsets are kept for both sides because the member's place in the struct need not equal its
// place on the wire.
struct Field {
    std::size_t wire;    // offset in the wire record
    std::size_t member;  // offsetof the PlayerRecord member
    std::size_t size;
    FieldKind kind;
};

// Text and byte fields take their length from the member array, so changing an array's size in
// PlayerRecord changes the bytes read and written. For example, userName starts at 20 with 32
// bytes and secondName follows at 52.
#define LC_INT(wire, m) {wire, offsetof(PlayerRecord, m), 4, INT_FIELD}
#define LC_TEXT(wire, m) {wire, offsetof(PlayerRecord, m), sizeof(PlayerRecord::m), TEXT_FIELD}
#define LC_BYTES(wire, m) {wire, offsetof(PlayerRecord, m), sizeof(PlayerRecord::m), BYTES_FIELD}

// The 320-byte record.
const Field kRecordFields[] = {
    LC_INT(0, userId), LC_INT(4, flags), LC_INT(8, status), LC_BYTES(12, unused12),
    LC_TEXT(20, userName), LC_TEXT(52, secondName), LC_INT(68, value68), LC_INT(72, portrait),
    LC_INT(76, clothing), LC_INT(80, silver), LC_INT(84, levelIndex), LC_TEXT(88, levelText),
    LC_INT(104, score), LC_INT(108, experienceMinutes), LC_INT(112, disconnections),
    LC_INT(116, netSpeed), LC_INT(120, wins), LC_INT(124, losses), LC_INT(128, draws),
    LC_INT(132, furtherCount), LC_INT(136, experienceSeconds), LC_INT(140, sessionValue),
    LC_INT(144, chair), LC_INT(148, lookerOn), LC_BYTES(152, unused152), LC_INT(160, friendFlag),
    LC_INT(164, unwelcomeFlag), LC_INT(168, acquaintanceFlag), LC_BYTES(172, unused172),
    LC_TEXT(192, lookText),
};

#undef LC_INT
#undef LC_TEXT
#undef LC_BYTES

// A text from outside that fills its field is cut so that it ends in a NUL.
void TerminateText(char* text, std::size_t size) {
    // A text that already ends is left alone, including the bytes after its NUL, so that the
    // record can go back out unchanged.
    if (std::memchr(text, 0, size)) return;
    // One byte is reserved for the NUL. In a 32-byte field with a two-byte character at 30 and 31,
    // keep is 30 and both bytes of the character are cleared.
    const std::size_t keep = gbk::CutLength(text, size, size - 1);
    std::memset(text + keep, 0, size - keep);
}

template <std::size_t N>
void ReadFields(const Field (&fields)[N], const BYTE* src, PlayerRecord& r) {
    BYTE* base = reinterpret_cast<BYTE*>(&r);
    for (const Field& f : fields) {
        if (f.kind == INT_FIELD) {
            // Integers go through GetInt rather than a plain copy, so the wire format is decided
            // in one place, shared with PutInt in WriteFields.
            const std::int32_t v = GetInt(src, f.wire);
            std::memcpy(base + f.member, &v, 4);
            continue;
        }
        std::memcpy(base + f.member, src + f.wire, f.size);
        // Byte fields are not terminated: they are carried through as they came, and changing one
        // would alter the record sent back.
        if (f.kind == TEXT_FIELD) TerminateText(reinterpret_cast<char*>(base + f.member), f.size);
    }
}

// The mirror of ReadFields. Texts are copied at full field width without a check, so whoever fills
// a text member must leave it terminated, as SetFieldText does.
template <std::size_t N>
void WriteFields(const Field (&fields)[N], const PlayerRecord& r, BYTE* out) {
    const BYTE* base = reinterpret_cast<const BYTE*>(&r);
    for (const Field& f : fields) {
        if (f.kind == INT_FIELD) {
            std::int32_t v = 0;
            std::memcpy(&v, base + f.member, 4);
            PutInt(out, f.wire, v);
        } else {
            std::memcpy(out + f.wire, base + f.member, f.size);
        }
    }
}

// The user info's fields and the player record's fields they map onto, as (info, record) pairs;
// the level text and the minutes are derived.
template <class Info, class Record, class Copy>
void PairUserInfo(Info& u, Record& r, Copy copy) {
    // A field added here is mapped both ways. Record fields that are not listed, such as lookerOn
    // and friendFlag, keep the defaults of the fresh record.
    copy(u.userId, r.userId);
    copy(u.flags, r.flags);
    copy(u.status, r.status);
    copy(u.sessionValue, r.sessionValue);
    copy(u.chair, r.chair);
    copy(u.value68, r.value68);
    copy(u.portrait, r.portrait);
    copy(u.netSpeed, r.netSpeed);
    copy(u.clothing, r.clothing);
    copy(u.userName, r.userName);
    copy(u.secondName, r.secondName);
    copy(u.silver, r.silver);
    copy(u.levelIndex, r.levelIndex);
    copy(u.score, r.score);
    copy(u.disconnections, r.disconnections);
    copy(u.wins, r.wins);
    copy(u.losses, r.losses);
    copy(u.draws, r.draws);
    copy(u.furtherCount, r.furtherCount);
    copy(u.experienceSeconds, r.experienceSeconds);
}

struct InfoToRecord {
    void operator()(const std::int32_t& info, std::int32_t& record) const { record = info; }
    // One N for both arrays means that a text field whose size differs between the two structs
    // does not compile.
    template <std::size_t N>
    void operator()(const char (&info)[N], char (&record)[N]) const {
        std::memcpy(record, info, N);
        // The server's text may fill its field, so it gets the same cut as a text from the hall.
        TerminateText(record, N);
    }
};

struct RecordToInfo {
    void operator()(std::int32_t& info, const std::int32_t& record) const { info = record; }
    template <std::size_t N>
    void operator()(char (&info)[N], const char (&record)[N]) const {
        std::memcpy(info, record, N);
    }
};

}  // namespace

std::string PlayerRecord::UserName() const { return FieldText(userName, sizeof userName); }
std::string PlayerRecord::SecondName() const { return FieldText(secondName, sizeof secondName); }

std::string PlayerRecord::DisplayName() const {
    const std::string second = SecondName();
    return second.empty() ? UserName() : UserName() + "[" + second + "]";
}

bool ReadPlayerRecord(const void* data, std::size_t length, PlayerRecord& r) {
    // Longer input is accepted and just its first 320 bytes are read.
    if (!data || length < PlayerRecord::kSize) return false;
    PlayerRecord out;
    ReadFields(kRecordFields, static_cast<const BYTE*>(data), out);
    r = out;
    return true;
}

void WritePlayerRecord(const PlayerRecord& r, BYTE out[PlayerRecord::kSize]) {
    std::memset(out, 0, PlayerRecord::kSize);
    WriteFields(kRecordFields, r, out);
}

bool UserInfoToPlayerRecord(const void* info, std::size_t length, const TextTable& texts, PlayerRecord& r) {
    lc::UserInfoRecord u;
    if (!lc::DecodeRecord(info, length, u)) return false;
    PlayerRecord out;
    PairUserInfo(u, out, InfoToRecord());
    const auto level = texts.find(out.levelIndex);
    // An index without an entry gives an empty text and is no failure.
    SetFieldText(out.levelText, sizeof out.levelText, level != texts.end() ? level->second.c_str() : "");
    // Whole minutes, rounded toward zero: 119 seconds give 1.
    out.experienceMinutes = out.experienceSeconds / 60;
    r = out;
    return true;
}

void PlayerRecordToUserInfo(const PlayerRecord& r, BYTE out[kUserInfoSize]) {
    // Starts from zeros, so what PairUserInfo does not set goes out as zero. The level text and
    // the minutes are not sent, as they are derived again on the way in.
    lc::UserInfoRecord u{};
    PairUserInfo(u, r, RecordToInfo());
    lc::WriteRecord(u, out, kUserInfoSize);
}
