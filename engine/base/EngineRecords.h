// Records that the engine core shares with the renderer, the resource manager and the text
// renderer: sprite geometry, payload headers, the kind records drawn by the renderer, and the
// text style.
#pragma once

#include "platform/compat/compat.h"

#include <cstdint>

struct ImageRes;
class CBlockPool;

// The key colour that means "none" (COLORREF magenta).
constexpr COLORREF kEngineNoColor = 0xFF00FF;

// Draw-flag bits of SpriteGeometry.
enum : DWORD {
    kDrawClip = 0x2,            // clip to the clip rectangle
    kDrawPixelHit = 0x4,        // pixel-accurate hit test
    kDrawOverOpaque = 0x8,      // draw only over opaque destination pixels
    kDrawSmooth = 0x20,         // bilinear rotation
    kDrawInvert = 0x800,        // invert effect
    kDrawInView = 0x10000010,   // both bits set: the item lies inside the view (set by the renderer)
};

// The geometry record of a drawable entity; the renderer copies it into the layer item and keeps
// a pointer to the entity's own record, so an entity's geometry never moves in memory.
struct SpriteGeometry {
    double angle;        // degrees, 0 = not rotated
    std::int32_t viewX;  // written by the renderer
    std::int32_t viewY;
    std::int32_t unused; // read by neither side; zero
    std::int32_t x;      // centre in layer coordinates
    std::int32_t y;
    std::int32_t z;      // higher is drawn later
    std::int32_t width;
    std::int32_t height;
    std::int32_t radius; // SpriteRadius of width and height
    DWORD drawFlags;
    RECT clip;
};
static_assert(sizeof(SpriteGeometry) == 64, "SpriteGeometry layout");

// Factory type codes of the entity kinds; also the payload header's first word.
enum EntityKind : DWORD {
    kKindNode = 0,
    kKindPicture = 1,
    kKindSequence = 16,
    kKindItemPool = 256,
    kKindCallbackList = 512,
    kKindCopy = 1024,
    kKindCanvas = 4096,
    kKindParticleBurst = 0x10000,
};

// The header behind an entity's payload pointer; the renderer draws by its type code.
struct ResourcePayload {
    DWORD typeCode;
    DWORD sourceId;    // image resource id of a picture, else 0
    DWORD recordSize;  // bytes of the kind record; 0 = not owned
    std::int32_t width;
    std::int32_t height;
    void* record;      // the kind record
    DWORD extra;       // picture: background colour; item pool, particles, callback list: 2
};

// A text style of the text renderer, copied whole wherever it is saved or restored.
struct TextStyle {
    char faceName[32];        // GBK, NUL-terminated, at most 31 bytes
    COLORREF color;
    std::int32_t height;      // character height in pixels
    std::int32_t wideAdvance; // advance of a two-byte character
    std::int32_t weight;
    std::int32_t pitch;
    std::int32_t rowSpace;
    std::int32_t leftMargin;
    std::int32_t rightMargin;
    std::int32_t wrap;
    std::int32_t underline;
    std::int32_t italic;
};

// A 32-bit ARGB pixel target: row length = width.
struct PixelBuffer {
    DWORD* pixels;
    std::int32_t width;
    std::int32_t height;
};

// The renderer's view record (eight 32-bit words).
struct ViewRect {
    std::int32_t halfWidth;
    std::int32_t halfHeight;
    std::int32_t width;
    std::int32_t height;
    std::int32_t centerX;
    std::int32_t centerY;
    std::int32_t worldWidth;
    std::int32_t worldHeight;
};

// One frame of an image: all zero when the image does not exist.
struct ImageRef {
    DWORD imageId;
    std::int32_t sourceX;
    std::int32_t sourceY;
    std::int32_t width;
    std::int32_t height;
    const BYTE* pixels;
};

// ---- Kind records (drawn by the renderer) ----------------------------------------------------

