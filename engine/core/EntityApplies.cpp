// Applies and Events of the entity system.
#include "engine/core/ApplySteps.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EntitySystem.h"

#include <algorithm>

// Empties the message slot and frees its data unless the data is borrowed. A slot with code 0 is
// taken as already emptied, so a second call frees nothing.
void DropApplyMessage(EngineMessage& message) {
    if (message.code && !message.borrowed) FreeMessageData(message.data);
    message = EngineMessage{0, nullptr, 0, 0};
}

// Only queues the Apply; ActivatePending later places it in its sequence and Event. A target must
// exist and be on a layer, otherwise the result is 0 and nothing is queued. Entity id 0 means an
// Apply without a target and skips that test.
DWORD CEntitySystem::AddApply(DWORD entityId, const ApplyParams& params, ApplyStep step,
                              DWORD sequence, DWORD flags, DWORD pauseMarker, DWORD level) {
    if (entityId) {
        CResourceObject* entity = FindObject(entityId);
        if (!entity || !entity->IsOnLayer()) return 0;
    }
    auto rec = std::make_unique<ApplyRecord>();
    rec->id = NewApplyId();
    // The key keeps the original id for the lookup tables, because Cancel sets id to 0 while the
    // record is still listed.
    rec->key = rec->id;
    rec->flags = flags;
    rec->params = params;
    rec->entityId = entityId;
    rec->step = step;
    rec->sequence = sequence;
    rec->pauseMarker = pauseMarker;
    rec->level = level;
    DWORD id = rec->id;
    // Must be read before the push, since NoteWork is told whether the queue was empty without
    // this record.
    const bool wasEmpty = m_pending.empty();
    m_pending.push_back(std::move(rec));
    NoteWork(wasEmpty);
    return id;
}

DWORD CEntitySystem::AddApplyBlock(DWORD entityId, const ApplyParams& params, ApplyStep step,
                                   DWORD sequence, DWORD flags, DWORD pauseMarker, DWORD level) {
    // Sequence ids come from the Event counter, so a larger number was not handed out yet: with
    // the counter at 7, sequence 8 is refused. 0 passes and means no sequence.
    if (sequence > m_eventCounter) return 0;
    return AddApply(entityId, params, step, sequence, flags, pauseMarker, level);
}

void CEntitySystem::QueueDeferred(const ApplyRecord& record) {
    auto rec = std::make_unique<ApplyRecord>(record);
    // Id 0 marks the record as an operation rather than an Apply. Sharing one queue keeps the
    // order of the calls, so an Apply queued between the begin and the end of an Event joins that
    // Event.
    rec->id = 0;
    const bool wasEmpty = m_pending.empty();
    m_pending.push_back(std::move(rec));
    NoteWork(wasEmpty);
}

CEntitySystem::EventState* CEntitySystem::FindEvent(DWORD id) {
    auto it = m_events.find(id);
    return it == m_events.end() ? nullptr : &it->second;
}

const CEntitySystem::EventState* CEntitySystem::FindEvent(DWORD id) const {
    auto it = m_events.find(id);
    return it == m_events.end() ? nullptr : &it->second;
}

