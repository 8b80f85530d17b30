/*
 * Drives CEntitySystem through its public calls and checks what remains: entities and their links,
 * controls and their owners, messages, focus, frame timing and teardown. Most tests run in the
 * EngineWorld fixture, whose system, core and renderer they share; the ones that need untouched
 * counters or a destructor at a known point build their own system. The usual path is to create an
 * entity, bind a control to it, end one of the two and then look the other up. Ids are copied
 * before a destroying call because the pointers may dangle after it, while an id can still be
 * looked up.
 */
#include "engine/core/EntitySystem.h"

#include "engine/core/EntityKinds.h"
#include "engine/core/testing/EngineWorld.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using EntitySystemTest = EngineWorld;

// Uses its own system so that the counters start untouched. Entities, controls, apply ids and
// event ids are counted separately, which is why four different calls can all answer 1.
TEST_F(EntitySystemTest, IdsStartAtOneAndAreNeverReused) {
    CEntitySystem fresh;
    CResourceObject* a = fresh.CreateResourceObject(kKindNode, "a", 0, 0, 1, 1, 0, 0, 1, 1.0);
    EXPECT_EQ(a->GetId(), 1u);
    EXPECT_EQ(fresh.CreateControl()->id, 1u);
    EXPECT_EQ(fresh.NewApplyId(), 1u);
    EXPECT_EQ(fresh.NewEventId(), 1u);
    // Two things could disturb the next id: reusing the destroyed 1, or spending a number on the
    // refused kind 2. The next entity gets 2, so neither happens.
    fresh.DestroyEntity(1);
    EXPECT_EQ(fresh.CreateResourceObject(2, "bad", 0, 0, 1, 1, 0, 0, 1, 1.0), nullptr);
    EXPECT_EQ(fresh.CreateResourceObject(kKindCanvas, "b", 0, 0, 1, 1, 0, 0, 1, 1.0)->GetId(), 2u);
    EXPECT_EQ(fresh.FindObject(1), nullptr);
    fresh.CleanUp();
}

TEST_F(EntitySystemTest, FactoryBuildsEveryKind) {
    const DWORD kinds[] = {kKindNode, kKindPicture, kKindSequence, kKindItemPool,
                           kKindCallbackList, kKindCopy, kKindCanvas, kKindParticleBurst};
    for (DWORD kind : kinds) {
        // A null name is accepted for each kind in the table. The eighth argument, 5, is the one
        // read back as the z order.
        CResourceObject* e = system.CreateResourceObject(kind, nullptr, 1, 2, 3, 4, 0, 5, 1, 1.0);
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->GetTypeCode(), kind);
        EXPECT_EQ(e->GetZOrder(), 5);
    }
}

TEST_F(EntitySystemTest, DestroyFollowsTheDestroyLink) {
    CResourceObject* parent = Node();
    CResourceObject* kept = Node();
    CResourceObject* doomed = Node();
    // Read while both entities still exist; after the parent is destroyed the doomed pointer must
    // not be used.
    DWORD keptId = kept->GetId(), doomedId = doomed->GetId();
    // Without kLinkDestroy the child outlives its parent, and its parent pointer has to be reset
    // to null instead of pointing at a destroyed entity.
    system.AddChildEntity(parent, kept, kLinkMove);
    system.AddChildEntity(parent, doomed, kLinkMove | kLinkDestroy);
    system.DestroyEntity(parent->GetId());
    ASSERT_NE(system.FindObject(keptId), nullptr);
    EXPECT_EQ(system.FindObject(keptId)->GetParent(), nullptr);
    EXPECT_EQ(system.FindObject(doomedId), nullptr);
}

