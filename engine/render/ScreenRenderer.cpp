/*
 * Composes a frame in a 32-bit work buffer, and only when some layer holds a dirty record. Render
 * gathers the layers' records into one list of rectangles, refreshes the background, draws layers
 * 1 to 4 in rising order and hands buffer and list to the presenter. Layers 0 to 2 follow a
 * movable view kept inside the world, while 3 and 4 stay fixed to the screen. Render draws no
 * items from layer 0, but InvalidateRect puts its records there. SetScreenSize changes the view,
 * the layer views and both buffers together, because they must agree in size.
 */
#include "engine/render/ScreenRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/base/EngineGeometry.h"
#include "engine/render/RectOps.h"
#include "engine/render/SpriteDraw.h"

namespace {

// Returned by the background setters on success; SetBackgroundImage returns 0 when it refuses.
constexpr int kResult = 999999;
// The largest screen side a surface is made for; larger sizes are cut to it.
constexpr int kMaxScreenSide = 8192;
// Particle lists longer than this are cut (a damaged list must not hang the frame).
constexpr int kMaxParticles = 1 << 20;

// Negative sides become 0 and 10000 becomes 8192, so buffer sizes stay within range.
int ScreenSide(int v) { return std::max(0, std::min(v, kMaxScreenSide)); }

// Saturates instead of wrapping: a sum one past INT32_MAX stays at INT32_MAX, where a plain cast
// would turn it into a large negative coordinate.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, v)));
}

// A buffer with a zero side has null pixels and is skipped. The width is widened first, so the
// pixel count is not computed in int.
void Fill(const PixelBuffer& into, DWORD pixel) {
    if (into.pixels) std::fill(into.pixels, into.pixels + std::size_t(into.width) * into.height, pixel);
}

}  // namespace

// Both pointers are borrowed: nothing here deletes them. Either may be null; images are then not
// found, or frames stay in the work buffer.
CScreenRenderer::CScreenRenderer(IResourceManager* resources, IFramePresenter* presenter)
    : m_resources(resources), m_presenter(presenter) {
    for (CRenderLayer& layer : m_layers) layer.SetImageLookup([this](DWORD id) { return LookUpImage(id); });
}

CScreenRenderer::~CScreenRenderer() = default;

// The views point into the vectors, so they are nulled along with them. DrawLayerItem and the
// background steps test for null pixels and then draw nothing.
void CScreenRenderer::ReleaseGdi() {
    if (m_presenter) m_presenter->Release();
    m_workStore.clear();
    m_workStore.shrink_to_fit();
    m_cacheStore.clear();
    m_cacheStore.shrink_to_fit();
    m_work = {nullptr, 0, 0};
    m_cache = {nullptr, 0, 0};
}

// The background flags are cleared before the resize, so SetScreenSize and SetViewCenter do not
// paint a cache from the former background. Mode and colour are kept.
void CScreenRenderer::InitScreen(void* deviceContext, int width, int height) {
    m_backImageSet = false;
    m_backImageId = 0;
    m_backFlags = 0;
    ResizeScreen(deviceContext, width, height);
}

// The world becomes as large as the requested screen. The centre passed at the end may lie one too
// far and is pulled back by ClampView: for width 800 it is 401, and 401 + 400 exceeds 800, so it
// becomes 400.
void CScreenRenderer::ResizeScreen(void* deviceContext, int width, int height) {
    m_deviceBits = m_presenter ? m_presenter->DeviceBits(deviceContext) : 32;
    m_deviceBytes = m_deviceBits >> 3;
    SetWorldSize(width, height);
    CreateSurface(deviceContext, width, height);
    SetViewCenter(width / 2 + 1, height / 2 + 1, 1);
}