void CEntitySystem::ActivatePending() {
    while (!m_pending.empty()) {
        std::vector<std::unique_ptr<ApplyRecord>> batch;
        // The batch is swapped out so that anything queued while it is worked through goes into a
        // fresh list; the outer loop then takes that list as well.
        batch.swap(m_pending);
        for (auto& rec : batch) {
            if (rec->id == 0) {
                RunDeferred(*rec);
                continue;
            }
            bool chained = false;
            if (rec->sequence) {
                auto tail = m_sequenceTail.find(rec->sequence);
                // The new Apply is chained only behind a tail that is not cancelled and has no
                // successor yet. For A, B, C in one sequence, A becomes the head, A's successor is
                // B and B's is C.
                if (tail != m_sequenceTail.end() && tail->second->id && !tail->second->successor) {
                    tail->second->successor = rec->id;
                    chained = true;
                }
            }
            EventState* current = FindEvent(m_currentEvent);
            // Chained records get the Event id too, because the last one of the chain is the one
            // that counts the Event down.
            rec->eventId = current ? m_currentEvent : 0;
            if (!chained) {
                if (rec->sequence) rec->flags |= kApplySequenceHead;
                if (current) {
                    rec->paused = 1;
                    // Only a head or a single Apply is counted, so a sequence of three adds 1 to
                    // the Event, not 3. It stays paused until StartEvent resumes it.
                    ++current->record.unfinished;
                    current->members.push_back(rec->key);
                }
            }
            // A chained record waits for its predecessor to finish; one with a pause marker waits
            // for an explicit resume.
            if (chained || rec->pauseMarker) rec->paused = 1;
            ApplyRecord* raw = rec.get();
            if (raw->sequence) m_sequenceTail[raw->sequence] = raw;
            m_activeById[raw->key] = raw;
            if (raw->entityId) m_byEntity.emplace(raw->entityId, raw);
            m_active.push_back(std::move(rec));
        }
    }
}

// Deferred operations reuse the fields of an Apply: flags holds the operation, successor the
// target id, and paused the drop mode when cancelling.
void CEntitySystem::RunDeferred(const ApplyRecord& op) {
    DWORD target = op.successor;
    switch (op.flags) {
    case kDeferBeginEvent: {
        DWORD previous = m_currentEvent;
        m_currentEvent = op.eventId;
        if (previous) {
            // An Event begun inside another becomes its child, and the enclosing one is remembered
            // as the outer Event.
            SetEventParent(previous, op.eventId);
            m_outerEvent = previous;
        }
        break;
    }
    case kDeferChainEvent:
        ChainEvent();
        break;
    case kDeferEndEvent:
        m_currentEvent = 0;
        if (DWORD outer = m_outerEvent) {
            // Steps out by one level. With 7 inside 6 inside 5, ending 7 makes 6 current and 5
            // outer; ending 6 then makes 5 current and leaves no outer Event.
            m_outerEvent = GetEventParent(outer);
            m_currentEvent = outer;
        }
        break;
    case kDeferStartEvent:
        StartEvent(op.eventId);
        break;
    case kDeferResumeSequenceHead:
        ResumeSequenceHead(op.sequence);
        break;
    case kDeferResumeEntity:
        ResumeAppliesOn(target);
        break;
    case kDeferCancel:
        if (target) {
            CancelApply(target, op.level, op.paused);
        } else if (op.sequence) {
            CancelSequence(op.sequence, op.level, op.paused);
        }
        break;
    case kDeferCancelEntity:
        CancelAppliesOn(target, op.level, op.paused);
        break;
    case kDeferPauseEntity:
        PauseAppliesOn(target, op.pauseMarker);
        break;
    case kDeferPauseApply:
        PauseApply(target, op.pauseMarker);
        break;
    default:
        break;
    }
}

// Makes a new Event N follow the current Event Q. If Q has work, N is linked behind it. If Q is
// empty but itself waits for P, Q is removed and N is linked behind P instead.
void CEntitySystem::ChainEvent() {
    DWORD q = m_currentEvent;
    DWORD n = CreateEvent();
    m_currentEvent = n;
    EventState* qs = FindEvent(q);
    if (!qs) return;
    if (qs->record.unfinished == 0) {
        if (qs->record.awaited == 0) {
            // Nothing joined Q yet: Q stays current and the new Event is dropped unused.
            m_currentEvent = q;
            m_events.erase(n);
            return;
        }
        // Read before RemoveEvent, which erases the record qs points to.
        DWORD awaited = qs->record.awaited;
        RemoveEvent(q);
        q = awaited;
    }
    LinkEvents(q, n);
}

