/*
 * Drives the mouse control with direct input calls and checks which event numbers reach recording
 * objects, and in what order. The fixture registers one mouse control with the system and offers
 * helpers for entities with a control, for global handlers and for ticks of 100 ms. Targets take
 * in their messages during the input call itself, so a test can look at them right after it. The
 * later tests cover handlers that delete themselves or the whole engine, who owns message data,
 * and the choice of cursor.
 */
#include "engine/core/MouseControl.h"

#include "engine/core/testing/EngineWorld.h"

#include <algorithm>
#include <cstring>

namespace {

// A control that records the event numbers it receives: every slot sends its own number.
class Target : public CCoreObject {
public:
    // The default answer of 1 means the event was taken, which for a drag also stops the hit test.
    int OnEvent(EngineMessage* m) override {
        got.push_back(m->code);
        if (m->data && readsRecord) std::memcpy(&last, m->data, sizeof last);  // during the call only
        return answer;
    }
    // Must be false when a slot carries data of its own: the copy above reads a full record of 120
    // bytes, more than such data may hold.
    bool readsRecord = true;
    std::vector<int> got;
    MouseEventRecord last{};
    int answer = 1;
};

class MouseControlTest : public EngineWorld {
protected:
    void SetUp() override {
        EngineWorld::SetUp();
        mouse = CreateEngineObject(system, new CMouseControl);
        // Calls made through the core object reach this mouse control by the registered id.
        system.SetMouseControlId(mouse->GetControlId());
    }
    // A pickable 20 x 20 entity at (x, y) on the control layer whose control handles every event.
    Target* Control(int x, int y, CResourceObject** entity = nullptr) {
        auto* t = CreateEngineObject(system, new Target);
        CResourceObject* e = Node(x, y, kControlLayer);
        e->SetSize(20, 20);
        system.BindControl(t->GetControlRecord(), e, 0);
        for (int n = 1; n < kHandlerSlots; ++n) {
            // The double click slot stays empty by default, so a quick second press falls back to
            // LeftDown; a test that wants double clicks fills it itself.
            if (n != kEventDoubleClick) t->GetControlRecord()->SetEventHandler(n, n, t->GetControlId(), nullptr);
        }
        if (entity) *entity = e;
        return t;
    }
    // Global handlers sending their own numbers to a recording object.
    Target* Globals() {
        auto* g = CreateEngineObject(system, new Target);
        // Null data makes the mouse control attach a copy of its record, which the recording
        // object keeps in last.
        for (int n = 1; n < kHandlerSlots; ++n) mouse->GetControlRecord()->SetEventHandler(n, n, g->GetControlId(), nullptr);
        return g;
    }
    // Time passes only here: n calls advance the running timers by n * 100 ms.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) mouse->OnInputTick();
    }
    CMouseControl* mouse = nullptr;
};

// The record starts at (0, 0), so the first call counts as a movement and gives Enter followed by
// Move. The step to (101, 100) stays inside the same entity and gives only Move.
TEST_F(MouseControlTest, EnterMoveLeave) {
    Target* a = Control(100, 100);
    mouse->OnPointerMove(100, 100);
    EXPECT_EQ(a->got, (std::vector<int>{kEventEnter, kEventMove}));
    EXPECT_EQ(a->last.x, 100);
    mouse->OnPointerMove(101, 100);
    EXPECT_EQ(a->got.back(), kEventMove);
    mouse->OnPointerMove(300, 300);
    EXPECT_EQ(a->got.back(), kEventLeave);
    EXPECT_EQ(mouse->Record().hoveredId, 0u);
}

