#include "engine/core/ApplySteps.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EntityKinds.h"
#include "engine/core/testing/EngineWorld.h"

namespace {

class ApplyStepsTest : public EngineWorld {
protected:
    ApplyParams Block(int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0) {
        ApplyParams b;
        InitApplyParams(&b, 30, 0, nullptr, 0);
        b.param1 = p1;
        b.param2 = p2;
        b.param3 = p3;
        b.param4 = p4;
        return b;
    }
    // Steps until finished (at most `limit` steps); the x positions after each step.
    std::vector<int> MoveTrace(CResourceObject* e, ApplyParams b, int limit = 50) {
        std::vector<int> xs;
        for (int i = 0; i < limit; ++i) {
            if (MoveStep(e, &b, &system, 0)) break;
            xs.push_back(e->GetX());
        }
        return xs;
    }
};

TEST_F(ApplyStepsTest, MoveCoversTheSpeedAndSnaps) {
    struct Case {
        int speed100, perMille;
        int tx;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {300, 0, 10, {3, 6, 9, 10}},
        {100, 500, 12, {1, 2, 4, 7, 12}},  // 1, 1, 2, 3, 5 pixels
        {50, 0, 3, {1, 2, 3}},             // half a pixel a tick still arrives
        {0, 0, 2, {1, 2}},
        {-300, 0, 6, {3, 6}},              // a negative speed still goes toward the target
        {100, -900, 3, {1, 2, 3}},         // a decaying speed too
    };
    for (const Case& c : cases) {
        CResourceObject* e = Node(0, 0);
        ApplyParams b = Block(c.speed100, 0, 0, c.perMille);
        b.targetX = c.tx;
        b.targetY = 0;
        EXPECT_EQ(MoveTrace(e, b), c.xs) << c.speed100 << " " << c.perMille;
    }
    CResourceObject* diagonal = Node(0, 0);
    ApplyParams b = Block(1000);
    b.targetX = 3;
    b.targetY = 4;
    EXPECT_EQ(MoveStep(diagonal, &b, &system, 0), 0);
    EXPECT_EQ(diagonal->GetX(), 3);
    EXPECT_EQ(diagonal->GetY(), 4);
    EXPECT_EQ(MoveStep(diagonal, &b, &system, 0), 1);
}

TEST_F(ApplyStepsTest, MoveSpeedUpdateDoesNotOverflow) {
    CResourceObject* e = Node(0, 0);
    ApplyParams b = Block(2000000000, 0, 0, 2000000);
    b.targetX = 1000000;
    b.targetY = 0;
    MoveStep(e, &b, &system, 0);
    EXPECT_EQ(b.param1, 2147483647);
    ApplyParams limited = Block(500, 300, 100, 0);
    limited.targetX = 1000;
    limited.targetY = 0;
    MoveStep(e, &limited, &system, 0);
    EXPECT_EQ(limited.param1, 300);
}

TEST_F(ApplyStepsTest, FadeStepsAndClampsTheTarget) {
    CResourceObject* e = Node();
    ApplyParams b = Block(-30, 0);
    std::vector<double> seen;
    while (!FadeStep(e, &b, &system, 0)) seen.push_back(e->GetAlpha());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0], 0.7, 1e-9);
    EXPECT_NEAR(seen[2], 0.1, 1e-9);
    EXPECT_EQ(seen[3], 0.0);
    ApplyParams up = Block(50, 150);  // a target above 1.0 ends at 1.0
    e->SetAlpha(0.6);
    while (!FadeStep(e, &up, &system, 0)) {
    }
    EXPECT_EQ(e->GetAlpha(), 1.0);
    ApplyParams still = Block(0, 50);
    EXPECT_EQ(FadeStep(e, &still, &system, 0), 1);
}