// Code 4, for example, sets the parameters to 2, 256, 4. An unknown code leaves them as they were,
// and the result is 0 either way, so a caller cannot tell from it.
int CScreenRenderer::SetDisplayMode(int mode) {
    static const struct {
        int code, a, b, c;
    } modes[] = {{0, 0, 256, 2}, {1, 2, 512, 2}, {2, 2, 256, 2}, {4, 2, 256, 4}, {8, 2, 256, 8}, {4096, 1, 256, 8}};
    for (const auto& m : modes) {
        if (m.code == mode) {
            m_display[0] = m.a;
            m_display[1] = m.b;
            m_display[2] = m.c;
        }
    }
    return 0;
}

// Mode 1 copies the target, 2 stretches the background image, 4 fills with the colour, and other
// values give black. Only the number is stored here: no cache is rebuilt and no dirty record
// added.
int CScreenRenderer::SetBackgroundMode(int mode) {
    m_backgroundMode = mode;
    return kResult;
}

// The vector may move its storage on assign, so the view is renewed with it. An empty store gives
// a null pointer, which the drawing code tests for.
void CScreenRenderer::Resize(std::vector<DWORD>& store, PixelBuffer& view, int width, int height) {
    store.assign(std::size_t(width) * height, 0);
    view = {store.empty() ? nullptr : store.data(), width, height};
}

// The sides are limited before either use, so the presenter's surface and the renderer's buffers
// get the same size.
void CScreenRenderer::CreateSurface(void* deviceContext, int width, int height) {
    width = ScreenSide(width);
    height = ScreenSide(height);
    if (m_presenter) m_presenter->CreateSurface(deviceContext, width, height);
    SetScreenSize(width, height);
}

// Follows a target whose size changed since the last frame; the world size is left alone. Without
// a presenter or a readable size, the current buffers stay.
void CScreenRenderer::EnsureSurface(void* deviceContext) {
    int w = 0, h = 0;
    if (!m_presenter || !m_presenter->TargetSize(deviceContext, &w, &h)) return;
    // Limited sides are compared, not raw ones: a target 10000 wide would never equal the stored
    // 8192 and would rebuild the surface on every frame.
    if (ScreenSide(w) != m_view.width || ScreenSide(h) != m_view.height) CreateSurface(deviceContext, w, h);
}

// The order matters: ClampView needs the new half sizes, the layers need the clamped centre, and
// the cached background can be painted only once its buffer has the new size.
void CScreenRenderer::SetScreenSize(int width, int height) {
    m_view.width = width;
    m_view.height = height;
    m_view.halfWidth = width / 2;
    m_view.halfHeight = height / 2;
    ClampView();
    InitLayerView();
    Resize(m_workStore, m_work, width, height);
    Resize(m_cacheStore, m_cache, width, height);
    if (m_backFlags & 1) DrawBackground(m_cache);
}

// Bounds go to the three scrolling layers only; layers 3 and 4 get the screen as their bounds in
// InitLayerView.
void CScreenRenderer::SetWorldSize(int width, int height) {
    m_view.worldWidth = width;
    m_view.worldHeight = height;
    ClampView();
    for (int n = 0; n < 3; ++n) m_layers[n].SetBounds({0, 0, width, height});
}

// The far edge is tested first and the near edge last, so the near edge wins when the world is
// smaller than the screen. World 500, screen 800, centre 300: the first test gives 100, the second
// 400, and the view starts at 0. The sums are 64-bit because a centre near the int limits would
// overflow.
void CScreenRenderer::ClampView() {
    ViewRect& v = m_view;
    if (std::int64_t(v.worldWidth) < std::int64_t(v.centerX) + v.halfWidth) v.centerX = v.worldWidth - v.halfWidth;
    if (std::int64_t(v.centerX) - v.halfWidth < 0) v.centerX = v.halfWidth;
    if (std::int64_t(v.worldHeight) < std::int64_t(v.centerY) + v.halfHeight)
        v.centerY = v.worldHeight - v.halfHeight;
    if (std::int64_t(v.centerY) - v.halfHeight < 0) v.centerY = v.halfHeight;
}

