// Test doubles of the renderer, resource manager, text renderer and sound manager for the
// engine core's tests.
#pragma once

#include "engine/core/EngineServices.h"
#include "engine/render/ImageRes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Keeps one map of items per layer and draws nothing. AddLayerItem hands out a key, and later item
// calls need the layer and the key together; an update for an unknown pair changes nothing. The
// state is public so that a test can read the counters, force failures or overwrite an item's
// owner.
class FakeRenderer : public IScreenRenderer {
public:
    struct Item {
        DWORD owner;
        // Points at the caller's live geometry, which must outlive the item. `snapshot` is the
        // copy from the last add or geometry update, so a difference between the two reveals a
        // change that was not pushed.
        SpriteGeometry* geometry;
        SpriteGeometry snapshot;
        int shown;
        double opacity;
        int pickable;
        ResourcePayload* payload;
    };

    void ReleaseGdi() override {}
    void InitScreen(void*, int w, int h) override {
        view = ViewRect{w / 2, h / 2, w, h, w / 2, h / 2, w, h};
    }
    // Gives 0 when something changed and -1 when not. It leaves the flag set, so only
    // ClearChangedFlag ends the changed state.
    int Render(DWORD, void*) override { return changed ? 0 : -1; }
    int SetDisplayMode(int) override { return 0; }
    int SetBackgroundMode(int) override { return 999999; }
    int SetBackgroundColor(COLORREF, DWORD) override { return 999999; }
    int SetBackgroundImage(DWORD, int, int, int, int, DWORD) override { return 999999; }
    void SetFullRedraw(int) override {}
    void SetViewCenter(int x, int y, int) override { view.centerX = x, view.centerY = y; }
    void ScrollView(int dx, int dy) override { view.centerX += dx, view.centerY += dy; }
    ViewRect* GetViewRect(ViewRect* out) override { return &(*out = view); }
    void InvalidateAll() override { changed = 1; }
    void InvalidateRect(int, int, int, int) override { changed = 1; }
    int GetChangedFlag() const override { return changed; }
    void ClearChangedFlag() override { changed = 0; }
    const std::vector<RECT>& GetFrameDirtyRects() const override { return dirty; }

    DWORD AddLayerItem(int layer, const char*, DWORD owner, int, SpriteGeometry* g, double opacity,
                       int shown, ResourcePayload* payload) override {
        if (layer < 0 || layer > 4 || failAdds) return 0;
        // Keys count from 1 in each layer, which keeps 0 free to mean failure. The same key can
        // exist in two layers, and a removed key is not handed out again.
        DWORD key = ++nextKey[layer];
        // Set in the caller's geometry before the copy is made, so the entity and the snapshot
        // both carry the bit.
        g->drawFlags |= kDrawInView;
        layers[layer][key] = Item{owner, g, *g, shown, opacity, 0, payload};
        changed = 1;
        return key;
    }
    // Leaves the snapshot alone and has its own counter, so a test can tell a plain update from a
    // geometry push.
    void UpdateLayerItem(int layer, DWORD key, int shown, int, double opacity) override {
        if (Item* it = Find(layer, key)) {
            it->shown = shown;
            it->opacity = opacity;
            ++updates;
        }
    }
    void UpdateLayerItemGeometry(int layer, DWORD key, int shown, int, double opacity,
                                 SpriteGeometry* g) override {
        if (Item* it = Find(layer, key)) {
            it->shown = shown;
            it->opacity = opacity;
            it->snapshot = *g;
            ++geometryUpdates;
        }
    }
    void RemoveLayerItem(int layer, DWORD key) override {
        if (layer >= 0 && layer <= 4) layers[layer].erase(key);
        // Drops every entry of the key from the focus stack, so the entry below it becomes the
        // focused one.
        focus.erase(std::remove(focus.begin(), focus.end(), key), focus.end());
    }
    int SetLayerItemPickable(int layer, DWORD key, int on) override {
        Item* it = Find(layer, key);
        // With no item, switching on fails, but switching off counts as done.
        if (!it) return on ? 0 : 1;
        it->pickable = on;
        return 1;
    }
    DWORD GetLayerItemOwner(int layer, DWORD key) override {
        Item* it = Find(layer, key);
        // 0 means no such item, which cannot match an entity with a nonzero id.
        return it ? it->owner : 0;
    }
    POINT* ScreenToLayer(POINT* out, int, int x, int y) override {
        out->x = x;
        out->y = y;
        return out;
    }
    // Topmost pickable, shown item whose unrotated box holds the point (live geometry).
    DWORD HitTest(int x, int y) override {
        ++hitTests;
        // The first layer from the top with a hit wins, whatever the z values below it. Layer 0 is
        // not searched.
        for (int layer = 4; layer >= 1; --layer) {
            const Item* best = nullptr;
            for (auto& kv : layers[layer]) {
                const Item& it = kv.second;
                const SpriteGeometry& g = *it.geometry;
                // Same rounding as the entity's left and top edges, but the far side is left out:
                // a width of 10 at x 0 covers -5 to 4.
                int left = g.x - (g.width + 1) / 2, top = g.y - (g.height + 1) / 2;
                if (!it.pickable || !it.shown || x < left || x >= left + g.width || y < top ||
                    y >= top + g.height) {
                    continue;
                }
                // Higher z wins, and at equal z the larger owner id, so the result does not depend
                // on the order of the map.
                if (!best || g.z > best->geometry->z || (g.z == best->geometry->z && it.owner > best->owner)) {
                    best = &it;
                }
            }
            if (best) return best->owner;
        }
        return 0;
    }
    // The newest focus sits at the back, and a key pushed twice is held twice until it is removed.
    void SetFocusItem(DWORD key) override { focus.push_back(key); }
    void RemoveFocusItem(DWORD key) override {
        focus.erase(std::remove(focus.begin(), focus.end(), key), focus.end());
    }
    // Focus entries hold only a key, which is looked up in layer 4. The result is 0 when the stack
    // is empty or that layer has no such item.
    DWORD GetFocusItem() override { return focus.empty() ? 0 : GetLayerItemOwner(4, focus.back()); }

    // The pointer stays valid while other items come and go, until this item itself is erased.
    Item* Find(int layer, DWORD key) {
        if (layer < 0 || layer > 4) return nullptr;
        auto it = layers[layer].find(key);
        return it == layers[layer].end() ? nullptr : &it->second;
    }
    std::size_t ItemCount() const {
        std::size_t n = 0;
        for (const auto& l : layers) n += l.size();
        return n;
    }

    std::map<DWORD, Item> layers[5];
    DWORD nextKey[5] = {};
    std::vector<DWORD> focus;
    std::vector<RECT> dirty;
    // The same values that InitScreen sets for a width of 800 and a height of 600.
    ViewRect view{400, 300, 800, 600, 400, 300, 800, 600};
    int changed = 0;
    int updates = 0;
    int geometryUpdates = 0;
    int hitTests = 0;
    bool failAdds = false;
};

// Plays nothing: it counts the control calls and logs each play request in order, with a prefix
// for its source, so id 7 with type "WAVE" is logged as "res:7:WAVE".
class FakeSoundManager : public ISoundManager {
public:
    void CloseMusic() override { ++closed; }
    void DisableSamples() override { ++disabled; }
    void PollMusicLoop() override { ++polls; }
    void PlaySoundResource(DWORD id, const char* type) override {
        played.push_back("res:" + std::to_string(id) + ":" + type);
    }
    void PlaySoundFile(const char* name) override { played.push_back(std::string("file:") + name); }
    int closed = 0, disabled = 0, polls = 0;
    std::vector<std::string> played;
};
