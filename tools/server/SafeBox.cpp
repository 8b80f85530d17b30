/*
 * Plays the server side of a safe box for four request codes. ParseSafeBoxOptions checks the text
 * of a scenario line, and AddSafeBox registers the handlers, which share one CSafeBoxes through a
 * shared_ptr, so the balances live as long as the handlers do. Balances are kept by session id
 * behind a mutex and change only through Move, once a handler has checked the request's ints at
 * their fixed offsets.
 */
#include "tools/server/SafeBox.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "framework/dialogs/ProtectKeypad.h"
#include "platform/compat/LeReader.h"
#include "tools/server/Scenario.h"
#include "tools/server/Session.h"

namespace {

const long kOk = 10;
const long kNoProtectPassword = 60000;
const long kNotEnoughSilver = 60005;
const long kWrongAnswer = 1011;

// Offsets of the silver transfer body.
const std::size_t kAmountOffset = 20, kAnswerOffset = 24, kAnswerSize = 24, kCarriedOffset = 80;
// The least length a save or a take is accepted with. It covers all the offsets above: the last
// int read, the carried silver, ends at byte 84.
const std::size_t kTransferSize = 112;

// Lays the values out little-endian from byte 0 and leaves the rest zero. The size must be at
// least 4 bytes per value, as the loop does not check it.
std::string Ints(std::initializer_list<std::int32_t> values, std::size_t size) {
    std::string out(size, '\0');
    std::size_t i = 0;
    for (std::int32_t v : values) StoreLe32(reinterpret_cast<BYTE*>(&out[4 * i++]), static_cast<std::uint32_t>(v));
    return out;
}

// A line of the server's log, written at once (the tests read the log while the session runs).
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// Gives 0 for a missing or short body, so handlers may read ints before they test the length. The
// sign is tested before the cast, which would turn a negative length into a huge one.
std::int32_t IntAt(const PacketRecord& r, std::size_t offset) {
    if (!r.body || r.length < 0 || static_cast<std::size_t>(r.length) < offset + 4) return 0;
    return static_cast<std::int32_t>(LoadLe32(r.body + offset));
}

// The silver in each session's box.
class CSafeBoxes {
public:
    explicit CSafeBoxes(const SafeBoxOptions& options) : m_options(options) {}
    const SafeBoxOptions& Options() const { return m_options; }
    std::int32_t Silver(int session) {
        std::lock_guard<std::mutex> lock(m_lock);
        return Box(session);
    }
    // Adds (or, negative, takes) the amount when the box holds it.
    bool Move(int session, std::int64_t change) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Summed in 64 bits so that a full box plus 1 gives 2147483648 and is refused below
        // instead of overflowing.
        const std::int64_t after = Box(session) + change;
        if (after < 0 || after > INT32_MAX) return false;
        m_silver[session] = static_cast<std::int32_t>(after);
        return true;
    }

private:
    // emplace inserts only when the session has no entry: the first use sets the starting silver,
    // later ones find the current balance. The caller must hold m_lock.
    std::int32_t& Box(int session) { return m_silver.emplace(session, m_options.silver).first->second; }

    // Not changed after construction, so Options() reads it without the lock.
    SafeBoxOptions m_options;
    std::mutex m_lock;
    std::map<int, std::int32_t> m_silver;
};

}  // namespace

bool ParseSafeBoxOptions(const std::string& text, SafeBoxOptions& options, std::string& error) {
    std::istringstream fields(text);
    long long silver = -1, challenge = -1;
    std::string password, rest;
    // The second read has to fail: a fourth word on the line is an error.
    if (!(fields >> silver >> password >> challenge) || (fields >> rest)) {
        error = "expected safebox SILVER PASSWORD CHALLENGE";
        return false;
    }
    if (silver < 0 || silver > INT32_MAX) {
        error = "the safe box's silver must be 0 to 2147483647";
        return false;
    }
    // Cleared before the digit check, which an empty password passes.
    if (password == "-") password.clear();
    if (password.size() > static_cast<std::size_t>(keypad::kMaxDigits) ||
        password.find_first_not_of("0123456789") != std::string::npos) {
        error = "the protection password must be up to 16 digits or -";
        return false;
    }
    if (challenge < 0 || challenge > keypad::kMaxChallenge) {
        error = "the challenge must be 0 to 99999999";
        return false;
    }
    // Written only after all the checks, so a refused line leaves the caller's options as they
    // were.
    options.silver = static_cast<std::int32_t>(silver);
    options.password = password;
    options.challenge = static_cast<std::int32_t>(challenge);
    return true;
}

void AddSafeBox(CScenario& scenario, const SafeBoxOptions& options) {
    auto boxes = std::make_shared<CSafeBoxes>(options);
    scenario.On(200040, [boxes](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        s.Reply(o, kOk, Ints({IntAt(r, 0), boxes->Silver(s.Id())}, 32));
    });
    scenario.On(200043, [boxes](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const SafeBoxOptions& box = boxes->Options();
        if (box.password.empty()) {
            Note("session %d: safe box: no protection password\n", s.Id());
            s.Reply(o, kNoProtectPassword, std::string());
            return;
        }
        Note("session %d: safe box: challenge %d\n", s.Id(), box.challenge);
        s.Reply(o, kOk, Ints({IntAt(r, 0), box.challenge}, kAnswerSize));
    });
    scenario.On(200042, [boxes](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::int32_t amount = IntAt(r, kAmountOffset), carried = IntAt(r, kCarriedOffset);
        // Move comes last in the chain, so a save that fails an earlier test leaves the box alone.
        // Saving 300 with 200 carried stops at amount <= carried.
        const bool saved = r.length >= static_cast<LONG>(kTransferSize) && amount > 0 && amount <= carried &&
                           boxes->Move(s.Id(), amount);
        Note("session %d: safe box: save %d of %d carried: %s\n", s.Id(), amount, carried,
                    saved ? "saved" : "refused");
        s.Reply(o, saved ? kOk : kNotEnoughSilver, std::string());
    });
    scenario.On(200041, [boxes](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const SafeBoxOptions& box = boxes->Options();
        const std::int32_t amount = IntAt(r, kAmountOffset);
        // Without a password the expected answer is 0, so a take must still send a zeroed answer
        // field.
        const std::int32_t expected =
            box.password.empty() ? 0 : keypad::ComputeProtectAnswer(box.password.c_str(), box.challenge);
        bool answered = r.length >= static_cast<LONG>(kTransferSize) && IntAt(r, kAnswerOffset) == expected;
        // Checks the other five ints of the answer field, at bytes 28, 32, 36, 40 and 44.
        for (std::size_t at = kAnswerOffset + 4; answered && at < kAnswerOffset + kAnswerSize; at += 4) {
            answered = IntAt(r, at) == 0;
        }
        if (!answered) {
            Note("session %d: safe box: take %d with a wrong protection answer %d\n", s.Id(), amount,
                        IntAt(r, kAnswerOffset));
            s.Reply(o, kWrongAnswer, std::string());
            return;
        }
        // The sign is tested first because a take of -5 would otherwise reach Move as +5 and add
        // silver.
        const bool taken = amount > 0 && boxes->Move(s.Id(), -static_cast<std::int64_t>(amount));
        Note("session %d: safe box: take %d with the right answer: %s\n", s.Id(), amount,
                    taken ? "taken" : "refused");
        s.Reply(o, taken ? kOk : kNotEnoughSilver, std::string());
    });
}
