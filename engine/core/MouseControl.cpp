/*
 * Each input entry updates one shared event record and a few timers, then sends engine messages
 * built from handler slots. Where an event goes both ways, the global slot is served before the
 * slot of the hovered or focused control. Everything ends in Send, which passes the slot's own
 * data on or attaches a copy of the record. Pointer events for controls go through SendToControl
 * first, where a pressed entity can block them; wheel and focus key events skip that step.
 * Handlers may delete controls or entities, so both are looked up by id again after each dispatch.
 */
#include "engine/core/MouseControl.h"

#include <cstring>

CMouseControl::CMouseControl() : m_cursorHost(GetPlatformCursorHost()) {
    // The arrow until a cursor is chosen.
    if (m_cursorHost) m_cursor = m_cursorHost->LoadSystemCursor(nullptr);
}
CMouseControl::~CMouseControl() = default;

void CMouseControl::OnCreate() { m_record = MouseEventRecord{}; }

// Without a cursor host nothing is loaded and the chosen flag stays as it was.
void CMouseControl::SetSystemCursor(const char* name) {
    if (!m_cursorHost) return;
    m_cursor = m_cursorHost->LoadSystemCursor(name);
    m_cursorChosen = 1;
    m_cursorHost->ShowCursor(m_cursor);
}

// A missing manager or a null name keeps the current cursor. Without a host the cursor is still
// remembered, so ApplyCursor can show it once a host is set.
void CMouseControl::SetCursorFile(const char* name) {
    IResourceManager* manager = GetResourceManager();
    if (!manager || !name) return;
    m_cursor = manager->GetCursor(name);
    m_cursorChosen = 1;
    if (m_cursorHost) m_cursorHost->ShowCursor(m_cursor);
}

// The constructor's arrow does not set the chosen flag, so this shows nothing until one of the two
// setters has run.
void CMouseControl::ApplyCursor() {
    if (m_cursorChosen && m_cursorHost) m_cursorHost->ShowCursor(m_cursor);
}

const EngineMessage* CMouseControl::GlobalSlot(int n) const {
    return m_control ? m_control->GetEventHandler(n) : nullptr;
}

CControlRecord* CMouseControl::HoveredControl() const {
    return m_system && m_record.controlId ? m_system->FindControl(m_record.controlId) : nullptr;
}

const EngineMessage* CMouseControl::HoveredSlot(int n) const {
    CControlRecord* control = HoveredControl();
    return control ? control->GetEventHandler(n) : nullptr;
}

// Returns 0 when there is no slot, no system or no control with the target id. When the record
// copy is delivered to a control found here, the result is at least 1, even if the receiver
// answered 0, so callers can read 0 as "nobody took it".
int CMouseControl::Send(const EngineMessage* slot) {
    if (!slot || !m_system) return 0;
    // Working on a copy keeps the record pointer out of the slot, whose data must stay null for
    // the next event.
    EngineMessage message = *slot;
    if (message.data) return m_system->DispatchMessage(message, 0);
    // Our own copy of the record: delivered at once it is freed here whatever the receiver
    // answers; queued for the core it goes with the message.
    void* copy = AllocMessageData(sizeof m_record);
    std::memcpy(copy, &m_record, sizeof m_record);
    message.data = copy;
    // With target 0 the block goes along with the message and is not freed here.
    if (!message.target) return m_system->DispatchMessage(message, 0);
    CControlRecord* control = m_system->FindControl(message.target);
    int result = 0;
    // A control without an owner counts as having taken the event.
    if (control) result = control->owner ? control->NotifyOwner(message.code, copy) : 1;
    FreeMessageData(copy);
    // The handler may have deleted the control by now, so the pointer is only tested here and not
    // followed.
    return control ? (result ? result : 1) : 0;
}

int CMouseControl::SendGlobal(const EngineMessage* slot) { return Send(slot); }

// Events for an entity other than the pressed one are dropped, not redirected. With pressedId 7
// and hoveredId 9, control 9 gets nothing and the caller sees 0 for as long as entity 7 exists.
int CMouseControl::SendToControl(const EngineMessage* slot) {
    if (!slot) return 0;
    // A press captures the control's events until the release; a pressed entity that is gone
    // captures nothing.
    if (m_record.pressedId && m_record.pressedId != m_record.hoveredId) {
        if (m_system && m_system->FindObject(m_record.pressedId)) return 0;
        m_record.pressedId = 0;
    }
    return Send(slot);
}

int CMouseControl::KeyFocus(int n) {
    if (!m_system) return 0;
    CControlRecord* control = m_system->FindControl(m_system->GetKeyFocus());
    return control ? Send(control->GetEventHandler(n)) : 0;
}

// Leaves pressedId alone, because a capture must outlast the pointer leaving the pressed entity.
void CMouseControl::ClearHover() {
    m_hoverTime = 0;
    m_record.state &= ~kMouseLongHoverFired;
    m_record.hoveredId = 0;
    m_record.controlId = 0;
}

