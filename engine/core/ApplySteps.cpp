/*
 * Each step does one tick's work: it reads its settings and running state from the ApplyParams
 * block, changes the entity, calls UpdateResourceObject after a change, and returns 0 to be called
 * again or 1 when finished. Progress such as speed, start time or loops left is written back into
 * the block, so an Apply needs the same block on each call. IsTickDue is the gate to ask before a
 * step, and FramePlayStep feeds it by rewriting the interval from frame delays.
 */
#include "engine/core/ApplySteps.h"

#include "engine/core/EngineClock.h"
#include "engine/base/EngineGeometry.h"
#include "engine/core/EntityKinds.h"

#include <climits>
#include <cmath>
#include <cstdlib>

int IsTickDue(ApplyParams* b, DWORD now) {
    if (static_cast<std::int32_t>(now - (b->lastTick + b->interval)) < 0) return 0;
    // With lastTick 100, interval 30 and now 230, mode 1 drops the missed ticks and is next due at
    // 260. The other modes move to 130 and stay due for three more calls, until lastTick is 220.
    if (GetEngineTimerMode() == 1) {
        b->lastTick = now;
    } else {
        b->lastTick += b->interval;
    }
    return 1;
}

// param1 is the speed in hundredths of a pixel per tick. The call that reaches the target still
// returns 0; the next one finds the entity there and returns 1.
int MoveStep(CResourceObject* e, ApplyParams* b, CEntitySystem*, DWORD) {
    if (!e) return 1;
    long long x = e->GetX(), y = e->GetY();
    const long long tx = b->targetX, ty = b->targetY;
    if (x == tx && y == ty) return 1;
    // At least one pixel a tick toward the target, so a slow, decayed or negative speed still
    // arrives.
    long long s = std::llabs(static_cast<long long>(b->param1)) / 100;
    if (s < 1) s = 1;
    if (x == tx) {
        if (std::llabs(y - ty) > s) {
            y += y <= ty ? s : -s;
        } else {
            y = ty;
        }
    } else if (y == ty && std::llabs(x - tx) > s) {
        x += x <= tx ? s : -s;
    } else {
        double fx = static_cast<double>(tx - x), fy = static_cast<double>(ty - y);
        long long d = static_cast<long long>(std::sqrt(fx * fx + fy * fy));
        // d is above 1 in this branch, so the division cannot be by zero. From (0,0) to (30,40)
        // with s = 10, d is 50 and the move is (6,8).
        if (s < d) {
            x += RoundHalfAway(static_cast<double>(s) * fx / static_cast<double>(d));
            y += RoundHalfAway(static_cast<double>(s) * fy / static_cast<double>(d));
        } else {
            x = tx;
            y = ty;
        }
    }
    e->MoveTo(static_cast<int>(x), static_cast<int>(y));
    e->UpdateResourceObject();

    // The new speed counts from the next tick: param3 is added, param4 scales by thousandths, then
    // param2 caps the size and keeps the sign. A speed of 100 with param4 500 becomes 150, 225,
    // then 337.
    long long speed = b->param1;
    if (b->param3) speed += b->param3;
    if (b->param4) speed = (static_cast<long long>(b->param4) + 1000) * speed / 1000;
    if (b->param2 && std::llabs(speed) > std::llabs(static_cast<long long>(b->param2))) {
        speed = speed < 0 ? -std::llabs(static_cast<long long>(b->param2)) : std::llabs(static_cast<long long>(b->param2));
    }
    if (speed > INT_MAX) speed = INT_MAX;
    if (speed < INT_MIN) speed = INT_MIN;
    b->param1 = static_cast<std::int32_t>(speed);
    return 0;
}

int ShowStep(CResourceObject* e, ApplyParams* b, CEntitySystem*, DWORD) {
    if (!e) return 1;
    if (b->param1) {
        e->Show();
    } else {
        e->Hide();
    }
    e->UpdateResourceObject();
    return 1;
}

