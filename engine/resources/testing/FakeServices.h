// Test doubles of the renderer, resource manager, text renderer and sound manager for the
// engine core's tests.
#pragma once

#include "engine/base/EngineServices.h"
#include "engine/resources/ImageRes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Keeps items in five layers, numbered 0 to 4, and draws nothing. Tests read the public fields to
// see what the engine asked for, and set some of them, such as failAdds and layerOffset, to steer
// the answers.
class FakeRenderer : public IScreenRenderer {
public:
    struct Item {
        DWORD owner;
        // The caller's live geometry, which must outlive the item because HitTest reads it. The
        // snapshot beside it is a copy from the last add or geometry update, so a test can tell
        // whether a change was passed on.
        SpriteGeometry* geometry;
        SpriteGeometry snapshot;
        int shown;
        double opacity;
        int pickable;
        ResourcePayload* payload;
    };

    void ReleaseGdi() override {}
    void InitScreen(void*, int w, int h) override {
        // Halves are rounded down: 800 by 600 gives a centre of 400, 300, which is also the view
        // before any InitScreen.
        view = ViewRect{w / 2, h / 2, w, h, w / 2, h / 2, w, h};
    }
    void ResizeScreen(void* dc, int w, int h) override { InitScreen(dc, w, h); }
    int Render(DWORD time, void* context) override {
        renders.push_back({time, context});
        // Returns 0 when something changed and -1 when nothing did. The flag stays set until
        // ClearChangedFlag, so repeated calls give the same answer.
        return changed ? 0 : -1;
    }
    int SetDisplayMode(int) override { return 0; }
    int SetBackgroundMode(int) override { return 999999; }
    int SetBackgroundColor(COLORREF, DWORD) override { return 999999; }
    int SetBackgroundImage(DWORD, int, int, int, int, DWORD) override { return 999999; }
    void SetFullRedraw(int) override {}
    // Moving the centre, here or in ScrollView, does not raise the changed flag.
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
        // 0 reports failure. It cannot be mistaken for a key, because the counters are incremented
        // before use and so start at 1.
        if (layer < 0 || layer > 4 || failAdds) return 0;
        // Each layer counts for itself, so the same key can exist in several layers and identifies
        // an item only together with its layer.
        DWORD key = ++nextKey[layer];
        // Set in the caller's own geometry, and before the copy below so that the snapshot carries
        // the flag too.
        g->drawFlags |= kDrawInView;
        layers[layer][key] = Item{owner, g, *g, shown, opacity, 0, payload};
        changed = 1;
        return key;
    }
    void UpdateLayerItem(int layer, DWORD key, int shown, int, double opacity) override {
        // An unknown layer or key is ignored and not counted. The snapshot is left as it was, and
        // the changed flag is not raised.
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
            // Only the copy is refreshed. The item's geometry pointer remains the one given to
            // AddLayerItem, even if g is a different object.
            it->snapshot = *g;
            ++geometryUpdates;
        }
    }
    void RemoveLayerItem(int layer, DWORD key) override {
        if (layer >= 0 && layer <= 4) layers[layer].erase(key);
        // Focus entries are keys of layer 4, so an item removed from that layer must leave the
        // focus list as well; otherwise GetFocusItem would look up a key that no longer exists and
        // answer 0.
        if (layer == 4) focus.erase(std::remove(focus.begin(), focus.end(), key), focus.end());
    }
    int SetLayerItemPickable(int layer, DWORD key, int on) override {
        Item* it = Find(layer, key);
        // Turning picking off for an item that does not exist counts as success, turning it on as
        // failure.
        if (!it) return on ? 0 : 1;
        it->pickable = on;
        return 1;
    }
    DWORD GetLayerItemOwner(int layer, DWORD key) override {
        Item* it = Find(layer, key);
        return it ? it->owner : 0;
    }
    // Layer coordinates = screen coordinates + the layer's offset.
    POINT* ScreenToLayer(POINT* out, int layer, int x, int y) override {
        // An invalid layer has no offset, so the screen coordinates come back unchanged.
        const POINT d = layer >= 0 && layer <= 4 ? layerOffset[layer] : POINT{0, 0};
        out->x = x + d.x;
        out->y = y + d.y;
        return out;
    }
    // Topmost pickable, shown item whose unrotated box holds the point (live geometry).
    DWORD HitTest(int x, int y) override {
        ++hitTests;
        // Layers are searched from 4 down to 1, and the first layer with a hit decides, whatever
        // the z of items below it. Layer 0 is never hit.
        for (int layer = 4; layer >= 1; --layer) {
            const Item* best = nullptr;
            for (auto& kv : layers[layer]) {
                const Item& it = kv.second;
                const SpriteGeometry& g = *it.geometry;
                // Geometry x and y are the centre of the box, with half the size rounded up. For x
                // 10 and width 5, left is 7 and the box covers columns 7 to 11, since the right
                // and bottom edges are exclusive.
                int left = g.x - (g.width + 1) / 2, top = g.y - (g.height + 1) / 2;
                if (!it.pickable || !it.shown || x < left || x >= left + g.width || y < top ||
                    y >= top + g.height) {
                    continue;
                }
                // The higher z wins, and at equal z the higher owner id, so the result does not
                // depend on the order in which items were added.
                if (!best || g.z > best->geometry->z || (g.z == best->geometry->z && it.owner > best->owner)) {
                    best = &it;
                }
            }
            if (best) return best->owner;
        }
        return 0;
    }
    // The last entry holds the focus. Earlier entries are kept, so that removing the current one
    // gives the focus back to the one before; a key set twice is listed twice.
    void SetFocusItem(DWORD key) override { focus.push_back(key); }
    void RemoveFocusItem(DWORD key) override {
        // Removes every occurrence of the key, not just the latest.
        focus.erase(std::remove(focus.begin(), focus.end(), key), focus.end());
    }
    // Answers with the item's owner rather than its key, and with 0 when nothing has the focus.
    DWORD GetFocusItem() override { return focus.empty() ? 0 : GetLayerItemOwner(4, focus.back()); }

    // Null for a layer out of range or an unknown key. The pointer stays valid until that item is
    // removed, even when others are added.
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
    std::vector<std::pair<DWORD, void*>> renders;  // pass time and device context of each Render
    POINT layerOffset[5] = {};
    ViewRect view{400, 300, 800, 600, 400, 300, 800, 600};
    int changed = 0;
    int updates = 0;
    int geometryUpdates = 0;
    int hitTests = 0;
    bool failAdds = false;
};

