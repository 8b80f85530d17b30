/*
 * Splits chat text into pieces and reads a piece's leading tag into a complete format. SplitMarkup
 * supplies the tags that ParseTag expects, and ParseTag starts from the defaults on each call, so
 * no format carries over from one piece to the next. NeutraliseText has to run on outside text
 * before it is joined to the chat's own markup, because afterwards the two can't be told apart. No
 * state is kept between calls.
 */
#include "utility/ui/ChatMarkup.h"

#include <climits>

#include "platform/compat/Gbk.h"

namespace chat {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Offset of the value of key `letter` (just after its '='), or npos when the key is absent.
std::size_t FindKey(const std::string& tag, char letter) {
    const char key[3] = {letter, '=', '\0'};
    std::size_t at = tag.find(key);
    // A match at offset 0 has no character before it, so the look-back below would index outside
    // the tag.
    if (at == std::string::npos || at == 0) {
        return std::string::npos;
    }
    char before = tag[at - 1];
    if (before != '<' && before != ',' && !IsBlank(before)) {
        return std::string::npos;
    }
    return at + 2;
}

// atoi's reading: blanks, a sign, digits up to the first other character; no digits give 0. The
// value saturates instead of overflowing.
int ReadNumber(const std::string& s, std::size_t at, std::size_t end) {
    while (at < end && (IsBlank(s[at]) || s[at] == '\n' || s[at] == '\r' || s[at] == '\v' || s[at] == '\f')) {
        ++at;
    }
    bool negative = false;
    if (at < end && (s[at] == '+' || s[at] == '-')) {
        negative = s[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < end && s[at] >= '0' && s[at] <= '9'; ++at) {
        // Digits past the limit are still consumed but no longer added. The largest value that can
        // arise is 2147483648 * 10 + 9, which fits a long long. The + 1 leaves room for the
        // magnitude of INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (s[at] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The text value at `at`: up to the next ',' or '>' (or the tag's end).
std::string ReadText(const std::string& tag, std::size_t at) {
    // FindKey returns at most the tag's size, so substr can't throw. A key at the very end, as in
    // "<f=", yields an empty text.
    std::size_t end = tag.find_first_of(",>", at);
    if (end == std::string::npos) {
        end = tag.size();
    }
    return tag.substr(at, end - at);
}

std::string CutText(const std::string& text, std::size_t maxBytes) {
    return text.substr(0, gbk::CutLength(text.data(), text.size(), maxBytes));
}

}  // namespace

const char* DefaultFace() { return "宋体"; }

std::vector<Piece> SplitMarkup(const std::string& text) {
    std::vector<Piece> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // Searching from start + 1 lets a '<' at start open this piece instead of ending it, and
        // makes each turn advance by at least one byte.
        std::size_t next = text.find('<', start + 1);
        if (next == std::string::npos) {
            next = text.size();
        }
        Piece piece;
        piece.text = text.substr(start, next - start);
        // The piece holds at least one byte, so index 0 exists. It has no second '<', so the first
        // '>' closes its own tag.
        std::size_t close = piece.text[0] == '<' ? piece.text.find('>') : std::string::npos;
        if (close != std::string::npos) {
            piece.hasTag = true;
            piece.tag = piece.text.substr(0, close + 1);
            piece.text.erase(0, close + 1);
        }
        pieces.push_back(piece);
        start = next;
    }
    return pieces;
}

TagFormat ParseTag(const std::string& tag, int maxHeight, bool linksEnabled) {
    TagFormat f;
    f.face = DefaultFace();
    std::size_t at;
    if ((at = FindKey(tag, 's')) != std::string::npos) {
        f.height = ReadNumber(tag, at, tag.size());
        if (f.height > maxHeight) {
            f.height = maxHeight;
        }
    }
    if ((at = FindKey(tag, 'c')) != std::string::npos) {
        f.color = static_cast<COLORREF>(ReadNumber(tag, at, tag.size()));
    }
    if ((at = FindKey(tag, 'f')) != std::string::npos) {
        f.face = CutText(ReadText(tag, at), 31);
    }
    if ((at = FindKey(tag, 'l')) != std::string::npos) {
        f.target = CutText(ReadText(tag, at), 255);
    }
    if ((at = FindKey(tag, 'e')) != std::string::npos) {
        // Flags are only ever switched on, so the order and repetition of letters don't matter,
        // and unknown letters are ignored.
        for (char c : ReadText(tag, at)) {
            f.underline = f.underline || c == 'u';
            f.bold = f.bold || c == 'b';
            f.italic = f.italic || c == 'i';
            f.link = f.link || (c == 'l' && linksEnabled);
            f.sign = f.sign || c == 'p';
        }
    }
    if ((at = FindKey(tag, 'z')) != std::string::npos) {
        // The next three characters, never past the tag.
        std::size_t end = at + 3 < tag.size() ? at + 3 : tag.size();
        f.hasEmoticon = true;
        f.emoticon = ReadNumber(tag, at, end);
    }
    return f;
}

std::string NeutraliseText(const std::string& text) {
    static const char kFullWidthLess[] = "＜";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '<') {
            out += c;
            continue;
        }
        // compare clamps its length at the end of the text, so a lone '<' in last place is simply
        // a mismatch.
        bool kept = text.compare(i, 2, "<>") == 0;
        if (!kept && text.compare(i, 3, "<z=") == 0) {
            std::size_t d = i + 3;
            // Stops after three digits. In "<z=1234>" d halts on the '4', which is not '>', so the
            // '<' is replaced.
            while (d < text.size() && d < i + 6 && text[d] >= '0' && text[d] <= '9') {
                ++d;
            }
            kept = d > i + 3 && d < text.size() && text[d] == '>';
        }
        if (kept) {
            // Only the '<' is copied here. The rest of a kept tag contains no other '<' and
            // follows unchanged in later turns.
            out += c;
        } else {
            out += kFullWidthLess;
        }
    }
    return out;
}

}  // namespace chat