int FadeStep(CResourceObject* e, ApplyParams* b, CEntitySystem*, DWORD) {
    if (!e) return 1;
    double o = e->GetAlpha();
    double target = b->param2 / 100.0;
    if (target < 0.0) target = 0.0;
    if (target > 1.0) target = 1.0;
    const int step = b->param1;
    // Also catches a step pointing away from the target, which jumps there at once instead of
    // fading forever.
    if ((o <= target && step < 0) || (o >= target && step > 0)) {
        e->SetAlpha(target);
        e->UpdateResourceObject();
        return 1;
    }
    if (step == 0) return 1;
    o += step / 100.0;
    if ((step < 0 && o <= target) || (step > 0 && o >= target)) o = target;
    e->SetAlpha(o);
    e->UpdateResourceObject();
    return 0;
}

int WaitStep(CResourceObject*, ApplyParams* b, CEntitySystem*, DWORD now) {
    // count marks the first call, which stores the start time in param1; a duration of 0 therefore
    // finishes at once.
    if (b->count == 0) {
        b->param1 = static_cast<std::int32_t>(now);
        b->count = 1;
    }
    return static_cast<DWORD>(now - static_cast<DWORD>(b->param1)) >= b->duration ? 1 : 0;
}

int TickStep(CResourceObject*, ApplyParams*, CEntitySystem*, DWORD) { return 1; }
int DestroyStep(CResourceObject*, ApplyParams*, CEntitySystem*, DWORD) { return 1; }

int FramePlayStep(CResourceObject* e, ApplyParams* b, CEntitySystem* system, DWORD now) {
    CPictureResource* picture = AsKind<CPictureResource>(e);
    // A target that is not a picture with frames has nothing to play.
    if (!picture || !picture->GetPayload() || picture->GetFrameCount() <= 0) return 1;
    if (b->count == 0) b->firstTick = now;
    ++b->count;
    const DWORD elapsed = now - b->firstTick;
    switch (b->param1) {
    // param2 is the number of frames left to advance, and NextFrame's result becomes the wait
    // before the next tick.
    case 1: {
        if (b->param2 <= 0) return 1;
        --b->param2;
        b->interval = static_cast<DWORD>(picture->NextFrame());
        return b->param2 == 0 ? 1 : 0;
    }
    case 3:
        picture->SetFrame(b->param2 & 0xFFFF);
        return 1;
    case 2:
        b->duration = elapsed;
        if (b->param2 >= 0 && static_cast<DWORD>(b->param2) < elapsed) return 1;
        break;
    case 0: {
        if (b->duration != 0 && b->duration < elapsed) {
            picture->SetFrame(picture->GetFrameCount() - 1);
            return 1;
        }
        // Tested before the frame changes, so a loop counts when a tick finds the last frame
        // already showing. A negative param2 loops until the duration cap, if one is set.
        if (picture->GetFrame() == picture->GetFrameCount() - 1 && b->param2 >= 0) {
            int before = b->param2--;
            if (before == 1) return 1;
        }
        break;
    }
    default:
        return 1;
    }
    // The first tick only fixes the time origin; frame and interval stay as they were.
    if (now == b->firstTick) return 0;
    int delay = picture->SetFrameAtTime(elapsed);
    b->interval = static_cast<DWORD>(delay ? delay : (system ? system->GetFrameInterval() : 30));
    return 0;
}

namespace {

int StepToward(int value, int target, int step) {
    if (step == 0) return target;  // a zero step would never arrive
    long long next = static_cast<long long>(value) + step;
    // One test covers overshoot and a step of the wrong sign: 10 toward 20 by -3 gives 7, below
    // the target, so it becomes 20.
    if (step < 0 ? next < target : next > target) next = target;
    return static_cast<int>(next);
}

}  // namespace

int ResizeStep(CResourceObject* e, ApplyParams* b, CEntitySystem*, DWORD) {
    if (!e) return 1;
    if (e->GetWidth() == b->param1 && e->GetHeight() == b->param2) return 1;
    int w = e->GetWidth() == b->param1 ? b->param1 : StepToward(e->GetWidth(), b->param1, b->param3);
    int h = e->GetHeight() == b->param2 ? b->param2 : StepToward(e->GetHeight(), b->param2, b->param4);
    e->SetSize(w, h);
    e->UpdateResourceObject();
    return 0;
}