// Builds a root plus 1000 descendants, one below the other, so moving and destroying must cope
// with a depth of 1001 entities and not just with many siblings.
TEST_F(EntitySystemTest, ThousandDeepChainIsDestroyedWhole) {
    CResourceObject* root = Node();
    CResourceObject* last = root;
    for (int i = 0; i < 1000; ++i) {
        CResourceObject* child = Node();
        ASSERT_GT(system.AddChildEntity(last, child, kLinkDestroy | kLinkMove), 0);
        last = child;
    }
    // The move has to travel down all 1000 links: the last entity goes from x 0 to x 1.
    root->MoveBy(1, 0);
    EXPECT_EQ(last->GetX(), 1);
    // Linking the root below its own last descendant would close a loop, so the call answers 0
    // where a successful link answers a positive number.
    EXPECT_EQ(system.AddChildEntity(last, root, 0), 0);  // no cycle
    int before = system.GetEntityCount();
    system.DestroyEntity(root->GetId());
    EXPECT_EQ(system.GetEntityCount(), before - 1001);
}

TEST_F(EntitySystemTest, ControlLifeFollowsItsFlags) {
    CResourceObject* e1 = Node();
    auto* owner = CreateEngineObject(system, new RecordingObject);
    // The object comes with its own control record, so binding that record ties three lifetimes
    // together: entity, control and owner.
    CControlRecord* dies = owner->GetControlRecord();
    system.BindControl(dies, e1, kControlDiesWithEntity);
    DWORD diesId = dies->id;
    int objects = system.GetCoreObjectCount();
    system.DestroyEntity(e1->GetId());
    EXPECT_EQ(system.FindControl(diesId), nullptr);
    // The count drops by one because the deleted control takes its owner object with it.
    EXPECT_EQ(system.GetCoreObjectCount(), objects - 1);

    CResourceObject* e2 = Node();
    CControlRecord* survives = system.ApplyControl(e2->GetId(), 0);
    DWORD survivesId = survives->id;
    system.DestroyEntity(e2->GetId());
    ASSERT_NE(system.FindControl(survivesId), nullptr);
    // With flags 0 the control stays and is unbound: its entity id becomes 0, the id that stands
    // for no entity.
    EXPECT_EQ(system.FindControl(survivesId)->entityId, 0u);

    // A control that destroys its entity, whose entity in turn deletes the control.
    CResourceObject* e3 = Node();
    // Each side is told to end the other, so deleting the control re-enters the system from the
    // entity's destruction. The first delete must still answer 1, and a second one 0 because the
    // record is gone.
    CControlRecord* both = system.ApplyControl(e3->GetId(), kControlDestroysEntity | kControlDiesWithEntity);
    DWORD e3Id = e3->GetId(), bothId = both->id;
    EXPECT_EQ(system.DeleteControl(bothId), 1);
    EXPECT_EQ(system.FindObject(e3Id), nullptr);
    EXPECT_EQ(system.FindControl(bothId), nullptr);
    EXPECT_EQ(system.DeleteControl(bothId), 0);
}

// Destroys the entities it names when it is released, as a control destroys its pictures.
class DestroysOnRelease : public CCoreObject {
public:
    // Passes the ids on without asking whether they still exist, so DestroyEntity can be called
    // again for an entity whose destruction is already under way.
    void OnRelease() override {
        for (DWORD id : entities) m_system->DestroyEntity(id);
    }
    std::vector<DWORD> entities;
};

TEST_F(EntitySystemTest, ReleaseThatDestroysTheEntityBeingDestroyed) {
    // Its own entity (through the control that dies with it), and the parent of a child whose
    // destruction releases the owner.
    CResourceObject* own = Node();
    auto* a = CreateEngineObject(system, new DestroysOnRelease);
    system.BindControl(a->GetControlRecord(), own, kControlDiesWithEntity);
    const DWORD ownId = own->GetId();
    a->entities = {ownId};
    // The call nests: destroying the entity deletes its control, that releases the owner, and the
    // owner's OnRelease destroys the same entity id again.
    system.DestroyEntity(ownId);
    EXPECT_EQ(system.FindObject(ownId), nullptr);

    CResourceObject* parent = Node();
    CResourceObject* child = Node();
    CResourceObject* sibling = Node();
    parent->AddChildObject(child, kLinkDestroy);
    parent->AddChildObject(sibling, kLinkDestroy);
    auto* b = CreateEngineObject(system, new DestroysOnRelease);
    system.BindControl(b->GetControlRecord(), child, kControlDiesWithEntity);
    // Destroying the parent destroys the child, whose control releases this owner, which then asks
    // for the parent again in the middle of its own destruction.
    b->entities = {parent->GetId()};
    const DWORD ids[] = {parent->GetId(), child->GetId(), sibling->GetId()};
    int entities = system.GetEntityCount();
    system.DestroyEntity(parent->GetId());
    for (DWORD id : ids) EXPECT_EQ(system.FindObject(id), nullptr) << id;
    // Parent, child and sibling must each be counted off once. A parent handled a second time by
    // the nested call would make the difference 4 instead of 3.
    EXPECT_EQ(system.GetEntityCount(), entities - 3);
}

