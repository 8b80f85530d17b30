// The loopback server's safe box (the scenario line "safebox SILVER PASSWORD CHALLENGE"): each
// session starts with SILVER in the box; the protection query answers with CHALLENGE, or 60000
// when PASSWORD is "-" (no protection password); a take must carry the answer the keypad
// computes from PASSWORD and CHALLENGE as the first int of its 24-byte protection-answer field
// (body offset 24) and zeros after it, else it is answered 1011.
#pragma once

#include <cstdint>
#include <string>

class CScenario;

struct SafeBoxOptions {
    std::int32_t silver = 0;
    std::string password;  // digits; empty: no protection password
    std::int32_t challenge = 0;
};

// "SILVER PASSWORD CHALLENGE": silver 0 or more, password up to 16 digits or "-", challenge 0 to
// 99999999; false with the reason otherwise.
bool ParseSafeBoxOptions(const std::string& text, SafeBoxOptions& options, std::string& error);

// The answers to 200040 (open), 200041 (take), 200042 (save) and 200043 (protection query).
void AddSafeBox(CScenario& scenario, const SafeBoxOptions& options);
