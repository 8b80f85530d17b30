/*
 * Builds, without opening a window, what the web charge window needs: the signed page address and
 * the byte image of its dialog template. ChargeAddress checks the base address first, then joins
 * the query fields to it and hashes SignedText over the same field values for v_sign. SignedText
 * takes the game code raw while the query carries it percent-encoded. BuildDialogTemplate sizes
 * its buffer up front, because the Put helpers write by index and never grow it.
 */
#include "game/dialogs/ChargeRules.h"

#include <cstdio>

#include "framework/app/WebLinks.h"
#include "utility/ui/WebAddress.h"

namespace charge {

const char kDefaultCaption[] = "无资源模板的对话框";

namespace {

// A query value as it came when it holds only unreserved characters, else percent-encoded, so
// that a value can never add a field to the query.
std::string QueryValue(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned so that one above 127 still gives table indexes from 0 to 15.
    // '&' is 0x26 and becomes "%26"; a two-byte character becomes two such groups.
    for (unsigned char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Writes the low byte first and moves the position on by two. The caller must have made room,
// since the index is not checked.
void PutWord(std::vector<BYTE>& out, std::size_t& at, unsigned value) {
    out[at++] = static_cast<BYTE>(value);
    out[at++] = static_cast<BYTE>(value >> 8);
}

// The low word goes first, so 0x90CB00C0 is stored as C0 00 CB 90.
void PutDword(std::vector<BYTE>& out, std::size_t& at, DWORD value) {
    PutWord(out, at, value & 0xFFFF);
    PutWord(out, at, value >> 16);
}

}  // namespace

std::string SignedText(const ChargeFields& f) {
    char head[160];
    std::snprintf(head, sizeof head, "hall_id%dgame_id%dgame_code", f.hallId, kGameId);
    char tail[96];
    std::snprintf(tail, sizeof tail, "user_id%dunix_time%lld", f.userId, static_cast<long long>(f.now));
    return head + f.gameCode + tail + f.signKey;
}

std::string ChargeAddress(const ChargeFields& f) {
    web::ParsedAddress parsed;
    // An empty result tells the caller that there is no page to open; nothing is hashed in that
    // case.
    if (f.baseAddress.empty() || !web::ParseWebAddress(f.baseAddress, parsed)) return std::string();
    char ids[96];
    std::snprintf(ids, sizeof ids, "?hall_id=%d&game_id=%d&game_code=", f.hallId, kGameId);
    char user[48];
    std::snprintf(user, sizeof user, "&uid=%d&sign=", f.userId);
    char time[48];
    std::snprintf(time, sizeof time, "&unix_time=%lld&v_sign=", static_cast<long long>(f.now));
    char amount[32];
    std::snprintf(amount, sizeof amount, "&init_money=%d", f.initialAmount);
    const std::string address = f.baseAddress + ids + QueryValue(f.gameCode) + user + QueryValue(f.sign) + time +
                                weblinks::Md5Hex(SignedText(f)) + amount;
    // An over-long address is dropped whole rather than cut, and the limit itself still passes:
    // 1023 characters are returned, 1024 are not.
    return address.size() <= kMaxAddress ? address : std::string();
}

std::vector<BYTE> BuildDialogTemplate(const TemplateFields& fields, const std::u16string& caption) {
    static const char16_t kFace[] = u"ARIAL";
    // The fixed parts are the 18-byte header, menu, class, point size and the face with its
    // terminator (six units, 12 bytes), 36 in all. A caption of two characters adds 6 and gives
    // 42, the same as the floor below.
    const std::size_t used = 18 + 2 + 2 + 2 * (caption.size() + 1) + 2 + 2 * (sizeof kFace / 2);
    const std::size_t floor = 2 * (caption.size() + 1) + 36;
    std::vector<BYTE> out(used > floor ? used : floor, 0);
    std::size_t at = 0;
    PutDword(out, at, fields.style);
    PutDword(out, at, fields.extendedStyle);
    PutWord(out, at, fields.controlCount);
    for (short v : {fields.x, fields.y, fields.width, fields.height}) PutWord(out, at, static_cast<WORD>(v));
    PutWord(out, at, 0);  // no menu
    PutWord(out, at, 0);  // the dialog class
    for (char16_t c : caption) PutWord(out, at, c);
    PutWord(out, at, 0);
    PutWord(out, at, 11);  // point size
    for (char16_t c : kFace) PutWord(out, at, c);  // with its terminator
    return out;
}

}  // namespace charge