// An entity holds one control at a time. Applying a second one resets the first one's entity id to
// 0 but leaves that record and its flags 0x44 in place.
TEST_F(EntitySystemTest, ApplyControlOnAHeldEntityUnbindsTheOldControl) {
    CResourceObject* e = Node();
    CControlRecord* first = system.ApplyControl(e->GetId(), 0x44);
    CControlRecord* second = system.ApplyControl(e->GetId(), 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->entityId, 0u);
    EXPECT_EQ(first->flags, 0x44u);
    EXPECT_EQ(e->GetControlId(), second->id);
    EXPECT_EQ(system.BindControl(second, e, 0), 1);  // re-binding the same pair keeps it
    EXPECT_EQ(second->entityId, e->GetId());
    // No entity has the id 9999, so no control is handed out.
    EXPECT_EQ(system.ApplyControl(9999, 0), nullptr);
}

TEST_F(EntitySystemTest, RebindingMovesTheControlOffItsOldEntity) {
    CResourceObject* a = Node();
    CResourceObject* b = Node();
    auto* owner = CreateEngineObject(system, new RecordingObject);
    CControlRecord* c = owner->GetControlRecord();
    // The handler is set before any binding, so the pickability checked below comes from binding
    // and unbinding and not from setting a handler.
    c->SetEventHandler(8, 77, 0, nullptr);
    system.BindControl(c, a, kControlDiesWithEntity);
    // Binding to b must first undo the link from a. If a kept the control id, destroying a would
    // delete the control through kControlDiesWithEntity while b still used it.
    system.BindControl(c, b, kControlDiesWithEntity);
    EXPECT_EQ(a->GetControlId(), 0u);
    EXPECT_EQ(a->GetPickable(), 0);
    DWORD id = c->id;
    system.DestroyEntity(a->GetId());  // the old entity takes nothing with it
    ASSERT_EQ(system.FindControl(id), c);
    EXPECT_EQ(c->entityId, b->GetId());
    EXPECT_EQ(b->GetControlId(), id);
    EXPECT_EQ(b->GetPickable(), 1);
}

TEST_F(EntitySystemTest, HandlerSlotsDrivePickability) {
    CResourceObject* e = Node();
    CControlRecord* c = system.ApplyControl(e->GetId(), 0);
    // Slot 30 is not accepted: the call answers 0 and the control still has no handler.
    EXPECT_EQ(c->SetEventHandler(30, 5, 0, nullptr), 0);
    EXPECT_EQ(c->HasAnyHandler(), 0);
    // A handler whose second argument is 0 still occupies slot 5, so the bound entity becomes
    // pickable.
    EXPECT_EQ(c->SetEventHandler(5, 0, 0, nullptr), 0);
    EXPECT_EQ(e->GetPickable(), 1);
    // Slot 0 with no other values switches pickability off again, although the handler had been
    // set in slot 5.
    EXPECT_EQ(c->SetEventHandler(0, 0, 0, nullptr), 0);
    EXPECT_EQ(e->GetPickable(), 0);
    EXPECT_EQ(c->SetEventHandler(8, 77, 3, nullptr), 0);
    // The answer is the value that was replaced: 77 from the call before, where an empty slot gave
    // 0.
    EXPECT_EQ(c->SetEventHandler(8, 78, 3, nullptr), 77);
    EXPECT_EQ(c->IsClickable(), 1);
    // Written directly, not through SetEnabled. A disabled control hides its handlers from
    // GetEventHandler even though slot 8 is filled.
    c->enabled = 0;
    EXPECT_EQ(c->GetEventHandler(8), nullptr);
}