void CMouseControl::OnPointerMove(int x, int y) {
    CEntitySystem::Busy busy(m_system);
    if (!m_system) return;
    MouseEventRecord& r = m_record;
    // A call with unchanged coordinates sets no moved flag and keeps the old dx and dy.
    // RetestPointer relies on this to renew the hover without faking a movement.
    if (x != r.x || y != r.y) {
        // 5000 lies above the repeat time of 500, so a press after any movement cannot count as a
        // double click.
        m_sinceLeftPress = 5000;
        r.state |= kMouseMoved;
        r.dx = x - r.x;
        r.dy = y - r.y;
        r.x = x;
        r.y = y;
    }
    Global(kEventMove);
    if (r.state & kMouseLeftDown) Global(kEventLeftDrag);
    if (r.state & kMouseRightDown) Global(kEventRightDrag);
    if (r.state & kMouseLongHoverFired) Global(kEventAfterLongHover);

    // A drag that the control takes ends the move before the hit test, so the hover stays on the
    // dragged entity even when the pointer is over another one. If the slot is empty or the
    // capture blocks it, the code goes on to the hit test.
    if ((r.state & kMouseRightDown) && (r.state & kMouseMoved) && r.hoveredId && HoveredControl()) {
        if (Control(kEventRightDrag)) {
            r.state &= ~kMouseMoved;
            return;
        }
    }
    if ((r.state & kMouseLeftDown) && (r.state & kMouseMoved) && r.hoveredId && HoveredControl()) {
        if (Control(kEventLeftDrag)) {
            r.state &= ~kMouseMoved;
            return;
        }
    }

    IScreenRenderer* renderer = GetScreenRenderer();
    DWORD hit = renderer ? renderer->HitTest(x, y) : 0;
    r.hitId = hit;
    if (r.hoveredId) {
        // The same id is not enough: if the entity no longer exists, the code falls through to the
        // leave part.
        if (r.hoveredId == hit && m_system->FindObject(hit)) {
            if (HoveredControl()) {
                Control(kEventMove);
                r.state &= ~kMouseMoved;
            }
            return;
        }
        // The leave events go out before ClearHover, since the control lookup and the capture
        // check both read the ids it zeroes.
        Global(kEventLeave);
        if (HoveredControl()) {
            Control(kEventLeave);
            if (r.state & kMouseLongHoverFired) Control(kEventAfterLongHover);
        }
        ClearHover();
    }
    if (!hit) return;
    CResourceObject* entity = m_system->FindObject(hit);
    if (!entity) return;
    // The record is filled before Enter is sent because its copy travels with the message. During
    // a capture the new entity is recorded as hovered here, but its Enter is dropped until the
    // release.
    r.hoveredId = hit;
    r.controlId = entity->GetControlId();
    r.geometry = entity->Geometry();
    if (HoveredControl()) {
        Control(kEventEnter);
        // After a retest at the same position only Enter is sent.
        if (r.state & kMouseMoved) Control(kEventMove);
    }
    r.state &= ~kMouseMoved;
}

void CMouseControl::OnLButtonDown(int, int, DWORD) {
    CEntitySystem::Busy busy(m_system);
    MouseEventRecord& r = m_record;
    r.state &= ~kMouseLongHoverFired;
    r.state |= kMouseLeftDown;
    // With ticks of 100 and a limit of 500, four ticks after the first press give 400 and a double
    // click, while five give 500 and an ordinary press.
    bool doubleClick = m_sinceLeftPress < m_repeat;
    if (doubleClick) {
        m_sinceLeftPress = 5000;
        if (Global(kEventDoubleClick) == 0) Global(kEventLeftDown);
    } else {
        Global(kEventLeftDown);
    }
    if (!r.hoveredId || !r.controlId || !HoveredControl()) return;
    // A double click taken by the control returns before pressedId is set and before the timer
    // restarts, so a quick third press is an ordinary one.
    if (doubleClick && Control(kEventDoubleClick)) return;
    m_sinceLeftPress = 0;
    // The handlers called above may have changed the state or removed the control, so both are
    // checked again.
    if ((r.state & kMouseLeftDown) && !(r.state & kMouseMoved) && HoveredControl()) {
        Control(kEventLeftDown);
        r.pressedId = r.hoveredId;
    }
}

void CMouseControl::OnLButtonUp(int, int, DWORD) {
    CEntitySystem::Busy busy(m_system);
    MouseEventRecord& r = m_record;
    // The left flag must go first, as RetestPointer does nothing while it is set.
    r.state &= ~(kMouseLongHoverFired | kMouseLeftDown);
    Global(kEventLeftUp);
    Global(kEventClick);
    if (r.pressedId && m_system && !m_system->FindObject(r.pressedId)) r.pressedId = 0;
    // The release happened off the pressed entity, so no control gets an up or click. Zeroing the
    // ids makes the retest treat the entity under the pointer as new and send its Enter.
    if (r.hoveredId != r.pressedId) {
        r.hoveredId = 0;
        r.controlId = 0;
        r.pressedId = 0;
        RetestPointer();
    } else {
        // The Up handler may delete the control; the click then finds no slot and is not sent.
        r.pressedId = 0;
        if (HoveredControl()) {
            Control(kEventLeftUp);
            Control(kEventClick);
        }
    }
}

