/*
 * Holds the text rules for web links as functions without shared state: each result depends on the
 * arguments alone. Scheme and command tests build on one prefix comparison that ignores ASCII
 * case. The signing functions put fields into fixed texts whose order and spelling the web service
 * has to match, so they cannot be changed on one side only.
 */
#include "framework/app/WebLinks.h"

#include <cstdio>

#include "framework/common/Helpers.h"
#include "utility/base/Md5.h"

namespace weblinks {

namespace {

// Only A to Z change, whatever the locale; bytes of multibyte characters pass as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWith(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        // The length is tested before the character is read, so a text shorter than the prefix
        // simply fails.
        if (i >= text.size() || Lower(text[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

bool EqualsNoCase(const std::string& text, const char* other) {
    return StartsWith(text, other) && text.size() == std::char_traits<char>::length(other);
}

}  // namespace

const char* const kActivityKeys[kActivityCount] = {"atv_signin", "atv_low",  "atv_recharge", "atv_exchange",
                                                    "atv_quest",  "atv_lottery", "atv_rankmatch"};

std::string AppendUrlQuery(const std::string& address, const std::string& query) {
    if (query.empty()) return address;
    return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string Md5Hex(const std::string& text) {
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, text.data(), text.size());
    Md5Final(&context);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : context.digest) {
        // The high half goes first: 0xd4 becomes "d4".
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

std::string RechargeSignature(const SignedUrlFields& f) {
    char text[512];
    // Names and values follow each other without separators and the key comes last. The key enters
    // only the digest, never the returned text.
    std::snprintf(text, sizeof text, "hall_id%dgame_id%dgame_code%suser_id%dunix_time%ld%s", f.hallId, f.gameId,
                  f.gameCode.c_str(), f.userId, static_cast<long>(f.now), f.signKey.c_str());
    char tail[96];
    // The time is sent in clear as well and must be the signed one, or the digest could not be
    // recomputed.
    std::snprintf(tail, sizeof tail, "&unix_time=%ld", static_cast<long>(f.now));
    return "&v_sign=" + Md5Hex(text) + tail;
}

std::string GameQuery(const SignedUrlFields& f) {
    char query[160];
    // Starts with '&', so it can only follow a query that has already begun.
    std::snprintf(query, sizeof query, "&game_id=%d&game_code=%s&hall_id=%d", f.gameId, f.gameCode.c_str(), f.hallId);
    return query;
}

std::string NoticeAddress(const std::string& noticeHost, int gameId) {
    char path[64];
    std::snprintf(path, sizeof path, "/notify/game/%d.txt", gameId);
    // The path brings its own '/', so the address has two in a row:
    // "notice.example//notify/game/101.txt".
    std::string address = noticeHost + "/" + path;
    EnsureWebScheme(address);
    return address;
}

std::string NoticeFileName(const std::string& tempFolder, int noticeFileNumber, int gameId) {
    char name[64];
    std::snprintf(name, sizeof name, "%d_%d.txt", noticeFileNumber, gameId);
    // Nothing is put between the two, so the folder must end with a backslash.
    return tempFolder + name;
}

bool IsNoticeText(const char* text, std::size_t length) {
    // Null and length are tested before eight bytes are copied, so the text needs no terminator.
    return text && length >= 8 && StartsWith(std::string(text, 8), "<notify>");
}

bool IsOldScheme(const std::string& address) { return StartsWith(address, "zorold:"); }
bool IsNewScheme(const std::string& address) { return StartsWith(address, "zornew:"); }
bool IsAppScheme(const std::string& address) { return StartsWith(address, "zorapp:"); }
// The colon is part of the prefix, which keeps "https:" out.
bool IsHttp(const std::string& address) { return StartsWith(address, "http:"); }
bool IsBlank(const std::string& address) { return EqualsNoCase(address, "about:blank"); }
bool IsChangeClothing(const std::string& address) { return EqualsNoCase(address, "zorapp://changeclothing/"); }
bool IsBecomeMember(const std::string& address) { return EqualsNoCase(address, "zorapp://becomemember/"); }
bool IsMemberClose(const std::string& address) { return EqualsNoCase(address, "zorapp://memberclose/"); }

std::string ToHttpUrl(const std::string& address) {
    const std::size_t colon = address.find(':');
    return colon == std::string::npos ? std::string("http") : "http" + address.substr(colon);
}

}  // namespace weblinks