// Checks the limit of 500 ms from both sides, the effect of a movement and the fallback when a
// control has no double click slot.
TEST_F(MouseControlTest, DoubleClickWindow) {
    Target* a = Control(50, 50);
    a->GetControlRecord()->SetEventHandler(kEventDoubleClick, kEventDoubleClick, a->GetControlId(), nullptr);
    Target* b = Control(150, 50);  // slot 9 empty
    struct Case {
        Target* t;
        int x;
        int ticks;
        bool moveBetween;
        int second;
    };
    // Four ticks give 400 ms, under the limit, and five give 500, which no longer counts. One
    // pixel of movement cancels the pair even at 400 ms.
    const Case cases[] = {
        {a, 50, 4, false, kEventDoubleClick},
        {a, 50, 5, false, kEventLeftDown},
        {a, 50, 4, true, kEventLeftDown},
        {b, 150, 4, false, kEventLeftDown},
    };
    for (const Case& c : cases) {
        mouse->OnPointerMove(c.x, 50);
        mouse->OnLButtonDown(0, 0, 0);
        mouse->OnLButtonUp(0, 0, 0);
        Ticks(c.ticks);
        if (c.moveBetween) mouse->OnPointerMove(c.x + 1, 50);
        // Drops the events of the first click and of the move, so front() is the first answer to
        // the second press.
        c.t->got.clear();
        mouse->OnLButtonDown(0, 0, 0);
        ASSERT_FALSE(c.t->got.empty());
        EXPECT_EQ(c.t->got.front(), c.second) << c.ticks << " " << c.moveBetween;
        mouse->OnLButtonUp(0, 0, 0);
        // 1000 ms separate the cases; otherwise the last press of one could pair with the first
        // press of the next.
        Ticks(10);
        mouse->OnPointerMove(500, 500);
    }
}

TEST_F(MouseControlTest, PressCapturesUntilRelease) {
    Target* a = Control(50, 50);
    Target* b = Control(150, 50);
    // If A took the drag, the move would end before the hit test, A would stay hovered and the
    // release would count as a click on A.
    a->GetControlRecord()->SetEventHandler(kEventLeftDrag, 0, 0, nullptr);  // A does not take the drag
    mouse->OnPointerMove(50, 50);
    mouse->OnLButtonDown(0, 0, 0);
    // B becomes the hovered entity here, but its Enter and Move are dropped because A is still
    // pressed.
    mouse->OnPointerMove(150, 50);
    mouse->OnLButtonUp(0, 0, 0);
    auto has = [](const Target* t, int n) { return std::find(t->got.begin(), t->got.end(), n) != t->got.end(); };
    EXPECT_TRUE(has(a, kEventLeftDown));
    EXPECT_FALSE(has(a, kEventLeftUp));
    EXPECT_FALSE(has(a, kEventClick));
    EXPECT_FALSE(has(b, kEventLeftDown));
    EXPECT_FALSE(has(b, kEventLeftUp));
    EXPECT_FALSE(has(b, kEventClick));
    // The release zeroes the ids and tests the same position again, so B gets Enter without a
    // Move.
    EXPECT_EQ(b->got.back(), kEventEnter);  // re-entered after the release
}

// If the middle release left pressedId on A, B's Enter would be dropped as long as A exists.
TEST_F(MouseControlTest, MiddleReleaseEndsItsCapture) {
    Target* a = Control(50, 50);
    Target* b = Control(150, 50);
    mouse->OnPointerMove(50, 50);
    mouse->OnMButtonDown(0, 0, 0);
    mouse->OnMButtonUp(0, 0, 0);
    mouse->OnPointerMove(150, 50);
    EXPECT_EQ(b->got.front(), kEventEnter);
    EXPECT_EQ(a->got.back(), kEventLeave);
}

