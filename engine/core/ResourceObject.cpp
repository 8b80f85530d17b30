/*
 * Holds a sprite's geometry, visibility, opacity and payload, and passes changes on to linked
 * children. Setters of absolute values such as MoveTo, SetAngle and SetSize turn the request into
 * a difference, so children keep their own offsets. Each change is stored and then walks the links
 * whose flags ask for that kind of change. The renderer sees geometry, visibility and opacity only
 * when UpdateResourceObject runs, while attaching, removing and pickability reach it at once. A
 * child has at most one parent, and each side's pointer to the other must be cleared together.
 */
#include "engine/core/ResourceObject.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace {

// Sums and differences of outside values never overflow: they saturate at the int range.
std::int32_t Saturate(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// A record size of 0 means the record is left alone. Otherwise the memory must come from
// ::operator new, and no destructor is run for it.
void FreeKindRecord(void* record, DWORD recordSize) {
    if (record && recordSize != 0) ::operator delete(record);
}

CResourceObject::CResourceObject(DWORD typeCode, KindFreeFunction freeFunction)
    : m_typeCode(typeCode), m_free(freeFunction) {}

CResourceObject::~CResourceObject() {
    // Normally Destroy has run; a teardown without it still leaves no dangling link behind.
    for (ChildLink& link : m_links) {
        if (link.child && link.child->m_parent == this) link.child->m_parent = nullptr;
    }
    if (m_parent) m_parent->RemoveChildObject(m_id);
    FreePayload();
}

// The payload pointer is reset without being freed, so this belongs before a payload is handed
// over.
void CResourceObject::InitGeometry(const char*, int x, int y, int width, int height, double angle,
                                   int z, int visible, double opacity) {
    m_geometry = SpriteGeometry{};
    m_geometry.x = x;
    m_geometry.y = y;
    m_geometry.z = z;
    m_geometry.width = width;
    m_geometry.height = height;
    m_geometry.angle = angle;
    m_geometry.radius = static_cast<std::int32_t>(SpriteRadius(width, height));
    m_visible = visible;
    m_opacity = opacity;
    m_payload = nullptr;
    m_ownsPayload = 0;
}

// Returns the layer key, or 0 on failure. Kinds other than kKindNode need a payload first. If the
// renderer gives no key, the earlier layer and key are kept.
DWORD CResourceObject::AttachToLayer(IScreenRenderer* renderer, int layer) {
    if (!renderer) return 0;
    if (m_typeCode != kKindNode && !m_payload) return 0;
    m_renderer = renderer;
    DWORD key = renderer->AddLayerItem(layer, nullptr, m_id, 0, &m_geometry, m_opacity, m_visible,
                                       m_payload);
    if (key) {
        m_layerKey = key;
        m_layer = layer;
    }
    return key;
}

// Layer -1 means "on no layer", which makes a second call harmless.
void CResourceObject::RemoveFromLayer() {
    if (m_layer != -1 && m_renderer) m_renderer->RemoveLayerItem(m_layer, m_layerKey);
    m_layer = -1;
    m_layerKey = 0;
}

// Only an owned payload is freed: first its record through the kind's own function, then the
// payload. A borrowed one is just forgotten.
void CResourceObject::FreePayload() {
    if (m_payload && m_ownsPayload) {
        if (m_free) m_free(m_payload->record, m_payload->recordSize);
        delete m_payload;
    }
    m_payload = nullptr;
    m_ownsPayload = 0;
}

void CResourceObject::SetOwnedPayload(ResourcePayload* payload) {
    // Setting the same pointer again must not free it; it only makes the object its owner.
    if (payload != m_payload) FreePayload();
    m_payload = payload;
    m_ownsPayload = payload ? 1 : 0;
}

// Unlike the destructor, this also takes the item off its layer. Every field it touches is left
// empty, so the destructor finds nothing more to undo.
void CResourceObject::Destroy() {
    for (ChildLink& link : m_links) {
        if (link.child && link.child->m_parent == this) link.child->m_parent = nullptr;
    }
    m_links.clear();
    m_links.shrink_to_fit();
    m_linkCapacity = 0;
    if (m_parent) m_parent->RemoveChildObject(m_id);
    m_parent = nullptr;
    FreePayload();
    RemoveFromLayer();
}

bool CResourceObject::LinkStillValid(const ChildLink& link) const {
    if (!m_renderer || m_layer == -1) return false;
    // The renderer may have given the key to another item since, so the owner's id is compared
    // too. The lookup uses this object's layer, so the child's item has to be on the same one.
    return m_renderer->GetLayerItemOwner(m_layer, link.childKey) == link.childId;
}

template <typename Fn>
void CResourceObject::ForEachLinked(DWORD bits, Fn fn) {
    // Index-based: a child's handler may not change this array, but growth elsewhere must not
    // invalidate the walk.
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        ChildLink& link = m_links[i];
        // One matching bit is enough. A checked link that fails its test is skipped but stays in
        // the list.
        if (!(link.flags & bits) || !link.child) continue;
        if ((link.flags & kLinkChecked) && !LinkStillValid(link)) continue;
        fn(*link.child, link);
    }
}

