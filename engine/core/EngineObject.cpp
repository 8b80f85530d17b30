/*
 * Gives engine objects one set of calls onto the entity system, the resource manager, the screen
 * renderer and the mouse control. Event and cancel requests are packed by Defer into a record and
 * queued, while the Apply creators fill an ApplyParams and hand it to AddCreatedApply, which adds
 * it at once. Resource calls ask for the manager anew each time, and factory calls create an
 * object by its kind, set it up and then attach it to a layer. Without a system or manager these
 * calls give 0 or null, or do nothing.
 */
#include "engine/core/EngineObject.h"

#include "engine/core/ApplySteps.h"
#include "engine/base/EnginePlatform.h"
#include "engine/base/EngineFiles.h"
#include "utility/base/NameHash.h"
#include "engine/core/EntityKinds.h"
#include "engine/core/MouseControl.h"
#include "engine/resources/ImageRes.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// Shared by the whole process. While it is null, LoadImageFolder lists folders with
// ListFolderFiles.
FolderLister g_lister = nullptr;

// Can be null, so callers test the result before using it.
IResourceManager* Manager() { return GetEngineResourceManager(); }

ImageRes* ImageById(DWORD id) {
    IResourceManager* m = Manager();
    return m && id ? m->GetImageById(id) : nullptr;
}

ImageRef* FrameRef(ImageRef* out, DWORD id, const ImageRes* image, int frame) {
    *out = ImageRef{};
    if (!image || image->frameCount == 0) return out;
    // Wraps the frame number in both directions, since % alone keeps the sign of a negative one:
    // with 4 frames, 5 gives 1 and -1 gives 3. Frames are stacked top to bottom, so f times the
    // height is the frame's first row.
    int f = ((frame % image->frameCount) + image->frameCount) % image->frameCount;
    *out = ImageRef{id, 0, f * image->height, image->width, image->height, image->pixels};
    return out;
}

}  // namespace

void SetFolderLister(FolderLister lister) { g_lister = lister; }

// Handles nothing, yet returns 1 so that the sender may still free the data.
int CEngineObject::OnEvent(EngineMessage*) { return 1; }

// ---- Identity and services ---------------------------------------------------------------------

int CCoreObject::Release() {
    if (!m_system) return 0;
    // An object with a control goes away through that control's id; only one without a control is
    // taken out of the registry directly. Callers must not touch the object afterwards.
    if (m_control) return m_system->DeleteControl(m_control->id);
    m_system->UnregisterCoreObject(this);
    return 1;
}

void CCoreObject::SetSystemCursor(const char* name) {
    CMouseControl* mouse = GetMouseControl();
    // The call is virtual, so if the mouse control itself ended up in this base version,
    // forwarding to it would come straight back here without end. The test against this stops
    // that.
    if (mouse && mouse != this) mouse->SetSystemCursor(name);
}

void CCoreObject::SetCursorFile(const char* name) {
    CMouseControl* mouse = GetMouseControl();
    if (mouse && mouse != this) mouse->SetCursorFile(name);
}

ITextRenderer* CCoreObject::GetTextRenderer() const { return Manager() ? Manager()->GetTextRenderer() : nullptr; }
CScriptHost* CCoreObject::GetScriptHost() const { return Manager() ? Manager()->GetScriptHost() : nullptr; }
void* CCoreObject::GetResourceData(DWORD id) const { return Manager() ? Manager()->GetResourceData(id) : nullptr; }

CMouseControl* CCoreObject::GetMouseControl() const {
    if (!m_system) return nullptr;
    // Looked up by id on each call instead of being kept, so a control that is no longer found
    // gives null and not a stale pointer. The dynamic_cast also gives null when the owner is some
    // other type.
    CControlRecord* control = m_system->FindControl(m_system->GetMouseControlId());
    return control ? dynamic_cast<CMouseControl*>(control->owner) : nullptr;
}

const MouseEventRecord* CCoreObject::GetPointerState() const {
    CMouseControl* mouse = GetMouseControl();
    // Points at the record the mouse control refers to, not at a copy, so it should not be held on
    // to.
    return mouse ? &mouse->Record() : nullptr;
}

// ---- View --------------------------------------------------------------------------------------

void CCoreObject::SetViewCenter(int x, int y) {
    if (IScreenRenderer* r = GetScreenRenderer()) r->SetViewCenter(x, y, 1);
}

ViewRect* CCoreObject::GetViewRect(ViewRect* out) const {
    *out = ViewRect{};
    // The rectangle was cleared first, so without a renderer the caller reads zeros, and
    // GetScreenWidth and GetScreenHeight return 0.
    if (IScreenRenderer* r = GetScreenRenderer()) r->GetViewRect(out);
    return out;
}

