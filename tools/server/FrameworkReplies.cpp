#include "tools/server/FrameworkReplies.h"

#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "tools/server/Scenario.h"
#include "tools/server/Session.h"
#include "utility/net/testing/TestCodes.h"
#include "platform/compat/LeReader.h"

namespace {

const long kOk = 10;

struct Override {
    long code;
    std::string body;
};

// Replies set by TEST_SET_REPLY: session id -> request code -> reply.
std::mutex g_lock;
std::map<int, std::map<long, Override>> g_overrides;

std::string Ints(std::initializer_list<std::int32_t> values, std::size_t size = 0) {
    std::string out(values.size() * 4 > size ? values.size() * 4 : size, '\0');
    std::size_t i = 0;
    for (std::int32_t v : values) StoreLe32(reinterpret_cast<BYTE*>(&out[4 * i++]), static_cast<std::uint32_t>(v));
    return out;
}

// The session's override for the request code, if it has one.
bool FindOverride(int session, long request, Override& answer) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = g_overrides.find(session);
    if (found == g_overrides.end()) return false;
    auto it = found->second.find(request);
    if (it == found->second.end()) return false;
    answer = it->second;
    return true;
}

// Answers with the session's override for the request code when there is one, else the default.
void Answer(CScenario& scenario, long request, long reply, const std::string& body) {
    scenario.On(request, [=](CSession& s, const MessageOrigin& o, const PacketRecord&) {
        Override answer{reply, body};
        FindOverride(s.Id(), request, answer);
        if (answer.code != 0) s.Reply(o, answer.code, answer.body);
    });
}

// A handler that answers itself unless the session has an override for the request.
void AnswerBy(CScenario& scenario, long request,
              std::function<void(CSession&, const MessageOrigin&, const PacketRecord&)> handler) {
    scenario.On(request, [=](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        Override answer;
        if (FindOverride(s.Id(), request, answer)) {
            if (answer.code != 0) s.Reply(o, answer.code, answer.body);
            return;
        }
        handler(s, o, r);
    });
}

std::int32_t BodyInt(const PacketRecord& r, std::size_t offset) {
    if (!r.body || r.length < 0 || offset + 4 > static_cast<std::size_t>(r.length)) return 0;
    return static_cast<std::int32_t>(LoadLe32(reinterpret_cast<const BYTE*>(r.body) + offset));
}

// The welfare grants of each session.
std::map<int, int> g_grants;  // under g_lock

// Welfare: one activity, open from an hour ago for a day, line kWelfareLine; a grant gives
// kWelfareGrant, at most kWelfareGrantsPerDay a session.
void AddWelfareReplies(CScenario& scenario) {
    AnswerBy(scenario, 214010, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        const std::int32_t activity = BodyInt(r, 20);
        if (activity != kWelfareActivity) return void(s.Reply(o, 1000, std::string()));
        const std::int32_t now = static_cast<std::int32_t>(std::time(nullptr));
        std::string config(124, '\0');
        const std::pair<std::size_t, std::int32_t> fields[] = {
            {4, activity}, {64, now - 3600}, {68, now + 86400}, {72, 1}, {80, kWelfareLine}, {92, now}};
        for (const auto& f : fields) StoreLe32(reinterpret_cast<BYTE*>(&config[f.first]), static_cast<std::uint32_t>(f.second));
        s.Reply(o, kOk, config);
    });
    for (long code : {214000L, 214001L}) {
        AnswerBy(scenario, code, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
            if (BodyInt(r, 52) != kWelfareActivity) return void(s.Reply(o, 1000, std::string()));
            bool allowed = false;
            {
                std::lock_guard<std::mutex> lock(g_lock);
                allowed = ++g_grants[s.Id()] <= kWelfareGrantsPerDay;
            }
            if (!allowed) return void(s.Reply(o, 1010, std::string()));
            s.Reply(o, kOk, Ints({kWelfareGrant}));
        });
    }
}

}  // namespace

void AddFrameworkReplies(CScenario& scenario) {
    scenario.On(TEST_SET_REPLY, [](CSession& s, const MessageOrigin& o, const PacketRecord& r) {
        LeReader in(r.body, r.body ? r.length : 0);
        std::int32_t request = 0, reply = 0;
        if (!in.ReadI32(request) || !in.ReadI32(reply)) return;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_overrides[s.Id()][request] = {reply, std::string(reinterpret_cast<const char*>(in.Current()), in.Remaining())};
        }
        s.Reply(o, kOk, std::string());
    });
    // Version 22.1, the program's own; an activity configuration without activities.
    Answer(scenario, 201001, kOk, Ints({22, 1, 0, 0, 0, 0, 0}));
    Answer(scenario, 201308, kOk, Ints({0, 0}, 1104));
    Answer(scenario, 200110, 200500, std::string());  // entered, no private table data
    Answer(scenario, 201130, 210030, Ints({0}));      // leaving is possible; room options 0
    Answer(scenario, 201125, kOk, std::string());
    Answer(scenario, 201140, kOk, std::string());
    // A strict game message is taken without a move (the game mode plays them): the client does
    // not wait out its time-out and restore the table.
    Answer(scenario, 229510, kOk, std::string());
    Answer(scenario, 201161, kOk, std::string());
    Answer(scenario, 201300, kOk, std::string());
    Answer(scenario, 201302, kOk, std::string());
    Answer(scenario, 201303, kOk, std::string());
    Answer(scenario, 200040, kOk, Ints({0, 0, 0, 0, 0, 0, 0, 0}));  // safe-box record: an empty box
    Answer(scenario, 200041, kOk, std::string());
    Answer(scenario, 200042, kOk, std::string());
    Answer(scenario, 200043, kOk, Ints({0, 12345678, 0, 0, 0, 0}));  // protection answer: a challenge
    AddWelfareReplies(scenario);
    // Sent without waiting: logged by the session, never answered.
    for (long code : {201160L, 201120L, 201210L, 201211L, 201200L, 201180L, 201020L, 214102L, 214104L}) {
        scenario.On(code, [](CSession&, const MessageOrigin&, const PacketRecord&) {});
    }
}
