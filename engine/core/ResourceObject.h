// The engine's drawable entity: a node with geometry, visibility, opacity, an optional kind
// payload and child links through which changes propagate.
#pragma once

#include "engine/base/EngineGeometry.h"
#include "engine/base/EngineRecords.h"
#include "engine/base/EngineServices.h"

#include <cstdint>
#include <vector>

// Link flags of a child.
enum : DWORD {
    kLinkDestroy = 0x1,
    kLinkAngle = 0x2,
    kLinkShowHide = 0x4,
    kLinkAlpha = 0x8,
    kLinkPickable = 0x10,
    kLinkUpdate = 0x20,
    kLinkSize = 0x40,
    kLinkChecked = 0x100,
    kLinkHideVisible = 0x1000,
    kLinkWasHidden = 0x2000,
    kLinkClip = 0x4000,
    kLinkZOrder = 0x8000,
    kLinkMove = 0x10000,
};

class CResourceObject;

struct ChildLink {
    DWORD childId;   // at link time
    DWORD childKey;  // the child's layer item key at link time
    DWORD flags;
    CResourceObject* child;
};

// Frees a kind record of the given size.
typedef void (*KindFreeFunction)(void* record, DWORD recordSize);

// Frees a record made by NewKindRecord when its size is not 0.
void FreeKindRecord(void* record, DWORD recordSize);

// A zeroed plain kind record that FreeKindRecord frees.
template <typename T>
T* NewKindRecord() {
    return new (::operator new(sizeof(T))) T{};
}

class CResourceObject {
public:
    explicit CResourceObject(DWORD typeCode = kKindNode, KindFreeFunction freeFunction = FreeKindRecord);
    virtual ~CResourceObject();
    CResourceObject(const CResourceObject&) = delete;
    CResourceObject& operator=(const CResourceObject&) = delete;

    // ---- Life ----
    void InitGeometry(const char* name, int x, int y, int width, int height, double angle, int z,
                      int visible, double opacity);
    // The layer item key, 0 when refused (a kind without payload) or the renderer failed.
    DWORD AttachToLayer(IScreenRenderer* renderer, int layer);
    void RemoveFromLayer();
    int IsOnLayer() const { return m_layer != -1; }
    // Unlinks children and parent, frees an owned payload, leaves the layer.
    void Destroy();
    // Frees an owned payload (free callback, then the header) and clears the pointer.
    void FreePayload();
    // Takes a new payload that the entity owns.
    void SetOwnedPayload(ResourcePayload* payload);

    // Pushes geometry (when changed), visibility and opacity into the layer item, then updates
    // the children linked with kLinkUpdate.
    void UpdateResourceObject();

    // ---- Geometry ----
    void MoveBy(int dx, int dy);
    void MoveTo(int x, int y);
    void TurnBy(double degrees);
    void SetAngle(double degrees);
    void RotateAbout(int cx, int cy, double degrees);
    void ShiftZOrder(int dz);
    void SetZOrder(int z);
    int GetZOrder() const { return m_geometry.z; }
    void GrowBy(int dw, int dh);
    void SetSize(int width, int height);
    void ScaleBy(double fx, double fy);
    void SetClipRect(const RECT& rect);
    void SetDrawFlags(DWORD flags);
    int IsInView() const { return (m_geometry.drawFlags & kDrawInView) == kDrawInView; }
    void SetAlpha(double opacity);
    double GetAlpha() const { return m_opacity; }
    void Show();
    void Hide();
    int IsVisible() const { return m_visible; }
    int SetPickable(int value);
    int GetPickable() const { return m_pickable; }

    int GetX() const { return m_geometry.x; }
    int GetY() const { return m_geometry.y; }
    int GetWidth() const { return m_geometry.width; }
    int GetHeight() const { return m_geometry.height; }
    int GetLeft() const { return Edge(m_geometry.x, m_geometry.width, -1); }
    int GetRight() const { return Edge(m_geometry.x, m_geometry.width, 1); }
    int GetTop() const { return Edge(m_geometry.y, m_geometry.height, -1); }
    int GetBottom() const { return Edge(m_geometry.y, m_geometry.height, 1); }
    POINT GetTopLeft() const { return {GetLeft(), GetTop()}; }
    void GetGeometry(SpriteGeometry* out) const { *out = m_geometry; }
    const SpriteGeometry& Geometry() const { return m_geometry; }
    double GetAngle() const { return m_geometry.angle; }
    POINT ScreenToLayer(int sx, int sy) const;

    DWORD GetId() const { return m_id; }
    void SetId(DWORD id) { m_id = id; }
    DWORD GetControlId() const { return m_controlId; }
    void SetControlId(DWORD id) { m_controlId = id; }
    DWORD GetLayerKey() const { return m_layerKey; }
    int GetLayer() const { return m_layer; }
    IScreenRenderer* GetRenderer() const { return m_renderer; }
    DWORD GetTypeCode() const { return m_typeCode; }
    ResourcePayload* GetPayload() const { return m_payload; }
    int OwnsPayload() const { return m_ownsPayload; }
    int IsChanged() const { return m_changed; }

    // ---- Children ----
    // New link count, or 0 (null child, a link to itself or an ancestor, or a failed 0x100 check).
    int AddChildObject(CResourceObject* child, DWORD flags);
    // New link count, or 0 when no link has that child id.
    int RemoveChildObject(DWORD childId);
    void RemoveAllChildren();
    CResourceObject* GetChild(int n) const;
    const ChildLink* GetLink(int n) const;
    int GetLinkCount() const { return static_cast<int>(m_links.size()); }
    int GetLinkCapacity() const { return m_linkCapacity; }
    CResourceObject* GetParent() const { return m_parent; }
    DWORD SetLinkFlags(DWORD childId, DWORD bits);
    DWORD ClearLinkFlags(DWORD childId, DWORD bits);

protected:
    SpriteGeometry m_geometry{};
    int m_visible = 1;
    double m_opacity = 1.0;
    int m_changed = 0;

private:
    // centre -/+ (size + 1) / 2, saturated at the int range.
    static int Edge(std::int32_t centre, std::int32_t size, int sign) {
        long long v = centre + sign * ((static_cast<long long>(size) + 1) / 2);
        return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
    }
    // Calls fn(child, link) for every link with one of the bits, after the 0x100 check.
    template <typename Fn>
    void ForEachLinked(DWORD bits, Fn fn);
    bool LinkStillValid(const ChildLink& link) const;
    void CompactLinks(std::size_t index);

    DWORD m_id = 0;
    DWORD m_layerKey = 0;
    int m_layer = -1;
    DWORD m_controlId = 0;
    ResourcePayload* m_payload = nullptr;
    CResourceObject* m_parent = nullptr;
    std::vector<ChildLink> m_links;
    IScreenRenderer* m_renderer = nullptr;
    int m_ownsPayload = 0;
    DWORD m_typeCode;
    int m_pickable = 0;
    int m_linkCapacity = 0;
    KindFreeFunction m_free;
    // The radius of the last size it was computed for.
    std::int32_t m_radiusWidth = -1;
    std::int32_t m_radiusHeight = -1;
    std::int32_t m_radius = 0;
};