int CCoreObject::GetScreenWidth() const {
    ViewRect v;
    return GetViewRect(&v)->width;
}

int CCoreObject::GetScreenHeight() const {
    ViewRect v;
    return GetViewRect(&v)->height;
}

// ---- Messages ----------------------------------------------------------------------------------

int CCoreObject::SendToParent(int code, void* data) {
    if (!m_system || !m_control || !m_control->parentId) return 0;
    return m_system->SendEngineMessage(m_control->parentId, code, data, 0);
}

int CCoreObject::SendToControl(int code, void* data, DWORD target, int mode) {
    return m_system ? m_system->SendEngineMessage(target, code, data, mode) : 0;
}

int CCoreObject::DispatchMessageRecord(const EngineMessage* message, int mode) {
    if (!message || !m_system) return 0;
    return m_system->DispatchMessage(*message, mode);
}

// ---- Events ------------------------------------------------------------------------------------

void CCoreObject::Defer(DWORD code, DWORD target, DWORD sequence, DWORD level, int drop, DWORD marker) {
    // One record type serves each deferred operation, so fields are reused: flags carries the
    // operation code, successor the target id and paused the drop mode. The caller must have
    // checked m_system, which is used here without a test.
    ApplyRecord op;
    op.flags = code;
    op.successor = target;
    // Only the begin and start operations have an Event as their target. For the others the target
    // is an entity id, an Apply id or 0, so eventId stays 0.
    op.eventId = (code == kDeferBeginEvent || code == kDeferStartEvent) ? target : 0;
    op.sequence = sequence;
    op.level = level;
    op.paused = drop;
    op.pauseMarker = marker;
    m_system->QueueDeferred(op);
}

DWORD CCoreObject::BeginEvent() {
    if (!m_system) return 0;
    // The id is made at once so the caller can use it right away, although the begin operation
    // itself still waits in the queue.
    DWORD id = m_system->CreateEvent();
    Defer(kDeferBeginEvent, id, 0, 0, 0, 0);
    return id;
}

DWORD CCoreObject::ChainEvent() {
    if (!m_system) return 0;
    Defer(kDeferChainEvent, 0, 0, 0, 0, 0);
    // A fixed non-zero result, not an id made by the system: it tells the caller only that the
    // operation was queued. EndEvent and PauseApply return the same.
    return 999999;
}

DWORD CCoreObject::EndEvent() {
    if (!m_system) return 0;
    Defer(kDeferEndEvent, 0, 0, 0, 0, 0);
    return 999999;
}

void CCoreObject::StartEvent(DWORD eventId) {
    if (m_system) Defer(kDeferStartEvent, eventId, 0, 0, 0, 0);
}

DWORD CCoreObject::CreateEvent() { return m_system ? m_system->CreateEvent() : 0; }
DWORD CCoreObject::NewSequenceId() { return m_system ? m_system->NewEventId() : 0; }

void CCoreObject::CancelSequence(DWORD sequence, DWORD level, int dropMode) {
    if (m_system) Defer(kDeferCancel, 0, sequence, level, dropMode, 0);
}

void CCoreObject::CancelEntityApplies(DWORD entityId, DWORD level, int dropMode) {
    // The entity id travels in the target slot and the sequence is 0, the reverse of
    // CancelSequence.
    if (m_system) Defer(kDeferCancelEntity, entityId, 0, level, dropMode, 0);
}

DWORD CCoreObject::PauseApply(DWORD applyId, DWORD marker) {
    if (!m_system) return 0;
    Defer(kDeferPauseApply, applyId, 0, 0, 0, marker);
    return 999999;
}

// ---- Apply creators ----------------------------------------------------------------------------

DWORD CCoreObject::AddCreatedApply(CResourceObject* entity, const ApplyParams& params, ApplyStep step,
                                   DWORD sequence, DWORD flags) {
    if (!m_system) return 0;
    // ApplyWait and ApplyTick pass no entity, and their Apply is added under entity id 0.
    DWORD id = entity ? entity->GetId() : 0;
    // A non-zero sequence takes the block form; 0 means the Apply belongs to no sequence.
    if (sequence) return m_system->AddApplyBlock(id, params, step, sequence, flags, 0, 2);
    return m_system->AddApply(id, params, step, sequence, flags, 0, 2);
}

