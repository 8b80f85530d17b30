// Request codes the loopback server answers for the tests of the client's network layer.
// They are the test server's own and never sent by the client itself.
#pragma once

enum : long {
    TEST_ECHO = 900001,    // reply 10 with the request's body
    TEST_DELAY = 900002,   // body [int32 delay ms][rest]: reply 10 with rest after the delay
    TEST_NOTIFY = 900003,  // body [int32 count][int32 code][payload]: reply 10, then push count
                           // notifications of that code with the payload
    TEST_DROP = 900004,    // send half of the reply's frame, then close the connection
    TEST_CLOSE = 900005,   // close the connection without a reply
    TEST_BREAK = 900006,   // a reply frame whose CRC-32 is wrong and a proper reply 10, in one write
    TEST_JAM = 900007,     // send a frame length of 0, then reply 10 properly
    // body [int32 request code][int32 reply code][reply body]: from now on this session answers
    // that request code with that reply (reply code 0: no answer at all). Replies 10.
    TEST_SET_REPLY = 900100,
};

const long kTestReplyOk = 10;

// What every player the stand-in hall hands over holds, and so what the loopback server's game
// table starts its chairs with.
const int kTestPlayerSilver = 5000;
const int kTestPlayerScore = 100;
// The level texts of the hall's user and of the two users after it, who sit at the next chairs;
// the game table writes them into its round results.
const char* const kTestPlayerLevels[3] = {"新手", "童生", "秀才"};