// Picture (type 1).
struct PictureRecord {
    DWORD imageId;
    std::int32_t sourceX;
    std::int32_t sourceY;
    std::int32_t width;
    std::int32_t height;
    COLORREF backColor;    // kEngineNoColor = none
    WORD frame;            // current frame
    // No picture pointer is kept: the image is looked up by id whenever it is needed, so a
    // picture never reads an image the manager has unloaded, replaced or released.
};

// Canvas (type 4096): 0xAARRGGBB pixels, row length = width.
class ITextRenderer;
struct CanvasRecord {
    std::int32_t width;
    std::int32_t height;
    DWORD* pixels;         // owned when pixelBytes is not 0
    DWORD pixelBytes;
    COLORREF baseColor;    // what Clear fills with
    COLORREF colorKey;     // kEngineNoColor
    COLORREF backColor;    // handed to the renderer; kEngineNoColor = none
    ITextRenderer* textRenderer;  // shared renderer or null
    TextStyle style;
};

// Copy (type 1024): the layer item drawn again with the copy's own geometry.
struct CopyRecord {
    DWORD layerItemKey;
    std::int32_t layer;
};

// Animation sequences (type 16).
struct SequenceFrame {
    DWORD imageId;
    std::int32_t sourceX;
    std::int32_t sourceY;
    std::int32_t duration;  // ms
};

struct SequenceDef {
    std::int32_t width;
    std::int32_t height;
    SequenceFrame* frames;
    std::int32_t frameCount;
    std::int32_t totalDuration;  // sum of the frame durations, ms
    SequenceDef* next;
};

enum : DWORD {
    kSequenceRunning = 0x1,
    kSequenceRendererSteps = 0x2,
    kSequenceHold = 0x8,
    kSequenceOwnsDefinition = 0x10,
    kSequenceEndCode = 0x20,
    kSequenceRewind = 0x40,
};

struct SequenceState {
    DWORD active;             // cleared by the step when the sequence ends
    SequenceDef* definition;  // current definition
    DWORD startTime;          // ms
    std::int32_t frameIndex;
    std::int32_t timeBefore;  // time spent in the frames before the current one
    std::int32_t repeatsLeft;
    DWORD imageId;            // current frame
    std::int32_t sourceX;
    std::int32_t sourceY;
    std::int32_t width;
    std::int32_t height;
    double rate;              // scaled time = real time x rate
    DWORD flags;
};

// Item pool (type 256): coloured points.
struct PoolPoint {
    std::int32_t x;
    std::int32_t y;
    BYTE blue, green, red, alpha;
    PoolPoint* next;
};

struct ItemPoolRecord {
    CBlockPool* pool;       // 16-byte items, 32 per block
    PoolPoint* firstPoint;  // first coloured point, null when none
    DWORD words[7];         // start at 0
};

// Callback list (type 512): 16-byte entries; the fourth word releases the second.
struct CallbackEntry {
    DWORD word0;
    std::uintptr_t value;
    DWORD word2;
    void (*release)(std::uintptr_t value);
};

struct CallbackList {
    CallbackEntry* entries;
    std::int32_t count;
};

// Particle burst (type 0x10000).
struct Particle {
    std::int32_t offsetX;
    std::int32_t offsetY;
    std::int32_t originX;
    std::int32_t originY;
    double angle;    // degrees
    double opacity;  // 1.0 at birth
    std::int32_t life;  // 100 at birth
    std::int32_t dx;
    std::int32_t dy;
    std::int32_t random;
    Particle* next;
};

struct ParticleRecord {
    std::int32_t width;     // of the particle image
    std::int32_t height;
    DWORD reserved0;
    DWORD* pixels;          // width x height 32-bit pixels, owned
    Particle* particles;    // singly linked, owned
    DWORD reserved1;
    DWORD* secondBuffer;    // freed when set
    Particle* (*spawn)();
    int (*step)(Particle*);
    DWORD reserved2[3];
    DWORD reserved3;        // 10000
    DWORD createdAt;        // engine clock at creation
    std::int32_t layer;     // the renderer converts particle positions through it (0)
    DWORD imageFlags;       // bit 8: the image has alpha
};
