/*
 * Keeps a layer's sprites, works out which are in view, and turns changes into dirty rectangles
 * and a draw list. Adding, updating or removing an item adjusts an ordered map of drawn items and
 * queues geometry records. Merging turns the queue into rectangles and empties it; the draw list
 * is then built from the items that touch them. The geometry stays the caller's object and is read
 * through a pointer, while a snapshot in the item remembers where it was last recorded. A change
 * of view tests all items again. Hit testing looks at pickable items, with the focused one setting
 * the lowest depth.
 */
#include "engine/render/RenderLayer.h"

#include <algorithm>

#include "engine/base/EngineGeometry.h"
#include "engine/resources/ImageRes.h"
#include "engine/render/RectOps.h"
#include "engine/render/SpriteBlitters.h"

namespace {

constexpr DWORD kInViewBits = kDrawInView;

// Positions are summed in 64 bits and then held at the ends of the 32-bit range, so a very distant
// sprite does not wrap round to the other side.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, v)));
}

// The sprite rectangle about the screen position: drawn (extra 0) or test (extra 1).
RECT SpriteRect(const SpriteGeometry& g, int extra) {
    // Half sizes round up. A sprite 5 wide at 10 has half size 3 and spans 7 to 12, right
    // exclusive; with extra 1 it spans 7 to 13.
    const std::int64_t l = std::int64_t(g.viewX) - (std::int64_t(g.width) + 1) / 2;
    const std::int64_t t = std::int64_t(g.viewY) - (std::int64_t(g.height) + 1) / 2;
    return {Clamp32(l), Clamp32(t), Clamp32(l + g.width + extra), Clamp32(t + g.height + extra)};
}

void SetInView(SpriteGeometry& g, bool in) {
    if (in)
        g.drawFlags |= kInViewBits;
    else
        g.drawFlags &= ~kInViewBits;
}

// The test rectangle is one pixel larger at the right and bottom, so a sprite ending at 12 still
// touches a dirty rectangle that begins at 12.
bool Touches(const SpriteGeometry& g, const RECT& r) {
    if (g.angle != 0.0) return CRenderLayer::RotatedTouches(g, r);
    return rect::Intersects(SpriteRect(g, 1), r);
}

}  // namespace

bool CRenderLayer::RotatedTouches(const SpriteGeometry& g, const RECT& r) {
    // Far outside any screen the turn is not worked out: the bounding square decides.
    constexpr LONG kFar = 1 << 28;
    auto isFar = [](std::int64_t v) { return v > kFar || v < -kFar; };
    if (isFar(g.viewX) || isFar(g.viewY) || isFar(g.width) || isFar(g.height) || isFar(r.left) || isFar(r.top) ||
        isFar(r.right) || isFar(r.bottom)) {
        const std::int64_t half = std::max<std::int64_t>((std::int64_t(g.width) + 1) / 2, (std::int64_t(g.height) + 1) / 2);
        // The corner of a sprite is at most about 1.41 times the longer half side from its centre,
        // so twice that half holds it at any angle. The answer may be a touch where the turned
        // sprite would just miss.
        const std::int64_t reach = half * 2;
        const RECT box = {Clamp32(std::int64_t(g.viewX) - reach), Clamp32(std::int64_t(g.viewY) - reach),
                          Clamp32(std::int64_t(g.viewX) + reach), Clamp32(std::int64_t(g.viewY) + reach)};
        return rect::Intersects(box, r);
    }
    const double hw = double((std::int64_t(g.width) + 1) / 2);
    const double hh = double((std::int64_t(g.height) + 1) / 2);
    const double cx = g.viewX, cy = g.viewY;
    // The corners run round the sprite in order, so that each one and the next form a side in the
    // loop below. The closing 1 of RotatePoint turns them with the sprite; a 0 is used where a
    // point is taken back into the unturned sprite.
    const double corners[4][2] = {{cx - hw, cy - hh}, {cx - hw, cy + hh}, {cx + hw, cy + hh}, {cx + hw, cy - hh}};
    PointD q[4];
    for (int i = 0; i < 4; ++i) q[i] = RotatePoint(corners[i][0], corners[i][1], cx, cy, g.angle, 1);
    const double rc[4][2] = {{double(r.left), double(r.top)},
                             {double(r.right), double(r.top)},
                             {double(r.right), double(r.bottom)},
                             {double(r.left), double(r.bottom)}};
    for (int i = 0; i < 4; ++i) {
        const PointD& a = q[i];
        const PointD& b = q[(i + 1) % 4];
        for (int k = 0; k < 4; ++k) {
            const double* c = rc[k];
            const double* d = rc[(k + 1) % 4];
            if (IntersectSegments(a.x, a.y, b.x, b.y, c[0], c[1], d[0], d[1], nullptr)) return true;
        }
    }
    // When no sides cross, the shapes are either apart or one lies inside the other. The sprite's
    // centre inside r settles one case, and the centre of r, turned back into the unturned sprite,
    // settles the other.
    if (rect::Contains(r, g.viewX, g.viewY)) return true;
    const int mx = Clamp32((std::int64_t(r.left) + r.right + 1) / 2);
    const int my = Clamp32((std::int64_t(r.top) + r.bottom + 1) / 2);
    const std::uint64_t packed = RotatePointPacked(mx, my, g.viewX, g.viewY, g.angle, 0);
    // The low half is x and the high half y; the signed casts bring negative positions back.
    const LONG px = static_cast<std::int32_t>(packed & 0xFFFFFFFFu);
    const LONG py = static_cast<std::int32_t>(packed >> 32);
    return rect::Contains(SpriteRect(g, 1), px, py);
}