TEST_F(MouseControlTest, LongHoverAndKeyHeld) {
    Target* a = Control(50, 50);
    Target* g = Globals();
    mouse->OnPointerMove(50, 50);
    // 15 ticks make 1500 ms, which does not yet exceed the default of 1500.
    Ticks(15);
    EXPECT_EQ(std::count(a->got.begin(), a->got.end(), kEventLongHover), 0);
    Ticks(1);
    EXPECT_EQ(std::count(a->got.begin(), a->got.end(), kEventLongHover), 1);
    // The fired flag keeps the event from repeating while the pointer rests.
    Ticks(5);
    EXPECT_EQ(std::count(a->got.begin(), a->got.end(), kEventLongHover), 1);
    mouse->OnRButtonDown(0, 0, 0);  // a button event re-arms it: it fires at the next tick
    mouse->OnRButtonUp(0, 0, 0);
    Ticks(1);
    EXPECT_EQ(std::count(a->got.begin(), a->got.end(), kEventLongHover), 2);
    // The control gets Leave first and AfterLongHover last, since the long hover had fired.
    mouse->OnPointerMove(300, 300);
    EXPECT_EQ(a->got.back(), kEventAfterLongHover);

    g->got.clear();
    system.SetKeyFocus(a->GetControlId());
    mouse->OnKeyDown('A', 1, 0);
    // The hold time reaches 500 and must exceed it, so nothing is sent yet. Each of the next five
    // ticks then sends one event to the global handler and one to the key focus.
    Ticks(5);
    EXPECT_EQ(std::count(g->got.begin(), g->got.end(), kEventKeyHeld), 0);
    Ticks(5);
    EXPECT_EQ(std::count(g->got.begin(), g->got.end(), kEventKeyHeld), 5);
    EXPECT_EQ(std::count(a->got.begin(), a->got.end(), kEventKeyHeld), 5);
    mouse->OnKeyUp('A', 1, 0);
    EXPECT_EQ(g->got.back(), kEventKeyUp);
    EXPECT_EQ(mouse->Record().keyDown, 0u);
    // The key is gone from keyDown, but the copy sent with the event still names it in keyUp.
    EXPECT_EQ(g->last.keyUp, static_cast<DWORD>('A'));
}

// The view reports no release once the pointer is outside, so the leave call makes the release
// itself before it moves the pointer away.
TEST_F(MouseControlTest, LeavingTheViewDuringADrag) {
    Control(50, 50);
    Target* g = Globals();
    mouse->OnPointerMove(50, 50);
    mouse->OnLButtonDown(0, 0, 0);
    g->got.clear();
    mouse->OnMouseLeave();
    ASSERT_GE(g->got.size(), 2u);
    // Only the first two events are compared, because the move off the view adds its own after
    // them.
    EXPECT_EQ(std::vector<int>(g->got.begin(), g->got.begin() + 2), (std::vector<int>{kEventLeftUp, kEventClick}));
    EXPECT_EQ(mouse->Record().hoveredId, 0u);
}

TEST_F(MouseControlTest, HoveredEntityDestroyedThenAMove) {
    CResourceObject* e = nullptr;
    Target* a = Control(50, 50, &e);
    Target* b = Control(150, 50);
    mouse->OnPointerMove(50, 50);
    mouse->OnLButtonDown(0, 0, 0);
    // The record still holds the dead entity's id as both hovered and pressed at this point.
    system.DestroyEntity(e->GetId());
    mouse->OnLButtonUp(0, 0, 0);  // the pressed entity is gone: no capture remains
    mouse->OnPointerMove(150, 50);
    mouse->OnLButtonDown(0, 0, 0);
    EXPECT_EQ(b->got.back(), kEventLeftDown);
    // pressedId names the entity bound to the control, not the control itself.
    EXPECT_EQ(mouse->Record().pressedId, system.FindControl(b->GetControlId())->entityId);
    (void)a;
}

// A popup button: closes (deletes) itself when clicked.
class Popup : public Target {
public:
    // The event is recorded before Release, while the object is certainly still in use.
    int OnEvent(EngineMessage* m) override {
        Target::OnEvent(m);
        if (m->code == kEventClick) Release();
        return 1;
    }
};

// The popup deletes itself inside the call that the mouse control is still making. The entity must
// go with it, and the next move must cope with a hovered id that finds nothing.
TEST_F(MouseControlTest, PopupDeletingItselfOnClick) {
    auto* p = CreateEngineObject(system, new Popup);
    CResourceObject* e = Node(50, 50, 4);
    e->SetSize(20, 20);
    system.BindControl(p->GetControlRecord(), e, kControlDestroysEntity);
    for (int n = 1; n < kHandlerSlots; ++n) p->GetControlRecord()->SetEventHandler(n, n, p->GetControlId(), nullptr);
    DWORD entity = e->GetId();
    // Counted after the popup exists, so exactly one object fewer is expected at the end.
    int objects = system.GetCoreObjectCount();
    mouse->OnPointerMove(50, 50);
    mouse->OnLButtonDown(0, 0, 0);
    mouse->OnLButtonUp(0, 0, 0);
    EXPECT_EQ(system.FindObject(entity), nullptr);
    EXPECT_EQ(system.GetCoreObjectCount(), objects - 1);
    mouse->OnPointerMove(51, 50);  // nothing left to hover
    EXPECT_EQ(mouse->Record().hoveredId, 0u);
}

