/*
 * Cuts script text into words, names, values and conditions by forward scans over GBK characters,
 * with no state kept between calls. The caller owns the position: each reader scans with a local
 * index and writes pos back, so the next reader goes on from there. Apart from ReadKeyword, the
 * readers move pos before Limited checks the length, so an overlong token is passed over although
 * its value comes back empty.
 */
#include "engine/script/ScriptReaders.h"

using script::CharSize;
using script::IsSeparator;
using script::IsTokenEnd;
using script::SkipSeparators;

namespace {

// A view need not end in a NUL, so the text goes through a string first. What is assigned is a C
// string, so a NUL inside the view would end the value there.
CScriptValue TextValue(std::string_view text) {
    CScriptValue v;
    v = std::string(text).c_str();
    return v;
}

// text[start, end) as a value, or an empty one and the reader's message (with the text from
// `from`) when it is longer than the limit.
CScriptValue Limited(std::string_view text, std::size_t start, std::size_t end, std::size_t limit,
                     std::string_view message, std::size_t from, std::string* error) {
    if (end - start <= limit) return TextValue(text.substr(start, end - start));
    // The message quotes from where the reader was called, blanks included, to the end of the
    // text. substr throws on a start past the end, hence the cut to the text's size.
    if (error) *error = script::FormatText(message, {text.substr(from < text.size() ? from : text.size())});
    return CScriptValue();
}

}  // namespace

std::string script::FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
            out.append(next->data(), next->size());
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::size_t script::FindOutsideQuotes(std::string_view text, char ch, std::size_t start) {
    bool quoted = false;
    for (std::size_t i = start; i < text.size(); i += CharSize(text, i)) {
        const char c = text[i];
        if (c == '"') {
            if (ch == '"') return i;
            quoted = !quoted;
        } else if (c == ch && !quoted) {
            return i;
        }
    }
    return text.size();
}

CScriptValue ReadKeyword(std::string_view text, std::size_t& pos) {
    std::size_t i = SkipSeparators(text, pos);
    if (i >= text.size()) {
        pos = i;
        return CScriptValue();
    }
    if (text[i] == '{' || text[i] == '}') {
        pos = i + 1;
        return TextValue(text.substr(i, 1));
    }
    const std::size_t start = i;
    while (i < text.size()) {
        const char c = text[i];
        // ")", ",", "=" and "}" do not end a word here, so "x=1;" is read as the word "x=1".
        if (c == '\0' || c == ' ' || c == ';' || c == '(' || c == '\r' || c == '\n' || c == '{') break;
        const std::size_t n = CharSize(text, i);
        // The next character is counted before it is taken: 15 bytes plus a two-byte character
        // make 17 and fail, with pos still standing before the skipped blanks.
        if (i + n - start > script::kKeywordLimit) return CScriptValue();  // consumes nothing
        i += n;
    }
    // The word is empty when the scan stops at once, as on ";" or "(". The ";" is then consumed
    // below, while a "(" or a NUL stays at pos.
    CScriptValue word = start == i ? CScriptValue() : TextValue(text.substr(start, i - start));
    if (i < text.size() && (text[i] == ' ' || text[i] == ';')) ++i;
    pos = i;
    return word;
}

CScriptValue ReadFunctionName(std::string_view text, std::size_t& pos, std::string* error) {
    const std::size_t from = pos;
    std::size_t i = SkipSeparators(text, pos);
    const std::size_t start = i;
    while (i < text.size() && !IsTokenEnd(text[i])) i += CharSize(text, i);
    pos = i;
    if (i == start) return CScriptValue();
    return Limited(text, start, i, script::kFunctionNameLimit, "函数名超长:%s", from, error);
}

CScriptValue ReadPrefix(std::string_view text, std::size_t& pos, std::string* error) {
    const std::size_t from = pos;
    std::size_t i = SkipSeparators(text, pos);
    if (i >= text.size()) {
        pos = i;
        return CScriptValue();
    }
    const std::size_t start = i;
    while (i < text.size() && text[i] != '\0' && text[i] != '=' && text[i] != ';') i += CharSize(text, i);
    std::size_t end = i;
    while (end > start && text[end - 1] == ' ') --end;
    pos = i < text.size() && text[i] != '\0' ? i + 1 : i;
    return Limited(text, start, end, script::kPrefixLimit, "前缀超长:%s", from, error);
}

CScriptValue ReadSuffix(std::string_view text, std::size_t& pos, std::string* error) {
    const std::size_t from = pos;
    std::size_t i = SkipSeparators(text, pos);
    if (i >= text.size()) {
        pos = i;
        return CScriptValue();
    }
    const std::size_t start = i;
    bool quoted = false;
    std::size_t end = i;  // just past the last byte that is not a blank outside quotes
    for (; i < text.size(); i += CharSize(text, i)) {
        const char c = text[i];
        if (c == '\0' || (c == ';' && !quoted)) break;
        if (c == '"') quoted = !quoted;
        // Blanks count only when a later character follows them: "a  b  ;" gives "a  b". CR and LF
        // are not blanks here and stay in the value.
        if (c != ' ' || quoted) end = i + CharSize(text, i);
    }
    pos = i < text.size() && text[i] == ';' ? i + 1 : i;
    return Limited(text, start, end, script::kSuffixLimit, "后缀超长:%s", from, error);
}

CScriptValue ReadCondition(std::string_view text, std::size_t& pos, std::string* error) {
    const std::size_t from = pos;
    std::size_t i = pos;
    while (i < text.size() && text[i] != '(') i += CharSize(text, i);
    if (i >= text.size()) {
        pos = i;
        return CScriptValue();
    }
    // Everything before the first "(" has been skipped, whatever it was. Depth starts at 1 for
    // that one, and quotes are not looked at, so a parenthesis inside a quoted text is counted
    // too.
    const std::size_t start = ++i;
    int depth = 1;
    for (; i < text.size(); i += CharSize(text, i)) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            break;
        }
    }
    if (i >= text.size()) {
        pos = i;
        return CScriptValue();
    }
    pos = i + 1;
    return Limited(text, start, i, script::kConditionLimit, "条件超长:%s", from, error);
}

int CountArguments(std::string_view text) {
    int commas = 0;
    bool quoted = false, content = false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); i += CharSize(text, i)) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            content = true;
            continue;
        }
        if (quoted) {
            content = true;
            continue;
        }
        if (c == '(') {
            ++depth;
            content = true;
        } else if (c == ')') {
            // A surplus ")" must not take depth below zero, or the next "(" would only bring it
            // back to 0 and the commas inside would be counted.
            if (depth > 0) --depth;
        } else if (depth > 0) {
            if (!IsSeparator(c)) content = true;
        } else if (c == ',') {
            ++commas;
            content = false;
        } else if (!IsSeparator(c) && !IsTokenEnd(c)) {
            content = true;
        }
    }
    return commas + (content ? 1 : 0);
}

std::string RemoveComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Searching by bytes works because GBK trail bytes start at 0x40, above both "/" and LF.
        // In a CR LF line the CR goes with the comment.
        const std::size_t slash = text.find("//", i);
        if (slash == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, slash - i));
        const std::size_t lf = text.find('\n', slash + 2);
        i = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return out;
}
