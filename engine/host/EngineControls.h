// The engine's controls: the control base that forwards to its bound entity, the picture
// button with four state frames, the text button on four named images, and the advanced
// button drawn into a canvas (with its popup variant, whose click closes its popup). All put
// their entities on layer 4.
#pragma once

#include "engine/core/EngineObject.h"
#include "engine/core/EntityKinds.h"
#include "engine/script/ScriptValue.h"

#include <string>
#include <vector>

constexpr DWORD kButtonCanvasLinks = 0x1C06F;

class CEngineControl : public CCoreObject {
public:
    CResourceObject* Entity() const { return m_control ? m_control->entity : nullptr; }

    virtual void BindEntity(CResourceObject* entity);
    virtual void MoveBy(int dx, int dy);
    virtual void MoveTo(int x, int y);
    virtual void SetZOrder(int z);
    virtual void SetSize(int width, int height);
    virtual void ScaleBy(double fx, double fy);
    virtual void SetAlpha(double opacity);
    virtual void SetDrawFlags(DWORD flags);
    virtual void SetClipRect(const RECT& rect);
    virtual void TurnBy(double degrees);
    virtual void SetAngle(double degrees);
    virtual void RotateAbout(int cx, int cy, double degrees);
    virtual void Show();
    virtual void Hide();
    virtual void SetEnabled(int on);
    virtual void SetFocus();
    virtual void KillFocus();
    virtual void SetKeyFocus();
    virtual void ClearKeyFocus();
    virtual void SetParentId(DWORD parentControlId);
    virtual void SetParentRecord(CControlRecord* parent);
    // Slots below 30: the event comes back to this control as {code (the slot when 0), data}.
    virtual void SetEventHandler(int slot, int code, void* data);
    // Asks the core to re-test the pointer (message 84) when this move changed what it is over.
    virtual void OnGeometryChanged();

    int IsVisible() const { return Entity() ? Entity()->IsVisible() : 0; }

protected:
    // Runs `change` on the entity, updates it and, when `geometry`, checks the pointer.
    template <typename F>
    void Change(F change, bool geometry) {
        CResourceObject* entity = Entity();
        if (!entity) return;
        change(*entity);
        entity->UpdateResourceObject();
        if (geometry) OnGeometryChanged();
    }
    void PlaySoundValue(const CScriptValue& sound);
    void PlaySoundId(DWORD id);
    // The key-down event of a clickable, visible control whose hot key it is.
    bool IsHotKeyPress(const EngineMessage& message, DWORD hotKey) const;
};

class CEngineButton : public CEngineControl {
public:
    void OnRelease() override;
    int OnEvent(EngineMessage* message) override;
    void OnCreate() override;
    // Frame 0 of the named image as a picture on layer 4, with a transparent canvas over it.
    virtual int Create(const char* imageName, int clickCode, void* clickData, DWORD clickTarget);
    virtual void SetState(int state);

    void SetSounds(const CScriptValue& press, const CScriptValue& hover, const CScriptValue& leave);
    void SetTipText(const char* text) { m_tip = text ? text : ""; }
    CScriptValue GetTipText() const { return m_tip; }
    void SetHotKey(DWORD key) { m_hotKey = key; }
    CPictureResource* Picture() const { return AsKind<CPictureResource>(Entity()); }
    CCanvasResource* Canvas() const;

protected:
    DWORD m_canvasId = 0;
    CScriptValue m_hoverSound, m_leaveSound, m_pressSound, m_tip;
    EngineMessage m_click{0, nullptr, 0};
    DWORD m_hotKey = 0;
    std::vector<BYTE> m_userData;
};

class CTextButton : public CEngineButton {
public:
    int CreateWithImages(const char* normal, const char* hover, const char* pressed, const char* disabled,
                         int clickCode, void* clickData, DWORD clickTarget);
    void SetStateImages(const char* normal, const char* hover, const char* pressed, const char* disabled);
    void SetStateImage(int index, const char* name);
    void SetState(int state) override;
    void Show() override;
    void Hide() override;
    int GetState() const { return m_state; }

private:
    std::string m_images[4];
    DWORD m_sequence = 0;
    int m_state = 0;
};

