/*
 * Implements a byte string in GBK whose character searches and replacements walk from the start,
 * one character at a time. A lead byte with a byte after it is skipped or copied as a pair; a lead
 * byte at the very end counts as a single byte. Indices, lengths and counts are in bytes.
 * Substring and edit positions pass through Clamp, so out-of-range arguments are cut to the text
 * instead of throwing.
 */
#include "platform/mfc/CString.h"

#include "platform/compat/Gbk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Negative values are handled before the cast, since -1 as a size_t would be huge and come out as
// max.
std::size_t Clamp(int value, std::size_t max) {
    if (value < 0) return 0;
    return std::min(static_cast<std::size_t>(value), max);
}

}  // namespace

// Walks from the start because a byte alone does not tell its role: GBK trail bytes can also lie
// in the lead range. For 0x81 0x7C 0x7C, i = 1 makes p jump from 0 to 2, so it is a trail; i = 2
// is hit exactly, so it starts a character.
bool CString::IsTrailAt(std::size_t i) const {
    std::size_t p = 0;
    while (p < i) p += gbk::IsLeadByte(static_cast<unsigned char>(m_text[p])) && p + 1 < m_text.size() ? 2 : 1;
    return p != i;
}

int CString::Compare(const char* text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }

// Bytes are compared unsigned, so those from 0x80 up sort after ASCII, as strcmp does for Compare.
// The comparison ends at the first NUL, and a null text counts as empty.
int CString::CompareNoCase(const char* text) const {
    const char* a = m_text.c_str();
    const char* b = text ? text : "";
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(gbk::AsciiLower(*a));
        const unsigned char cb = static_cast<unsigned char>(gbk::AsciiLower(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    const std::size_t f = Clamp(first, m_text.size());
    // The count is limited to what is left after f, so first + count cannot overflow or run past
    // the end: on "hello", Mid(4, 9) gives f = 4, n = 1 and "o".
    const std::size_t n = Clamp(count, m_text.size() - f);
    return CString(m_text.substr(f, n));
}

CString CString::Left(int count) const { return CString(m_text.substr(0, Clamp(count, m_text.size()))); }

CString CString::Right(int count) const {
    const std::size_t n = Clamp(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::SpanIncluding(const char* charSet) const {
    return Left(static_cast<int>(std::strspn(m_text.c_str(), charSet ? charSet : "")));
}

CString CString::SpanExcluding(const char* charSet) const {
    return Left(static_cast<int>(std::strcspn(m_text.c_str(), charSet ? charSet : "")));
}

void CString::MakeUpper() {
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (gbk::IsLeadByte(static_cast<unsigned char>(m_text[i]))) { ++i; continue; }
        m_text[i] = gbk::AsciiUpper(m_text[i]);
    }
}

void CString::MakeLower() {
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (gbk::IsLeadByte(static_cast<unsigned char>(m_text[i]))) { ++i; continue; }
        m_text[i] = gbk::AsciiLower(m_text[i]);
    }
}

// Cuts the text into characters first and joins them from the back, so A, 0x81 0x7C, B becomes B,
// 0x81 0x7C, A.
void CString::MakeReverse() {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < m_text.size();) {
        const std::size_t n = gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size() ? 2 : 1;
        chars.push_back(m_text.substr(i, n));
        i += n;
    }
    m_text.clear();
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) m_text += *it;
}

int CString::Replace(char oldCh, char newCh) {
    int count = 0;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size()) { ++i; continue; }
        if (m_text[i] == oldCh) { m_text[i] = newCh; ++count; }
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText) {
    // An empty search text would match without moving i forward, and the loop would not end.
    if (!oldText || !*oldText) return 0;
    const std::string from(oldText), to(newText ? newText : "");
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < m_text.size();) {
        // Matches are tried only at character starts, and the scan goes on behind the match in the
        // source, so inserted text is not searched again: replacing "a" by "aa" in "aba" gives
        // "aabaa" and 2.
        if (m_text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
            ++count;
            continue;
        }
        const std::size_t n = gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size() ? 2 : 1;
        out.append(m_text, i, n);
        i += n;
    }
    m_text.swap(out);
    return count;
}

