#include "tools/server/FrameworkReplies.h"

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

// Answers with the session's override for the request code when there is one, else the default.
void Answer(CScenario& scenario, long request, long reply, const std::string& body) {
    scenario.On(request, [=](CSession& s, const MessageOrigin& o, const PacketRecord&) {
        Override answer{reply, body};
        {
            std::lock_guard<std::mutex> lock(g_lock);
            auto session = g_overrides.find(s.Id());
            if (session != g_overrides.end()) {
                auto it = session->second.find(request);
                if (it != session->second.end()) answer = it->second;
            }
        }
        if (answer.code != 0) s.Reply(o, answer.code, answer.body);
    });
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
    Answer(scenario, 201161, kOk, std::string());
    Answer(scenario, 201300, kOk, std::string());
    Answer(scenario, 201302, kOk, std::string());
    Answer(scenario, 201303, kOk, std::string());
    Answer(scenario, 200040, kOk, Ints({0, 0, 0, 0, 0, 0, 0, 0}));  // safe-box record: an empty box
    Answer(scenario, 200041, kOk, std::string());
    Answer(scenario, 200042, kOk, std::string());
    Answer(scenario, 200043, kOk, Ints({0, 12345678, 0, 0, 0, 0}));  // protection answer: a challenge
    Answer(scenario, 214010, kOk, Ints({0}, 124));
    Answer(scenario, 214000, kOk, Ints({1000}));
    Answer(scenario, 214001, kOk, Ints({1000}));
    // Sent without waiting: logged by the session, never answered.
    for (long code : {201160L, 201120L, 201210L, 201211L, 201200L, 201180L, 201020L, 214102L, 214104L}) {
        scenario.On(code, [](CSession&, const MessageOrigin&, const PacketRecord&) {});
    }
}
