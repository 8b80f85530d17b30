/*
 * Keeps entities, control records and engine objects tied together by numeric ids and routes
 * messages between them. An entity and its control name each other by id, so binding, unbinding
 * and deletion here update both ends. A message goes straight to the owner of its target control
 * through Deliver, or waits in the queue until PopEngineMessage takes it. Releasing an object can
 * call back into these methods, so the deletion paths look records up again by id after such a
 * call. Engine objects unregistered while a handler runs are parked and freed when the outermost
 * Busy ends.
 */
#include "engine/core/EntitySystem.h"

#include "engine/core/ApplySteps.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EngineObject.h"
#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/core/EntityKinds.h"

#include <algorithm>
#include <cstdlib>

// The block is zeroed, and a size of 0 still asks for one byte, so a null result means the
// allocation failed.
void* AllocMessageData(std::size_t size) { return std::calloc(1, size ? size : 1); }
void FreeMessageData(void* data) { std::free(data); }

void InitApplyParams(ApplyParams* block, DWORD interval, int code, void* data, DWORD target) {
    *block = ApplyParams{};
    // Both ticks start at the same time, so the first step falls due one interval later: with a
    // last engine time of 1000 and an interval of 40, at 1040. The data given here belongs to the
    // completion message, while the block's own data stays null and ownsData stays 0 until the
    // caller sets them.
    block->lastTick = GetLastEngineTime();
    block->firstTick = block->lastTick;
    block->interval = interval;
    block->targetX = -100;
    block->targetY = -100;
    block->message = EngineMessage{code, data, target};
}

// ---- Control record ----------------------------------------------------------------------------

int CControlRecord::SetEnabled(int flag) {
    // Stored before the owner is told, so a handler that asks the control sees the new state. The
    // owner is told even when the flag did not change.
    enabled = flag;
    return NotifyOwner(flag ? kEventEnabled : kEventDisabled, nullptr);
}

// The pointer leads into the slot table, which is allocated once and not moved, so it lasts as
// long as the record. Disabling a control hides its slots here without clearing them.
const EngineMessage* CControlRecord::GetEventHandler(int n) const {
    if (!enabled || !m_handlers || n < 0 || n >= kHandlerSlots || m_handlers[n].code == 0) return nullptr;
    return &m_handlers[n];
}

int CControlRecord::SetEventHandler(int n, int code, DWORD target, void* handlerData) {
    if (n < 0 || n >= kHandlerSlots) return 0;
    if (!m_handlers) m_handlers.reset(new EngineMessage[kHandlerSlots]());
    int old = m_handlers[n].code;
    // Data given to a slot is marked borrowed, because the same pointer goes out with each later
    // event; freeing it after the first would leave the slot with a dangling pointer.
    m_handlers[n] = EngineMessage{code, handlerData, target, handlerData ? 1 : 0};
    if (entity) {
        if (n != 0) {
            if (!entity->GetPickable()) entity->SetPickable(1);
        } else if (!HasAnyHandler()) {
            entity->SetPickable(0);
        }
    }
    return old;
}

// Looks at the raw codes and ignores enabled, unlike GetEventHandler, so a disabled control still
// counts as having handlers.
int CControlRecord::HasAnyHandler() const {
    if (!m_handlers) return 0;
    for (int i = 0; i < kHandlerSlots; ++i) {
        if (m_handlers[i].code) return 1;
    }
    return 0;
}

int CControlRecord::IsClickable() const { return enabled && GetEventHandler(8) ? 1 : 0; }

int CControlRecord::IsEntityPickable() const { return entity ? entity->GetPickable() : 0; }

// The message lives on the stack and is valid for the duration of OnEvent. Nothing is freed here:
// Deliver uses the returned value to decide who keeps the data.
int CControlRecord::NotifyOwner(int code, void* messageData) {
    if (!owner) return 0;
    EngineMessage message{code, messageData, 0};
    if (m_system) {
        // Keeps the busy count above 0 during the handler, so an owner that unregisters itself
        // inside OnEvent is parked and not deleted under its own running method.
        CEntitySystem::Busy busy(*m_system);
        return owner->OnEvent(&message);
    }
    return owner->OnEvent(&message);
}

// The record stays in the system's map under its old key although its id is now 0; EraseControl
// can still find it by address. Owner and handler slots are kept.
void CControlRecord::Clear() {
    id = 0;
    parentId = 0;
    if (entity) {
        entity->SetPickable(0);
        entity->SetControlId(0);
    }
    entity = nullptr;
    // Must come before the flags are zeroed, since FreeData reads kControlOwnsData from them.
    FreeData();
    entityId = 0;
    flags = 0;
}

