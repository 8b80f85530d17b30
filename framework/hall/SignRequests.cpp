/*
 * Pairs each request for a sign with the answer that arrives on another thread. Begin stores a
 * request under a token, Wait sleeps on it, and Answer fills it in and wakes the waiters, with one
 * mutex guarding the list.
 */
#include "framework/hall/SignRequests.h"

#include <chrono>

#include "utility/base/System.h"

namespace {

DWORD SystemToken() {
    DWORD token = 0;
    return RandomBytes(&token, sizeof token) ? token : 0;
}

}  // namespace

CSignRequests::CSignRequests(TokenSource source) : m_source(source ? source : TokenSource(SystemToken)) {}

CSignRequests::Request* CSignRequests::Find(DWORD token) {
    for (Request& r : m_requests)
        if (r.token == token) return &r;
    return nullptr;
}

DWORD CSignRequests::Begin(std::int32_t userId) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Runs under the lock, so the source must not call back into this object. A draw of 0 uses
        // up one of the 16 tries.
        const DWORD token = m_source();
        if (token == 0 || Find(token)) continue;
        Request r;
        r.token = token;
        r.userId = userId;
        m_requests.push_back(r);
        return token;
    }
    return 0;
}

std::string CSignRequests::Wait(DWORD token, unsigned timeoutMs) {
    std::unique_lock<std::mutex> hold(m_lock);
    Request* r = Find(token);
    if (!r || r->finished) return std::string();
    // The pointer survives the unlocked wait because list nodes do not move. An answer that came
    // before Wait ends it at once.
    m_answered.wait_for(hold, std::chrono::milliseconds(timeoutMs), [r] { return r->answered; });
    r->finished = true;
    return r->answered ? r->reply : std::string();
}

bool CSignRequests::Answer(const SignAnswer& answer) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Request* r = answer.token ? Find(answer.token) : nullptr;
        if (!r || r->finished || r->answered) return false;
        if (r->userId == answer.userId) r->reply = answer.sign;
        r->answered = true;
    }
    // Waiters share one condition variable, so all must wake and test their own request.
    m_answered.notify_all();
    return true;
}

std::size_t CSignRequests::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests.size();
}