void CMouseControl::OnRButtonDown(int, int, DWORD) {
    CEntitySystem::Busy busy(m_system);
    // Clearing this flag without resetting the hover time lets the long hover fire again at the
    // next tick.
    m_record.state &= ~kMouseLongHoverFired;
    m_record.state |= kMouseRightDown;
    Global(kEventRightDown);
    if (HoveredControl() && !(m_record.state & kMouseMoved)) Control(kEventRightDown);
}

void CMouseControl::OnRButtonUp(int, int, DWORD) {
    CEntitySystem::Busy busy(m_system);
    m_record.state &= ~(kMouseLongHoverFired | kMouseRightDown);
    Global(kEventRightUp);
    Control(kEventRightUp);
}

void CMouseControl::OnMButtonDown(int, int, DWORD) {
    CEntitySystem::Busy busy(m_system);
    m_record.state &= ~kMouseLongHoverFired;
    m_record.state |= kMouseMiddleDown;
    Global(kEventMiddleDown);
    if (HoveredControl() && !(m_record.state & kMouseMoved)) {
        Control(kEventMiddleDown);
        m_record.pressedId = m_record.hoveredId;
    }
}

void CMouseControl::OnMButtonUp(int, int, DWORD) {
    CEntitySystem::Busy busy(m_system);
    m_record.state &= ~(kMouseLongHoverFired | kMouseMiddleDown);
    Global(kEventMiddleUp);
    Control(kEventMiddleUp);
    // The middle release ends its capture too (unless the left button still holds one).
    if (!(m_record.state & kMouseLeftDown)) m_record.pressedId = 0;
}

void CMouseControl::OnWheel(int, int, DWORD wheel) {
    CEntitySystem::Busy busy(m_system);
    // The low 16 bits are signed: 0xFF88 is -120 and means backward.
    SHORT delta = static_cast<SHORT>(wheel & 0xFFFF);
    if (delta == 0 || !m_system) return;
    int n = delta > 0 ? kEventWheelForward : kEventWheelBackward;
    Global(n);
    if (CControlRecord* focus = m_system->FindControl(m_system->GetFocusControl())) Send(focus->GetEventHandler(n));
}

void CMouseControl::OnKeyDown(DWORD key, DWORD repeat, DWORD flags) {
    CEntitySystem::Busy busy(m_system);
    m_record.keyFlags = flags;
    m_record.keyDown = key;
    // One key is not held in keyDown and keyUp at the same time.
    if (m_record.keyUp == key) m_record.keyUp = 0;
    m_record.repeatCount = repeat;
    Global(kEventKeyDown);
    KeyFocus(kEventKeyDown);
    m_keyHeldTime = 0;
}

void CMouseControl::OnKeyUp(DWORD key, DWORD, DWORD flags) {
    CEntitySystem::Busy busy(m_system);
    m_record.keyFlags = flags;
    m_record.keyUp = key;
    // Releasing a different key leaves the held one in place, though its hold time restarts below.
    if (m_record.keyDown == key) m_record.keyDown = 0;
    Global(kEventKeyUp);
    KeyFocus(kEventKeyUp);
    m_keyHeldTime = 0;
}

// Each call adds 100 to the running timers. They stop growing at 1000000, so a long idle time
// cannot overflow them.
void CMouseControl::OnInputTick() {
    CEntitySystem::Busy busy(m_system);
    if (m_sinceLeftPress < 1000000) m_sinceLeftPress += 100;
    if (m_record.hoveredId) {
        if (m_hoverTime < 1000000) m_hoverTime += 100;
        // The comparison is strict: with 1500 the event fires at the 16th tick, and the flag stops
        // it from repeating.
        if (m_hoverTime > m_longHover && !(m_record.state & kMouseLongHoverFired)) {
            m_record.state |= kMouseLongHoverFired;
            Global(kEventLongHover);
            Control(kEventLongHover);
        }
    }
    if (m_record.keyDown) {
        if (m_keyHeldTime < 1000000) m_keyHeldTime += 100;
        // The first held event comes at the sixth tick, with 600 over 500, and then one follows at
        // each tick while the key stays down.
        if (m_keyHeldTime > m_repeat) {
            m_record.keyFlags |= kKeyHeld;
            Global(kEventKeyHeld);
            KeyFocus(kEventKeyHeld);
        }
    }
}

void CMouseControl::RetestPointer() {
    if (!GetScreenRenderer()) return;
    if (m_record.state & (kMouseLeftDown | kMouseRightDown)) return;
    OnPointerMove(m_record.x, m_record.y);
}

void CMouseControl::OnMouseLeave() {
    CEntitySystem::Busy busy(m_system);
    // The right button is released first, because the left release may retest the pointer and that
    // needs both flags clear.
    if (m_record.state & kMouseRightDown) OnRButtonUp(m_record.x, m_record.y, 0);
    if (m_record.state & kMouseLeftDown) OnLButtonUp(m_record.x, m_record.y, 0);
    OnPointerMove(-10000, -10000);
}