void CScreenRenderer::InitLayerView() {
    for (int n = 0; n < 3; ++n) m_layers[n].SetView(m_view);
    ViewRect fixed = m_view;
    // With the centre at half the screen, the fixed layers' view starts at 0, 0 wherever the world
    // view is scrolled.
    fixed.centerX = m_view.halfWidth;
    fixed.centerY = m_view.halfHeight;
    for (int n = 3; n < kLayerCount; ++n) {
        m_layers[n].SetView(fixed);
        m_layers[n].SetBounds({0, 0, m_view.width, m_view.height});
    }
}

// Must follow a change of the centre, since the layers are handed the view and do not read m_view
// themselves. Layers 3 and 4 are left out so that they do not scroll.
void CScreenRenderer::MoveLayerViews() {
    for (int n = 0; n < 3; ++n) m_layers[n].SetViewCenter(m_view);
}

// The requested centre is only a wish: ClampView corrects it before the layers receive it. With
// redrawBackground 0 the cached background is kept as it is.
void CScreenRenderer::SetViewCenter(int x, int y, int redrawBackground) {
    m_view.centerX = x;
    m_view.centerY = y;
    ClampView();
    if ((m_backFlags & 1) && redrawBackground) DrawBackground(m_cache);
    MoveLayerViews();
}

// Moves past the world's edge stop there. In a world 1600 wide with a screen of 800, centre 400
// and dx 1000 give 1400, which ClampView brings back to 1200.
void CScreenRenderer::ScrollView(int dx, int dy) {
    m_view.centerX = Clamp32(std::int64_t(m_view.centerX) + dx);
    m_view.centerY = Clamp32(std::int64_t(m_view.centerY) + dy);
    ClampView();
    if (m_backFlags & 1) DrawBackground(m_cache);
    MoveLayerViews();
}

// Hands out a copy, so changing it does not move the view. The pointer must not be null.
ViewRect* CScreenRenderer::GetViewRect(ViewRect* out) {
    *out = m_view;
    return out;
}

// A new background makes the world the screen, seen from its middle.
void CScreenRenderer::ResetViewToScreen() {
    m_view.centerX = m_view.halfWidth;
    m_view.centerY = m_view.halfHeight;
    SetWorldSize(m_view.width, m_view.height);
    MoveLayerViews();
}

// Setting a colour also resets world size and scroll position. Bit value 1 of the flags keeps a
// ready-painted background in m_cache, which is drawn only after mode and colour are stored
// because DrawBackground reads them.
int CScreenRenderer::SetBackgroundColor(COLORREF color, DWORD flags) {
    ResetViewToScreen();
    m_backgroundMode = 4;
    m_backColor = color;
    m_backFlags = flags;
    if (flags & 1) DrawBackground(m_cache);
    InvalidateRect(0, 0, m_view.width, m_view.height);
    return kResult;
}

// The image and the rectangle are checked before any member changes, so a refused call leaves the
// old background and view in place.
int CScreenRenderer::SetBackgroundImage(DWORD imageId, int sourceX, int sourceY, int width, int height,
                                        DWORD flags) {
    const ImageRes* image = LookUpImage(imageId);
    if (!image) return 0;
    // Negative source coordinates are cut off the rectangle, never read.
    if (sourceX < 0) {
        // The right edge stays where it was: sourceX -10 with width 100 becomes 0 with width 90.
        width = Clamp32(std::int64_t(width) + sourceX);
        sourceX = 0;
    }
    if (sourceY < 0) {
        height = Clamp32(std::int64_t(height) + sourceY);
        sourceY = 0;
    }
    // Cuts the rectangle to the picture. For a picture 640 wide, sourceX 600 and width 100 leave
    // 40, while sourceX 700 gives -60 and the call is refused below. A size of exactly 0 is
    // accepted.
    height = std::min(height, int(image->height) - sourceY);
    width = std::min(width, int(image->width) - sourceX);
    if (width < 0 || height < 0) return 0;
    ResetViewToScreen();
    m_backgroundMode = 2;
    m_backImageSet = true;
    m_backImageId = imageId;
    m_backX = sourceX;
    m_backY = sourceY;
    m_backW = width;
    m_backH = height;
    m_backFlags = flags;
    if (flags & 1) DrawBackground(m_cache);
    InvalidateAll();
    return kResult;
}

