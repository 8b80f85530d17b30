// The engine's world: entities, controls, Applies and Events, the engine message queue, the
// registry of engine objects, the id counters, the focus and the frame limiter.
//
// Nothing here keeps a pointer to an entity, Apply or control across a frame step: Applies
// name their target by entity id and look it up at every step. Objects deleted while a
// handler runs are freed after the step (see ReleaseDeadObjects).
#pragma once

#include "engine/base/EngineServices.h"
#include "engine/base/IdMap.h"
#include "engine/core/ResourceObject.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CEngineObject;
class CEntitySystem;

// Heap blocks carried as message data: allocated with AllocMessageData, freed with
// FreeMessageData by whoever ends up owning them.
void* AllocMessageData(std::size_t size);
void FreeMessageData(void* data);

// {code, data, target control id}; code 0 means no message, target 0 the engine core.
// Data of a handler slot is borrowed: the slot keeps it for every later event, so no receiver
// or queue frees it (a drain must check `borrowed` too).
struct EngineMessage {
    std::int32_t code;
    void* data;
    DWORD target;
    std::int32_t borrowed = 0;
};

// A completion message that sends nothing.
constexpr EngineMessage kNoMessage{0, nullptr, 0};

// Control flags.
enum : DWORD {
    kControlDestroysEntity = 0x10,  // deleting the control destroys its bound entity
    kControlOwnsData = 0x20,        // the data is freed with the record
    kControlDiesWithEntity = 0x80,  // destroying the bound entity deletes the control
};

constexpr int kHandlerSlots = 30;

// Codes the entity system sends to a control's owner (CEngineObject::OnEvent), beside the mouse
// and key events of its handler slots (MouseControl.h).
enum : int {
    kEventFocusGained = 15,
    kEventFocusLost = 16,
    kEventDisabled = 69,
    kEventEnabled = 70,
};

class CControlRecord {
public:
    DWORD flags = 0;
    DWORD parentId = 0;
    int enabled = 1;
    DWORD id = 0;
    DWORD entityId = 0;
    CResourceObject* entity = nullptr;
    CEngineObject* owner = nullptr;
    void* data = nullptr;

    // Stores the flag and tells the owner kEventEnabled or kEventDisabled.
    int SetEnabled(int flag);
    // The slot, or null when disabled, without table, or the slot's code is 0.
    const EngineMessage* GetEventHandler(int n) const;
    // The slot's previous code, 0 when n is outside 0..29.
    int SetEventHandler(int n, int code, DWORD target, void* handlerData);
    int SetEventHandlerOffset(int n, int base, DWORD target, void* handlerData) {
        return SetEventHandler(n, base + n, target, handlerData);
    }
    int HasAnyHandler() const;
    int IsClickable() const;
    int IsEntityPickable() const;
    // The owner's OnEvent result for {code, data, 0}; 0 without an owner.
    int NotifyOwner(int code, void* messageData);
    void Clear();
    void FreeData();

private:
    friend class CEntitySystem;
    std::unique_ptr<EngineMessage[]> m_handlers;
    CEntitySystem* m_system = nullptr;
};

// The parameter block of an Apply, shared with the step callbacks.
struct ApplyParams {
    DWORD lastTick;         // the next tick is due at this time plus the interval
    DWORD duration;         // ms
    DWORD firstTick;
    DWORD interval;         // ms between ticks
    std::int32_t targetX;
    std::int32_t targetY;
    std::int32_t count;
    std::int32_t param1;
    std::int32_t param2;
    std::int32_t param3;
    std::int32_t param4;
    std::int32_t spare[6];
    void* data;             // caller data
    std::int32_t ownsData;  // the data is freed when the Apply completes
    EngineMessage message;  // sent on completion (code 0 = none)
};

// Clears a completion message that will not be sent; a message with a code takes its data
// (unless borrowed) along.
void DropApplyMessage(EngineMessage& message);

