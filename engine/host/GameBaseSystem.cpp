/*
 * Runs the core behind a game window: it joins the entity system, renderer, sound, mouse control
 * and drawing surface, and passes input, messages and frames between them. InitSystem makes the
 * engine objects, InitScreen then sizes the buffers, and CleanUpSystem ends both. A frame is
 * rendered into the back buffer at logical size, may be copied to an overlay and stretched to
 * device size, and m_presented records which buffer PaintTo must show. ProcessEngineMessages
 * drains the queue, routes a message by target and code, and frees its data according to the
 * handler's result. Popups are built from canvases, buttons and fade Applies.
 */
#include "engine/host/GameBaseSystem.h"

#include "engine/base/EngineGeometry.h"
#include "engine/base/EngineLog.h"
#include "engine/base/EngineRandom.h"
#include "engine/base/EngineText.h"
#include "engine/host/EngineAdapters.h"
#include "engine/host/EngineControls.h"
#include "engine/render/RectOps.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/SoundManager.h"
#include "engine/script/ScriptHost.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include "engine/render/GdiPresenter.h"

#include <windows.h>
#endif

namespace {
// Does nothing outside Windows, where there is no thread message queue to end.
void PostEngineQuit() {
#ifdef _WIN32
    ::PostQuitMessage(0);
#endif
}
}  // namespace

CGameBaseSystem::CGameBaseSystem() {
    InstallEngineServices();
#ifdef _WIN32
    // Outside Windows no presenter is made, and the renderer below is given a null one.
    m_presenter = std::make_unique<CGdiPresenter>();
#endif
    m_surface.reset(NewHostSurface());
    // The renderer gets a bare pointer while m_presenter keeps ownership, so the presenter must
    // not be replaced while this renderer is in use.
    m_entities.SetRenderer(std::make_unique<CScreenRenderer>(GetEngineResourceManager(), m_presenter.get()));
    m_entities.SetSoundManager(std::make_unique<CSoundManager>());
}

// The script host is detached first, while the entity system can still look it up by its control
// id.
CGameBaseSystem::~CGameBaseSystem() {
    DetachScriptHost();
    m_dispose.clear();
    m_surface.reset();
}

void CGameBaseSystem::WriteLog(const char* text) const {
    // The text goes through "%s", so a percent sign in it is printed as it stands and not read as
    // a format.
    if (m_logOn && text) WriteGameLog("%s", text);
}

// ---- Hooks with defaults ---------------------------------------------------------------------

void CGameBaseSystem::LoadDefaultSettings() {
    m_mouseSpeed = 0;
    m_fixedLogical = 0;
    // The sizes stay 0 until InitScreen or SetLogicalSize fills them; with m_fixedLogical at 0 the
    // logical size follows the device size.
    m_logicalWidth = m_logicalHeight = 0;
    m_deviceWidth = m_deviceHeight = 0;
    m_mouseSpeed = 5;
}

void CGameBaseSystem::SetupTextStyle() {
    ITextRenderer* text = GetTextRenderer();
    if (!text) return;
    text->SelectFont(20, 400, "宋体", 0, 0);
    TextStyle style{};
    // The present style is read first so that only wrap changes and the rest of the style is kept.
    text->GetStyle(&style);
    style.wrap = 1;
    text->SetStyle(style);
}

// Returns 1 when the text was a command and 0 when it is null or unknown, so the caller can tell
// the two apart. The match is exact: "/showfps" followed by a space is not a command.
int CGameBaseSystem::OnChatCommand(const char* text) {
    if (!text) return 0;
    const std::string command = text;
    if (command == "/showsystem") {
        ShowSystemStats();
    } else if (command == "/showgameset") {
        ShowGameSettings();
    } else if (command == "/endgame") {
        // Only this client ends, as a close of the main window would end it.
        PostEngineQuit();
    } else if (command == "/logon") {
        m_logOn = 1;
    } else if (command == "/logoff") {
        m_logOn = 0;
    } else if (command == "/showfps") {
        m_showFps = 1;
    } else if (command == "/hidefps") {
        m_showFps = 0;
    } else if (command == "/invalidate need") {
        // Redraws only what is dirty, while "/invalidate fullscreen" below turns full redraws on.
        SetFullScreenRedraw(0);
    } else if (command == "/invalidate fullscreen") {
        SetFullScreenRedraw(1);
    } else if (command == "/show invalidatearea") {
        m_showDirty = 1;
    } else if (command == "/hide invalidatearea") {
        m_showDirty = 0;
    } else if (command == "/glimmerfox") {
        OnSpecialEffect();
    } else {
        return 0;
    }
    return 1;
}

void CGameBaseSystem::OnMouseLeave() {
    if (m_mouse) m_mouse->OnMouseLeave();
}

