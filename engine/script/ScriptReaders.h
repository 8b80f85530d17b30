// The lexical readers shared by the script compiler and the statement runner.
//
// Script texts are GBK: a byte from 0x81 to 0xFE starts a two-byte character, so every reader
// steps over whole characters and a trail byte is never taken for a brace, a bar or a quote.
// Each reader takes the text and a position, moves the position past what it consumed and
// yields a text value (type 5), or an empty value (type 0) when it found nothing. A reader that
// fails writes its message into *error (when given) and yields an empty value.
#pragma once

#include "engine/script/ScriptValue.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace script {

inline bool IsLeadByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}
// 2 for a lead byte with a byte after it, else 1.
inline std::size_t CharSize(std::string_view text, std::size_t i) {
    return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}
inline bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }
inline bool IsTokenEnd(char c) {
    return c == '\0' || c == ' ' || c == '(' || c == ')' || c == ',' || c == ';' || c == '=';
}
inline std::size_t SkipSeparators(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    return pos;
}

// The pattern with each "%s" replaced by the next argument (never a printf format).
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

// The next position at or after start of ch outside double quotes, or the text's length.
std::size_t FindOutsideQuotes(std::string_view text, char ch, std::size_t start);

// Keyword limits of the readers, in bytes.
constexpr std::size_t kKeywordLimit = 16;
constexpr std::size_t kFunctionNameLimit = 32;
constexpr std::size_t kPrefixLimit = 256;
constexpr std::size_t kSuffixLimit = 1024;
constexpr std::size_t kConditionLimit = 1024;

}  // namespace script

// The next statement keyword or structural word. A word longer than 16 bytes yields an empty
// value and consumes nothing; a blank or ";" after the word is consumed with it.
CScriptValue ReadKeyword(std::string_view text, std::size_t& pos);
// A script or function name, up to a token end (not consumed); longer than 32 bytes fails.
CScriptValue ReadFunctionName(std::string_view text, std::size_t& pos, std::string* error);
// The name part of a statement, up to "=" or ";" (consumed), trailing blanks dropped.
CScriptValue ReadPrefix(std::string_view text, std::size_t& pos, std::string* error);
// The value part of a statement, up to a ";" outside quotes; consumes through that ";".
CScriptValue ReadSuffix(std::string_view text, std::size_t& pos, std::string* error);
// The text inside the next parenthesised group; consumes through its ")".
CScriptValue ReadCondition(std::string_view text, std::size_t& pos, std::string* error);
// The number of arguments in an argument text: its commas outside quotes and parentheses, plus
// one when something other than blanks follows the last of them.
int CountArguments(std::string_view text);
// The text with every "//" comment removed, up to and including its LF (or to the end).
std::string RemoveComments(std::string_view text);
