#include "engine/script/ScriptValue.h"

#include "engine/script/ScriptReaders.h"

#include <charconv>
#include <clocale>
#include <cmath>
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

// The C library's atof in the C locale, whatever locale the process runs in (a decimal comma
// changes nothing): blanks, one sign, then the longest decimal or "0x" hexadecimal floating text,
// inf or nan; 0 when none begins the text.
double ReadReal(const std::string& text) {
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p < end && (*p == '+' || *p == '-')) return 0.0;  // from_chars would take a second sign
    std::chars_format format = std::chars_format::general;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        format = std::chars_format::hex;
        p += 2;
    }
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(p, end, value, format);
    if (read.ec == std::errc::invalid_argument) {
        value = 0.0;
    } else if (read.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod gives the infinity or the tiny value, given
        // the number it read with the locale's own decimal point.
        std::string number = format == std::chars_format::hex ? "0x" : "";
        for (const char* c = p; c < read.ptr; ++c) {
            if (*c == '.') number += std::localeconv()->decimal_point;
            else number += *c;
        }
        value = std::strtod(number.c_str(), nullptr);
    }
    return negative ? -value : value;
}

}  // namespace

std::string CScriptValue::FormatReal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // "%f" as the C locale writes it, whatever locale the process runs in.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, written.ptr);
}

CScriptValue::CScriptValue(double value, std::uint8_t flag) : m_text(FormatReal(value)), m_type(kReal), m_flag(flag) {
    Forget();
}

void CScriptValue::WriteText() const {
    switch (m_pending) {
    case kSignedText: m_text = std::to_string(m_int); break;
    case kUnsignedText: m_text = std::to_string(static_cast<std::uint32_t>(m_int)); break;
    case kTrueText: m_text = "TRUE"; break;
    case kFalseText: m_text = "FALSE"; break;
    default: break;
    }
    m_pending = kWritten;
}

void CScriptValue::ReadIntOnce() const {
    m_int = ReadInt(Text());
    m_intKnown = true;
}

CScriptValue& CScriptValue::operator=(const CString& text) {
    m_text = text.str();
    m_pending = kWritten;
    Forget();
    m_type = kText;
    m_flag = 0;
    return *this;
}

CScriptValue& CScriptValue::operator=(const char* text) {
    m_text = text ? text : "";
    m_pending = kWritten;
    Forget();
    m_type = kText;
    return *this;
}

CScriptValue CScriptValue::Text(std::string text) {
    CScriptValue v;
    v.m_text = std::move(text);
    v.Forget();
    v.m_type = kText;
    return v;
}

double CScriptValue::ToDouble() const {
    // A decimal of 32 bits reads back as exactly its integer.
    if (m_pending == kSignedText) return m_int;
    if (m_pending == kUnsignedText) return static_cast<std::uint32_t>(m_int);
    return ReadReal(Text());
}

bool CScriptValue::ToBool() const {
    if (m_pending == kTrueText) return true;
    if (m_pending == kFalseText) return false;
    // A text of digits is neither "TRUE" nor "FALSE".
    if (m_detected != kInteger) {
        const std::string& text = Text();
        if (text == "TRUE") return true;
        if (text == "FALSE") return false;
    }
    return ToInt() != 0;
}

char CScriptValue::CharAt(int position) const {
    const std::string& text = Text();
    if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return '\0';
    return text[static_cast<std::size_t>(position)];
}

std::uint8_t CScriptValue::DetectNow() const {
    const std::string& text = Text();
    bool dot = false;
    m_detected = kInteger;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if ((c == '+' || c == '-') && i == 0) continue;
        if (c == '.') {
            dot = true;
            continue;
        }
        m_detected = kText;
        break;
    }
    if (m_detected == kInteger && dot) m_detected = kReal;
    return m_detected;
}

void CScriptValue::KnowText() const {
    ToInt();
    if (Detected() == kInteger && m_pending == kWritten && m_text == std::to_string(m_int)) {
        m_text.clear();
        m_pending = kSignedText;
    }
}

int CScriptValue::FindCharOutsideQuotes(char ch, int start) const {
    const std::string& text = Text();
    bool quoted = false;
    std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start);
    for (; i < text.size(); ++i) {
        char c = text[i];
        // A two-byte character is neither a quote nor the character looked for.
        if (script::CharSize(text, i) == 2) {
            ++i;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            if (ch != '"') continue;
        }
        if (c == ch && !quoted) return static_cast<int>(i);
    }
    return static_cast<int>(text.size());
}

CScriptValue& CScriptValue::Append(const CScriptValue& other) {
    Edit() += other.Text();
    m_type = other.m_type;
    m_flag = other.m_flag;
    return *this;
}

CScriptValue& CScriptValue::Append(const char* text) {
    std::string& edited = Edit();
    if (text) edited += text;
    m_type = kText;
    return *this;
}

CScriptValue& CScriptValue::Append(std::int32_t value) {
    Edit() += std::to_string(value);
    m_type = kInteger;
    return *this;
}

CScriptValue& CScriptValue::Append(double value) {
    Edit() += FormatReal(value);
    m_type = kReal;
    return *this;
}

CScriptValue& CScriptValue::Append(std::uint32_t value) {
    Edit() += std::to_string(value);
    m_type = kUnsigned;
    return *this;
}

CScriptValue CScriptValue::Sum(const CScriptValue& b) const {
    if (m_type == kReal) return CScriptValue(ToDouble() + b.ToDouble(), std::uint8_t{0});
    return Text(Text() + b.Text());
}

CScriptValue CScriptValue::Difference(const CScriptValue& b) const {
    if (m_type == kReal) return CScriptValue(ToDouble() - b.ToDouble(), std::uint8_t{0});
    // Texts: the matched part when b's text occurs in a's, else a as it is.
    if (Text().find(b.Text()) != std::string::npos) return Text(b.Text());
    return *this;
}

CScriptValue CScriptValue::Product(const CScriptValue& b) const {
    if (m_type == kReal) return CScriptValue(ToDouble() * b.ToDouble(), std::uint8_t{0});
    return Text(Text() + b.Text());
}

CScriptValue CScriptValue::operator/(const CScriptValue& b) const {
    if (IsIntegral()) {
        std::int32_t x = ToInt(), y = b.ToInt();
        if (y == 0) return CScriptValue(std::int32_t{0}, std::uint8_t{0});
        if (y == -1) return Integer(0u - static_cast<std::uint32_t>(x));
        return CScriptValue(static_cast<std::int32_t>(x / y), std::uint8_t{0});
    }
    if (m_type == kReal) return CScriptValue(ToDouble() / b.ToDouble(), std::uint8_t{0});
    return *this - b;
}

bool CScriptValue::Equal(const CScriptValue& b) const {
    if (m_type == kReal) return ToDouble() == b.ToDouble();
    return Text() == b.Text();
}

bool CScriptValue::Less(const CScriptValue& b) const {
    if (m_type == kReal) return ToDouble() < b.ToDouble();
    // std::string compares bytes as unsigned chars.
    return Text() < b.Text();
}

CScriptValue operator+(const char* text, const CScriptValue& value) {
    return CScriptValue::Text(std::string(text ? text : "") + value.Text());
}
