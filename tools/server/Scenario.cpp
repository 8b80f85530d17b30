#include "tools/server/Scenario.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/server/Session.h"
#include "utility/net/testing/TestCodes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Md5.h"
#include "utility/base/Settings.h"

namespace {

std::string Body(const PacketRecord& r) {
    return r.body && r.length > 0 ? std::string(reinterpret_cast<const char*>(r.body), r.length) : std::string();
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::string ToHex(const void* bytes, std::size_t length) {
    std::string hex;
    AppendHex(bytes, length, hex);
    return hex;
}

CScenario::CScenario() {
    On(TEST_ECHO, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) { s.Reply(o, kTestReplyOk, Body(r)); });
    On(TEST_DELAY, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        LeReader in(r.body, r.body ? r.length : 0);
        std::int32_t delay = 0;
        if (!in.ReadI32(delay)) return;
        Sleep(delay);
        s.Reply(o, kTestReplyOk, std::string(reinterpret_cast<const char*>(in.Current()), in.Remaining()));
    });
    On(TEST_NOTIFY, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        LeReader in(r.body, r.body ? r.length : 0);
        std::int32_t count = 0, code = 0;
        if (!in.ReadI32(count) || !in.ReadI32(code)) return;
        s.Reply(o, kTestReplyOk, std::string());
        const std::string payload(reinterpret_cast<const char*>(in.Current()), in.Remaining());
        for (std::int32_t i = 0; i < count; ++i) s.Notify(code, payload);
    });
    On(TEST_DROP, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::string frames = s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r));
        s.SendRaw(frames.substr(0, frames.size() / 2));
        Sleep(50);
        s.Drop();
    });
    On(TEST_CLOSE, [](CSession& s, const MessageOrigin&, const PacketRecord&) { s.Drop(); });
    On(TEST_JAM, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        s.SendRaw(std::string(4, '\0') + s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r)));
    });
    On(TEST_BREAK, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        // The broken frame and the good reply in one write.
        std::string bad = s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r));
        bad[bad.size() - 1] ^= 0x55;
        s.SendRaw(bad + s.Frames(PIECE_REPLY, o.sequence, kTestReplyOk, Body(r)));
    });
}

void CScenario::On(long requestCode, Handler handler) {
    m_handlers[requestCode] = std::move(handler);
}

void CScenario::OnReply(long requestCode, long replyCode, const std::string& body, int delayMs, bool dropAfter) {
    On(requestCode, [=](CSession& s, const MessageOrigin& o, const PacketRecord&) {
        if (delayMs > 0) Sleep(delayMs);
        s.Reply(o, replyCode, body);
        if (dropAfter) {
            Sleep(200);
            s.Drop();
        }
    });
}

void CScenario::PushAfter(long requestCode, long notificationCode, const std::string& body) {
    m_pushes[requestCode].emplace_back(notificationCode, body);
}

bool CScenario::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the scenario " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        long request = 0, reply = 0;
        int delay = 0;
        std::string hex;
        std::string first;
        if (!(fields >> first)) continue;
        if (first == "push") {
            long notification = 0;
            std::vector<BYTE> body;
            if (!(fields >> request >> notification >> hex) || !ParseHexKey(hex, hex.size() / 2, body)) {
                error = path + ":" + std::to_string(number) + ": expected push request-code notification-code body-hex";
                return false;
            }
            PushAfter(request, notification, std::string(body.begin(), body.end()));
            continue;
        }
        char* end = nullptr;
        request = std::strtol(first.c_str(), &end, 10);
        if (first.empty() || *end != '\0') {
            error = path + ":" + std::to_string(number) + ": expected a request code";
            return false;
        }
        std::vector<BYTE> body;
        bool valid = (fields >> reply >> delay) && delay >= 0;
        bool drop = false;
        if (valid && (fields >> hex) && hex != "-") valid = ParseHexKey(hex, hex.size() / 2, body);
        if (valid && (fields >> hex)) valid = drop = hex == "drop";
        if (!valid) {
            error = path + ":" + std::to_string(number) + ": expected request-code reply-code delay-ms [body-hex|-] [drop]";
            return false;
        }
        OnReply(request, reply, std::string(body.begin(), body.end()), delay, drop);
    }
    return true;
}

void CScenario::Handle(CSession& session, const MessageOrigin& origin, const PacketRecord& request) const {
    if (m_before) m_before(session);
    auto it = m_handlers.find(static_cast<long>(request.code));
    if (it == m_handlers.end()) {
        std::printf("session %d: no scenario entry for request code %ld\n", session.Id(), static_cast<long>(request.code));
        return;
    }
    it->second(session, origin, request);
    auto pushes = m_pushes.find(it->first);
    if (pushes == m_pushes.end()) return;
    for (const auto& push : pushes->second) session.Notify(push.first, push.second);
}