// Measures a text as 8 pixels a byte by its style's height and records what it draws, with the
// style it drew in.
class FakeTextRenderer : public ITextRenderer {
public:
    int Create() override { return 1; }
    void Destroy() override {}
    // Only the height is kept; the colour and the rest of the style change through SetStyle.
    void SelectFont(int height, int, const char*, int, int) override { style.height = height; }
    void GetStyle(TextStyle* out) override { *out = style; }
    void SetStyle(const TextStyle& s) override { style = s; }
    int GetLineHeight() override { return style.height; }
    void DrawMarkupText(DWORD*, int, int, int x, int y, const char* markup) override {
        // Height and colour are copied at the time of the call, so later style changes do not
        // alter earlier records.
        drawn.push_back({x, y, markup, style.height, style.color});
    }
    // Both outputs are positions, not sizes: at x 10, "abc" gives 34. Markup is not parsed, so its
    // bytes count as text, and an empty string leaves bottom at y.
    void MeasureText(int x, int y, const char* markup, int* width, int* bottom) override {
        *width = x + 8 * static_cast<int>(std::strlen(markup));
        *bottom = y + (*markup ? style.height : 0);
    }
    struct Drawn {
        int x, y;
        std::string markup;
        int height;
        COLORREF color;
    };
    TextStyle style{};
    std::vector<Drawn> drawn;
};

