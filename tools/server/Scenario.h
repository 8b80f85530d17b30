// What the loopback server answers: request code -> a handler. New request codes are one
// entry each: a static reply (code, body, delay) or a function of the session and request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "utility/net/PacketRecord.h"

class CSession;

// A push's condition on the request it follows: the int `value` at byte `offset` of its body.
struct PushCondition {
    bool any = true;
    std::size_t offset = 0;
    std::int32_t value = 0;
};

class CScenario {
public:
    typedef std::function<void(CSession&, const MessageOrigin&, const PacketRecord&)> Handler;

    CScenario();

    void On(long requestCode, Handler handler);
    // Called before every request is handled.
    void OnRequest(std::function<void(CSession&)> handler) { m_before = std::move(handler); }
    // Called about ten times a second while a session waits for bytes.
    void OnIdle(std::function<void(CSession&)> handler) { m_idle = std::move(handler); }
    void Idle(CSession& session) const {
        if (m_idle) m_idle(session);
    }
    // A fixed reply after a delay; with dropAfter the connection is dropped after the reply.
    void OnReply(long requestCode, long replyCode, const std::string& body, int delayMs = 0, bool dropAfter = false);
    // A notification sent after each answer to the request; with a condition, only after the
    // requests whose body holds the int of the condition at its byte offset.
    void PushAfter(long requestCode, long notificationCode, const std::string& body,
                   const PushCondition& condition = PushCondition());
    // Lines "request-code reply-code delay-ms [body|-] [drop]", "push request-code[@OFFSET=VALUE]
    // notification-code body" (the condition as in PushAfter) and "safebox SILVER PASSWORD CHALLENGE" (SafeBox.h); '#' starts a
    // comment outside a text. A body is hex, or fields (ParseScenarioBody).
    bool LoadFile(const std::string& path, std::string& error);

    void Handle(CSession& session, const MessageOrigin& origin, const PacketRecord& request) const;

private:
    std::map<long, Handler> m_handlers;
    struct Push {
        long code;
        std::string body;
        PushCondition condition;
    };
    std::map<long, std::vector<Push>> m_pushes;
    std::function<void(CSession&)> m_idle;
    std::function<void(CSession&)> m_before;
};

std::string ToHex(const void* bytes, std::size_t length);

// A body written as one hex word, or as fields in order: "i32:N" a 32-bit little-endian int,
// "\"text\"" a zero-terminated text (UTF-8 in the file, GBK in the body; no '"' inside), "@N"
// goes on at byte N (0 bytes fill the gap; never backwards), "size:N" ends the body at N bytes
// with 0 bytes (never shorter). False with the reason for anything else.
bool ParseScenarioBody(const std::string& text, std::string& body, std::string& error);