// Cleans the whole engine up on a click, as closing the table from a button does.
class Closer : public Target {
public:
    int OnEvent(EngineMessage* m) override {
        Target::OnEvent(m);
        if (m->code == kEventClick) m_system->CleanUp();
        // Reads a member after the clean-up, which works because the objects are not freed before
        // the input entry returns.
        return answer;
    }
};

// After the release the mouse pointer of the fixture must not be used any more, so the checks ask
// only the system.
TEST_F(MouseControlTest, ClickThatCleansTheEngineUp) {
    auto* c = CreateEngineObject(system, new Closer);
    CResourceObject* e = Node(50, 50, 4);
    e->SetSize(20, 20);
    system.BindControl(c->GetControlRecord(), e, kControlDestroysEntity);
    c->GetControlRecord()->SetEventHandler(kEventClick, kEventClick, c->GetControlId(), nullptr);
    mouse->OnPointerMove(50, 50);
    mouse->OnLButtonDown(0, 0, 0);
    mouse->OnLButtonUp(0, 0, 0);  // the closer and the mouse control are freed after their calls
    EXPECT_EQ(system.GetControlCount(), 0);
    EXPECT_EQ(system.GetCoreObjectCount(), 0);
    EXPECT_EQ(system.GetEntityCount(), 0);
}

TEST_F(MouseControlTest, HandlerDataIsBorrowedNotFreed) {
    // The slot's own data reaches the receiver every time; answering 1 never frees it (a second
    // event would otherwise read freed memory, and the slot would be freed twice).
    CResourceObject* e = nullptr;
    Target* a = Control(50, 50, &e);
    // The label is far shorter than a record, so the target must not copy it as one.
    a->readsRecord = false;
    static char label[] = "slot data";
    a->GetControlRecord()->SetEventHandler(kEventMove, 1, a->GetControlId(), label);
    void* heap = AllocMessageData(8);
    a->GetControlRecord()->SetEventHandler(kEventEnter, 2, 0, heap);  // queued for the core
    mouse->OnPointerMove(50, 50);
    mouse->OnPointerMove(51, 50);
    mouse->OnPointerMove(52, 50);
    // The first move enters the entity and also sends Move, and the two others send one each,
    // which makes three.
    EXPECT_EQ(std::count(a->got.begin(), a->got.end(), 1), 3);
    EXPECT_EQ(Drain(), std::vector<int>{2});  // the drain leaves borrowed data alone
    // The block still belongs to the test, which frees it once after the slot's message has been
    // drained.
    FreeMessageData(heap);
}

TEST_F(MouseControlTest, WheelGoesToTheFocusControl) {
    Target* g = Globals();
    // A zero wheel step is ignored before the global handler is reached.
    mouse->OnWheel(0, 0, 0);
    EXPECT_TRUE(g->got.empty());
    // No control has the focus yet, so only the global handler hears of this step.
    mouse->OnWheel(0, 0, 120);
    EXPECT_EQ(g->got, std::vector<int>{kEventWheelForward});
    Target* a = Control(50, 50);
    system.SetFocus(a->GetControlId());
    mouse->OnWheel(0, 0, 0xFF88);  // -120
    EXPECT_EQ(a->got.back(), kEventWheelBackward);
}

}  // namespace

