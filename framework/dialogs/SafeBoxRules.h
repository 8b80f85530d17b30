// The money dialogs' rules that need no window: the amount typed by the user and the history of
// amounts kept in the game's settings file ([DEPOSIT] Save or Take, "500|1000|", oldest first).
#pragma once

#include <string>
#include <vector>

namespace safebox {

// The amount box reads at most this many characters.
const int kAmountTextLimit = 29;
// Decimal digits only, blanks around them allowed, 1 to INT_MAX; false for anything else
// ("abc", "0", "-5", "99999999999", "500abc").
bool ParseSilverAmount(const char* text, int& amount);

class CAmountHistory {
public:
    static const int kMaxEntries = 16;
    static const int kMaxParts = 100;
    static const int kMaxTextLength = 1023;

    // The stored text: at most its first 1023 characters and 100 parts; parts that are not an
    // amount (zero, negative, not a number) are skipped, and so is a repeat; of more than 16
    // the newest are kept.
    void Load(const char* text);
    // After a successful move: false (nothing changes) for an amount not above 0 or one already
    // kept; otherwise the oldest goes when 16 are kept and the amount is appended.
    bool Add(int amount);
    // Each amount followed by '|', oldest first.
    std::string Format() const;
    const std::vector<int>& Amounts() const { return m_amounts; }

private:
    bool Contains(int amount) const;
    std::vector<int> m_amounts;
};

}  // namespace safebox