void CControlRecord::FreeData() {
    if (flags & kControlOwnsData) FreeMessageData(data);
    data = nullptr;
}

// ---- Life --------------------------------------------------------------------------------------

CEntitySystem::CEntitySystem() {
    // The debug file of older builds lives beside the program, never in the working folder.
    std::remove(MakeProgramPath("GameLog.ini").c_str());
}

// Tears down without running completions: messages of unfinished Applies are dropped instead of
// sent, and entities are deleted without a call to Destroy. Parked objects are deleted while the
// entities and controls still exist, in case their destructors look at them.
CEntitySystem::~CEntitySystem() {
    if (m_renderer) m_renderer->ReleaseGdi();
    m_renderer.reset();
    if (m_sound) {
        m_sound->CloseMusic();
        m_sound->DisableSamples();
    }
    for (EngineMessage& m : m_queue) {
        if (!m.borrowed) FreeMessageData(m.data);
    }
    m_queue.clear();
    for (auto& rec : m_pending) {
        // A queued record with id 0 is a deferred operation and not an Apply, so it is passed
        // over.
        if (!rec->id) continue;
        if (rec->params.ownsData) FreeMessageData(rec->params.data);
        DropApplyMessage(rec->params.message);
    }
    for (auto& rec : m_active) {
        if (rec->params.ownsData) FreeMessageData(rec->params.data);
        DropApplyMessage(rec->params.message);
    }
    ReleaseDeadObjects();
    // Entities go before the controls that point at them; objects still registered belong to
    // their creators.
    DeleteAllEntities(false);
    // The record has no destructor that frees its data, so this has to happen before the map is
    // cleared.
    for (auto& kv : m_controls) kv.second->FreeData();
    m_controls.clear();
}

void CEntitySystem::SetRenderer(std::unique_ptr<IScreenRenderer> renderer) { m_renderer = std::move(renderer); }
void CEntitySystem::SetSoundManager(std::unique_ptr<ISoundManager> sound) { m_sound = std::move(sound); }

// Applies go first, so none is left to act on what is deleted next. Controls go before entities,
// so their owners are released while the entities can still be found. The id counters are not
// reset here.
void CEntitySystem::CleanUp() {
    ClearApplies();
    DeleteAllControls();
    DeleteAllEntities(true);
    // From inside a handler the objects on the stack are freed when it returns.
    if (m_busy == 0) ReleaseDeadObjects();
}

void CEntitySystem::DeleteAllEntities(bool destroy) {
    std::vector<CResourceObject*> all = m_entities.Values();
    if (destroy) {
        // All Destroy calls run before the first delete, so an entity being destroyed can still
        // look up the others.
        for (CResourceObject* e : all) e->Destroy();
    }
    // Emptied before the deletes, so a lookup made from a destructor finds nothing instead of a
    // half-deleted entity.
    m_entities.Clear();
    for (CResourceObject* e : all) delete e;
}

// ---- Ids ---------------------------------------------------------------------------------------

namespace {
// Skips 0, which never names anything.
DWORD Next(DWORD& counter) {
    // Counters start at 0, so the first id is 1. After 0xFFFFFFFF the increment gives 0 and the
    // second one makes it 1.
    if (++counter == 0) ++counter;
    return counter;
}
}  // namespace

DWORD CEntitySystem::NewEntityId() { return Next(m_entityCounter); }
DWORD CEntitySystem::NewControlId() { return Next(m_controlCounter); }

DWORD CEntitySystem::NewApplyId() {
    DWORD id = Next(m_applyCounter);
    if (id > 2000000000u) WriteGameLog("Apply数量超过2亿，警戒!");
    return id;
}

DWORD CEntitySystem::NewEventId() {
    DWORD id = Next(m_eventCounter);
    if (id > 2000000000u) WriteGameLog("Event数量超过2亿，警戒!");
    return id;
}

// ---- Entities ----------------------------------------------------------------------------------

CResourceObject* CEntitySystem::CreateResourceObject(DWORD typeCode, const char* name, int x, int y,
                                                     int width, int height, double angle, int z,
                                                     int visible, double opacity) {
    std::unique_ptr<CResourceObject> entity = MakeEntityKind(typeCode);
    if (!entity) return nullptr;
    entity->InitGeometry(name, x, y, width, height, angle, z, visible, opacity);
    DWORD id = NewEntityId();
    entity->SetId(id);
    // From here the map owns the entity and the caller gets a plain pointer it must not delete.
    // Until this point an exception, for example from InitGeometry, would have freed it.
    CResourceObject* stored = entity.release();
    m_entities.Insert(id, stored);
    return stored;
}

