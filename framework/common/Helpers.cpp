/*
 * Works on texts and numbers without asking Windows for anything: splitting and trimming, wealth
 * titles, colours, web addresses, DPI arithmetic and the layout of the machine id. The functions
 * keep no state between calls; the one table is constant. Some edit the caller's buffer in place,
 * so they need writable text, while others fill a buffer whose size is a constant in the header.
 * Malformed numbers don't fail but turn into 0 or a limit value.
 */
#include "framework/common/Helpers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/compat/Gbk.h"
#include "utility/base/Paths.h"
#include "utility/ui/WebAddress.h"

namespace {

struct WealthTitle {
    int bound;  // lowest amount of the title
    const char* title;
};

// Rows must stay in ascending order, since GetWealthTitle keeps the last one that matches. From
// 100 on each bound is twice the one before. INT_MIN in the first row makes every amount match at
// least once.
const WealthTitle kWealthTitles[] = {
    {INT_MIN, "负债"},    {0, "待业"},          {100, "临时工"},      {200, "合同工"},
    {400, "正式工"},      {800, "副主管"},      {1600, "主管"},       {3200, "副经理"},
    {6400, "经理"},       {12800, "副总经理"},  {25600, "总经理"},    {51200, "副总裁"},
    {102400, "总裁"},     {204800, "董事"},     {409600, "副董事长"}, {819200, "董事长"},
    {1638400, "富豪"},    {3276800, "大富豪"},  {6553600, "超级富豪"}, {13107200, "超级大富豪"},
    {26214400, "世界首富"},
};

// atoi without its undefined overflow: out-of-range numbers saturate.
int ReadNumber(const char* text) {
    errno = 0;
    // Where long has 32 bits, strtol itself stops at the limits; where it is wider, the two
    // comparisons below do it. Text without a leading number gives 0.
    const long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The text after the first blank, trimmed at both ends; null when there is no blank.
const char* AfterBlank(const char* text, std::string& rest) {
    const char* blank = std::strchr(text, ' ');
    if (!blank) {
        return nullptr;
    }
    rest.assign(blank + 1);
    const std::size_t first = rest.find_first_not_of(' ');
    const std::size_t last = rest.find_last_not_of(' ');
    // Only blanks after the first one give an empty string, not null, so ParseColor then reads 0
    // instead of repeating the previous number. The returned pointer is into rest and lasts only
    // until rest changes.
    rest = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
    return rest.c_str();
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) {
        return false;
    }
    // Only the text is folded to lower case, and only A to Z, so the prefix must be given in lower
    // case.
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

char* TrimSpaces(char* text) {
    if (!text) {
        return text;
    }
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') {
        text[--n] = '\0';
    }
    std::size_t start = 0;
    while (text[start] == ' ') {
        ++start;
    }
    if (start > 0) {
        // n - start + 1 takes the terminator along, and memmove is needed because the ranges
        // overlap. For "  a b  " the end is cut first (n = 5), then 4 bytes move down by 2.
        std::memmove(text, text + start, n - start + 1);
    }
    return text;
}

int SplitByBar(char* text, char** parts, int n, char** rest) {
    if (!text) {
        return 0;
    }
    int count = 0;
    char* p = text;
    for (;;) {
        // The first part is stored before n is looked at, so n must be at least 1. An empty text
        // gives one empty part.
        parts[count++] = p;
        // The search goes by GBK characters, so a '|' that is the second byte of one doesn't split
        // the text.
        char* bar = gbk::FindChar(p, '|');
        if (!bar) {
            if (rest) *rest = nullptr;
            return count;
        }
        *bar = '\0';
        // The bar behind the last part is already overwritten, so the rest starts cleanly after
        // it: "a|b|c|d" with n = 2 gives "a", "b" and the rest "c|d".
        if (count >= n) {
            if (rest) *rest = bar + 1;
            return count;
        }
        p = bar + 1;
    }
}

char* GetWealthTitle(int amount, char* buffer) {
    const char* title = kWealthTitles[0].title;
    for (const WealthTitle& t : kWealthTitles) {
        if (amount >= t.bound) {
            title = t.title;
        }
    }
    std::snprintf(buffer, kWealthTitleSize, "%s", title);
    return buffer;
}

COLORREF ParseColor(const char* text, COLORREF defaultColor) {
    if (!text || !*text) {
        return defaultColor;
    }
    std::string first, second;
    const int red = ReadNumber(text);
    // Each colour is read from the text after the previous one's blank, and a missing one repeats
    // the last: "1 2" gives red 1, green 2 and blue 2. greenText points into first, so the second
    // call needs a string of its own.
    const char* greenText = AfterBlank(text, first);
    if (!greenText) greenText = text;
    const int green = ReadNumber(greenText);
    const char* blueText = AfterBlank(greenText, second);
    if (!blueText) blueText = greenText;
    const int blue = ReadNumber(blueText);
    // Only the low byte of each number counts: 300 becomes 44, and a number saturated at INT_MAX
    // becomes 255.
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

std::string IntToString(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void EnsureWebScheme(std::string& text) {
    if (!StartsWithNoCase(text, "http://") && !StartsWithNoCase(text, "https://")) {
        text.insert(0, "http://");
    }
}

bool IsWebAddress(const std::string& address) {
    web::ParsedAddress parsed;
    if (!web::ParseWebAddress(address, parsed)) return false;
    // The handler puts the address into a command line between quotes.
    return address.find_first_of("\"'") == std::string::npos;
}

int DpiScale(int value, int dpi) {
    // The product is formed in 64 bits so that a large value can't overflow before the division. 7
    // at 120 dpi is 840 / 96 = 8.75, which gives 8.
    return static_cast<int>(static_cast<long long>(value) * dpi / 96);
}

int IsSmallScreenHeight(int screenHeight) { return screenHeight < 601 ? 1 : 0; }

void ComposeMachineId(const BYTE* addresses, int length, const char* storedId, char* out) {
    if (length <= 0) {
        CopyString(out, storedId ? storedId : "", static_cast<int>(kMachineIdSize));
    } else {
        // Unused bytes stay zero and show up as "00" in the id. Its 31 digits cover 15 and a half
        // bytes, so two 6-byte addresses count in full and a third only in part.
        BYTE buffer[kAdapterBufferSize] = {};
        std::memcpy(buffer, addresses, std::min(static_cast<std::size_t>(length), sizeof buffer));
        std::string hex;
        for (BYTE b : buffer) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", b);
            hex += pair;
        }
        CopyString(out, hex.substr(0, kMachineIdSize - 1).c_str(), static_cast<int>(kMachineIdSize));
    }
    // Matters only for a stored id, as the hex form has no blanks.
    TrimSpaces(out);
}