// The message data of advanced-button events 72 (the state copied out) and 73 (copied back in):
// a record of its own, never the button's memory. `size` is the sender's sizeof the record; a
// block of another size is refused. Pointers (click data, tip text, user data) stay out.
struct AdvancedButtonState {
    DWORD size;
    std::int32_t fillMode;
    char text[256];  // zero-terminated
    std::int32_t textX, textY;
    COLORREF background, fill, border;
    DWORD imageId;
    std::int32_t imageX, imageY, imageWidth, imageHeight;
    double imageOpacity, imageAngle;
    DWORD stateFlags;
    DWORD hotKey;
    std::int32_t clickCode;
    DWORD clickTarget;
    DWORD pressSound, hoverSound, leaveSound;
};

// The message data of events 75 (the user data copied out) and 76 (copied in): at most
// kAdvancedButtonUserDataMax bytes, `length` of them in use.
constexpr DWORD kAdvancedButtonUserDataMax = 256;
struct AdvancedButtonUserData {
    DWORD size;    // sizeof the record
    DWORD length;  // bytes of `bytes` in use
    BYTE bytes[kAdvancedButtonUserDataMax];
};

class CAdvancedButton : public CEngineControl {
public:
    enum StateFlags : DWORD { kHover = 1, kNormal = 2, kPressed = 4 };

    int OnEvent(EngineMessage* message) override;
    void OnCreate() override;
    void OnRelease() override { m_userData.clear(); }
    void Destroy() override;

    int Create(int clickCode, int x, int y, int width, int height, int visible);
    int CreatePopup(DWORD clickTarget, int clickCode, void* clickData, int x, int y, int width, int height,
                    int visible);
    virtual void SetNormalLook();
    void SetText(const char* text, int marginX, int marginY, int redraw, int size);
    void SetFillColor(COLORREF color, int redraw);
    void SetBorderColor(COLORREF color, int redraw);
    void SetImage(const ImageRef& image, double angle, double opacity, int redraw);
    void SetSounds(DWORD press, DWORD hover, DWORD leave);
    void SetTipText(const char* text) { m_tip = text ? text : ""; }
    const std::string& GetTipText() const { return m_tip; }
    void SetClosesPopup(int on) { m_closesPopup = on; }
    void SetHotKey(DWORD key) { m_hotKey = key; }
    void Redraw();

    CCanvasResource* Canvas() const { return AsKind<CCanvasResource>(Entity()); }
    DWORD GetStateFlags() const { return m_state; }
    const char* GetText() const { return m_text.c_str(); }
    const std::vector<BYTE>& GetUserData() const { return m_userData; }

protected:
    int OnAdvancedButtonEvent(EngineMessage* message);
    int OnPopupEvent(EngineMessage* message);
    void SetOpacity(double opacity);
    void Click();
    // Events 72 to 76; false when the data is missing or not a record of its kind.
    bool CopyStateOut(void* data);
    bool CopyStateIn(const void* data);
    bool CopyUserDataOut(void* data) const;
    bool CopyUserDataIn(const void* data);
    // The plain fields between the button and the record, in the direction asked.
    void ExchangeState(AdvancedButtonState& record, bool toRecord);

    int m_fillMode = 0;
    std::string m_text;
    int m_textX = 0, m_textY = 0;
    COLORREF m_background = 0;
    COLORREF m_fill = 0xFF00FF;
    COLORREF m_border = 0xFF00FF;
    ImageRef m_image{};
    double m_imageOpacity = 1.0;
    double m_imageAngle = 0.0;
    DWORD m_state = kHover | kNormal;
    DWORD m_hotKey = 0;
    EngineMessage m_click{0, nullptr, 0};
    DWORD m_pressSound = 0, m_hoverSound = 0, m_leaveSound = 0;
    std::string m_tip;
    std::vector<BYTE> m_userData;
    bool m_popup = false;
    int m_closesPopup = 0;
};

// A row of buttons known by control id; a button that is gone is made again by the frame.
class BUTTONFRAME {
public:
    struct Entry {
        DWORD controlId = 0;
        CControlRecord* record = nullptr;
    };
    explicit BUTTONFRAME(CEntitySystem* system) : m_system(system) {}
    virtual ~BUTTONFRAME() = default;
    CControlRecord* GetButton(int n);
    int GetButtonCount() const { return static_cast<int>(m_entries.size()); }
    std::vector<Entry>& Entries() { return m_entries; }

protected:
    // Makes button n again (the game's frames fill its entry).
    virtual void MakeButton(int) {}

    CEntitySystem* m_system;
    std::vector<Entry> m_entries;
};
