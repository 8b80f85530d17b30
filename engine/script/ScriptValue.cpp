#include "engine/script/ScriptValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// atoi rules: leading blanks, one sign, then digits; the value wraps modulo 2^32.
std::int32_t ReadInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;  // isspace in the C locale
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) v = 0u - v;
    return static_cast<std::int32_t>(v);
}

std::int32_t Wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

std::string CScriptValue::FormatReal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

CScriptValue::CScriptValue(std::int32_t value, std::uint8_t flag)
    : m_text(std::to_string(value)), m_type(kInteger), m_flag(flag) {}
CScriptValue::CScriptValue(bool value, std::uint8_t flag)
    : m_text(value ? "TRUE" : "FALSE"), m_type(kBoolean), m_flag(flag) {}
CScriptValue::CScriptValue(double value, std::uint8_t flag)
    : m_text(FormatReal(value)), m_type(kReal), m_flag(flag) {}
CScriptValue::CScriptValue(std::uint32_t value, std::uint8_t flag)
    : m_text(std::to_string(value)), m_type(kUnsigned), m_flag(flag) {}

CScriptValue& CScriptValue::operator=(const CString& text) {
    m_text = text.str();
    m_type = kText;
    m_flag = 0;
    return *this;
}

CScriptValue& CScriptValue::operator=(const char* text) {
    m_text = text ? text : "";
    m_type = kText;
    return *this;
}

CScriptValue CScriptValue::Text(std::string text) {
    CScriptValue v;
    v.m_text = std::move(text);
    v.m_type = kText;
    return v;
}

std::int32_t CScriptValue::ToInt() const { return ReadInt(m_text); }

double CScriptValue::ToDouble() const { return std::atof(m_text.c_str()); }

bool CScriptValue::ToBool() const {
    if (m_text == "TRUE") return true;
    if (m_text == "FALSE") return false;
    return ToInt() != 0;
}

char CScriptValue::CharAt(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_text.size()) return '\0';
    return m_text[static_cast<std::size_t>(position)];
}

void CScriptValue::DetectType() {
    bool dot = false;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        char c = m_text[i];
        if (c >= '0' && c <= '9') continue;
        if ((c == '+' || c == '-') && i == 0) continue;
        if (c == '.') {
            dot = true;
            continue;
        }
        m_type = kText;
        return;
    }
    m_type = dot ? kReal : kInteger;
}

int CScriptValue::FindCharOutsideQuotes(char ch, int start) const {
    bool quoted = false;
    std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start);
    for (; i < m_text.size(); ++i) {
        char c = m_text[i];
        if (c == '"') {
            quoted = !quoted;
            if (ch != '"') continue;
        }
        if (c == ch && !quoted) return static_cast<int>(i);
    }
    return static_cast<int>(m_text.size());
}

CScriptValue& CScriptValue::Append(const CScriptValue& other) {
    m_text += other.m_text;
    m_type = other.m_type;
    m_flag = other.m_flag;
    return *this;
}

CScriptValue& CScriptValue::Append(const char* text) {
    if (text) m_text += text;
    m_type = kText;
    return *this;
}

CScriptValue& CScriptValue::Append(std::int32_t value) {
    m_text += std::to_string(value);
    m_type = kInteger;
    return *this;
}

CScriptValue& CScriptValue::Append(double value) {
    m_text += FormatReal(value);
    m_type = kReal;
    return *this;
}

CScriptValue& CScriptValue::Append(std::uint32_t value) {
    m_text += std::to_string(value);
    m_type = kUnsigned;
    return *this;
}

CScriptValue CScriptValue::operator+(const CScriptValue& b) const {
    if (IsIntegral()) return CScriptValue(Wrap(static_cast<std::uint32_t>(ToInt()) + static_cast<std::uint32_t>(b.ToInt())), std::uint8_t{0});
    if (m_type == kReal) return CScriptValue(ToDouble() + b.ToDouble(), std::uint8_t{0});
    return Text(m_text + b.m_text);
}

CScriptValue CScriptValue::operator-(const CScriptValue& b) const {
    if (IsIntegral()) return CScriptValue(Wrap(static_cast<std::uint32_t>(ToInt()) - static_cast<std::uint32_t>(b.ToInt())), std::uint8_t{0});
    if (m_type == kReal) return CScriptValue(ToDouble() - b.ToDouble(), std::uint8_t{0});
    // Texts: the matched part when b's text occurs in a's, else a as it is.
    if (m_text.find(b.m_text) != std::string::npos) return Text(b.m_text);
    return *this;
}

CScriptValue CScriptValue::operator*(const CScriptValue& b) const {
    if (IsIntegral()) return CScriptValue(Wrap(static_cast<std::uint32_t>(ToInt()) * static_cast<std::uint32_t>(b.ToInt())), std::uint8_t{0});
    if (m_type == kReal) return CScriptValue(ToDouble() * b.ToDouble(), std::uint8_t{0});
    return Text(m_text + b.m_text);
}

CScriptValue CScriptValue::operator/(const CScriptValue& b) const {
    if (IsIntegral()) {
        std::int32_t x = ToInt(), y = b.ToInt();
        if (y == 0) return CScriptValue(std::int32_t{0}, std::uint8_t{0});
        if (y == -1) return CScriptValue(Wrap(0u - static_cast<std::uint32_t>(x)), std::uint8_t{0});
        return CScriptValue(static_cast<std::int32_t>(x / y), std::uint8_t{0});
    }
    if (m_type == kReal) return CScriptValue(ToDouble() / b.ToDouble(), std::uint8_t{0});
    return *this - b;
}

bool CScriptValue::operator==(const CScriptValue& b) const {
    // Booleans compare by truth: "TRUE" and "FALSE" are not equal although both read as 0.
    if (m_type == kBoolean) return ToBool() == b.ToBool();
    if (IsIntegral()) return ToInt() == b.ToInt();
    if (m_type == kReal) return ToDouble() == b.ToDouble();
    return m_text == b.m_text;
}

bool CScriptValue::operator<(const CScriptValue& b) const {
    if (IsIntegral()) return ToInt() < b.ToInt();
    if (m_type == kReal) return ToDouble() < b.ToDouble();
    // std::string compares bytes as unsigned chars.
    return m_text < b.m_text;
}

CScriptValue operator+(const char* text, const CScriptValue& value) {
    return CScriptValue::Text(std::string(text ? text : "") + value.m_text);
}
