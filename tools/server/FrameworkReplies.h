// The loopback server's answers to the framework's requests, and TEST_SET_REPLY, which
// replaces the answer to one request code for the rest of a session.
#pragma once

class CScenario;

// Registers the default answers; a scenario file loaded afterwards replaces them.
void AddFrameworkReplies(CScenario& scenario);
