// Turns the host view's pointer, button, wheel and key input into engine messages for the
// global handlers (the mouse control's own control record) and for the control under the
// pointer or in focus. Hovered and pressed entities are kept by id and looked up again.
#pragma once

#include "engine/core/EngineObject.h"

// State flags of the event record.
enum : DWORD {
    kMouseLeftDown = 0x10,
    kMouseRightDown = 0x20,
    kMouseMoved = 0x1000,
    kMouseLongHoverFired = 0x10000,
    kMouseMiddleDown = 0x80000,
    kKeyHeld = 0x10000000,
};

// Event numbers (the handler slots of a control record).
enum MouseEvent {
    kEventMove = 1,
    kEventEnter = 2,
    kEventLeave = 3,
    kEventLeftDown = 4,
    kEventLeftUp = 5,
    kEventRightDown = 6,
    kEventRightUp = 7,
    kEventClick = 8,
    kEventDoubleClick = 9,
    kEventLeftDrag = 10,
    kEventRightDrag = 11,
    kEventLongHover = 12,
    kEventAfterLongHover = 13,
    kEventWheelForward = 17,
    kEventWheelBackward = 18,
    kEventMiddleDown = 19,
    kEventMiddleUp = 20,
    kEventKeyHeld = 21,
    kEventKeyDown = 22,
    kEventKeyUp = 23,
};

// The data of every mouse and key event. A copy travels as message data when a handler slot
// has none; such a copy is the engine's: receivers read it during the call and never keep it.
struct MouseEventRecord {
    DWORD hoveredId;
    DWORD hitId;        // what the last hit test found
    DWORD pressedId;
    DWORD controlId;    // control bound to the hovered entity
    DWORD state;
    std::int32_t x;
    std::int32_t y;
    std::int32_t dx;
    std::int32_t dy;
    DWORD reserved;
    SpriteGeometry geometry;  // of the hovered entity when it became hovered
    DWORD keyFlags;
    DWORD keyDown;
    DWORD keyUp;
    DWORD repeatCount;
};
static_assert(sizeof(MouseEventRecord) == 120, "MouseEventRecord layout");

// Shows cursors: by system name or by a handle from the resource manager (host side).
class ICursorHost {
public:
    virtual ~ICursorHost() = default;
    virtual void* LoadSystemCursor(const char* name) = 0;
    virtual void ShowCursor(void* cursor) = 0;
};

// The platform's cursors (LoadCursor and SetCursor on Windows); null where there are none.
ICursorHost* GetPlatformCursorHost();

class CMouseControl : public CCoreObject {
public:
    CMouseControl();
    ~CMouseControl() override;

    void OnCreate() override;
    void SetSystemCursor(const char* name) override;
    void SetCursorFile(const char* name) override;
    void ApplyCursor();
    void SetCursorHost(ICursorHost* host) { m_cursorHost = host; }

    int SendGlobal(const EngineMessage* slot);
    int SendToControl(const EngineMessage* slot);

    // The input entries hold the entity system busy: a handler that deletes this control (or
    // cleans the engine up) has it freed when the entry returns.
    void OnPointerMove(int x, int y);
    void OnLButtonDown(int x, int y, DWORD flags);
    void OnLButtonUp(int x, int y, DWORD flags);
    void OnRButtonDown(int x, int y, DWORD flags);
    void OnRButtonUp(int x, int y, DWORD flags);
    void OnMButtonDown(int x, int y, DWORD flags);
    void OnMButtonUp(int x, int y, DWORD flags);
    void OnWheel(int x, int y, DWORD wheel);
    void OnKeyDown(DWORD key, DWORD repeat, DWORD flags);
    void OnKeyUp(DWORD key, DWORD repeat, DWORD flags);
    void OnInputTick();
    void RetestPointer();
    void OnMouseLeave();

    void SetLongPressTime(int ms) { m_longHover = ms; }
    int GetLongPressTime() const { return m_longHover; }
    const MouseEventRecord& Record() const { return m_record; }

private:
    const EngineMessage* GlobalSlot(int n) const;
    const EngineMessage* HoveredSlot(int n) const;
    CControlRecord* HoveredControl() const;
    int Global(int n) { return SendGlobal(GlobalSlot(n)); }
    int Control(int n) { return SendToControl(HoveredSlot(n)); }
    int KeyFocus(int n);
    int Send(const EngineMessage* slot);
    void ClearHover();

    MouseEventRecord m_record{};
    int m_longHover = 1500;
    int m_repeat = 500;
    void* m_cursor = nullptr;
    int m_hoverTime = 0;
    int m_sinceLeftPress = 5000;
    int m_keyHeldTime = 0;
    int m_cursorChosen = 0;
    ICursorHost* m_cursorHost = nullptr;
};