void CGameBaseSystem::ResizeScreen(void* deviceContext, int width, int height) {
    SetDeviceSize(deviceContext, width, height);
    // With a fixed logical size the back buffers keep their size, and DrawFrame stretches the
    // picture to the new device size. Otherwise the logical size follows the window and the screen
    // is rebuilt.
    if (m_fixedLogical) return;
    m_logicalWidth = width;
    m_logicalHeight = height;
    BuildScreen(deviceContext, true);
}

void CGameBaseSystem::CreateScriptHost() {
    CScriptHost* host = CreateEngineObject(m_entities, new CScriptHost());
    // The control id is kept in place of the pointer, so a later lookup finds nothing once the
    // host is gone and no stale pointer is followed.
    m_scriptHostControl = host->GetControlId();
    if (IResourceManager* manager = GetResourceManager()) manager->SetScriptHost(host);
    host->EnableCreateBuiltins();
    host->EnableEntityBuiltins();
    host->EnableResourceBuiltins();
}

CSoundManager* CGameBaseSystem::GetSoundManager() const {
    return dynamic_cast<CSoundManager*>(m_entities.GetSoundManager());
}

// Gives null when no host was made, when its control is gone, or when the control's owner is not a
// CScriptHost.
CScriptHost* CGameBaseSystem::GetOwnScriptHost() const {
    CControlRecord* control = m_scriptHostControl ? m_entities.FindControl(m_scriptHostControl) : nullptr;
    return control ? dynamic_cast<CScriptHost*>(control->owner) : nullptr;
}

void CGameBaseSystem::DetachScriptHost() {
    CScriptHost* host = GetOwnScriptHost();
    IResourceManager* manager = GetResourceManager();
    // The manager's pointer is cleared only if it still names this host, so a host set by someone
    // else stays. A second call finds control id 0 and changes nothing.
    if (host && manager && manager->GetScriptHost() == host) manager->SetScriptHost(nullptr);
    m_scriptHostControl = 0;
}

// Reading the flag also clears it: a second call returns 0 until the renderer reports a change
// again.
int CGameBaseSystem::TakeRedrawFlag() {
    IScreenRenderer* renderer = GetScreenRenderer();
    if (!renderer || !renderer->GetChangedFlag()) return 0;
    renderer->ClearChangedFlag();
    return 1;
}

POINT CGameBaseSystem::DeviceToLogical(int x, int y) const {
    POINT p{x, y};
    // A minimised window has a device size of 0: the point is left as it is.
    if (m_deviceWidth > 0 && m_deviceWidth != m_logicalWidth) {
        // The product is formed in 64 bits so that it cannot overflow. With a device 1600 wide and
        // a logical width of 800, x 400 becomes 200.
        p.x = static_cast<LONG>(static_cast<long long>(x) * m_logicalWidth / m_deviceWidth);
    }
    if (m_deviceHeight > 0 && m_deviceHeight != m_logicalHeight) {
        p.y = static_cast<LONG>(static_cast<long long>(y) * m_logicalHeight / m_deviceHeight);
    }
    return p;
}

void CGameBaseSystem::OnMouseMove(DWORD, int x, int y) {
    if (!m_mouse) return;
    // Entities are placed in logical coordinates, so the pointer is scaled before the mouse
    // control sees it.
    const POINT p = DeviceToLogical(x, y);
    m_mouse->OnPointerMove(p.x, p.y);
}

void CGameBaseSystem::OnMouseWheel(DWORD flags, short delta, int x, int y) {
    // The delta fills the low word and the flags the high word. Passing through WORD stops a
    // negative delta from spreading its sign over the flags: delta -120 with flags 8 gives
    // 0x0008FF88.
    if (m_mouse) m_mouse->OnWheel(x, y, static_cast<DWORD>(static_cast<WORD>(delta)) | (flags << 16));
}
void CGameBaseSystem::OnMButtonUp(DWORD flags, int x, int y) { if (m_mouse) m_mouse->OnMButtonUp(x, y, flags); }
void CGameBaseSystem::OnMButtonDown(DWORD flags, int x, int y) { if (m_mouse) m_mouse->OnMButtonDown(x, y, flags); }
void CGameBaseSystem::OnLButtonUp(DWORD flags, int x, int y) { if (m_mouse) m_mouse->OnLButtonUp(x, y, flags); }
void CGameBaseSystem::OnLButtonDown(DWORD flags, int x, int y) { if (m_mouse) m_mouse->OnLButtonDown(x, y, flags); }
void CGameBaseSystem::OnRButtonUp(DWORD flags, int x, int y) { if (m_mouse) m_mouse->OnRButtonUp(x, y, flags); }
void CGameBaseSystem::OnRButtonDown(DWORD flags, int x, int y) { if (m_mouse) m_mouse->OnRButtonDown(x, y, flags); }
void CGameBaseSystem::OnKeyDown(DWORD key, DWORD repeat, DWORD flags) { if (m_mouse) m_mouse->OnKeyDown(key, repeat, flags); }
void CGameBaseSystem::OnKeyUp(DWORD key, DWORD repeat, DWORD flags) { if (m_mouse) m_mouse->OnKeyUp(key, repeat, flags); }
void CGameBaseSystem::OnTrackTick(UINT_PTR) { if (m_mouse) m_mouse->OnInputTick(); }