TEST_F(EntitySystemTest, MessagesAreFifoAndUndeliveredDataIsFreed) {
    // Code 0 marks an empty queue, so it cannot be posted. The loop below relies on this to stop
    // at the first message whose code is 0.
    EXPECT_EQ(system.PostMessage(0, nullptr), 0);
    EXPECT_EQ(system.PopEngineMessage().code, 0);
    for (int i = 1; i <= 100000; ++i) system.PostMessage(i, nullptr);
    int expected = 1;
    for (EngineMessage m = system.PopEngineMessage(); m.code; m = system.PopEngineMessage()) {
        ASSERT_EQ(m.code, expected++);
    }
    // The counter is one past the last code, so all 100000 messages arrived, in order and without
    // gaps.
    EXPECT_EQ(expected, 100001);

    // Data for a missing target and for a control without owner is freed (the leak checker
    // would report it otherwise); an owner answering 1 lets the system free it.
    EXPECT_EQ(system.SendEngineMessage(9999, 5, AllocMessageData(16), 0), 0);
    // The control exists but has nobody to hand the message to. The send still answers 1, unlike
    // the 0 for a missing target, and the data must be freed.
    CControlRecord* ownerless = system.CreateControl();
    EXPECT_EQ(system.SendEngineMessage(ownerless->id, 5, AllocMessageData(16), 0), 1);
    EXPECT_EQ(system.SendEngineMessage(core->GetControlId(), 6, AllocMessageData(16), 0), 1);
    EXPECT_EQ(core->codes.back(), 6);
    // Queued data that nobody drained is freed with the system.
    system.PostMessage(7, AllocMessageData(8));
}

TEST_F(EntitySystemTest, FocusNeedsTheControlLayer) {
    // The third argument is the layer. An entity outside kControlLayer cannot give its control the
    // focus, and the refused request queues no messages.
    CResourceObject* low = Node(0, 0, 3);
    CControlRecord* lowControl = system.ApplyControl(low->GetId(), 0);
    system.SetFocus(lowControl->id);
    EXPECT_EQ(system.GetFocusControl(), 0u);
    EXPECT_TRUE(Drain().empty());

    auto* a = CreateEngineObject(system, new RecordingObject);
    auto* b = CreateEngineObject(system, new RecordingObject);
    system.BindControl(a->GetControlRecord(), Node(0, 0, kControlLayer), 0);
    system.BindControl(b->GetControlRecord(), Node(0, 0, kControlLayer), 0);
    system.SetFocus(a->GetControlId());
    EXPECT_EQ(Drain(), std::vector<int>{kEventFocusLost});  // nobody held the focus: it goes to the core
    EXPECT_EQ(a->codes, std::vector<int>{kEventFocusGained});
    // Now there is a holder, so the loss goes straight to a and not to the core.
    system.SetFocus(b->GetControlId());
    EXPECT_EQ(a->codes, (std::vector<int>{kEventFocusGained, kEventFocusLost}));
    EXPECT_EQ(system.GetFocusControl(), b->GetControlId());
    // Giving up the focus hands it back to the previous holder, so a receives a second gain.
    system.KillFocus(b->GetControlId());
    EXPECT_EQ(b->codes, (std::vector<int>{kEventFocusGained, kEventFocusLost}));
    EXPECT_EQ(a->codes.back(), kEventFocusGained);
}

