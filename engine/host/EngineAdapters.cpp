/*
 * Passes the engine core's service calls on to the resource manager, the drawing functions and
 * text renderers. CEngineResources mostly screens out null arguments before forwarding, and
 * CEngineDrawing holds no state of its own. InstallEngineServices creates one of each and
 * registers them, after which the core reaches them through its service getters.
 */
#include "engine/host/EngineAdapters.h"

#include "utility/base/NameHash.h"
#include "engine/render/SpriteDraw.h"
#include "engine/script/ScriptHost.h"

// The font is chosen only if the shared renderer could be created.
CEngineResources::CEngineResources(CResourceManager& manager) : m_manager(manager) {
    if (m_text.Create()) {
        m_text.SelectFont(20, 400, "宋体", 0, 0);
    }
}

CEngineResources::~CEngineResources() { m_text.Destroy(); }

// The pointer is kept for GetScriptHost and also handed to the manager, so both refer to the same
// host.
void CEngineResources::SetScriptHost(CScriptHost* host) {
    m_scriptHost = host;
    m_manager.SetScriptHost(host);
}

DWORD CEngineResources::RegisterFile(const char* file, const char* name, const char* kind, int preload,
                                     int relative) {
    if (!file || !kind) return 0;
    return m_manager.RegisterFile(file, name, kind, preload, relative);
}

// GetResourceData returns an untyped pointer, so the entry's kind must be checked before the cast;
// an id of another kind gives null. The hash of the kind name is computed once.
ImageRes* CEngineResources::GetImageById(DWORD id) {
    static const DWORD kImageKind = RSHash(".imge");
    ResEntry* entry = id ? m_manager.GetResourceById(id) : nullptr;
    if (!entry || entry->kind != kImageKind) return nullptr;
    return static_cast<ImageRes*>(m_manager.GetResourceData(id));
}

int CEngineResources::LoadPack(const char* path, DWORD typeFilter, int preload) {
    return path ? m_manager.LoadPack(path, typeFilter, preload) : 0;
}

int CEngineResources::LoadCursorFile(const char* file, const char* name, int flag) {
    if (!file || !name) return 0;
    return m_manager.LoadCursorFile(file, name, flag) ? 1 : 0;
}

int CEngineResources::LoadGlobalPalette(const char* file, int flag) {
    return file && m_manager.LoadGlobalPalette(file, flag) ? 1 : 0;
}

// The leading :: here and in the methods below selects the global function; without it the method
// would call itself.
void CEngineDrawing::DrawSprite(const PixelBuffer& target, SpriteGeometry& geometry, const ImageRes& image,
                                int sourceX, int sourceY, int width, int height, double opacity,
                                COLORREF backColor) {
    ::DrawSprite(target, geometry, image, sourceX, sourceY, width, height, opacity, backColor);
}

DWORD* CEngineDrawing::ScaleNearest(const DWORD* pixels, int rowLength, int pictureHeight, int sourceX,
                                    int sourceY, int width, int height, int newWidth, int newHeight) {
    return ::ScaleNearest(pixels, rowLength, pictureHeight, sourceX, sourceY, width, height, newWidth, newHeight);
}

std::uint64_t CEngineDrawing::FitTextInBox(int width, int height, char* text, TextStyle* style, int marginX,
                                           int marginY, int size) {
    return ::FitTextInBox(width, height, text, style, marginX, marginY, size);
}

// The renderer belongs to the caller, who must return it through DeleteTextRenderer so that
// Destroy runs before the delete.
ITextRenderer* CEngineDrawing::NewTextRenderer() {
    auto* renderer = new CTextRenderer();
    renderer->Create();
    return renderer;
}

void CEngineDrawing::DeleteTextRenderer(ITextRenderer* renderer) {
    if (!renderer) return;
    renderer->Destroy();
    delete renderer;
}

namespace {
// A function-local static is constructed at first use, so the callback can be set before or after
// InstallEngineServices, whatever the order of static initialisation.
std::function<void()>& FatalStop() {
    static std::function<void()> stop;
    return stop;
}
}  // namespace

void InstallEngineServices() {
    if (GetEngineResourceManager()) return;
    // Static objects, because the registered pointers must stay valid after this function returns.
    static CEngineResources resources(CResourceManager::GetInstance());
    static CEngineDrawing drawing;
    SetEngineResourceManager(&resources);
    SetEngineDrawing(&drawing);
    // The hook looks the callback up when it fires, so a later SetEngineFatalStop still counts; an
    // empty callback is skipped.
    CResourceManager::GetInstance().SetFatalStopHook([] {
        if (FatalStop()) FatalStop()();
    });
}

void SetEngineFatalStop(std::function<void()> stop) { FatalStop() = std::move(stop); }