void CScreenRenderer::InvalidateAll() { InvalidateRect(0, 0, m_view.width, m_view.height); }

// Empty or reversed rectangles are ignored. The sizes are taken in 64 bits, because right minus
// left can exceed an int.
void CScreenRenderer::InvalidateRect(int left, int top, int right, int bottom) {
    const std::int64_t w = std::int64_t(right) - left, h = std::int64_t(bottom) - top;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return;
    // The record's drawn rectangle is exactly [left, right) x [top, bottom).
    SpriteGeometry g{};
    g.width = static_cast<std::int32_t>(w);
    g.height = static_cast<std::int32_t>(h);
    // The centre is rounded up, matching a left edge of centre - (width + 1) / 2. For left 10 and
    // right 15 the width is 5 and the centre 13, and 13 - 3 is 10 again.
    g.viewX = Clamp32(left + (w + 1) / 2);
    g.viewY = Clamp32(top + (h + 1) / 2);
    g.radius = SpriteRadiusOf(g.width, g.height);
    m_layers[0].AddDirtyRecord(g);
    m_changed = 1;
}

// The result is the key the other item calls take; 0 comes back for a layer number outside 0 to 4.
DWORD CScreenRenderer::AddLayerItem(int layer, const char* name, DWORD owner, int unused, SpriteGeometry* geometry,
                                    double opacity, int shown, ResourcePayload* payload) {
    if (!ValidLayer(layer)) return 0;
    return m_layers[layer].AddItem(name, owner, unused, geometry, opacity, shown, payload);
}

// The layer takes unused before shown, the reverse of the order here. Both are ints, so the
// compiler would not notice a swap.
void CScreenRenderer::UpdateLayerItem(int layer, DWORD key, int shown, int unused, double opacity) {
    if (ValidLayer(layer)) m_layers[layer].UpdateItem(key, unused, shown, opacity);
}

void CScreenRenderer::UpdateLayerItemGeometry(int layer, DWORD key, int shown, int unused, double opacity,
                                              SpriteGeometry* geometry) {
    if (ValidLayer(layer)) m_layers[layer].UpdateItemGeometry(key, unused, shown, opacity, geometry);
}

void CScreenRenderer::RemoveLayerItem(int layer, DWORD key) {
    if (ValidLayer(layer)) m_layers[layer].RemoveItem(key);
}

int CScreenRenderer::SetLayerItemPickable(int layer, DWORD key, int on) {
    return ValidLayer(layer) ? m_layers[layer].SetPickable(key, on) : 0;
}

DWORD CScreenRenderer::GetLayerItemOwner(int layer, DWORD key) {
    return ValidLayer(layer) ? m_layers[layer].GetItemOwner(key) : 0;
}

// For an invalid layer the point passes through unchanged, so out is filled in either case.
POINT* CScreenRenderer::ScreenToLayer(POINT* out, int layer, int x, int y) {
    if (ValidLayer(layer)) return m_layers[layer].ScreenToLayer(out, x, y);
    *out = {x, y};
    return out;
}

POINT* CScreenRenderer::LayerToScreen(POINT* out, int layer, int x, int y) {
    if (ValidLayer(layer)) return m_layers[layer].LayerToScreen(out, x, y);
    *out = {x, y};
    return out;
}

// Searches against the drawing order, so the topmost item wins. Owner 0 means no hit, so an item
// added with owner 0 cannot be found this way.
DWORD CScreenRenderer::HitTest(int x, int y) {
    for (int n = kLayerCount - 1; n >= 1; --n) {
        const DWORD owner = m_layers[n].HitTest(x, y);
        if (owner) return owner;
    }
    return 0;
}

bool CScreenRenderer::AnyLayerDirty() const {
    for (const CRenderLayer& layer : m_layers)
        if (layer.HasDirtyRecords()) return true;
    return false;
}