// Both entities are the first in their layers and share a key value. Matching the focused entity
// by key alone would drop the focus when the one in layer 2 is destroyed.
TEST_F(EntitySystemTest, DestroyingAnEntityOfAnotherLayerKeepsTheFocus) {
    auto* a = CreateEngineObject(system, new RecordingObject);
    CResourceObject* focused = Node(0, 0, kControlLayer);
    system.BindControl(a->GetControlRecord(), focused, 0);
    system.SetFocus(a->GetControlId());
    ASSERT_EQ(system.GetFocusControl(), a->GetControlId());
    CResourceObject* other = Node(0, 0, 2);
    // Guards the premise: with different keys the test would pass without proving anything.
    ASSERT_EQ(other->GetLayerKey(), focused->GetLayerKey());  // keys are per layer
    system.DestroyEntity(other->GetId());
    EXPECT_EQ(system.GetFocusControl(), a->GetControlId());
    // The control was bound with flags 0 and outlives its entity, yet it must lose the focus
    // because nothing on the control layer carries it any more.
    system.DestroyEntity(focused->GetId());
    EXPECT_EQ(system.GetFocusControl(), 0u);
}

TEST(EntitySystemLife, ControlDataIsFreedWithTheSystemWithoutCleanUp) {
    // The leak checker of the sanitized build fails this test when the data outlives the system.
    CEntitySystem system;
    CResourceObject* e = system.CreateResourceObject(kKindNode, "n", 0, 0, 1, 1, 0, 0, 1, 1.0);
    // kControlOwnsData makes the record responsible for the data, so the destructor has to free it
    // even though CleanUp is not called.
    CControlRecord* control = system.ApplyControl(e->GetId(), kControlOwnsData);
    ASSERT_NE(control, nullptr);
    control->data = AllocMessageData(64);
}

TEST_F(EntitySystemTest, FrameLimiterSurvivesClockWrap) {
    system.SetFrameInterval(30);
    TestClock() = 1000;
    // Takes the frame at 1000 and makes it the reference; the answer is ignored because it depends
    // on the state before.
    system.IsFrameDue();
    TestClock() = 1029;
    // 29 ms have passed out of 30. A refused call must not move the reference, or 1030 would count
    // as 1 ms and not be due.
    EXPECT_EQ(system.IsFrameDue(), 0);
    TestClock() = 1030;
    EXPECT_EQ(system.IsFrameDue(), 1);
    TestClock() = 0xFFFFFFF0u;  // a clock that has run for 49 days
    SetEngineTimeSource(ReadTestClock);
    EXPECT_EQ(system.IsFrameDue(), 1);
    // The clock stood 16 ticks before the wrap and now shows 13, so 16 + 13 = 29 ms have passed.
    // One more tick gives 30. This works with unsigned subtraction; comparing the raw values would
    // see time run backwards.
    TestClock() = 0x0000000Du;  // 29 ms later, past the wrap
    EXPECT_EQ(system.IsFrameDue(), 0);
    TestClock() = 0x0000000Eu;
    EXPECT_EQ(system.IsFrameDue(), 1);
    // The wait until the next frame, across the wrap as well.
    EXPECT_EQ(system.NextFrameDueIn(0x0000000Eu), 30u);
    // The last frame was at 14, so the next is due at 44. At 32 that leaves 12, and at 44 nothing.
    EXPECT_EQ(system.NextFrameDueIn(0x00000020u), 12u);
    EXPECT_EQ(system.NextFrameDueIn(0x0000002Cu), 0u);
    // At 256 the frame is long overdue. The wait must stay 0 and not wrap to a huge unsigned
    // number.
    EXPECT_EQ(system.NextFrameDueIn(0x00000100u), 0u);
}

// Deletes itself from its own handler and then still uses its members.
class SelfDeleting : public CCoreObject {
public:
    int OnEvent(EngineMessage* m) override {
        // Removes the control and the object from the system at once, while the memory has to last
        // until the handler returns.
        Release();
        seen = m->code;  // still valid: the object is freed after the handler
        return 1;
    }
    int seen = 0;
};

