// The engine core: one per table view. It owns the entity system (with the screen renderer),
// the mouse control, the drawing buffers and the debug switches; the host view drives it with
// its frame step and hands it window input. The game's scene derives from it and overrides
// its hooks.
#pragma once

#include "engine/core/EngineObject.h"
#include "engine/core/MouseControl.h"
#include "engine/host/HostSurface.h"

#include <functional>
#include <memory>
#include <vector>

class IFramePresenter;
class CRQGameTableView;
class CAdvancedButton;
class CSoundManager;

// What ShowPopupRecord lays out.
struct PopupRecord {
    DWORD flags;  // 1: an OK button; 1 and 8: OK and Cancel; 8 alone: the room without buttons
    char text[1024];
    int okCode;
    int cancelCode;
    DWORD target;
    int width;
    int height;
    DWORD canvasId;
    int duration;  // ms
};

enum PopupFlags : DWORD { kPopupOk = 1, kPopupCancel = 8 };

class CGameBaseSystem : public CCoreObject {
public:
    CGameBaseSystem();
    ~CGameBaseSystem() override;

    // ---- Hooks (the scene overrides these) ----
    virtual int CanAttach() { return 1; }
    virtual void LoadDefaultSettings();
    virtual void OnAttached() {}
    virtual void OnScreenInit() {}
    virtual void OnScreenReady() {}
    virtual void OnStart() {}
    virtual void OnStarted() {}
    virtual void OnTimer(UINT_PTR) {}
    // A queued engine message without target whose code is outside 31 to 96; non-zero frees
    // the data.
    virtual int OnGameMessage(int, void*, DWORD) { return 1; }
    virtual void OnCleanUp() {}
    virtual void OnScreenChanged() {}
    virtual void OnBeforePresent() {}
    virtual void OnExtraHook(int, int) {}
    virtual void SetupTextStyle();
    // Lays the popup's canvas out: its text, size, colours, drag handler and buttons.
    virtual void ShowPopupRecord(const PopupRecord& record);
    // The debug chat commands; 1 when the text was one of them.
    virtual int OnChatCommand(const char* text);
    virtual void OnMouseLeave();
    virtual void OnMouseEnter() {}
    virtual void ResizeScreen(void* deviceContext, int width, int height);
    virtual void OnDrawOverlay() {}
    virtual void OnSpecialEffect() {}
    virtual int OnSystemCallback91(void*) { return 0; }
    virtual int OnSystemCallback92() { return 0; }
    // Creates the script host as an engine object, hands it to the resource manager (which
    // compiles every script resource through it) and enables its optional built-in sets.
    virtual void CreateScriptHost();
    virtual int TakeRedrawFlag();
    virtual void OnMouseMove(DWORD flags, int x, int y);
    virtual void OnMouseWheel(DWORD flags, short delta, int x, int y);
    virtual void OnMButtonUp(DWORD flags, int x, int y);
    virtual void OnMButtonDown(DWORD flags, int x, int y);
    virtual void OnLButtonUp(DWORD flags, int x, int y);
    virtual void OnLButtonDown(DWORD flags, int x, int y);
    virtual void OnRButtonUp(DWORD flags, int x, int y);
    virtual void OnRButtonDown(DWORD flags, int x, int y);
    virtual void OnKeyDown(DWORD key, DWORD repeat, DWORD flags);
    virtual void OnKeyUp(DWORD key, DWORD repeat, DWORD flags);
    virtual void OnTrackTick(UINT_PTR timerId);

    // ---- Life (called by the host view) ----
    // Returns the resource manager's use count.
    int InitSystem();
    void InitScreen(void* deviceContext, int width, int height);
    void CleanUpSystem();
    void SetLogicalSize(void* deviceContext, int width, int height, int fixed);
    void SetDeviceSize(void* deviceContext, int width, int height);
    RECT GetDeviceRect() const { return RECT{0, 0, m_deviceWidth, m_deviceHeight}; }

    // ---- Frame ----
    // Drains the engine message queue (messages queued meanwhile included), then polls the music.
    void ProcessEngineMessages();
    int OnSystemCallback(int code, void* data, DWORD target);
    int IsFrameDue() { return m_entities.IsFrameDue(); }
    // 0 when nothing was drawn (also when nothing was dirty), negative on a renderer failure.
    int DrawFrame();
    void PaintTo(void* windowContext);
    // The device rectangles the last drawn frame changed: the renderer's dirty rectangles when
    // the frame is presented as drawn, the whole device with an overlay or a stretch.
    void GetChangedDeviceRects(std::vector<RECT>& out) const;