// Runs one pass over the active Applies. The result is 1 when there were any to walk, even if all
// of them ended in this pass, and 0 when there were none.
int CEntitySystem::RunApplies() {
    if (m_inPass) return m_active.empty() ? 0 : 1;  // re-entered from a modal loop
    Busy busy(*this);
    m_inPass = true;
    // One time serves the whole pass: it decides which Applies are due and is the new start time
    // for those resumed on the way.
    m_passTime = GetEngineTime();
    ActivatePending();
    if (m_active.empty()) {
        m_inPass = false;
        return 0;
    }
    std::size_t finished = 0;
    // The records lie apart on the heap: the one a few places ahead is fetched while this one runs.
    constexpr std::size_t kAhead = 8;
    // Walks by index and reads the size each time, because a handler that calls ClearApplies
    // activates pending records and so can grow m_active. The reference rec survives that, since
    // the records themselves do not move.
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        if (i + kAhead < m_active.size()) __builtin_prefetch(m_active[i + kAhead].get());
        ApplyRecord& rec = *m_active[i];
        if (rec.finished) continue;
        bool done = true;
        // A cancelled record has id 0: it skips its step, even when paused, and goes straight to
        // completion so that its sequence and Event continue.
        if (rec.id != 0) {
            if (rec.paused || !IsTickDue(&rec.params, m_passTime)) continue;
            CResourceObject* entity = nullptr;
            if (rec.entityId) {
                entity = FindObject(rec.entityId);
                // The target is gone: end quietly, but let the sequence or Event go on.
                if (!entity) DropApplyMessage(rec.params.message);
            }
            if (entity || !rec.entityId) done = rec.step(entity, &rec.params, this, m_passTime) != 0;
        }
        if (done) {
            // Finished records are marked here and removed after the walk, which keeps the indexes
            // of m_active and the pointers in the lookup tables valid meanwhile.
            rec.finished = true;
            ++finished;
            CompleteApply(rec, true);
        }
    }
    // The finished records leave in one more walk, only when there are any: a pass where
    // every Apply goes on reads each record once.
    if (finished) {
        for (auto& rec : m_active) {
            // The tables hold plain pointers, so each entry has to go before the erase below
            // destroys the record.
            if (rec->finished) ForgetActive(*rec);
        }
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                      [](const std::unique_ptr<ApplyRecord>& r) { return r->finished; }),
                       m_active.end());
    }
    m_inPass = false;
    return 1;
}

// Tells how long the caller may wait for the next pass. With lastTick 1000 and interval 30 the
// answer at 1010 is 20, and at 1040 it is 0. If there are only paused Applies or none, it is
// kNoApplyDue.
DWORD CEntitySystem::NextApplyDueIn(DWORD now) const {
    if (!m_pending.empty()) return 0;
    DWORD soonest = kNoApplyDue;
    for (const auto& rec : m_active) {
        // A cancelled record still has to be completed by a pass, so it asks for one immediately,
        // paused or not.
        if (rec->id == 0) return 0;
        if (rec->paused) continue;
        // The same test as IsTickDue: differences, so a clock wrap changes nothing.
        const std::int32_t left = static_cast<std::int32_t>(rec->params.lastTick + rec->params.interval - now);
        if (left <= 0) return 0;
        soonest = std::min(soonest, static_cast<DWORD>(left));
    }
    return soonest;
}

void CEntitySystem::ForgetActive(ApplyRecord& rec) {
    auto it = m_activeById.find(rec.key);
    // The pointer is compared because an entry may by now belong to another record, as when a
    // later Apply has become the tail of the sequence.
    if (it != m_activeById.end() && it->second == &rec) m_activeById.erase(it);
    if (rec.sequence) {
        auto tail = m_sequenceTail.find(rec.sequence);
        if (tail != m_sequenceTail.end() && tail->second == &rec) m_sequenceTail.erase(tail);
    }
    if (rec.entityId) {
        auto range = m_byEntity.equal_range(rec.entityId);
        for (auto e = range.first; e != range.second; ++e) {
            if (e->second == &rec) {
                m_byEntity.erase(e);
                break;
            }
        }
    }
}

void CEntitySystem::CompleteApply(ApplyRecord& rec, bool send) { CompleteApplyParts(rec, send, true); }