TEST_F(ApplyStepsTest, WaitTickShow) {
    ApplyParams zero = Block();
    EXPECT_EQ(WaitStep(nullptr, &zero, &system, 500), 1);
    ApplyParams wait = Block();
    wait.duration = 100;
    EXPECT_EQ(WaitStep(nullptr, &wait, &system, 0xFFFFFFC0u), 0);
    EXPECT_EQ(WaitStep(nullptr, &wait, &system, 0x23u), 0);  // 99 ms later, across the wrap
    EXPECT_EQ(WaitStep(nullptr, &wait, &system, 0x24u), 1);
    CResourceObject* e = Node();
    ApplyParams hide = Block(0);
    EXPECT_EQ(ShowStep(e, &hide, &system, 0), 1);
    EXPECT_EQ(e->IsVisible(), 0);
}

TEST_F(ApplyStepsTest, IsTickDueFollowsTheTimerMode) {
    ApplyParams b = Block();
    b.lastTick = 100;
    EXPECT_EQ(IsTickDue(&b, 129), 0);
    EXPECT_EQ(IsTickDue(&b, 230), 1);
    EXPECT_EQ(b.lastTick, 230u);
    SetEngineTimerMode(2);
    b.lastTick = 100;
    EXPECT_EQ(IsTickDue(&b, 230), 1);
    EXPECT_EQ(b.lastTick, 130u);
    b.lastTick = 0xFFFFFFF0u;  // due 30 ms later, after the wrap
    EXPECT_EQ(IsTickDue(&b, 0x0Du), 0);
    EXPECT_EQ(IsTickDue(&b, 0x0Eu), 1);
}

TEST_F(ApplyStepsTest, ResizeArrivesWhateverTheStep) {
    struct Case {
        int w, target, step;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {10, 20, 4, {14, 18, 20}}, {30, 20, -4, {26, 22, 20}}, {30, 20, 0, {20}}, {10, 20, -3, {20}}, {30, 20, 5, {20}},
        {INT32_MAX - 10, INT32_MAX, 1000, {INT32_MAX}}, {0, 5, INT32_MAX, {5}},  // no overflow on the way
    };
    for (const Case& c : cases) {
        CResourceObject* e = Node();
        e->SetSize(c.w, 10);
        ApplyParams b = Block(c.target, 10, c.step, 0);
        std::vector<int> widths;
        for (int i = 0; i < 20 && !ResizeStep(e, &b, &system, 0); ++i) widths.push_back(e->GetWidth());
        EXPECT_EQ(widths, c.widths) << c.w << "->" << c.target << " by " << c.step;
    }
}

class FramePlayTest : public ApplyStepsTest {
protected:
    CPictureResource* Picture(int frames, std::vector<DWORD> delays = {}) {
        DWORD id = nextImage_++;
        resources.AddImage(id, nullptr, 8, 20, frames, delays);
        auto* p = AsKind<CPictureResource>(
            system.CreateResourceObject(kKindPicture, nullptr, 0, 0, 8, 20, 0, 1, 1, 1.0));
        p->SetImage(id, 0, 0, 8, 20, kEngineNoColor);
        p->AttachToLayer(renderer, 2);
        return p;
    }
    DWORD nextImage_ = 77;
};

TEST_F(FramePlayTest, ModeOneAdvancesFrames) {
    CPictureResource* p = Picture(5, {40, 50, 60, 70, 80});
    ApplyParams b = Block(1, 3);
    EXPECT_EQ(FramePlayStep(p, &b, &system, 100), 0);
    EXPECT_EQ(b.interval, 50u);
    EXPECT_EQ(FramePlayStep(p, &b, &system, 150), 0);
    EXPECT_EQ(FramePlayStep(p, &b, &system, 210), 1);
    EXPECT_EQ(p->GetFrame(), 3);
}

TEST_F(FramePlayTest, ModeZeroCountsLoops) {
    CPictureResource* p = Picture(2, {100, 100});
    ApplyParams b = Block(0, 2);
    int steps = 0;
    DWORD now = 1000;
    while (!FramePlayStep(p, &b, &system, now) && steps < 50) {
        now += b.interval;
        ++steps;
    }
    // Two loops of 200 ms: it ends when the last frame is reached the second time.
    EXPECT_LT(steps, 50);
    EXPECT_EQ(b.param2, 0);
    EXPECT_GE(now - 1000, 400u);
    EXPECT_LT(now - 1000, 500u);
}

