/*
 * Decides what the loopback server sends back for each request. The constructor registers handlers
 * for the test codes, and LoadFile adds more from a text file through OnReply, PushAfter and
 * AddSafeBox; a later handler for a code replaces the earlier one, while pushes add up. Handle
 * then runs the before-hook, the code's handler and the pushes whose condition holds, in that
 * order. The maps have no lock, so entries must be in place before sessions on other threads call
 * Handle.
 */
#include "tools/server/Scenario.h"

#include <iconv.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/server/SafeBox.h"
#include "tools/server/Session.h"
#include "utility/net/testing/TestCodes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Md5.h"
#include "utility/base/Settings.h"

namespace {

// Copies by length, so zero bytes inside the body are kept; a null or empty body gives an empty
// string.
std::string Body(const PacketRecord& r) {
    return r.body && r.length > 0 ? std::string(reinterpret_cast<const char*>(r.body), r.length) : std::string();
}

// Blocks the calling thread, so a handler that sleeps also holds back the pushes that follow it in
// Handle.
void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}


// The '\r' is cut too, so a file with CRLF line ends reads like one with LF.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Reason(const std::string& reason) { return reason.empty() ? std::string() : " (" + reason + ")"; }

// The line up to its first '#' outside a text.
std::string WithoutComment(const std::string& line) {
    // Each quote flips the state, as a text has no escapes. In `"a#1" # note` the first '#' is
    // kept and the second ends the line.
    bool inText = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') inText = !inText;
        if (line[i] == '#' && !inText) return line.substr(0, i);
    }
    return line;
}

// Removes the last word when it is `word`.
bool CutLastWord(std::string& text, const char* word) {
    // Only a whole word counts: `0a0b drop` becomes `0a0b`, while `"a drop"` ends in `drop"` and
    // stays. The text is left untouched when the word does not match.
    const std::string trimmed = Trimmed(text);
    const std::size_t blank = trimmed.find_last_of(" \t");
    const std::string last = blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
    if (last != word) return false;
    text = blank == std::string::npos ? std::string() : trimmed.substr(0, blank);
    return true;
}

bool IsHexWord(const std::string& word) {
    return !word.empty() && word.size() % 2 == 0 && word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Base 0 takes decimal, 0x hex and octal after a leading 0, so "010" is 8. errno is cleared first
// because strtoll sets it on overflow but does not reset it on success. On false, value may
// already have been overwritten.
bool ParseWhole(const std::string& text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

bool Utf8ToGbk(const std::string& utf8, std::string& gbk) {
    iconv_t convert = iconv_open("GBK", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    // Room enough for any input: a GBK character takes at most 2 bytes and a UTF-8 one at least 1.
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = &in[0];
    char* outPtr = &out[0];
    std::size_t inLeft = in.size(), outLeft = out.size();
    // iconv returns -1 for bytes that are not valid UTF-8. An empty text skips the call and counts
    // as converted.
    const bool done = in.empty() || iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(convert);
    if (!done) return false;
    // outLeft is what iconv did not use, so the difference is the length written.
    gbk.assign(out.data(), out.size() - outLeft);
    return true;
}

// Bounds the push offsets as well as the "@N" and "size:N" fields, so a mistyped number cannot
// make a huge body.
const long long kMaxBodyBytes = 1 << 20;

// "CODE" or "CODE@OFFSET=VALUE".
bool ParsePushAfter(const std::string& text, long& request, PushCondition& condition) {
    const std::size_t at = text.find('@'), equals = text.find('=');
    long long code = 0, offset = 0, value = 0;
    // A bare code resets the condition to its default, which holds for each request with that
    // code.
    if (at == std::string::npos) {
        condition = PushCondition();
        if (!ParseWhole(text, 0, LONG_MAX, code)) return false;
        request = static_cast<long>(code);
        return true;
    }
    // "200110@16=3" gives request 200110, offset 16 and value 3. An '=' ahead of the '@' is
    // refused, since the lengths cut out below rely on their order.
    if (equals == std::string::npos || equals < at || !ParseWhole(text.substr(0, at), 0, LONG_MAX, code) ||
        !ParseWhole(text.substr(at + 1, equals - at - 1), 0, kMaxBodyBytes, offset) ||
        !ParseWhole(text.substr(equals + 1), INT32_MIN, UINT32_MAX, value)) {
        return false;
    }
    request = static_cast<long>(code);
    condition.any = false;
    condition.offset = static_cast<std::size_t>(offset);
    // The accepted range spans signed and unsigned spellings of the same 32 bits: 4294967295 is
    // stored as -1 and matches a body that holds FF FF FF FF.
    condition.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

}  // namespace

std::string ToHex(const void* bytes, std::size_t length) {
    std::string hex;
    AppendHex(bytes, length, hex);
    return hex;
}

// Handlers for the test codes. They are ordinary entries, so a scenario line with the same code
// replaces them.
CScenario::CScenario() {
    On(TEST_ECHO, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) { s.Reply(o, kTestReplyOk, Body(r)); });
    On(TEST_DELAY, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        LeReader in(r.body, r.body ? r.length : 0);
        std::int32_t delay = 0;
        // A request whose delay cannot be read gets no reply at all.
        if (!in.ReadI32(delay)) return;
        Sleep(delay);
        s.Reply(o, kTestReplyOk, std::string(reinterpret_cast<const char*>(in.Current()), in.Remaining()));
    });
    On(TEST_NOTIFY, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        LeReader in(r.body, r.body ? r.length : 0);
        std::int32_t count = 0, code = 0;
        if (!in.ReadI32(count) || !in.ReadI32(code)) return;
        // The reply goes out ahead of the notifications, which all carry the bytes left after the
        // two ints.
        s.Reply(o, kTestReplyOk, std::string());
        const std::string payload(reinterpret_cast<const char*>(in.Current()), in.Remaining());
        for (std::int32_t i = 0; i < count; ++i) s.Notify(code, payload);
    });
    On(TEST_DROP, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::string frames = s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r));
        // The peer gets half of a reply and then loses the connection; the pause gives that half
        // time to arrive first.
        s.SendRaw(frames.substr(0, frames.size() / 2));
        Sleep(50);
        s.Drop();
    });
    On(TEST_CLOSE, [](CSession& s, const MessageOrigin&, const PacketRecord&) { s.Drop(); });
    On(TEST_JAM, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        // Four zero bytes go ahead of a good reply, so its frame does not start where the peer
        // begins to read.
        s.SendRaw(std::string(4, '\0') + s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r)));
    });
    On(TEST_BREAK, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        // The broken frame and the good reply in one write.
        std::string bad = s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r));
        // XOR with a nonzero value changes the byte whatever it was. The good copy sent after it
        // has the same sequence number, so it still answers the request.
        bad[bad.size() - 1] ^= 0x55;
        s.SendRaw(bad + s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r)));
    });
}