// Ends an Apply in a fixed order: leave the sequence tail, send the message, wake the successor or
// count down the Event, free owned data, and destroy the target last.
void CEntitySystem::CompleteApplyParts(ApplyRecord& rec, bool send, bool destroy) {
    if (rec.sequence) {
        auto tail = m_sequenceTail.find(rec.sequence);
        if (tail != m_sequenceTail.end() && tail->second == &rec) m_sequenceTail.erase(tail);
    }
    if (send && rec.params.message.code) {
        EngineMessage message = rec.params.message;
        // The slot is emptied before the dispatch, so the DropApplyMessage below cannot free data
        // that was handed over.
        rec.params.message = EngineMessage{0, nullptr, 0, 0};
        DispatchMessage(message, 0);
    }
    // A message that is not sent (the Apply released) takes its data along.
    DropApplyMessage(rec.params.message);
    bool passedOn = false;
    // The successor inherits the head mark. For A, B, C in one Event, A and B only pass on, and C,
    // having no successor, counts the Event down once for the whole sequence.
    if (rec.successor) passedOn = ResumeSuccessor(rec.successor, rec.flags & kApplySequenceHead) != 0;
    if (!passedOn && rec.eventId) CountDownEvent(rec.eventId);
    if (rec.params.ownsData) {
        FreeMessageData(rec.params.data);
        rec.params.data = nullptr;
        rec.params.ownsData = 0;
    }
    // The target is looked up again, since the message handler may already have destroyed it.
    if (destroy && (rec.flags & kApplyDestroyTarget) && rec.entityId && FindObject(rec.entityId)) {
        DestroyEntity(rec.entityId);
    }
}

void CEntitySystem::ClearApplies() {
    if (m_inPass) {
        // Called from a handler inside a pass: what was queued meanwhile is activated too, and
        // every record is cancelled so that the walk (this one or the next) releases it: no
        // message, no destruction of its entity.
        ActivatePending();
        // The list cannot be emptied here, because RunApplies is still walking it and holds a
        // reference to one of its records.
        for (auto& rec : m_active) {
            if (rec->id) Cancel(*rec, 1);
            // Cleared for cancelled records too, because RunApplies completes them with
            // destruction allowed.
            rec->flags &= ~kApplyDestroyTarget;
        }
        return;
    }
    ActivatePending();
    for (auto& rec : m_active) ReleaseApply(*rec);
    m_active.clear();
    m_activeById.clear();
    m_sequenceTail.clear();
    m_byEntity.clear();
}

// Only marks the record; the next pass completes it. Taking it off the sequence tail makes an
// Apply activated later start a new chain as head.
void CEntitySystem::Cancel(ApplyRecord& rec, int dropMode) {
    rec.id = 0;
    if (rec.sequence) {
        auto tail = m_sequenceTail.find(rec.sequence);
        if (tail != m_sequenceTail.end() && tail->second == &rec) m_sequenceTail.erase(tail);
    }
    // Only the low byte counts, so 0x100 acts like 0. With 0 the message is kept and still sent
    // when the pass completes the cancelled record.
    if ((dropMode & 0xFF) != 0) {
        // A dropped message's data is freed with it, whatever the drop mode.
        rec.params.message.code = 0;
        if (!rec.params.message.borrowed) FreeMessageData(rec.params.message.data);
        rec.params.message.data = nullptr;
    }
}

void CEntitySystem::CancelApply(DWORD applyId, DWORD level, int dropMode) {
    auto it = m_activeById.find(applyId);
    if (it == m_activeById.end()) return;
    ApplyRecord& rec = *it->second;
    // Level acts as a limit: cancelling with 2 reaches levels 1 and 2 but leaves 3 running. An
    // already cancelled record is left as it is.
    if (rec.id != 0 && rec.level <= level) Cancel(rec, dropMode);
}

void CEntitySystem::CancelAppliesOn(DWORD entityId, DWORD level, int dropMode) {
    auto range = m_byEntity.equal_range(entityId);
    // Cancel leaves m_byEntity alone, so the range stays valid during the loop.
    for (auto it = range.first; it != range.second; ++it) {
        ApplyRecord& rec = *it->second;
        if (rec.id != 0 && rec.level <= level) Cancel(rec, dropMode);
    }
}