TEST_F(EntitySystemTest, ObjectDeletedByItsOwnHandlerIsFreedAfterIt) {
    auto* popup = CreateEngineObject(system, new SelfDeleting);
    DWORD id = popup->GetControlId();
    int objects = system.GetCoreObjectCount();
    // The answer is the handler's own 1, although its control is gone by the time the call
    // returns. The same send afterwards finds no target and answers 0.
    EXPECT_EQ(system.SendEngineMessage(id, 8, nullptr, 0), 1);
    EXPECT_EQ(system.FindControl(id), nullptr);
    EXPECT_EQ(system.GetCoreObjectCount(), objects - 1);
    EXPECT_EQ(system.SendEngineMessage(id, 8, nullptr, 0), 0);
}

TEST_F(EntitySystemTest, UnregisteredObjectIsNeverDeleted) {
    RecordingObject onStack;
    system.UnregisterCoreObject(&onStack);  // refused: it was not made by the engine
    onStack.codes.push_back(1);
    EXPECT_EQ(onStack.codes.size(), 1u);

    // Deleted through the registry while its control lives on: the control loses its owner.
    auto* object = CreateEngineObject(system, new RecordingObject);
    DWORD control = object->GetControlId();
    // The control outlives its owner, so its owner pointer must be cleared; otherwise the next
    // message would be delivered to a deleted object.
    system.UnregisterCoreObject(object);
    ASSERT_NE(system.FindControl(control), nullptr);
    EXPECT_EQ(system.FindControl(control)->owner, nullptr);
    EXPECT_EQ(system.SendEngineMessage(control, 5, AllocMessageData(8), 0), 1);
}

// Deletes other controls from OnRelease while every control is being deleted.
class Greedy : public CCoreObject {
public:
    void OnRelease() override {
        for (DWORD id : victims) {
            // The id is looked up first because the surrounding deletion may already have removed
            // that control.
            if (m_system->FindControl(id)) m_system->DeleteControl(id);
        }
    }
    std::vector<DWORD> victims;
};

TEST_F(EntitySystemTest, DeleteAllControlsSurvivesOwnersDeletingOthers) {
    auto* greedy = CreateEngineObject(system, new Greedy);
    for (int i = 0; i < 5; ++i) {
        CResourceObject* e = Node();
        // Deleting a victim destroys its entity as well, so each step of the sweep can change
        // entities and controls together.
        CControlRecord* c = system.ApplyControl(e->GetId(), kControlDestroysEntity);
        greedy->victims.push_back(c->id);
    }
    // Releasing greedy removes other controls in the middle of the sweep. A sweep that trusted
    // record pointers gathered beforehand could reach one that is already deleted.
    system.DeleteAllControls();
    EXPECT_EQ(system.GetControlCount(), 0);
    EXPECT_EQ(system.GetCoreObjectCount(), 0);
}

// One SetEnabled call: the flag passed in, the answer the owner is told to give and the code it
// should see, 70 for enabling and 69 for disabling.
struct EnableCase {
    int flag;
    int answer;  // the owner's OnEvent result
    int code;    // what the owner receives
};

TEST_F(EntitySystemTest, EnablingTellsTheOwnerAndGatesTheHandlers) {
    const EnableCase cases[] = {{0, 1, 69}, {1, 1, 70}, {0, 0, 69}, {1, 7, 70}};
    CControlRecord* c = core->GetControlRecord();
    // Uses the last valid slot, so the upper end of the handler table is covered too.
    c->SetEventHandler(kHandlerSlots - 1, 5, 0, nullptr);
    for (const EnableCase& e : cases) {
        core->codes.clear();
        core->answer = e.answer;
        // The owner's answer is returned unchanged, 7 included, and is no veto: with answer 0 the
        // flag still changes.
        EXPECT_EQ(c->SetEnabled(e.flag), e.answer);
        EXPECT_EQ(core->codes, std::vector<int>{e.code});
        EXPECT_EQ(c->enabled, e.flag);
        // Disabling hides the handler without erasing it; the rows alternate off and on, and the
        // handler set once before the loop comes back each time.
        EXPECT_EQ(c->GetEventHandler(kHandlerSlots - 1) != nullptr, e.flag != 0);
    }
    CControlRecord* ownerless = system.CreateControl();
    // Without an owner there is nobody to ask, so the answer is 0, but the flag is still stored.
    EXPECT_EQ(ownerless->SetEnabled(0), 0);
    EXPECT_EQ(ownerless->enabled, 0);
}