// ---- Life --------------------------------------------------------------------------------------

int CGameBaseSystem::InitSystem() {
    WriteLog("GameBase系统初始化开始...");
    SetSystem(&m_entities);
    // m_mouse does not own the control: it is an engine object of the entity system, and
    // CleanUpSystem sets the pointer to null after the entities are cleaned up.
    m_mouse = CreateEngineObject(m_entities, new CMouseControl());
    m_mouse->SetCursorHost(GetPlatformCursorHost());
    m_entities.SetMouseControlId(m_mouse->GetControlId());
    CreateScriptHost();
    SetFrameInterval(30);
    // These settings are made before InitScreen, which passes the renderer its size.
    if (IScreenRenderer* renderer = GetScreenRenderer()) {
        renderer->SetDisplayMode(1);
        renderer->SetBackgroundMode(4);
    }
    m_dispose.clear();
    SetupTextStyle();
    m_showFps = 0;
    IResourceManager* manager = GetResourceManager();
    // The result is what AddRef returns, or 0 when there is no resource manager.
    return manager ? manager->AddRef() : 0;
}

void CGameBaseSystem::InitScreen(void* deviceContext, int width, int height) {
    WriteLog("GameBase初始化屏幕...");
    m_deviceWidth = width;
    m_deviceHeight = height;
    // A fixed logical size must have been set before this call. A zero size is only logged, and
    // the build goes on with it.
    if (m_fixedLogical) {
        if (m_logicalWidth == 0 || m_logicalHeight == 0) WriteLog("警告，0值初始化逻辑屏幕!");
    } else {
        m_logicalWidth = width;
        m_logicalHeight = height;
    }
    // The logical size is settled by now, as BuildScreen takes the renderer's and the back
    // buffers' size from it.
    BuildScreen(deviceContext, false);
    SetDeviceSize(deviceContext, width, height);
    // From here on PaintTo may draw, and SetLogicalSize rebuilds the screen at once.
    m_graphicsReady = 1;
    WriteLog("GameBase图形引擎初始化完毕...!");
}

void CGameBaseSystem::SetDeviceSize(void* deviceContext, int width, int height) {
    m_deviceWidth = width;
    m_deviceHeight = height;
    // Without a device context the size is still recorded, and DeviceToLogical and DrawFrame use
    // it, but no device buffer is built.
    if (!deviceContext) return;
    m_surface->BuildDeviceBuffer(deviceContext, width, height);
}

// With fixed at 0 the width and height passed in are ignored and the device size is used. Before
// InitScreen the values are only stored, and InitScreen builds from them.
void CGameBaseSystem::SetLogicalSize(void* deviceContext, int width, int height, int fixed) {
    m_fixedLogical = fixed;
    m_logicalWidth = fixed ? width : m_deviceWidth;
    m_logicalHeight = fixed ? height : m_deviceHeight;
    if (m_graphicsReady && deviceContext) BuildScreen(deviceContext, true);
}

void CGameBaseSystem::CleanUpSystem() {
    OnCleanUp();
    // The hook and the timers come first, so the timers are stopped before the entities they might
    // use are torn down.
    if (m_stopTimers) m_stopTimers();
    if (ISoundManager* sound = m_entities.GetSoundManager()) {
        sound->DisableSamples();
        sound->CloseMusic();
    }
    // The host is an engine object: the entity system's clean-up deletes it.
    DetachScriptHost();
    m_entities.CleanUp();
    // The mouse control went with the entities. The input handlers test this pointer, so input
    // that arrives later is dropped.
    m_mouse = nullptr;
    if (IResourceManager* manager = GetResourceManager()) manager->ReleaseResources();
    m_surface->ReleaseBackBuffers();
    // With no presented buffer and the ready flag cleared, PaintTo returns without touching the
    // released surface.
    m_presented = IHostSurface::kNone;
    m_graphicsReady = 0;
    WriteLog("GameBase系统清理完毕...!");
}

