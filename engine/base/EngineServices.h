// What the engine core needs of the renderer, the resource manager, the text renderer, the
// drawing routines and the sound manager. The rendering and resource libraries implement these
// interfaces; the core holds them by pointer and never depends on those libraries' code.
//
// Names the game's code uses for the same services: the layer-item operations below are the
// screen renderer's own names; `GetEntityId` is `CCoreObject::GetControlId` (see EngineObject.h).
#pragma once

#include "engine/base/EngineRecords.h"

#include <functional>
#include <vector>

class CScriptHost;

// The layer of the engine's controls; its focus stack is the keyboard focus.
constexpr int kControlLayer = 4;

// The screen renderer with its render layers 0 to 4. Owned by the entity system.
class IScreenRenderer {
public:
    virtual ~IScreenRenderer() = default;

    virtual void ReleaseGdi() = 0;
    // Sets up a screen of that logical size for the device (an HDC on Windows); the view is centred.
    virtual void InitScreen(void* deviceContext, int width, int height) = 0;
    // The same for a new size of a running screen: its background picture and flags stay.
    virtual void ResizeScreen(void* deviceContext, int width, int height) = 0;
    // Draws one frame into the target; 0 when drawn, -1 when nothing was dirty.
    virtual int Render(DWORD frameTime, void* deviceContext) = 0;
    virtual int SetDisplayMode(int mode) = 0;
    virtual int SetBackgroundMode(int mode) = 0;
    virtual int SetBackgroundColor(COLORREF color, DWORD flags) = 0;
    virtual int SetBackgroundImage(DWORD imageId, int sourceX, int sourceY, int width, int height,
                                   DWORD flags) = 0;
    virtual void SetFullRedraw(int on) = 0;
    virtual void SetViewCenter(int x, int y, int redrawBackground) = 0;
    virtual void ScrollView(int dx, int dy) = 0;
    virtual ViewRect* GetViewRect(ViewRect* out) = 0;
    virtual void InvalidateAll() = 0;
    virtual void InvalidateRect(int left, int top, int right, int bottom) = 0;

    // The changed flag: set when something was marked dirty; the core clears it after a frame.
    virtual int GetChangedFlag() const = 0;
    // Called whenever something becomes dirty while nothing was (the host wakes its frame loop).
    virtual void SetDirtyHook(std::function<void()> hook) { (void)hook; }
    // 1 when the next frame has something to draw.
    virtual int HasDirtyAreas() const { return 0; }
    virtual void ClearChangedFlag() = 0;
    // The dirty rectangles of the last frame.
    virtual const std::vector<RECT>& GetFrameDirtyRects() const = 0;

    // Adds a drawable to a layer with the owner value (the entity id); writes the view position
    // and the in-view bits into the geometry and keeps a pointer to it. Returns the key, 0 on
    // failure; keys start at 1 per layer.
    virtual DWORD AddLayerItem(int layer, const char* name, DWORD owner, int unused,
                               SpriteGeometry* geometry, double opacity, int shown,
                               ResourcePayload* payload) = 0;
    virtual void UpdateLayerItem(int layer, DWORD key, int shown, int unused, double opacity) = 0;
    virtual void UpdateLayerItemGeometry(int layer, DWORD key, int shown, int unused,
                                         double opacity, SpriteGeometry* geometry) = 0;
    virtual void RemoveLayerItem(int layer, DWORD key) = 0;
    // 1, or 0 when switching on a key the layer does not hold.
    virtual int SetLayerItemPickable(int layer, DWORD key, int on) = 0;
    // The owner value stored with the key, 0 when the layer has no such key.
    virtual DWORD GetLayerItemOwner(int layer, DWORD key) = 0;
    virtual POINT* ScreenToLayer(POINT* out, int layer, int x, int y) = 0;
    // The owner of the topmost pickable item under a screen point (layers 4, 3, 2, 1), 0 for none.
    virtual DWORD HitTest(int x, int y) = 0;
    // The focus stack of the control layer (kControlLayer).
    virtual void SetFocusItem(DWORD key) = 0;
    virtual void RemoveFocusItem(DWORD key) = 0;
    virtual DWORD GetFocusItem() = 0;
};