bool ParseScenarioBody(const std::string& text, std::string& body, std::string& error) {
    body.clear();
    const std::string whole = Trimmed(text);
    // Hex is tried before the fields, so a body of `1234` is the two bytes 12 34 and not a number.
    // Fields hold ':', '@' or quotes, which no hex word does.
    if (IsHexWord(whole)) {
        std::vector<BYTE> bytes;
        if (!ParseHexKey(whole, whole.size() / 2, bytes)) return false;
        body.assign(bytes.begin(), bytes.end());
        return true;
    }
    std::size_t at = 0;
    // Blank text never enters the loop and gives an empty body.
    while ((at = whole.find_first_not_of(" \t", at)) != std::string::npos) {
        if (whole[at] == '"') {
            // A text runs to its closing quote, not to the next blank, so it may contain spaces.
            const std::size_t close = whole.find('"', at + 1);
            std::string gbk;
            if (close == std::string::npos) {
                error = "a text without its closing quote";
                return false;
            }
            if (!Utf8ToGbk(whole.substr(at + 1, close - at - 1), gbk)) {
                error = "a text that is not UTF-8 of GBK characters";
                return false;
            }
            body += gbk;
            // The ending zero belongs to the body: `""` adds one byte.
            body += '\0';
            at = close + 1;
            continue;
        }
        std::size_t blank = whole.find_first_of(" \t", at);
        if (blank == std::string::npos) blank = whole.size();
        const std::string field = whole.substr(at, blank - at);
        at = blank;
        long long value = 0;
        // A known prefix with a bad number, such as `i32:12abc`, falls through to the "is no
        // field" error.
        if (field.compare(0, 4, "i32:") == 0 && ParseWhole(field.substr(4), INT32_MIN, UINT32_MAX, value)) {
            char bytes[4];
            StoreLe32(reinterpret_cast<BYTE*>(bytes), static_cast<std::uint32_t>(value));
            body.append(bytes, 4);
        } else if ((field[0] == '@' && ParseWhole(field.substr(1), 0, kMaxBodyBytes, value)) ||
                   (field.compare(0, 5, "size:") == 0 && ParseWhole(field.substr(5), 0, kMaxBodyBytes, value))) {
            // After `i32:1 i32:2` there are 8 bytes, so `@4` is refused while `@8` is accepted and
            // adds nothing.
            if (static_cast<std::size_t>(value) < body.size()) {
                error = "\"" + field + "\" lies before the " + std::to_string(body.size()) + " bytes written";
                return false;
            }
            body.resize(static_cast<std::size_t>(value), '\0');
        } else {
            error = "\"" + field + "\" is no field";
            return false;
        }
        if (static_cast<long long>(body.size()) > kMaxBodyBytes) {
            error = "a body over 1 MB";
            return false;
        }
    }
    return true;
}