// The renderer's screen follows the logical size (a resize included, so that its frame fills the
// new back buffer; a resize keeps the background picture), then the back buffers are remade and
// the whole screen drawn into them.
void CGameBaseSystem::BuildScreen(void* deviceContext, bool resize) {
    IScreenRenderer* renderer = GetScreenRenderer();
    if (renderer && resize)
        renderer->ResizeScreen(deviceContext, m_logicalWidth, m_logicalHeight);
    else if (renderer)
        renderer->InitScreen(deviceContext, m_logicalWidth, m_logicalHeight);
    m_surface->BuildBackBuffers(deviceContext, m_logicalWidth, m_logicalHeight);
    // The new back buffers hold no picture yet, so the whole area is marked dirty before the first
    // render.
    if (renderer) renderer->InvalidateRect(0, 0, m_deviceWidth, m_deviceHeight);
    // A negative result means that nothing was drawn, and m_presented then keeps its former value.
    if (RenderBackBuffer() >= 0) m_presented = IHostSurface::kBack;
}

// ---- Frame -------------------------------------------------------------------------------------

int CGameBaseSystem::RenderBackBuffer() { return m_entities.Render(m_surface->BackContext()); }

// Returns 1 when a new frame was drawn, 0 when the main window is not visible, and the renderer's
// negative result when nothing was dirty.
int CGameBaseSystem::DrawFrame() {
    if (!IsMainWindowVisible()) return 0;
    const int result = RenderBackBuffer();
    // Nothing dirty: the presented frame stays as it is and nothing is copied.
    if (result < 0) return result;
    m_presented = IHostSurface::kBack;
    if (m_showFps || m_showDirty) {
        // The diagnostics are drawn on a copy. Drawn into the back buffer, they would stay there,
        // because later frames repaint only the dirty parts.
        m_surface->CopyBackToOverlay(m_logicalWidth, m_logicalHeight);
        OnDrawOverlay();
        if (m_showFps) {
            char text[32];
            std::snprintf(text, sizeof text, "FCT:%d", m_averageFrameTime);
            m_surface->OverlayText(0, 0, text);
        }
        if (m_showDirty) {
            if (IScreenRenderer* renderer = GetScreenRenderer()) {
                for (const RECT& r : renderer->GetFrameDirtyRects()) m_surface->OverlayOutline(r);
            }
        }
        m_presented = IHostSurface::kOverlay;
    }
    // The stretch reads from m_presented, so it takes the overlay when one was drawn and the back
    // buffer otherwise. An 800 x 600 frame on a 1600 x 1200 device ends in the device buffer.
    if (m_deviceWidth != m_logicalWidth || m_deviceHeight != m_logicalHeight) {
        m_surface->StretchToDevice(m_presented, m_logicalWidth, m_logicalHeight, m_deviceWidth, m_deviceHeight);
        m_presented = IHostSurface::kDevice;
    }
    return 1;
}

void CGameBaseSystem::GetChangedDeviceRects(std::vector<RECT>& out) const {
    out.clear();
    const RECT device = GetDeviceRect();
    const IScreenRenderer* renderer = GetScreenRenderer();
    // The dirty rectangles fit the window only while the back buffer itself is shown. After an
    // overlay or a stretch the whole device area counts as changed.
    if (renderer && m_presented == IHostSurface::kBack) {
        for (const RECT& r : renderer->GetFrameDirtyRects()) {
            // Clipping drops what lies outside the window: on a device 800 wide, a rectangle from
            // 780 to 820 is cut to end at 800.
            const RECT c = rect::Intersect(r, device);
            if (!rect::IsEmpty(c)) out.push_back(c);
        }
        if (!out.empty()) return;
    }
    // This is also reached when no dirty rectangle survives the clipping, so the caller gets at
    // least one rectangle.
    out.push_back(device);
}

void CGameBaseSystem::PaintTo(void* windowContext) {
    if (!m_graphicsReady || m_presented == IHostSurface::kNone) return;
    m_surface->Paint(windowContext, m_presented, m_deviceWidth, m_deviceHeight);
}

void CGameBaseSystem::ProcessEngineMessages() {
    CEntitySystem::Busy busy(m_entities);
    for (;;) {
        EngineMessage message = m_entities.PopEngineMessage();
        // Code 0 marks the empty queue, so it cannot serve as the code of a real message.
        if (message.code == 0) break;
        // A message with a target goes to that target through the entity system, and the code
        // ranges and the freeing below do not apply to it.
        if (message.target) {
            m_entities.DispatchMessage(message, 0);
            continue;
        }
        // Codes 31 to 96 belong to the system and the rest to the game: 30 and 97 reach
        // OnGameMessage, 31 and 96 OnSystemCallback.
        const int result = message.code < 31 || message.code > 96
                               ? OnGameMessage(message.code, message.data, 0)
                               : OnSystemCallback(message.code, message.data, 0);
        // A handler returns nonzero to have its data freed here. It returns 0 to leave the data
        // alone, and borrowed data is not freed in either case.
        if (result && message.data && !message.borrowed) FreeMessageData(message.data);
    }
    if (ISoundManager* sound = m_entities.GetSoundManager()) sound->PollMusicLoop();
}