// Fills a block: both tick times the last engine time, the interval, the completion message,
// target point (-100, -100), everything else 0.
void InitApplyParams(ApplyParams* block, DWORD interval, int code, void* data, DWORD target);

class CEntitySystem;
typedef int (*ApplyStep)(CResourceObject* entity, ApplyParams* params, CEntitySystem* system, DWORD now);

// Apply flags.
enum : DWORD {
    kApplyDestroyTarget = 0x1,
    kApplySequenceHead = 0x10,
};

// Deferred operation codes.
enum : DWORD {
    kDeferBeginEvent = 1,
    kDeferChainEvent = 2,
    kDeferEndEvent = 4,
    kDeferStartEvent = 8,
    kDeferResumeSequenceHead = 16,
    kDeferResumeEntity = 64,
    kDeferCancel = 256,
    kDeferCancelEntity = 512,
    kDeferPauseEntity = 4096,
    kDeferPauseApply = 8192,
};

// What an Apply pass reads of every record (the fields before params, and the timing and
// counters at the head of params) lies in the record's first 64 bytes.
struct ApplyRecord {
    DWORD id = 0;           // 0 once cancelled; a queued record with id 0 is a deferred operation
    DWORD flags = 0;        // in a deferred operation: its code
    DWORD entityId = 0;     // the target, looked up at every step
    int paused = 0;         // in a deferred operation: the drop mode
    ApplyStep step = nullptr;
    bool finished = false;  // completed in this walk, removed after it
    ApplyParams params{};
    DWORD sequence = 0;
    DWORD eventId = 0;
    DWORD pauseMarker = 0;
    DWORD level = 0;
    DWORD successor = 0;    // in a deferred operation: the target id
    DWORD key = 0;          // the id it was added with (kept after a cancellation)
};

struct EventRecord {
    DWORD parent = 0;
    DWORD unfinished = 0;
    DWORD awaited = 0;
    DWORD successor = 0;
};

class CEntitySystem {
public:
    CEntitySystem();
    ~CEntitySystem();
    CEntitySystem(const CEntitySystem&) = delete;
    CEntitySystem& operator=(const CEntitySystem&) = delete;

    // The screen renderer and sound manager (owned). The core gives them at construction.
    void SetRenderer(std::unique_ptr<IScreenRenderer> renderer);
    IScreenRenderer* GetRenderer() const { return m_renderer.get(); }
    void SetSoundManager(std::unique_ptr<ISoundManager> sound);
    ISoundManager* GetSoundManager() const { return m_sound.get(); }

    // ---- Ids ----
    DWORD NewEntityId();
    DWORD NewControlId();
    DWORD NewApplyId();
    DWORD NewEventId();
    DWORD LastEventId() const { return m_eventCounter; }

    // ---- Entities ----
    // The stored entity, or null for an unknown type code (which uses no id).
    CResourceObject* CreateResourceObject(DWORD typeCode, const char* name, int x, int y, int width,
                                          int height, double angle, int z, int visible, double opacity);
    CResourceObject* FindObject(DWORD entityId) const;
    void DestroyEntity(DWORD entityId);
    void FreeEntity(CResourceObject* entity);
    int AddChildEntity(CResourceObject* parent, CResourceObject* child, DWORD flags);
    int RemoveChildEntity(DWORD parentId, DWORD childId);
    int Render(void* deviceContext);

    int GetEntityCount() const { return static_cast<int>(m_entities.Size()); }
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    int GetMessageCount() const { return static_cast<int>(m_queue.size()); }
    int GetCoreObjectCount() const { return static_cast<int>(m_registry.size()); }
    int GetAnimationCount() const { return static_cast<int>(m_active.size() + m_events.size()); }

    // ---- Controls ----
    CControlRecord* CreateControl();
    CControlRecord* ApplyControl(DWORD entityId, DWORD flags);
    int BindControl(CControlRecord* control, CResourceObject* entity, DWORD flags);
    int UnbindControl(CControlRecord* control);
    int AddChildControl(DWORD parentId, DWORD childId);
    // Also known to the game's code as AddChildControlByPtr.
    int AddChildControlByRecord(CControlRecord* parent, CControlRecord* child);
    int DeleteControl(DWORD controlId);
    void EraseControl(CControlRecord* control);
    void DeleteAllControls();
    CControlRecord* FindControl(DWORD controlId) const;

