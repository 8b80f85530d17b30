// The loopback server's answers to the framework's requests, and the test request that
// replaces the answer to one request code for the rest of a session.
#pragma once

class CScenario;

enum : long {
    // body [int32 request code][int32 reply code][reply body]: from now on this session answers
    // that request code with that reply (code 0: no answer at all). Replies 10.
    TEST_SET_REPLY = 900007,
};

// Registers the default answers; a scenario file loaded afterwards replaces them.
void AddFrameworkReplies(CScenario& scenario);