void CResourceObject::UpdateResourceObject() {
    // An object on no layer does not update its children either.
    if (m_layer == -1 || !m_renderer) return;
    if (m_changed) {
        // The radius is worked out again only when the size differs from the one it was last
        // computed for.
        if (m_geometry.width != m_radiusWidth || m_geometry.height != m_radiusHeight) {
            m_radiusWidth = m_geometry.width;
            m_radiusHeight = m_geometry.height;
            m_radius = static_cast<std::int32_t>(SpriteRadius(m_geometry.width, m_geometry.height));
        }
        m_geometry.radius = m_radius;
        m_renderer->UpdateLayerItemGeometry(m_layer, m_layerKey, m_visible, 0, m_opacity, &m_geometry);
    } else {
        // Visibility and opacity are sent in this case too, which is why Show, Hide and SetAlpha
        // need not set m_changed.
        m_renderer->UpdateLayerItem(m_layer, m_layerKey, m_visible, 0, m_opacity);
    }
    m_changed = 0;
    ForEachLinked(kLinkUpdate, [](CResourceObject& child, ChildLink&) { child.UpdateResourceObject(); });
}

void CResourceObject::MoveBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    // The parent may stop at the limit while its children still move by the full difference: at x
    // = 2147483640, a move by 10 stops at 2147483647, but a child at 0 goes to 10.
    m_geometry.x = Saturate(static_cast<long long>(m_geometry.x) + dx);
    m_geometry.y = Saturate(static_cast<long long>(m_geometry.y) + dy);
    m_changed = 1;
    ForEachLinked(kLinkMove, [&](CResourceObject& child, ChildLink&) { child.MoveBy(dx, dy); });
}

void CResourceObject::MoveTo(int x, int y) {
    // From x = 10 to 25 the difference is 15, so a child linked for moves goes from 40 to 55.
    MoveBy(Saturate(static_cast<long long>(x) - m_geometry.x), Saturate(static_cast<long long>(y) - m_geometry.y));
}

void CResourceObject::TurnBy(double degrees) {
    if (degrees == 0.0) return;
    // The angle is not wrapped: 350 plus 20 gives 370.
    m_geometry.angle += degrees;
    m_changed = 1;
    int cx = m_geometry.x, cy = m_geometry.y;
    ForEachLinked(kLinkAngle, [&](CResourceObject& child, ChildLink&) { child.RotateAbout(cx, cy, degrees); });
}

void CResourceObject::SetAngle(double degrees) { TurnBy(degrees - m_geometry.angle); }

// The move comes before the turn, so linked children are first carried along and then turned about
// the new position. With a half turn about (0, 0), an object at (10, 0) goes to (-10, 0); a child
// at (12, 0) linked for both is carried to (-8, 0) and then turned to about (-12, 0).
void CResourceObject::RotateAbout(int cx, int cy, double degrees) {
    if (degrees == 0.0) return;
    PointD p = RotatePoint(m_geometry.x, m_geometry.y, cx, cy, degrees, 1);
    // The limits of 4e9 keep the conversion to long long defined and lie outside the int range, so
    // Saturate still sees an overflow. A NaN turns into 4e9 and ends at the largest int.
    MoveTo(Saturate(static_cast<long long>(std::fmax(std::fmin(p.x, 4e9), -4e9))),
           Saturate(static_cast<long long>(std::fmax(std::fmin(p.y, 4e9), -4e9))));
    TurnBy(degrees);
}