namespace {
// value x 100 truncated toward zero, held inside the int range (NaN gives 0).
std::int32_t Hundredths(double value) {
    double h = value * 100;
    // NaN is the one value that differs from itself. It and the limits are tested before the cast,
    // because converting a double that does not fit an int is undefined.
    if (!(h == h)) return 0;
    if (h >= 2147483647.0) return INT32_MAX;
    if (h <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(h);
}

DWORD IntervalOr(CEntitySystem* system, int interval) {
    // The 30 only stands in while there is no system, and then AddCreatedApply returns 0 anyway,
    // so no Apply runs with it.
    return interval > 0 ? static_cast<DWORD>(interval) : static_cast<DWORD>(system ? system->GetFrameInterval() : 30);
}
}  // namespace

DWORD CCoreObject::ApplyMove(CResourceObject* entity, DWORD sequence, int targetX, int targetY, double speed,
                             int interval, const EngineMessage& done) {
    if (!entity) return 0;
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, interval), done.code, done.data, done.target);
    p.targetX = targetX;
    p.targetY = targetY;
    // The parameters are whole numbers, so the speed is handed to MoveStep in hundredths: 2.5
    // becomes 250.
    p.param1 = Hundredths(speed);
    return AddCreatedApply(entity, p, MoveStep, sequence, 0);
}

DWORD CCoreObject::ApplyWait(int duration, DWORD sequence, const EngineMessage& done) {
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, 0), done.code, done.data, done.target);
    // A negative duration is raised to 0, since as a DWORD -1 would become 4294967295, a wait that
    // practically never ends.
    p.duration = static_cast<DWORD>(duration < 0 ? 0 : duration);
    return AddCreatedApply(nullptr, p, WaitStep, sequence, 0);
}

DWORD CCoreObject::ApplyTick(int interval, DWORD sequence, const EngineMessage& done) {
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, interval), done.code, done.data, done.target);
    return AddCreatedApply(nullptr, p, TickStep, sequence, 0);
}

DWORD CCoreObject::ApplyAnimate(CPictureResource* picture, int mode, int countOrTime, int startFrame,
                                DWORD sequence, const EngineMessage& done) {
    if (!picture || mode < 0 || mode > 3) return 0;
    // The picture jumps to the start frame now, before the Apply exists, and stays there even if
    // none is created. SetFrame's result becomes the interval, or the frame interval if it is 0 or
    // less.
    int delay = picture->SetFrame(startFrame);
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, delay), done.code, done.data, done.target);
    p.param1 = mode;
    p.param2 = countOrTime;
    if (mode == 0 && countOrTime != -1) {
        long long loop = picture->GetTotalDuration();
        long long before = picture->GetFrame() > 0 ? picture->GetDurationRange(0, picture->GetFrame()) : 0;
        long long d = static_cast<long long>(countOrTime) * countOrTime * loop - before;
        p.duration = static_cast<DWORD>(d < 0 ? 0 : (d > 0x7FFFFFFF ? 0x7FFFFFFF : d));
    }
    return AddCreatedApply(picture, p, FramePlayStep, sequence, 0);
}

DWORD CCoreObject::ApplyDestroy(CResourceObject* entity, DWORD sequence, const EngineMessage& done) {
    if (!entity) return 0;
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, 0), done.code, done.data, done.target);
    // The flag is the one ApplyShow and ApplyFade also pass when destroyWhenDone is set.
    return AddCreatedApply(entity, p, DestroyStep, sequence, kApplyDestroyTarget);
}

DWORD CCoreObject::ApplyShow(CResourceObject* entity, int show, DWORD sequence, int interval,
                             const EngineMessage& done, bool destroyWhenDone) {
    if (!entity) return 0;
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, interval), done.code, done.data, done.target);
    p.param1 = show;
    return AddCreatedApply(entity, p, ShowStep, sequence, destroyWhenDone ? DWORD{kApplyDestroyTarget} : DWORD{0});
}

DWORD CCoreObject::ApplyFade(CResourceObject* entity, double step, double targetOpacity, DWORD sequence,
                             int interval, const EngineMessage& done, bool destroyWhenDone) {
    if (!entity) return 0;
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, interval), done.code, done.data, done.target);
    // Step and target are both cut to hundredths, so 0.5 becomes 50 and a step smaller than 0.01
    // reaches FadeStep as 0.
    p.param1 = Hundredths(step);
    p.param2 = Hundredths(targetOpacity);
    return AddCreatedApply(entity, p, FadeStep, sequence, destroyWhenDone ? DWORD{kApplyDestroyTarget} : DWORD{0});
}