enum class ControlEnd { Delete, DestroyEntity, Clear };
// One way for a control to end. When recordFrees is false the data still belongs to the test,
// which has to free it.
struct ControlDataCase {
    DWORD flags;
    ControlEnd end;
    bool recordFrees;
};

TEST_F(EntitySystemTest, ControlDataIsFreedByTheRecordOnlyWhenItOwnsTheData) {
    // The sanitized build fails a row that leaks owned data or frees the caller's.
    const ControlDataCase cases[] = {
        {kControlOwnsData, ControlEnd::Delete, true},
        {0, ControlEnd::Delete, false},
        {kControlOwnsData | kControlDiesWithEntity, ControlEnd::DestroyEntity, true},
        {kControlDiesWithEntity, ControlEnd::DestroyEntity, false},
        {kControlOwnsData, ControlEnd::Clear, true},
        {kControlDestroysEntity, ControlEnd::Clear, false},
    };
    for (const ControlDataCase& c : cases) {
        CResourceObject* e = Node();
        CControlRecord* control = system.ApplyControl(e->GetId(), c.flags);
        const DWORD id = control->id;
        // Makes the entity pickable, so that the Clear rows can show pickability being taken away.
        control->SetEventHandler(3, 3, 0, nullptr);
        void* data = AllocMessageData(32);
        control->data = data;
        switch (c.end) {
        case ControlEnd::Delete:
            EXPECT_EQ(system.DeleteControl(id), 1);
            EXPECT_EQ(system.FindControl(id), nullptr);
            break;
        case ControlEnd::DestroyEntity:
            system.DestroyEntity(e->GetId());
            EXPECT_EQ(system.FindControl(id), nullptr);
            break;
        case ControlEnd::Clear:
            ASSERT_EQ(e->GetPickable(), 1);
            // Clear empties the record in place, so the pointer stays usable. It unbinds the
            // entity but does not destroy it, even in the row with kControlDestroysEntity; the
            // entity is read again below.
            control->Clear();
            EXPECT_EQ(control->data, nullptr);
            EXPECT_EQ(control->id, 0u);
            EXPECT_EQ(control->entityId, 0u);
            EXPECT_EQ(control->entity, nullptr);
            EXPECT_EQ(control->flags, 0u);
            EXPECT_EQ(e->GetControlId(), 0u);
            EXPECT_EQ(e->GetPickable(), 0);
            // The handler table and the enabled flag stay.
            EXPECT_NE(control->GetEventHandler(3), nullptr);
            break;
        }
        // Balances the rows without kControlOwnsData. If the record had freed the data too, this
        // would be a double free; if this line were missing, a leak.
        if (!c.recordFrees) FreeMessageData(data);
    }
}

TEST_F(EntitySystemTest, RemoveChildEntityUnlinksAndKeepsTheChild) {
    CResourceObject* parent = Node();
    CResourceObject* a = Node();
    CResourceObject* b = Node();
    system.AddChildEntity(parent, a, kLinkMove | kLinkDestroy);
    system.AddChildEntity(parent, b, kLinkMove);
    EXPECT_EQ(system.RemoveChildEntity(parent->GetId(), a->GetId()), 1);
    EXPECT_EQ(a->GetParent(), nullptr);
    // The remaining child moves up to index 0, so indexes are not stable across a removal.
    EXPECT_EQ(parent->GetChild(0), b);
    parent->MoveBy(5, 0);
    EXPECT_EQ(a->GetX(), 0);
    EXPECT_EQ(b->GetX(), 5);
    // The pair is no longer linked, so a repeated removal answers 0.
    EXPECT_EQ(system.RemoveChildEntity(parent->GetId(), a->GetId()), 0);
    EXPECT_EQ(system.RemoveChildEntity(9999, b->GetId()), 0);  // no parent: logged, nothing changes
    EXPECT_EQ(b->GetParent(), parent);
    const DWORD aId = a->GetId();
    system.DestroyEntity(parent->GetId());  // the unlinked child is no longer destroyed with it
    EXPECT_NE(system.FindObject(aId), nullptr);
}

