/*
 * Feeds hand-built byte streams to a frame receiver and compares what comes out: the result of the
 * read, the messages the recorder collected and the state of the reply slot. Notifications end up
 * in the recorder, while replies are matched against the sequence that Begin put into the slot and
 * are handed to whoever calls WaitFor. Table cases run on a fresh fixture, because a jammed
 * stream, a half-assembled message or an awaited sequence would otherwise carry over into the next
 * one. Where a second thread takes part, the Begin for its sequence runs before it starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "utility/net/FrameReceiver.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/net_test_util.h"

namespace {

using nettest::Frames;
using nettest::RawFrame;
using Result = CFrameReceiver::Result;

const CFrameReceiver::Context kContext{0x1234, 5};

// Fields not set here stay zero. A last of 1 marks the closing piece of a message, so with 0 the
// receiver accepts the piece but delivers nothing yet.
PieceHeader Piece(DWORD kind, DWORD sequence, DWORD index, DWORD last) {
    PieceHeader h{};
    h.kind = kind;
    h.sequence = sequence;
    h.index = index;
    h.last = last;
    return h;
}

// The receiver and the recorder are both built on the one slot, so it is declared first and
// destroyed last.
struct Fixture {
    CReplySlot slot;
    CFrameReceiver receiver{slot};
    nettest::Recorder recorder{slot};
    Result Feed(const std::string& bytes) { return receiver.Feed(bytes.data(), bytes.size(), kContext, recorder); }
};

TEST(Receiver, StreamSplitAtEveryByteGivesTheSameMessages) {
    const std::string big(9000, 'B');
    const std::string stream = Frames(211080, "first", PIECE_START, 1) + Frames(229500, big, PIECE_START, 2) +
                               Frames(211081, "", PIECE_START, 3);
    // The cut is the size of a read, not a single split point. Small sizes are tried one by one,
    // so that reads end at many different places in the length field and header; larger ones go up
    // in steps of 97 (300, 397, 494).
    for (std::size_t cut = 1; cut < stream.size(); cut += (cut < 300 ? 1 : 97)) {
        Fixture f;
        for (std::size_t pos = 0; pos < stream.size(); pos += cut) {
            ASSERT_EQ(f.Feed(stream.substr(pos, cut)), Result::Ok) << cut;
        }
        ASSERT_EQ(f.recorder.messages.size(), 3u) << cut;
        EXPECT_EQ(f.recorder.messages[0].Body(), "first");
        EXPECT_EQ(f.recorder.messages[1].Body(), big);
        EXPECT_EQ(f.recorder.messages[1].record.code, 229500);
        EXPECT_EQ(f.recorder.messages[1].origin.sequence, 2u);
        EXPECT_EQ(f.recorder.messages[1].origin.socket, 0x1234u);
        EXPECT_EQ(f.recorder.messages[1].origin.connectionId, 5u);
        EXPECT_EQ(f.recorder.messages[2].record.length, 0);
        EXPECT_EQ(f.receiver.GetBuffered(), 0u);
    }
}

TEST(Receiver, ManyFramesInOneRead) {
    std::string stream;
    for (DWORD i = 1; i <= 500; ++i) stream += Frames(static_cast<LONG>(i), std::to_string(i), PIECE_START, i);
    Fixture f;
    ASSERT_EQ(f.Feed(stream), Result::Ok);
    ASSERT_EQ(f.recorder.messages.size(), 500u);
    EXPECT_EQ(f.recorder.messages[499].Body(), "500");
}

// Each case: the frames fed in one read, the result, and the messages delivered.
TEST(Receiver, MalformedFramesTable) {
    const std::string good = Frames(1000, "ok", PIECE_START, 9);
    const std::string chunk(30, 'c');
    // Filler follows the length, so the refusal rests on the length alone and not on too few
    // bytes. A valid length is 56 + k with k from 1 to 4000, which puts the limits at 57 and 4056.
    auto lengthOnly = [](std::uint32_t l) {
        std::string s(4, '\0');
        StoreLe32(reinterpret_cast<BYTE*>(&s[0]), l);
        return s + std::string(64, 'x');
    };
    std::string badCrc = good;
    // Piece data starts at byte 60, so this flips a bit ten bytes into it and leaves the length
    // and header intact.
    badCrc[70] ^= 0x40;
    const struct {
        const char* what;
        std::string bytes;
        Result result;
        // Counted right after the first Feed. A Broken frame ends that call, so a good frame
        // behind it is not in this number.
        std::size_t delivered;
    } cases[] = {
        {"length 0", lengthOnly(0), Result::Fatal, 0},
        {"length -1", lengthOnly(0xFFFFFFFF), Result::Fatal, 0},
        {"length 24", lengthOnly(24), Result::Fatal, 0},
        {"length 56", lengthOnly(56), Result::Fatal, 0},
        {"length 4057", lengthOnly(4057), Result::Fatal, 0},
        {"length 0x7FFFFFFF", lengthOnly(0x7FFFFFFF), Result::Fatal, 0},
        {"length 57", RawFrame(Piece(1, 1, 1, 0), "x"), Result::Ok, 0},
        {"length 4056", RawFrame(Piece(1, 1, 1, 0), std::string(4000, 'y')), Result::Ok, 0},
        {"k above L - 56", RawFrame(Piece(1, 1, 1, 1), chunk, -1, 31) + good, Result::Broken, 0},
        {"k below L - 56", RawFrame(Piece(1, 1, 1, 1), chunk, -1, 29) + good, Result::Broken, 0},
        {"bad CRC", badCrc, Result::Broken, 0},
        {"CRC flag 0 is accepted", Frames(1000, "ok", PIECE_START, 9, nettest::ServerSettings(), false), Result::Ok, 1},
        {"kind 0", RawFrame(Piece(0, 1, 1, 1), chunk), Result::Broken, 0},
        {"kind 3", RawFrame(Piece(3, 1, 1, 1), chunk), Result::Broken, 0},
        {"sequence 0", RawFrame(Piece(1, 0, 1, 1), chunk), Result::Broken, 0},
        {"index 0", RawFrame(Piece(1, 1, 0, 1), chunk), Result::Broken, 0},
        {"index 2 with nothing in assembly", RawFrame(Piece(1, 4, 2, 1), chunk) + good, Result::Ok, 1},
        {"sequence switch mid-message", RawFrame(Piece(1, 4, 1, 0), chunk) + RawFrame(Piece(1, 5, 2, 1), chunk) + good,
         Result::Ok, 1},
        {"repeat mid-message", RawFrame(Piece(1, 4, 1, 0), chunk) + RawFrame(Piece(1, 4, 1, 1), chunk) + good,
         Result::Ok, 1},
        {"reply with nothing awaited", Frames(10, "r", PIECE_REPLY, 1) + good, Result::Broken, 0},
        {"notification that fails to unpack is dropped", RawFrame(Piece(1, 4, 1, 1), chunk) + good, Result::Ok, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.Feed(c.bytes), c.result) << c.what;
        EXPECT_EQ(f.recorder.messages.size(), c.delivered) << c.what;
        if (c.result == Result::Broken) {
            // The bytes behind the broken frame wait for the next read.
            EXPECT_EQ(f.receiver.Process(kContext, f.recorder), Result::Ok) << c.what;
            // A frame with a 30-byte chunk takes 60 + 30 = 90 bytes and the good one 144. So 90 or
            // 144 bytes mean a lone broken frame and no message, while 234 means that the good
            // frame follows and is now delivered.
            EXPECT_EQ(f.recorder.messages.size(), c.bytes.size() > good.size() ? 1u : 0u) << c.what;
            EXPECT_STRNE(f.receiver.GetLastError(), "") << c.what;
        }
        if (c.result == Result::Fatal) {
            // Reported once; the stream is then dead.
            EXPECT_TRUE(f.receiver.IsJammed());
            // Ok here does not mean that the bytes were used: a jammed receiver delivers nothing
            // from them, and IsJammed is what tells the two apart.
            EXPECT_EQ(f.Feed(good), Result::Ok) << c.what;
            EXPECT_EQ(f.recorder.messages.size(), 0u) << c.what;
        }
    }
}

// Replies are held to a stricter rule than notifications: a missing first piece breaks the
// exchange, where a notification is just dropped. A break also clears the awaited sequence to 0.
TEST(Receiver, RepliesFollowTheAwaitedSequence) {
    const struct {
        const char* what;
        std::string bytes;
        Result result;
        int stored;
        DWORD awaitedAfter;
    } cases[] = {
        {"the awaited reply", Frames(10, "r", PIECE_REPLY, 5), Result::Ok, 1, 0},
        {"a lower sequence is dropped", Frames(10, "r", PIECE_REPLY, 4), Result::Ok, 0, 5},
        {"a higher sequence breaks", Frames(10, "r", PIECE_REPLY, 6), Result::Broken, 0, 0},
        {"a gap breaks", RawFrame(Piece(2, 5, 2, 1), "zz"), Result::Broken, 0, 0},
        {"a second reply after completion breaks", Frames(10, "r", PIECE_REPLY, 5) + Frames(10, "r", PIECE_REPLY, 5),
         Result::Broken, 1, 0},
    };
    // Completion clears the awaited sequence, so in the last case the second copy of reply 5 meets
    // a slot that awaits nothing.
    for (const auto& c : cases) {
        Fixture f;
        f.slot.Begin(5);
        EXPECT_EQ(f.Feed(c.bytes), c.result) << c.what;
        EXPECT_EQ(f.recorder.repliesStored, c.stored) << c.what;
        DWORD awaited = 0, received = 0;
        f.slot.GetState(awaited, received);
        EXPECT_EQ(awaited, c.awaitedAfter) << c.what;
    }
    // A repeated piece of a reply in assembly is dropped.
    Fixture f;
    f.slot.Begin(5);
    const std::string first = RawFrame(Piece(2, 5, 1, 0), "ab");
    EXPECT_EQ(f.Feed(first + first), Result::Ok);
    DWORD awaited = 0, received = 0;
    f.slot.GetState(awaited, received);
    EXPECT_EQ(received, 1u);
}

TEST(ReplySlot, LateReplyIsNeverTheNextRequestsAnswer) {
    Fixture f;
    PacketRecord reply{};
    f.slot.Begin(1);
    // Running out of time does not withdraw the request: sequence 1 stays awaited until the next
    // Begin, which is why its late reply can still be stored.
    EXPECT_EQ(f.slot.WaitFor(1, 5, reply), CReplySlot::Wait::TimedOut);
    // The reply of request 1 arrives late: stored with no one waiting, without an error.
    EXPECT_EQ(f.Feed(Frames(101, "late", PIECE_REPLY, 1)), Result::Ok);
    EXPECT_EQ(f.recorder.repliesStored, 1);
    // Begin has to discard the stored reply of request 1; otherwise the wait below would return
    // "late" as the answer to request 2.
    f.slot.Begin(2);
    EXPECT_EQ(f.slot.WaitFor(2, 5, reply), CReplySlot::Wait::TimedOut);
    // A late piece of request 1 while 2 is awaited is dropped; 2's own reply is taken.
    EXPECT_EQ(f.Feed(Frames(101, "later", PIECE_REPLY, 1) + Frames(102, "mine", PIECE_REPLY, 2)), Result::Ok);
    ASSERT_EQ(f.slot.WaitFor(2, 1000, reply), CReplySlot::Wait::Replied);
    EXPECT_EQ(reply.code, 102);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.body), reply.length), "mine");
    FreePacketBody(&reply);
    // A completion for a sequence no longer awaited is refused.
    PacketRecord stale = nettest::Record(103, "x");
    f.slot.Begin(3);
    // A refused record keeps its body, so the caller still has to free it.
    EXPECT_FALSE(f.slot.Complete(2, stale));
    FreePacketBody(&stale);
    f.slot.Close();
    EXPECT_EQ(f.slot.WaitFor(3, 1000, reply), CReplySlot::Wait::Closed);
}

TEST(ReplySlot, WaiterIsWokenByItsReplyOrByClose) {
    CReplySlot slot;
    slot.Begin(7);
    PacketRecord reply{};
    // The reply may be completed before the main thread reaches WaitFor. Nothing is lost then,
    // because the slot keeps it for the sequence set by Begin.
    std::thread worker([&] {
        PacketRecord other = nettest::Record(5, "other");
        EXPECT_FALSE(slot.Complete(6, other));  // not awaited
        FreePacketBody(&other);
        PacketRecord mine = nettest::Record(8, "mine");
        EXPECT_TRUE(slot.Complete(7, mine));
        EXPECT_EQ(mine.body, nullptr) << "the slot took the body";
    });
    // With the long limit, a missed wake-up shows as TimedOut instead of hanging the run.
    EXPECT_EQ(slot.WaitFor(7, 60000, reply), CReplySlot::Wait::Replied);
    worker.join();
    EXPECT_EQ(reply.code, 8);
    FreePacketBody(&reply);
    slot.Begin(9);
    std::thread closer([&] { slot.Close(); });
    EXPECT_EQ(slot.WaitFor(9, 60000, reply), CReplySlot::Wait::Closed);
    closer.join();
    slot.Reopen();
    slot.Begin(10);
    EXPECT_EQ(slot.WaitFor(10, 1, reply), CReplySlot::Wait::TimedOut);
}

TEST(Receiver, AReplyThatBreaksTheProtocolWakesItsWaiter) {
    const struct {
        const char* what;
        PieceHeader piece;
    } cases[] = {
        {"newer sequence", Piece(PIECE_REPLY, 9, 1, 1)},
        {"gap in the pieces", Piece(PIECE_REPLY, 8, 2, 1)},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.slot.Begin(8);
        PacketRecord reply{};
        // Starts as a value the check below rejects, so a wait that never stored its outcome
        // cannot pass.
        CReplySlot::Wait result = CReplySlot::Wait::Replied;
        std::thread waiter([&] { result = f.slot.WaitFor(8, 60000, reply); });
        // Feed may run before the waiter is inside WaitFor, so the slot has to remember the break
        // until then.
        EXPECT_EQ(f.Feed(RawFrame(c.piece, "late")), Result::Broken) << c.what;
        waiter.join();
        EXPECT_EQ(result, CReplySlot::Wait::Broken) << c.what;
        // The next exchange waits as usual.
        f.slot.Begin(10);
        EXPECT_EQ(f.slot.WaitFor(10, 1, reply), CReplySlot::Wait::TimedOut) << c.what;
    }
}

TEST(ReplySlot, AReplyThatCannotBeReadFailsItsWaiter) {
    CReplySlot slot;
    slot.Begin(4);
    slot.Fail(3);  // not awaited: nothing happens
    PacketRecord reply{};
    EXPECT_EQ(slot.WaitFor(4, 1, reply), CReplySlot::Wait::TimedOut);
    std::thread failer([&] { slot.Fail(4); });
    EXPECT_EQ(slot.WaitFor(4, 60000, reply), CReplySlot::Wait::Broken);
    failer.join();
    PacketRecord late = nettest::Record(9, "late");
    EXPECT_FALSE(slot.Complete(4, late));  // given up: a late copy is not taken
    FreePacketBody(&late);
}

TEST(Receiver, OversizeMessageBreaksTheProtocol) {
    const struct {
        DWORD kind;
        const char* error;
    } cases[] = {{PIECE_START, "message too large"}, {PIECE_REPLY, "reply too large"}};
    for (const auto& c : cases) {
        Fixture f;
        f.slot.Begin(8);
        const std::string piece(4000, 'p');
        Result r = Result::Ok;
        DWORD index = 1;
        // No piece is marked last, so the message just grows until the receiver gives up; the
        // bound of 4300 ends the loop if it never does.
        for (; index <= 4300 && r == Result::Ok; ++index) {
            r = f.Feed(RawFrame(Piece(c.kind, 8, index, 0), piece));
        }
        EXPECT_EQ(r, Result::Broken) << c.error;
        // The index has moved one past the refused piece. Above 4000 means that at least 3999
        // pieces, or 15,996,000 bytes, were accepted first.
        EXPECT_GT(index, 4000u) << c.error;
        EXPECT_STREQ(f.receiver.GetLastError(), c.error);
        DWORD awaited = 1, received = 1;
        f.slot.GetState(awaited, received);
        // An oversize notification leaves the request for sequence 8 waiting, while an oversize
        // reply gives it up.
        EXPECT_EQ(awaited, c.kind == PIECE_REPLY ? 0u : 8u) << c.error;
    }
}

}  // namespace
