// The one value type of the script language: a GBK text with a type code and a flag byte.
// Numbers live as their decimal text; every operation of two values reads both operands the
// way the type of the LEFT operand says.
//
// What the text reads as is kept beside it: the integer the text reads as and the type that
// DetectType finds in it, and a value made from an integer or a boolean writes its text only
// when the text is first asked for. These are caches of the text, never a second state: every
// change of the text drops them, and every observable result is the one the text gives.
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
    // A text still to be written is not copied: a number copies as a number. A value moved from
    // is left with the empty text.
    CScriptValue(const CScriptValue& other)
        : m_text(other.m_pending == kWritten ? other.m_text : std::string()) {
        CopyState(other);
    }
    CScriptValue(CScriptValue&& other) noexcept
        : m_text(other.m_pending == kWritten ? std::move(other.m_text) : std::string()) {
        CopyState(other);
        other.Empty();
    }
    CScriptValue& operator=(const CScriptValue& other) {
        if (this == &other) return *this;
        if (other.m_pending == kWritten && !other.m_text.empty()) {
            m_text = other.m_text;
        } else {
            m_text.clear();
        }
        CopyState(other);
        return *this;
    }
    CScriptValue& operator=(CScriptValue&& other) noexcept {
        if (this == &other) return *this;
        if (other.m_pending == kWritten) {
            m_text = std::move(other.m_text);
        } else {
            m_text.clear();
        }
        CopyState(other);
        other.Empty();
        return *this;
    }
    ~CScriptValue() = default;
    CScriptValue(std::int32_t value, std::uint8_t flag) : CScriptValue(kInteger, kSignedText, value, flag) {}
    CScriptValue(bool value, std::uint8_t flag) : CScriptValue(kBoolean, value ? kTrueText : kFalseText, 0, flag) {}
    CScriptValue(double value, std::uint8_t flag);
    CScriptValue(std::uint32_t value, std::uint8_t flag)
        : CScriptValue(kUnsigned, kUnsignedText, static_cast<std::int32_t>(value), flag) {}

    // Text, type 5, flag 0.
    CScriptValue& operator=(const CString& text);
    // Text, type 5, flag kept.
    CScriptValue& operator=(const char* text);

    CString GetText() const { return CString(Text()); }
    const std::string& Text() const {
        if (m_pending != kWritten) WriteText();
        return m_text;
    }
    std::uint8_t GetType() const { return m_type; }
    std::uint8_t GetFlag() const { return m_flag; }

    // The text read as a decimal integer (atoi rules; values beyond 32 bits wrap).
    std::int32_t ToInt() const {
        if (!m_intKnown) ReadIntOnce();
        return m_int;
    }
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
    // Whether the text is an integer's decimal that is still to be written.
    bool IsPendingDecimal() const { return m_pending == kSignedText || m_pending == kUnsignedText; }
    // 10 for digits with at most a leading sign, 30 when a '.' occurs as well, 5 otherwise.
    void DetectType() { m_type = Detected(); }
    // In place, what assigning CScriptValue(value, 0) or CScriptValue(truth, 0) does.
    void SetInteger(std::int32_t value) { SetPending(kInteger, kSignedText, value); }
    void SetBoolean(bool truth) { SetPending(kBoolean, truth ? kTrueText : kFalseText, 0); }
    // The type DetectType would set.
    std::uint8_t DetectedType() const { return Detected(); }
    // Reads now what the text reads as, so that copies of the value need not read it again; a
    // text that is exactly an integer's decimal is then held as that integer.
    void KnowText() const;
    // The first position at or after start of the character outside double quotes, or the
    // length of the text when there is none.
    int FindCharOutsideQuotes(char ch, int start) const;

    CScriptValue& Append(const CScriptValue& other);
    CScriptValue& Append(const char* text);
    CScriptValue& Append(std::int32_t value);
    CScriptValue& Append(double value);
    CScriptValue& Append(std::uint32_t value);

    CScriptValue operator+(const CScriptValue& b) const { return IsIntegral() ? Integer(ToUnsigned() + b.ToUnsigned()) : Sum(b); }
    CScriptValue operator-(const CScriptValue& b) const {
        return IsIntegral() ? Integer(ToUnsigned() - b.ToUnsigned()) : Difference(b);
    }
    CScriptValue operator*(const CScriptValue& b) const {
        return IsIntegral() ? Integer(ToUnsigned() * b.ToUnsigned()) : Product(b);
    }
    // An integer division by 0 gives 0.
    CScriptValue operator/(const CScriptValue& b) const;
    bool operator==(const CScriptValue& b) const {
        // Booleans compare by truth: "TRUE" and "FALSE" are not equal although both read as 0.
        if (m_type == kBoolean) return ToBool() == b.ToBool();
        return IsIntegral() ? ToInt() == b.ToInt() : Equal(b);
    }
    bool operator!=(const CScriptValue& b) const { return !(*this == b); }
    bool operator<(const CScriptValue& b) const { return IsIntegral() ? ToInt() < b.ToInt() : Less(b); }
    bool operator>=(const CScriptValue& b) const { return !(*this < b); }
    bool operator==(const char* text) const { return Text() == (text ? text : ""); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator>(double value) const { return ToDouble() > value; }
    friend CScriptValue operator+(const char* text, const CScriptValue& value);

    // The text of a real as "%f" writes it, with a fixed spelling for infinities and NaN.
    static std::string FormatReal(double value);

private:
    bool IsIntegral() const { return m_type == kInteger || m_type == kUnsigned || m_type == kBoolean; }
    static CScriptValue Text(std::string text);
    // An integer value (type 10) of the 32 bits, which wrap.
    static CScriptValue Integer(std::uint32_t bits) { return CScriptValue(static_cast<std::int32_t>(bits), std::uint8_t{0}); }
    // The operations for a left operand that is not an integer kind.
    CScriptValue Sum(const CScriptValue& b) const;
    CScriptValue Difference(const CScriptValue& b) const;
    CScriptValue Product(const CScriptValue& b) const;
    bool Equal(const CScriptValue& b) const;
    bool Less(const CScriptValue& b) const;
    // A value of the type whose text is still to be written from m_int.
    CScriptValue(std::uint8_t type, std::uint8_t pending, std::int32_t number, std::uint8_t flag)
        : m_int(number), m_type(type), m_flag(flag), m_pending(pending), m_intKnown(true),
          m_detected(pending == kTrueText || pending == kFalseText ? kText : kInteger) {}
    void WriteText() const;
    void SetPending(std::uint8_t type, std::uint8_t pending, std::int32_t number) {
        m_text.clear();
        m_int = number;
        m_type = type;
        m_flag = 0;
        m_pending = pending;
        m_intKnown = true;
        m_detected = pending == kTrueText || pending == kFalseText ? kText : kInteger;
    }
    // Everything but the text; a pending text is empty until it is written.
    void CopyState(const CScriptValue& other) {
        m_int = other.m_int;
        m_type = other.m_type;
        m_flag = other.m_flag;
        m_pending = other.m_pending;
        m_intKnown = other.m_intKnown;
        m_detected = other.m_detected;
    }
    void Empty() {
        m_text.clear();
        m_pending = kWritten;
        m_int = 0;
        m_intKnown = true;
        m_detected = kInteger;
    }
    std::uint8_t Detected() const { return m_detected != kUnset ? m_detected : DetectNow(); }
    std::uint8_t DetectNow() const;
    // The text, to be changed: what was known of it is dropped.
    std::string& Edit() {
        Text();
        Forget();
        return m_text;
    }
    void ReadIntOnce() const;
    // The text changed: what was known of it is dropped.
    void Forget() {
        m_intKnown = false;
        m_detected = kUnset;
    }

    // How the text is still to be written: it is m_int's decimal (signed or unsigned) or a truth.
    enum Pending : std::uint8_t { kWritten, kSignedText, kUnsignedText, kTrueText, kFalseText };

    mutable std::string m_text;
    mutable std::int32_t m_int = 0;          // the text read as an integer, when m_intKnown
    std::uint8_t m_type = kUnset;
    std::uint8_t m_flag = 0;
    mutable std::uint8_t m_pending = kWritten;
    mutable bool m_intKnown = true;          // the empty text reads as 0
    mutable std::uint8_t m_detected = kInteger;  // DetectType's answer for the text; kUnset unknown
};