TEST_F(EntitySystemTest, MessageCountIsTheQueueLength) {
    const DWORD target = core->GetControlId();
    // A labelled action and the queue length expected after it. The steps run in order on one
    // queue, so each count builds on the one before.
    struct Step {
        const char* what;
        std::function<void()> run;
        int count;
    };
    // Mode 0 with a target delivers at once and leaves the count alone; mode 1 queues. A send
    // without a target is queued even in mode 0, which takes the count from 2 to 3.
    const Step steps[] = {
        {"post", [&] { system.PostMessage(3, nullptr); }, 1},
        {"post code 0", [&] { system.PostMessage(0, nullptr); }, 1},
        {"send mode 0 with target", [&] { system.SendEngineMessage(target, 4, nullptr, 0); }, 1},
        {"send mode 1", [&] { system.SendEngineMessage(target, 4, nullptr, 1); }, 2},
        {"send without target", [&] { system.SendEngineMessage(0, 4, nullptr, 0); }, 3},
        {"dispatch mode 0", [&] { system.DispatchMessage(EngineMessage{5, nullptr, target}, 0); }, 3},
        {"dispatch mode 1", [&] { system.DispatchMessage(EngineMessage{5, nullptr, target}, 1); }, 4},
        {"pop", [&] { system.PopEngineMessage(); }, 3},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(system.GetMessageCount(), s.count) << s.what;
    }
    // The queued messages are missing here because nothing drains the queue; the popped one is
    // merely taken out.
    EXPECT_EQ(core->codes, (std::vector<int>{4, 5}));  // the two delivered at once
}

TEST_F(EntitySystemTest, RenderHandsThePassTimeToTheRenderer) {
    Pass(30);
    // The clock now reads 1037 while the pass was at 1030. The renderer must get 1030, so Render
    // may not read the clock again.
    TestClock() += 7;  // the clock moves on; the frame is drawn at its pass time
    int context = 0;
    renderer->changed = 1;
    EXPECT_EQ(system.Render(&context), 0);
    ASSERT_EQ(renderer->renders.size(), 1u);
    EXPECT_EQ(renderer->renders[0].first, 1030u);
    EXPECT_EQ(renderer->renders[0].second, &context);
    renderer->changed = 0;
    // The fake renderer reports -1 when nothing has changed, and Render passes that on instead of
    // its own 0.
    EXPECT_EQ(system.Render(nullptr), -1);  // the renderer's own result
}

class LoggingSound : public FakeSoundManager {
public:
    explicit LoggingSound(std::vector<std::string>& log) : m_log(log) {}
    void CloseMusic() override { m_log.push_back("close music"); }
    void DisableSamples() override { m_log.push_back("samples off"); }

private:
    // A reference to the test's log, because the manager belongs to the system and is gone when
    // the log is read.
    std::vector<std::string>& m_log;
};

TEST(EntitySystemLife, TeardownClosesTheMusicThenSwitchesSamplesOff) {
    // Declared outside the block so that it outlives the system, whose destructor writes the
    // entries.
    std::vector<std::string> log;
    {
        CEntitySystem system;
        system.SetSoundManager(std::make_unique<LoggingSound>(log));
        system.CleanUp();
        EXPECT_TRUE(log.empty());  // the clean-up leaves the sound alone
    }
    // Both entries come from the destructor, since the log was still empty after CleanUp. The
    // comparison also fixes their order.
    EXPECT_EQ(log, (std::vector<std::string>{"close music", "samples off"}));
}

}  // namespace