void CRenderLayer::SetView(const ViewRect& view) {
    m_halfWidth = view.halfWidth;
    m_halfHeight = view.halfHeight;
    m_centerX = view.centerX;
    m_centerY = view.centerY;
    m_width = view.width;
    m_height = view.height;
    // The radius covers the full view and is used by the circle test for turned items, so it must
    // be set before the items are tested again.
    m_viewRadius = SpriteRadiusOf(2 * m_halfWidth, 2 * m_halfHeight);
    RetestItems();
}

// The size and the view radius stay as they are, but each item's view position depends on the
// centre.
void CRenderLayer::SetViewCenter(const ViewRect& view) {
    m_centerX = view.centerX;
    m_centerY = view.centerY;
    RetestItems();
}

// The in-view test does not read the bounds, so no retest is needed; they count when the queued
// records are merged.
void CRenderLayer::SetBounds(const RECT& bounds) { m_bounds = bounds; }

// Besides answering, this stores the view position in g. SpriteRect and the dirty records read it,
// so the test has to run before a new geometry is recorded. With half width 32 and centre 100, a
// sprite at 90 gets viewX 22.
int CRenderLayer::IsInView(SpriteGeometry& g) const {
    const std::int64_t dx = std::int64_t(g.x) - m_centerX;
    const std::int64_t dy = std::int64_t(g.y) - m_centerY;
    g.viewX = Clamp32(m_halfWidth + dx);
    g.viewY = Clamp32(m_halfHeight + dy);
    bool in;
    if (g.angle != 0.0) {
        // A turned sprite is tested as a circle against the circle round the view. When all three
        // values are below 2^31 in size, each square is under 2^62 and the sum of two fits in 64
        // bits; beyond that doubles are used.
        const std::int64_t reach = std::int64_t(g.radius) + m_viewRadius;
        if (reach < (std::int64_t(1) << 31) && reach > -(std::int64_t(1) << 31) && dx < (std::int64_t(1) << 31) &&
            dx > -(std::int64_t(1) << 31) && dy < (std::int64_t(1) << 31) && dy > -(std::int64_t(1) << 31))
            in = dx * dx + dy * dy < reach * reach;
        else
            in = double(dx) * double(dx) + double(dy) * double(dy) < double(reach) * double(reach);
    } else {
        // The left and top tests let a sprite through when its edge is exactly at 0, while one
        // starting at the view's width or height is out.
        const std::int64_t a = (std::int64_t(g.width) + 1) / 2, b = (std::int64_t(g.height) + 1) / 2;
        const std::int64_t sx = m_halfWidth + dx, sy = m_halfHeight + dy;
        in = !(sx + a < 0 || sx - a >= m_width || sy + b < 0 || sy - b >= m_height);
    }
    if (in && (g.drawFlags & kDrawClip)) {
        in = g.angle != 0.0 ? RotatedTouches(g, g.clip) : rect::Intersects(SpriteRect(g, 1), g.clip);
    }
    return in ? 1 : 0;
}

