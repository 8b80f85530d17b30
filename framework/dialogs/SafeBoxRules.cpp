/*
 * Parses typed amounts and keeps a short list of distinct ones. The same parser checks the user's
 * input and the stored history, so a damaged entry is dropped by the rules that reject bad typing.
 * Load, Add and Format share one vector ordered from oldest to newest.
 */
#include "framework/dialogs/SafeBoxRules.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace safebox {

bool ParseSilverAmount(const char* text, int& amount) {
    if (!text) return false;
    const std::size_t length = strnlen(text, kAmountTextLimit);
    std::size_t i = 0, end = length;
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    if (i == end) return false;
    long long value = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Testing after every digit stops the loop long before a long long could overflow.
        if (value > INT_MAX) return false;
    }
    if (value < 1) return false;
    amount = static_cast<int>(value);
    return true;
}

void CAmountHistory::Load(const char* text) {
    m_amounts.clear();
    if (!text) return;
    const std::string stored(text, strnlen(text, kMaxTextLength));
    std::size_t start = 0;
    for (int part = 0; part < kMaxParts && start <= stored.size(); ++part) {
        std::size_t bar = stored.find('|', start);
        if (bar == std::string::npos) bar = stored.size();
        int amount = 0;
        // A repeated amount keeps its first, older position.
        if (ParseSilverAmount(stored.substr(start, bar - start).c_str(), amount) && !Contains(amount)) {
            m_amounts.push_back(amount);
        }
        // For 500|1000| the parts start at 0, 4 and 9; the last is empty and skipped, and start =
        // 10 then ends the loop.
        start = bar + 1;
    }
    if (static_cast<int>(m_amounts.size()) > kMaxEntries) {
        m_amounts.erase(m_amounts.begin(), m_amounts.end() - kMaxEntries);
    }
}

bool CAmountHistory::Add(int amount) {
    if (amount <= 0 || Contains(amount)) return false;
    // The oldest amount is at the front, so it makes room for the new one.
    if (static_cast<int>(m_amounts.size()) >= kMaxEntries) m_amounts.erase(m_amounts.begin());
    m_amounts.push_back(amount);
    return true;
}

std::string CAmountHistory::Format() const {
    std::string text;
    for (int amount : m_amounts) {
        text += std::to_string(amount);
        text += '|';
    }
    return text;
}

bool CAmountHistory::Contains(int amount) const {
    return std::find(m_amounts.begin(), m_amounts.end(), amount) != m_amounts.end();
}

}  // namespace safebox