    // ---- Messages ----
    int PostMessage(int code, void* data);
    int SendEngineMessage(DWORD target, int code, void* data, int mode);
    int DispatchMessage(const EngineMessage& message, int mode);
    EngineMessage PopEngineMessage();

    // ---- Focus ----
    void SetFocus(DWORD controlId);
    void KillFocus(DWORD controlId);
    DWORD GetFocusControl() const;
    DWORD SetKeyFocus(DWORD controlId);
    DWORD GetKeyFocus() const { return m_keyFocus; }

    // ---- Engine objects ----
    CEngineObject* RegisterCoreObject(CEngineObject* object);
    // Calls OnRelease and deletes the object (after the running frame step or handler when one
    // is on the stack). An object that was never registered is refused.
    void UnregisterCoreObject(CEngineObject* object);
    bool IsRegistered(const CEngineObject* object) const;
    // Frees the objects deleted while a handler or step ran; called when the outermost one ends.
    void ReleaseDeadObjects();
    // Marks a frame step or handler on the stack (re-entry guard and deferred deletion).
    class Busy {
    public:
        explicit Busy(CEntitySystem& system) : Busy(&system) {}
        // A null system marks nothing.
        explicit Busy(CEntitySystem* system) : m_system(system) {
            if (m_system) ++m_system->m_busy;
        }
        ~Busy() {
            if (m_system && --m_system->m_busy == 0) m_system->ReleaseDeadObjects();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        CEntitySystem* m_system;
    };

    // ---- Frame timing ----
    int GetFrameInterval() const { return m_frameInterval; }
    void SetFrameInterval(int ms) { m_frameInterval = ms; }
    int IsFrameDue();
    // Milliseconds from `now` until the frame limiter lets the next frame through (0: now).
    DWORD NextFrameDueIn(DWORD now) const;
    DWORD GetTime() const;
    DWORD GetPassTime() const { return m_passTime; }
    DWORD GetMouseControlId() const { return m_mouseControlId; }
    void SetMouseControlId(DWORD id) { m_mouseControlId = id; }

    // ---- Applies ----
    DWORD AddApply(DWORD entityId, const ApplyParams& params, ApplyStep step, DWORD sequence,
                   DWORD flags, DWORD pauseMarker, DWORD level);
    DWORD AddApplyBlock(DWORD entityId, const ApplyParams& params, ApplyStep step, DWORD sequence,
                        DWORD flags, DWORD pauseMarker, DWORD level);
    void QueueDeferred(const ApplyRecord& record);
    // One pass: 0 when no Apply is active after activation, else 1. Not re-entered.
    int RunApplies();
    void ClearApplies();
    void ActivatePending();

    void CancelApply(DWORD applyId, DWORD level, int dropMode);
    void CancelAppliesOn(DWORD entityId, DWORD level, int dropMode);
    void CancelSequence(DWORD sequence, DWORD level, int dropMode);
    DWORD PauseApply(DWORD applyId, DWORD marker);
    int PauseAppliesOn(DWORD entityId, DWORD marker);
    int ResumeAppliesOn(DWORD entityId);
    void ResumeSequenceHead(DWORD sequence);
    void ResumeApplyById(DWORD applyId);
    int ResumeSuccessor(DWORD applyId, DWORD flags);
    int HasApplyOn(DWORD entityId) const;
    const ApplyRecord* FindActiveApply(DWORD applyId) const;
    int GetActiveApplyCount() const { return static_cast<int>(m_active.size()); }
    int GetPendingCount() const { return static_cast<int>(m_pending.size()); }
    // Milliseconds from `now` until a pass has work: 0 with records pending or a cancelled one
    // to complete, else until the first due tick of an Apply that is not paused;
    // kNoApplyDue when no Apply would tick.
    static constexpr DWORD kNoApplyDue = 0xFFFFFFFFu;
    DWORD NextApplyDueIn(DWORD now) const;
    // Called when a record is queued for a pass or a message for the core while none was.
    void SetWorkHook(std::function<void()> hook) { m_workHook = std::move(hook); }

