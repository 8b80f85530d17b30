// The sign requests handed to the hall: the user-interface thread registers one and waits for
// its answer, which the communication thread delivers from hall record kind 14.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "framework/hall/HallRecords.h"
#include "platform/compat/compat.h"

class CSignRequests {
public:
    // Where tokens come from; the default draws them from the system's random source, so that
    // another program cannot guess a waiting request's token.
    typedef std::function<DWORD()> TokenSource;
    explicit CSignRequests(TokenSource source = TokenSource());

    // Registers a waiting request for the user; returns its token (non-zero, unique among all
    // requests made), or 0 when no token could be had.
    DWORD Begin(std::int32_t userId);
    // Waits up to timeoutMs for the answer, then marks the request finished. The sign, or an
    // empty text when no answer came or it named another user.
    std::string Wait(DWORD token, unsigned timeoutMs);
    // Delivers an answer: true when its token named a waiting request (which is then woken).
    bool Answer(const SignAnswer& answer);

    std::size_t Count() const;

private:
    struct Request {
        DWORD token;
        std::int32_t userId;
        bool answered = false;
        bool finished = false;
        std::string reply;
    };
    Request* Find(DWORD token);

    TokenSource m_source;
    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    std::list<Request> m_requests;  // kept until destruction, as late answers still name them
};
