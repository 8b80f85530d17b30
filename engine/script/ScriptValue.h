// The one value type of the script language: a GBK text with a type code and a flag byte.
// Numbers live as their decimal text; every operation of two values reads both operands the
// way the type of the LEFT operand says.
#pragma once

#include "platform/mfc/CString.h"

#include <cstdint>
#include <string>

class CScriptValue {
public:
    enum Type : std::uint8_t {
        kUnset = 0,
        kText = 5,
        kInteger = 10,
        kBoolean = 20,
        kReal = 30,
        kUnsigned = 40,
    };

    CScriptValue() = default;
    CScriptValue(std::int32_t value, std::uint8_t flag);
    CScriptValue(bool value, std::uint8_t flag);
    CScriptValue(double value, std::uint8_t flag);
    CScriptValue(std::uint32_t value, std::uint8_t flag);

    // Text, type 5, flag 0.
    CScriptValue& operator=(const CString& text);
    // Text, type 5, flag kept.
    CScriptValue& operator=(const char* text);

    CString GetText() const { return CString(m_text); }
    const std::string& Text() const { return m_text; }
    std::uint8_t GetType() const { return m_type; }
    std::uint8_t GetFlag() const { return m_flag; }

    // The text read as a decimal integer (atoi rules; values beyond 32 bits wrap).
    std::int32_t ToInt() const;
    std::uint32_t ToUnsigned() const { return static_cast<std::uint32_t>(ToInt()); }
    double ToDouble() const;
    // "TRUE" true, "FALSE" false, otherwise the integer value is not 0.
    bool ToBool() const;
    // The byte at the position; 0 at the end of the text or beyond it.
    char CharAt(int position) const;
    void SetType(std::uint8_t type, std::uint8_t flag) {
        m_type = type;
        m_flag = flag;
    }
    void ClearType() { m_type = kUnset; }
    // 10 for digits with at most a leading sign, 30 when a '.' occurs as well, 5 otherwise.
    void DetectType();
    // The first position at or after start of the character outside double quotes, or the
    // length of the text when there is none.
    int FindCharOutsideQuotes(char ch, int start) const;

    CScriptValue& Append(const CScriptValue& other);
    CScriptValue& Append(const char* text);
    CScriptValue& Append(std::int32_t value);
    CScriptValue& Append(double value);
    CScriptValue& Append(std::uint32_t value);

    CScriptValue operator+(const CScriptValue& b) const;
    CScriptValue operator-(const CScriptValue& b) const;
    CScriptValue operator*(const CScriptValue& b) const;
    // An integer division by 0 gives 0.
    CScriptValue operator/(const CScriptValue& b) const;
    bool operator==(const CScriptValue& b) const;
    bool operator!=(const CScriptValue& b) const { return !(*this == b); }
    bool operator<(const CScriptValue& b) const;
    bool operator>=(const CScriptValue& b) const { return !(*this < b); }
    bool operator==(const char* text) const { return m_text == (text ? text : ""); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator>(double value) const { return ToDouble() > value; }
    friend CScriptValue operator+(const char* text, const CScriptValue& value);

    // The text of a real as "%f" writes it, with a fixed spelling for infinities and NaN.
    static std::string FormatReal(double value);

private:
    bool IsIntegral() const { return m_type == kInteger || m_type == kUnsigned || m_type == kBoolean; }
    static CScriptValue Text(std::string text);

    std::string m_text;
    std::uint8_t m_type = kUnset;
    std::uint8_t m_flag = 0;
};
