// The loopback server's answers to the framework's requests, and TEST_SET_REPLY, which
// replaces the answer to one request code for the rest of a session.
#pragma once

#include <cstdint>

class CScenario;

// The one welfare activity of the answers.
const std::int32_t kWelfareActivity = 6;
const std::int32_t kWelfareLine = 1000;
const std::int32_t kWelfareTopUp = 2000;
const std::int32_t kWelfareGrant = 1600;
const std::int32_t kWelfareGrantsPerDay = 3;

// Registers the default answers; a scenario file loaded afterwards replaces them.
void AddFrameworkReplies(CScenario& scenario);