// Serves images that a test adds with AddImage, and records registrations and freed blocks. No
// file is read.
class FakeResourceManager : public IResourceManager {
public:
    ~FakeResourceManager() override {
        // The contents are released first, while the ImageRes objects that point to them still
        // exist; the map then destroys the objects themselves.
        for (auto& kv : images) FreeImageContents(*kv.second);
    }
    // A 32-bit image of frames stacked vertically, with optional delays.
    ImageRes* AddImage(DWORD id, const char* name, int width, int height, int frames,
                       std::vector<DWORD> frameDelays = {}) {
        auto image = std::make_unique<ImageRes>();
        *image = ImageRes{};
        image->id = id;
        image->width = static_cast<WORD>(width);
        image->height = static_cast<WORD>(height);
        image->frameCount = static_cast<WORD>(frames);
        // Zero frames still get the space of one: 10 by 20 with 0 frames is 800 bytes, although
        // frameCount stays 0.
        image->pixelBytes = static_cast<DWORD>(width * height * (frames ? frames : 1) * 4);
        // The trailing parentheses zero the pixels, so tests start from known contents.
        image->pixels = new BYTE[image->pixelBytes]();
        // Without delays the flag stays clear and the pointer null. Otherwise the array is as long
        // as the list given, whatever the number of frames.
        if (!frameDelays.empty()) {
            image->delays = new DWORD[frameDelays.size()];
            std::copy(frameDelays.begin(), frameDelays.end(), image->delays);
            image->flags |= kImageDelays;
        }
        // Taken before the move empties the unique_ptr. The map owns the image, so the caller must
        // not delete the result.
        ImageRes* raw = image.get();
        images[id] = std::move(image);
        if (name) names[name] = id;
        return raw;
    }

    int AddRef() override { return ++uses; }
    // Only the count goes down; images and records remain for the test to inspect.
    void ReleaseResources() override { --uses; }
    void SetScriptHost(CScriptHost* host) override { scriptHost = host; }
    CScriptHost* GetScriptHost() override { return scriptHost; }
    ITextRenderer* GetTextRenderer() override { return textRenderer; }
    DWORD RegisterFile(const char* file, const char* name, const char* kind, int preload, int relative) override {
        // Joins the arguments and the current folder into one line. File "a.bmp" without a name,
        // kind "image", preload 1, relative 0 and the initial folder give
        // "a.bmp||image|10|start\".
        registered.push_back(std::string(file) + "|" + (name ? name : "") + "|" + kind + "|" +
                             std::to_string(preload) + std::to_string(relative) + "|" + folder);
        auto it = names.find(name ? name : file);
        // A name known from AddImage gives that image's id. An unknown one gets a fresh id that is
        // not remembered, so registering it twice gives two ids.
        return it != names.end() ? it->second : nextId++;
    }
    DWORD FindImageId(const char* name) override {
        auto it = names.find(name);
        return it == names.end() ? 0 : it->second;
    }
    ImageRes* GetImageByName(const char* name) override {
        // An unknown name becomes id 0, which finds nothing unless a test added an image under 0.
        return static_cast<ImageRes*>(GetResourceData(FindImageId(name)));
    }
    // The result is always an ImageRes or null, which is what makes the casts back in
    // GetImageByName and GetImageById valid.
    void* GetResourceData(DWORD id) override {
        auto it = images.find(id);
        return it == images.end() ? nullptr : it->second.get();
    }
    ImageRes* GetImageById(DWORD id) override { return static_cast<ImageRes*>(GetResourceData(id)); }
    int LoadPack(const char* path, DWORD type, int preload) override {
        registered.push_back(std::string("pack:") + path + "|" + std::to_string(type) + "|" + std::to_string(preload));
        return 3;
    }
    int SetResourceFolder(const char* f) override {
        folder = f;
        // One more than the length of the folder: "start\" gives 7.
        return static_cast<int>(folder.size()) + 1;
    }
    // The pointer refers to the stored string and may become invalid at the next
    // SetResourceFolder.
    const char* GetResourceFolder() override { return folder.c_str(); }
    int LoadCursorFile(const char*, const char*, int) override { return 1; }
    void* GetCursor(const char* name) override {
        auto it = cursors.find(name);
        // Handles are addresses of map entries, so they differ for each name and do not move when
        // more cursors are added.
        return it == cursors.end() ? nullptr : &it->second;
    }
    int LoadGlobalPalette(const char*, int) override { return 1; }
    DWORD NewResourceId() override { return nextId++; }
    // Records the block; the caller's test owns its memory.
    DWORD FreeBlock(void* block) override {
        freedBlocks.push_back(block);
        return 0;
    }
    int GetResourceCount() override { return static_cast<int>(images.size()); }
    int GetPaletteCount() override { return 0; }
    DWORD GetBlockMemoryTotal() override { return 0; }
    int GetSampleCount() override { return 0; }