void CEntitySystem::CancelSequence(DWORD sequence, DWORD level, int dropMode) {
    for (auto& rec : m_active) {
        if (rec->sequence == sequence && rec->id != 0 && rec->level <= level) Cancel(*rec, dropMode);
    }
}

// Pauses one active Apply and returns the marker it now carries, which is its own id if none was
// given. An unknown, pending or cancelled Apply gives 0.
DWORD CEntitySystem::PauseApply(DWORD applyId, DWORD marker) {
    auto it = m_activeById.find(applyId);
    if (it == m_activeById.end() || it->second->id == 0) return 0;
    ApplyRecord& rec = *it->second;
    rec.paused = 1;
    rec.pauseMarker = marker ? marker : rec.id;
    return rec.pauseMarker;
}

int CEntitySystem::PauseAppliesOn(DWORD entityId, DWORD marker) {
    int n = 0;
    auto range = m_byEntity.equal_range(entityId);
    for (auto it = range.first; it != range.second; ++it) {
        ApplyRecord& rec = *it->second;
        rec.paused = 1;
        // Uses the key because cancelled records are included here and their id is 0.
        rec.pauseMarker = marker ? marker : rec.key;
        ++n;
    }
    return n;
}

// Restarts the clock so that the pause does not count: resumed in a pass at 5000 with interval 30,
// the Apply is next due at 5030. The first tick moves only while it still equals the last one, so
// an Apply already under way keeps its start.
void CEntitySystem::ResumeApply(ApplyRecord& rec) {
    rec.paused = 0;
    if (rec.params.firstTick == rec.params.lastTick) rec.params.firstTick = m_passTime;
    rec.params.lastTick = m_passTime;
}

int CEntitySystem::ResumeAppliesOn(DWORD entityId) {
    int n = 0;
    auto range = m_byEntity.equal_range(entityId);
    for (auto it = range.first; it != range.second; ++it) {
        ResumeApply(*it->second);
        ++n;
    }
    return n;
}

void CEntitySystem::ResumeSequenceHead(DWORD sequence) {
    for (auto& rec : m_active) {
        // Only the head may be resumed; the others are woken by ResumeSuccessor, one after the
        // other.
        if (rec->sequence == sequence && (rec->flags & kApplySequenceHead)) {
            ResumeApply(*rec);
            return;
        }
    }
}

void CEntitySystem::ResumeApplyById(DWORD applyId) {
    auto it = m_activeById.find(applyId);
    if (it != m_activeById.end()) ResumeApply(*it->second);
}

// Returns 0 if the successor is no longer active, which makes the caller count the Event down
// itself.
int CEntitySystem::ResumeSuccessor(DWORD applyId, DWORD flags) {
    auto it = m_activeById.find(applyId);
    if (it == m_activeById.end()) return 0;
    ApplyRecord& rec = *it->second;
    ResumeApply(rec);
    if (flags & kApplySequenceHead) rec.flags |= kApplySequenceHead;
    return 1;
}

int CEntitySystem::HasApplyOn(DWORD entityId) const { return m_byEntity.count(entityId) ? 1 : 0; }

// Searches by key, so a cancelled Apply is still found until a pass removes it. A pending one
// gives null.
const ApplyRecord* CEntitySystem::FindActiveApply(DWORD applyId) const {
    auto it = m_activeById.find(applyId);
    return it == m_activeById.end() ? nullptr : it->second;
}

// ---- Events ------------------------------------------------------------------------------------

DWORD CEntitySystem::CreateEvent() {
    DWORD id = NewEventId();
    m_events[id] = EventState{};
    return id;
}

void CEntitySystem::SetEventParent(DWORD parent, DWORD child) {
    EventState* p = FindEvent(parent);
    EventState* c = FindEvent(child);
    if (!p || !c) return;
    // A child counts as one unfinished item of its parent, so the parent cannot complete before
    // it.
    ++p->record.unfinished;
    c->record.parent = parent;
    p->children.push_back(child);
}

