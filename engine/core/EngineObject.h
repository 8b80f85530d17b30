// The root classes of every engine object.
//
// Names the game's code uses for operations here: GetEntityId = GetControlId, SendToEntity =
// SendToControl, CancelEvent = StartEvent (it releases the Event; its animations run on),
// AddToHideList / FlushHideList = the core's dispose list (which destroys), OnResume =
// OnScreenChanged, OnSpecialCommand = OnSpecialEffect.
#pragma once

#include "engine/core/EntitySystem.h"

#include <string>

class CResourceObject;
class CPictureResource;
class CCanvasResource;
class CMouseControl;
struct MouseEventRecord;

class CEngineObject {
public:
    CEngineObject() = default;
    virtual ~CEngineObject() = default;
    CEngineObject(const CEngineObject&) = delete;
    CEngineObject& operator=(const CEngineObject&) = delete;

    // Called right before the entity system deletes the object.
    virtual void OnRelease() {}
    // Releases what the object holds without deleting it.
    virtual void Destroy() {}
    // Receives an engine message; non-zero lets the sender free the data.
    virtual int OnEvent(EngineMessage* message);
    virtual void SetSystem(CEntitySystem* system) { m_system = system; }
    virtual void OnCreate() {}

    CEntitySystem* GetSystem() const { return m_system; }
    CControlRecord* GetControlRecord() const { return m_control; }
    void SetControlRecord(CControlRecord* control) { m_control = control; }

protected:
    CEntitySystem* m_system = nullptr;
    CControlRecord* m_control = nullptr;
};

// Builds an engine object by the one pattern: register, set the system, give it a control it
// owns, OnCreate. Returns the object (owned by the entity system).
template <typename T>
T* CreateEngineObject(CEntitySystem& system, T* object) {
    system.RegisterCoreObject(object);
    object->SetSystem(&system);
    CControlRecord* control = system.CreateControl();
    control->owner = object;
    object->SetControlRecord(control);
    object->OnCreate();
    return object;
}

class CCoreObject : public CEngineObject {
public:
    // Deletes the object through its control (or the registry).
    virtual int Release();
    virtual void SetSystemCursor(const char* name);
    virtual void SetCursorFile(const char* name);

    // ---- Identity and services ----
    DWORD GetControlId() const { return m_control ? m_control->id : 0; }
    DWORD GetBoundEntityId() const { return m_control ? m_control->entityId : 0; }
    IScreenRenderer* GetScreenRenderer() const { return m_system ? m_system->GetRenderer() : nullptr; }
    IResourceManager* GetResourceManager() const { return GetEngineResourceManager(); }
    ITextRenderer* GetTextRenderer() const;
    CScriptHost* GetScriptHost() const;
    void* GetResourceData(DWORD id) const;
    CMouseControl* GetMouseControl() const;
    const MouseEventRecord* GetPointerState() const;

    // ---- View ----
    void SetViewCenter(int x, int y);
    ViewRect* GetViewRect(ViewRect* out) const;
    int GetScreenWidth() const;
    int GetScreenHeight() const;

    // ---- Messages ----
    int SendToParent(int code, void* data);
    int SendToControl(int code, void* data, DWORD target, int mode);
    int DispatchMessageRecord(const EngineMessage* message, int mode);

    // ---- Events and deferred operations ----
    DWORD BeginEvent();
    DWORD ChainEvent();
    DWORD EndEvent();
    void StartEvent(DWORD eventId);
    DWORD CreateEvent();
    DWORD NewSequenceId();
    void CancelSequence(DWORD sequence, DWORD level, int dropMode);
    void CancelEntityApplies(DWORD entityId, DWORD level, int dropMode);
    DWORD PauseApply(DWORD applyId, DWORD marker);