    std::map<DWORD, std::unique_ptr<ImageRes>> images;
    std::map<std::string, DWORD> names;
    std::vector<std::string> registered;
    std::map<std::string, int> cursors;  // a registered cursor's handle is its entry
    std::vector<void*> freedBlocks;
    std::string folder = "start\\";
    // LoadPack takes nothing from this counter; RegisterFile and NewResourceId share it, so
    // neither repeats an id the other gave out.
    DWORD nextId = 5000;
    int uses = 0;
    CScriptHost* scriptHost = nullptr;
    ITextRenderer* textRenderer = nullptr;
};

// Nearest-neighbour scaling and a record of DrawSprite calls.
class FakeDrawing : public IEngineDrawing {
public:
    void DrawSprite(const PixelBuffer&, SpriteGeometry& g, const ImageRes&, int, int, int, int, double,
                    COLORREF) override {
        // Stores a copy, so each entry shows the geometry as it was at that call.
        sprites.push_back(g);
    }
    DWORD* ScaleNearest(const DWORD* pixels, int rowLength, int, int sx, int sy, int width, int height,
                        int newWidth, int newHeight) override {
        // A target without area gives null and allocates nothing.
        if (newWidth <= 0 || newHeight <= 0) return nullptr;
        // Made with new[], and the caller becomes its owner.
        DWORD* out = new DWORD[static_cast<std::size_t>(newWidth) * newHeight]();
        for (int r = 0; r < newHeight; ++r) {
            for (int c = 0; c < newWidth; ++c) {
                // Integer division picks the source column: 2 columns widened to 5 are read as 0,
                // 0, 0, 1, 1, and 4 narrowed to 2 as 0 and 2. Rows work the same way.
                int col = std::min(width - 1, c * width / newWidth);
                int row = std::min(height - 1, r * height / newHeight);
                // rowLength is the source's full row in pixels, which may exceed the width of the
                // part being scaled; sx and sy are that part's top left corner.
                out[r * newWidth + c] = pixels[(sy + row) * rowLength + sx + col];
            }
        }
        return out;
    }
    std::uint64_t FitTextInBox(int, int, char*, TextStyle*, int, int, int) override { return 0; }
    ITextRenderer* NewTextRenderer() override { return nullptr; }
    void DeleteTextRenderer(ITextRenderer*) override {}
    std::vector<SpriteGeometry> sprites;
};

class FakeSoundManager : public ISoundManager {
public:
    void CloseMusic() override { ++closed; }
    void DisableSamples() override { ++disabled; }
    void PollMusicLoop() override { ++polls; }
    void PlaySoundResource(DWORD id, const char* type) override {
        // Resources and files share one list, which keeps their order. The prefix tells them
        // apart: id 7 of type "WAVE" is "res:7:WAVE", and a file "a.wav" is "file:a.wav".
        played.push_back("res:" + std::to_string(id) + ":" + type);
    }
    void PlaySoundFile(const char* name) override { played.push_back(std::string("file:") + name); }
    int closed = 0, disabled = 0, polls = 0;
    std::vector<std::string> played;
};