void CResourceObject::ShiftZOrder(int dz) {
    if (dz == 0) return;
    m_geometry.z = Saturate(static_cast<long long>(m_geometry.z) + dz);
    m_changed = 1;
    ForEachLinked(kLinkZOrder, [&](CResourceObject& child, ChildLink&) { child.ShiftZOrder(dz); });
}

void CResourceObject::SetZOrder(int z) { ShiftZOrder(Saturate(static_cast<long long>(z) - m_geometry.z)); }

void CResourceObject::GrowBy(int dw, int dh) {
    if (dw == 0 && dh == 0) return;
    // A size never goes below 0; the children still receive the asked difference.
    long long w = static_cast<long long>(m_geometry.width) + dw;
    long long h = static_cast<long long>(m_geometry.height) + dh;
    // At width 5, a change of -8 gives 0, while a child of width 20 goes to 12. Growing by 8 again
    // then gives 8, not the former 5.
    m_geometry.width = w < 0 ? 0 : Saturate(w);
    m_geometry.height = h < 0 ? 0 : Saturate(h);
    m_changed = 1;
    ForEachLinked(kLinkSize, [&](CResourceObject& child, ChildLink&) { child.GrowBy(dw, dh); });
}

void CResourceObject::SetSize(int width, int height) {
    GrowBy(Saturate(static_cast<long long>(width) - m_geometry.width),
           Saturate(static_cast<long long>(height) - m_geometry.height));
}

void CResourceObject::ScaleBy(double fx, double fy) {
    if (fx == 1.0 && fy == 1.0) return;
    double w = m_geometry.width * fx;
    double h = m_geometry.height * fy;
    // Written as !(w > 0) so that NaN also ends at 0. The upper test comes before the cast, which
    // would be undefined for larger values. Fractions are dropped: 5 scaled by 0.5 gives 2.
    m_geometry.width = !(w > 0) ? 0 : (w >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(w));
    m_geometry.height = !(h > 0) ? 0 : (h >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(h));
    m_changed = 1;
    ForEachLinked(kLinkSize, [&](CResourceObject& child, ChildLink&) { child.ScaleBy(fx, fy); });
}

void CResourceObject::SetClipRect(const RECT& rect) {
    m_geometry.clip = rect;
    m_geometry.drawFlags |= kDrawClip;
    m_changed = 1;
    // Children get the same rectangle, not one shifted to their own position.
    ForEachLinked(kLinkClip, [&](CResourceObject& child, ChildLink&) { child.SetClipRect(rect); });
}

void CResourceObject::SetDrawFlags(DWORD flags) {
    // Replaces all the flags, including the clip flag that SetClipRect sets, and is not passed on
    // to children.
    m_geometry.drawFlags = flags;
    m_changed = 1;
}

void CResourceObject::SetAlpha(double opacity) {
    m_opacity = opacity;
    // Children take the same opacity; it is not multiplied with their own.
    ForEachLinked(kLinkAlpha, [&](CResourceObject& child, ChildLink&) { child.SetAlpha(opacity); });
}

void CResourceObject::Show() {
    m_visible = 1;
    // A child that Hide marked is shown and loses its mark. A kLinkHideVisible child without the
    // mark was already hidden on its own account and stays hidden; the remaining ones follow the
    // parent.
    ForEachLinked(kLinkShowHide | kLinkWasHidden, [](CResourceObject& child, ChildLink& link) {
        if (link.flags & kLinkWasHidden) {
            link.flags &= ~kLinkWasHidden;
            child.Show();
        } else if (!(link.flags & kLinkHideVisible)) {
            child.Show();
        }
    });
}

void CResourceObject::Hide() {
    m_visible = 0;
    ForEachLinked(kLinkShowHide | kLinkHideVisible, [](CResourceObject& child, ChildLink& link) {
        if (link.flags & kLinkHideVisible) {
            // Only a visible child is marked, so a second Hide in a row keeps the first one's
            // mark.
            if (child.IsVisible()) {
                link.flags |= kLinkWasHidden;
                child.Hide();
            }
        } else {
            child.Hide();
        }
    });
}