    // ---- Services for the scene ----
    void WriteLog(const char* text) const;
    CEntitySystem& Entities() { return m_entities; }
    // The entity system's sound manager (the scene's effects folder, samples, effects, voices
    // and music); null only when a test put another in its place.
    CSoundManager* GetSoundManager() const;
    // The script host this core created; null before InitSystem and after the clean-up.
    CScriptHost* GetOwnScriptHost() const;
    CRQGameTableView* GetHostView() const { return m_hostView; }
    void SetHostView(CRQGameTableView* view) { m_hostView = view; }
    // How the clean-up stops the host view's frame and tracking timers.
    void SetTimerStop(std::function<void()> stop) { m_stopTimers = std::move(stop); }
    CResourceObject* FindEntity(DWORD id) const { return m_entities.FindObject(id); }
    void DestroyEntityOf(CResourceObject* entity);
    CControlRecord* ApplyControl(DWORD entityId, DWORD flags) { return m_entities.ApplyControl(entityId, flags); }
    int AddChildEntity(CResourceObject* parent, CResourceObject* child, DWORD flags) {
        return m_entities.AddChildEntity(parent, child, flags);
    }
    void ShowEntity(CResourceObject* entity, int show);
    int MoveEntity(CResourceObject* entity, int x, int y);
    void SetBackgroundImage(const ImageRef& image);
    void SetBackgroundColor(COLORREF color);
    void InvalidateScreen();
    void SetFullScreenRedraw(int on);
    void SetFrameInterval(int ms);
    int GetFrameInterval() const { return m_frameInterval; }
    void SetMouseEventHandler(int event, int code, DWORD target);
    void SetLongPressTime(int ms);
    void AddToDisposeList(DWORD entityId) { m_dispose.push_back(entityId); }
    void FlushDisposeList();
    CAdvancedButton* CreateAdvancedButton(int clickCode, int x, int y, int width, int height, int visible);
    CAdvancedButton* CreatePopupButton(int code, DWORD target, int x, int y, int width, int height, int visible);
    // A canvas with the text fading in; without flags it fades out and goes, with buttons it
    // stays until one is clicked. x or y of -1000: the middle of the screen. The canvas id.
    DWORD ShowPopupText(const char* text, DWORD flags, int duration, int x, int y, int width, int height,
                        int okCode, int cancelCode, DWORD target);
    void ShowSystemStats();
    void ShowGameSettings();
    void SetShowFps(int on) { m_showFps = on; }
    void SetShowDirtyAreas(int on) { m_showDirty = on; }

    // ---- State ----
    int IsGraphicsReady() const { return m_graphicsReady; }
    int GetLogicalWidth() const { return m_logicalWidth; }
    int GetLogicalHeight() const { return m_logicalHeight; }
    int GetDeviceWidth() const { return m_deviceWidth; }
    int GetDeviceHeight() const { return m_deviceHeight; }
    int GetMouseSpeed() const { return m_mouseSpeed; }
    int IsLogOn() const { return m_logOn; }
    int IsFpsShown() const { return m_showFps; }
    int AreDirtyAreasShown() const { return m_showDirty; }
    IHostSurface::Buffer GetPresentedBuffer() const { return m_presented; }
    void SetScreenOrigin(int x, int y) { m_originX = x, m_originY = y; }
    void SetAverageFrameTime(int ms) { m_averageFrameTime = ms; }
    int GetAverageFrameTime() const { return m_averageFrameTime; }
    const std::vector<DWORD>& DisposeList() const { return m_dispose; }

protected:
    // Logical coordinates of a device point (the pointer moves only).
    POINT DeviceToLogical(int x, int y) const;
    bool PointerInside(const CResourceObject& entity) const;
    int RenderBackBuffer();
    void BuildScreen(void* deviceContext, bool resize);
    // The resource manager forgets the core's script host before the host goes.
    void DetachScriptHost();

    // Declared before the entity system, which the renderer lives in: destroyed after it.
    std::unique_ptr<IFramePresenter> m_presenter;
    std::unique_ptr<IHostSurface> m_surface;
    int m_mouseSpeed = 0;
    int m_fixedLogical = 0;
    int m_logicalWidth = 0, m_logicalHeight = 0;
    int m_deviceWidth = 0, m_deviceHeight = 0;
    int m_originX = 0, m_originY = 0;
    int m_averageFrameTime = 0;
    CEntitySystem m_entities;
    IHostSurface::Buffer m_presented = IHostSurface::kNone;
    int m_frameInterval = 0;
    int m_showFps = 0;
    int m_graphicsReady = 0;
    int m_logOn = 0;
    int m_showDirty = 0;
    std::vector<DWORD> m_dispose;
    CMouseControl* m_mouse = nullptr;
    DWORD m_scriptHostControl = 0;
    CRQGameTableView* m_hostView = nullptr;
    std::function<void()> m_stopTimers;
};