    // ---- Apply creators ----
    // Each takes the message it sends when it completes (kNoMessage: none) and returns the Apply's
    // id, 0 when it was not created. An interval of 0 or less is the frame interval.
    DWORD ApplyMove(CResourceObject* entity, DWORD sequence, int targetX, int targetY, double speed,
                    int interval, const EngineMessage& done);
    DWORD ApplyWait(int duration, DWORD sequence, const EngineMessage& done);
    DWORD ApplyTick(int interval, DWORD sequence, const EngineMessage& done);
    DWORD ApplyAnimate(CPictureResource* picture, int mode, int countOrTime, int startFrame,
                       DWORD sequence, const EngineMessage& done);
    DWORD ApplyDestroy(CResourceObject* entity, DWORD sequence, const EngineMessage& done);
    DWORD ApplyShow(CResourceObject* entity, int show, DWORD sequence, int interval, const EngineMessage& done,
                    bool destroyWhenDone);
    DWORD ApplyFade(CResourceObject* entity, double step, double targetOpacity, DWORD sequence,
                    int interval, const EngineMessage& done, bool destroyWhenDone);
    DWORD ApplyResize(CResourceObject* entity, int width, int height, int targetWidth,
                      int targetHeight, int stepX, int stepY, DWORD sequence, int interval,
                      const EngineMessage& done);
    // The same with the message's code, data and target spread out (ApplyShow's message has no
    // target).
    DWORD ApplyMove(CResourceObject* entity, DWORD sequence, int targetX, int targetY, double speed,
                    int interval, int code, void* data, DWORD target) {
        return ApplyMove(entity, sequence, targetX, targetY, speed, interval, EngineMessage{code, data, target});
    }
    DWORD ApplyWait(int duration, int code, void* data, DWORD target, DWORD sequence) {
        return ApplyWait(duration, sequence, EngineMessage{code, data, target});
    }
    DWORD ApplyTick(int interval, int code, void* data, DWORD target, DWORD sequence) {
        return ApplyTick(interval, sequence, EngineMessage{code, data, target});
    }
    DWORD ApplyAnimate(CPictureResource* picture, int mode, int countOrTime, int startFrame,
                       DWORD sequence, int code, void* data, DWORD target) {
        return ApplyAnimate(picture, mode, countOrTime, startFrame, sequence, EngineMessage{code, data, target});
    }
    DWORD ApplyDestroy(CResourceObject* entity, DWORD sequence, DWORD target, int code, void* data) {
        return ApplyDestroy(entity, sequence, EngineMessage{code, data, target});
    }
    DWORD ApplyShow(CResourceObject* entity, int show, DWORD sequence, int interval, int code,
                    void* data, int destroyWhenDone) {
        return ApplyShow(entity, show, sequence, interval, EngineMessage{code, data, 0}, destroyWhenDone != 0);
    }
    DWORD ApplyFade(CResourceObject* entity, double step, double targetOpacity, DWORD sequence,
                    int interval, int code, void* data, int destroyWhenDone, DWORD target) {
        return ApplyFade(entity, step, targetOpacity, sequence, interval, EngineMessage{code, data, target},
                         destroyWhenDone != 0);
    }
    DWORD ApplyResize(CResourceObject* entity, int width, int height, int targetWidth,
                      int targetHeight, int stepX, int stepY, DWORD sequence, int interval, int code,
                      void* data, DWORD target) {
        return ApplyResize(entity, width, height, targetWidth, targetHeight, stepX, stepY, sequence, interval,
                           EngineMessage{code, data, target});
    }

    // ---- Resources ----
    ImageRef* GetImageFrameById(ImageRef* out, DWORD imageId, int frame) const;
    ImageRef* GetImageFrame(ImageRef* out, const char* name, int frame) const;
    int SetResourceFolder(const char* folder);
    int LoadPack(const char* path, int preload, const char* typeText);
    DWORD RegisterImage(const char* file, int relative, const char* name, COLORREF key, int preload);
    DWORD FindOrRegisterImage(const char* file, const char* name, int ignored, int preload);
    int LoadImageFolder(const char* folder, int relative);
    int RegisterPalette(const char* file, int flag);
    int RegisterCursor(const char* file, const char* name, int flag);
    DWORD RegisterScript(const char* file, int preload, int relative);

    // ---- Factory wrappers ----
    CPictureResource* CreatePicture(int layer, int x, int y, DWORD imageId, int sourceX, int sourceY,
                                    int width, int height, int ignored, const char* name,
                                    COLORREF backColor);
    CResourceObject* CreateNodeObject(int layer, const char* name);
    CCanvasResource* CreateNamedCanvas(int layer, int x, int y, int width, int height,
                                       COLORREF color, const char* name);
    CCanvasResource* CreateCanvas(int layer, int x, int y, int width, int height, COLORREF color);
    int AttachChild(CResourceObject* parent, CResourceObject* child, DWORD flags);

private:
    DWORD AddCreatedApply(CResourceObject* entity, const ApplyParams& params, ApplyStep step,
                          DWORD sequence, DWORD flags);
    void Defer(DWORD code, DWORD target, DWORD sequence, DWORD level, int drop, DWORD marker);
};

// Lists the plain files of a folder (for LoadImageFolder); replaceable in tests.
typedef std::vector<std::string> (*FolderLister)(const std::string& folder);
void SetFolderLister(FolderLister lister);