// The result tells ProcessEngineMessages whether to free the data: 1 lets it, 0 prevents it.
int CGameBaseSystem::OnSystemCallback(int code, void* data, DWORD) {
    // The cast is made before the code is known, so record may be read only for codes whose data
    // is a mouse event; for 85 and 88 the same pointer is text.
    const auto* record = static_cast<const MouseEventRecord*>(data);
    auto logUnknown = [&] {
        if (m_logOn) WriteGameLog("警告：一个未响应的系统回调命令:%d", code);
        return 1;
    };
    if ((code >= 31 && code <= 34) || (code >= 69 && code <= 80) || code == 89 || code == 90 || code == 96) {
        return logUnknown();
    }
    if (code >= 35 && code <= 65) {
        // The record names its control by id, and that control may be gone by the time the queue
        // is drained. The lookup then gives null and the event is dropped.
        CControlRecord* control = record ? m_entities.FindControl(record->controlId) : nullptr;
        CResourceObject* entity = control ? control->entity : nullptr;
        if (!entity) return 1;
        switch (code) {
            // Codes 37 and 40 restore full opacity, which 38 and 39 lower to 0.8 and 0.3.
            // UpdateResourceObject follows a change so that it takes effect on screen.
            case 37: case 40: entity->SetAlpha(1.0); entity->UpdateResourceObject(); break;
            case 38: entity->SetAlpha(0.8); entity->UpdateResourceObject(); break;
            case 39: entity->SetAlpha(0.3); entity->UpdateResourceObject(); break;
            case 43:
                // Code 43 is passed on to whatever handler the control holds in slot 25, if there
                // is one.
                if (const EngineMessage* slot = control->GetEventHandler(25)) DispatchMessageRecord(slot, 0);
                break;
            case 45: entity->MoveBy(record->dx, record->dy); entity->UpdateResourceObject(); break;
            default: break;
        }
        // The event record that came as data is the core's to free.
        return 1;
    }
    switch (code) {
        case 83: {
            CControlRecord* control = record ? m_entities.FindControl(record->controlId) : nullptr;
            if (control && control->entity) {
                // The record holds screen coordinates while MoveTo works in those of the entity's
                // layer, so the point is converted first.
                const POINT p = control->entity->ScreenToLayer(record->x, record->y);
                control->entity->MoveTo(p.x, p.y);
                control->entity->UpdateResourceObject();
            }
            return 1;
        }
        case 84:
            if (m_mouse) m_mouse->RetestPointer();
            return 1;
        case 85:
            if (data) SetCursorFile(static_cast<const char*>(data));
            return 1;
        case 88:
            // ShowPopupText copies the text into its own record, so the data can be freed after
            // this returns.
            if (data) ShowPopupText(static_cast<const char*>(data), kPopupOk, 1000, -1000, -1000, 100, 80, 0, 0, 0);
            return 1;
        case 91: return OnSystemCallback91(data);
        case 92: return OnSystemCallback92();
        case 93: case 94: case 95:
            // Engine objects, entities and controls are named by id in this engine's messages;
            // the three codes come with no data here.
            return 1;
        // Codes 66, 68, 81 and 87 return 0, which keeps the drain from freeing their data; the
        // other codes that get here return 1.
        default: return code == 66 || code == 68 || code == 81 || code == 87 ? 0 : 1;
    }
}

// ---- Services ----------------------------------------------------------------------------------

void CGameBaseSystem::DestroyEntityOf(CResourceObject* entity) {
    if (entity) m_entities.DestroyEntity(entity->GetId());
}

bool CGameBaseSystem::PointerInside(const CResourceObject& entity) const {
    const MouseEventRecord* pointer = GetPointerState();
    if (!pointer) return false;
    double px = pointer->x, py = pointer->y;
    const int cx = entity.GetX(), cy = entity.GetY();
    const double angle = entity.GetAngle();
    // For a turned entity the pointer is rotated about the entity's centre, so that the plain box
    // test below still works.
    if (angle != 0.0) {
        const PointD turned = RotatePoint(px, py, cx, cy, angle, 0);
        px = turned.x;
        py = turned.y;
    }
    // Halves are rounded up and the edges are left out: width 5 gives hw 3, so with cx at 10 the
    // whole columns 8 to 12 are inside and 7 and 13 are not.
    const int hw = (entity.GetWidth() + 1) / 2, hh = (entity.GetHeight() + 1) / 2;
    return px > cx - hw && px < cx + hw && py > cy - hh && py < cy + hh;
}