CResourceObject* CEntitySystem::FindObject(DWORD entityId) const { return m_entities.Find(entityId); }

void CEntitySystem::DestroyEntity(DWORD entityId) {
    CancelAppliesOn(entityId, 7, 0);
    // Looked up after the cancellation, so an entity that went away during it is simply not found.
    // Applies naming an unknown id are cancelled all the same.
    CResourceObject* entity = FindObject(entityId);
    if (!entity) return;
    // Keys are per layer and the focus stack is the control layer's.
    if (m_renderer && entity->GetLayer() == kControlLayer && entity->GetLayerKey())
        m_renderer->RemoveFocusItem(entity->GetLayerKey());
    FreeEntity(entity);
}

// Takes the entity apart in order: child links, control, Destroy, then removal from the map and
// deletion. Callers normally come through DestroyEntity, which first cancels the Applies and drops
// the focus item.
void CEntitySystem::FreeEntity(CResourceObject* entity) {
    DWORD id = entity->GetId();
    // An owner's release reached from here may destroy this entity itself: then it is gone.
    const bool stored = FindObject(id) == entity;
    // Compares addresses through the saved id and does not touch the entity, which may already be
    // freed when this is asked.
    auto gone = [&] { return stored && FindObject(id) != entity; };
    while (entity->GetLinkCount() > 0) {
        // Copied, because destroying the child can change the link list that GetLink points into.
        const ChildLink link = *entity->GetLink(0);
        int before = entity->GetLinkCount();
        if (link.flags & kLinkDestroy) DestroyEntity(link.childId);
        if (gone()) return;
        // Guarantees that the loop advances. With three links, a first child without kLinkDestroy
        // leaves the count at 3, so its link is taken off here; a destroyed child that already
        // removed its own link is not handled twice.
        if (entity->GetLinkCount() == before) entity->RemoveChildObject(link.childId);
    }
    if (DWORD controlId = entity->GetControlId()) {
        if (CControlRecord* control = FindControl(controlId)) {
            if (control->flags & kControlDiesWithEntity) {
                // EraseControl and not DeleteControl, which could call DestroyEntity for this same
                // entity again. It may run the owner's release, hence the check that follows.
                EraseControl(control);
            } else {
                UnbindControl(control);
            }
        }
        if (gone()) return;
    }
    entity->Destroy();
    delete m_entities.Erase(id);
}

int CEntitySystem::AddChildEntity(CResourceObject* parent, CResourceObject* child, DWORD flags) {
    return parent ? parent->AddChildObject(child, flags) : 0;
}

int CEntitySystem::RemoveChildEntity(DWORD parentId, DWORD childId) {
    CResourceObject* parent = FindObject(parentId);
    if (!parent) {
        WriteGameLog("去除子实体错误，父体不存在");
        return 0;
    }
    return parent->RemoveChildObject(childId);
}

// Draws with the time stamped by the latest IsFrameDue call, so that call belongs before this one.
// Returns -1 without a renderer.
int CEntitySystem::Render(void* deviceContext) {
    return m_renderer ? m_renderer->Render(m_passTime, deviceContext) : -1;
}

// ---- Controls ----------------------------------------------------------------------------------

CControlRecord* CEntitySystem::FindControl(DWORD controlId) const {
    auto it = m_controls.find(controlId);
    return it == m_controls.end() ? nullptr : it->second.get();
}

CControlRecord* CEntitySystem::CreateControl() {
    auto record = std::make_unique<CControlRecord>();
    record->id = NewControlId();
    // Lets NotifyOwner mark the system busy; a record without it calls its owner unguarded by
    // deferred deletion.
    record->m_system = this;
    CControlRecord* stored = record.get();
    m_controls.emplace(stored->id, std::move(record));
    return stored;
}

namespace {
void LogBindConflict() {
    WriteGameLog("控件申请冲突，申请绑定实体已被其他控件绑定!");
    WriteGameLog("强制解除原有绑定，可能造成逻辑错误，care!");
}
}  // namespace

