// The rules of the client's web links that need no window: queries appended to addresses, the
// signed address of an activity page, the notice download's addresses and the check of its text,
// and the platform's command addresses ("zorold:", "zornew:", "zorapp:").
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace weblinks {

// "%s", then, when the query is not empty, '?' (no '?' yet) or '&' and the query.
std::string AppendUrlQuery(const std::string& address, const std::string& query);

// 32 lower-case hexadecimal digits of the MD5 digest of the text's bytes.
std::string Md5Hex(const std::string& text);

// The activity switches' keys; an entry's position is its activity index.
const int kActivityCount = 7;
extern const char* const kActivityKeys[kActivityCount];
const int kRechargeActivity = 2;

// What the signed address of an activity page carries.
struct SignedUrlFields {
    int hallId = 0;
    int gameId = 0;
    std::string gameCode;
    int userId = 0;
    std::time_t now = 0;
    std::string signKey;  // shared with the web service; never logged
};
// The recharge page's own signature: "&v_sign=<md5>&unix_time=<now>".
std::string RechargeSignature(const SignedUrlFields& fields);
// "&game_id=%d&game_code=%s&hall_id=%d".
std::string GameQuery(const SignedUrlFields& fields);

// The notice download: the page's address ("<host>/" + "/notify/game/<game id>.txt", with the
// http scheme put in front when missing) and the local file ("<temp><notice file>_<game>.txt").
std::string NoticeAddress(const std::string& noticeHost, int gameId);
std::string NoticeFileName(const std::string& tempFolder, int noticeFileNumber, int gameId);
// A notice page begins with "<notify>" (case ignored).
bool IsNoticeText(const char* text, std::size_t length);

// The platform's command schemes and the application commands.
bool IsOldScheme(const std::string& address);   // "zorold:"
bool IsNewScheme(const std::string& address);   // "zornew:"
bool IsAppScheme(const std::string& address);   // "zorapp:"
bool IsHttp(const std::string& address);        // "http:"
bool IsBlank(const std::string& address);       // "about:blank"
bool IsChangeClothing(const std::string& address);  // "zorapp://changeclothing/"
bool IsBecomeMember(const std::string& address);    // "zorapp://becomemember/"
bool IsMemberClose(const std::string& address);     // "zorapp://memberclose/"
// "http" followed by the address from its first ':' on; "http" without a ':'.
std::string ToHttpUrl(const std::string& address);

}  // namespace weblinks