void CGameBaseSystem::ShowEntity(CResourceObject* entity, int show) {
    if (!entity) {
        WriteLog("物体隐藏错误，一个不存在的物体");
        return;
    }
    const MouseEventRecord* pointer = GetPointerState();
    if (show) {
        entity->Show();
        entity->UpdateResourceObject();
        // A pickable entity can appear under a pointer that does not move, and no mouse event
        // would report it, so the pointer is tested again.
        if (entity->GetPickable() && PointerInside(*entity) && m_mouse) m_mouse->RetestPointer();
    } else {
        entity->Hide();
        entity->UpdateResourceObject();
        // Hiding matters to the pointer only if it was over this entity; the retest then lets the
        // hover state be worked out anew.
        if (entity->GetPickable() && pointer && pointer->hoveredId == entity->GetId() && m_mouse) m_mouse->RetestPointer();
    }
}

// Returns 1 if the pointer state names this entity as hovered after the move, and 0 otherwise or
// when the entity is null.
int CGameBaseSystem::MoveEntity(CResourceObject* entity, int x, int y) {
    if (!entity) {
        WriteLog("物体移动错误，一个不存在的物体");
        return 0;
    }
    entity->MoveTo(x, y);
    entity->UpdateResourceObject();
    // The test uses the new position: when the entity has moved away from a resting pointer, the
    // hover state has to be worked out again.
    if (entity->GetPickable() && !PointerInside(*entity) && m_mouse) m_mouse->RetestPointer();
    const MouseEventRecord* pointer = GetPointerState();
    return pointer && pointer->hoveredId == entity->GetId() ? 1 : 0;
}

void CGameBaseSystem::SetBackgroundImage(const ImageRef& image) {
    if (IScreenRenderer* renderer = GetScreenRenderer()) {
        renderer->SetBackgroundImage(image.imageId, image.sourceX, image.sourceY, image.width, image.height, 1);
    }
}

void CGameBaseSystem::SetBackgroundColor(COLORREF color) {
    if (IScreenRenderer* renderer = GetScreenRenderer()) {
        // The mode is set together with the colour, so the call works whichever background mode
        // was in use before.
        renderer->SetBackgroundMode(4);
        renderer->SetBackgroundColor(color, 1);
    }
}

void CGameBaseSystem::InvalidateScreen() {
    if (IScreenRenderer* renderer = GetScreenRenderer()) renderer->InvalidateAll();
}

void CGameBaseSystem::SetFullScreenRedraw(int on) {
    if (IScreenRenderer* renderer = GetScreenRenderer()) renderer->SetFullRedraw(on);
}

void CGameBaseSystem::SetFrameInterval(int ms) {
    // The interval is held both here and in the entity system, so it should be changed through
    // this method to keep the two equal.
    m_frameInterval = ms;
    m_entities.SetFrameInterval(ms);
}

void CGameBaseSystem::SetMouseEventHandler(int event, int code, DWORD target) {
    CControlRecord* control = m_mouse ? m_mouse->GetControlRecord() : nullptr;
    // Events run from 0 to 29. A value outside that range, or a missing mouse control, is logged
    // and changes nothing.
    if (event < 0 || event >= 30 || !control) {
        WriteLog("鼠标控件设置错误，不合理的状态值");
        return;
    }
    control->SetEventHandler(event, code, target, nullptr);
}

void CGameBaseSystem::SetLongPressTime(int ms) {
    if (m_mouse) m_mouse->SetLongPressTime(ms);
}

void CGameBaseSystem::FlushDisposeList() {
    std::vector<DWORD> ids;
    // The list is swapped out before the loop, so ids added to m_dispose while entities are being
    // destroyed wait for the next flush and do not disturb this one.
    ids.swap(m_dispose);
    for (DWORD id : ids) {
        // The running Applies are cancelled before the destroy Apply is asked for; in the other
        // order the cancel could take the destroy with it.
        CancelEntityApplies(id, 3, 1);
        CResourceObject* entity = m_entities.FindObject(id);
        // An entity on no layer takes no destroy Apply: it is destroyed at once instead.
        if (entity && !ApplyDestroy(entity, 0, 0, 0, nullptr)) m_entities.DestroyEntity(id);
    }
}

// ---- Popups ------------------------------------------------------------------------------------

CAdvancedButton* CGameBaseSystem::CreateAdvancedButton(int clickCode, int x, int y, int width, int height,
                                                       int visible) {
    auto* button = CreateEngineObject(m_entities, new CAdvancedButton());
    button->Create(clickCode, x, y, width, height, visible);
    return button;
}

CAdvancedButton* CGameBaseSystem::CreatePopupButton(int code, DWORD target, int x, int y, int width, int height,
                                                    int visible) {
    auto* button = CreateEngineObject(m_entities, new CAdvancedButton());
    // CreatePopup takes the target before the code, the reverse of this method's own parameters.
    button->CreatePopup(target, code, nullptr, x, y, width, height, visible);
    return button;
}

