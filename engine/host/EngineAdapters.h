// The engine core's services served by the real pieces: the resource manager (with the shared
// text renderer), the sprite drawing routines and the text fitting.
#pragma once

#include "engine/base/EngineServices.h"
#include "engine/resources/ResourceManager.h"
#include "engine/text/TextRenderer.h"

class CEngineResources : public IResourceManager {
public:
    explicit CEngineResources(CResourceManager& manager);
    ~CEngineResources() override;

    CResourceManager& Manager() { return m_manager; }

    int AddRef() override { return m_manager.AddRef(); }
    void ReleaseResources() override { m_manager.ReleaseResources(); }
    // The host also compiles every script resource the manager loads from now on.
    void SetScriptHost(CScriptHost* host) override;
    CScriptHost* GetScriptHost() override { return m_scriptHost; }
    ITextRenderer* GetTextRenderer() override { return &m_text; }
    DWORD RegisterFile(const char* file, const char* name, const char* kind, int preload, int relative) override;
    DWORD FindImageId(const char* name) override { return name ? m_manager.FindImageId(name) : 0; }
    ImageRes* GetImageByName(const char* name) override { return name ? m_manager.GetImageByName(name) : nullptr; }
    ImageRes* GetImageById(DWORD id) override;
    void* GetResourceData(DWORD id) override { return m_manager.GetResourceData(id); }
    int LoadPack(const char* path, DWORD typeFilter, int preload) override;
    int SetResourceFolder(const char* folder) override { return m_manager.SetResourceFolder(folder ? folder : ""); }
    const char* GetResourceFolder() override { return m_manager.GetResourceFolder().c_str(); }
    int LoadCursorFile(const char* file, const char* name, int flag) override;
    void* GetCursor(const char* name) override { return name ? m_manager.GetCursor(name) : nullptr; }
    int LoadGlobalPalette(const char* file, int flag) override;
    DWORD NewResourceId() override { return m_manager.NewResourceId(); }
    DWORD FreeBlock(void* block) override { return m_manager.FreeBlock(static_cast<BYTE*>(block)); }
    int GetResourceCount() override { return m_manager.GetResourceCount(); }
    int GetPaletteCount() override { return m_manager.GetPaletteCount(); }
    DWORD GetBlockMemoryTotal() override { return m_manager.GetBlockMemoryTotal(); }
    int GetSampleCount() override { return m_manager.GetSampleCount(); }

private:
    CResourceManager& m_manager;
    CTextRenderer m_text;
    CScriptHost* m_scriptHost = nullptr;
};

class CEngineDrawing : public IEngineDrawing {
public:
    void DrawSprite(const PixelBuffer& target, SpriteGeometry& geometry, const ImageRes& image, int sourceX,
                    int sourceY, int width, int height, double opacity, COLORREF backColor) override;
    DWORD* ScaleNearest(const DWORD* pixels, int rowLength, int pictureHeight, int sourceX, int sourceY, int width,
                        int height, int newWidth, int newHeight) override;
    std::uint64_t FitTextInBox(int width, int height, char* text, TextStyle* style, int marginX, int marginY,
                               int size) override;
    ITextRenderer* NewTextRenderer() override;
    void DeleteTextRenderer(ITextRenderer* renderer) override;
};

// Installs the process-wide services over the process-wide resource manager once; later calls
// do nothing. The fatal-error hook of the manager runs `stop` first (the engine's timer).
void InstallEngineServices();
void SetEngineFatalStop(std::function<void()> stop);