CControlRecord* CEntitySystem::ApplyControl(DWORD entityId, DWORD flags) {
    CResourceObject* entity = FindObject(entityId);
    if (!entity) {
        WriteGameLog("控件申请失败，未能获取指定实体");
        return nullptr;
    }
    if (CControlRecord* old = FindControl(entity->GetControlId())) {
        LogBindConflict();
        // The displaced control lives on without an entity. Its id must be cleared too, or erasing
        // that control later would reset the pickable state and control id the entity now has from
        // the new one.
        old->entityId = 0;
        old->entity = nullptr;
    }
    CControlRecord* record = CreateControl();
    record->flags = flags;
    record->entityId = entityId;
    record->entity = entity;
    entity->SetControlId(record->id);
    return record;
}

int CEntitySystem::BindControl(CControlRecord* control, CResourceObject* entity, DWORD flags) {
    if (!control) {
        WriteGameLog("控件绑定失败，控件不存在");
        return 0;
    }
    if (!entity) {
        WriteGameLog("控件绑定失败，指定实体不能为空");
        return 0;
    }
    // Moving to another entity: the one it held no longer names it, so destroying that one
    // later cannot take this control or its new entity with it.
    if (control->entityId && control->entityId != entity->GetId()) {
        CResourceObject* previous = FindObject(control->entityId);
        // The old entity is reset only if it still names this control; another control may have
        // taken it over.
        if (previous && previous->GetControlId() == control->id) {
            previous->SetControlId(0);
            previous->SetPickable(0);
        }
    }
    control->entityId = entity->GetId();
    control->entity = entity;
    if (CControlRecord* old = FindControl(entity->GetControlId())) {
        LogBindConflict();
        old->entityId = 0;
        old->entity = nullptr;
        // The control found may be this very one: binding control 5 again to entity 9 finds
        // control 5, and the lines above have just cleared its fields, so they are set once more.
        control->entityId = entity->GetId();
        control->entity = entity;
    }
    entity->SetControlId(control->id);
    // Handlers set while the control had no entity could not mark one as pickable, so that is made
    // up for here.
    if (!entity->GetPickable() && control->HasAnyHandler()) entity->SetPickable(1);
    // Replaces the flags instead of adding to them, so the caller passes the full set, including
    // kControlOwnsData if the record is to free its data.
    control->flags = flags;
    return 1;
}

// A control that holds no entity counts as success. When its entity id can no longer be found, the
// result is 0 and the record is left unchanged.
int CEntitySystem::UnbindControl(CControlRecord* control) {
    if (!control) {
        WriteGameLog("控件解除失败，控件不存在");
        return 0;
    }
    if (control->entityId) {
        CResourceObject* entity = FindObject(control->entityId);
        if (!entity) {
            WriteGameLog("控件解除失败，未能获取指定实体");
            return 0;
        }
        entity->SetControlId(0);
        entity->SetPickable(0);
    }
    control->entityId = 0;
    control->entity = nullptr;
    control->flags = 0;
    return 1;
}

int CEntitySystem::AddChildControl(DWORD parentId, DWORD childId) {
    CControlRecord* parent = FindControl(parentId);
    if (!parent) {
        WriteGameLog("控件添加错误：父控件不存在");
        return 0;
    }
    CControlRecord* child = FindControl(childId);
    if (!child) {
        WriteGameLog("控件添加错误：子控件不存在");
        return 0;
    }
    // The link is stored in the child alone; the parent record keeps no list. Any non-zero result
    // means success.
    child->parentId = parent->id;
    return 999999;
}

int CEntitySystem::AddChildControlByRecord(CControlRecord* parent, CControlRecord* child) {
    if (!parent || !child) return 0;
    return AddChildControl(parent->id, child->id);
}

int CEntitySystem::DeleteControl(DWORD controlId) {
    CControlRecord* control = FindControl(controlId);
    if (!control) {
        WriteGameLog("控件删除错误：目标控件不存在");
        return 0;
    }
    if ((control->flags & kControlDestroysEntity) && control->entityId) {
        CResourceObject* entity = FindObject(control->entityId);
        // Destroyed only if the entity names this control back, so a control displaced by another
        // cannot take the entity with it.
        if (entity && entity->GetControlId() == controlId) DestroyEntity(entity->GetId());
    }
    // Destroying the entity may already have erased or unbound this control, depending on its
    // flags, so the old pointer is not used again.
    if (CControlRecord* still = FindControl(controlId)) EraseControl(still);
    return 1;
}