void CScreenRenderer::CollectDirtyRects() {
    m_frameRects.clear();
    if (m_fullRedraw) {
        m_frameRects.push_back({0, 0, m_view.width, m_view.height});
        // The layers' records are merged into a throwaway list to consume them; left in place,
        // they would make the next Render see dirty layers again.
        std::vector<RECT> discarded;
        for (CRenderLayer& layer : m_layers) layer.MergeDirtyRects(discarded);
        return;
    }
    dirty::CDirtyRectMerger merger(m_frameRects);  // one set of indexes for all five layers
    for (CRenderLayer& layer : m_layers) layer.MergeDirtyRects(merger);
}

// Returns -1 without drawing when no layer has a dirty record, even in full redraw mode, and 0
// after a frame. The rectangles must be collected before the layers are drawn, since the dirty
// draw lists are built from them.
int CScreenRenderer::Render(DWORD frameTime, void* deviceContext) {
    m_frameTime = frameTime;
    if (!AnyLayerDirty()) return -1;
    CollectDirtyRects();
    EnsureSurface(deviceContext);
    if (m_backgroundMode == 1) {
        // If the target cannot be captured, the buffer is blanked so that the previous frame does
        // not show through.
        if (!m_presenter || !m_presenter->CaptureTarget(deviceContext, m_work.pixels, m_work.width, m_work.height))
            Fill(m_work, 0);
    } else {
        DrawBackgroundFrame();
    }
    for (int n = 1; n < kLayerCount; ++n) DrawLayer(n);
    if (m_presenter)
        m_presenter->Present(deviceContext, m_work.pixels, m_work.width, m_work.height,
                             m_fullRedraw ? nullptr : &m_frameRects);
    m_changed = 1;
    return 0;
}

void CScreenRenderer::DrawBackgroundFrame() {
    if (!m_work.pixels) return;
    const bool cached = (m_backFlags & 1) && m_cache.pixels;
    // True unless an image is set in mode 2: the other cases come down to one pixel value, which
    // can be filled per rectangle.
    const bool solid = m_backgroundMode == 4 || (m_backgroundMode == 2 && !m_backImageSet) ||
                       (m_backgroundMode != 2 && m_backgroundMode != 4);
    // An uncached image is stretched over the whole buffer even for one small dirty rectangle.
    // That also overwrites pixels outside the rectangles, which does no harm because only the
    // rectangles are presented.
    if (m_fullRedraw || (!cached && !solid)) {
        if (cached)
            std::memcpy(m_work.pixels, m_cache.pixels, std::size_t(m_work.width) * m_work.height * 4);
        else
            DrawBackground(m_work);
        return;
    }
    // Only the frame's dirty rectangles are presented, so only they need a fresh background.
    const DWORD pixel = m_backgroundMode == 4 ? 0xFF000000u | (DWORD(GetRValue(m_backColor)) << 16) |
                                                    (DWORD(GetGValue(m_backColor)) << 8) | GetBValue(m_backColor)
                                              : 0u;
    for (const RECT& r : m_frameRects) {
        // A rectangle reaching past the buffer is cut first; otherwise the row copies would run
        // into the next row or past the end.
        const RECT c = rect::Intersect(r, RECT{0, 0, m_work.width, m_work.height});
        for (LONG y = c.top; y < c.bottom; ++y) {
            DWORD* row = m_work.pixels + std::size_t(y) * m_work.width;
            if (cached)
                std::memcpy(row + c.left, m_cache.pixels + std::size_t(y) * m_work.width + c.left,
                            std::size_t(c.right - c.left) * 4);
            else
                std::fill(row + c.left, row + c.right, pixel);
        }
    }
}

void CScreenRenderer::FillColor(const PixelBuffer& into, DWORD pixel) { Fill(into, pixel); }

