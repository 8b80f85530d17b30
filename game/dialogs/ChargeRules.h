// The web charge window's rules that need no window: the signed page address and the dialog
// template the window is made from in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/compat/compat.h"

namespace charge {

const int kGameId = 231;
const int kInitialAmount = 10;
// The longest address handed to the browser.
const std::size_t kMaxAddress = 1023;

struct ChargeFields {
    std::string baseAddress;
    int hallId = 0;
    std::string gameCode;
    int userId = 0;
    std::int64_t now = 0;   // seconds since 1970
    std::string sign;       // the hall's sign
    std::string signKey;    // shared with the payment site; never logged
    int initialAmount = kInitialAmount;
};

// "hall_id%dgame_id%dgame_code%suser_id%dunix_time%ld%s" with the signing key last.
std::string SignedText(const ChargeFields& fields);
// The base address with the query and its v_sign. Empty when the base address is empty, is not
// an http or https address, or the whole address would be longer than kMaxAddress (the browser
// would lose the signature).
std::string ChargeAddress(const ChargeFields& fields);

// The header of an in-memory dialog template, in DLGTEMPLATE order.
struct TemplateFields {
    DWORD style = 0x90CB00C0;
    DWORD extendedStyle = 0;
    WORD controlCount = 0;
    short x = 0, y = 0, width = 200, height = 50;
};
extern const char kDefaultCaption[];
// The template: header, menu 0, class 0, the caption (UTF-16, terminated), point size 11 and the
// face "ARIAL" (UTF-16, terminated); zero-filled to at least 2 x (caption length + 1) + 36 bytes.
std::vector<BYTE> BuildDialogTemplate(const TemplateFields& fields, const std::u16string& caption);

}  // namespace charge