    // ---- Events ----
    DWORD CreateEvent();
    void SetEventParent(DWORD parent, DWORD child);
    void LinkEvents(DWORD first, DWORD next);
    void StartEvent(DWORD eventId);
    void CountDownEvent(DWORD eventId);
    void RemoveEvent(DWORD eventId);
    DWORD GetEventPending(DWORD eventId) const;
    DWORD GetEventAwaited(DWORD eventId) const;
    DWORD GetEventParent(DWORD eventId) const;
    DWORD GetEventSuccessor(DWORD eventId) const;
    bool HasEvent(DWORD eventId) const { return m_events.count(eventId) != 0; }
    DWORD SetCurrentEvent(DWORD id);
    DWORD SetOuterEvent(DWORD id);
    DWORD GetCurrentEvent() const { return m_currentEvent; }
    DWORD GetOuterEvent() const { return m_outerEvent; }

    // ---- Life ----
    void CleanUp();

private:
    friend class CControlRecord;
    struct EventState {
        EventRecord record;
        std::vector<DWORD> members;  // keys of the Applies that joined it
        std::vector<DWORD> children;
    };

    int Deliver(const EngineMessage& message);
    void RunDeferred(const ApplyRecord& op);
    void ChainEvent();
    void CompleteApply(ApplyRecord& record, bool send);
    void DeleteAllEntities(bool destroy);
    void ReleaseApply(ApplyRecord& record) { CompleteApplyParts(record, false, false); }
    void CompleteApplyParts(ApplyRecord& record, bool send, bool destroy);
    void ResumeApply(ApplyRecord& record);
    void Cancel(ApplyRecord& record, int dropMode);
    void ForgetActive(ApplyRecord& record);
    EventState* FindEvent(DWORD id);
    const EventState* FindEvent(DWORD id) const;

    std::unique_ptr<IScreenRenderer> m_renderer;
    CIdMap<CResourceObject> m_entities;  // owns the entities
    std::map<DWORD, std::unique_ptr<CControlRecord>> m_controls;

    std::vector<std::unique_ptr<ApplyRecord>> m_active;
    std::vector<std::unique_ptr<ApplyRecord>> m_pending;
    std::unordered_map<DWORD, ApplyRecord*> m_activeById;      // by the id it was added with
    std::unordered_map<DWORD, ApplyRecord*> m_sequenceTail;    // unfinished tail of each sequence
    std::unordered_multimap<DWORD, ApplyRecord*> m_byEntity;
    std::unordered_map<DWORD, EventState> m_events;
    bool m_inPass = false;

    std::deque<EngineMessage> m_queue;
    std::function<void()> m_workHook;
    // Calls the work hook when the list or queue was empty before this addition.
    void NoteWork(bool wasEmpty) {
        if (wasEmpty && m_workHook) m_workHook();
    }
    std::list<CEngineObject*> m_registry;
    std::unordered_map<const CEngineObject*, std::list<CEngineObject*>::iterator> m_registryIndex;
    std::vector<CEngineObject*> m_dead;
    int m_busy = 0;

    DWORD m_entityCounter = 0;
    DWORD m_applyCounter = 0;
    DWORD m_eventCounter = 0;
    DWORD m_controlCounter = 0;
    DWORD m_keyFocus = 0;
    DWORD m_passTime = 0;
    int m_frameInterval = 40;
    DWORD m_lastFrameTime = 0;
    DWORD m_currentEvent = 0;
    DWORD m_outerEvent = 0;
    DWORD m_mouseControlId = 0;
    std::unique_ptr<ISoundManager> m_sound;
};