void CScreenRenderer::DrawBackground(const PixelBuffer& into) {
    if (!into.pixels) return;
    if (m_backgroundMode == 4) {
        // COLORREF keeps red in its lowest byte, while the buffer wants it above green and blue,
        // so the channels are swapped. RGB(20, 60, 30) becomes 0xFF143C1E.
        FillColor(into, 0xFF000000u | (DWORD(GetRValue(m_backColor)) << 16) | (DWORD(GetGValue(m_backColor)) << 8) |
                            GetBValue(m_backColor));
        return;
    }
    // The image is looked up by id at every draw instead of being kept as a pointer. One the
    // manager no longer finds gives a black background.
    const ImageRes* image = m_backgroundMode == 2 && m_backImageSet ? LookUpImage(m_backImageId) : nullptr;
    if (!image) {
        Fill(into, 0);
        return;
    }
    // The picture rectangle stretched over exactly the whole buffer, onto black: pixels it leaves
    // (transparent ones) never show an older frame.
    Fill(into, 0);
    SpriteGeometry g{};
    g.width = into.width;
    g.height = into.height;
    // Rounded up so that the sprite starts at 0: for width 801 the centre is 401, and 401 - 401 is
    // 0.
    g.viewX = (into.width + 1) / 2;
    g.viewY = (into.height + 1) / 2;
    DrawSprite(into, g, *image, m_backX, m_backY, m_backW, m_backH, 1.0, kNoBackColor);
}

void CScreenRenderer::DrawLayer(int n) {
    CRenderLayer& layer = m_layers[n];
    if (m_fullRedraw)
        layer.BuildFullDrawList();
    else
        layer.BuildDirtyDrawList(m_frameRects);
    for (const LayerItem* item : layer.DrawList()) DrawLayerItem(*item, item->payload, 0);
    // The list holds pointers to layer items, so it is emptied at once and none outlives a later
    // removal.
    layer.ClearDrawList();
}

ImageRes* CScreenRenderer::LookUpImage(DWORD id) const {
    if (!id || !m_resources) return nullptr;
    return m_resources->GetImageById(id);
}

// The payload comes separately from the item so that a copy can draw its source's payload with its
// own geometry and opacity. The type code alone decides how the record is cast, so the two must
// match.
void CScreenRenderer::DrawLayerItem(const LayerItem& item, const ResourcePayload* payload, int depth) {
    if (!payload || !item.geometry || !m_work.pixels) return;
    switch (payload->typeCode) {
    case kKindPicture:
        DrawPicture(item, static_cast<const PictureRecord*>(payload->record));
        break;
    case kKindSequence:
        DrawImageRef(item, static_cast<SequenceState*>(payload->record));
        break;
    case kKindItemPool:
        DrawPixelList(item, static_cast<const ItemPoolRecord*>(payload->record));
        break;
    case kKindCopy: {
        // A copy draws another item's payload once: never a copy of a copy, nor of itself.
        const CopyRecord* copy = static_cast<const CopyRecord*>(payload->record);
        if (depth > 0 || !copy || !ValidLayer(copy->layer)) break;
        // The source is found by key at each draw, so a copy whose source is gone draws nothing.
        const LayerItem* source = m_layers[copy->layer].FindItem(copy->layerItemKey);
        if (source) DrawLayerItem(item, source->payload, depth + 1);
        break;
    }
    case kKindCanvas:
        DrawCanvas(item, static_cast<const CanvasRecord*>(payload->record));
        break;
    case kKindParticleBurst:
        DrawParticles(item, static_cast<const ParticleRecord*>(payload->record));
        break;
    default:
        break;
    }
}

void CScreenRenderer::DrawPicture(const LayerItem& item, const PictureRecord* pic) {
    if (!pic || !pic->imageId) return;
    ImageRes* image = LookUpImage(pic->imageId);
    if (!image) return;
    DrawSprite(m_work, *item.geometry, *image, pic->sourceX, pic->sourceY, pic->width, pic->height, item.opacity,
               pic->backColor);
}

void CScreenRenderer::DrawImageRef(const LayerItem& item, SequenceState* state) {
    if (!state) return;
    // Stepping comes before imageId is read, so this frame already shows the new picture. A copy
    // of the item steps the same state again, with the same frame time.
    if ((state->flags & kSequenceRendererSteps) && m_stepSequence) m_stepSequence(state, m_frameTime);
    if (!state->imageId) return;
    ImageRes* image = LookUpImage(state->imageId);
    if (!image) return;
    DrawSprite(m_work, *item.geometry, *image, state->sourceX, state->sourceY, state->width, state->height,
               item.opacity, kNoBackColor);
}

