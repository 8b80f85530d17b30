#include "engine/core/ApplySteps.h"
#include "engine/core/testing/EngineWorld.h"

namespace {

class AppliesTest : public EngineWorld {
protected:
    // A wait Apply of `ms` that sends `code` to the recording core object when it completes.
    DWORD Wait(int ms, int code, DWORD sequence = 0) {
        return core->ApplyWait(ms, sequence, EngineMessage{code, nullptr, core->GetControlId()});
    }
    std::vector<int>& Got() { return core->codes; }
};

TEST_F(AppliesTest, FirstTickComesOneIntervalAfterCreation) {
    CResourceObject* e = Node(0, 0);
    core->ApplyMove(e, 0, 100, 0, 1, 30, kNoMessage);
    Pass(29);
    EXPECT_EQ(e->GetX(), 0);
    Pass(1);
    EXPECT_EQ(e->GetX(), 1);
}

TEST_F(AppliesTest, AnEventWaitsForItsStart) {
    core->BeginEvent();
    Wait(0, 41);
    core->EndEvent();
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_TRUE(Got().empty());
    EXPECT_EQ(system.GetActiveApplyCount(), 1);
}

TEST_F(AppliesTest, ChainedApplyStartsWhenTheWholeEventHasCompleted) {
    DWORD e = core->BeginEvent();
    Wait(30, 1);
    Wait(90, 2);
    core->ChainEvent();
    Wait(0, 3);
    core->EndEvent();
    core->StartEvent(e);
    for (int i = 0; i < 8; ++i) Pass();
    EXPECT_EQ(Got(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(system.GetAnimationCount(), 0);  // every Event completed and was erased
}

TEST_F(AppliesTest, SequenceMembersRunOneAfterAnother) {
    DWORD seq = core->NewSequenceId();
    Wait(30, 1, seq);
    Wait(0, 2, seq);
    Pass();  // activation; the first waits its 30 ms
    Pass();
    EXPECT_EQ(Got(), std::vector<int>{1});
    Pass();  // the second resumed with a fresh cadence: one interval later
    EXPECT_EQ(Got(), (std::vector<int>{1, 2}));
}

TEST_F(AppliesTest, EmptyChainsAreSkipped) {
    // Two chains while E is empty: both are dropped and A1 joins E.
    DWORD e = core->BeginEvent();
    core->ChainEvent();
    core->ChainEvent();
    Wait(0, 1);
    core->EndEvent();
    core->StartEvent(e);
    Pass();
    Pass();
    EXPECT_EQ(Got(), std::vector<int>{1});

    // Two chains after A2: the second removes the empty first and follows E directly.
    Got().clear();
    DWORD f = core->BeginEvent();
    Wait(60, 2);
    core->ChainEvent();
    core->ChainEvent();
    Wait(0, 3);
    core->EndEvent();
    core->StartEvent(f);
    for (int i = 0; i < 6; ++i) Pass();
    EXPECT_EQ(Got(), (std::vector<int>{2, 3}));
}

TEST_F(AppliesTest, NestedEventStartsWithItsParent) {
    DWORD e = core->BeginEvent();
    DWORD f = core->BeginEvent();
    Wait(0, 2);
    core->EndEvent();
    core->EndEvent();
    core->StartEvent(e);
    Pass();
    EXPECT_EQ(system.GetEventParent(f), e);
    Pass();
    EXPECT_EQ(Got(), std::vector<int>{2});
    EXPECT_FALSE(system.HasEvent(f));
    EXPECT_FALSE(system.HasEvent(e));
}

TEST_F(AppliesTest, ThreeNestedEventsCompleteFromTheInside) {
    DWORD e = core->BeginEvent();
    DWORD f = core->BeginEvent();
    DWORD g = core->BeginEvent();
    Wait(30, 3);
    core->EndEvent();  // F current again
    Wait(0, 2);
    core->EndEvent();  // E current again
    core->EndEvent();
    core->StartEvent(e);
    Pass();
    EXPECT_EQ(system.GetEventParent(g), f);
    EXPECT_EQ(system.GetEventParent(f), e);
    EXPECT_EQ(system.GetCurrentEvent(), 0u);
    EXPECT_EQ(system.GetOuterEvent(), 0u);
    Pass();
    EXPECT_EQ(Got(), std::vector<int>{2});
    EXPECT_TRUE(system.HasEvent(e));  // G still runs
    Pass();
    EXPECT_EQ(Got(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(system.HasEvent(g));
    EXPECT_FALSE(system.HasEvent(f));
    EXPECT_FALSE(system.HasEvent(e));
}

// Cancels another Apply when its own completion message arrives.
class Canceller : public RecordingObject {
public:
    int OnEvent(EngineMessage* m) override {
        RecordingObject::OnEvent(m);
        if (m->code == 1) m_system->CancelApply(victim, 7, 0);
        return 1;
    }
    DWORD victim = 0;
};

TEST_F(AppliesTest, ACompletionCancellingALaterRecordCompletesItInTheSameWalk) {
    auto* c = CreateEngineObject(system, new Canceller);
    core->ApplyWait(0, 0, EngineMessage{1, nullptr, c->GetControlId()});
    c->victim = core->ApplyWait(100000, 0, EngineMessage{2, nullptr, c->GetControlId()});
    Pass();
    Pass();
    EXPECT_EQ(c->codes, (std::vector<int>{1, 2}));  // drop mode 0 keeps its message
    EXPECT_EQ(system.GetActiveApplyCount(), 0);
}

TEST_F(AppliesTest, StartingANestedEventWhileItsParentIsCurrentDoesNothing) {
    core->BeginEvent();
    DWORD f = core->BeginEvent();
    Wait(0, 1);
    core->EndEvent();  // E is current again
    core->StartEvent(f);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_TRUE(Got().empty());
}

TEST_F(AppliesTest, EventNothingJoinsCompletesWhenStarted) {
    DWORD e = core->BeginEvent();
    core->EndEvent();
    EXPECT_TRUE(system.HasEvent(e));
    core->StartEvent(e);
    Pass();
    EXPECT_FALSE(system.HasEvent(e));
    EXPECT_EQ(system.GetAnimationCount(), 0);
}

struct CancelCase {
    DWORD level;
    int drop;
    bool completes;
    bool messageSent;
};

TEST_F(AppliesTest, CancelRespectsLevelAndDropMode) {
    const CancelCase cases[] = {
        {1, 0, false, false}, {2, 0, true, true}, {7, 0, true, true}, {2, 2, true, false}, {2, 1, true, false},
    };
    for (const CancelCase& c : cases) {
        Got().clear();
        DWORD seq = core->NewSequenceId();
        // Data owned by the completion message: freed with drop modes 1 and 2, delivered (and
        // freed by the system after the answer 1) otherwise.
        core->ApplyWait(100000, seq, EngineMessage{9, AllocMessageData(32), core->GetControlId()});
        Pass();
        core->CancelSequence(seq, c.level, c.drop);
        Pass();
        EXPECT_EQ(system.GetActiveApplyCount() == 0, c.completes) << c.level << "/" << c.drop;
        EXPECT_EQ(!Got().empty(), c.messageSent) << c.level << "/" << c.drop;
        system.CancelSequence(seq, 7, 1);
        Pass();
    }
}

TEST_F(AppliesTest, DestroyFlagTakesTheEntityAndItsOtherApplies) {
    CResourceObject* e = Node();
    DWORD id = e->GetId();
    core->ApplyMove(e, 0, 1000, 0, 1, 30, kNoMessage);
    core->ApplyDestroy(e, 0, EngineMessage{5, nullptr, core->GetControlId()});
    Pass();
    Pass();
    EXPECT_EQ(system.FindObject(id), nullptr);
    EXPECT_EQ(system.HasApplyOn(id), 0);
    EXPECT_EQ(Got(), std::vector<int>{5});
}

TEST_F(AppliesTest, AddRefusals) {
    ApplyParams p;
    InitApplyParams(&p, 30, 0, nullptr, 0);
    DWORD last = system.LastEventId();
    EXPECT_EQ(system.AddApplyBlock(0, p, TickStep, last + 1, 0, 0, 2), 0u);
    CResourceObject* off = system.CreateResourceObject(kKindNode, nullptr, 0, 0, 1, 1, 0, 0, 1, 1.0);
    EXPECT_EQ(system.AddApply(off->GetId(), p, TickStep, 0, 0, 0, 2), 0u);
    EXPECT_EQ(system.AddApply(12345, p, TickStep, 0, 0, 0, 2), 0u);
    EXPECT_EQ(core->ApplyMove(nullptr, 0, 0, 0, 1, 30, kNoMessage), 0u);
}

TEST_F(AppliesTest, TimerModeTwoCatchesUpOneTickPerPass) {
    SetEngineTimerMode(2);
    CResourceObject* e = Node();
    core->ApplyMove(e, 0, 1000, 0, 1, 30, kNoMessage);
    Pass(0);
    Pass(130);  // 100 ms late
    EXPECT_EQ(e->GetX(), 1);
    Pass(0);
    Pass(0);
    Pass(0);
    EXPECT_EQ(e->GetX(), 4);
    Pass(0);
    EXPECT_EQ(e->GetX(), 4);  // caught up

    SetEngineTimerMode(1);
    CResourceObject* f = Node();
    core->ApplyMove(f, 0, 1000, 0, 1, 30, kNoMessage);
    Pass(0);
    Pass(130);
    Pass(0);
    EXPECT_EQ(f->GetX(), 1);
}

TEST_F(AppliesTest, EntityDestroyedWhilePendingEndsItsApplyQuietly) {
    CResourceObject* e = Node();
    DWORD seq = core->NewSequenceId();
    // The move's message data is never sent, so it is freed with the Apply.
    core->ApplyMove(e, seq, 10, 0, 1, 30, EngineMessage{7, AllocMessageData(16), core->GetControlId()});
    Wait(0, 8, seq);
    system.DestroyEntity(e->GetId());
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(Got(), std::vector<int>{8});  // the sequence went on without the move's message
}

TEST_F(AppliesTest, ReleasedAppliesFreeTheirUnsentMessageData) {
    core->ApplyWait(100000, 0, EngineMessage{9, AllocMessageData(16), core->GetControlId()});
    Pass();
    core->ApplyWait(100000, 0, EngineMessage{9, AllocMessageData(16), core->GetControlId()});  // still pending
    system.ClearApplies();
    EXPECT_EQ(system.GetActiveApplyCount(), 0);
    EXPECT_TRUE(Got().empty());
    {
        // Records left when the system goes: active and pending alike.
        CEntitySystem other;
        ApplyParams p;
        InitApplyParams(&p, 30, 9, AllocMessageData(16), 0);
        other.AddApply(0, p, WaitStep, 0, 0, 0, 2);
        other.ActivatePending();
        InitApplyParams(&p, 30, 9, AllocMessageData(16), 0);
        other.AddApply(0, p, WaitStep, 0, 0, 0, 2);
        EXPECT_EQ(other.GetActiveApplyCount(), 1);
        EXPECT_EQ(other.GetPendingCount(), 1);
    }
}

// Reaches the pass again from a completion message, as a modal loop would.
class Reentrant : public CCoreObject {
public:
    int OnEvent(EngineMessage*) override {
        ++calls;
        m_system->RunApplies();
        return 1;
    }
    int calls = 0;
};

TEST_F(AppliesTest, PassIsNotReentered) {
    auto* r = CreateEngineObject(system, new Reentrant);
    core->ApplyWait(0, 0, EngineMessage{1, nullptr, r->GetControlId()});
    core->ApplyWait(0, 0, EngineMessage{2, nullptr, r->GetControlId()});
    Pass();
    Pass();
    EXPECT_EQ(r->calls, 2);
    EXPECT_EQ(system.GetActiveApplyCount(), 0);
}

TEST_F(AppliesTest, PauseAndResumeOperations) {
    CResourceObject* e = Node();
    DWORD move = core->ApplyMove(e, 0, 1000, 0, 1, 30, kNoMessage);
    Pass();
    EXPECT_EQ(e->GetX(), 1);
    core->PauseApply(move, 0);  // deferred: takes effect at the next pass, before its step
    Pass();
    EXPECT_EQ(e->GetX(), 1);
    EXPECT_EQ(system.FindActiveApply(move)->pauseMarker, move);  // marker 0 stores the own id
    Pass();
    EXPECT_EQ(e->GetX(), 1);
    EXPECT_EQ(system.ResumeAppliesOn(e->GetId()), 1);
    Pass();
    EXPECT_EQ(e->GetX(), 2);
    EXPECT_EQ(system.PauseAppliesOn(e->GetId(), 77), 1);
    EXPECT_EQ(system.FindActiveApply(move)->pauseMarker, 77u);
    Pass();
    EXPECT_EQ(e->GetX(), 2);
    ApplyRecord resume;
    resume.flags = kDeferResumeEntity;
    resume.successor = e->GetId();
    system.QueueDeferred(resume);
    Pass();  // resumed: the next tick is one interval later
    EXPECT_EQ(e->GetX(), 2);
    Pass();
    EXPECT_EQ(e->GetX(), 3);
    ApplyRecord pause;
    pause.flags = kDeferPauseEntity;
    pause.successor = e->GetId();
    system.QueueDeferred(pause);
    Pass();
    EXPECT_EQ(system.FindActiveApply(move)->paused, 1);
    core->CancelEntityApplies(e->GetId(), 7, 1);
    Pass();
    EXPECT_EQ(system.HasApplyOn(e->GetId()), 0);

    // A sequence head added with a pause marker waits until its head is resumed.
    DWORD seq = core->NewSequenceId();
    ApplyParams p;
    InitApplyParams(&p, 30, 5, nullptr, core->GetControlId());
    system.AddApplyBlock(0, p, TickStep, seq, 0, 9, 2);
    Pass();
    Pass();
    EXPECT_TRUE(Got().empty());
    ApplyRecord head;
    head.flags = kDeferResumeSequenceHead;
    head.sequence = seq;
    system.QueueDeferred(head);
    Pass();
    Pass();
    EXPECT_EQ(Got(), std::vector<int>{5});
}

TEST_F(AppliesTest, UsualSceneBurst) {
    // Fade in, move, fade out and destroy a picture in a chain of Events, released by the start.
    CResourceObject* e = Node(0, 0);
    e->SetAlpha(0.0);
    DWORD ev = core->BeginEvent();
    core->ApplyFade(e, 0.5, 1.0, 0, 30, kNoMessage, false);
    core->ChainEvent();
    core->ApplyMove(e, 0, 20, 0, 10, 30, kNoMessage);
    core->ChainEvent();
    core->ApplyFade(e, -0.5, 0.0, 0, 30, EngineMessage{61, nullptr, core->GetControlId()}, true);
    core->EndEvent();
    core->StartEvent(ev);
    DWORD id = e->GetId();
    std::vector<std::pair<int, double>> trace;
    for (int i = 0; i < 12 && system.FindObject(id); ++i) {
        Pass();
        if (CResourceObject* live = system.FindObject(id)) trace.push_back({live->GetX(), live->GetAlpha()});
    }
    const std::vector<std::pair<int, double>> expected = {
        {0, 0.0}, {0, 0.5}, {0, 1.0}, {0, 1.0}, {10, 1.0}, {20, 1.0}, {20, 1.0}, {20, 0.5}, {20, 0.0}};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(system.FindObject(id), nullptr);
    EXPECT_EQ(Got(), std::vector<int>{61});
    EXPECT_EQ(renderer->ItemCount(), 0u);
}

TEST_F(AppliesTest, ResumeByIdRestartsTheCadenceFromThePass) {
    CResourceObject* e = Node();
    DWORD moved = core->ApplyMove(e, 0, 1000, 0, 1, 100, kNoMessage);
    DWORD waiting = core->ApplyTick(100000, 0, kNoMessage);  // never due here
    Pass(100);  // 1100: the move's first tick
    ASSERT_EQ(e->GetX(), 1);
    system.PauseApply(moved, 0);
    system.PauseApply(waiting, 0);
    Pass(110);  // 1210: due by the old cadence, but paused
    EXPECT_EQ(e->GetX(), 1);
    system.ResumeApplyById(moved);
    system.ResumeApplyById(waiting);
    system.ResumeApplyById(99999);  // not active: nothing
    // A record that ticked keeps its first tick time; one that never ticked takes the pass time.
    EXPECT_EQ(system.FindActiveApply(moved)->params.firstTick, 1000u);
    EXPECT_EQ(system.FindActiveApply(waiting)->params.firstTick, 1210u);
    EXPECT_EQ(system.FindActiveApply(moved)->paused, 0);
    Pass(50);  // 1260: the next tick is one interval after the resuming pass
    EXPECT_EQ(e->GetX(), 1);
    Pass(50);
    EXPECT_EQ(e->GetX(), 2);
}

TEST_F(AppliesTest, TheNextDueTickIsTheSoonestOfTheAppliesThatRun) {
    const DWORD never = CEntitySystem::kNoApplyDue;
    EXPECT_EQ(system.NextApplyDueIn(1000), never);
    CResourceObject* e = Node();
    DWORD slow = core->ApplyMove(e, 0, 1000, 0, 1, 200, kNoMessage);
    EXPECT_EQ(system.NextApplyDueIn(1000), 0u);  // pending: the next pass activates it
    Pass(10);                                    // 1010
    EXPECT_EQ(system.NextApplyDueIn(1010), 190u);
    DWORD fast = core->ApplyMove(Node(), 0, 1000, 0, 1, 50, kNoMessage);
    Pass(0);
    EXPECT_EQ(system.NextApplyDueIn(1010), 50u);  // made at 1010 by the clock's last reading
    EXPECT_EQ(system.NextApplyDueIn(1070), 0u);   // overdue
    system.PauseApply(fast, 0);
    EXPECT_EQ(system.NextApplyDueIn(1010), 190u);  // a paused Apply never ticks
    system.PauseApply(slow, 0);
    EXPECT_EQ(system.NextApplyDueIn(1010), never);
    system.CancelApply(slow, 7, 0);
    EXPECT_EQ(system.NextApplyDueIn(1010), 0u);  // completed at the next walk
    Pass(0);
    EXPECT_EQ(system.NextApplyDueIn(1010), never);
    // Across a wrap of the clock.
    TestClock() = 0xFFFFFFF0u;
    SetEngineTimeSource(ReadTestClock);  // a clock that has run for 49 days
    core->ApplyMove(Node(), 0, 1000, 0, 1, 40, kNoMessage);
    Pass(0);
    EXPECT_EQ(system.NextApplyDueIn(0xFFFFFFF0u), 40u);
    EXPECT_EQ(system.NextApplyDueIn(0x8u), 16u);
}

TEST(AppliesClock, AnApplyMadeBeforeTheClocksFirstReadingTicksOneIntervalAfterIt) {
    // A machine up for days: the tick count is far from 0, and nothing has read the clock yet.
    TestClock() = 400000000u;
    SetEngineTimeSource(ReadTestClock);
    SetEngineTimerMode(2);
    {
        CEntitySystem system;
        ApplyParams p;
        InitApplyParams(&p, 100, 0, nullptr, 0);
        EXPECT_EQ(p.lastTick, 400000000u);
        p.duration = 100000;
        ASSERT_NE(system.AddApply(0, p, WaitStep, 0, 0, 0, 2), 0u);
        TestClock() += 50;
        system.RunApplies();
        EXPECT_EQ(system.NextApplyDueIn(TestClock()), 50u);
        TestClock() += 50;
        system.RunApplies();  // its first tick
        system.RunApplies();  // no tick to catch up
        EXPECT_EQ(system.NextApplyDueIn(TestClock()), 100u);
        system.CleanUp();
    }
    SetEngineTimeSource(nullptr);
    SetEngineTimerMode(1);
}

struct DropCase {
    int code;
    int borrowed;
    bool freesData;
};

TEST_F(AppliesTest, DroppingAMessageFreesOnlyTheDataItCarries) {
    // The sanitized build fails a row that frees the caller's data or leaks the message's.
    const DropCase cases[] = {{0, 0, false}, {5, 0, true}, {5, 1, false}};
    for (const DropCase& c : cases) {
        void* data = AllocMessageData(16);
        EngineMessage m{c.code, data, 7, c.borrowed};
        DropApplyMessage(m);
        EXPECT_EQ(m.code, 0);
        EXPECT_EQ(m.data, nullptr);
        EXPECT_EQ(m.target, 0u);
        if (!c.freesData) FreeMessageData(data);
    }
    // An Apply whose message has code 0 sends nothing and leaves the data to its caller, whether
    // it completes or is released.
    void* completed = AllocMessageData(16);
    void* released = AllocMessageData(16);
    core->ApplyWait(0, 0, EngineMessage{0, completed, core->GetControlId()});
    core->ApplyWait(100000, 0, EngineMessage{0, released, core->GetControlId()});
    Pass();
    Pass();
    EXPECT_EQ(system.GetActiveApplyCount(), 1);
    system.ClearApplies();
    EXPECT_TRUE(Got().empty());
    EXPECT_TRUE(Drain().empty());
    FreeMessageData(completed);
    FreeMessageData(released);
}

// When the message `trigger` comes, adds a wait that would send 99 to the core and then clears
// the Applies or cleans the whole engine up, from inside the pass.
class Clearer : public CCoreObject {
public:
    int OnEvent(EngineMessage* m) override {
        if (m->code != 1) return 1;
        ApplyWait(0, 0, EngineMessage{99, AllocMessageData(8), 0});
        if (cleanUp) {
            m_system->CleanUp();
        } else {
            m_system->ClearApplies();
        }
        return 1;
    }
    bool cleanUp = false;
};

TEST_F(AppliesTest, ClearingFromACompletionReleasesEveryApplySilently) {
    for (bool cleanUp : {false, true}) {  // the clean-up last: it deletes the core object too
        SCOPED_TRACE(cleanUp ? "CleanUp" : "ClearApplies");
        auto* clearer = CreateEngineObject(system, new Clearer);
        clearer->cleanUp = cleanUp;
        CResourceObject* e = Node();
        const DWORD id = e->GetId();
        core->ApplyWait(100000, 0, EngineMessage{97, AllocMessageData(8), 0});       // walked before the trigger
        core->ApplyWait(0, 0, EngineMessage{1, nullptr, clearer->GetControlId()});  // the trigger
        core->ApplyFade(e, -0.01, 0.0, 0, 30, EngineMessage{98, AllocMessageData(8), 0}, true);  // walked after it
        for (int i = 0; i < 5; ++i) Pass();
        // Nothing sent, the pending wait released with the rest, nothing destroyed by a release.
        EXPECT_TRUE(Drain().empty());
        EXPECT_EQ(system.GetActiveApplyCount(), 0);
        EXPECT_EQ(system.GetPendingCount(), 0);
        if (cleanUp) {
            EXPECT_EQ(system.GetEntityCount(), 0);
            EXPECT_EQ(system.GetControlCount(), 0);
        } else {
            CResourceObject* kept = system.FindObject(id);
            EXPECT_EQ(kept, e);
            if (kept) {
                EXPECT_EQ(kept->GetAlpha(), 1.0);
            }
        }
    }
}

}  // namespace