namespace {

// Keeps the name pointers and the handles it gets, in call order. The handle it returns is just
// the address of a member: a non-null value to pass on.
class RecordingCursors : public ICursorHost {
public:
    void* LoadSystemCursor(const char* name) override {
        loaded.push_back(name);
        return &loaded;
    }
    void ShowCursor(void* cursor) override { shown.push_back(cursor); }
    std::vector<const char*> loaded;
    std::vector<void*> shown;
};

TEST_F(MouseControlTest, CursorIsShownOnceChosen) {
    RecordingCursors cursors;
    // Setting a host does not choose a cursor.
    mouse->SetCursorHost(&cursors);
    mouse->ApplyCursor();
    EXPECT_TRUE(cursors.shown.empty());  // nothing chosen yet: the window's own cursor stays
    static const char kHand[] = "hand";
    core->SetSystemCursor(kHand);  // through the core object, to the mouse control
    ASSERT_EQ(cursors.loaded.size(), 1u);
    EXPECT_EQ(cursors.loaded[0], kHand);
    mouse->ApplyCursor();
    // One call comes from choosing the cursor, which shows it at once, and one from ApplyCursor.
    EXPECT_EQ(cursors.shown.size(), 2u);
    // The host is a local object and the mouse control outlives it, so the pointer must be taken
    // back before the test body ends.
    mouse->SetCursorHost(nullptr);
}

TEST_F(MouseControlTest, CursorFileIsTheManagersCursor) {
    RecordingCursors cursors;
    mouse->SetCursorHost(&cursors);
    resources.cursors["busy"] = 1;
    void* busy = resources.GetCursor("busy");
    core->SetCursorFile("busy");  // through the core object, shown at once
    EXPECT_EQ(cursors.shown, std::vector<void*>{busy});
    EXPECT_TRUE(cursors.loaded.empty());  // no system cursor
    mouse->ApplyCursor();
    EXPECT_EQ(cursors.shown, (std::vector<void*>{busy, busy}));
    mouse->SetCursorFile(nullptr);  // no name: the chosen cursor stays
    mouse->ApplyCursor();
    // The null name itself shows nothing; the third entry comes from the ApplyCursor after it.
    EXPECT_EQ(cursors.shown, (std::vector<void*>{busy, busy, busy}));
    mouse->SetCursorHost(nullptr);
}

// The hover time must exceed the limit, so the expected tick is ms / 100 rounded down, plus 1: 300
// needs 400 and fires at tick 4, while 250 is passed by 300 at tick 3.
TEST_F(MouseControlTest, LongPressTimeDecidesTheLongHoverTick) {
    struct Case {
        int ms;
        int tick;  // the first 100 ms tick whose hover time exceeds ms
    };
    const Case cases[] = {{1500, 16}, {300, 4}, {250, 3}, {0, 1}};
    for (const Case& c : cases) {
        CResourceObject* e = nullptr;
        Target* a = Control(50, 50, &e);
        mouse->SetLongPressTime(c.ms);
        EXPECT_EQ(mouse->GetLongPressTime(), c.ms);
        mouse->OnPointerMove(50, 50);
        int fired = 0;
        for (int t = 1; t <= 20 && !fired; ++t) {
            mouse->OnInputTick();
            if (std::count(a->got.begin(), a->got.end(), kEventLongHover)) fired = t;
        }
        EXPECT_EQ(fired, c.tick) << c.ms;
        // Leaving resets the hover time. The entity is then destroyed so that the next case hits
        // its own at the same place.
        mouse->OnPointerMove(-10000, -10000);
        system.DestroyEntity(e->GetId());
    }
}

TEST_F(MouseControlTest, PointerStateIsTheMouseRecord) {
    CResourceObject* e = nullptr;
    Control(60, 70, &e);
    mouse->OnPointerMove(60, 70);
    const MouseEventRecord* state = core->GetPointerState();
    // Compares addresses: the core object hands out the live record, not a copy.
    ASSERT_EQ(state, &mouse->Record());
    EXPECT_EQ(state->hoveredId, e->GetId());
    EXPECT_EQ(state->x, 60);
    EXPECT_EQ(state->y, 70);
    // The record is found through the registered id, so without one there is no pointer state.
    system.SetMouseControlId(0);
    EXPECT_EQ(core->GetPointerState(), nullptr);
    system.SetMouseControlId(mouse->GetControlId());
}

}  // namespace