// The text renderer (one shared by the resource manager; canvases may set up their own).
class ITextRenderer {
public:
    virtual ~ITextRenderer() = default;
    virtual int Create() = 0;
    virtual void Destroy() = 0;
    virtual void SelectFont(int height, int weight, const char* face, int italic, int underline) = 0;
    virtual void GetStyle(TextStyle* out) = 0;
    virtual void SetStyle(const TextStyle& style) = 0;
    virtual int GetLineHeight() = 0;
    virtual void DrawMarkupText(DWORD* pixels, int width, int height, int x, int y,
                                const char* markup) = 0;
    virtual void MeasureText(int x, int y, const char* markup, int* width, int* bottom) = 0;
};

// The process-wide resource manager.
class IResourceManager {
public:
    virtual ~IResourceManager() = default;
    virtual int AddRef() = 0;
    virtual void ReleaseResources() = 0;
    virtual void SetScriptHost(CScriptHost* host) = 0;
    virtual CScriptHost* GetScriptHost() = 0;
    virtual ITextRenderer* GetTextRenderer() = 0;
    // Registers a loose file under the name (default: its base name) plus the kind text.
    virtual DWORD RegisterFile(const char* file, const char* name, const char* kind, int preload,
                               int relative) = 0;
    virtual DWORD FindImageId(const char* name) = 0;
    virtual ImageRes* GetImageByName(const char* name) = 0;
    // The decoded object of a resource (an ImageRes for an image), null when not registered.
    virtual void* GetResourceData(DWORD id) = 0;
    // The picture of that id, null when the id is not registered or names no picture.
    virtual ImageRes* GetImageById(DWORD id) = 0;
    virtual int LoadPack(const char* path, DWORD typeFilter, int preload) = 0;
    virtual int SetResourceFolder(const char* folder) = 0;
    virtual const char* GetResourceFolder() = 0;
    virtual int LoadCursorFile(const char* file, const char* name, int flag) = 0;
    virtual void* GetCursor(const char* name) = 0;
    virtual int LoadGlobalPalette(const char* file, int flag) = 0;
    virtual DWORD NewResourceId() = 0;
    virtual DWORD FreeBlock(void* block) = 0;
    virtual int GetResourceCount() = 0;
    virtual int GetPaletteCount() = 0;
    virtual DWORD GetBlockMemoryTotal() = 0;
    virtual int GetSampleCount() = 0;
};

// The sprite drawing and scaling routines and the text-fitting helper.
class IEngineDrawing {
public:
    virtual ~IEngineDrawing() = default;
    // Draws the image's rectangle with the geometry, into which it writes the clipped bounds.
    virtual void DrawSprite(const PixelBuffer& target, SpriteGeometry& geometry,
                            const ImageRes& image, int sourceX, int sourceY, int width, int height,
                            double opacity, COLORREF backColor) = 0;
    // A new block (delete[]) of newWidth x newHeight pixels, null when a new size is 0.
    virtual DWORD* ScaleNearest(const DWORD* pixels, int rowLength, int pictureHeight, int sourceX,
                                int sourceY, int width, int height, int newWidth,
                                int newHeight) = 0;
    // Chooses a character size for the box, writes it into the style, may shorten the text in
    // place, and returns the start point (x low, y high 32 bits).
    virtual std::uint64_t FitTextInBox(int width, int height, char* text, TextStyle* style,
                                       int marginX, int marginY, int size) = 0;
    // A text renderer set up for one call (Create done), and its end (Destroy and delete).
    virtual ITextRenderer* NewTextRenderer() = 0;
    virtual void DeleteTextRenderer(ITextRenderer* renderer) = 0;
};

// The sound manager, a member of the entity system.
class ISoundManager {
public:
    virtual ~ISoundManager() = default;
    virtual void CloseMusic() = 0;
    virtual void DisableSamples() = 0;
    // Restarts looping music that has stopped; runs after every message drain.
    virtual void PollMusicLoop() = 0;
    // Plays a program sound resource by id and type name ("sound"); nothing when muted.
    virtual void PlaySoundResource(DWORD id, const char* typeName) = 0;
    // Plays a file named relative to the sound folder; nothing when muted.
    virtual void PlaySoundFile(const char* name) = 0;
};

// The process-wide services the core reaches without an owner: set once at start-up.
IResourceManager* GetEngineResourceManager();
void SetEngineResourceManager(IResourceManager* manager);
IEngineDrawing* GetEngineDrawing();
void SetEngineDrawing(IEngineDrawing* drawing);