DWORD CGameBaseSystem::ShowPopupText(const char* text, DWORD flags, int duration, int x, int y, int width,
                                     int height, int okCode, int cancelCode, DWORD target) {
    // The record lives only for this call: ShowPopupRecord uses it at once, and what outlasts the
    // call is the canvas, whose id is returned. The result is 0 if no canvas could be made.
    auto record = std::make_unique<PopupRecord>();
    *record = PopupRecord{};
    record->flags = flags;
    const std::size_t length = text ? std::strlen(text) : 0;
    // The cut falls between whole GBK characters, so a two-byte character is not split. One byte
    // is left over, and as the record starts zeroed the text stays terminated.
    const std::size_t cut = text ? GbkPrefixLength(text, length, sizeof record->text - 1) : 0;
    if (cut) std::memcpy(record->text, text, cut);
    record->okCode = okCode;
    record->cancelCode = cancelCode;
    record->target = target;
    record->duration = duration;
    record->width = width;
    record->height = height;
    // The value -1000 asks for the middle of the screen: at a width of 800, x becomes 400. It
    // cannot be used as a real position.
    if (x == -1000) x = GetScreenWidth() / 2;
    if (y == -1000) y = GetScreenHeight() / 2;
    CCanvasResource* canvas = CreateNamedCanvas(4, x, y, width, height, 0xFF00FF, "");
    if (!canvas) return 0;
    record->canvasId = canvas->GetId();
    ShowPopupRecord(*record);
    canvas->SetAlpha(0.1);
    ShowEntity(canvas, 1);
    // The fade-out step shrinks as the duration grows: 1000 gives -0.1, 2000 gives -0.05 and 10000
    // gives -0.01. Below 1000 it stays at -0.1 and above 10000 at -0.01.
    double fade = -0.1;
    if (duration > 10000) fade = -0.01;
    else if (duration >= 1000) fade = -100.0 / duration;
    if (flags) {
        ApplyFade(canvas, 0.1, 1.0, 0, 0, 0, nullptr, 0, 0);
        const DWORD out = ApplyFade(canvas, fade, 0.0, 0, 0, 0, nullptr, 0, 0);
        // A popup with flags waits for an answer, so its fade-out is prepared but paused at once
        // and does not run by itself.
        PauseApply(out, 0);
    } else {
        // A popup without flags closes by itself: the fade to 1.0 and the fade back to 0.0 share
        // one new sequence id.
        const DWORD sequence = NewSequenceId();
        ApplyFade(canvas, 0.1, 1.0, sequence, 0, 0, nullptr, 0, 0);
        ApplyFade(canvas, fade, 0.0, sequence, 0, 0, nullptr, 1, 0);
    }
    return record->canvasId;
}

void CGameBaseSystem::ShowPopupRecord(const PopupRecord& record) {
    CCanvasResource* canvas = AsKind<CCanvasResource>(m_entities.FindObject(record.canvasId));
    ITextRenderer* text = GetTextRenderer();
    if (!canvas) return;
    // The order falls between 10000 and 19999. The buttons below are placed one above this value,
    // so it must be set before they are made.
    canvas->SetZOrder(10000 + static_cast<int>(EngineRandom().Next() % 10000));
    canvas->SetBaseColor(255);
    canvas->SetTextRenderer(text, 1);
    // Without a text renderer a line height of 20 stands in, as the size and the button positions
    // depend on it.
    const int line = text ? text->GetLineHeight() : 20;
    canvas->FitToText(record.text);
    // The pixel record is fetched after FitToText, so its width and height are those that the text
    // needs.
    CanvasRecord* pixels = canvas->Record();
    if (!pixels) return;
    // Two more lines are added to leave room below the text for a row of buttons.
    if (record.flags & (kPopupOk | kPopupCancel)) canvas->SetSize(pixels->width, pixels->height + 2 * line);
    // The qualified name calls the base class's SetSize directly, bypassing any version of the
    // canvas's own.
    canvas->CResourceObject::SetSize(pixels->width, pixels->height + line);
    canvas->SetBaseColor(0x3FC069);
    canvas->SetTextColor(0xFFFFFF);
    canvas->DrawText(0, 0, record.text);
    canvas->DrawBorder(0);
    canvas->UpdateResourceObject();
    if (CControlRecord* control = m_entities.ApplyControl(canvas->GetId(), 0x90)) {
        control->SetEventHandlerOffset(10, 35, 0, nullptr);
    }
    struct Button {
        int code;
        const char* caption;
        int x;
    };
    // At most two buttons are made, so the array is large enough for either branch below.
    Button buttons[2];
    int count = 0;
    const int left = canvas->GetLeft(), width = canvas->GetWidth();
    if ((record.flags & kPopupOk) && (record.flags & kPopupCancel)) {
        // Two buttons stand at one third and two thirds of the width: with left at 100 and width
        // 300 their centres are at 200 and 300. A single OK button takes the canvas's own x.
        buttons[count++] = {record.okCode, "确定", left + width / 3};
        buttons[count++] = {record.cancelCode, "取消", left + 2 * width / 3};
    } else if (record.flags & kPopupOk) {
        buttons[count++] = {record.okCode, "确定", canvas->GetX()};
    }
    for (int i = 0; i < count; ++i) {
        const Button& b = buttons[i];
        // The button is two lines high and centred one line above the canvas's bottom, so its
        // lower edge meets that bottom. With a line of 20 it measures 60 x 40.
        CAdvancedButton* button =
            CreatePopupButton(b.code, record.target, b.x, canvas->GetBottom() - line, 3 * line, 2 * line, 1);
        button->SetFillColor(0xFFFFFF, 0);
        button->SetBorderColor(0, 0);
        button->SetText(b.caption, 0, 0, 1, 0);
        if (CResourceObject* entity = button->Entity()) {
            entity->SetZOrder(canvas->GetZOrder() + 1);
            entity->UpdateResourceObject();
            // As a child of the canvas, the button's entity is tied to the popup and need not be
            // tracked here.
            canvas->AddChildObject(entity, 0x1802F);
        }
        button->SetClosesPopup(1);
    }
}

