// One depth band of the screen renderer: its drawables (layer items), which of them the view
// sees, their draw order, the dirty records of the next frame, the pickable set and the focus stack.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineRecords.h"
#include "engine/render/DirtyRectMerge.h"

struct LayerItem {
    DWORD key = 0;
    DWORD owner = 0;
    SpriteGeometry snapshot{};           // the geometry at the last add, update or re-test
    SpriteGeometry* geometry = nullptr;  // the owner's live geometry
    int shown = 0;
    int inView = 0;
    double opacity = 0.0;
    ResourcePayload* payload = nullptr;
};

class CRenderLayer {
public:
    CRenderLayer() = default;

    void SetView(const ViewRect& view);
    void SetViewCenter(const ViewRect& view);
    void SetBounds(const RECT& bounds);

    DWORD AddItem(const char* name, DWORD owner, int unused, SpriteGeometry* geometry, double opacity, int shown,
                  ResourcePayload* payload);
    // Shown mode 1 shows, 0 hides, any other value keeps the shown state.
    void UpdateItemGeometry(DWORD key, int unused, int shownMode, double opacity, SpriteGeometry* geometry);
    void UpdateItem(DWORD key, int unused, int shownMode, double opacity);
    void RemoveItem(DWORD key);
    const LayerItem* FindItem(DWORD key) const;
    DWORD GetItemOwner(DWORD key) const;

    int SetPickable(DWORD key, int on);
    void SetFocus(DWORD key);
    void RemoveFocus(DWORD key);
    DWORD GetFocusOwner() const;
    DWORD GetFocusKey() const { return m_focusKey; }
    DWORD HitTest(int x, int y) const;
    // How the pixel hit test finds a picture's image by its id (pictures keep no image pointer).
    using ImageLookup = std::function<const ImageRes*(DWORD)>;
    void SetImageLookup(ImageLookup lookup) { m_imageLookup = std::move(lookup); }

    POINT* ScreenToLayer(POINT* out, int x, int y) const;
    POINT* LayerToScreen(POINT* out, int x, int y) const;

    void AddDirtyRecord(const SpriteGeometry& geometry);
    // Called when the layer, clean until then, gets a dirty record (the hook's owner outlives it).
    void SetDirtyHook(const std::function<void()>* hook) { m_dirtyHook = hook; }
    int HasDirtyRecords() const { return m_dirty.empty() ? 0 : 1; }
    // Merges this layer's dirty records into the frame list and empties them; the merger form
    // lets several layers share one merger's indexes over the list.
    void MergeDirtyRects(std::vector<RECT>& list);
    void MergeDirtyRects(dirty::CDirtyRectMerger& merger);

    void BuildFullDrawList();
    void BuildDirtyDrawList(const std::vector<RECT>& list);
    void ClearDrawList() { m_drawList.clear(); }
    const std::vector<const LayerItem*>& DrawList() const { return m_drawList; }

    // The draw order, front (drawn first) to back.
    std::vector<DWORD> DrawOrderKeys() const;
    std::size_t ItemCount() const { return m_items.size(); }

    // The rectangle a dirty record stands for (exposed for tests).
    static RECT GetDirtyRect(SpriteGeometry& record, const RECT& bounds);
    // Whether a turned sprite touches a rectangle (screen coordinates).
    static bool RotatedTouches(const SpriteGeometry& g, const RECT& r);

private:
    struct OrderKey {
        std::int32_t z;
        DWORD owner;
        std::uint64_t sequence;
        bool operator<(const OrderKey& o) const {
            if (z != o.z) return z < o.z;
            if (owner != o.owner) return owner < o.owner;
            return sequence < o.sequence;
        }
    };

    DWORD NextKey() { return m_nextKey++; }
    int IsInView(SpriteGeometry& g) const;
    void RetestItems();
    void InsertDrawOrder(const LayerItem& item);
    void RemoveDrawOrder(DWORD key);
    // The draw order after an item's update, which it was in when wasDrawn.
    void ReplaceDrawOrder(const LayerItem& item, bool wasDrawn);
    int PixelHit(int lx, int ly, const LayerItem& item) const;
    void RefocusTop();

    int m_halfWidth = 0, m_halfHeight = 0, m_centerX = 0, m_centerY = 0, m_width = 0, m_height = 0;
    int m_viewRadius = 0;
    RECT m_bounds = {0, 0, 0, 0};
    DWORD m_nextKey = 1;
    ImageLookup m_imageLookup;
    DWORD m_focusKey = 0;
    DWORD m_focusThreshold = 0;
    std::map<DWORD, LayerItem> m_items;
    // Sorted by z-order (signed), then owner id (unsigned), then insertion: equal entries keep the
    // order in which they came, as in a list walked from the front.
    std::map<OrderKey, DWORD> m_order;
    std::unordered_map<DWORD, OrderKey> m_orderOf;
    std::uint64_t m_sequence = 0;
    std::vector<SpriteGeometry> m_dirty;
    const std::function<void()>* m_dirtyHook = nullptr;
    std::set<DWORD> m_pickable;
    std::vector<DWORD> m_focusStack;
    std::vector<const LayerItem*> m_drawList;
};