// Removes the record and releases its owner but leaves the bound entity alive, merely detached.
// Destroying that entity is DeleteControl's part.
void CEntitySystem::EraseControl(CControlRecord* control) {
    if (!control) return;
    if (control->entityId) {
        if (CResourceObject* entity = FindObject(control->entityId)) {
            entity->SetPickable(0);
            entity->SetControlId(0);
        }
    }
    control->entity = nullptr;
    // Found by the record itself: a cleared record no longer carries its id.
    auto it = m_controls.find(control->id);
    if (it == m_controls.end() || it->second.get() != control) {
        it = std::find_if(m_controls.begin(), m_controls.end(),
                          [control](const auto& kv) { return kv.second.get() == control; });
    }
    if (it == m_controls.end()) return;
    // Saved because the record, and the iterator with it, may be gone after the owner's release.
    const DWORD key = it->first;
    if (CEngineObject* owner = control->owner) {
        // Cut before the release, so a nested EraseControl on this record does not release the
        // owner a second time. The owner's own pointer is cleared next, so its OnRelease and
        // destructor cannot reach this record through it.
        control->owner = nullptr;
        if (owner->GetControlRecord() == control) owner->SetControlRecord(nullptr);
        UnregisterCoreObject(owner);
    }
    // The owner's release may have erased other records: look this one up again.
    it = m_controls.find(key);
    if (it != m_controls.end() && it->second.get() == control) {
        it->second->FreeData();
        m_controls.erase(it);
    }
}

void CEntitySystem::DeleteAllControls() {
    while (!m_controls.empty()) {
        // Taken afresh each round, since one deletion can remove further controls and would
        // invalidate an iterator kept across it.
        auto first = m_controls.begin();
        CControlRecord* record = first->second.get();
        DeleteControl(first->first);
        // Always progress, whatever the record's owner did.
        if (!m_controls.empty() && m_controls.begin()->second.get() == record) m_controls.erase(m_controls.begin());
    }
}

// ---- Messages ----------------------------------------------------------------------------------

int CEntitySystem::Deliver(const EngineMessage& message) {
    // The result tells whether the control exists, not whether the message was handled: 0 for an
    // unknown target, 1 for a control with or without an owner.
    CControlRecord* control = FindControl(message.target);
    if (!control || !control->owner) {
        // Nobody will ever own the data: free it here.
        if (!message.borrowed) FreeMessageData(message.data);
        return control ? 1 : 0;
    }
    // A non-zero answer from OnEvent means the data is finished with and is freed here. On 0 the
    // receiver has taken it over and must free it later. Borrowed data stays with its slot either
    // way.
    if (control->NotifyOwner(message.code, message.data) && message.data && !message.borrowed) {
        FreeMessageData(message.data);
    }
    return 1;
}

int CEntitySystem::PostMessage(int code, void* data) {
    if (code == 0) return 0;
    // Read before the push, because the work hook fires only on the change from empty to
    // non-empty: of three posts in a row, the first calls it and the other two do not.
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(EngineMessage{code, data, 0});
    NoteWork(wasEmpty);
    return 1;
}

int CEntitySystem::SendEngineMessage(DWORD target, int code, void* data, int mode) {
    if (code == 0) return 0;
    // Direct delivery reports 0 for a missing control, while a queued message returns 1 without
    // checking its target.
    if (target && mode == 0) return Deliver(EngineMessage{code, data, target});
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(EngineMessage{code, data, target});
    NoteWork(wasEmpty);
    return 1;
}

int CEntitySystem::DispatchMessage(const EngineMessage& message, int mode) {
    if (message.code == 0) return 0;
    // Here mode 1 alone forces queueing, whereas SendEngineMessage queues on any mode but 0: a
    // targeted message with mode 2 is delivered at once here and queued there. Queueing copies the
    // whole message, so the borrowed mark survives.
    if (message.target && mode != 1) return Deliver(message);
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(message);
    NoteWork(wasEmpty);
    return 1;
}

// A code of 0 signals an empty queue, which is unambiguous because the posting methods above
// refuse that code. The caller becomes responsible for the data unless it is borrowed.
EngineMessage CEntitySystem::PopEngineMessage() {
    if (m_queue.empty()) return EngineMessage{0, nullptr, 0};
    EngineMessage m = m_queue.front();
    m_queue.pop_front();
    return m;
}

// ---- Focus -------------------------------------------------------------------------------------