void CGameBaseSystem::ShowSystemStats() {
    IResourceManager* manager = GetResourceManager();
    const CScriptHost* scripts = GetOwnScriptHost();
    // The order must match the labels in the format string below. Counts that come from a missing
    // manager or script host are shown as 0.
    const int values[11] = {
        m_entities.GetEntityCount(), m_entities.GetControlCount(), m_entities.GetAnimationCount(),
        manager ? manager->GetResourceCount() : 0, manager ? manager->GetPaletteCount() : 0,
        m_entities.GetCoreObjectCount(), manager ? static_cast<int>(manager->GetBlockMemoryTotal()) : 0,
        m_entities.GetMessageCount(), manager ? manager->GetSampleCount() : 0,
        scripts ? scripts->GetLoadedScriptCount() : 0, scripts ? scripts->GetRunningScriptCount() : 0,
    };
    // In a COLORREF red is the lowest byte, so 255 is pure red.
    const int red = 255, white = 0xFFFFFF;
    char text[1024];
    // Each label uses three arguments: the red colour, the value, and white to switch back. A new
    // statistic needs its label, its three arguments and a larger values array together.
    std::snprintf(text, sizeof text,
                  "<rightmargin=20;leftmargin=20> 实体：<color=%d>%d<color=%d;break> 控件：<color=%d>%d<color=%d;break>"
                  " 动画申请：<color=%d>%d<color=%d;break> 资源：<color=%d>%d<color=%d;break>"
                  " 调色板：<color=%d>%d<color=%d;break> 核心类：<color=%d>%d<color=%d;break>"
                  " 系统内存：<color=%d>%d<color=%d;break> 消息：<color=%d>%d<color=%d;break>"
                  " 音效：<color=%d>%d<color=%d;break> 加载脚本：<color=%d>%d<color=%d;break>"
                  " 运行脚本：<color=%d>%d<color=%d;break>",
                  red, values[0], white, red, values[1], white, red, values[2], white, red, values[3], white, red,
                  values[4], white, red, values[5], white, red, values[6], white, red, values[7], white, red,
                  values[8], white, red, values[9], white, red, values[10], white);
    ShowPopupText(text, kPopupOk, 1000, -1000, -1000, 100, 80, 0, 0, 0);
}

void CGameBaseSystem::ShowGameSettings() {
    const int red = 255, white = 0xFFFFFF;
    char text[512];
    // Again three arguments go to a value, 15 for the five shown, and they must stay in the order
    // of the labels.
    std::snprintf(text, sizeof text,
                  "屏幕逻辑宽度:/c(%d)%d/c(%d)/n 屏幕逻辑高度:/c(%d)%d/c(%d)/n\t屏幕设备宽度:/c(%d)%d/c(%d)/n"
                  " 屏幕设备高度:/c(%d)%d/c(%d)/n 鼠标移动速度:/c(%d)%d/c(%d)/n",
                  red, m_logicalWidth, white, red, m_logicalHeight, white, red, m_deviceWidth, white, red,
                  m_deviceHeight, white, red, m_mouseSpeed, white);
    ShowPopupText(text, kPopupOk, 1000, -1000, -1000, 100, 80, 0, 0, 0);
}