DWORD CRenderLayer::AddItem(const char*, DWORD owner, int, SpriteGeometry* geometry, double opacity, int shown,
                            ResourcePayload* payload) {
    if (!geometry) return 0;
    const DWORD key = NextKey();
    const int in = IsInView(*geometry);
    SetInView(*geometry, in != 0);
    LayerItem item;
    item.key = key;
    item.owner = owner;
    // The snapshot is taken after the test, so it carries the new view position and flag.
    item.snapshot = *geometry;
    item.geometry = geometry;
    item.shown = shown;
    item.inView = in;
    item.opacity = opacity;
    item.payload = payload;
    const LayerItem& stored = m_items[key] = item;
    if (in && shown) {
        InsertDrawOrder(stored);
        AddDirtyRecord(stored.snapshot);
    }
    return key;
}

// The old snapshot and the new geometry are both queued, because the place left behind must be
// redrawn as well as the new one. The caller may have changed the same object in place, so the
// snapshot alone still tells the old position. A shownMode of 1 shows, 0 hides and other values
// keep the present state.
void CRenderLayer::UpdateItemGeometry(DWORD key, int, int shownMode, double opacity, SpriteGeometry* geometry) {
    auto it = m_items.find(key);
    if (it == m_items.end() || !geometry) return;
    LayerItem& item = it->second;
    const int in = IsInView(*geometry);
    const int shown = shownMode == 1 ? 1 : shownMode == 0 ? 0 : item.shown;
    const bool wasDrawn = item.inView && item.shown;
    if (wasDrawn) AddDirtyRecord(item.snapshot);
    if (in && shown) AddDirtyRecord(*geometry);
    item.shown = shown;
    item.inView = in;
    item.geometry = geometry;
    SetInView(*geometry, in != 0);
    item.snapshot = *geometry;
    item.opacity = opacity;
    ReplaceDrawOrder(item, wasDrawn);
    if (key == m_focusKey) {
        // The threshold is one below the item's z, so at z 5 items from 5 upwards can be hit. It
        // is set before RemoveFocus, which may replace it with that of the next item in the stack.
        m_focusThreshold = static_cast<DWORD>(item.geometry->z) - 1;
        if (shownMode == 0) RemoveFocus(key);
    }
}

void CRenderLayer::UpdateItem(DWORD key, int, int shownMode, double opacity) {
    auto it = m_items.find(key);
    if (it == m_items.end()) return;
    LayerItem& item = it->second;
    const int shown = shownMode == 1 ? 1 : shownMode == 0 ? 0 : item.shown;
    // Nothing moves here and the view test is not repeated, so one record of the snapshot covers
    // both the old look and the new.
    if (item.inView && (shown || item.shown)) AddDirtyRecord(item.snapshot);
    const bool wasDrawn = item.inView && item.shown;
    item.shown = shown;
    item.opacity = opacity;
    ReplaceDrawOrder(item, wasDrawn);
    if (key == m_focusKey) {
        m_focusThreshold = static_cast<DWORD>(item.geometry->z) - 1;
        if (shownMode == 0) RemoveFocus(key);
    }
}

void CRenderLayer::RemoveItem(DWORD key) {
    auto it = m_items.find(key);
    if (it == m_items.end()) return;
    if (it->second.inView && it->second.shown) {
        // The record is read from the caller's geometry, which must therefore still exist when a
        // drawn item is removed.
        AddDirtyRecord(*it->second.geometry);
        // The order entry has to go with the item, since building a draw list looks its key up
        // with at, which throws when the item is gone.
        RemoveDrawOrder(key);
    }
    m_items.erase(it);
    m_pickable.erase(key);
    RemoveFocus(key);
}