DWORD CCoreObject::ApplyResize(CResourceObject* entity, int width, int height, int targetWidth, int targetHeight,
                               int stepX, int stepY, DWORD sequence, int interval, const EngineMessage& done) {
    if (!entity) return 0;
    ApplyParams p;
    InitApplyParams(&p, IntervalOr(m_system, interval), done.code, done.data, done.target);
    p.param1 = targetWidth;
    p.param2 = targetHeight;
    p.param3 = stepX;
    p.param4 = stepY;
    // The starting size is applied at once, ahead of the first step, so the entity does not show
    // its old size meanwhile. It remains changed even when no Apply is created.
    entity->SetSize(width, height);
    entity->UpdateResourceObject();
    return AddCreatedApply(entity, p, ResizeStep, sequence, 0);
}

// ---- Resources ---------------------------------------------------------------------------------

ImageRef* CCoreObject::GetImageFrameById(ImageRef* out, DWORD imageId, int frame) const {
    // An id of 0 or an unknown image leaves out cleared; out itself is returned in each case.
    return FrameRef(out, imageId, ImageById(imageId), frame);
}

ImageRef* CCoreObject::GetImageFrame(ImageRef* out, const char* name, int frame) const {
    IResourceManager* m = Manager();
    ImageRes* image = m && name ? m->GetImageByName(name) : nullptr;
    return FrameRef(out, image ? image->id : 0, image, frame);
}

int CCoreObject::SetResourceFolder(const char* folder) {
    IResourceManager* m = Manager();
    if (!m) return 0;
    const std::string& program = GetProgramFolder();
    char separator = program.empty() ? '\\' : program.back();
    return m->SetResourceFolder((program + (folder ? folder : "") + separator).c_str());
}

int CCoreObject::LoadPack(const char* path, int preload, const char* typeText) {
    IResourceManager* m = Manager();
    return m && path ? m->LoadPack(path, typeText ? RSHash(typeText) : 0, preload) : 0;
}

DWORD CCoreObject::RegisterImage(const char* file, int relative, const char* name, COLORREF key, int preload) {
    IResourceManager* m = Manager();
    if (!m || !file) return 0;
    DWORD id = m->RegisterFile(file, name, ".imge", preload, relative);
    if (!id || key == kEngineNoColor) return id;
    ImageRes* image = ImageById(id);
    // The key is worked into the pixels themselves, so an image that has none in memory returns
    // here without it.
    if (!image || !image->pixels) return id;
    image->flags |= kImageTransparent;
    // Covers the pixels of all frames, with a frame count of 0 taken as 1. Casting the width first
    // makes the whole product size_t, so it cannot overflow an int.
    std::size_t count = static_cast<std::size_t>(image->width) * image->height *
                        (image->frameCount > 0 ? image->frameCount : 1);
    if (image->HasPalette()) {
        PaletteRes palette{};
        palette.Set(image->palette, image->paletteCount ? image->paletteCount : 256, "");
        // Palette pixels hold an index and not a colour, so the key becomes the index of the
        // nearest palette entry.
        image->key = static_cast<DWORD>(palette.NearestIndex(key));
        // With alpha, each pixel is two bytes, index then alpha. The size test keeps the loop
        // inside the buffer.
        if ((image->flags & kImageAlpha) && image->pixelBytes >= count * 2) {
            for (std::size_t i = 0; i < count; ++i) {
                BYTE* px = image->pixels + i * 2;
                if (px[0] == image->key) {
                    px[1] = 0;
                } else if (px[1] == 0) {
                    px[1] = 255;
                }
            }
        }
    } else if (image->pixelBytes >= count * 4) {
        // From here on alpha counts, so pixels other than the key that hold alpha 0 are raised to
        // 255 below; otherwise they would vanish along with the key.
        image->flags |= kImageAlpha;
        image->key = key;
        for (std::size_t i = 0; i < count; ++i) {
            BYTE* px = image->pixels + i * 4;  // blue, green, red, alpha
            if (px[2] == GetRValue(key) && px[1] == GetGValue(key) && px[0] == GetBValue(key)) {
                px[3] = 0;
            } else if (px[3] == 0) {
                px[3] = 255;
            }
        }
    }
    return id;
}

DWORD CCoreObject::FindOrRegisterImage(const char* file, const char* name, int, int preload) {
    IResourceManager* m = Manager();
    if (!m || !file) return 0;
    std::string resourceName = name ? name : GetFileBaseName(file);
    // The name alone decides: if it is already registered, its id is returned even when file is a
    // different one.
    if (DWORD id = m->FindImageId(resourceName.c_str())) return id;
    return m->RegisterFile(file, resourceName.c_str(), ".imge", preload, 1);
}