TEST_F(FramePlayTest, DegenerateTargetsFinish) {
    CPictureResource* none = Picture(0);
    ApplyParams b = Block(0, -1);
    EXPECT_EQ(FramePlayStep(none, &b, &system, 10), 1);
    CResourceObject* node = Node();
    EXPECT_EQ(FramePlayStep(node, &b, &system, 10), 1);
    ApplyParams jump = Block(3, 6);
    CPictureResource* p = Picture(4);
    EXPECT_EQ(FramePlayStep(p, &jump, &system, 10), 1);
    EXPECT_EQ(p->GetFrame(), 2);
    ApplyParams timed = Block(2, -1);  // a negative time plays on
    EXPECT_EQ(FramePlayStep(p, &timed, &system, 10), 0);
    EXPECT_EQ(FramePlayStep(p, &timed, &system, 100000), 0);
}

TEST_F(FramePlayTest, LoopsThatLateTicksMissEndAtTheSquaredCap) {
    // Three loops of 400 ms: the cap is 3 x 3 x 400 = 3600 ms after the first tick. Ticks 400 ms
    // apart always land on frame 0, so the last frame is never seen and only the cap ends it.
    CPictureResource* p = Picture(4, {100, 100, 100, 100});
    core->ApplyAnimate(p, 0, 3, 0, 0, EngineMessage{72, nullptr, core->GetControlId()});
    Pass(400);  // 1400: the first tick
    DWORD endedAfter = 0;
    for (int i = 0; i < 20 && !endedAfter; ++i) {
        Pass(400);
        if (!core->codes.empty()) {
            endedAfter = TestClock() - 1400;
        } else {
            ASSERT_EQ(p->GetFrame(), 0) << TestClock();
        }
    }
    EXPECT_EQ(endedAfter, 4000u);  // the first tick past 3600 ms
    EXPECT_EQ(p->GetFrame(), 3);   // the cap shows the last frame
    EXPECT_EQ(core->codes, std::vector<int>{72});
}

TEST_F(FramePlayTest, AnimationsRunThroughPassesInAnEventChain) {
    // P1 advances two frames; the Event chained after it plays one loop of P2 from frame 1
    // (cap 1 x 1 x 600 - 100 = 500 ms). Passes every 50 ms.
    CPictureResource* p1 = Picture(4, {100, 200, 100, 200});
    CPictureResource* p2 = Picture(4, {100, 200, 100, 200});
    DWORD ev = core->BeginEvent();
    core->ApplyAnimate(p1, 1, 2, 0, 0, kNoMessage);
    core->ChainEvent();
    core->ApplyAnimate(p2, 0, 1, 1, 0, EngineMessage{71, nullptr, core->GetControlId()});
    core->EndEvent();
    core->StartEvent(ev);
    ASSERT_EQ(p2->GetFrame(), 1);  // the creator shows the start frame at once
    std::vector<std::string> changes;
    int f1 = p1->GetFrame(), f2 = p2->GetFrame();
    for (int i = 0; i < 30; ++i) {
        Pass(50);
        const std::string t = std::to_string(TestClock());
        if (p1->GetFrame() != f1) changes.push_back(t + " P1=" + std::to_string(f1 = p1->GetFrame()));
        if (p2->GetFrame() != f2) changes.push_back(t + " P2=" + std::to_string(f2 = p2->GetFrame()));
        for (int code : core->codes) changes.push_back(t + " message " + std::to_string(code));
        core->codes.clear();
    }
    // P1: resumed at 1050, ticks at 1150 (frame 1, next in 200) and 1350 (frame 2, done), which
    // completes the Event and resumes P2 there; P2 ticks at 1550 (first), 1750 and 1800 (frame 1
    // still, next in 30), 1850 (frame 2), 1950 (frame 3) and 2150 (600 ms > cap: done).
    const std::vector<std::string> expected = {"1150 P1=1", "1350 P1=2", "1850 P2=2", "1950 P2=3",
                                               "2150 message 71"};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(system.GetAnimationCount(), 0);
}

}  // namespace