const LayerItem* CRenderLayer::FindItem(DWORD key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

DWORD CRenderLayer::GetItemOwner(DWORD key) const {
    const LayerItem* item = FindItem(key);
    return item ? item->owner : 0;
}

void CRenderLayer::InsertDrawOrder(const LayerItem& item) {
    // An item without a payload or with no opacity gets no place in the order, though its changes
    // are still recorded as dirty. The negated comparison also refuses a NaN opacity.
    if (!item.payload || !(item.opacity > 0.0)) return;
    // The running number tells apart items of equal z and owner. The key is also kept in
    // m_orderOf, because the geometry's z may have changed by the time the entry must be found.
    const OrderKey k = {item.geometry->z, item.owner, m_sequence++};
    m_order.emplace(k, item.key);
    m_orderOf[item.key] = k;
}

void CRenderLayer::ReplaceDrawOrder(const LayerItem& item, bool wasDrawn) {
    const bool drawn = item.inView && item.shown;
    // The entry is moved only if the item was drawn and still can be. Otherwise it is removed,
    // inserted or both: when opacity falls from 1 to 0, the removal takes it out and
    // InsertDrawOrder refuses to put it back.
    auto it = wasDrawn && drawn && item.payload && item.opacity > 0.0 ? m_orderOf.find(item.key) : m_orderOf.end();
    if (it == m_orderOf.end()) {
        if (wasDrawn) RemoveDrawOrder(item.key);
        if (drawn) InsertDrawOrder(item);
        return;
    }
    // Still drawn: its entry moves to the new place, keeping its storage.
    auto node = m_order.extract(it->second);
    const OrderKey k = {item.geometry->z, item.owner, m_sequence++};
    node.key() = k;
    m_order.insert(std::move(node));
    it->second = k;
}

void CRenderLayer::RemoveDrawOrder(DWORD key) {
    auto it = m_orderOf.find(key);
    // An item that is in view and shown may have no entry, for instance at zero opacity, so a
    // missing key is normal.
    if (it == m_orderOf.end()) return;
    m_order.erase(it->second);
    m_orderOf.erase(it);
}

std::vector<DWORD> CRenderLayer::DrawOrderKeys() const {
    std::vector<DWORD> keys;
    keys.reserve(m_order.size());
    for (const auto& e : m_order) keys.push_back(e.second);
    return keys;
}

// Queued records hold positions of the old view, so they are dropped, and all items in view are
// placed and queued afresh. An item out of view keeps its old snapshot, which is not used until a
// later test renews it.
void CRenderLayer::RetestItems() {
    m_order.clear();
    m_orderOf.clear();
    m_dirty.clear();
    for (auto& entry : m_items) {
        LayerItem& item = entry.second;
        SpriteGeometry& g = *item.geometry;
        if (!IsInView(g)) {
            item.inView = 0;
            SetInView(g, false);
            continue;
        }
        item.inView = 1;
        SetInView(g, true);
        item.snapshot = g;
        if (item.shown) InsertDrawOrder(item);
        AddDirtyRecord(g);
    }
}

void CRenderLayer::AddDirtyRecord(const SpriteGeometry& geometry) {
    // The hook runs only when the queue goes from empty to filled, just before the first record is
    // stored. Further records stay silent until the queue has been emptied.
    if (m_dirty.empty() && m_dirtyHook && *m_dirtyHook) (*m_dirtyHook)();
    m_dirty.push_back(geometry);
}

// A turned sprite gives the square round its radius, which holds it at any angle. A radius below 1
// is worked out here and stored in g; during a merge that is the queued copy, not the caller's
// object.
RECT CRenderLayer::GetDirtyRect(SpriteGeometry& g, const RECT& bounds) {
    RECT r;
    if (g.angle != 0.0) {
        if (g.radius < 1) g.radius = SpriteRadiusOf(g.width, g.height);
        r = {Clamp32(std::int64_t(g.viewX) - g.radius), Clamp32(std::int64_t(g.viewY) - g.radius),
             Clamp32(std::int64_t(g.viewX) + g.radius), Clamp32(std::int64_t(g.viewY) + g.radius)};
    } else {
        r = SpriteRect(g, 0);
    }
    // The clip is shifted by the origin of the bounds: a clip left of 110 with bounds left of 100
    // becomes 10. If nothing is left the result is all zeros, and the merger receives an empty
    // record.
    if (g.drawFlags & kDrawClip) {
        const RECT clip = {Clamp32(std::int64_t(g.clip.left) - bounds.left), Clamp32(std::int64_t(g.clip.top) - bounds.top),
                           Clamp32(std::int64_t(g.clip.right) - bounds.left),
                           Clamp32(std::int64_t(g.clip.bottom) - bounds.top)};
        r = rect::Intersect(r, clip);
    }
    return r;
}

void CRenderLayer::MergeDirtyRects(std::vector<RECT>& list) {
    dirty::CDirtyRectMerger merger(list);
    MergeDirtyRects(merger);
}

// Taking the merger from outside lets several layers add to one list and share its index.
void CRenderLayer::MergeDirtyRects(dirty::CDirtyRectMerger& merger) {
    for (SpriteGeometry& record : m_dirty) merger.Add(GetDirtyRect(record, m_bounds));
    m_dirty.clear();
}

void CRenderLayer::BuildFullDrawList() {
    m_drawList.clear();
    // The list holds pointers into m_items, so it has to be built again after an item has been
    // removed.
    for (const auto& e : m_order) m_drawList.push_back(&m_items.at(e.second));
}

// The break adds an item once however many rectangles it touches, and walking m_order keeps the
// drawing order.
void CRenderLayer::BuildDirtyDrawList(const std::vector<RECT>& list) {
    m_drawList.clear();
    for (const auto& e : m_order) {
        const LayerItem& item = m_items.at(e.second);
        for (const RECT& r : list) {
            if (Touches(*item.geometry, r)) {
                m_drawList.push_back(&item);
                break;
            }
        }
    }
}

// Switching off succeeds for any key and also clears the focus if this item has it. Switching on
// needs an existing item.
int CRenderLayer::SetPickable(DWORD key, int on) {
    if (!on) {
        m_pickable.erase(key);
        if (key == m_focusKey) m_focusKey = m_focusThreshold = 0;
        return 1;
    }
    if (!m_items.count(key)) return 0;
    m_pickable.insert(key);
    return 1;
}

void CRenderLayer::SetFocus(DWORD key) {
    if (key == 0) {
        m_focusStack.clear();
        m_focusKey = m_focusThreshold = 0;
        return;
    }
    if (key == m_focusKey) return;
    auto it = m_items.find(key);
    if (it == m_items.end()) return;
    // A key stands in the stack at most once, with the latest focus at the back; RemoveFocus
    // relies on this, as it erases a single entry. Focusing 5 in a stack of 5, 7 gives 7, 5.
    m_focusStack.erase(std::remove(m_focusStack.begin(), m_focusStack.end(), key), m_focusStack.end());
    m_focusStack.push_back(key);
    m_focusKey = key;
    m_focusThreshold = static_cast<DWORD>(it->second.geometry->z) - 1;
}

void CRenderLayer::RefocusTop() {
    // Clearing first means that an empty stack, or a top item that no longer exists, leaves no
    // focus.
    m_focusKey = m_focusThreshold = 0;
    if (m_focusStack.empty()) return;
    auto it = m_items.find(m_focusStack.back());
    if (it == m_items.end()) return;
    m_focusKey = it->first;
    m_focusThreshold = static_cast<DWORD>(it->second.geometry->z) - 1;
}

void CRenderLayer::RemoveFocus(DWORD key) {
    auto it = std::find(m_focusStack.begin(), m_focusStack.end(), key);
    if (it == m_focusStack.end()) return;
    m_focusStack.erase(it);
    // Removing a key that is not focused just shortens the stack; the present focus stays.
    if (key == m_focusKey) RefocusTop();
}

DWORD CRenderLayer::GetFocusOwner() const { return m_focusKey ? GetItemOwner(m_focusKey) : 0; }

POINT* CRenderLayer::ScreenToLayer(POINT* out, int x, int y) const {
    // The reverse of LayerToScreen, as long as nothing is clamped: with centre 100 and half width
    // 32, screen 0 is layer 68 and layer 68 is screen 0.
    out->x = Clamp32(std::int64_t(x) + m_centerX - m_halfWidth);
    out->y = Clamp32(std::int64_t(y) + m_centerY - m_halfHeight);
    return out;
}

POINT* CRenderLayer::LayerToScreen(POINT* out, int x, int y) const {
    out->x = Clamp32(std::int64_t(x) + m_halfWidth - m_centerX);
    out->y = Clamp32(std::int64_t(y) + m_halfHeight - m_centerY);
    return out;
}

DWORD CRenderLayer::HitTest(int x, int y) const {
    POINT l;
    ScreenToLayer(&l, x, y);
    constexpr LONG kFarPoint = 1 << 28;
    if (l.x > kFarPoint || l.x < -kFarPoint || l.y > kFarPoint || l.y < -kFarPoint) return 0;
    DWORD best = 0;
    // Starting from the threshold shuts out items below the focused one. The comparison is strict,
    // so of two items with equal z the first one visited keeps the hit.
    DWORD bestZ = m_focusThreshold;
    for (DWORD key : m_pickable) {
        auto it = m_items.find(key);
        if (it == m_items.end()) continue;
        const LayerItem& item = it->second;
        if (!item.shown || !item.inView) continue;
        const SpriteGeometry& g = *item.geometry;
        constexpr std::int32_t kFar = 1 << 28;
        if (g.x > kFar || g.x < -kFar || g.y > kFar || g.y < -kFar || g.width > kFar || g.height > kFar) continue;
        double px = l.x, py = l.y;
        if (g.angle != 0.0) {
            // The point is turned back instead of the sprite being turned, so the plain rectangle
            // test below serves both cases.
            const PointD p = RotatePoint(l.x, l.y, g.x, g.y, g.angle, 0);
            px = p.x;
            py = p.y;
        }
        const double hw = double((std::int64_t(g.width) + 1) / 2), hh = double((std::int64_t(g.height) + 1) / 2);
        // Both edges are excluded: a sprite 8 wide at 20 accepts whole positions 17 to 23.
        if (!(g.x - hw < px && px < g.x + hw && g.y - hh < py && py < g.y + hh)) continue;
        if (!(static_cast<DWORD>(g.z) > bestZ)) continue;
        // The pixel test comes last, for items that would otherwise win. A transparent pixel
        // leaves best as it was, so an item underneath can still be hit.
        if ((g.drawFlags & kDrawPixelHit) && !PixelHit(l.x, l.y, item)) continue;
        best = item.owner;
        bestZ = static_cast<DWORD>(g.z);
    }
    return best;
}

int CRenderLayer::PixelHit(int lx, int ly, const LayerItem& item) const {
    if (!item.payload) return 0;
    const SpriteGeometry& g = *item.geometry;
    std::int64_t x = lx, y = ly;
    if (g.angle != 0.0) {
        const PointD p = RotatePoint(lx, ly, g.x, g.y, g.angle, 0);
        x = RoundHalfAway(p.x);
        y = RoundHalfAway(p.y);
    }
    // This gives the column and row inside the sprite: 8 wide at 20, position 17 is column 17 - 20
    // + 4 = 1.
    const std::int64_t px = x - g.x + (std::int64_t(g.width) + 1) / 2;
    const std::int64_t py = y - g.y + (std::int64_t(g.height) + 1) / 2;
    if (px < 0 || py < 0) return 0;
    switch (item.payload->typeCode) {
    case kKindPicture: {
        const PictureRecord* pic = static_cast<const PictureRecord*>(item.payload->record);
        const ImageRes* image = pic && pic->imageId && m_imageLookup ? m_imageLookup(pic->imageId) : nullptr;
        if (!image || !image->pixels) return 0;
        const ImageRes& im = *image;
        if (px >= im.width || py >= im.height) return 0;
        const std::int64_t frame = im.frameCount > 0 ? pic->frame % im.frameCount : 0;
        // Frames lie one after another, counted in pixels and not bytes. In an image 10 by 4,
        // column 3 of row 1 in frame 2 is 3 + 10 + 80 = 93.
        const std::int64_t at = px + py * im.width + frame * im.height * im.width;
        const int bpp = im.BytesPerPixel();
        if (std::uint64_t((at + 1) * bpp) > im.pixelBytes && im.pixelBytes) return 0;
        const BYTE* p = im.pixels + at * bpp;
        // Pixels of four bytes go by their last byte, where any value but zero is a hit; the
        // smaller formats are compared with the image's key.
        if (bpp == 4) return p[3] != 0;
        if (bpp == 2) return p[0] != im.key && p[1] != 0;
        return p[0] != im.key;
    }
    case kKindCanvas: {
        const CanvasRecord* c = static_cast<const CanvasRecord*>(item.payload->record);
        if (!c || !c->pixels || px >= c->width || py >= c->height) return 0;
        // The top byte of a canvas pixel decides, so 0xFF336699 is a hit and 0x00336699 is not.
        return (c->pixels[py * c->width + px] >> 24) != 0;
    }
    default:
        return 0;
    }
}