int CCoreObject::LoadImageFolder(const char* folder, int relative) {
    IResourceManager* m = Manager();
    if (!m || !folder) return 0;
    // Copied into a string because the SetResourceFolder call below may change the text behind the
    // manager's pointer.
    std::string kept = m->GetResourceFolder() ? m->GetResourceFolder() : "";
    std::string path = GetProgramFolder() + folder;
    std::vector<std::string> files = g_lister ? g_lister(path) : ListFolderFiles(path);
    SetResourceFolder(folder);
    int registered = 0;
    for (const std::string& name : files) {
        // Without this test size() - 3 would wrap around to a huge position and substr would
        // throw.
        if (name.size() < 3) continue;
        std::string tail = name.substr(name.size() - 3);
        // tolower is undefined for negative values, which plain char can hold for non-ASCII
        // letters, hence the cast to unsigned char.
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail != "pps") continue;
        std::string file = GetFileBaseName(name.c_str()) + ".pps";
        if (RegisterImage(file.c_str(), relative, nullptr, kEngineNoColor, 1)) ++registered;
    }
    // Goes to the manager directly, because kept is already a whole path and this class's
    // SetResourceFolder would put the program folder in front of it.
    m->SetResourceFolder(kept.c_str());
    return registered;
}

int CCoreObject::RegisterPalette(const char* file, int flag) {
    IResourceManager* m = Manager();
    return m && file ? m->LoadGlobalPalette(file, flag) : 0;
}

int CCoreObject::RegisterCursor(const char* file, const char* name, int flag) {
    IResourceManager* m = Manager();
    if (!m || !file) return 0;
    // An empty name falls back to the file's base name just as null does.
    std::string cursorName = name && *name ? name : GetFileBaseName(file);
    return m->LoadCursorFile(file, cursorName.c_str(), flag);
}

DWORD CCoreObject::RegisterScript(const char* file, int preload, int relative) {
    IResourceManager* m = Manager();
    return m && file ? m->RegisterFile(file, nullptr, ".script", preload, relative) : 0;
}

// ---- Factory wrappers --------------------------------------------------------------------------

CPictureResource* CCoreObject::CreatePicture(int layer, int x, int y, DWORD imageId, int sourceX, int sourceY,
                                             int width, int height, int, const char* name, COLORREF backColor) {
    if (!m_system) return nullptr;
    // Each missing side is filled in on its own: 0 x 20 with a 64 x 32 image gives 64 x 20. The
    // image's height is that of one frame, so a picture sized this way shows a single frame.
    if (imageId && (width <= 0 || height <= 0)) {
        if (ImageRes* image = ImageById(imageId)) {
            if (width <= 0) width = image->width;
            if (height <= 0) height = image->height;
        }
    }
    // The cast is unchecked and relies on kKindPicture making a CPictureResource; the two must
    // stay in step.
    auto* picture = static_cast<CPictureResource*>(
        m_system->CreateResourceObject(kKindPicture, name, x, y, width, height, 0.0, 1, 0, 1.0));
    picture->SetImage(imageId, sourceX, sourceY, width, height, backColor);
    picture->AttachToLayer(GetScreenRenderer(), layer);
    return picture;
}

CResourceObject* CCoreObject::CreateNodeObject(int layer, const char* name) {
    if (!m_system) return nullptr;
    CResourceObject* node = m_system->CreateResourceObject(kKindNode, name, 0, 0, 0, 0, 0.0, 0, 0, 1.0);
    node->AttachToLayer(GetScreenRenderer(), layer);
    return node;
}

CCanvasResource* CCoreObject::CreateNamedCanvas(int layer, int x, int y, int width, int height, COLORREF color,
                                                const char* name) {
    if (!m_system) return nullptr;
    auto* canvas = static_cast<CCanvasResource*>(
        m_system->CreateResourceObject(kKindCanvas, name, x, y, width, height, 0.0, 1, 0, 1.0));
    if (!canvas->Create(width, height, 0, color)) {
        // The entity system already holds the canvas at this point, so a failed Create has to
        // destroy it by id; returning null alone would leave it behind with no one to release it.
        // It joins a layer only after Create succeeds.
        m_system->DestroyEntity(canvas->GetId());
        return nullptr;
    }
    canvas->AttachToLayer(GetScreenRenderer(), layer);
    canvas->SetTextRenderer(GetTextRenderer(), 0);
    return canvas;
}

CCanvasResource* CCoreObject::CreateCanvas(int layer, int x, int y, int width, int height, COLORREF color) {
    return CreateNamedCanvas(layer, x, y, width, height, color, "");
}

int CCoreObject::AttachChild(CResourceObject* parent, CResourceObject* child, DWORD flags) {
    return m_system ? m_system->AddChildEntity(parent, child, flags) : 0;
}