void CEntitySystem::LinkEvents(DWORD first, DWORD next) {
    EventState* f = FindEvent(first);
    EventState* n = FindEvent(next);
    if (!f || !n) return;
    f->record.successor = next;
    n->record.awaited = first;
}

// Resumes the Event's members and starts its children, after noting that it waits for nothing any
// more.
void CEntitySystem::StartEvent(DWORD eventId) {
    EventState* e = FindEvent(eventId);
    if (!e) return;
    e->record.awaited = 0;
    // The parent is still being filled, so the child stays paused until the parent's own start
    // reaches it through its children.
    if (e->record.parent && e->record.parent == m_currentEvent) return;
    // Copies are walked because starting a child can complete it and, through CountDownEvent,
    // erase this Event together with its lists.
    std::vector<DWORD> members = e->members;
    std::vector<DWORD> children = e->children;
    for (DWORD key : members) {
        auto it = m_activeById.find(key);
        if (it == m_activeById.end()) continue;
        ApplyRecord& rec = *it->second;
        // Later members of a sequence are left paused, as their predecessor wakes them.
        if (rec.eventId == eventId && (!rec.sequence || (rec.flags & kApplySequenceHead))) ResumeApply(rec);
    }
    for (DWORD child : children) {
        EventState* c = FindEvent(child);
        if (c && c->record.parent == eventId) StartEvent(child);
    }
    // An Event that nothing joined completes at its start, so what follows it still runs.
    e = FindEvent(eventId);
    if (e && e->record.unfinished == 0 && eventId != m_currentEvent) CountDownEvent(eventId);
}

// Takes one item off the Event and, once nothing is left, erases it, starts its successor and goes
// on with the parent. If 6 is the last item of 5, ending 6 also completes 5.
void CEntitySystem::CountDownEvent(DWORD eventId) {
    while (eventId) {
        EventState* e = FindEvent(eventId);
        if (!e) return;
        // An empty Event arrives here with 0 from StartEvent; the test keeps the unsigned count
        // from wrapping.
        if (e->record.unfinished > 0) --e->record.unfinished;
        if (e->record.unfinished > 0) return;
        DWORD successor = e->record.successor;
        DWORD parent = e->record.parent;
        m_events.erase(eventId);
        if (successor) StartEvent(successor);
        eventId = parent;
    }
}

// Closes the gap on removal: with P before it and N after it, P is linked directly to N.
void CEntitySystem::RemoveEvent(DWORD eventId) {
    EventState* e = FindEvent(eventId);
    if (!e) return;
    DWORD awaited = e->record.awaited;
    DWORD successor = e->record.successor;
    m_events.erase(eventId);
    if (awaited && successor) LinkEvents(awaited, successor);
}

// An unknown id gives 0 here and in the getters below, the same answer as for an Event with
// nothing to report.
DWORD CEntitySystem::GetEventPending(DWORD id) const {
    const EventState* e = FindEvent(id);
    return e ? e->record.unfinished : 0;
}
DWORD CEntitySystem::GetEventAwaited(DWORD id) const {
    const EventState* e = FindEvent(id);
    return e ? e->record.awaited : 0;
}
DWORD CEntitySystem::GetEventParent(DWORD id) const {
    const EventState* e = FindEvent(id);
    return e ? e->record.parent : 0;
}
DWORD CEntitySystem::GetEventSuccessor(DWORD id) const {
    const EventState* e = FindEvent(id);
    return e ? e->record.successor : 0;
}

// Returns the old value so that the caller can put it back. The id is not checked; ActivatePending
// treats an unknown current Event as none.
DWORD CEntitySystem::SetCurrentEvent(DWORD id) {
    DWORD old = m_currentEvent;
    m_currentEvent = id;
    return old;
}

DWORD CEntitySystem::SetOuterEvent(DWORD id) {
    DWORD old = m_outerEvent;
    m_outerEvent = id;
    return old;
}