int CString::Remove(char ch) {
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size()) {
            out.append(m_text, i, 2);
            ++i;
        } else if (m_text[i] == ch) {
            ++count;
        } else {
            out += m_text[i];
        }
    }
    m_text.swap(out);
    return count;
}

int CString::Insert(int index, char ch) { return Insert(index, std::string(1, ch).c_str()); }

int CString::Insert(int index, const char* text) {
    m_text.insert(Clamp(index, m_text.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    const std::size_t f = Clamp(index, m_text.size());
    m_text.erase(f, Clamp(count, m_text.size() - f));
    return GetLength();
}

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < m_text.size() && IsSpace(m_text[i])) ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    // Only whole single-byte characters at the end are trimmed, never the trail of a pair.
    while (!m_text.empty() && IsSpace(m_text.back()) && IsCharStart(m_text.size() - 1)) m_text.pop_back();
    return *this;
}

CString& CString::TrimLeft(char target) {
    const char targets[2] = {target, '\0'};
    return TrimLeft(targets);
}

CString& CString::TrimRight(char target) {
    const char targets[2] = {target, '\0'};
    return TrimRight(targets);
}

CString& CString::TrimLeft(const char* targets) {
    if (!targets) return *this;
    std::size_t i = 0;
    while (i < m_text.size() && !gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) &&
           std::strchr(targets, m_text[i]) && m_text[i] != '\0')
        ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight(const char* targets) {
    if (!targets) return *this;
    // strchr also finds the terminator of targets, so without the NUL test an embedded NUL at the
    // end would be trimmed. IsCharStart comes last because it rescans the text.
    while (!m_text.empty() && m_text.back() != '\0' && std::strchr(targets, m_text.back()) &&
           IsCharStart(m_text.size() - 1))
        m_text.pop_back();
    return *this;
}

int CString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    // The scan begins at 0 even when start is larger, since only a walk from the beginning knows
    // which bytes are trails.
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const bool lead = gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size();
        if (i >= static_cast<std::size_t>(start) && m_text[i] == ch && !lead) return static_cast<int>(i);
        if (lead) ++i;
    }
    return -1;
}

int CString::Find(const char* sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    const std::size_t n = std::strlen(sub);
    // Running up to and including size() lets an empty sub match at the end; compare accepts a
    // position equal to the size.
    for (std::size_t i = 0; i <= m_text.size(); ++i) {
        if (i >= static_cast<std::size_t>(start) && m_text.compare(i, n, sub) == 0) return static_cast<int>(i);
        if (i < m_text.size() && gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size()) ++i;
    }
    return -1;
}

int CString::ReverseFind(char ch) const {
    int found = -1;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const bool lead = gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size();
        if (!lead && m_text[i] == ch) found = static_cast<int>(i);
        if (lead) ++i;
    }
    return found;
}

int CString::FindOneOf(const char* charSet) const {
    if (!charSet) return -1;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const bool lead = gbk::IsLeadByte(static_cast<unsigned char>(m_text[i])) && i + 1 < m_text.size();
        if (!lead && m_text[i] != '\0' && std::strchr(charSet, m_text[i])) return static_cast<int>(i);
        if (lead) ++i;
    }
    return -1;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    if (!format) { m_text.clear(); return; }
    // The measuring call uses up the list it is given, so it gets a copy and args is left for the
    // writing call.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) { m_text.clear(); return; }
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    // Swapped in only after formatting, so an argument may point into this string's own text.
    m_text.swap(out);
}

char* CString::GetBuffer(int minLength) {
    // The text itself grows, so GetLength counts the added NULs until ReleaseBuffer cuts them off.
    // A smaller minLength leaves the text as it is.
    if (minLength > GetLength()) m_text.resize(static_cast<std::size_t>(minLength), '\0');
    return &m_text[0];
}

char* CString::GetBufferSetLength(int length) {
    m_text.resize(Clamp(length, static_cast<std::size_t>(length < 0 ? 0 : length)), '\0');
    return &m_text[0];
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        m_text.resize(std::strlen(m_text.c_str()));
    } else {
        m_text.resize(std::min(static_cast<std::size_t>(newLength), m_text.size()));
    }
}