void CScreenRenderer::DrawPixelList(const LayerItem& item, const ItemPoolRecord* pool) {
    if (!pool) return;
    // The view's top left corner in the world: centre 1200 and half width 400 give 800, so a
    // buffer 800 wide covers 800 to 1600. The item's clip is intersected in the same world
    // coordinates.
    const POINT origin = {Clamp32(std::int64_t(m_view.centerX) - m_view.halfWidth),
                          Clamp32(std::int64_t(m_view.centerY) - m_view.halfHeight)};
    RECT area = {origin.x, origin.y, Clamp32(std::int64_t(origin.x) + m_work.width),
                 Clamp32(std::int64_t(origin.y) + m_work.height)};
    if (item.geometry->drawFlags & kDrawClip) {
        area = rect::Intersect(area, item.geometry->clip);
        if (rect::IsEmpty(area)) return;
    }
    DrawPixelPoints(m_work, origin, area, pool->firstPoint, item.opacity);
}

void CScreenRenderer::DrawCanvas(const LayerItem& item, const CanvasRecord* canvas) {
    if (!canvas || !canvas->pixels) return;
    // Wraps the canvas pixels in a temporary image without copying them, so canvases share the
    // sprite path. Image sides are 16-bit, so canvas sides must stay below 65536.
    ImageRes image{};
    image.width = static_cast<WORD>(canvas->width);
    image.height = static_cast<WORD>(canvas->height);
    image.pixels = reinterpret_cast<BYTE*>(canvas->pixels);
    image.pixelBytes = canvas->pixelBytes;
    image.flags = kImageAlpha;
    DrawSprite(m_work, *item.geometry, image, 0, 0, canvas->width, canvas->height, item.opacity, canvas->backColor);
}

// The item's own geometry is not used: the particles carry their positions, and the burst names
// the layer whose view converts them to the screen.
void CScreenRenderer::DrawParticles(const LayerItem&, const ParticleRecord* burst) {
    if (!burst || !burst->pixels || !ValidLayer(burst->layer)) return;
    const bool alpha = (burst->imageFlags & kImageAlpha) != 0;
    int count = 0;
    // The count limit also ends a list that loops back on itself.
    for (const Particle* p = burst->particles; p && count < kMaxParticles; p = p->next, ++count) {
        POINT at;
        // Offset plus origin is the particle's centre; half the size, rounded up, leads to its top
        // left corner. Offset 10, origin 100 and width 9 give 110 - 5 = 105.
        LayerToScreen(&at, burst->layer,
                      Clamp32(std::int64_t(p->offsetX) + p->originX - (std::int64_t(burst->width) + 1) / 2),
                      Clamp32(std::int64_t(p->offsetY) + p->originY - (std::int64_t(burst->height) + 1) / 2));
        // Only the whole part of the angle counts here: 0.5 is drawn unrotated.
        const bool turned = static_cast<int>(p->angle) != 0;
        blit::Args a;
        a.dst = m_work.pixels;
        a.dstRow = m_work.width;
        a.dstHeight = m_work.height;
        a.clip = {0, 0, m_work.width, m_work.height};
        a.dstX = at.x;
        a.dstY = at.y;
        a.src = burst->pixels;
        a.srcRow = burst->width;
        a.srcHeight = burst->height;
        a.width = burst->width;
        a.height = burst->height;
        a.angle = p->angle;
        a.opacity = p->opacity;
        const blit::Member member = alpha ? (turned ? blit::Member::ArgbAlphaRotated : blit::Member::ArgbAlpha)
                                          : (turned ? blit::Member::ArgbKeyedRotated : blit::Member::ArgbKeyed);
        blit::Draw(member, a, blit::DefaultImpl());
    }
}