// Returns the renderer's answer for this object alone, or 0 when it is on no layer; the children's
// answers are dropped.
int CResourceObject::SetPickable(int value) {
    m_pickable = value;
    int result = 0;
    if (m_layer != -1 && m_renderer) result = m_renderer->SetLayerItemPickable(m_layer, m_layerKey, value);
    ForEachLinked(kLinkPickable, [&](CResourceObject& child, ChildLink&) { child.SetPickable(value); });
    return result;
}

// On no layer the screen point comes back unchanged.
POINT CResourceObject::ScreenToLayer(int sx, int sy) const {
    POINT p{sx, sy};
    if (m_renderer && m_layer != -1) m_renderer->ScreenToLayer(&p, m_layer, sx, sy);
    return p;
}

// Returns the new number of links, or 0 when the link is refused. A refused call leaves the child
// with its former parent, because the checks come before any change.
int CResourceObject::AddChildObject(CResourceObject* child, DWORD flags) {
    if (!child) return 0;
    for (const CResourceObject* a = this; a; a = a->m_parent) {
        if (a == child) return 0;  // a link to itself or an ancestor would never end
    }
    if (flags & kLinkChecked) {
        // A checked link is accepted only if the child's item is on this object's layer now.
        if (!m_renderer || m_layer == -1 ||
            m_renderer->GetLayerItemOwner(m_layer, child->m_layerKey) != child->m_id) {
            return 0;
        }
    }
    // This covers a child that is already linked here: its old link goes, and the new one is added
    // at the end with the new flags.
    if (child->m_parent) child->m_parent->RemoveChildObject(child->m_id);
    child->m_parent = this;
    if (static_cast<int>(m_links.size()) >= m_linkCapacity) {
        m_linkCapacity += 10;
        m_links.reserve(static_cast<std::size_t>(m_linkCapacity));
    }
    // The layer key is the one the child has at this moment. If it later moves to another item, a
    // checked link compares the old key.
    m_links.push_back({child->m_id, child->m_layerKey, flags, child});
    return static_cast<int>(m_links.size());
}

void CResourceObject::CompactLinks(std::size_t index) {
    m_links.erase(m_links.begin() + static_cast<std::ptrdiff_t>(index));
}

// Returns the number of links left. That is 0 both when the last one was removed and when the id
// was not found.
int CResourceObject::RemoveChildObject(DWORD childId) {
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        if (m_links[i].childId != childId) continue;
        if (m_links[i].child && m_links[i].child->m_parent == this) m_links[i].child->m_parent = nullptr;
        CompactLinks(i);
        return static_cast<int>(m_links.size());
    }
    return 0;
}

void CResourceObject::RemoveAllChildren() {
    for (ChildLink& link : m_links) {
        if (link.child && link.child->m_parent == this) link.child->m_parent = nullptr;
    }
    // The reserved space is kept for later children, unlike in Destroy.
    m_links.clear();
}

CResourceObject* CResourceObject::GetChild(int n) const {
    if (n < 0 || n >= static_cast<int>(m_links.size())) return nullptr;
    return m_links[static_cast<std::size_t>(n)].child;
}

const ChildLink* CResourceObject::GetLink(int n) const {
    if (n < 0 || n >= static_cast<int>(m_links.size())) return nullptr;
    // The pointer leads into the link array, so it must not be kept across adding or removing a
    // child.
    return &m_links[static_cast<std::size_t>(n)];
}

// Returns all flags of the link after the change, or 0 when there is no link to that child.
DWORD CResourceObject::SetLinkFlags(DWORD childId, DWORD bits) {
    for (ChildLink& link : m_links) {
        if (link.childId == childId) return link.flags |= bits;
    }
    return 0;
}

// Here 0 can mean either an unknown child or a link whose last bits were just cleared.
DWORD CResourceObject::ClearLinkFlags(DWORD childId, DWORD bits) {
    for (ChildLink& link : m_links) {
        if (link.childId == childId) return link.flags &= ~bits;
    }
    return 0;
}