void CEntitySystem::SetFocus(DWORD controlId) {
    CControlRecord* control = FindControl(controlId);
    if (!control || !m_renderer) return;
    CResourceObject* entity = FindObject(control->entityId);
    if (!entity || entity->GetLayer() != kControlLayer) return;
    // Sent before the renderer moves the focus, while GetFocusControl still names the control that
    // is losing it.
    SendEngineMessage(GetFocusControl(), kEventFocusLost, nullptr, 0);
    m_renderer->SetFocusItem(entity->GetLayerKey());
    // Looked up again because the handler for the lost focus may have deleted this control.
    if ((control = FindControl(controlId)) != nullptr) control->NotifyOwner(kEventFocusGained, nullptr);
}

void CEntitySystem::KillFocus(DWORD controlId) {
    CControlRecord* control = FindControl(controlId);
    if (!control || !m_renderer) return;
    CResourceObject* entity = FindObject(control->entityId);
    if (!entity || entity->GetLayer() != kControlLayer) return;
    m_renderer->RemoveFocusItem(entity->GetLayerKey());
    control->NotifyOwner(kEventFocusLost, nullptr);
    // Asked after the removal and the handler, so it names whichever control holds the focus by
    // then. That one is told it gained the focus.
    if (DWORD other = GetFocusControl()) SendEngineMessage(other, kEventFocusGained, nullptr, 0);
}

DWORD CEntitySystem::GetFocusControl() const {
    if (!m_renderer) return 0;
    DWORD owner = m_renderer->GetFocusItem();
    CResourceObject* entity = owner ? FindObject(owner) : nullptr;
    return entity ? entity->GetControlId() : 0;
}

// Separate from SetFocus: the id is not checked and no event is sent. The previous id is returned
// so the caller can restore it.
DWORD CEntitySystem::SetKeyFocus(DWORD controlId) {
    DWORD old = m_keyFocus;
    m_keyFocus = controlId;
    return old;
}

// ---- Engine objects ----------------------------------------------------------------------------

CEngineObject* CEntitySystem::RegisterCoreObject(CEngineObject* object) {
    // Null and already registered objects come back unchanged, so registering twice cannot lead to
    // a double delete.
    if (!object || m_registryIndex.count(object)) return object;
    m_registry.push_back(object);
    // List iterators stay valid while other elements come and go, so an object can be removed
    // later without searching the list.
    m_registryIndex[object] = std::prev(m_registry.end());
    return object;
}

bool CEntitySystem::IsRegistered(const CEngineObject* object) const { return m_registryIndex.count(object) != 0; }

void CEntitySystem::UnregisterCoreObject(CEngineObject* object) {
    if (!object) return;
    auto it = m_registryIndex.find(object);
    if (it == m_registryIndex.end()) {
        // Not made by the engine (for example the core itself): never delete it.
        WriteGameLog("对象释放错误：对象未注册");
        return;
    }
    // Both entries go before OnRelease runs, so a nested call for the same object finds nothing
    // and returns instead of deleting it twice.
    m_registry.erase(it->second);
    m_registryIndex.erase(it);
    // Its control, when it still has one, keeps no pointer to a deleted owner.
    if (CControlRecord* control = object->GetControlRecord()) {
        if (FindControl(control->id) == control && control->owner == object) control->owner = nullptr;
    }
    object->OnRelease();
    if (m_busy > 0) {
        m_dead.push_back(object);
    } else {
        delete object;
    }
}

void CEntitySystem::ReleaseDeadObjects() {
    while (!m_dead.empty()) {
        std::vector<CEngineObject*> dead;
        // The list is swapped out because a destructor may park further objects; they land in the
        // emptied m_dead and are taken by the next round.
        dead.swap(m_dead);
        for (CEngineObject* object : dead) delete object;
    }
}

// ---- Frame timing ------------------------------------------------------------------------------

DWORD CEntitySystem::GetTime() const { return GetEngineTime(); }

DWORD CEntitySystem::NextFrameDueIn(DWORD now) const {
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms,
    // which leaves 8 of an interval of 40.
    const DWORD since = now - m_lastFrameTime, interval = static_cast<DWORD>(m_frameInterval);
    return since >= interval ? 0 : interval - since;
}

int CEntitySystem::IsFrameDue() {
    // Stamped even when no frame is due, so GetPassTime follows each call.
    m_passTime = GetEngineTime();
    if (static_cast<DWORD>(m_passTime - m_lastFrameTime) < static_cast<DWORD>(m_frameInterval)) return 0;
    // Counted from now and not from the missed due time, so a late frame is not caught up: with
    // the last frame at 1000, an interval of 40 and a call at 1070, the next one is due at 1110,
    // not 1080.
    m_lastFrameTime = m_passTime;
    return 1;
}