// Replaces an earlier handler for the code but leaves the pushes registered for it.
void CScenario::On(long requestCode, Handler handler) {
    m_handlers[requestCode] = std::move(handler);
}

void CScenario::OnReply(long requestCode, long replyCode, const std::string& body, int delayMs, bool dropAfter) {
    // Captures by value, because the lambda outlives the caller's body string.
    On(requestCode, [=](CSession& s, const MessageOrigin& o, const PacketRecord&) {
        if (delayMs > 0) Sleep(delayMs);
        s.Reply(o, replyCode, body);
        if (dropAfter) {
            // Gives the reply time to reach the peer before the connection goes.
            Sleep(200);
            s.Drop();
        }
    });
}

void CScenario::PushAfter(long requestCode, long notificationCode, const std::string& body,
                          const PushCondition& condition) {
    // Appended, so the pushes of one request are sent in the order they were added.
    m_pushes[requestCode].push_back({notificationCode, body, condition});
}

// Stops at the first bad line; entries from the lines before it stay registered.
bool CScenario::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the scenario " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(WithoutComment(line));
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::string first, rest, reason;
        // Blank and comment-only lines have no first word. They still count in the line number.
        if (!(fields >> first)) continue;
        long request = 0, reply = 0;
        if (first == "push") {
            long notification = 0;
            std::string after, body;
            PushCondition condition;
            // getline fails when nothing follows the notification code, so a push must have a
            // body. When a step before ParseScenarioBody fails, reason is empty and Reason adds
            // nothing to the message.
            if (!(fields >> after >> notification) || !std::getline(fields, rest) ||
                !ParsePushAfter(after, request, condition) || !ParseScenarioBody(rest, body, reason)) {
                error = where + "expected push request-code[@OFFSET=VALUE] notification-code body" + Reason(reason);
                return false;
            }
            PushAfter(request, notification, body, condition);
            continue;
        }
        if (first == "safebox") {
            SafeBoxOptions options;
            std::getline(fields, rest);
            if (!ParseSafeBoxOptions(rest, options, reason)) {
                error = where + reason;
                return false;
            }
            AddSafeBox(*this, options);
            continue;
        }
        char* end = nullptr;
        request = std::strtol(first.c_str(), &end, 10);
        // first has at least one character here, so a word that is not a number leaves end on a
        // character other than the zero.
        if (*end != '\0') {
            error = where + "expected a request code";
            return false;
        }
        int delay = 0;
        bool valid = (fields >> reply >> delay) && delay >= 0;
        std::getline(fields, rest);
        // Cut before the body is parsed, where `drop` would be an unknown field. If the codes were
        // not read, rest is empty and valid is already false.
        const bool drop = CutLastWord(rest, "drop");
        std::string body;
        // "-" and a missing body both give an empty reply.
        if (valid && Trimmed(rest) != "-") valid = ParseScenarioBody(rest, body, reason);
        if (!valid) {
            error = where + "expected request-code reply-code delay-ms [body|-] [drop]" + Reason(reason);
            return false;
        }
        OnReply(request, reply, body, delay, drop);
    }
    return true;
}

void CScenario::Handle(CSession& session, const MessageOrigin& origin, const PacketRecord& request) const {
    // Runs before the lookup, so the hook also sees requests that have no entry.
    if (m_before) m_before(session);
    auto it = m_handlers.find(static_cast<long>(request.code));
    if (it == m_handlers.end()) {
        // A request without an entry is logged and gets neither a reply nor pushes.
        std::printf("session %d: no scenario entry for request code %ld\n", session.Id(), static_cast<long>(request.code));
        return;
    }
    it->second(session, origin, request);
    // Looked up after the handler returns, so notifications follow its reply, and a delayed reply
    // delays them too.
    auto pushes = m_pushes.find(it->first);
    if (pushes == m_pushes.end()) return;
    for (const Push& push : pushes->second) {
        const PushCondition& c = push.condition;
        // The length is checked before the load: offset 16 needs a body of at least 20 bytes. With
        // a shorter body the condition is simply false.
        const bool holds = c.any || (request.body && request.length >= 0 &&
                                     static_cast<std::size_t>(request.length) >= c.offset + 4 &&
                                     static_cast<std::int32_t>(LoadLe32(request.body + c.offset)) == c.value);
        if (holds) session.Notify(push.code, push.body);
    }
}
