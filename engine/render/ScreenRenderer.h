// The screen renderer: the 32-bit work buffer, the background, the view onto the world and its
// scrolling, the five render layers and the frame's dirty rectangles. Presenting a frame to a
// device goes through IFramePresenter (GDI on Windows).
#pragma once

#include <vector>

#include "engine/base/EngineRecords.h"
#include "engine/base/EngineServices.h"
#include "engine/render/RenderLayer.h"

// Where finished frames go. Device contexts are HDCs on Windows.
class IFramePresenter {
public:
    virtual ~IFramePresenter() = default;
    // Bits per pixel of the device.
    virtual int DeviceBits(void* deviceContext) = 0;
    // The size of the target's bitmap; false when it cannot be read.
    virtual bool TargetSize(void* deviceContext, int* width, int* height) = 0;
    // Makes the memory surface of that size for the target.
    virtual void CreateSurface(void* deviceContext, int width, int height) = 0;
    // Copies the target into the work buffer (alpha 0); false when it cannot.
    virtual bool CaptureTarget(void* deviceContext, DWORD* pixels, int width, int height) = 0;
    // Shows the work buffer: only the rectangles, or all of it when rects is null.
    virtual void Present(void* deviceContext, const DWORD* pixels, int width, int height,
                         const std::vector<RECT>* rects) = 0;
    virtual void Release() = 0;
};

class CScreenRenderer : public IScreenRenderer {
public:
    static constexpr int kLayerCount = 5;

    // Images are looked up by id through the manager; frames go to the presenter (none: frames
    // stay in the work buffer).
    explicit CScreenRenderer(IResourceManager* resources = GetEngineResourceManager(),
                             IFramePresenter* presenter = nullptr);
    ~CScreenRenderer() override;
    CScreenRenderer(const CScreenRenderer&) = delete;  // its layers look images up through it
    CScreenRenderer& operator=(const CScreenRenderer&) = delete;

    void ReleaseGdi() override;
    void InitScreen(void* deviceContext, int width, int height) override;
    void ResizeScreen(void* deviceContext, int width, int height) override;
    int Render(DWORD frameTime, void* deviceContext) override;
    int SetDisplayMode(int mode) override;
    int SetBackgroundMode(int mode) override;
    int SetBackgroundColor(COLORREF color, DWORD flags) override;
    int SetBackgroundImage(DWORD imageId, int sourceX, int sourceY, int width, int height, DWORD flags) override;
    void SetFullRedraw(int on) override { m_fullRedraw = on ? 1 : 0; }
    void SetViewCenter(int x, int y, int redrawBackground) override;
    void ScrollView(int dx, int dy) override;
    ViewRect* GetViewRect(ViewRect* out) override;
    void InvalidateAll() override;
    void InvalidateRect(int left, int top, int right, int bottom) override;
    int GetChangedFlag() const override { return m_changed; }
    int HasDirtyAreas() const override { return AnyLayerDirty() ? 1 : 0; }
    void SetDirtyHook(std::function<void()> hook) override {
        m_dirtyHook = std::move(hook);
        for (CRenderLayer& layer : m_layers) layer.SetDirtyHook(&m_dirtyHook);
    }
    void ClearChangedFlag() override { m_changed = 0; }
    const std::vector<RECT>& GetFrameDirtyRects() const override { return m_frameRects; }

    DWORD AddLayerItem(int layer, const char* name, DWORD owner, int unused, SpriteGeometry* geometry,
                       double opacity, int shown, ResourcePayload* payload) override;
    void UpdateLayerItem(int layer, DWORD key, int shown, int unused, double opacity) override;
    void UpdateLayerItemGeometry(int layer, DWORD key, int shown, int unused, double opacity,
                                 SpriteGeometry* geometry) override;
    void RemoveLayerItem(int layer, DWORD key) override;
    int SetLayerItemPickable(int layer, DWORD key, int on) override;
    DWORD GetLayerItemOwner(int layer, DWORD key) override;
    POINT* ScreenToLayer(POINT* out, int layer, int x, int y) override;
    DWORD HitTest(int x, int y) override;
    void SetFocusItem(DWORD key) override { m_layers[4].SetFocus(key); }
    void RemoveFocusItem(DWORD key) override { m_layers[4].RemoveFocus(key); }
    DWORD GetFocusItem() override { return m_layers[4].GetFocusOwner(); }

    POINT* LayerToScreen(POINT* out, int layer, int x, int y);
    // The engine core's animation step for image references (bit value 2 of their flags).
    void SetSequenceStepper(int (*step)(SequenceState* state, DWORD now)) { m_stepSequence = step; }

    const PixelBuffer& WorkBuffer() const { return m_work; }
    const CRenderLayer& Layer(int n) const { return m_layers[n]; }
    int DisplayParameter(int n) const { return m_display[n]; }
    int DeviceBits() const { return m_deviceBits; }

private:
    void EnsureSurface(void* deviceContext);
    void CreateSurface(void* deviceContext, int width, int height);
    void SetScreenSize(int width, int height);
    void SetWorldSize(int width, int height);
    void ClampView();
    void InitLayerView();
    void MoveLayerViews();
    void ResetViewToScreen();
    void DrawBackgroundFrame();
    void DrawBackground(const PixelBuffer& into);
    void FillColor(const PixelBuffer& into, DWORD pixel);
    bool AnyLayerDirty() const;
    void CollectDirtyRects();
    void DrawLayer(int n);
    void DrawLayerItem(const LayerItem& item, const ResourcePayload* payload, int depth);
    void DrawPicture(const LayerItem& item, const PictureRecord* pic);
    void DrawImageRef(const LayerItem& item, SequenceState* state);
    void DrawPixelList(const LayerItem& item, const ItemPoolRecord* pool);
    void DrawCanvas(const LayerItem& item, const CanvasRecord* canvas);
    void DrawParticles(const LayerItem& item, const ParticleRecord* burst);
    ImageRes* LookUpImage(DWORD id) const;
    void Resize(std::vector<DWORD>& store, PixelBuffer& view, int width, int height);
    static bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

    IResourceManager* m_resources;
    IFramePresenter* m_presenter;
    int (*m_stepSequence)(SequenceState*, DWORD) = nullptr;
    int m_deviceBits = 32;
    int m_deviceBytes = 4;
    int m_changed = 0;
    int m_fullRedraw = 0;
    int m_display[3] = {2, 512, 2};
    std::vector<DWORD> m_workStore, m_cacheStore;
    PixelBuffer m_work{nullptr, 0, 0};
    PixelBuffer m_cache{nullptr, 0, 0};
    int m_backgroundMode = 4;
    bool m_backImageSet = false;
    DWORD m_backImageId = 0;
    int m_backX = 0, m_backY = 0, m_backW = 0, m_backH = 0;
    DWORD m_backFlags = 0;
    COLORREF m_backColor = 0;
    ViewRect m_view{};
    CRenderLayer m_layers[kLayerCount];
    std::function<void()> m_dirtyHook;
    std::vector<RECT> m_frameRects;
    DWORD m_frameTime = 0;
};
